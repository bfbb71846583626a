// Nodes and equations: the node list in equation order, the node operations
// of the interface, and the internal nodes and branch equations of devices.
#include <algorithm>
#include <cstdio>

#include "ckt.h"
#include "devframe.h"
#include "frontend.h"
#include "simutil.h"
#include "smpdefs.h"

static int CKTdltNNum(CKTcircuit *ckt, int number);

// ---------------------------------------------------------------------------
// The list
// ---------------------------------------------------------------------------

// A zero-filled node record of the circuit's pool; it stays there, whatever
// becomes of the node, until the circuit is destroyed.
static CKTnode *newNodeRecord(CKTcircuit *ckt)
{
    return static_cast<CKTnode *>(poolGet(&ckt->CKTrecords, sizeof(CKTnode)));
}

// Creates the unnamed ground node of an empty list.
static int makeGround(CKTcircuit *ckt)
{
    auto *ground = newNodeRecord(ckt);
    if (ground == nullptr) return ERR_NO_MEMORY;
    ground->name = nullptr;
    ground->type = NODE_VOLTAGE;
    ground->number = 0;
    ckt->CKTnodes = ground;
    ckt->CKTlastNode = ground;
    return 0;
}

// The convergence test's copy of the node list is made again when the
// solver's vectors are; until then the test walks the list itself.
static void listChanged(CKTcircuit *ckt)
{
    FREE(ckt->CKTconvNodes);
    ckt->CKTconvCount = 0;
}

// Appends node as the next equation.
static void appendNode(CKTcircuit *ckt, CKTnode *node)
{
    listChanged(ckt);
    node->number = ckt->CKTmaxEqNum++;
    node->next = nullptr;
    ckt->CKTlastNode->next = node;
    ckt->CKTlastNode = node;
}

int CKTnewNode(CKTcircuit *ckt, CKTnode **nodep, IFuid name)
{
    if (ckt->CKTnodes == nullptr) {
        int error = makeGround(ckt);
        if (error) return error;
    }
    CKTnode *node = newNodeRecord(ckt);
    if (node == nullptr) return ERR_NO_MEMORY;
    node->name = name;
    node->type = NODE_VOLTAGE;
    appendNode(ckt, node);
    if (nodep) *nodep = node;
    return 0;
}

int CKTground(CKTcircuit *ckt, CKTnode **nodep, IFuid name)
{
    if (ckt->CKTnodes) {
        if (ckt->CKTnodes->name) {
            if (nodep) *nodep = ckt->CKTnodes;
            return ERR_EXISTS;
        }
    } else {
        int error = makeGround(ckt);
        if (error) return error;
    }
    ckt->CKTnodes->name = name;
    ckt->CKTnodes->type = NODE_VOLTAGE;
    ckt->CKTnodes->number = 0;
    if (nodep) *nodep = ckt->CKTnodes;
    return 0;
}

// Terminal count of an instance's type, 0 for a type without terminals.
static int terminalCount(GENinstance *inst)
{
    int type = inst->GENmodPtr->GENmodType;
    if (type < 0 || type >= DEVmaxnum || DEVices[type] == nullptr) return 0;
    const int *terms = DEVices[type]->DEVpublic.terms;
    return terms ? *terms : 0;
}

// The terminal's equation number in the instance record.
static int *terminalSlot(GENinstance *inst, int term)
{
    int *slots[5] = {&inst->GENnode1, &inst->GENnode2, &inst->GENnode3, &inst->GENnode4,
                     &inst->GENnode5};
    return slots[term - 1];
}

static bool validTerminal(GENinstance *inst, int term)
{
    return term >= 1 && term <= 5 && term <= terminalCount(inst);
}

int CKTbindNode(CKTcircuit *ckt, GENinstance *inst, int term, CKTnode *node)
{
    if (!validTerminal(inst, term)) return ERR_NO_TERMINAL;
    if (node == nullptr) return ERR_BAD_PARAMETER;
    *terminalSlot(inst, term) = node->number;
    return 0;
}

int CKTfndNode(CKTcircuit *ckt, CKTnode **nodep, IFuid name)
{
    for (CKTnode *node = ckt->CKTnodes; node; node = node->next) {
        if (node->name == name) {
            if (nodep) *nodep = node;
            return 0;
        }
    }
    return ERR_NOT_FOUND;
}

int CKTinst2Node(CKTcircuit *ckt, GENinstance *inst, int term, CKTnode **nodep, IFuid *namep)
{
    if (!validTerminal(inst, term)) return ERR_NO_TERMINAL;
    CKTnode *node = CKTnum2nod(ckt, *terminalSlot(inst, term));
    if (node == nullptr) return ERR_NOT_FOUND;
    if (nodep) *nodep = node;
    if (namep) *namep = node->name;
    return 0;
}

// The node's nodeset and initial-condition record, made (zero-filled, in the
// circuit's pool) when it has none.
static CKTnodeInit *nodeInit(CKTcircuit *ckt, CKTnode *node)
{
    if (node->init == nullptr)
        node->init = static_cast<CKTnodeInit *>(poolGet(&ckt->CKTrecords, sizeof(CKTnodeInit)));
    return node->init;
}

int CKTsetNodPm(CKTcircuit *ckt, CKTnode *node, int parm, IFvalue *value, IFvalue *selector)
{
    if (node == nullptr) return ERR_BAD_PARAMETER;
    switch (parm) {
    case 1:
        nodeInit(ckt, node)->nodeset = value->rValue;
        node->init->nsGiven = 1;
        return 0;
    case 2:
        nodeInit(ckt, node)->ic = value->rValue;
        node->init->icGiven = 1;
        return 0;
    case 3: node->type = value->iValue; return 0;
    default: return ERR_BAD_PARAMETER;
    }
}

int CKTaskNodQst(CKTcircuit *ckt, CKTnode *node, int parm, IFvalue *value, IFvalue *selector)
{
    if (node == nullptr) return ERR_BAD_PARAMETER;
    switch (parm) {
    case 1: value->rValue = node->init ? node->init->nodeset : 0.0; return 0;
    case 2: value->rValue = node->init ? node->init->ic : 0.0; return 0;
    case 3: value->iValue = node->type; return 0;
    default: return ERR_BAD_PARAMETER;
    }
}

int CKTdltNod(CKTcircuit *ckt, CKTnode *node)
{
    return CKTdltNNum(ckt, node->number);
}

static int CKTdltNNum(CKTcircuit *ckt, int number)
{
    CKTnode *prev = nullptr, *found = nullptr, *foundPrev = nullptr;
    for (CKTnode *node = ckt->CKTnodes; node; prev = node, node = node->next) {
        if (node->number == number) {
            found = node;
            foundPrev = prev;
        }
    }
    if (found == nullptr) return 0;
    listChanged(ckt);
    ckt->CKTmaxEqNum--;
    if (foundPrev)
        foundPrev->next = found->next;
    else
        ckt->CKTnodes = found->next;
    if (ckt->CKTlastNode == found) ckt->CKTlastNode = foundPrev;
    return SPfrontEnd->IFdelUid(ckt, found->name, UIDKIND_NODE);
}

// ---------------------------------------------------------------------------
// Internal nodes and branch equations
// ---------------------------------------------------------------------------

static int CKTmkNode(CKTcircuit *ckt, CKTnode **nodep)
{
    CKTnode *node = newNodeRecord(ckt);
    if (node == nullptr) return ERR_NO_MEMORY;
    node->name = nullptr;
    node->next = nullptr;
    if (nodep) *nodep = node;
    return 0;
}

static int CKTlinkEq(CKTcircuit *ckt, CKTnode *node)
{
    if (ckt->CKTnodes == nullptr) {
        int error = makeGround(ckt);
        if (error) return error;
    }
    if (node == nullptr) return ERR_BAD_PARAMETER;
    appendNode(ckt, node);
    return 0;
}

static int makeNamedEquation(CKTcircuit *ckt, CKTnode **nodep, IFuid base, const char *suffix,
                             int type)
{
    CKTnode *node;
    int error = CKTmkNode(ckt, &node);
    if (error) return error;
    IFnode handle = node;
    IFuid uid = nullptr;
    error = SPfrontEnd->IFnewUid(ckt, &uid, base, suffix, UIDKIND_NODE, &handle);
    if (error || (handle != node && handle != nullptr)) {
        // Failed, or the name already belongs to a node: that node is the
        // answer and no second equation of the same name is made (the
        // record made stays unused in the pool).
        if (nodep) *nodep = handle != node ? handle : nullptr;
        return error;
    }
    node->name = uid;
    node->type = type;
    if (nodep) *nodep = node;
    return CKTlinkEq(ckt, node);
}

int CKTmkVolt(CKTcircuit *ckt, CKTnode **nodep, IFuid base, const char *suffix)
{
    return makeNamedEquation(ckt, nodep, base, suffix, NODE_VOLTAGE);
}

int CKTmkCur(CKTcircuit *ckt, CKTnode **nodep, IFuid base, const char *suffix)
{
    return makeNamedEquation(ckt, nodep, base, suffix, NODE_CURRENT);
}

// ---------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------

bool CKTnodeInUse(CKTcircuit *ckt, int number)
{
    if (number == 0) return true;
    // Internal nodes, branch equations and the nodes an expression reads
    // reach the matrix without being terminals; a terminal that stamps
    // nothing (a current source's) is found among the instances.
    if (ckt->CKTmatrix && SMPhasEquation(ckt->CKTmatrix, number)) return true;
    for (int type = 0; type < DEVmaxnum; type++) {
        for (GENmodel *model = ckt->CKThead[type]; model; model = model->GENnextModel) {
            for (GENinstance *inst = model->GENinstances; inst; inst = inst->GENnextInstance) {
                int terms = std::min(terminalCount(inst), 5);
                for (int term = 1; term <= terms; term++)
                    if (*terminalSlot(inst, term) == number) return true;
            }
        }
    }
    return false;
}

CKTnode *CKTnum2nod(CKTcircuit *ckt, int number)
{
    for (CKTnode *node = ckt->CKTnodes; node; node = node->next)
        if (node->number == number) return node;
    return nullptr;
}

const char *CKTnodName(CKTcircuit *ckt, int number)
{
    CKTnode *node = CKTnum2nod(ckt, number);
    if (node == nullptr || node->name == nullptr) return node ? "" : "UNKNOWN NODE";
    return node->name;
}

int CKTnames(CKTcircuit *ckt, int *count, IFuid **names)
{
    int n = ckt->CKTmaxEqNum - 1;
    *count = 0;
    *names = nullptr;
    if (n <= 0) return 0; // a circuit of ground alone has no columns
    IFuid *list = TMALLOC<IFuid>(static_cast<std::size_t>(n));
    if (list == nullptr) return ERR_NO_MEMORY;
    int i = 0;
    for (CKTnode *node = ckt->CKTnodes ? ckt->CKTnodes->next : nullptr; node && i < n;
         node = node->next)
        list[i++] = node->name;
    *count = n;
    *names = list;
    return 0;
}
