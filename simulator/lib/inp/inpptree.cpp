// Expression parser: the lexer and operator-precedence parser that turn an
// arbitrary source's expression into a tree with its variables and derivatives.
#include "cpdefs.h"
#include "inpptree.h"
#include "simutil.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

const PTopRow PTops[6] = {
    {PTN_LIST, ",", nullptr}, {PTN_ADD, "+", PTplus},   {PTN_SUB, "-", PTminus},
    {PTN_MUL, "*", PTtimes},  {PTN_DIV, "/", PTdivide}, {PTN_POW, "^", PTpower},
};

const PTfuncRow PTfuncs[21] = {
    {"abs", PTF_ABS, PTabs},       {"acos", PTF_ACOS, PTacos},    {"acosh", PTF_ACOSH, PTacosh},
    {"asin", PTF_ASIN, PTasin},    {"asinh", PTF_ASINH, PTasinh}, {"atan", PTF_ATAN, PTatan},
    {"atanh", PTF_ATANH, PTatanh}, {"cos", PTF_COS, PTcos},       {"cosh", PTF_COSH, PTcosh},
    {"exp", PTF_EXP, PTexp},       {"ln", PTF_LN, PTln},          {"log", PTF_LOG, PTlog},
    {"sgn", PTF_SGN, PTsgn},       {"sin", PTF_SIN, PTsin},       {"sinh", PTF_SINH, PTsinh},
    {"sqrt", PTF_SQRT, PTsqrt},    {"tan", PTF_TAN, PTtan},       {"tanh", PTF_TANH, PTtanh},
    {"u", PTF_USTEP, PTustep},     {"uramp", PTF_URAMP, PTuramp}, {"-", PTF_UMINUS, PTuminus},
};

namespace {

// Lexer tokens.
enum : int {
    PTK_END = 0,
    PTK_ADD = 1,
    PTK_SUB = 2,
    PTK_MUL = 3,
    PTK_DIV = 4,
    PTK_POW = 5,
    PTK_NEG = 6,
    PTK_OPEN = 7,
    PTK_CLOSE = 8,
    PTK_VALUE = 9,
    PTK_COMMA = 10,
};

// Value types of a PTK_VALUE element.
enum : int {
    PTV_NUMBER = 0,
    PTV_NAME = 1,
    PTV_NODE = 2,
};

struct PTelement {
    int token;
    int type;
    union {
        char *string;
        double real;
        INPparseNode *pnode;
    } value;
};

// Relations of the topmost operator (row) and the next token (column):
// L pushes, E pushes the closing parenthesis of a pair, G reduces, X fails.
enum Rel : char { L, E, G, X };
const Rel prectable[11][11] = {
    //        end + - * / ^ neg ( ) value ,
    /* end */ {X, L, L, L, L, L, L, L, X, L, X},
    /* +   */ {G, G, G, L, L, L, L, L, G, L, G},
    /* -   */ {G, G, G, L, L, L, L, L, G, L, G},
    /* *   */ {G, G, G, G, G, L, L, L, G, L, G},
    /* /   */ {G, G, G, G, G, L, L, L, G, L, G},
    /* ^   */ {G, G, G, G, G, L, L, L, G, L, G},
    /* neg */ {G, G, G, G, G, G, G, L, G, L, X},
    /* (   */ {X, L, L, L, L, L, L, L, E, L, L},
    /* )   */ {G, G, G, G, G, G, G, X, G, X, G},
    /* val */ {G, G, G, G, G, G, G, G, G, X, G},
    /* ,   */ {G, L, L, L, L, L, L, L, G, L, G},
};

// State of the expression being read.
int lasttoken;
int lasttype;
IFvalue *values;
int *types;
int numvalues;
CKTcircuit *circuit;
INPtables *tables;

// Nodes are handed out from blocks so that a circuit of many expressions
// keeps few blocks in the allocator's table: each expression starts a block
// of PT_NODE_BLOCK nodes, and each further block of the same expression is
// twice the size of the one before, so that a long one takes few blocks.
constexpr int PT_NODE_BLOCK = 64;
constexpr int PT_NODE_BLOCK_MAX = 64 * 1024;
INPparseNode *nodeBlock;
int nodesLeft;
int nextBlock = PT_NODE_BLOCK;

// The names the lexer reads live while their expression is read: a
// finished tree holds none of them, and an expression of many names would
// fill the allocator's table with blocks of a few bytes.
std::deque<std::string> names;

char *keepName(std::string name)
{
    names.push_back(std::move(name));
    return names.back().data();
}

char *tcopy(const std::string &s)
{
    char *t = static_cast<char *>(tmalloc(s.size() + 1));
    memcpy(t, s.c_str(), s.size());
    return t;
}

std::string lowered(const char *s)
{
    std::string t(s);
    for (char &c : t)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return t;
}

// ------------------------------------------------------------- variables

// Index of the variable of this type and value, appended when new.
int variable(int type, IFvalue value, bool (*same)(const IFvalue &, const IFvalue &))
{
    for (int i = 0; i < numvalues; i++)
        if (types[i] == type && same(values[i], value)) return i;
    values = static_cast<IFvalue *>(trealloc(values, sizeof(IFvalue) * (numvalues + 1)));
    types = static_cast<int *>(trealloc(types, sizeof(int) * (numvalues + 1)));
    values[numvalues] = value;
    types[numvalues] = type;
    return numvalues++;
}

INPparseNode *varNode(int index)
{
    INPparseNode *p = PTnewNode();
    p->type = PTN_VAR;
    p->valueIndex = index;
    return p;
}

// ------------------------------------------------------------- node makers

// The variable of a special signal of the simulator ("time"), made when
// new; -1 when the name is none. The lexer makes it as soon as it reads the
// name, so that variables are numbered in their order in the text (an
// operand name is only turned into a node when its phrase is reduced).
int specialSignal(const char *string)
{
    std::string name = lowered(string);
    for (int i = 0; i < ft_sim->numSpecSigs; i++) {
        if (name != ft_sim->specSigs[i]) continue;
        for (int k = 0; k < numvalues; k++)
            if (types[k] == PARM_STRING && name == values[k].sValue) return k;
        IFvalue v;
        v.sValue = tcopy(name);
        return variable(PARM_STRING, v, [](const IFvalue &, const IFvalue &) { return false; });
    }
    return -1;
}

INPparseNode *mksnode(const char *string)
{
    std::string name = lowered(string);
    int index = specialSignal(string);
    if (index >= 0) return varNode(index);
    if (name == "e") return PTmkcon(2.718281828459045);
    if (name == "pi") return PTmkcon(3.141592653589793);
    INPparseNode *p = PTnewNode();
    p->type = PTN_NAME;
    p->funcname = string; // the lexer's copy, kept while the expression is read
    return p;
}

// The text of a node or source name given as a name or a number.
bool argName(const INPparseNode *arg, std::string &name)
{
    if (arg->type == PTN_NAME) {
        name = arg->funcname;
        return true;
    }
    if (arg->type == PTN_CONST) {
        name = std::to_string(INPtruncate(arg->constant));
        return true;
    }
    return false;
}

INPparseNode *singleVoltage(INPparseNode *arg);

// v(a) of one node, or v(a,b) of two: the difference of two single voltages.
INPparseNode *nodeVoltage(INPparseNode *arg)
{
    if (arg->type == PTN_LIST) {
        INPparseNode *b = singleVoltage(arg->right);
        if (!b) return nullptr;
        INPparseNode *a = singleVoltage(arg->left);
        if (!a) return nullptr;
        return PTmkb(PTN_SUB, a, b);
    }
    return singleVoltage(arg);
}

INPparseNode *singleVoltage(INPparseNode *arg)
{
    std::string name;
    if (!argName(arg, name)) {
        cp_error("badly formed node voltage");
        return nullptr;
    }
    char *token = cp_copy(name.c_str());
    IFvalue v;
    v.nValue = nullptr;
    INPtermInsert(circuit, &token, tables, &v.nValue);
    if (!v.nValue) return nullptr;
    return varNode(variable(
        PARM_NODE, v, [](const IFvalue &a, const IFvalue &b) { return a.nValue == b.nValue; }));
}

INPparseNode *branchCurrent(INPparseNode *arg)
{
    std::string name;
    if (!argName(arg, name)) {
        cp_error("badly formed branch current");
        return nullptr;
    }
    char *token = cp_copy(name.c_str());
    INPinsert(&token, tables);
    IFvalue v;
    v.uValue = token;
    return varNode(variable(
        PARM_INSTANCE, v, [](const IFvalue &a, const IFvalue &b) { return a.uValue == b.uValue; }));
}

INPparseNode *mkfnode(const char *fname, INPparseNode *arg)
{
    std::string name = lowered(fname);
    if (name == "v") return nodeVoltage(arg);
    if (name == "i") return branchCurrent(arg);
    for (const PTfuncRow &row : PTfuncs) {
        if (name != row.name) continue;
        return PTfuncNode(row, arg);
    }
    cp_error("no such function '%s'", name.c_str());
    return nullptr;
}

INPparseNode *makepnode(const PTelement &elem)
{
    if (elem.token != PTK_VALUE) return nullptr;
    switch (elem.type) {
    case PTV_NUMBER: return PTmkcon(elem.value.real);
    case PTV_NAME: return mksnode(elem.value.string);
    case PTV_NODE: return elem.value.pnode;
    default: return nullptr;
    }
}

bool PTcheck(const INPparseNode *p)
{
    switch (p->type) {
    case PTN_NAME: return false;
    case PTN_CONST:
    case PTN_VAR: return true;
    case PTN_FUNC: return PTcheck(p->left);
    case PTN_ADD:
    case PTN_SUB:
    case PTN_MUL:
    case PTN_DIV:
    case PTN_POW: return PTcheck(p->left) && PTcheck(p->right);
    default: cp_message("Internal error: bad node type %d", p->type); return false;
    }
}

// ------------------------------------------------------------------ lexer

bool special(char c)
{
    return c == ' ' || c == '\t' || c == '(' || c == ')' || c == '^' || c == '+' || c == '-' ||
           c == '*' || c == '/' || c == ',';
}

PTelement PTlexer(char **line)
{
    char *s = *line;
    while (*s == ' ' || *s == '\t' || *s == '=')
        s++;
    PTelement el{};
    el.token = PTK_END;
    el.type = PTV_NUMBER;
    bool afterValue = lasttoken == PTK_VALUE || lasttoken == PTK_CLOSE;
    switch (*s) {
    case '\0': break;
    case ',':
        el.token = PTK_COMMA;
        s++;
        break;
    case '-':
        el.token = afterValue ? PTK_SUB : PTK_NEG;
        s++;
        break;
    case '+':
        el.token = PTK_ADD;
        s++;
        break;
    case '*':
        el.token = PTK_MUL;
        s++;
        break;
    case '/':
        el.token = PTK_DIV;
        s++;
        break;
    case '^':
        el.token = PTK_POW;
        s++;
        break;
    case '(':
        // After a number or ")" a parenthesis ends the expression; after a
        // name it opens a function call.
        if ((lasttoken == PTK_VALUE && lasttype == PTV_NUMBER) || lasttoken == PTK_CLOSE) break;
        el.token = PTK_OPEN;
        s++;
        break;
    case ')':
        el.token = PTK_CLOSE;
        s++;
        break;
    default: {
        if (afterValue) break; // two values in a row end the expression
        char *p = s;
        int error = 0;
        double number = INPevaluate(&p, &error, 0);
        el.token = PTK_VALUE;
        if (!error) {
            // The number takes in its scale suffix and unit, as on the rest
            // of a card ("1k", "10uF"): the scale is in its value.
            el.value.real = number;
            while (*p && !special(*p))
                p++;
            s = p;
        } else {
            char *e = s;
            while (*e && !special(*e))
                e++;
            el.type = PTV_NAME;
            el.value.string = keepName(std::string(s, e));
            s = e;
            specialSignal(el.value.string);
        }
        break;
    }
    }
    lasttoken = el.token;
    lasttype = el.type;
    *line = s;
    return el;
}

// ------------------------------------------------------------------ parser

bool isValue(const PTelement &e)
{
    return e.token == PTK_VALUE;
}

// The node of the phrase ph[0..n-1], or NULL after writing why.
INPparseNode *reducePhrase(const PTelement *ph, int n)
{
    INPparseNode *node = nullptr;
    if (n == 1) {
        node = makepnode(ph[0]);
    } else if (n == 2 && ph[0].token == PTK_NEG) {
        if (INPparseNode *v = makepnode(ph[1])) return mkfnode("-", v);
    } else if (n == 3 && ph[0].token == PTK_OPEN && ph[2].token == PTK_CLOSE) {
        node = makepnode(ph[1]);
    } else if (n == 4 && isValue(ph[0]) && ph[1].token == PTK_OPEN && ph[3].token == PTK_CLOSE) {
        // A function call; mkfnode writes its own message when it fails.
        if (ph[0].type == PTV_NAME)
            if (INPparseNode *arg = makepnode(ph[2])) return mkfnode(ph[0].value.string, arg);
    } else if (n == 3 && isValue(ph[0]) && !isValue(ph[1]) && isValue(ph[2])) {
        INPparseNode *l = makepnode(ph[0]);
        INPparseNode *r = l ? makepnode(ph[2]) : nullptr;
        if (r && ph[1].token >= PTK_ADD && ph[1].token <= PTK_POW)
            node = PTbinaryNode(ph[1].token, l, r);
        else if (r && ph[1].token == PTK_COMMA)
            node = PTbinaryNode(PTN_LIST, l, r);
    }
    if (!node) cp_message("Syntax error.");
    return node;
}

// How deep the phrases on the stack nest: the operators waiting for their
// right operand, each a node on one path of the tree to come, and the
// parentheses still open. Each is held to the expression's depth limit, so
// that the stack never holds more than a few entries a level.
struct Nesting {
    int operators = 0;
    int open = 0;

    void count(int token, int by)
    {
        if (token == PTK_OPEN)
            open += by;
        else if (token == PTK_CLOSE)
            open -= by;
        else if (token != PTK_VALUE && token != PTK_END)
            operators += by;
    }
    bool tooDeep() const { return operators >= PT_MAX_DEPTH || open > PT_MAX_DEPTH; }
};

void tooDeep()
{
    cp_error("expression nested more than %d levels deep", PT_MAX_DEPTH);
}

// Reduces the phrase on top of the stack; false when the parse fails.
bool reduce(std::vector<PTelement> &stack, int &top, Nesting &nesting)
{
    int st = top, sp = st;
    if (isValue(stack[sp])) sp--;
    while (sp > 0) {
        int i = isValue(stack[sp - 1]) ? 2 : 1;
        if (sp - i < 0 || prectable[stack[sp - i].token][stack[sp].token] == L) break;
        sp -= i;
    }
    if (sp > 0 && isValue(stack[sp - 1])) sp--;
    // A phrase never takes in the end mark, and one that would leave the
    // stack as it was could only repeat for ever.
    if (sp < 1 || (sp == st && isValue(stack[sp]) && stack[sp].type == PTV_NODE)) {
        cp_message("Syntax error.");
        return false;
    }
    INPparseNode *node = reducePhrase(stack.data() + sp, st - sp + 1);
    if (!node) return false;
    for (int k = sp; k <= st; k++)
        nesting.count(stack[k].token, -1);
    stack.resize(sp + 1);
    stack[sp].token = PTK_VALUE;
    stack[sp].type = PTV_NODE;
    stack[sp].value.pnode = node;
    top = sp;
    return true;
}

INPparseNode *PTparse(char **line)
{
    std::vector<PTelement> stack(1);
    int top = 0;
    stack[0].token = PTK_END;
    stack[0].type = PTV_NUMBER;
    Nesting nesting;
    PTelement next = PTlexer(line);
    while (top > 1 || next.token != PTK_END) {
        int i = top;
        while (i > 0 && isValue(stack[i]))
            i--;
        switch (prectable[stack[i].token][next.token]) {
        case L:
        case E:
            nesting.count(next.token, 1);
            if (nesting.tooDeep()) {
                tooDeep();
                return nullptr;
            }
            stack.push_back(next);
            top++;
            next = PTlexer(line);
            break;
        case X: cp_message("Syntax error."); return nullptr;
        case G:
            if (!reduce(stack, top, nesting)) return nullptr;
            break;
        }
    }
    INPparseNode *p = top == 1 ? makepnode(stack[1]) : nullptr;
    if (!p) cp_message("Syntax error.");
    return p;
}

// The most nodes on a path from the root to a leaf, counted no further
// than one past `limit`. The walk keeps its own stack, so that a tree of
// any depth is measured without deep recursion.
int treeDepth(const INPparseNode *root, int limit)
{
    std::vector<std::pair<const INPparseNode *, int>> stack{{root, 1}};
    int deepest = 0;
    while (!stack.empty()) {
        auto [p, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, depth);
        if (deepest > limit) break;
        switch (p->type) {
        case PTN_FUNC: stack.emplace_back(p->left, depth + 1); break;
        case PTN_ADD:
        case PTN_SUB:
        case PTN_MUL:
        case PTN_DIV:
        case PTN_POW:
        case PTN_LIST:
            stack.emplace_back(p->left, depth + 1);
            stack.emplace_back(p->right, depth + 1);
            break;
        default: break;
        }
    }
    return deepest;
}

} // namespace

INPparseNode *PTnewNode()
{
    if (nodesLeft == 0) {
        nodeBlock = static_cast<INPparseNode *>(tmalloc(sizeof(INPparseNode) * nextBlock));
        nodesLeft = nextBlock;
        nextBlock = std::min(2 * nextBlock, PT_NODE_BLOCK_MAX);
    }
    nodesLeft--;
    return nodeBlock++;
}

INPparseNode *PTbinaryNode(int type, INPparseNode *left, INPparseNode *right)
{
    const PTopRow *row = &PTops[0];
    for (const PTopRow &r : PTops)
        if (r.number == type) row = &r;
    INPparseNode *p = PTnewNode();
    p->type = type;
    p->left = left;
    p->right = right;
    p->funcname = row->name;
    p->function.op = row->routine;
    return p;
}

INPparseNode *PTfuncNode(const PTfuncRow &row, INPparseNode *arg)
{
    INPparseNode *p = PTnewNode();
    p->type = PTN_FUNC;
    p->left = arg;
    p->funcname = row.name;
    p->funcnum = row.number;
    p->function.fn = row.routine;
    return p;
}

void INPgetTree(char **line, INPparseTree **pt, CKTcircuit *ckt, INPtables *tab)
{
    values = nullptr;
    types = nullptr;
    numvalues = 0;
    lasttoken = PTK_END;
    lasttype = PTV_NUMBER;
    circuit = ckt;
    tables = tab;
    nodesLeft = 0; // a new expression starts a new node block
    nextBlock = PT_NODE_BLOCK;

    *pt = nullptr;
    INPparseNode *p = PTparse(line);
    // A chain of operators deeper than the limit (a sum of very many terms)
    // is refused before anything walks the tree by recursion.
    if (p && treeDepth(p, PT_MAX_DEPTH) > PT_MAX_DEPTH) {
        tooDeep();
        p = nullptr;
    }
    bool good = p && PTcheck(p);
    names.clear();
    if (!good) return;
    INPparseTree *tree = static_cast<INPparseTree *>(tmalloc(sizeof(INPparseTree)));
    tree->p.numVars = numvalues;
    tree->p.varTypes = types;
    tree->p.vars = values;
    tree->p.IFeval = IFeval;
    tree->reason[0] = '\0';
    tree->p.IFreason = tree->reason;
    tree->tree = p;
    if (numvalues > 0) {
        tree->derivs = static_cast<INPparseNode **>(tmalloc(sizeof(INPparseNode *) * numvalues));
        for (int i = 0; i < numvalues; i++)
            tree->derivs[i] = PTdifferentiate(p, i);
    }
    *pt = tree;
}
