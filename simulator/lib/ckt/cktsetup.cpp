// The passes over all device types between building and solving a circuit:
// set-up and its undoing, temperature, load with nodeset and ic forcing,
// initial conditions, and the state vectors and output of one solution.
#include <algorithm>

#include "ckt.h"
#include "devframe.h"
#include "frontend.h"
#include "simutil.h"

// Calls fn(device, first model) for every type in table order that has
// models and whose slot `has` is filled; stops at the first non-zero code.
template <typename Has, typename Fn> static int eachType(CKTcircuit *ckt, Has has, Fn fn)
{
    for (int i = 0; i < DEVmaxnum; i++) {
        ZIROVdev *dev = DEVices[i];
        if (dev && has(dev) && ckt->CKThead[i]) {
            int error = fn(dev, ckt->CKThead[i]);
            if (error) return error;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Set-up and its undoing
// ---------------------------------------------------------------------------

static int numStateVectors(const CKTcircuit *ckt)
{
    return std::clamp(ckt->CKTopt.maxOrder + 2, 0, CKT_MAX_STATES);
}

int CKTsetup(CKTcircuit *ckt)
{
    if (ckt->CKTisSetup) return ERR_NO_CHANGE;
    ckt->CKTnumStates = 0;
    int error = NIinit(ckt);
    if (error) return error;
    ckt->CKTisSetup = 1;

    SMPmatrix *matrix = ckt->CKTmatrix;
    error = eachType(
        ckt, [](ZIROVdev *d) { return d->DEVsetup != nullptr; },
        [&](ZIROVdev *d, GENmodel *m) { return d->DEVsetup(matrix, m, ckt, &ckt->CKTnumStates); });
    if (error) return error;

    if (ckt->CKTnumStates != 0) {
        for (int i = 0; i < numStateVectors(ckt); i++) {
            ckt->CKTstates[i] = TMALLOC<double>(static_cast<std::size_t>(ckt->CKTnumStates));
            if (ckt->CKTstates[i] == nullptr) return ERR_NO_MEMORY;
        }
    }
    if (ckt->CKTniState & NI_UNINITIALIZED) return NIreinit(ckt);
    return 0;
}

int CKTunsetup(CKTcircuit *ckt)
{
    if (!ckt->CKTisSetup) return 0;
    // Every vector that exists: the highest order may have changed since set-up.
    for (int i = 0; i < CKT_MAX_STATES; i++)
        FREE(ckt->CKTstates[i]);
    int first = 0;
    for (int i = 0; i < DEVmaxnum; i++) {
        ZIROVdev *dev = DEVices[i];
        if (dev && dev->DEVunsetup && ckt->CKThead[i]) {
            int error = dev->DEVunsetup(ckt->CKThead[i], ckt);
            if (error && first == 0) first = error;
        }
    }
    ckt->CKTisSetup = 0;
    if (first) return first;
    NIdestroy(ckt);
    return 0;
}

// ---------------------------------------------------------------------------
// Temperature and load
// ---------------------------------------------------------------------------

int CKTtemp(CKTcircuit *ckt)
{
    ckt->CKTvt = CONSTKoverQ * ckt->CKTopt.temp;
    return eachType(
        ckt, [](ZIROVdev *d) { return d->DEVtemperature != nullptr; },
        [&](ZIROVdev *d, GENmodel *m) { return d->DEVtemperature(m, ckt); });
}

// The diagonal element of a node with a nodeset or an initial condition,
// made now when the initial-condition pass has not made it (an analysis
// without that pass can still meet a nodeset).
static double *forcingDiagonal(CKTcircuit *ckt, CKTnode *node)
{
    if (node->init->ptr == nullptr)
        node->init->ptr = SMPmakeElt(ckt->CKTmatrix, node->number, node->number);
    return node->init->ptr;
}

// The value this load forces node to, in v; false when it forces none. An
// initial condition replaces a nodeset where both apply.
static bool forcedValue(const CKTnode *node, bool nodesets, bool ics, double *v)
{
    const CKTnodeInit *init = node->init;
    if (node->number == 0 || init == nullptr) return false;
    bool forced = false;
    if (nodesets && init->nsGiven) {
        *v = init->nodeset;
        forced = true;
    }
    if (ics && init->icGiven) {
        *v = init->ic;
        forced = true;
    }
    return forced;
}

// What the forcing knows of each equation number: the kinds of the nodes of
// that number (a list may hold more than one) and of its row.
enum : unsigned char {
    EQ_VOLTAGE = 1,       // a node of this number is no branch current
    EQ_CURRENT = 2,       // a node of this number is a branch current
    EQ_FORCED = 4,        // the row is forced
    EQ_HOLDS_CURRENT = 8, // the forced row has an element in a current's column
};

struct ForcedRows {
    unsigned char *kind; // per equation number, 0 .. count - 1
    int count;
};

// Clears an element of a forced row in the column of a node that is no
// branch current, and notes a forced row's element in a current's column
// (which keeps its value); a column no node has stays as it is.
static void clearForcedElement(void *data, int row, int col, double *element)
{
    const ForcedRows *rows = static_cast<ForcedRows *>(data);
    if (row <= 0 || row >= rows->count || col <= 0 || col >= rows->count) return;
    if (!(rows->kind[row] & EQ_FORCED)) return;
    if (rows->kind[col] & EQ_CURRENT) rows->kind[row] |= EQ_HOLDS_CURRENT;
    if (rows->kind[col] & EQ_VOLTAGE) *element = 0.0;
}

// Forces the voltage of every node with a value in this load: its row
// becomes an identity row, or a large conductance to a source of the value
// when the row also holds a branch current. The rows are cleared in one pass
// over the matrix, so that the forcing costs the matrix's size however many
// nodes it forces. Where two nodes share a number the later one's value holds.
static int forceNodes(CKTcircuit *ckt, bool nodesets, bool ics)
{
    int count = 0;
    bool any = false;
    double v;
    for (CKTnode *node = ckt->CKTnodes; node; node = node->next) {
        count = std::max(count, node->number + 1);
        if (!forcedValue(node, nodesets, ics, &v)) continue;
        if (forcingDiagonal(ckt, node) == nullptr) return ERR_NO_MEMORY;
        any = true;
    }
    if (!any) return 0;
    ForcedRows rows{TMALLOC<unsigned char>(static_cast<std::size_t>(count)), count};
    if (rows.kind == nullptr) return ERR_NO_MEMORY;
    for (CKTnode *node = ckt->CKTnodes; node; node = node->next) {
        if (node->number <= 0) continue;
        rows.kind[node->number] |= node->type == NODE_CURRENT ? EQ_CURRENT : EQ_VOLTAGE;
        if (forcedValue(node, nodesets, ics, &v)) rows.kind[node->number] |= EQ_FORCED;
    }
    SMPeachElt(ckt->CKTmatrix, clearForcedElement, &rows);
    for (CKTnode *node = ckt->CKTnodes; node; node = node->next) {
        if (!forcedValue(node, nodesets, ics, &v)) continue;
        int e = node->number;
        bool current = rows.kind[e] & EQ_HOLDS_CURRENT;
        ckt->CKTrhs[e] = current ? 1e10 * v : v;
        *node->init->ptr = current ? 1e10 : 1.0;
    }
    FREE(rows.kind);
    return 0;
}

static void clearRhs(CKTcircuit *ckt)
{
    std::fill(ckt->CKTrhs, ckt->CKTrhs + ckt->CKTvecSize + 1, 0.0);
}

int CKTload(CKTcircuit *ckt)
{
    std::uint64_t start = TIMEticks();
    clearRhs(ckt);
    SMPclear(ckt->CKTmatrix);

    int error = eachType(
        ckt, [](ZIROVdev *d) { return d->DEVload != nullptr; },
        [&](ZIROVdev *d, GENmodel *m) {
            int code = d->DEVload(m, ckt);
            if (ckt->CKTnoncon) ckt->CKTtroubleNode = 0;
            return code;
        });
    if (error) return error;

    int mode = ckt->CKTmode;
    if (mode & MODE_DC_ANY) {
        bool nodesets = (mode & INIT_JUNCTION) || (mode & INIT_FIX);
        bool ics = (mode & MODE_TRANSIENT_OP) && !(mode & MODE_USE_IC);
        if ((nodesets || ics) && (error = forceNodes(ckt, nodesets, ics))) return error;
    }
    ckt->CKTstat->STATticks[STAT_LOAD] += TIMEticks() - start;
    return 0;
}

void CKTstatPhase(CKTcircuit *ckt)
{
    STATistics *s = ckt->CKTstat;
    double now = SPfrontEnd->IFseconds();
    std::uint64_t ticks = TIMEticks();
    std::uint64_t spent = ticks - s->STATphaseTicks;
    double seconds = std::max(0.0, now - s->STATphaseSeconds);
    // The stages lie inside the phase, so their ticks add up to no more than
    // the phase's. Where the counter says otherwise (read on processors
    // whose counters disagree, an interval, the phase's too, then coming out
    // short of 0 or long), the phase's clock time is shared out among the stages as their
    // ticks add up: the stages' times never add up to more than the phase
    // took, and each phase's share stays in its phase. A stage whose ticks
    // came out short of 0 in all had none.
    double stageTicks[STAT_REORDER + 1];
    double counted = 0.0;
    for (int stage = STAT_LOAD; stage <= STAT_REORDER; stage++) {
        auto signedTicks = static_cast<std::int64_t>(s->STATticks[stage]);
        stageTicks[stage] = signedTicks > 0 ? static_cast<double>(signedTicks) : 0.0;
        counted += stageTicks[stage];
        s->STATticks[stage] = 0;
    }
    auto signedSpent = static_cast<std::int64_t>(spent);
    double whole = std::max(signedSpent > 0 ? static_cast<double>(signedSpent) : 0.0, counted);
    // Before the first boundary there is no phase to share out.
    double scale = s->STATphaseTicks != 0 && whole > 0.0 ? seconds / whole : 0.0;
    double *times[] = {&s->STATloadTime, &s->STATdecompTime, &s->STATsolveTime,
                       &s->STATreorderTime};
    for (int stage = STAT_LOAD; stage <= STAT_REORDER; stage++)
        *times[stage] += stageTicks[stage] * scale;
    s->STATphaseTicks = ticks;
    s->STATphaseSeconds = now;
}

// ---------------------------------------------------------------------------
// Initial conditions
// ---------------------------------------------------------------------------

// Puts into v the value each node starts from: its initial condition, else
// its nodeset, else 0 (ground, internal nodes and branch currents
// included).
static void putStartValues(const CKTcircuit *ckt, double *v)
{
    int size = ckt->CKTvecSize;
    std::fill(v, v + size + 1, 0.0);
    for (CKTnode *node = ckt->CKTnodes; node; node = node->next) {
        const CKTnodeInit *init = node->init;
        if (node->number <= 0 || node->number > size || init == nullptr) continue;
        if (init->icGiven)
            v[node->number] = init->ic;
        else if (init->nsGiven)
            v[node->number] = init->nodeset;
    }
}

int CKTic(CKTcircuit *ckt)
{
    for (CKTnode *node = ckt->CKTnodes; node; node = node->next) {
        CKTnodeInit *init = node->init;
        if (node->number == 0 || init == nullptr) continue;
        if (init->nsGiven) {
            init->ptr = SMPmakeElt(ckt->CKTmatrix, node->number, node->number);
            if (init->ptr == nullptr) return ERR_NO_MEMORY;
            ckt->CKThadNodeset = 1;
        }
        if (init->icGiven && forcingDiagonal(ckt, node) == nullptr) return ERR_NO_MEMORY;
    }
    putStartValues(ckt, ckt->CKTrhs);
    if (ckt->CKTmode & MODE_USE_IC) {
        return eachType(
            ckt, [](ZIROVdev *d) { return d->DEVsetic != nullptr; },
            [&](ZIROVdev *d, GENmodel *m) { return d->DEVsetic(m, ckt); });
    }
    return 0;
}

// Gives every node not yet known that independent voltage sources tie to a
// known node (a chain of them included) the known node's value plus or minus
// the values the sources drive now.
static void followSources(CKTcircuit *ckt, char *known, double *v)
{
    int size = ckt->CKTvecSize;
    // Each pass fixes at least one node or ends the walk.
    for (bool changed = true; changed;) {
        changed = false;
        for (int t = 0; t < DEVmaxnum; t++) {
            DEVsrcHooks *hooks = DEVsrcAccess[t];
            if (!hooks || !hooks->voltage) continue;
            for (GENmodel *m = ckt->CKThead[t]; m; m = m->GENnextModel) {
                for (GENinstance *inst = m->GENinstances; inst; inst = inst->GENnextInstance) {
                    int pos = 0, neg = 0;
                    hooks->nodes(inst, &pos, &neg);
                    if (pos < 0 || pos > size || neg < 0 || neg > size) continue;
                    if (known[pos] == known[neg]) continue;
                    double value = hooks->value(inst, ckt);
                    int node = known[neg] ? pos : neg;
                    v[node] = known[neg] ? v[neg] + value : v[pos] - value;
                    known[node] = 1;
                    changed = true;
                }
            }
        }
    }
}

int CKTicGuess(CKTcircuit *ckt, double *v)
{
    char *known = TMALLOC<char>(static_cast<std::size_t>(ckt->CKTvecSize) + 1);
    if (known == nullptr) return ERR_NO_MEMORY;
    putStartValues(ckt, v);
    // A supply given an initial condition of its own (0 V, to be switched
    // on) is at its source's value all the same.
    known[0] = 1;
    followSources(ckt, known, v);
    FREE(known);
    return 0;
}

// ---------------------------------------------------------------------------
// State vectors and output
// ---------------------------------------------------------------------------

void CKTrotateStates(CKTcircuit *ckt)
{
    int last = numStateVectors(ckt) - 1;
    if (last < 1) return;
    double *temp = ckt->CKTstates[last];
    for (int i = last; i > 0; i--)
        ckt->CKTstates[i] = ckt->CKTstates[i - 1];
    ckt->CKTstates[0] = temp;
}

void CKTcopyState(CKTcircuit *ckt, int from, int to)
{
    if (ckt->CKTnumStates == 0 || !ckt->CKTstates[from] || !ckt->CKTstates[to]) return;
    std::copy(ckt->CKTstates[from], ckt->CKTstates[from] + ckt->CKTnumStates, ckt->CKTstates[to]);
}

void CKTdump(CKTcircuit *ckt, double ref, IFplot plot)
{
    IFvalue refValue;
    refValue.rValue = ref;
    IFvalue values;
    values.v.numValue = ckt->CKTmaxEqNum - 1;
    values.v.vec.rVec = ckt->CKTrhsOld + 1;
    SPfrontEnd->OUTpData(plot, &refValue, &values);
}
