// Subcircuit expansion: translation of names, nodes, models and references,
// nesting, and every failure the expansion reports.
#include "inptest.h"

#include <gtest/gtest.h>

namespace {

using V = std::vector<std::string>;

// Expands the cards (one per line, no title) and returns the result.
V expand(const std::string &cards, std::string *messages = nullptr, bool *ok = nullptr)
{
    ErrCapture err;
    card *deck = nullptr, *tail = nullptr;
    size_t start = 0;
    int n = 2;
    while (start < cards.size()) {
        size_t nl = cards.find('\n', start);
        std::string l = cards.substr(start, nl - start);
        card *c = card_new(n++, cp_copy(l.c_str()));
        if (tail)
            tail->li_next = c;
        else
            deck = c;
        tail = c;
        start = nl == std::string::npos ? cards.size() : nl + 1;
    }
    card *out = inp_subcktexpand(deck);
    if (messages) *messages = err.text();
    if (ok) *ok = out != nullptr;
    V v = lines(out);
    free_deck(out);
    return v;
}

TEST(Subckt, TranslatesNamesAndNodes)
{
    std::string msg;
    V got = expand(".subckt div a b\nr1 a m 1k\nr2 m b 1k\n.ends\nx1 5 0 div\n", &msg);
    EXPECT_EQ(got, (V{"r:1:1 5 1:m 1k", "r:1:2 1:m 0 1k"}));
    EXPECT_EQ(msg, "");
    EXPECT_EQ(expand(".subckt amp (in out)\nr1 in out 1\n.ends\nx7 2 3 amp\n"), (V{"r:7:1 2 3 1"}));
}

TEST(Subckt, ParameterCountErrors)
{
    std::string defs = ".subckt div a b\nr1 a m 1k\n.ends\n";
    struct {
        const char *call, *msg;
    } cases[] = {
        {"x1 5 div", "Too few parameters for subcircuit type \"div\" (instance: x1)\n"},
        {"x1 5 0 7 div", "Too many parameters for subcircuit type \"div\" (instance: x1)\n"},
    };
    for (auto c : cases) {
        std::string msg;
        bool ok = true;
        expand(defs + c.call + "\n", &msg, &ok);
        EXPECT_FALSE(ok) << c.call;
        EXPECT_EQ(msg, c.msg);
    }
}

TEST(Subckt, ModelsInsideDefinition)
{
    V got = expand(".subckt amp c b e\n.model qm npn bf=100\nq1 c b e qm\n.ends\n"
                   "x2 1 2 0 amp\n");
    EXPECT_EQ(got, (V{".model 2:qm npn bf=100", "q:2:1 1 2 0 2:qm "}));
}

TEST(Subckt, TranslatesReferences)
{
    V got = expand(".subckt buf in\nb1 out 0 v=v(in)*i(vsense)+v(vdd,in)\n.ends\nx3 7 buf\n");
    EXPECT_EQ(got, (V{"b:3:1 3:out 0 v=v(7)*i(v:3:sense)+v(3:vdd,7)"}));
}

TEST(Subckt, ControlledSourcesAndCouplings)
{
    V got = expand(".subckt s a\nf1 a 0 vx 2\nk1 l1 l2 0.9\n.ends\nx1 9 s\n");
    EXPECT_EQ(got, (V{"f:1:1 9 0 v:1:x 2", "k:1:1 l:1:1 l:1:2 0.9"}));
}

TEST(Subckt, NestedThreeDeep)
{
    std::string deck = ".subckt inner a b\nr1 a b 1\n.ends\n"
                       ".subckt middle a b\nx1 a m inner\nx2 m b inner\n.ends\n"
                       ".subckt outer a b\nx1 a m middle\nr9 m b 2\n.ends\n"
                       "x1 1 0 outer\n";
    std::string msg;
    V got = expand(deck, &msg);
    EXPECT_EQ(msg, "");
    EXPECT_EQ(got.size(), 3u);
    for (const auto &l : got)
        EXPECT_EQ(l[0], 'r') << l;
    EXPECT_EQ(got.back(), "r:1:9 1:m 0 2");
}

// A chain of definitions, each calling the next `fanout` times: s1 calls
// s2 and so on down to s<levels>, which holds one resistor.
std::string chain(int levels, int fanout)
{
    std::string deck;
    for (int k = 1; k < levels; k++) {
        deck += std::string(".subckt s").append(std::to_string(k)) + " a\n";
        for (int i = 0; i < fanout; i++)
            deck +=
                std::string("x").append(std::to_string(i)) + " a s" + std::to_string(k + 1) + "\n";
        deck += ".ends\n";
    }
    deck +=
        std::string(".subckt s").append(std::to_string(levels)) + " a\nr1 a 0 1\n.ends\nx1 1 s1\n";
    return deck;
}

// A fan-out that would make 10^8 cards from under 1 KB of netlist is refused
// before anything is copied, with the limit in the message.
TEST(Subckt, FanOutStopsAtTheCardLimit)
{
    std::string deck = chain(9, 10);
    ASSERT_LT(deck.size(), 1024u);
    std::string msg;
    bool ok = true;
    expand(deck, &msg, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(msg, "Error: subcircuit calls expand to more than 5000000 cards\n");

    // Just below the limit's reach the same shape expands.
    V got = expand(chain(4, 10), &msg, &ok);
    EXPECT_TRUE(ok) << msg;
    EXPECT_EQ(got.size(), 1000u);
}

// Calls nested as deep as the passes reach expand; one level more is
// reported once with the depth limit, not as an unknown subcircuit.
TEST(Subckt, NestingBeyondThePassesNamesTheLimit)
{
    std::string msg;
    bool ok = false;
    V got = expand(chain(SUBCKT_MAX_PASSES, 1), &msg, &ok);
    EXPECT_TRUE(ok) << msg;
    EXPECT_EQ(got.size(), 1u);

    expand(chain(SUBCKT_MAX_PASSES + 1, 1) + "x2 2 s1\n", &msg, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(msg, "Error: subcircuits nested more than 22 levels deep: x:1:0:0:0:0:0:0:0:0:0:0:"
                   "0:0:0:0:0:0:0:0:0:0:0:0 1 s23\n");
}

// A chain of calls far beyond the passes' reach is refused with the depth
// limit, and a long cycle as recursion, in time linear in the chain and with
// no recursion as deep as the chain.
TEST(Subckt, LongChainsAreRefusedWithoutDeepRecursion)
{
    const int length = 20000;
    std::string msg;
    bool ok = true;
    expand(chain(length, 1), &msg, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(msg.rfind("Error: subcircuits nested more than 22 levels deep: ", 0), 0u) << msg;

    std::string cycle;
    for (int k = 0; k < length; k++)
        cycle += ".subckt s" + std::to_string(k) + " a\nx1 a s" + std::to_string((k + 1) % length) +
                 "\n.ends\n";
    expand(cycle + "x1 1 s0\n", &msg, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(msg, "Error: infinite subckt recursion\n");
}

// Definitions inside definitions, each level expanded by a level of
// recursion: as deep as the limit they expand, deeper they are refused
// before anything is expanded.
TEST(Subckt, DefinitionsNestedBeyondTheLimitAreRefused)
{
    auto nested = [](int depth) {
        std::string deck;
        for (int k = 0; k < depth; k++)
            deck += ".subckt n" + std::to_string(k) + " a\nr1 a 0 1\n";
        for (int k = 0; k < depth; k++)
            deck += ".ends\n";
        return deck + "r1 1 0 1\n";
    };
    std::string msg;
    bool ok = false;
    EXPECT_EQ(expand(nested(SUBCKT_MAX_NESTING), &msg, &ok), (V{"r1 1 0 1"}));
    EXPECT_TRUE(ok) << msg;
    for (int depth : {SUBCKT_MAX_NESTING + 1, 100000}) {
        expand(nested(depth), &msg, &ok);
        EXPECT_FALSE(ok) << depth;
        EXPECT_EQ(msg, "Error: subcircuit definitions nested more than 100 levels deep: "
                       ".subckt n100 a\n");
    }
}

TEST(Subckt, PrivateDefinitions)
{
    // A definition with definitions of its own cannot call outside ones.
    std::string deck = ".subckt top a\nr1 a 0 1\n.ends\n"
                       ".subckt box a\n.subckt in a\nr1 a 0 1\n.ends\nx1 a in\nx2 a top\n.ends\n"
                       "x1 1 box\n";
    std::string msg;
    bool ok = true;
    expand(deck, &msg, &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(msg.find("Error: unknown subckt: x2 a top\n"), std::string::npos) << msg;
}

TEST(Subckt, Failures)
{
    struct {
        const char *deck, *msg;
    } cases[] = {
        {"r1 1 0 1\n.ends\n", "Error: misplaced .ends line: .ends\n"},
        {".subckt a x\nr1 x 0 1\n", "Error: no .ends line.\n"},
        {".subckt a x\nr1 x 0 1\n.ends\nx1 1 nothere\n", "Error: unknown subckt: x1 1 nothere\n"},
        {".subckt a x\nxa x a\n.ends\nx1 1 a\n", "Error: infinite subckt recursion\n"},
        {".subckt a x\nxb x b\n.ends\n.subckt b x\nxa x a\n.ends\nx1 1 a\n",
         "Error: infinite subckt recursion\n"},
        {".subckt a x\nr1 x\n.ends\nx1 1 a\n", "Error: too few nodes: r1 x\n"},
        {".subckt a x\nf1 x 0\n.ends\nx1 1 a\n", "Error: too few devs: f1 x 0\n"},
        {".subckt a x\n.ends\nx1 1 a\n", ""},
    };
    for (auto c : cases) {
        std::string msg;
        bool ok = true;
        expand(c.deck, &msg, &ok);
        EXPECT_FALSE(ok) << c.deck;
        EXPECT_EQ(msg, c.msg) << c.deck;
    }
}

TEST(Subckt, WithoutDefinitionsTheDeckIsUnchanged)
{
    // The parser then reports the card as of an unknown device type.
    EXPECT_EQ(expand("x1 1 nothere\nr1 1 0 1\n"), (V{"x1 1 nothere", "r1 1 0 1"}));
}

TEST(Subckt, UnusedSelfCallIsHarmless)
{
    std::string msg;
    V got = expand(".subckt a x\nxa x a\n.ends\nr1 1 0 1\n", &msg);
    EXPECT_EQ(got, (V{"r1 1 0 1"}));
    EXPECT_EQ(msg, "");
}

TEST(Subckt, LongNamesDoNotOverflow)
{
    std::string name(5000, 'n');
    std::string deck = ".subckt s a\nr1 a " + name + " 1\n.ends\nx1 1 s\n";
    V got = expand(deck);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], "r:1:1 1 1:" + name + " 1");
}

TEST(Subckt, NodeCounts)
{
    struct {
        char c;
        int n;
    } cases[] = {{'r', 2}, {'M', 4}, {'j', 3}, {'k', 0}, {'*', 0}, {'t', 4}};
    for (auto c : cases)
        EXPECT_EQ(inp_numnodes(c.c), c.n) << c.c;
    ErrCapture err;
    EXPECT_EQ(inp_numnodes('y'), 2);
    EXPECT_EQ(err.text(), "Warning: unknown device type: y\n");
}

} // namespace
