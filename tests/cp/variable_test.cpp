// Variables: option words to typed variables, values to words, lookup.
#include "cptest.h"

#include <gtest/gtest.h>

namespace {

// Turns option text into typed variables through cp_lexer and cp_setparse, then checks names,
// types, values, list nesting and error messages; the last test goes the other way with cp_varwl
// and looks up a flag with cp_getvar. The words are freed before the variables are returned, so
// the results must not point into them. The caller owns the returned chain and releases it with
// free_variables.
variable *parse(const char *text)
{
    wordlist *wl = cp_lexer(text);
    variable *v = cp_setparse(wl);
    wl_free(wl);
    return v;
}

TEST(Variables, OptionCardWords)
{
    variable *v = parse("gmin=1e-12 reltol = 0.01 acct method=gear temp=27C val=1k");
    struct {
        const char *name;
        int type;
        double real;
        const char *str;
    } want[] = {
        {"val", VT_REAL, 1000, nullptr},    {"temp", VT_REAL, 27, nullptr},
        {"method", VT_STRING, 0, "gear"},   {"acct", VT_BOOL, 1, nullptr},
        {"reltol", VT_REAL, 0.01, nullptr}, {"gmin", VT_REAL, 1e-12, nullptr},
    };
    // The chain comes back in reverse: val, the last option in the text, heads it and gmin ends
    // it.
    variable *p = v;
    for (const auto &w : want) {
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->va_name, w.name);
        EXPECT_EQ(p->va_type, w.type) << w.name;
        if (w.type == VT_REAL)
            EXPECT_DOUBLE_EQ(p->va_real, w.real);
        else if (w.type == VT_BOOL)
            EXPECT_EQ(p->va_bool, 1);
        else {
            EXPECT_STREQ(p->va_string, w.str);
        }
        p = p->va_next;
    }
    EXPECT_EQ(p, nullptr);
    free_variables(v);
}

TEST(Variables, ValueForms)
{
    variable *v = parse("x= 5");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->va_type, VT_REAL);
    EXPECT_DOUBLE_EQ(v->va_real, 5);
    free_variables(v);
    v = parse("y =7");
    EXPECT_DOUBLE_EQ(v->va_real, 7);
    free_variables(v);
    v = parse("name=abc");
    EXPECT_EQ(v->va_type, VT_STRING);
    free_variables(v);
    // A parenthesis glued to its value opens no list, so the word "(1" stays a string.
    v = parse("v=(1");
    EXPECT_EQ(v->va_type, VT_STRING);
    EXPECT_STREQ(v->va_string, "(1");
    free_variables(v);
}

TEST(Variables, Lists)
{
    // The outer chain is reversed, so after comes before v, while the elements inside the list
    // keep their written order 1, 2, a.
    variable *v = parse("v = ( 1 2 a ) after");
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->va_name, "after");
    variable *l = v->va_next;
    ASSERT_EQ(l->va_type, VT_LIST);
    variable *e = l->va_vlist;
    EXPECT_EQ(e->va_type, VT_REAL);
    EXPECT_DOUBLE_EQ(e->va_real, 1);
    EXPECT_DOUBLE_EQ(e->va_next->va_real, 2);
    EXPECT_EQ(e->va_next->va_next->va_type, VT_STRING);
    EXPECT_STREQ(e->va_next->va_next->va_string, "a");
    EXPECT_EQ(e->va_next->va_next->va_next, nullptr);
    free_variables(v);
}

TEST(Variables, Errors)
{
    struct {
        const char *text, *msg;
    } cases[] = {
        {"x=", "Error:  x equals what?.\n"},
        {"a =", "Error: bad set form.\n"},
        {"v = ( 1 2", "Error: bad set form.\n"},
    };
    for (auto c : cases) {
        // A fresh capture for each case keeps an earlier message out of the comparison.
        ErrCapture err;
        EXPECT_EQ(parse(c.text), nullptr) << c.text;
        EXPECT_EQ(err.text(), c.msg);
    }
}

TEST(Variables, ValueWordsAndLookup)
{
    variable v{};
    v.va_type = VT_REAL;
    v.va_real = 0.5;
    wordlist *w = cp_varwl(&v);
    EXPECT_EQ(words(w), std::vector<std::string>{"0.5"});
    wl_free(w);
    v.va_type = VT_NUM;
    v.va_num = 42;
    w = cp_varwl(&v);
    EXPECT_EQ(words(w), std::vector<std::string>{"42"});
    wl_free(w);
    // Starting from true shows that a lookup returning 0 still writes false into the flag.
    bool flag = true;
    EXPECT_EQ(cp_getvar("printinfo", VT_BOOL, &flag), 0);
    EXPECT_FALSE(flag);
}

} // namespace
