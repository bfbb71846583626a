// Netlist reading: numbering, continuation lines, .include, "@" lines,
// premature end of file and case folding.
#include "inptest.h"

#include <gtest/gtest.h>

namespace {

using V = std::vector<std::string>;

TEST(Reader, NumbersNonEmptyLinesAndAcceptsCrLf)
{
    ErrCapture err;
    card *d = read_deck("title\r\n\r\n\nR1 1 0 1K\r\n   \r\nV1 1 0 1\r\n");
    EXPECT_EQ(lines(d), (V{"title", "R1 1 0 1K", "   ", "V1 1 0 1"}));
    EXPECT_EQ(numbers(d), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(err.text(), "");
    free_deck(d);
}

TEST(Reader, PrematureEofWarnsOnce)
{
    ErrCapture err;
    card *d = read_deck("t\nr1 1 0 1");
    EXPECT_EQ(lines(d), (V{"t", "r1 1 0 1"}));
    EXPECT_EQ(err.text(), "Warning: premature EOF\n");
    free_deck(d);
}

TEST(Reader, AtLineEndsReading)
{
    card *d = read_deck("t\nr1 1 0 1\n@\nr2 1 0 1\n");
    EXPECT_EQ(lines(d), (V{"t", "r1 1 0 1"}));
    free_deck(d);
}

TEST(Reader, Continuations)
{
    card *d = read_deck("t\n.model d1 d\n* note\n+ is=1e-14\nr1 1 0 1\n");
    EXPECT_EQ(lines(d), (V{"t", ".model d1 d  is=1e-14", "r1 1 0 1"}));
    ASSERT_NE(d->li_next->li_actual, nullptr);
    EXPECT_EQ(lines(d->li_next->li_actual), (V{".model d1 d", "+ is=1e-14"}));
    EXPECT_EQ(numbers(d->li_next->li_actual), (std::vector<int>{2, 4}));
    EXPECT_EQ(d->li_next->li_next->li_linenum, 5);
    free_deck(d);

    d = read_deck("t\nr1 1\n+ 0\n+ 1k\n");
    EXPECT_EQ(lines(d), (V{"t", "r1 1  0  1k"}));
    EXPECT_EQ(lines(d->li_next->li_actual), (V{"r1 1", "+ 0", "+ 1k"}));
    free_deck(d);
}

TEST(Reader, ContinuationWithoutTarget)
{
    card *d = read_deck("t\n+ 2 3\n");
    EXPECT_EQ(lines(d), (V{"t", "+ 2 3"}));
    EXPECT_STREQ(d->li_next->li_error, "Illegal continuation line: ignored.");
    free_deck(d);
}

TEST(Reader, Include)
{
    TempFile lib("inc_lib.txt", "* lib\nr9 9 0 1\n+ k\n@\nignored\n");
    ErrCapture err;
    card *d = read_deck("t\n.INCLUDE inc_lib.txt rest\nr1 1 0 1\n.include\n"
                        ".include no_such_file.txt\nr2 2 0 1\n");
    EXPECT_EQ(lines(d), (V{"t", "*INCLUDE inc_lib.txt", "* lib", "r9 9 0 1  k",
                           "*end of: inc_lib.txt", "r1 1 0 1", "r2 2 0 1"}));
    EXPECT_EQ(numbers(d), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(err.text(), "Error: .include filename missing\nno_such_file.txt: Error 0");
    free_deck(d);
}

TEST(Reader, SelfIncludeStopsAtDepthLimit)
{
    TempFile self("inc_self.txt", "x\n.include inc_self.txt\n");
    ErrCapture err;
    card *d = read_deck("t\n.include inc_self.txt\n");
    EXPECT_NE(err.text().find("Error: .include nesting too deep: inc_self.txt\n"),
              std::string::npos);
    free_deck(d);
}

TEST(Reader, LongAndBinaryLines)
{
    std::string big(200000, 'a');
    std::string bin = std::string("t\n") + big + "\n" + std::string("\x01\x02\0\xff r\n", 6);
    ErrCapture err;
    card *d = read_deck(bin);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(strlen(d->li_next->li_line), big.size());
    EXPECT_STREQ(d->li_next->li_next->li_line, "\x01\x02_\xff r");
    inp_casefix(d->li_next->li_next->li_line);
    EXPECT_STREQ(d->li_next->li_next->li_line, "____ r");
    free_deck(d);
}

TEST(CaseFix, FoldsOutsideQuotes)
{
    struct {
        const char *in, *out;
    } cases[] = {
        {"R1 A \"AbC\" X", "r1 a  AbC  x"},
        {"V1 \"Open End", "v1  Open End"},
        {"A\tB\bC", "a\tb_c"},
        {"", ""},
    };
    for (auto c : cases) {
        std::string s = c.in;
        inp_casefix(s.data());
        EXPECT_EQ(s, c.out) << c.in;
    }
    inp_casefix(nullptr);
}

}  // namespace
