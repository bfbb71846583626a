// Card tokens and numbers, message texts and the engine error texts.
#include "inptest.h"

#include "ckt.h"
#include "fuzzload.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(Evaluate, NumbersWithGobble)
{
    struct {
        const char *text;
        double value;
    } cases[] = {
        {"10meg", 1e7},     {"10MEG", 1e7},      {"10Meg", 1e7},   {"10m", 0.01},  {"10me", 0.01},
        {"10mil", 2.54e-4}, {"1k5", 1000},       {"1.5e-3k", 1.5}, {"1e3", 1000},  {"2d2", 200},
        {".5", 0.5},        {"5.", 5},           {".", 0},         {"10uF", 1e-5}, {"1kohm", 1000},
        {"2N2222", 2e-9},   {"-2.5E+4", -25000},
    };
    for (auto c : cases) {
        char *pos = const_cast<char *>(c.text);
        int err = -1;
        double v = INPevaluate(&pos, &err, 1);
        EXPECT_EQ(err, 0) << c.text;
        EXPECT_NEAR(v, c.value, std::fabs(c.value) * 1e-12) << c.text;
        EXPECT_EQ(*pos, '\0') << c.text;
    }
}

TEST(Evaluate, NotNumbersLeaveCursor)
{
    for (const char *t : {"+", "-", "--1", "abc", "12:x1", "-+5"}) {
        char *pos = const_cast<char *>(t);
        int err = 0;
        EXPECT_EQ(INPevaluate(&pos, &err, 1), 0.0) << t;
        EXPECT_NE(err, 0) << t;
        EXPECT_EQ(pos, t) << t;
    }
    const char *t = "12:x1";
    char *pos = const_cast<char *>(t);
    int err = 0;
    INPevaluate(&pos, &err, 0);
    EXPECT_NE(err, 0);
    EXPECT_EQ(pos, t);
}

TEST(Evaluate, WithoutGobbleStopsOnScaleLetter)
{
    char signs[] = "+-5";
    char *at = signs;
    int bad = 1;
    EXPECT_EQ(INPevaluate(&at, &bad, 0), -5);
    EXPECT_EQ(bad, 0);
    const char *t = "2k*3";
    char *pos = const_cast<char *>(t);
    int err = 1;
    EXPECT_EQ(INPevaluate(&pos, &err, 0), 2000);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(pos, t + 1);
}

// A number too large for a double is an error of its own kind, passed over
// like a number and reported once for its card; hundreds of digits that
// overflow the running sum still read as their value.
TEST(Evaluate, OverflowAndLongDigitRuns)
{
    cp_free(INPrangeError());
    std::string third = "0." + std::string(330, '3');
    std::string big = "1" + std::string(400, '0');
    struct {
        std::string text;
        double value;
        int err;
        const char *left;
    } cases[] = {
        {"1e999 rest", 0.0, INP_NUMBER_RANGE, "rest"},
        {"-1e999 rest", 0.0, INP_NUMBER_RANGE, "rest"},
        {big + " x", 0.0, INP_NUMBER_RANGE, "x"},
        {third + " x", 1.0 / 3.0, 0, "x"},
        {third + "k x", 1000.0 / 3.0, 0, "x"},
        {"0." + std::string(330, '0') + "1e331 x", 1.0, 0, "x"},
        {"1e308 x", 1e308, 0, "x"},
        {"1e-999 x", 0.0, 0, "x"},
    };
    for (auto &c : cases) {
        std::string text = c.text;
        char *pos = text.data();
        int err = -1;
        double v = INPevaluate(&pos, &err, 1);
        EXPECT_EQ(err, c.err) << c.text.substr(0, 20);
        EXPECT_DOUBLE_EQ(v, c.value) << c.text.substr(0, 20);
        EXPECT_STREQ(pos, c.left) << c.text.substr(0, 20);
        char *msg = INPrangeError();
        EXPECT_EQ(msg != nullptr, c.err == INP_NUMBER_RANGE) << c.text.substr(0, 20);
        cp_free(msg);
    }
    // The message names the first such number since it was last taken.
    std::string two = "1e999 2e999";
    char *pos = two.data();
    int err;
    INPevaluate(&pos, &err, 1);
    INPevaluate(&pos, &err, 1);
    char *msg = INPrangeError();
    EXPECT_STREQ(msg, "number out of range: 1e999\n");
    cp_free(msg);
    EXPECT_EQ(INPrangeError(), nullptr);
    // Without gobble the cursor goes back, as for a text that is no number.
    std::string inexpr = "1e999*2";
    pos = inexpr.data();
    EXPECT_EQ(INPevaluate(&pos, &err, 0), 0.0);
    EXPECT_EQ(err, INP_NUMBER_RANGE);
    EXPECT_EQ(pos, inexpr.data());
    cp_free(INPrangeError());
}

TEST(Tokens, GetTok)
{
    char text[] = "  (a=b, c)";
    char *pos = text;
    std::vector<std::string> got;
    for (int i = 0; i < 3; i++) {
        char *tok;
        INPgetTok(&pos, &tok, 1);
        got.push_back(tok);
        cp_free(tok);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(*pos, ')');
    char *tok;
    INPgetTok(&pos, &tok, 1);
    EXPECT_STREQ(tok, "");
    EXPECT_EQ(*pos, '\0');
    cp_free(tok);
}

TEST(Tokens, GetStrAndUTok)
{
    struct {
        int (*fn)(char **, char **, int);
        const char *text, *tok, *rest;
    } cases[] = {
        {INPgetStr, "'a b' c", "a", "b' c"}, {INPgetStr, "'ab' c", "ab", "c"},
        {INPgetUTok, "'12' x", "12", "x"},   {INPgetUTok, "5-3", "5", "-3"},
        {INPgetUTok, "1k-2", "1k", "-2"},    {INPgetUTok, "a+b", "a", "+b"},
        {INPgetUTok, "1e-3 z", "1e-3", "z"}, {INPgetUTok, "*x", "*", "x"},
    };
    for (auto c : cases) {
        char *pos = const_cast<char *>(c.text);
        char *tok;
        c.fn(&pos, &tok, 1);
        EXPECT_STREQ(tok, c.tok) << c.text;
        EXPECT_STREQ(pos, c.rest) << c.text;
        cp_free(tok);
    }
}

TEST(Messages, ErrCat)
{
    EXPECT_EQ(INPerrCat(nullptr, nullptr), nullptr);
    char *a = INPmkTemp("one");
    EXPECT_EQ(INPerrCat(a, nullptr), a);
    char *j = INPerrCat(a, INPmkTemp("two"));
    EXPECT_STREQ(j, "one\ntwo");
    cp_free(j);
}

TEST(Messages, ErrorTexts)
{
    EXPECT_EQ(SPerror(0), nullptr);
    struct {
        int code;
        const char *text;
    } cases[] = {{12, "Unknown error code"},  {-1, "Pause requested"},
                 {8, "Out of Memory"},        {111, "Unknown error code"},
                 {114, "AC input not found"}, {7, "No such parameter on this device"}};
    for (auto c : cases) {
        char *t = SPerror(c.code);
        EXPECT_STREQ(t, c.text);
        cp_free(t);
    }
    char *a = SPerror(3), *b = SPerror(3);
    EXPECT_NE(a, b);
    cp_free(a);
    cp_free(b);
    char *e = INPerror(8);
    EXPECT_STREQ(e, "Out of Memory\n");
    cp_free(e);
}

// A diode's power asked in an AC analysis fails, its routine named beside
// the code; a netlist read afterwards repeats an element's name, and its
// card error is that netlist's own, naming no routine.
TEST(ErrorTexts, AFailedQueryNamesItsRoutineInNoLaterError)
{
    ft_init();
    FILE *out = cp_out;
    ErrCapture said;
    FILE *sink = said.f;
    const std::string diode = "d\nv1 1 0 1\nd1 1 0 dmod\n.model dmod d\n.op\n.end\n";
    fuzz_load(reinterpret_cast<const uint8_t *>(diode.data()), diode.size(), sink);
    ASSERT_TRUE(ft_curckt && ft_curckt->ci_ckt);
    ft_curckt->ci_ckt->CKTcurrentAnalysis = RUNNING_AC;
    IFvalue value{}, selector{};
    int type = -1;
    GENinstance *fast = nullptr;
    char *d1 = cp_copy("d1");
    INPinsert(&d1, ft_curckt->ci_symtab);
    EXPECT_EQ(
        INPaName("p", &value, ft_curckt->ci_ckt, &type, d1, &fast, ft_sim, nullptr, &selector),
        ERR_ASK_POWER);
    free_circuit(ft_curckt);
    ft_curckt = nullptr;

    const std::string twice = "t\nv1 1 0 1\nr1 1 0 1k\nr1 1 0 2k\n.op\n.end\n";
    fuzz_load(reinterpret_cast<const uint8_t *>(twice.data()), twice.size(), sink);
    ASSERT_NE(ft_curckt, nullptr);
    ft_cktcoms(false);
    free_circuit(ft_curckt);
    ft_curckt = nullptr;
    cp_out = out;
    const std::string text = said.text();
    EXPECT_NE(text.find("Device already exists, existing one being used"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("detected in routine"), std::string::npos) << text;
}

TEST(SymbolTable, InsertAndRemove)
{
    INPtables *tab = INPtabInit(7);
    EXPECT_EQ(tab->INPnameSlots, 16u);
    EXPECT_EQ(tab->INPtermsize, 7);
    char *a = cp_copy("r1"), *b = cp_copy("r1");
    EXPECT_EQ(INPinsert(&a, tab), 0);
    EXPECT_EQ(INPinsert(&b, tab), ERR_EXISTS);
    EXPECT_EQ(a, b);
    char *other = cp_copy("r1");
    EXPECT_EQ(INPremove(other, tab), 0);
    char *again = cp_copy("r1");
    EXPECT_EQ(INPinsert(&again, tab), ERR_EXISTS);
    EXPECT_EQ(again, a);
    cp_free(other);
    EXPECT_EQ(tab->INPnameCount, 1u);
    EXPECT_EQ(INPremove(a, tab), 0);
    EXPECT_EQ(tab->INPnameCount, 0u);
    char *fresh = cp_copy("r1");
    EXPECT_EQ(INPinsert(&fresh, tab), 0);
    INPtabEnd(tab);
    INPtables *one = INPtabInit(1);
    EXPECT_EQ(one->INPnameSlots, 16u);
    EXPECT_EQ(one->INPtermsize, 1);
    INPtabEnd(one);
}

TEST(SymbolTable, NamesAreTheTablesOwnAcrossBlocks)
{
    // Enough names for several blocks, one too long for a shared block, and
    // removals in between: every insert hands back the table's copy (the
    // token is freed), a second insert of the same text finds that copy, a
    // removed name is not found and comes back as a new copy. The sanitizer
    // build checks that ending the tables releases every block.
    INPtables *tab = INPtabInit(64);
    std::vector<char *> kept;
    std::vector<std::string> texts;
    for (int i = 0; i < 12000; i++)
        texts.push_back(std::string("r").append(std::to_string(i)));
    texts.push_back(std::string(40000, 'x'));
    texts.push_back("");
    for (const std::string &t : texts) {
        char *token = cp_copy(t.c_str());
        ASSERT_EQ(INPinsert(&token, tab), 0) << t;
        EXPECT_EQ(token, t) << t;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(token) % alignof(void *), 0u);
        kept.push_back(token);
    }
    for (std::size_t i = 0; i < texts.size(); i += 7)
        EXPECT_EQ(INPremove(kept[i], tab), 0);
    for (std::size_t i = 0; i < texts.size(); i++) {
        char *token = cp_copy(texts[i].c_str());
        bool removed = i % 7 == 0;
        ASSERT_EQ(INPinsert(&token, tab), removed ? 0 : ERR_EXISTS) << i;
        if (removed)
            EXPECT_NE(token, kept[i]) << i;
        else {
            EXPECT_EQ(token, kept[i]) << i;
        }
        EXPECT_EQ(token, texts[i]);
    }
    // The table grew past its first size and stays at most half full.
    EXPECT_EQ(tab->INPnameCount, texts.size());
    EXPECT_LE(2 * tab->INPnameCount, tab->INPnameSlots);
    INPtabEnd(tab);
}

} // namespace
