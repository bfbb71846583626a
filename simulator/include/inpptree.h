// Expression trees of the netlist input: the parse-tree records, the parser
// of arbitrary-source expressions, their derivative trees and evaluation.
#pragma once

#include "inpdefs.h"
#include "simif.h"

// Node kinds.
enum : int {
    PTN_NAME = 0, // an unresolved name (funcname); never left in a finished tree
    PTN_ADD = 1,
    PTN_SUB = 2,
    PTN_MUL = 3,
    PTN_DIV = 4,
    PTN_POW = 5,
    PTN_FUNC = 6, // function of left
    PTN_CONST = 7,
    PTN_VAR = 8,   // variable valueIndex
    PTN_LIST = 10, // left, right of a comma; only inside v(a,b)
};

// Function numbers of the function table.
enum : int {
    PTF_ACOS = 0,
    PTF_ACOSH = 1,
    PTF_ASIN = 2,
    PTF_ASINH = 3,
    PTF_ATAN = 4,
    PTF_ATANH = 5,
    PTF_COS = 6,
    PTF_COSH = 7,
    PTF_EXP = 8,
    PTF_LN = 9,
    PTF_LOG = 10,
    PTF_SIN = 11,
    PTF_SINH = 12,
    PTF_SQRT = 13,
    PTF_TAN = 14,
    PTF_TANH = 15,
    PTF_UMINUS = 16,
    PTF_ABS = 17,
    PTF_SGN = 18,
    PTF_USTEP = 19,
    PTF_URAMP = 20,
};

typedef double (*PTbinaryFn)(double a, double b);
typedef double (*PTunaryFn)(double a);

// One node of an expression or derivative tree. Nodes may be shared between
// trees and are never freed one by one: the allocator releases them with the
// run's other blocks.
struct INPparseNode {
    int type;             // PTN_*
    INPparseNode *left;   // left operand, or the argument of a function
    INPparseNode *right;  // right operand
    double constant;      // PTN_CONST
    int valueIndex;       // PTN_VAR: index in the tree's variable list
    const char *funcname; // operator or function name; PTN_NAME: the name
    int funcnum;          // PTN_FUNC: PTF_*
    union {
        PTbinaryFn op; // PTN_ADD .. PTN_POW
        PTunaryFn fn;  // PTN_FUNC
    } function;
};

// A parsed expression. The device sees only `p`; the evaluation entry in
// `p.IFeval` finds the rest (p is the first member).
constexpr int PT_REASON_SIZE = 128;

struct INPparseTree {
    IFparseTree p;
    INPparseNode *tree;    // the expression
    INPparseNode **derivs; // derivative by each variable, in variable order
    // Why this tree's last evaluation failed, empty after one that did not;
    // p.IFreason points here.
    char reason[PT_REASON_SIZE];
};

// Rows of the operator table (searched by number) and of the function
// table (searched by name in table order).
struct PTopRow {
    int number;
    const char *name;
    PTbinaryFn routine;
};
struct PTfuncRow {
    const char *name;
    int number;
    PTunaryFn routine;
};
extern const PTopRow PTops[6];
extern const PTfuncRow PTfuncs[21];

// ---------------------------------------------------------------------------
// Parser
// ---------------------------------------------------------------------------

// The deepest expression tree the parser accepts (the most nodes on a path
// from the root to a leaf): evaluation and derivatives walk trees by
// recursion, so a longer chain of operators is refused with a message.
constexpr int PT_MAX_DEPTH = 1000;

// Reads an expression at *line (the cursor is left on the first character
// that did not belong to it); *pt is the tree, or NULL when the expression
// fails (the reason is written to the message stream).
void INPgetTree(char **line, INPparseTree **pt, CKTcircuit *ckt, INPtables *tab);

// ---------------------------------------------------------------------------
// Derivative trees and the simplifying constructors
// ---------------------------------------------------------------------------

INPparseNode *PTdifferentiate(INPparseNode *p, int varnum);
INPparseNode *PTmkcon(double value);
// left `type` right for an operator kind PTN_ADD .. PTN_POW, simplified.
INPparseNode *PTmkb(int type, INPparseNode *left, INPparseNode *right);
// Function number `type` of arg, folded when arg is a constant.
INPparseNode *PTmkf(int type, INPparseNode *arg);
// A new zeroed node (from the parser's node blocks).
INPparseNode *PTnewNode();
// Plain constructors, without simplification: an operator node of kind
// PTN_ADD .. PTN_POW or PTN_LIST, and a function node of a table row.
INPparseNode *PTbinaryNode(int type, INPparseNode *left, INPparseNode *right);
INPparseNode *PTfuncNode(const PTfuncRow &row, INPparseNode *arg);

// ---------------------------------------------------------------------------
// Evaluation and the function library
// ---------------------------------------------------------------------------

// The value of the expression and its derivative by every variable.
int IFeval(IFparseTree *tree, double gmin, double *result, double *vals, double *derivs);

// Conductance floor of the evaluation in progress; read by PTdivide and PTatanh.
extern double PTfudge_factor;

double PTplus(double a, double b);
double PTminus(double a, double b);
double PTtimes(double a, double b);
double PTdivide(double a, double b);
double PTpower(double a, double b);
double PTabs(double a);
double PTsgn(double a);
double PTacos(double a);
double PTacosh(double a);
double PTasin(double a);
double PTasinh(double a);
double PTatan(double a);
double PTatanh(double a);
double PTcos(double a);
double PTcosh(double a);
double PTexp(double a);
double PTln(double a);
double PTlog(double a);
double PTsin(double a);
double PTsinh(double a);
double PTsqrt(double a);
double PTtan(double a);
double PTtanh(double a);
double PTustep(double a);
double PTuramp(double a);
double PTuminus(double a);
