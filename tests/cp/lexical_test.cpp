// Word lexer: splitting, quoting, comments and the length limits.
#include "cptest.h"

#include <gtest/gtest.h>

namespace {

using V = std::vector<std::string>;

// Marks every character as quoted, the form in which the lexer hands back text from single quotes
// or after an escape.
std::string q(const std::string &s)
{
    std::string r;
    for (char c : s)
        r += static_cast<char>(c | CP_QUOTE_BIT);
    return r;
}

TEST(Lexer, SplitsWords)
{
    // Commas split words only outside parentheses, and a newline ends the line. Double quotes stay
    // in the word, while single quotes are dropped and their characters marked. Empty text still
    // gives one word, whose text is null.
    struct Case {
        const char *text;
        V want;
    } cases[] = {
        {"gmin=1e-12 reltol=0.001", {"gmin=1e-12", "reltol=0.001"}},
        {"v(a,b) x", {"v(a,b)", "x"}},
        {"a,b", {"a", "b"}},
        {"a(b,c)d", {"a(b,c)d"}},
        {"   a \t  b   ", {"a", "b"}},
        {"", {"<null>"}},
        {"one\ntwo", {"one"}},
        {"say \"a b\" c", {"say", "\"a b\"", "c"}},
        {"'a b'c", {q("a b") + "c"}},
        {"\"x\\\"y\"", {std::string("\"x").append(q("\"")) + "y\""}},
        {"a\x16 b", {std::string("a").append(q(" ")) + "b"}},
    };
    for (const auto &c : cases) {
        wordlist *wl = cp_lexer(c.text);
        EXPECT_EQ(words(wl), c.want) << c.text;
        wl_free(wl);
    }
}

// Only a # that opens the line starts a comment and gives a null list; further on it is an
// ordinary word.
TEST(Lexer, CommentLineGivesNull)
{
    EXPECT_EQ(cp_lexer("# a comment"), nullptr);
    wordlist *wl = cp_lexer("a # b");
    EXPECT_EQ(words(wl), (V{"a", "#", "b"}));
    wl_free(wl);
}

TEST(Lexer, OverlongWordIsCutWithWarning)
{
    ErrCapture err;
    std::string w(600, 'x');
    wordlist *wl = cp_lexer(w.c_str());
    auto got = words(wl);
    ASSERT_EQ(got.size(), 2u);
    // Of 600 characters 511 fill the first word and 88 the second; the one at the cut is lost.
    EXPECT_EQ(got[0].size(), 511u);
    EXPECT_EQ(got[1].size(), 88u);
    EXPECT_EQ(err.text(), "Warning: word too long.\n");
    wl_free(wl);
}

TEST(Lexer, OverlongLineEnds)
{
    ErrCapture err;
    std::string line;
    for (int i = 0; i < 200; i++)
        line += "ab ";
    wordlist *wl = cp_lexer(line.c_str());
    size_t n = words(wl).size();
    // Each "ab " takes 3 characters, so 511 characters hold 170 whole words, and the one left over
    // makes a last word "a".
    EXPECT_EQ(n, 511u / 3 + 1);
    EXPECT_EQ(err.text(), "Warning: line too long.\n");
    wl_free(wl);
}

TEST(Lexer, UnterminatedQuoteEndsAtTextEnd)
{
    wordlist *wl = cp_lexer("a \"b c");
    EXPECT_EQ(words(wl), (V{"a", "\"b c"}));
    wl_free(wl);
    // An escape character with nothing after it adds no word.
    wl = cp_lexer("a \x16");
    EXPECT_EQ(words(wl), (V{"a"}));
    wl_free(wl);
}

} // namespace

namespace {

TEST(Lexer, ReadsOneLineFromTheInputStream)
{
    FILE *f = tmpfile();
    fputs("alpha beta\ngamma\n", f);
    rewind(f);
    FILE *old = cp_inp_cur;
    // Null text makes the lexer read from this stream, one line a call. The old stream must be put
    // back before the file closes, or later reads would use a closed file.
    cp_inp_cur = f;
    wordlist *wl = cp_lexer(nullptr);
    EXPECT_EQ(words(wl), (std::vector<std::string>{"alpha", "beta"}));
    wl_free(wl);
    wl = cp_lexer(nullptr);
    EXPECT_EQ(words(wl), (std::vector<std::string>{"gamma"}));
    wl_free(wl);
    wl = cp_lexer(nullptr); // end of input: an empty line, no end of the program
    EXPECT_EQ(words(wl), (std::vector<std::string>{"<null>"}));
    wl_free(wl);
    cp_inp_cur = old;
    fclose(f);
}

} // namespace
