// Newton-Raphson iteration in the modes its caller asks for: load, factor
// (re-pivoting only when needed), solve and test, stepping the start state
// that tells the devices how to choose their junction voltages at each stage.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "ckt.h"
#include "frontend.h"
#include "smpdefs.h"
#include "simutil.h"

static void setInitState(CKTcircuit *ckt, int state)
{
    ckt->CKTmode = (ckt->CKTmode & ~INIT_MASK) | state;
}

// Ticks for the statistics of the stages (see CKTstatPhase).
static std::uint64_t now()
{
    return TIMEticks();
}

// Names the row and column at which the pivot search failed; a node with
// no path at all (reached only through capacitors and gates at DC) fails on
// its own diagonal and is named once. The row's node becomes the trouble a
// failed analysis names, in place of the device that last failed to
// converge, which need not touch it.
static void reportSingular(CKTcircuit *ckt)
{
    int row = 0, col = 0;
    SMPgetError(ckt->CKTmatrix, &row, &col);
    ckt->CKTtroubleNode = row > 0 && row <= ckt->CKTvecSize ? row : 0;
    ckt->CKTtroubleElt = nullptr;
    // The node names are passed as names to the message, never as format.
    IFuid names[2] = {const_cast<char *>(CKTnodName(ckt, row)),
                      const_cast<char *>(CKTnodName(ckt, col))};
    if (row == col)
        SPfrontEnd->IFerror(SEVERITY_WARNING, "singular matrix: check node %s\n", names);
    else
        SPfrontEnd->IFerror(SEVERITY_WARNING, "singular matrix:  check nodes %s and %s\n", names);
}

// Whether the side just loaded equals, bit for bit, the one of the last
// solve (ground's entry, which no solve reads, left out).
static bool sameRhs(const CKTcircuit *ckt)
{
    std::size_t n = static_cast<std::size_t>(ckt->CKTvecSize);
    return std::memcmp(ckt->CKTrhs + 1, ckt->CKTrhsLoaded + 1, n * sizeof(double)) == 0;
}

// The relative pivot threshold of a search for a matrix at a balance of
// high gain (a ring of inverters at its switching point), where the gains
// dwarf the diagonal, when what made the diagonal large before is gone or
// has just come back:
// - the nodesets' conductances leave the matrix. The order searched while
//   they ruled the diagonal pivots on the devices' small output
//   conductances, and the factors overflow; under the usual threshold a new
//   search takes those pivots again, as each passes the threshold alone
//   while together they let the factors grow without bound.
// - the transient starts from the operating point. The operating point's
//   searches, made at that balance, left its gains in the places the next
//   search takes for the diagonal. At the first time step the capacitors'
//   companions make the true diagonals large again, but under the usual
//   threshold the gains still pass as pivots: the factors grow, the order,
//   kept for the whole run, fills in, and the solution is lost (or, where
//   it is not, the run is slow and the errors of its solves seed other
//   modes of oscillation than the first). That search drops the fill-ins of
//   the operating point's orders first (a retry that searched at every
//   iteration leaves the union of all of them), so that the transient's
//   order fills in no more than a run's from initial conditions.
// This threshold turns down the pivots that are small against their
// columns, so the search takes the large entries, and the searches after
// it (under the usual threshold) find them on the diagonal.
constexpr double BALANCE_PIVOT_REL = 0.1;

// Adds the anchor's conductance from each voltage node to its voltage: to
// the node's diagonal and, as a current, to its right-hand side.
static void tieNodes(CKTcircuit *ckt, const NIanchor &anchor)
{
    const double g = anchor.conductance;
    for (CKTnode *node = ckt->CKTnodes; node; node = node->next) {
        if (node->number <= 0 || node->type != NODE_VOLTAGE) continue;
        double *diag = SMPfindElt(ckt->CKTmatrix, node->number, node->number, 0);
        if (diag == nullptr) continue;
        *diag += g;
        ckt->CKTrhs[node->number] += g * anchor.voltages[node->number];
    }
}

// The rounding floor of the currents (CKTcurrentFloor), in roundings of the
// largest term of a row's sum. A solve meets a row only to some roundings of
// its largest term, and what it misses flows on into the currents of the
// circuit: an island of nodes held to the rest by gmin and small
// capacitances, joined inside by a junction whose 2C/h is 1e4 S at 3 V,
// passes a few roundings of that term (5e-12 A, above abstol) on to the
// source that drives it, anew at each iteration; a smaller step makes it
// larger. A current that moves within the floor has converged as far as the
// arithmetic allows: the currents' tolerances take the floor in place of
// abstol where it is the larger (which leaves every circuit whose floor is
// below abstol as it was). The floating island at 1 ps needs 4 roundings.
constexpr double ROUNDING_TERMS = 16.0;

// Sets the floor from the matrix just loaded, at the solution it was loaded
// at: at the time points of a transient only. An operating point's solves
// (the transient's own too) may hold nodes by the 1e10 S of their nodesets
// and initial conditions, whose roundings would loosen every current test
// of a solution that converges as it is.
static void setCurrentFloor(CKTcircuit *ckt)
{
    bool timePoint = (ckt->CKTmode & MODE_TRANSIENT) && !(ckt->CKTmode & MODE_TRANSIENT_OP);
    ckt->CKTcurrentFloor =
        timePoint ? ROUNDING_TERMS * DBL_EPSILON *
                        SMPlargestDiagTerm(ckt->CKTmatrix, ckt->CKTrhsOld, ckt->CKTvecSize)
                  : 0.0;
}

// ---------------------------------------------------------------------------
// The steps of an iteration: load, factor, solve, test
// ---------------------------------------------------------------------------

// What a solve carries from one iteration to the next.
struct Newton {
    CKTcircuit *ckt;
    const NImodes &modes;
    int iterno = 0; // loads made: the solve's iterations
    // The fix stage has ended: with nodesets, the float stage confirms the
    // solution once more without their forcing.
    int ipass = 0;
    bool nodesetsLeft = false; // the nodesets left the matrix: search under BALANCE_PIVOT_REL
};

// Load: the devices' stamps at the last solution and the anchor's ties. The
// matrix is ordered before its first factorisation, and the currents'
// rounding floor is set from what was loaded.
static int load(Newton &n)
{
    CKTcircuit *ckt = n.ckt;
    ckt->CKTnoncon = 0;
    int error = CKTload(ckt);
    n.iterno++;
    if (error) return error;
    if (n.modes.anchor) tieNodes(ckt, *n.modes.anchor);
    if (!(ckt->CKTniState & NI_DID_PREORDER)) {
        error = SMPpreOrder(ckt->CKTmatrix);
        if (error) return error;
        ckt->CKTniState |= NI_DID_PREORDER;
    }
    setCurrentFloor(ckt);
    return 0;
}

// Factors with a fresh pivot search. The first time point after an
// operating point, and the first search after the nodesets left, search
// under BALANCE_PIVOT_REL.
static int searchAndFactor(Newton &n, bool transientStart)
{
    CKTcircuit *ckt = n.ckt;
    double relTol = ckt->CKTopt.pivotRelTol;
    bool fromOp = transientStart && !(ckt->CKTmode & MODE_USE_IC);
    // From the operating point the order is searched on the circuit's own
    // cells where the fill-ins can be dropped; a matrix that keeps them is
    // reordered with them, as any other reorder. The reorder below runs
    // either way, so whether they were dropped (SMPstripFills' answer)
    // changes nothing here.
    if (fromOp) (void)SMPstripFills(ckt->CKTmatrix);
    if (fromOp || n.nodesetsLeft) relTol = std::max(relTol, BALANCE_PIVOT_REL);
    n.nodesetsLeft = false;
    std::uint64_t start = now();
    int error = SMPreorder(ckt->CKTmatrix, ckt->CKTopt.pivotAbsTol, relTol, n.modes.diagGmin);
    ckt->CKTstat->STATticks[STAT_REORDER] += now() - start;
    if (error == ERR_SINGULAR && ckt->CKTfailed.elt) {
        // An element whose load found no finite value (an expression's
        // exponential beyond the largest double) stamped no slopes: the
        // matrix is singular because of it, and the iteration fails with
        // that element's failure, which the run names with its reason.
        ckt->CKTtroubleNode = 0;
        ckt->CKTtroubleElt = ckt->CKTfailed.elt;
        return ckt->CKTfailed.code;
    }
    if (error) {
        reportSingular(ckt);
        return error;
    }
    ckt->CKTniState &= ~NI_SHOULD_REORDER;
    return 0;
}

// Factor: with a fresh pivot search where the stage, the modes or the
// matrix ask for one (the junction stage, the first iteration of a first
// time point, every iteration under NI_PIVOT_EACH_ITERATION, the first after
// the nodesets left, NI_SHOULD_REORDER), else in the order kept. Factors in
// the kept order that come out singular are no failure: *reload is set, and
// the iteration is loaded again and searches.
static int factor(Newton &n, bool *reload)
{
    CKTcircuit *ckt = n.ckt;
    *reload = false;
    bool transientStart = (ckt->CKTmode & INIT_TRANSIENT) && n.iterno == 1;
    if ((ckt->CKTmode & INIT_JUNCTION) || transientStart ||
        n.modes.pivots == NI_PIVOT_EACH_ITERATION || n.nodesetsLeft)
        ckt->CKTniState |= NI_SHOULD_REORDER;
    if (ckt->CKTniState & NI_SHOULD_REORDER) return searchAndFactor(n, transientStart);

    std::uint64_t start = now();
    int error = SMPluFac(ckt->CKTmatrix, ckt->CKTopt.pivotAbsTol, n.modes.diagGmin);
    ckt->CKTstat->STATticks[STAT_DECOMP] += now() - start;
    if (error == ERR_SINGULAR) {
        ckt->CKTniState |= NI_SHOULD_REORDER;
        *reload = true;
        return 0;
    }
    return error;
}

// Solve: the new solution into CKTrhs, ground's entries cleared. The same
// matrix (factors kept) with the same side as the last solve of this
// iteration has that solve's solution, bit for bit: a linear circuit's
// second iteration takes it without solving.
static void solve(Newton &n)
{
    CKTcircuit *ckt = n.ckt;
    std::uint64_t start = now();
    if (n.iterno > 1 && SMPsameFactors(ckt->CKTmatrix) && sameRhs(ckt)) {
        std::copy(ckt->CKTrhsOld + 1, ckt->CKTrhsOld + ckt->CKTvecSize + 1, ckt->CKTrhs + 1);
    } else {
        std::copy(ckt->CKTrhs, ckt->CKTrhs + ckt->CKTvecSize + 1, ckt->CKTrhsLoaded);
        SMPsolve(ckt->CKTmatrix, ckt->CKTrhs, ckt->CKTrhsSpare);
    }
    ckt->CKTstat->STATticks[STAT_SOLVE] += now() - start;
    ckt->CKTrhs[0] = 0;
    ckt->CKTrhsSpare[0] = 0;
    ckt->CKTrhsOld[0] = 0;
}

// Test: the first iteration, and one whose load found a device not yet
// converged, have not converged; any other is tested against the last
// solution (NIconvTest).
static void test(Newton &n)
{
    CKTcircuit *ckt = n.ckt;
    if (ckt->CKTnoncon == 0 && n.iterno != 1)
        ckt->CKTnoncon = NIconvTest(ckt);
    else
        ckt->CKTnoncon = 1;
}

// Whether the float stage has converged: its test passed and, where the fix
// stage has just ended with nodesets, this is not the first float iteration.
static bool converged(Newton &n)
{
    CKTcircuit *ckt = n.ckt;
    if ((ckt->CKTmode & MODE_DC_ANY) && ckt->CKThadNodeset && n.ipass) {
        ckt->CKTnoncon = n.ipass;
        n.ipass = 0;
    }
    return ckt->CKTnoncon == 0;
}

// Moves the start state on after an iteration outside the float stage:
// junction to fix, fix to float once its test passes, small-signal,
// transient and predict to float. ERR_INTERNAL when no start state is set.
static int nextStage(Newton &n)
{
    CKTcircuit *ckt = n.ckt;
    int mode = ckt->CKTmode;
    if (mode & INIT_JUNCTION) {
        setInitState(ckt, INIT_FIX);
        ckt->CKTniState |= NI_SHOULD_REORDER;
    } else if (mode & INIT_FIX) {
        if (ckt->CKTnoncon == 0) {
            setInitState(ckt, INIT_FLOAT);
            n.nodesetsLeft = ckt->CKThadNodeset;
        }
        n.ipass = 1;
    } else if (mode & INIT_SMALL_SIGNAL) {
        setInitState(ckt, INIT_FLOAT);
    } else if (mode & INIT_TRANSIENT) {
        if (n.iterno <= 1) ckt->CKTniState |= NI_SHOULD_REORDER;
        setInitState(ckt, INIT_FLOAT);
    } else if (mode & INIT_PREDICT) {
        setInitState(ckt, INIT_FLOAT);
    } else {
        return ERR_INTERNAL;
    }
    return 0;
}

// The guessed start of a first time point (NI_START_GUESSED): its first
// load is not solved, the guess of CKTicGuess stands for its solution, and
// the iterations go on from there in the float stage.
static int startFromGuess(Newton &n)
{
    CKTcircuit *ckt = n.ckt;
    if (int error = load(n)) return error;
    if (int error = CKTicGuess(ckt, ckt->CKTrhs)) return error;
    // Nothing was factored: the next iteration searches its pivots.
    ckt->CKTniState |= NI_SHOULD_REORDER;
    setInitState(ckt, INIT_FLOAT);
    std::swap(ckt->CKTrhs, ckt->CKTrhsOld);
    return 0;
}

// ---------------------------------------------------------------------------
// The Newton loop
// ---------------------------------------------------------------------------

// From the stage CKTmode starts in: load, factor, solve and test, moving the
// stage on, until the float stage converges or maxIter iterations passed.
static int iterate(Newton &n, int maxIter)
{
    CKTcircuit *ckt = n.ckt;
    if (n.modes.start == NI_START_GUESSED && (ckt->CKTmode & INIT_TRANSIENT)) {
        if (int error = startFromGuess(n)) return error;
    }
    for (;;) {
        if (int error = load(n)) return error;
        bool reload = false;
        if (int error = factor(n, &reload)) return error;
        if (reload) continue;
        solve(n);
        if (n.iterno > maxIter) return ERR_ITERATION_LIMIT;
        test(n);
        if (ckt->CKTmode & INIT_FLOAT) {
            if (converged(n)) return 0;
        } else if (int error = nextStage(n)) {
            return error;
        }
        std::swap(ckt->CKTrhs, ckt->CKTrhsOld);
    }
}

// The solve in the modes, whose fields the devices read are set: the
// transient's operating point from initial conditions is only loaded at
// them; any other solve iterates, its iterations counted in STATnumIter.
static int newton(CKTcircuit *ckt, int maxIter, const NImodes &modes)
{
    if ((ckt->CKTmode & MODE_TRANSIENT_OP) && (ckt->CKTmode & MODE_USE_IC)) {
        std::swap(ckt->CKTrhs, ckt->CKTrhsOld);
        return CKTload(ckt);
    }
    if (ckt->CKTniState & NI_UNINITIALIZED) {
        int error = NIreinit(ckt);
        if (error) return error;
    }
    if (int error = NIgrow(ckt)) return error;
    Newton n{ckt, modes};
    int error = iterate(n, maxIter);
    ckt->CKTstat->STATnumIter += n.iterno;
    return error;
}

int NIiter(CKTcircuit *ckt, int maxIter, const NImodes &modes)
{
    // The modes the devices read during the load are the circuit's for the
    // length of this solve only.
    const double srcFact = ckt->CKTsrcFact;
    const unsigned ownVcrit = ckt->CKTownVcrit;
    ckt->CKTsrcFact = modes.srcFact;
    ckt->CKTownVcrit = modes.ownVcrit;
    int error = newton(ckt, maxIter, modes);
    ckt->CKTsrcFact = srcFact;
    ckt->CKTownVcrit = ownVcrit;
    return error;
}

// The first equation of the node list whose new value does not agree with
// the old one, or 0.
static int unconvergedNode(const CKTcircuit *ckt, int number, bool current)
{
    if (number <= 0 || number > ckt->CKTvecSize) return 0;
    double newValue = ckt->CKTrhs[number];
    double oldValue = ckt->CKTrhsOld[number];
    // std::max keeps the first when the second is NaN, as fmax does; a new
    // value that is NaN is caught below whatever tol is. Unlike fmax it is
    // no call, so the loop reads the circuit's fields once.
    double tol = ckt->CKTopt.reltol * std::max(std::fabs(newValue), std::fabs(oldValue)) +
                 (current ? CKTcurrentAbsTol(ckt) : ckt->CKTopt.voltTol);
    // A value that is not finite never agrees with anything (every
    // comparison with NaN is false, so it must be caught explicitly).
    if (!std::isfinite(newValue) || !(std::fabs(newValue - oldValue) <= tol)) return number;
    return 0;
}

// Calls f(number, current) for each equation of the node list, in order,
// until it answers true.
template <typename F> static void eachEquation(const CKTcircuit *ckt, F f)
{
    if (ckt->CKTconvNodes) {
        for (int k = 0; k < ckt->CKTconvCount; k++)
            if (f(ckt->CKTconvNodes[k].number, ckt->CKTconvNodes[k].current != 0)) return;
    } else {
        for (CKTnode *node = ckt->CKTnodes ? ckt->CKTnodes->next : nullptr; node; node = node->next)
            if (f(node->number, node->type == NODE_CURRENT)) return;
    }
}

// How far a voltage moved in the last iteration, in its tolerances.
static double movedBy(const CKTcircuit *ckt, int number)
{
    if (number <= 0 || number > ckt->CKTvecSize) return 0;
    double newValue = ckt->CKTrhs[number], oldValue = ckt->CKTrhsOld[number];
    double tol = ckt->CKTopt.reltol * std::max(std::fabs(newValue), std::fabs(oldValue)) +
                 ckt->CKTopt.voltTol;
    double moved = std::fabs(newValue - oldValue) / tol;
    return std::isfinite(moved) ? moved : 0;
}

// The equation a failure names when the first that failed is a branch
// current: a source's (or an inductor's) current changes with the voltages
// of what it drives, and a small step scales a voltage's change within its
// tolerance by C / h into a current far beyond its own. The first voltage
// that failed is named, else the voltage that moved most against its
// tolerance, where it moved clearly most (CLEAR_LEAD times as far as any
// other). The branch, whose own test failed, stays where no voltage moved
// (beyond the roundings of one that stands still): then the source's current
// is itself what does not settle; and where the voltages that moved most
// tie, or nearly: nodes that move together (an island that follows its
// drive) come out ahead of each other by their roundings, and naming one of
// them would name a different node at each step size or model level.
static int culpritOf(const CKTcircuit *ckt, int branch)
{
    constexpr double STILL = 1e-6; // in tolerances
    constexpr double CLEAR_LEAD = 2.0;
    int unconverged = 0, most = 0;
    double largest = STILL, runnerUp = 0; // of the voltages that moved
    eachEquation(ckt, [&](int number, bool current) {
        if (current) return false;
        unconverged = unconvergedNode(ckt, number, false);
        if (unconverged) return true;
        double moved = movedBy(ckt, number);
        if (moved > largest) {
            if (most) runnerUp = largest;
            largest = moved;
            most = number;
        } else if (moved > std::max(runnerUp, STILL)) {
            runnerUp = moved;
        }
        return false;
    });
    if (unconverged) return unconverged;
    return most && largest > CLEAR_LEAD * runnerUp ? most : branch;
}

int NIconvTest(CKTcircuit *ckt)
{
    int trouble = 0;
    bool current = false;
    eachEquation(ckt, [&](int number, bool isCurrent) {
        trouble = unconvergedNode(ckt, number, isCurrent);
        current = isCurrent;
        return trouble != 0;
    });
    if (trouble) {
        if (current) trouble = culpritOf(ckt, trouble);
        ckt->CKTtroubleNode = trouble;
        ckt->CKTtroubleElt = nullptr;
        return 1;
    }
    int code = CKTconvTest(ckt);
    if (code) ckt->CKTtroubleNode = 0;
    return code;
}
