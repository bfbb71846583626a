// Pole-zero root search: samples the determinant of the pole-zero matrix,
// brackets sign changes and minima, and deflates every root it finds.
#include <cmath>
#include <cstdio>

#include "pzsearch.h"
#include "devframe.h"
#include "frontend.h"
#include "smpdefs.h"
#include "simutil.h"

// Finds the roots of a matrix determinant in the complex plane, storing each value as a mantissa
// and a power of two so that large systems do not overflow. CKTpzFindZeros loops over a window of
// three trials: CKTpzStrat picks a move, CKTpzStep shifts the window or PZeval proposes a new
// point, and CKTpzRunTrial evaluates it and files it in a sorted list. A root goes to CKTpzVerify,
// which divides it out of the remaining trials, after which the window is rebuilt; other points
// enter through CKTpzUpdateSet. The search state is global, so two searches cannot run at once.
int CKTpzTrapped;
// Together with NIpzK_mag this is a scaled number, NIpzK * 2^NIpzK_mag, used as the imaginary part
// of the first complex trial. Zero means no estimate is available.
double NIpzK;
int NIpzK_mag;

namespace {

// State of one search (reset by CKTpzFindZeros except where noted).
strial *Trials;
// CKTpzReset rebuilds the window from this trial. It is the first one put into the list, and
// unlinkTrial moves it to a neighbour when it is removed.
strial *ZeroTrial;
int Seq_Num;
double Guess_Param; // not reset between searches
// Largest and smallest real value guessed so far. High_Guess below Low_Guess marks that nothing
// has been guessed yet.
double High_Guess, Low_Guess;
int Last_Move; // not reset between searches
// How many times in a row the same window move was made while trapped; at 3, CKTpzStrat may
// replace the interpolation with a fixed split.
int Consec_Moves;
// Trials since the last root, not since the start of the search.
int NIter;
// A complex root adds 2, for itself and its conjugate, and a repeated root counts again each time
// it is hit, so this can exceed the number of root entries in the list.
int NZeros;
int Max_Zeros;

int sgn(double x)
{
    return x < 0.0 ? -1 : (x > 0.0 ? 1 : 0);
}

bool isRoot(const strial *t)
{
    return (t->flags & TRIAL_ROOT) != 0;
}
bool isMinimum(const strial *t)
{
    return (t->flags & TRIAL_MINIMUM) != 0;
}

void freeTrial(strial *t)
{
    txfree(t);
}

// ------------------------------------------------------ scaled complex

void cMul(SPcomplex *a, int *amag, SPcomplex b, int bmag)
{
    double re = a->real * b.real - a->imag * b.imag;
    double im = a->real * b.imag + a->imag * b.real;
    a->real = re;
    a->imag = im;
    *amag += bmag;
    PZnormComplex(a, amag);
}

// a / b on plain mantissas; b must not be zero.
SPcomplex cDiv(SPcomplex a, SPcomplex b)
{
    double den = b.real * b.real + b.imag * b.imag;
    SPcomplex r;
    r.real = (a.real * b.real + a.imag * b.imag) / den;
    r.imag = (a.imag * b.real - a.real * b.imag) / den;
    return r;
}

// ---------------------------------------------------------- the window

strial *pzseek(strial *t, int dir)
{
    // Remembers the direction even when the walk finds nothing: a following STRAT_NEW_POINT then
    // extends the guesses upward for a positive value and downward otherwise.
    Guess_Param = dir;
    if (!t) return nullptr;
    // With dir 0 the starting trial itself may be the answer; if it is a root or a minimum, the
    // walk goes forward from it.
    if (dir == 0 && !isRoot(t) && !isMinimum(t)) return t;
    do {
        t = dir >= 0 ? t->next : t->prev;
    } while (t && (isRoot(t) || isMinimum(t)));
    return t;
}

// Must run after CKTpzVerify, because that frees trials the window may still point to. The window
// restarts around ZeroTrial, untrapped, from trials that are neither roots nor minima.
void CKTpzReset(strial **set)
{
    CKTpzTrapped = 0;
    Consec_Moves = 0;
    set[1] = pzseek(ZeroTrial, 0);
    if (set[1]) {
        set[0] = pzseek(set[1], -1);
        set[2] = pzseek(set[1], 1);
    } else {
        set[0] = set[2] = nullptr;
    }
}

// Changes the window using existing trials, without evaluating anything. Returns 0 if a slot is
// still empty, which makes the driver ask for a new point on the side pzseek last looked at.
int CKTpzStep(int strat, strial **set)
{
    switch (strat) {
    case STRAT_SLIDE_LEFT:
        set[2] = set[1];
        set[1] = set[0];
        set[0] = pzseek(set[0], -1);
        break;
    case STRAT_WIDEN_LEFT: set[0] = pzseek(set[0], -1); break;
    case STRAT_SLIDE_RIGHT:
        set[0] = set[1];
        set[1] = set[2];
        set[2] = pzseek(set[2], 1);
        break;
    case STRAT_WIDEN_RIGHT: set[2] = pzseek(set[2], 1); break;
    // Fills one slot per call in the order middle, right, left. On an empty list this leads to the
    // first guesses 0, 1 and -1, each made when the seek for that slot comes back empty.
    case STRAT_FILL:
        if (!set[1])
            set[1] = pzseek(ZeroTrial, 0);
        else if (!set[2])
            set[2] = pzseek(set[1], 1);
        else if (!set[0])
            set[0] = pzseek(set[1], -1);
        break;
    default: break;
    }
    return set[0] && set[1] && set[2];
}

// Chooses the next move from the window and records in CKTpzTrapped what it encloses: 1 for a sign
// change between left and middle, 2 for one between middle and right, 3 for a minimum of the
// magnitude, 0 for nothing yet. PZeval, alter and CKTpzUpdateSet read that value, so it has to be
// set before they run.
int CKTpzStrat(strial **set)
{
    strial *a = set[0], *b = set[1], *c = set[2];
    int newTrap = 0;
    int strat;

    if (b && isMinimum(b))
        strat = STRAT_COMPLEX_START;
    else if (a && a->s.imag != 0.0)
        strat = (b && c) ? STRAT_COMPLEX_MULLER : STRAT_COMPLEX_PROBE;
    else if (!a || !b || !c)
        strat = STRAT_FILL;
    else {
        if (sgn(a->f_def.real) != sgn(b->f_def.real)) {
            newTrap = 1;
            strat = STRAT_PARABOLA_SIGN;
        } else if (sgn(b->f_def.real) != sgn(c->f_def.real)) {
            newTrap = 2;
            strat = STRAT_PARABOLA_SIGN;
        } else {
            double d1, d2;
            int m1, m2;
            // d1 and d2 are the changes of the deflated value from left to middle and from middle
            // to right. zaddeq is needed because the three values may have different exponents.
            zaddeq(&d1, &m1, b->f_def.real, b->mag_def, -a->f_def.real, a->mag_def);
            zaddeq(&d2, &m2, c->f_def.real, c->mag_def, -b->f_def.real, b->mag_def);
            if (CKTpzTrapped != 0) {
                newTrap = 3;
                // Already trapped with no sign change visible: opposite slopes still suggest an
                // extremum to interpolate, while equal slopes split the side where the value
                // changes more.
                if (sgn(d1) != sgn(d2))
                    strat = STRAT_PARABOLA_MIN;
                else if (m1 > m2)
                    strat = STRAT_THIRD_LEFT;
                else if (m1 == m2)
                    strat = std::fabs(d1) > std::fabs(d2) ? STRAT_THIRD_LEFT : STRAT_THIRD_RIGHT;
                else
                    strat = STRAT_THIRD_RIGHT;
            } else {
                double k1 = b->s.real - a->s.real;
                double k2 = c->s.real - b->s.real;
                // Both changes are more than 10 binary orders below the values themselves, so the
                // function looks flat here and its slope says little. The narrower side is widened
                // to get a more telling sample.
                if (m1 + 10 < a->mag_def && m1 + 10 < b->mag_def && m2 + 10 < b->mag_def &&
                    m2 + 10 < c->mag_def) {
                    strat = k1 > k2 ? STRAT_WIDEN_RIGHT : STRAT_WIDEN_LEFT;
                } else if (sgn(d1) == -sgn(d2)) {
                    // The magnitude falls and then rises again, as with values 5, 2, 4 (d1 = -3,
                    // d2 = 2), so a minimum is enclosed. Values 2, 5, 4 enclose a maximum instead,
                    // and the window is widened.
                    if (sgn(d1) == -sgn(b->f_def.real)) {
                        newTrap = 3;
                        strat = STRAT_PARABOLA_MIN;
                    } else {
                        strat = k1 > k2 ? STRAT_WIDEN_RIGHT : STRAT_WIDEN_LEFT;
                    }
                } else if (d1 == 0.0) {
                    strat = STRAT_WIDEN_LEFT;
                } else if (d2 == 0.0) {
                    strat = STRAT_WIDEN_RIGHT;
                } else {
                    // On a monotonic stretch the window slides towards the smaller magnitude:
                    // values 2, 3, 5 go left, 5, 3, 2 go right.
                    strat = sgn(d1) == sgn(b->f_def.real) ? STRAT_SLIDE_LEFT : STRAT_SLIDE_RIGHT;
                }
            }
        }
        // Several like moves inside one bracket: split the wider side.
        if (Consec_Moves >= 3 && newTrap == CKTpzTrapped) {
            // Moves 5 and 7 pulled in the right edge and moves 4 and 9 the left one, so the
            // opposite side is the one that has not shrunk.
            if (Last_Move == 5 || Last_Move == 7)
                strat = STRAT_THIRD_LEFT;
            else if (Last_Move == 4 || Last_Move == 9)
                strat = STRAT_THIRD_RIGHT;
            Consec_Moves = 0;
        }
    }
    CKTpzTrapped = newTrap;
    return strat;
}

// Allocates the next trial and sets its position s, without evaluating the determinant. The trial
// is not in the list yet, so on a non-zero status the caller has to free it itself.
int PZeval(int strat, strial **set, strial **newTrial)
{
    strial *t = static_cast<strial *>(tmalloc(sizeof(strial)));
    t->seq_num = Seq_Num++;
    *newTrial = t;
    int status = 0;

    switch (strat) {
    case STRAT_NEW_POINT: {
        double g;
        // Guesses spread outward by factors of ten: first 0, then 1, 10, 100 upward or -1, -10,
        // -100 downward, as Guess_Param directs.
        if (High_Guess < Low_Guess)
            g = 0.0;
        else if (Guess_Param > 0.0)
            g = High_Guess > 0.0 ? 10.0 * High_Guess : 1.0;
        else
            g = Low_Guess < 0.0 ? 10.0 * Low_Guess : -1.0;
        if (g > High_Guess) High_Guess = g;
        if (g < Low_Guess) Low_Guess = g;
        t->s.real = g;
        t->s.imag = set[1] ? set[1]->s.imag : 0.0;
        break;
    }
    case STRAT_THIRD_LEFT:
        // The new point lies two thirds of the way from the left edge to the middle: edges 0 and 3
        // give 2.
        t->s.real = (set[0]->s.real + 2.0 * set[1]->s.real) / 3.0;
        t->s.imag = 0.0;
        break;
    case STRAT_THIRD_RIGHT:
        t->s.real = (set[2]->s.real + 2.0 * set[1]->s.real) / 3.0;
        t->s.imag = 0.0;
        break;
    case STRAT_COMPLEX_MULLER: status = NIpzMuller(set, t); break;
    case STRAT_PARABOLA_MIN:
    case STRAT_PARABOLA_SIGN: {
        status = NIpzSym(set, t);
        double x = t->s.real;
        double a = set[0]->s.real, b = set[1]->s.real, c = set[2]->s.real;
        // The interpolated point may land outside the bracket with the sign change; bisecting that
        // bracket replaces it.
        if (CKTpzTrapped == 1) {
            if (!(a <= x && x <= b)) t->s.real = (a + b) / 2.0;
        } else if (CKTpzTrapped == 2) {
            if (!(b <= x && x <= c)) t->s.real = (b + c) / 2.0;
        } else if (CKTpzTrapped == 3) {
            // For a minimum the point must lie strictly inside the window and differ from the
            // middle, or it would add no information. With a window of 0, 2, 4 the midpoint 2 is
            // the middle again, so 1 is taken after move 5 or 7, otherwise 3.
            if (!(a < x && x < c && (x != b || t->s.imag != set[1]->s.imag))) {
                t->s.real = (a + c) / 2.0;
                if (t->s.real == b) {
                    if (Last_Move == 5 || Last_Move == 7)
                        t->s.real = (b + a) / 2.0;
                    else
                        t->s.real = (b + c) / 2.0;
                }
            }
        }
        break;
    }
    // Leaves the real axis at a minimum, since a dip without a sign change can come from a nearby
    // complex pair. The estimate is cleared after use so that a later minimum does not start from
    // a stale value.
    case STRAT_COMPLEX_START:
        t->s.real = set[1]->s.real;
        if (NIpzK != 0.0 && NIpzK_mag >= -9)
            t->s.imag = std::ldexp(NIpzK, NIpzK_mag);
        else
            t->s.imag = 10000.0;
        NIpzK = 0.0;
        NIpzK_mag = 0;
        break;
    case STRAT_COMPLEX_PROBE:
        t->s.real = set[0]->s.real;
        // After the first complex trial the minimum has moved to set[2], so this gives 1e12; that
        // trial pushes it out and the next gets 1e8. The window then holds three complex trials
        // and STRAT_COMPLEX_MULLER takes over.
        t->s.imag = set[2] ? 1.0e12 : 1.0e8;
        break;
    default: break;
    }
    return status;
}

// Moves a new trial that fell onto an existing one aside, next to the
// window's middle; 1 when it moved.
int alter(strial *nt, strial *nearto, double abstol, double reltol)
{
    // p1 and p2 are the midpoints towards the left and right neighbours, and the farther one wins.
    // A middle of 4 between 2 and 10 gives 3 and 7, and 7 is taken. When trapped at 1 or 2, the
    // side without the sign change collapses to x, so the point stays in the bracket.
    if (!nearto) return 0;
    double x = nearto->s.real;
    double p1, p2;
    if (CKTpzTrapped == 2) {
        p1 = x;
    } else {
        double xl = x;
        // Steps off a root by more than the matching tolerance used for roots before halving the
        // gap.
        if (isRoot(nearto)) xl -= 1.0e-6 * x + 1.0e-5;
        p1 = nearto->prev ? (xl + nearto->prev->s.real) / 2.0
                          : (xl - 10.0 * (std::fabs(xl) + 1.0)) / 2.0;
    }
    if (CKTpzTrapped == 1) {
        p2 = x;
    } else {
        double xr = x;
        if (isRoot(nearto)) xr += 1.0e-6 * x + 1.0e-5;
        p2 = nearto->next ? (xr + nearto->next->s.real) / 2.0
                          : (xr + 10.0 * (std::fabs(xr) + 1.0)) / 2.0;
    }
    if (nearto->prev) {
        double pr = nearto->prev->s.real;
        // If a midpoint is within tolerance of the neighbour there is no room left; 0 tells the
        // caller to treat the point as a match.
        if (std::fabs(p1 - pr) / (std::fabs(pr) + abstol / reltol) < reltol) return 0;
    }
    if (nearto->next) {
        double nx = nearto->next->s.real;
        if (std::fabs(p2 - nx) / (abstol / reltol + std::fabs(nx)) < reltol) return 0;
    }
    nt->s.real = p2;
    if (CKTpzTrapped != 2 && x - p1 > p2 - x) nt->s.real = p1;
    return 1;
}

// Evaluates a new trial (or finds the existing one it falls onto) and puts
// it into the sorted trial list.
int CKTpzRunTrial(CKTcircuit *ckt, strial **newTrial, strial **set)
{
    strial *nt = *newTrial;
    // Only the upper half plane is searched; a complex root stands for its conjugate too.
    if (nt->s.imag < 0.0) nt->s.imag = -nt->s.imag;

    strial *match = nullptr, *prev = nullptr;
    SPcomplex P;
    int Pmag;
    bool rescan = false;
    // One pass finds the insertion place prev, looks for a match, and builds P, the product of the
    // distances to known roots. If alter moves the point, all of these are out of date and are
    // computed afresh, at most once more because of rescan.
    for (;;) {
        bool again = false;
        P.real = 1.0;
        P.imag = 0.0;
        Pmag = 0;
        prev = nullptr;
        match = nullptr;
        for (strial *t = Trials; t; t = t->next) {
            double dr = t->s.real - nt->s.real;
            double di = t->s.imag - nt->s.imag;
            if (dr < 0.0 || (dr == 0.0 && di < 0.0)) prev = t;
            double abstol = isRoot(t) ? 1.0e-5 : 1.0e-20;
            double reltol = isRoot(t) ? 1.0e-6 : 1.0e-12;
            // Equivalent to |dr| < reltol * |s| + abstol. Near a root at 100 that is 1.1e-4;
            // ordinary trials match only when almost identical.
            if (di == 0.0 && std::fabs(dr) / (std::fabs(t->s.real) + abstol / reltol) < reltol) {
                if (!rescan && t->count < 3 && alter(nt, set[1], abstol, reltol)) {
                    t->count += 1;
                    again = true;
                } else {
                    t->count = 0;
                    match = t;
                }
                break;
            }
            if (CKTpzTrapped == 0) t->count = 0;
            if (isRoot(t)) {
                SPcomplex d;
                d.real = t->s.real - nt->s.real;
                d.imag = t->s.imag - nt->s.imag;
                int dmag = 0;
                PZnormComplex(&d, &dmag);
                // For a real trial and a complex root, the squared distance is the product of the
                // factors of both conjugates, and it is real. Root -3+4j seen from 0 gives 9 + 16
                // = 25. Squaring doubles the exponent as well.
                if (d.imag != 0.0) {
                    d.real = d.real * d.real + d.imag * d.imag;
                    d.imag = 0.0;
                    dmag *= 2;
                    PZnormComplex(&d, &dmag);
                }
                for (int i = 0; i < t->multiplicity; i++)
                    cMul(&P, &Pmag, d, dmag);
            }
        }
        if (!again) break;
        rescan = true;
    }

    int status = 0;
    if (match) {
        // Interpolation for a minimum has converged onto an existing trial and a usable imaginary
        // estimate exists. The old trial is marked and returned, so the new one is freed here.
        if (!isRoot(match) && CKTpzTrapped == 3 && NIpzK != 0.0 && NIpzK_mag >= -9) {
            match->flags |= TRIAL_MINIMUM;
            freeTrial(nt);
            *newTrial = match;
            return 0;
        }
        // Hitting a known root again means it is a multiple root. CKTpzVerify then counts it and
        // divides the remaining trials by it once more.
        if (isRoot(match)) {
            match->multiplicity += 1;
            freeTrial(nt);
            *newTrial = match;
            return 0;
        }
        status = ERR_SINGULAR; // a point that cannot be moved aside is a root
    } else {
        PZAN *job = reinterpret_cast<PZAN *>(ckt->CKTcurJob);
        ckt->CKTniState |= NI_PZ_SHOULD_REORDER;
        CKTpzLoad(ckt, &nt->s);
        status = SMPcReorder(ckt->CKTmatrix, 1.0e-30, 0.0, &job->PZnumswaps);
        // The reorder flag stays set after a singular factorisation, and is cleared only once a
        // factorisation went through.
        if (status != ERR_SINGULAR) {
            ckt->CKTniState &= ~NI_PZ_SHOULD_REORDER;
            status = SMPcDProd(ckt->CKTmatrix, &nt->f_raw, &nt->mag_raw);
        }
    }

    // An exact zero of the determinant and a singular matrix are the same finding: the point is a
    // root.
    if (status == ERR_SINGULAR || (nt->f_raw.real == 0.0 && nt->f_raw.imag == 0.0)) {
        nt->f_raw.real = nt->f_raw.imag = 0.0;
        nt->f_def = nt->f_raw;
        nt->mag_raw = nt->mag_def = 0;
        nt->flags = TRIAL_ROOT;
    } else if (status != 0) {
        // The trial is not in the list yet, so clear_trials would not reach it.
        freeTrial(nt);
        *newTrial = nullptr;
        return status;
    } else {
        PZAN *job = reinterpret_cast<PZAN *>(ckt->CKTcurJob);
        nt->f_raw.real *= job->PZnumswaps;
        nt->f_raw.imag *= job->PZnumswaps;
        if (P.real == 0.0 && P.imag == 0.0) {
            nt->f_def = nt->f_raw;
            nt->mag_def = nt->mag_raw;
        } else {
            // Dividing by P removes the known roots, so that the search is not drawn back to them.
            // The exponents subtract, and the quotient is normalised again for later comparisons.
            nt->f_def = cDiv(nt->f_raw, P);
            int e = nt->mag_raw - Pmag;
            PZnormComplex(&nt->f_def, &e);
            nt->mag_def = e;
        }
    }

    // Insert after prev.
    if (!Trials) {
        // The first trial also becomes the point the window is rebuilt from.
        Trials = nt;
        ZeroTrial = nt;
        nt->prev = nt->next = nullptr;
    } else if (!prev) {
        nt->prev = nullptr;
        nt->next = Trials;
        Trials->prev = nt;
        Trials = nt;
    } else {
        nt->prev = prev;
        nt->next = prev->next;
        if (prev->next) prev->next->prev = nt;
        prev->next = nt;
    }
    *newTrial = nt;
    return 0;
}

void unlinkTrial(strial *t)
{
    // Keeps ZeroTrial valid, as the caller frees the trial next. It becomes null when the list
    // runs empty.
    if (t == ZeroTrial) ZeroTrial = t->next ? t->next : t->prev;
    if (t->prev)
        t->prev->next = t->next;
    else
        Trials = t->next;
    if (t->next) t->next->prev = t->prev;
}

// A root was found: count it and deflate every other trial by it.
int CKTpzVerify(strial ** /*set*/, strial *nt)
{
    NZeros += 1;
    if (nt->s.imag != 0.0) NZeros += 1;
    // A multiplicity of 0 means a newly found root; a repeated one was already incremented by
    // CKTpzRunTrial.
    if (nt->multiplicity == 0) {
        nt->flags |= TRIAL_ROOT;
        nt->multiplicity = 1;
    }
    strial *next;
    for (strial *t = Trials; t; t = next) {
        next = t->next;
        if (isRoot(t)) continue;
        SPcomplex d;
        // Root minus trial, the same order as in CKTpzRunTrial. With the opposite sign, old and
        // new trials would disagree and show sign changes that do not exist.
        d.real = nt->s.real - t->s.real;
        d.imag = nt->s.imag - t->s.imag;
        if (nt->s.imag != 0.0) {
            d.real = d.real * d.real + d.imag * d.imag;
            d.imag = 0.0;
        }
        double tdiff = d.real;
        // A trial exactly on the root cannot be divided; its zero distance gets it removed below.
        if (d.real != 0.0) {
            int e = 0;
            PZnormComplex(&d, &e);
            SPcomplex q = cDiv(t->f_def, d);
            int e2 = 0;
            PZnormComplex(&q, &e2);
            t->f_def = q;
            t->mag_def += e2 - e;
        }
        // Close to the root the quotient is dominated by rounding, so such trials are dropped: for
        // a real root at 0 those within 1, for one at 1800 those within 10. Complex trials are
        // dropped wherever they lie.
        if (t->s.imag != 0.0 || std::fabs(tdiff) / (std::fabs(nt->s.real) + 200.0) < 0.005) {
            unlinkTrial(t);
            freeTrial(t);
            continue;
        }
        // The mark described the function before this root was divided out, so the trial may serve
        // in a window again.
        t->flags &= ~TRIAL_MINIMUM;
    }
    return 1;
}

// Places an evaluated trial in the window and returns a code for the move, 0 while slots are being
// filled. Real trials keep the window ordered by position; complex ones are simply queued, newest
// in set[0].
int CKTpzUpdateSet(strial **set, strial *nt)
{
    double n = nt->s.real;
    int move = 0;
    // The mantissas are normalised, so the exponent decides first and the mantissa only between
    // equal exponents.
    auto better = [](const strial *x, const strial *y) {
        return x->mag_def < y->mag_def ||
               (x->mag_def == y->mag_def && std::fabs(x->f_def.real) < std::fabs(y->f_def.real));
    };

    if (nt->s.imag != 0.0) {
        set[2] = set[1];
        set[1] = set[0];
        set[0] = nt;
    } else if (!set[1]) {
        set[1] = nt;
    } else if (!set[2] && n > set[1]->s.real) {
        set[2] = nt;
    } else if (!set[0]) {
        set[0] = nt;
    } else if (isMinimum(nt)) {
        set[1] = nt;
    } else if (n < set[0]->s.real) {
        set[2] = set[1];
        set[1] = set[0];
        set[0] = nt;
        move = 6;
    } else if (n < set[1]->s.real) {
        // While trapped, the middle is given up only for a smaller magnitude; otherwise the new
        // point becomes the nearer left edge.
        if (CKTpzTrapped == 0 || better(nt, set[1])) {
            set[2] = set[1];
            set[1] = nt;
            move = 5;
        } else {
            set[0] = nt;
            move = 4;
        }
    } else if (!set[2] || n < set[2]->s.real) {
        if (CKTpzTrapped == 0 || better(nt, set[1])) {
            set[0] = set[1];
            set[1] = nt;
            move = 9;
        } else {
            set[2] = nt;
            move = 7;
        }
    } else {
        set[0] = set[1];
        set[1] = set[2];
        set[2] = nt;
        move = 8;
    }
    // Only moves made while trapped count, since sliding repeatedly in one direction is normal
    // when nothing is enclosed.
    if (CKTpzTrapped != 0 && move == Last_Move)
        Consec_Moves += 1;
    else
        Consec_Moves = 0;
    Last_Move = move;
    return move;
}

// mode 0 keeps the roots in order; any other mode releases every trial.
void clear_trials(int mode)
{
    strial *keep = nullptr, *last = nullptr, *next;
    for (strial *t = Trials; t; t = next) {
        next = t->next;
        if (mode == 0 && isRoot(t)) {
            // Relinks the kept roots as it goes, since their old neighbours may already be freed.
            t->prev = last;
            t->next = nullptr;
            if (last)
                last->next = t;
            else
                keep = t;
            last = t;
        } else {
            freeTrial(t);
        }
    }
    // ZeroTrial is cleared because it may refer to a freed trial.
    Trials = keep;
    ZeroTrial = nullptr;
}

} // namespace

// ------------------------------------------------------ scaled helpers

void PZnormReal(double *m, int *e)
{
    // Zero gets exponent 0, so that it has one representation; infinities and NaN pass through
    // untouched.
    if (*m == 0.0 || !std::isfinite(*m)) {
        if (*m == 0.0) *e = 0;
        return;
    }
    int k;
    double f = std::frexp(*m, &k); // |f| in [0.5, 1)
    *m = f;
    *e += k;
}

void PZnormComplex(SPcomplex *m, int *e)
{
    double big = std::fmax(std::fabs(m->real), std::fabs(m->imag));
    if (big == 0.0) {
        *e = 0;
        return;
    }
    if (!std::isfinite(big)) return;
    int k;
    double f = std::frexp(big, &k); // f in [0.5, 1)
    // frexp turns 4 into 0.5 * 2^3; lowering k to 2 stores it as 1 * 2^2. Both parts share one
    // exponent, so their ratio is kept.
    if (f == 0.5) k -= 1;           // the larger part lies in (0.5, 1]
    m->real = std::ldexp(m->real, -k);
    m->imag = std::ldexp(m->imag, -k);
    *e += k;
}

void zaddeq(double *out, int *outmag, double x, int xmag, double y, int ymag)
{
    // The operand with the smaller exponent is shifted to the larger one: 0.5 * 2^3 plus -0.75 *
    // 2^1 becomes 0.5 - 0.1875 = 0.3125 at exponent 3, normalised to 0.625 * 2^2 = 2.5. More than
    // 50 binary places below, it is dropped.
    if (ymag < xmag) {
        *outmag = xmag;
        y = (ymag + 50 < xmag) ? 0.0 : std::ldexp(y, ymag - xmag);
    } else {
        *outmag = ymag;
        x = (xmag + 50 < ymag) ? 0.0 : std::ldexp(x, xmag - ymag);
    }
    *out = x + y;
    if (*out == 0.0)
        *outmag = 0;
    else
        PZnormReal(out, outmag);
}

// --------------------------------------------------------------- driver

int CKTpzFindZeros(CKTcircuit *ckt, strial **rootinfo, int *rootcount)
{
    strial *set[3];
    NIpzK = 0.0;
    NIpzK_mag = 0;
    // Crossed on purpose: this marks the range as empty, so the first guess is 0.
    High_Guess = -1.0;
    Low_Guess = 1.0;
    ZeroTrial = nullptr;
    Trials = nullptr;
    NZeros = 0;
    Max_Zeros = SMPmatSize(ckt->CKTmatrix);
    NIter = 0;
    CKTpzTrapped = 0;
    ckt->CKTniState |= NI_PZ_SHOULD_REORDER;
    // Starts at 1 and grows with each PZeval, so Seq_Num - 1 is the number of trials made.
    Seq_Num = 1;
    Consec_Moves = 0;
    CKTpzReset(set);

    int result = 0;
    for (;;) {
        int strat = CKTpzStrat(set);
        // Window moves make no trial; each walks along the list of Seq_Num
        // trials, so more moves than a few passes over it cannot find a
        // new window and a new point is guessed instead.
        long moves = 0;
        // Depends on the enumeration order: the slide, widen and fill strategies must lie together
        // between STRAT_SLIDE_LEFT and STRAT_FILL.
        while (strat >= STRAT_SLIDE_LEFT && strat <= STRAT_FILL) {
            if (CKTpzStep(strat, set) && ++moves < 4L * Seq_Num + 16)
                strat = CKTpzStrat(set);
            else
                strat = STRAT_NEW_POINT;
        }

        NIter += 1;
        strial *nt = nullptr;
        int error = PZeval(strat, set, &nt);
        if (error) {
            freeTrial(nt);
            clear_trials(2);
            return error;
        }
        error = CKTpzRunTrial(ckt, &nt, set);
        if (error) {
            // CKTpzRunTrial has already freed the failing trial, so only the list is left to
            // release.
            clear_trials(2);
            return error;
        }

        if (isRoot(nt)) {
            CKTpzVerify(set, nt);
            NIter = 0;
            CKTpzReset(set);
        } else if (isMinimum(nt)) {
            // A lone minimum in the middle makes CKTpzStrat choose STRAT_COMPLEX_START next.
            set[0] = nullptr;
            set[1] = nt;
            set[2] = nullptr;
        } else {
            CKTpzUpdateSet(set, nt);
        }

        if (SPfrontEnd->IFpauseTest()) {
            char buf[128];
            std::snprintf(buf, sizeof buf, "Pole-Zero analysis interrupted; %d trials, %d roots\n",
                          Seq_Num, NZeros);
            SPfrontEnd->IFerror(SEVERITY_WARNING, buf, nullptr);
            result = ERR_PAUSE;
            break;
        }
        // Ends when the guesses span 1e35, when as many roots are found as the matrix has rows, or
        // after 200 trials without a new root.
        if (High_Guess - Low_Guess >= 1.0e35 || NZeros >= Max_Zeros || NIter >= 200) break;
        if (set[0] && set[2] && CKTpzTrapped == 0 && set[2]->s.real - set[0]->s.real >= 1.0e22)
            break;
    }

    // Every trial a root: the input signal is shorted on the way to the
    // output.
    if (NZeros >= Seq_Num - 1) {
        clear_trials(2);
        *rootinfo = nullptr;
        *rootcount = 0;
        return ERR_SHORTED;
    }
    // Hands the roots still linked to the caller, who owns them from here on. This also happens
    // after a pause or at the iteration limit, with the roots found so far.
    clear_trials(0);
    *rootinfo = Trials;
    *rootcount = NZeros;
    Trials = nullptr;

    if (NIter >= 200) {
        char buf[128];
        std::snprintf(buf, sizeof buf,
                      "Pole-zero iteration limit reached; giving up after %d trials", Seq_Num);
        SPfrontEnd->IFerror(SEVERITY_WARNING, buf, nullptr);
    }
    return result;
}
