// Word lists: append, reverse, flatten, print and unquote.
#include "cptest.h"

#include <gtest/gtest.h>

namespace {

using V = std::vector<std::string>;

// Builds word lists and checks that appending, reversing, flattening, printing and unquoting give
// the right text, order and links. The helper starts from null and appends one node per word, so
// no words yield a null list. Strings from wl_flatten and cp_unquote are released with cp_free,
// lists with wl_free.
wordlist *make(std::initializer_list<const char *> ws)
{
    wordlist *l = nullptr;
    for (const char *w : ws)
        l = wl_append(l, wl_new(w));
    return l;
}

TEST(WordList, AppendReverseFlatten)
{
    wordlist *a = make({"a", "b"});
    EXPECT_EQ(wl_append(nullptr, a), a);
    EXPECT_EQ(wl_append(a, nullptr), a);
    a = wl_append(a, make({"c"}));
    EXPECT_EQ(words(a), (V{"a", "b", "c"}));
    char *flat = wl_flatten(a);
    EXPECT_STREQ(flat, "a b c");
    cp_free(flat);
    a = wl_reverse(a);
    EXPECT_EQ(words(a), (V{"c", "b", "a"}));
    // After the reversal both ends must be null and the back links must agree with the forward
    // ones.
    EXPECT_EQ(a->wl_prev, nullptr);
    EXPECT_EQ(a->wl_next->wl_next->wl_next, nullptr);
    EXPECT_EQ(a->wl_next->wl_next->wl_prev, a->wl_next);
    wl_free(a);
}

TEST(WordList, PrintClearsQuoteBits)
{
    ErrCapture out;
    wordlist *l = cp_lexer("'ab' c");
    wl_print(l, out.f);
    EXPECT_EQ(out.text(), "ab c");
    wl_free(l);
}

TEST(WordList, Unquote)
{
    // A lone quote mark is dropped too, which leaves an empty string rather than null.
    struct {
        const char *in, *out;
    } cases[] = {{"\"text\"", "text"}, {"plain", "plain"}, {"\"", ""}, {"", ""}};
    for (auto c : cases) {
        char *u = cp_unquote(c.in);
        EXPECT_STREQ(u, c.out);
        cp_free(u);
    }
    EXPECT_EQ(cp_unquote(nullptr), nullptr);
}

} // namespace
