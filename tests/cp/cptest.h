// Test helpers for the command layer: capture of the message stream and
// word lists as vectors of plain strings.
#pragma once

#include "cpdefs.h"

#include <string>
#include <vector>

// Binds cp_err to a scratch file for the life of the object.
struct ErrCapture {
    FILE *old = cp_err;
    FILE *f = tmpfile();
    ErrCapture() { cp_err = f; }
    ~ErrCapture()
    {
        cp_err = old;
        fclose(f);
    }
    std::string text()
    {
        fflush(f);
        std::string s;
        rewind(f);
        int c;
        while ((c = getc(f)) != EOF)
            s += static_cast<char>(c);
        return s;
    }
};

inline std::vector<std::string> words(const wordlist *wl)
{
    std::vector<std::string> v;
    for (; wl; wl = wl->wl_next)
        v.push_back(wl->wl_word ? wl->wl_word : "<null>");
    return v;
}
