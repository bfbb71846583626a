// Expression trees: the parser's precedence, variables and failures, the
// simplified derivative trees and the guarded function library.
#include "inptest.h"
#include "inpptree.h"
#include "ftedefs.h"
#include "simutil.h"
#include "testfe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

// A circuit and parser tables for the expressions of one test.
struct Exprs : ::testing::Test {
    testfe::TestCircuit circuit;
    INPtables *tab = INPtabInit(16);
    IFsimulator *savedSim = ft_sim;
    ErrCapture errs;
    std::string rest; // what the parser left of the last text

    Exprs() { ft_sim = circuit.sim; }
    ~Exprs() override
    {
        INPtabEnd(tab);
        ft_sim = savedSim;
    }

    INPparseTree *parse(const std::string &text)
    {
        std::vector<char> buf(text.begin(), text.end());
        buf.push_back('\0');
        char *line = buf.data();
        INPparseTree *t = nullptr;
        INPgetTree(&line, &t, circuit.ckt, tab);
        rest = line;
        return t;
    }

    // Value of an expression without variables.
    double value(const std::string &text, double gmin = 0.0)
    {
        INPparseTree *t = parse(text);
        if (!t) return NAN;
        double r = NAN;
        std::vector<double> d(static_cast<size_t>(t->p.numVars) + 1);
        int error = t->p.IFeval(&t->p, gmin, &r, nullptr, d.data());
        return error ? NAN : r;
    }

    CKTnode *nodeOf(INPparseTree *t, int i) { return t->p.vars[i].nValue; }
};

// A tree as text: variables are x0, x1, ...; constants in %g.
std::string show(const INPparseNode *p)
{
    char buf[32];
    switch (p->type) {
    case PTN_CONST: snprintf(buf, sizeof buf, "%g", p->constant); return buf;
    case PTN_VAR: return std::string("x").append(std::to_string(p->valueIndex));
    case PTN_FUNC: return std::string(p->funcname) + "(" + show(p->left) + ")";
    default: return "(" + show(p->left) + p->funcname + show(p->right) + ")";
    }
}

TEST_F(Exprs, PrecedenceAndAssociativity)
{
    struct {
        const char *text;
        double value;
    } cases[] = {
        {"1+2*3", 7},   {"2^3^2", 512},     {"-2^2", 4},       {"2*-3", -6},      {"8/2/2", 2},
        {"(1+2)*3", 9}, {"10-4-3", 3},      {"=  2 * (3)", 6}, {"-(1+2)", -3},    {"pi", M_PI},
        {"e", M_E},     {"2*PI", 2 * M_PI}, {"SIN(0)", 0},     {"exp(ln(3))", 3}, {"-(-4)", 4},
    };
    for (auto c : cases)
        EXPECT_NEAR(value(c.text), c.value, 1e-12) << c.text;
}

TEST_F(Exprs, VariablesInOrderOfAppearance)
{
    INPparseTree *t = parse("v(1)*v(2)+v(1)");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->p.numVars, 2);
    EXPECT_EQ(t->p.varTypes[0], PARM_NODE);
    EXPECT_STREQ(nodeOf(t, 0)->name, "1");
    EXPECT_STREQ(nodeOf(t, 1)->name, "2");

    // v(a,b) is v(a) - v(b), with b made first.
    t = parse("v(a,b)");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->p.numVars, 2);
    EXPECT_STREQ(nodeOf(t, 0)->name, "b");
    EXPECT_STREQ(nodeOf(t, 1)->name, "a");
    EXPECT_EQ(show(t->tree), "(x1-x0)");

    // v(1.0) is node 1; a node named only here is made.
    t = parse("v(1.0)+v(x1)");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(nodeOf(t, 0)->name, "1");
    EXPECT_STREQ(nodeOf(t, 1)->name, "x1");

    for (const char *text : {"i(vin)*2", "i(vin)+i(vin)"}) {
        t = parse(text);
        ASSERT_NE(t, nullptr) << text;
        ASSERT_EQ(t->p.numVars, 1) << text;
        EXPECT_EQ(t->p.varTypes[0], PARM_INSTANCE);
        EXPECT_STREQ(t->p.vars[0].uValue, "vin");
    }

    t = parse("v(1)*time");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->p.varTypes[0], PARM_NODE);
    EXPECT_EQ(t->p.varTypes[1], PARM_STRING);
    t = parse("TIME*v(1)+time");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->p.numVars, 2);
    EXPECT_EQ(t->p.varTypes[0], PARM_STRING);
    EXPECT_STREQ(t->p.vars[0].sValue, "time");
    EXPECT_EQ(t->p.varTypes[1], PARM_NODE);
}

TEST_F(Exprs, WhereTheExpressionEnds)
{
    // A number takes in its scale suffix and unit.
    EXPECT_EQ(value("2k*3"), 6000);
    EXPECT_DOUBLE_EQ(value("1/1kohm+1meg"), 1e6 + 1e-3);
    EXPECT_DOUBLE_EQ(value("2e-3*1u"), 2e-9);
    EXPECT_EQ(rest, "");
    // A value after ")" ends it; so does "(" after a number.
    INPparseTree *t = parse("v(1) i=2");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->p.numVars, 1);
    EXPECT_EQ(rest, "i=2");
    EXPECT_EQ(value("3 (4)"), 3);
    EXPECT_EQ(rest, "(4)");
    EXPECT_EQ(errs.text(), "");
}

TEST_F(Exprs, FailuresAndTheirMessages)
{
    const std::string deep(PT_MAX_DEPTH + 1, '(');
    struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"foo*2", ""},
        {"sin(1,2)", "Internal error: bad node type 10\n"},
        {"(1,2)", "Internal error: bad node type 10\n"},
        {"1,2", "Syntax error.\n"},
        {"foo(1)", "Error: no such function 'foo'\n"},
        {"", "Syntax error.\n"},
        {"1+", "Syntax error.\n"},
        {"+1", "Syntax error.\n"},
        {"(1", "Syntax error.\n"},
        {"1)", "Syntax error.\n"},
        {"()", "Syntax error.\n"},
        {"--4", "Syntax error.\n"},
        {"v(1+2)", "Error: badly formed node voltage\n"},
        {"v(a,1+2)", "Error: badly formed node voltage\n"},
        {"i(a,b)", "Error: badly formed branch current\n"},
        {"v(a,b,c)", "Error: badly formed node voltage\n"},
        {deep.c_str(), "Error: expression nested more than 1000 levels deep\n"},
        {"((((1", "Syntax error.\n"},
    };
    for (auto c : cases) {
        ErrCapture capture;
        EXPECT_EQ(parse(c.text), nullptr) << c.text;
        EXPECT_EQ(capture.text(), c.message) << c.text;
    }
}

TEST_F(Exprs, DerivativeTreesAreSimplified)
{
    struct {
        const char *text;
        int var;
        const char *derivative;
    } cases[] = {
        {"v(1)*v(1)", 0, "(x0+x0)"},
        {"3*v(1)", 0, "3"},
        {"3*v(1)", 1, "0"},
        {"v(1)^3", 0, "(3*(x0^2))"},
        {"v(1)^0.5", 0, "(0.5*(x0^-0.5))"},
        {"v(1)^1", 0, "1"},
        {"2^v(1)", 0, "(exp((x0*0.693147))*0.693147)"},
        {"v(1)^v(2)", 1, "(exp((x1*ln(x0)))*ln(x0))"},
        {"-v(1)", 0, "-1"},
        {"sin(v(1))", 0, "cos(x0)"},
        {"cos(v(1))", 0, "-(sin(x0))"},
        {"u(v(1))", 0, "0"},
        {"sgn(v(1))", 0, "0"},
        {"uramp(v(1))", 0, "u(x0)"},
        {"abs(v(1))", 0, "sgn(x0)"},
        {"v(1)/v(2)", 1, "(-(x0)/(x1^2))"},
        {"v(1)-v(2)", 1, "-1"},
        {"ln(2*v(1))", 0, "((1/(2*x0))*2)"},
        {"exp(v(1)*v(1))", 0, "(exp((x0*x0))*(x0+x0))"},
    };
    for (auto c : cases) {
        INPparseTree *t = parse(c.text);
        ASSERT_NE(t, nullptr) << c.text;
        EXPECT_EQ(show(PTdifferentiate(t->tree, c.var)), c.derivative) << c.text;
    }
    // The tree keeps one derivative per variable.
    INPparseTree *t = parse("v(1)*v(2)");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(show(t->derivs[0]), "x1");
    EXPECT_EQ(show(t->derivs[1]), "x0");
}

// A chain of operators as deep as the limit is read, evaluated and
// differentiated; one operand more is refused with the limit before any
// walk by recursion could run out of stack.
TEST_F(Exprs, ChainsDeeperThanTheLimitAreRefused)
{
    // n operands joined by one operator: a path of n nodes from the root.
    auto chain = [](const char *op, int operands) {
        std::string text = "v(1)";
        for (int i = 1; i < operands; i++)
            text += std::string(op) + "v(1)";
        return text;
    };
    // The value and the derivative of a sum, and of a product at 1, are the
    // operand count; the product's derivative tree is twice as deep.
    for (const char *op : {"+", "*"}) {
        INPparseTree *t = parse(chain(op, PT_MAX_DEPTH));
        ASSERT_NE(t, nullptr) << errs.text();
        double x = 1.0, r = 0, d = 0;
        ASSERT_EQ(t->p.IFeval(&t->p, 0.0, &r, &x, &d), 0) << op;
        EXPECT_DOUBLE_EQ(r, *op == '+' ? PT_MAX_DEPTH : 1.0) << op;
        EXPECT_DOUBLE_EQ(d, PT_MAX_DEPTH) << op;
    }
    for (int operands : {PT_MAX_DEPTH + 1, 50000}) {
        ErrCapture capture;
        EXPECT_EQ(parse(chain("+", operands)), nullptr) << operands;
        EXPECT_EQ(capture.text(), "Error: expression nested more than 1000 levels deep\n");
    }
}

// Every shape of nesting reads to the documented depth: 999 levels of
// each are read, evaluated and differentiated, and 1,001 are refused with
// the limit. Values and derivatives worked by hand: a sum of n + 1 terms
// at x = 1 is n + 1, both; parentheses change nothing; abs of abs of x at
// x = -2 is 2 with slope -1; the tower x^x^...^x of sqrt(2) converges to the
// y with y = x^y, that is 2, with slope y^2 / (x (1 - y ln x)), that is
// 2 sqrt(2) / (1 - ln 2).
std::string repeated(const std::string &s, int n)
{
    std::string t;
    for (int i = 0; i < n; i++)
        t += s;
    return t;
}

TEST_F(Exprs, EveryShapeNestsToTheLimit)
{
    struct {
        const char *name;
        std::string (*text)(int levels);
        double x, value, slope;
    } shapes[] = {
        {"nested sums", [](int n) { return repeated("v(1)+(", n) + "v(1)" + repeated(")", n); },
         1.0, PT_MAX_DEPTH, PT_MAX_DEPTH},
        {"parentheses", [](int n) { return repeated("(", n) + "v(1)" + repeated(")", n); }, 3.0,
         3.0, 1.0},
        {"powers", [](int n) { return "v(1)" + repeated("^v(1)", n); }, std::sqrt(2.0), 2.0,
         2.0 * std::sqrt(2.0) / (1.0 - std::log(2.0))},
        {"functions", [](int n) { return repeated("abs(", n) + "v(1)" + repeated(")", n); }, -2.0,
         2.0, -1.0},
    };
    for (auto &shape : shapes) {
        INPparseTree *t = parse(shape.text(PT_MAX_DEPTH - 1));
        EXPECT_NE(t, nullptr) << shape.name << ": " << errs.text();
        if (t) {
            ASSERT_EQ(t->p.numVars, 1) << shape.name;
            double r = 0, d = 0;
            ASSERT_EQ(t->p.IFeval(&t->p, 0.0, &r, &shape.x, &d), 0) << shape.name;
            EXPECT_NEAR(r, shape.value, 1e-9 * std::fabs(shape.value)) << shape.name;
            EXPECT_NEAR(d, shape.slope, 1e-9 * std::fabs(shape.slope)) << shape.name;
        }
        ErrCapture capture;
        EXPECT_EQ(parse(shape.text(PT_MAX_DEPTH + 1)), nullptr) << shape.name;
        EXPECT_EQ(capture.text(), "Error: expression nested more than 1000 levels deep\n")
            << shape.name;
    }
}

// The limits the README gives are the parser's: an expression nested as deep
// as it says, in every shape, is read, and one level more is refused; so is
// a sum of one term more than it says.
int readmeNumber(const std::string &readme, const std::string &before, const std::string &after)
{
    std::regex number(before + " ([0-9,]+) " + after);
    std::smatch m;
    if (!std::regex_search(readme, m, number)) return -1;
    std::string digits = m[1];
    std::erase(digits, ',');
    return std::stoi(digits);
}

TEST_F(Exprs, TheReadmeGivesTheLimits)
{
    std::ifstream file(std::string(PKG_SOURCE_DIR) + "/README.md");
    std::string readme((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The README wraps its lines: a line end reads as a blank.
    std::replace(readme.begin(), readme.end(), '\n', ' ');
    const int levels = readmeNumber(readme, "An expression nests at most", "levels");
    const int terms = readmeNumber(readme, "a sum of at most", "terms");
    ASSERT_GT(levels, 0);
    ASSERT_GT(terms, 0);
    struct {
        const char *name;
        std::string (*text)(int levels);
    } shapes[] = {
        {"nested sums", [](int n) { return repeated("v(1)+(", n) + "v(1)" + repeated(")", n); }},
        {"parentheses", [](int n) { return repeated("(", n) + "v(1)" + repeated(")", n); }},
        {"powers", [](int n) { return "v(1)" + repeated("^v(1)", n); }},
        {"functions", [](int n) { return repeated("abs(", n) + "v(1)" + repeated(")", n); }},
        {"a flat sum", [](int n) { return "v(1)" + repeated("+v(1)", n - 1); }},
    };
    for (auto &shape : shapes) {
        int limit = std::string(shape.name) == "a flat sum" ? terms : levels;
        EXPECT_NE(parse(shape.text(limit)), nullptr) << shape.name << " " << limit;
        ErrCapture capture;
        EXPECT_EQ(parse(shape.text(limit + 1)), nullptr) << shape.name << " " << limit + 1;
    }
}

// Reading an expression leaves few blocks in the allocator's table however
// many names it holds: blocks beyond the table's room would never be freed.
TEST_F(Exprs, LongExpressionsTakeFewAllocatorBlocks)
{
    auto recorded = [] {
        int n = 0;
        for (int i = 0; i < LastMem; i++)
            n += MemUsed[i] != nullptr;
        return n;
    };
    std::string text = "v(a)";
    for (int i = 1; i < 900; i++)
        text += "+v(a)*time";
    int before = recorded();
    // Each case runs in a process of its own; after others the table may
    // have no room left to show anything.
    if (before > MEMTABLESIZE / 2) GTEST_SKIP() << "the allocator's table is already full";
    ASSERT_NE(parse(text), nullptr) << errs.text();
    EXPECT_LT(recorded() - before, 40);
}

TEST_F(Exprs, ConstructorsFoldConstants)
{
    EXPECT_EQ(show(PTmkf(PTF_LN, PTmkcon(2.0))), "0.693147");
    EXPECT_EQ(show(PTmkb(PTN_POW, PTmkcon(2.0), PTmkcon(10.0))), "1024");
    INPparseTree *t = parse("v(1)");
    ASSERT_NE(t, nullptr);
    INPparseNode *x = t->tree;
    EXPECT_EQ(PTmkb(PTN_DIV, PTmkcon(0.0), x)->constant, 0.0);
    EXPECT_EQ(PTmkb(PTN_DIV, x, PTmkcon(1.0)), x);
    EXPECT_EQ(show(PTmkb(PTN_POW, x, PTmkcon(0.0))), "1");
    EXPECT_EQ(show(PTmkb(PTN_SUB, PTmkcon(0.0), x)), "-(x0)");
}

TEST_F(Exprs, FunctionLibraryValues)
{
    struct {
        const char *text;
        double value;
    } cases[] = {
        {"sqrt(-4)", 2},
        {"ln(-1)", 0},
        {"log(-100)", 2},
        {"(-8)^(1/3)", 2},
        {"(-2)^3", -8},
        {"(-2)^3.0000001", -8},
        {"(-2)^-1.5", -0.5},
        {"u(0)", 0.5},
        {"u(-1)", 0},
        {"u(2)", 1},
        {"uramp(-1)", 0},
        {"uramp(2)", 2},
        {"sgn(0)", 0},
        {"sgn(-3)", -1},
        {"abs(-3)", 3},
        {"acosh(0.5)", 0},
        {"acosh(2)", std::acosh(2.0)},
        {"asinh(-2)", std::asinh(-2.0)},
        {"atanh(0.5)", std::atanh(0.5)},
        {"tan(4)", std::tan(4.0)},
        {"cos(-7)", std::cos(7.0)},
        {"sinh(1)", std::sinh(1.0)},
        {"cosh(1)", std::cosh(1.0)},
        {"tanh(1)", std::tanh(1.0)},
        {"asin(0.5)", std::asin(0.5)},
        {"acos(0.5)", std::acos(0.5)},
        {"atan(1)", std::atan(1.0)},
        {"log(1000)", 3},
    };
    for (auto c : cases)
        EXPECT_NEAR(value(c.text), c.value, 1e-9 * std::max(1.0, std::fabs(c.value))) << c.text;
    EXPECT_NEAR(value("sin(100000)"), std::sin(100000.0), 1e-10);
    // 1 - (1 - 1e-10) is not exactly 1e-10 in floating point.
    EXPECT_NEAR(value("atanh(2)"), std::log((2 - 1e-10) / 1e-10) / 2, 1e-6);
    EXPECT_EQ(errs.text(), "");
}

// A failed evaluation writes nothing: its reason is kept for the caller.
TEST_F(Exprs, OutOfRangeResultsAreErrors)
{
    {
        INPparseTree *t = parse("1/0");
        ASSERT_NE(t, nullptr);
        double r = 7, d = 0;
        EXPECT_EQ(t->p.IFeval(&t->p, 0, &r, nullptr, &d), ERR_PARAMETER_VALUE);
        EXPECT_EQ(r, 7);
        EXPECT_STREQ(t->p.IFreason, "1, 0 out of range for /");
    }
    EXPECT_EQ(errs.text(), "");
    EXPECT_EQ(value("1/0", 1e-12), 1e12);

    INPparseTree *t = parse("1/v(1)");
    ASSERT_NE(t, nullptr);
    double x = -1e-12, r = 0, d = 0;
    EXPECT_EQ(t->p.IFeval(&t->p, 1e-12, &r, &x, &d), 0);
    EXPECT_NEAR(r, -5e11, 1);

    ErrCapture capture;
    t = parse("exp(v(1))");
    ASSERT_NE(t, nullptr);
    x = 1000;
    EXPECT_EQ(t->p.IFeval(&t->p, 0, &r, &x, &d), ERR_PARAMETER_VALUE);
    EXPECT_STREQ(t->p.IFreason, "1000 out of range for exp");
    EXPECT_EQ(capture.text(), "");
    // Each tree holds its own reason: another tree's evaluation, failed or
    // not, leaves it as it was.
    INPparseTree *other = parse("ln(v(1))");
    ASSERT_NE(other, nullptr);
    double y = 0;
    EXPECT_EQ(other->p.IFeval(&other->p, 0, &r, &y, &d), ERR_PARAMETER_VALUE);
    EXPECT_STREQ(other->p.IFreason, "0 out of range for ln");
    EXPECT_STREQ(t->p.IFreason, "1000 out of range for exp");
    y = 2;
    EXPECT_EQ(other->p.IFeval(&other->p, 0, &r, &y, &d), 0);
    EXPECT_STREQ(other->p.IFreason, "");
    EXPECT_STREQ(t->p.IFreason, "1000 out of range for exp");
    x = 1;
    EXPECT_EQ(t->p.IFeval(&t->p, 0, &r, &x, &d), 0);
    EXPECT_STREQ(t->p.IFreason, "");
}

// Every function of the language far from zero and near it: where the
// value and the slope are finite they are given, even when a step of the
// slope's formula overflows (tanh's 1/cosh^2, atan's 1/(x^2 + 1)); values
// by hand or by the library, slopes by hand. Where the value itself is not
// finite, the evaluation fails, its reason naming the place where the
// value was lost.
TEST_F(Exprs, EveryFunctionAtLargeAndSmallArguments)
{
    const double pi = 3.141592653589793, ln10 = std::log(10.0), ln2 = std::log(2.0);
    struct {
        const char *text;
        double x, value, slope;
    } cases[] = {
        {"tanh(v(1))", 1000, 1, 0},
        {"tanh(v(1))", -1000, -1, 0},
        {"tanh(v(1))", 400, 1, 0}, // cosh finite, its square not
        {"tanh(v(1))", 1e-20, 1e-20, 1},
        {"5*tanh(1e4*v(1))", 1, 5, 0}, // a comparator, saturated
        {"atan(v(1))", 1e200, pi / 2, 0},
        {"atan(v(1))", -1e200, -pi / 2, 0},
        {"atan(v(1))", 1e-20, 1e-20, 1},
        {"asinh(v(1))", 1e200, 200 * ln10 + ln2, 1e-200},
        {"asinh(v(1))", -1e10, -(10 * ln10 + ln2), 1e-10},
        {"asinh(v(1))", 1e-20, 1e-20, 1},
        {"acosh(v(1))", 1e200, 200 * ln10 + ln2, 1e-200},
        {"atanh(v(1))", 1e-20, 1e-20, 1},
        {"atanh(v(1))", -0.999999, std::atanh(-0.999999), 1 / (1 - 0.999999 * 0.999999)},
        {"exp(v(1))", -1000, 0, 0},
        {"exp(-(v(1)^2))", 1e200, 0, 0},
        {"exp(v(1))", 1e-20, 1, 1},
        {"sinh(v(1))", 700, std::sinh(700.0), std::cosh(700.0)},
        {"cosh(v(1))", -700, std::cosh(700.0), -std::sinh(700.0)},
        {"sinh(v(1))", 1e-20, 1e-20, 1},
        {"cosh(v(1))", 1e-20, 1, 1e-20},
        {"sin(v(1))", 1e-20, 1e-20, 1},
        {"cos(v(1))", 1e-20, 1, -1e-20},
        {"tan(v(1))", 1e-20, 1e-20, 1},
        {"sin(v(1))", 1e16, std::sin(1e16), std::cos(1e16)},
        {"asin(v(1))", 1e-20, 1e-20, 1},
        {"acos(v(1))", 1e-20, pi / 2 - 1e-20, -1},
        {"ln(v(1))", 1e300, 300 * ln10, 1e-300},
        {"ln(v(1))", 1e-300, -300 * ln10, 1e300},
        {"log(v(1))", 1e300, 300, 1 / (ln10 * 1e300)},
        {"sqrt(v(1))", 1e300, 1e150, 0.5e-150},
        {"sqrt(v(1))", 1e-300, 1e-150, 0.5e150},
        {"v(1)^2", 1e-200, 0, 2e-200},
        {"2^v(1)", -2000, 0, 0},
        {"0^v(1)", 2, 0, 0}, // 0^b ln 0 goes to 0
        {"1/v(1)", 1e300, 1e-300, 0},
        {"v(1)/(1+v(1))", 1e200, 1, 0},
        {"abs(v(1))", -1e300, 1e300, -1},
        {"uramp(v(1))", 1e300, 1e300, 1},
        {"u(v(1))+sgn(v(1))", -1e300, -1, 0},
        {"-v(1)", 1e300, -1e300, -1},
    };
    for (auto c : cases) {
        INPparseTree *t = parse(c.text);
        ASSERT_NE(t, nullptr) << c.text;
        double r = NAN, d = NAN, x = c.x;
        ASSERT_EQ(t->p.IFeval(&t->p, 0.0, &r, &x, &d), 0) << c.text << " at " << c.x;
        // A slope whose formula overflowed midway is exactly 0 where the
        // true one is below about 1e-154.
        EXPECT_NEAR(r, c.value, 1e-12 * std::fabs(c.value)) << c.text << " at " << c.x;
        EXPECT_NEAR(d, c.slope, 1e-12 * std::fabs(c.slope) + 1e-154) << c.text << " at " << c.x;
    }
    EXPECT_EQ(errs.text(), "");

    // A power of a base that is 0, by the conductance floor of a run: its
    // value and both slopes are 0 (2 a at a = 0, and the limit of
    // a^b ln a).
    {
        INPparseTree *t = parse("v(1)^v(2)");
        ASSERT_NE(t, nullptr);
        double vals[2] = {0.0, 2.0}, r = NAN, d[2] = {NAN, NAN};
        ASSERT_EQ(t->p.IFeval(&t->p, 1e-12, &r, vals, d), 0) << t->p.IFreason;
        EXPECT_EQ(r, 0.0);
        EXPECT_EQ(d[0], 0.0);
        EXPECT_EQ(d[1], 0.0);
    }

    struct {
        const char *text;
        double x;
        const char *why;
    } lost[] = {
        {"exp(v(1))", 1000, "1000 out of range for exp"},
        {"sinh(v(1))", -1000, "-1000 out of range for sinh"},
        {"cosh(v(1))", -1000, "-1000 out of range for cosh"},
        {"2*ln(v(1))", 0, "0 out of range for ln"},
        {"asin(v(1))", 2, "2 out of range for asin"},
        {"v(1)^2", 1e200, "1e+200, 2 out of range for ^"},
        {"exp(-ln(v(1)))", 0, "0 out of range for ln"},
        {"0^v(1)", -2, "0, -2 out of range for ^"}, // 0^b for b < 0 has no value
    };
    for (auto c : lost) {
        ErrCapture capture;
        INPparseTree *t = parse(c.text);
        ASSERT_NE(t, nullptr) << c.text;
        double r = 7, d = 7, x = c.x;
        EXPECT_EQ(t->p.IFeval(&t->p, 0.0, &r, &x, &d), ERR_PARAMETER_VALUE) << c.text;
        EXPECT_EQ(r, 7) << c.text;
        EXPECT_EQ(capture.text(), "") << c.text;
        EXPECT_STREQ(t->p.IFreason, c.why) << c.text;
    }
}

TEST_F(Exprs, AFailedEvaluationWritesOnlyTheDerivativesBeforeIt)
{
    // Variables: v(2) then v(1); the derivative by v(1) divides by zero.
    INPparseTree *t = parse("v(2)+sqrt(v(1))");
    ASSERT_NE(t, nullptr);
    double vals[2] = {5.0, 0.0}, r = NAN, d[2] = {NAN, NAN};
    EXPECT_EQ(t->p.IFeval(&t->p, 0.0, &r, vals, d), ERR_PARAMETER_VALUE);
    EXPECT_EQ(r, 5.0);
    EXPECT_EQ(d[0], 1.0);
    EXPECT_TRUE(std::isnan(d[1]));

    t = parse("v(2)/v(1)");
    ASSERT_NE(t, nullptr);
    r = NAN;
    EXPECT_EQ(t->p.IFeval(&t->p, 0.0, &r, vals, d), ERR_PARAMETER_VALUE);
    EXPECT_TRUE(std::isnan(r));
    EXPECT_TRUE(std::isnan(d[0]) || d[0] == 1.0); // not written by this call
}

TEST_F(Exprs, DerivativesMatchDifferenceQuotients)
{
    // Every function of the library, through its derivative tree.
    const char *texts[] = {
        "acos(v(1))",  "acosh(v(1)+2)", "asin(v(1))", "asinh(v(1))",  "atan(v(1))", "atanh(v(1))",
        "cos(v(1))",   "cosh(v(1))",    "exp(v(1))",  "ln(v(1))",     "log(v(1))",  "sin(v(1))",
        "sinh(v(1))",  "sqrt(v(1))",    "tan(v(1))",  "tanh(v(1))",   "-v(1)",      "abs(v(1))",
        "uramp(v(1))", "v(1)^2.5",      "2^v(1)",     "v(1)/(1+v(1))"};
    for (const char *text : texts) {
        INPparseTree *t = parse(text);
        ASSERT_NE(t, nullptr) << text;
        double x = 0.3, h = 1e-6, r, d, lo, hi, dd;
        ASSERT_EQ(t->p.IFeval(&t->p, 0.0, &r, &x, &d), 0) << text;
        double xl = x - h, xh = x + h;
        t->p.IFeval(&t->p, 0.0, &lo, &xl, &dd);
        t->p.IFeval(&t->p, 0.0, &hi, &xh, &dd);
        EXPECT_NEAR(d, (hi - lo) / (2 * h), 1e-6 * std::max(1.0, std::fabs(d))) << text;
    }
}

} // namespace
