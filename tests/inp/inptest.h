// Test helpers for the netlist input: decks made from text and decks as
// vectors of plain strings (message capture and word lists come from the
// command layer's helpers).
#pragma once

#include "../cp/cptest.h"
#include "inpdefs.h"

#include <cstring>

#include <string>
#include <vector>

// A deck read from the text as if it were a netlist file.
inline card *read_deck(const std::string &text)
{
    FILE *f = tmpfile();
    fwrite(text.data(), 1, text.size(), f);
    rewind(f);
    card *deck = nullptr;
    inp_readall(f, &deck);
    fclose(f);
    return deck;
}

inline std::vector<std::string> lines(const card *deck)
{
    std::vector<std::string> v;
    for (; deck; deck = deck->li_next)
        v.push_back(deck->li_line);
    return v;
}

inline std::vector<int> numbers(const card *deck)
{
    std::vector<int> v;
    for (; deck; deck = deck->li_next)
        v.push_back(deck->li_linenum);
    return v;
}

// A scratch file that is removed again.
struct TempFile {
    std::string path;
    TempFile(const std::string &name, const std::string &text) : path(name)
    {
        FILE *f = fopen(path.c_str(), "wb");
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    ~TempFile() { remove(path.c_str()); }
};
