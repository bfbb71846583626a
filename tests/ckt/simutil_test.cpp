// Tracked allocator and utilities: the live-block table, the math routines
// with their documented edge values, tokens, strings and sorting.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "simutil.h"

namespace {

bool recorded(void *p)
{
    for (int i = 0; i < LastMem; i++)
        if (MemUsed[i] == p) return true;
    return false;
}

TEST(Alloc, BlocksAreZeroedRecordedAndForgottenWhenFreed)
{
    EXPECT_EQ(tmalloc(0), nullptr);
    auto *p = static_cast<unsigned char *>(tmalloc(100000)); // beyond 16-bit sizes
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 100000; i++)
        ASSERT_EQ(p[i], 0);
    EXPECT_TRUE(recorded(p));
    p = static_cast<unsigned char *>(trealloc(p, 200000));
    EXPECT_TRUE(recorded(p));
    txfree(p);
    EXPECT_FALSE(recorded(p));
    txfree(nullptr);
}

TEST(Alloc, ReallocEdges)
{
    void *p = trealloc(nullptr, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(recorded(p));
    EXPECT_EQ(trealloc(p, 0), nullptr);
    EXPECT_FALSE(recorded(p));
}

TEST(Alloc, ClearMemUsedDropsWithoutFreeing)
{
    void *p = tmalloc(8);
    clearMemUsed(p);
    EXPECT_FALSE(recorded(p));
    std::free(p);
}

// Past its first entries the table takes a freed entry before it grows, and
// it grows rather than leave a block unrecorded: the last sweep frees every
// block, however many there are.
TEST(Alloc, TableReusesFreedEntriesAndGrowsWhenFull)
{
    std::vector<void *> blocks;
    for (int i = 0; i < MEMTABLESIZE + 10; i++)
        blocks.push_back(tmalloc(4));
    EXPECT_GE(LastMem, MEMTABLESIZE + 10);
    for (void *b : blocks)
        ASSERT_TRUE(recorded(b));
    // A freed entry is the first free one the next block takes.
    void *victim = blocks[MEMTABLESIZE / 2];
    int slot = -1;
    for (int i = 0; i < LastMem; i++)
        if (MemUsed[i] == victim) slot = i;
    ASSERT_GE(slot, 0);
    txfree(victim);
    int last = LastMem;
    void *q = tmalloc(4);
    EXPECT_EQ(MemUsed[slot], q);
    EXPECT_EQ(LastMem, last);
    blocks[MEMTABLESIZE / 2] = q;
    // The sweep frees them all (LeakSanitizer reports any it missed) and
    // leaves no entry live.
    std::vector<void *>().swap(blocks);
    freeMemUsed(nullptr);
    for (int i = 0; i < LastMem; i++)
        ASSERT_EQ(MemUsed[i], nullptr) << i;
}

TEST(MathUtil, EdgeValues)
{
    struct {
        double x;
        double logb;
    } logbCases[] = {{2, 0}, {0.75, -1}, {-12, 3}, {0, 0}, {8, 2}, {1, 0}};
    for (auto k : logbCases)
        EXPECT_EQ(sim::logb(k.x), k.logb) << k.x;
    struct {
        double x;
        int n;
        double r;
    } scalbCases[] = {{3, 5, 96}, {96, -5, 3}, {0, 7, 0}, {1, 0, 1}};
    for (auto k : scalbCases)
        EXPECT_EQ(sim::scalb(k.x, k.n), k.r) << k.x << " " << k.n;
    EXPECT_NEAR(sim::erfc(0), 0.999999999, 1e-12);
    EXPECT_NEAR(sim::erfc(1), 0.157299207, 1e-6);
}

std::vector<std::string> tokens(const char *text)
{
    std::vector<char> buf(text, text + std::strlen(text) + 1);
    char *s = buf.data();
    std::vector<std::string> out;
    while (char *t = gettok(&s)) {
        out.push_back(t);
        txfree(t);
    }
    return out;
}

TEST(StrUtil, Tokens)
{
    EXPECT_EQ(tokens("  a(b,c),d  e"), (std::vector<std::string>{"a(b,c)", "d", "e"}));
    EXPECT_EQ(tokens("a(b, c)"), (std::vector<std::string>{"a(b,", "c)"}));
    EXPECT_TRUE(tokens("   ").empty());
    // Over-long tokens are cut, not overrun.
    std::string longTok(2000, 'x');
    EXPECT_EQ(tokens(longTok.c_str()).at(0).size(), 511u);
}

TEST(StrUtil, Predicates)
{
    EXPECT_EQ(substring("", "abc"), 0);
    EXPECT_EQ(substring("bc", "abc"), 1);
    EXPECT_EQ(substring("bd", "abc"), 0);
    EXPECT_EQ(prefix("", "abc"), 1);
    EXPECT_EQ(prefix("ab", "abc"), 1);
    EXPECT_EQ(prefix("abcd", "abc"), 0);
    EXPECT_EQ(cieq("AbC", "aBc"), 1);
    EXPECT_EQ(cieq("", ""), 1);
    EXPECT_EQ(cieq("ab", "abc"), 0);
    EXPECT_EQ(ciprefix("TR", "trap"), 1);
    EXPECT_EQ(scannum("123abc"), 123);
    EXPECT_EQ(scannum("x"), 0);
    EXPECT_GE(scannum("99999999999999999999"), 0); // no overflow
    char s[8] = "ab";
    appendc(s, 'c');
    EXPECT_STREQ(s, "abc");
    char u[] = "MiXeD 1";
    strtolower(u);
    EXPECT_STREQ(u, "mixed 1");
    strtolower(nullptr);
    char *t = smktemp(nullptr);
    EXPECT_STREQ(t, "sp0.tmp");
    txfree(t);
}

int byText(void *a, void *b)
{
    return std::strcmp(static_cast<char *>(a), static_cast<char *>(b));
}

TEST(StrUtil, SortsPointers)
{
    const char *words[] = {"pear", "apple", "fig", "kiwi", "date", "apple"};
    void *a[6];
    for (int i = 0; i < 6; i++)
        a[i] = const_cast<char *>(words[i]);
    zirov_qsort(a, 0, 5, byText);
    std::vector<std::string> sorted;
    for (void *p : a)
        sorted.push_back(static_cast<char *>(p));
    EXPECT_EQ(sorted, (std::vector<std::string>{"apple", "apple", "date", "fig", "kiwi", "pear"}));
    zirov_qsort(a, 3, 3, byText); // nothing to do
}

// Numbers that a message compares read differently when they differ, with
// no more digits than that takes, and the same count for both.
TEST(StrUtil, NumbersApartShowTheirDifference)
{
    const struct {
        double first, second;
        const char *firstText, *secondText;
    } cases[] = {
        {2.999999e-9, 3e-9, "2.999999e-09", "3e-09"}, // 7 digits
        {1e-8, 1e-8, "1e-08", "1e-08"},               // equal: alike
        {1e-3, 4e-3, "0.001", "0.004"},               // apart already at 6
        {-273.1500001, -273.15, "-273.1500001", "-273.15"},
        {1.0000001e-8, 1e-8, "1.0000001e-08", "1e-08"},
        {0.1 + 0.2, 0.3, "0.30000000000000004", "0.29999999999999999"}, // 17 digits
        {-0.0, 0.0, "-0", "0"},
    };
    for (const auto &c : cases) {
        NUMapart t = numbersApart(c.first, c.second);
        EXPECT_STREQ(t.first, c.firstText) << c.firstText;
        EXPECT_STREQ(t.second, c.secondText) << c.secondText;
    }
}

TEST(TimeUtil, DifferencesBorrowAndDateHasItsForm)
{
    TIMEstamp now{100, 200}, begin{98, 700};
    long s;
    int ms;
    timediff(&now, &begin, &s, &ms);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(ms, 500);
    std::string d = datestring();
    ASSERT_EQ(d.size(), 25u) << d;
    EXPECT_EQ(d.substr(19, 2), "  ");
}

} // namespace
