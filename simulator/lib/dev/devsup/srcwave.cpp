// Values of the independent sources, shared by the voltage and the current
// source: the time functions and their corners, parameters, queries, defaults.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "frontend.h"
#include "simutil.h"
#include "srcwave.h"

/* ---------------------------------------------------------------------------
 * Coefficients with their defaults
 * ------------------------------------------------------------------------- */

// Entry i when present and non-zero, else the default.
static double nonZeroOr(const double *c, int n, int i, double dflt)
{
    return (i < n && c[i] != 0.0) ? c[i] : dflt;
}

// Entry i when present (zero included), else the default.
static double givenOr(const double *c, int n, int i, double dflt)
{
    return i < n ? c[i] : dflt;
}

// The pulse with its defaults filled in; the load and the breakpoint pass
// must see the same corners.
namespace {
struct Pulse {
    double v1, v2, td, tr, tf, pw, per;
};
} // namespace

static Pulse pulseOf(const double *c, int n, double step, double finalTime)
{
    Pulse p;
    p.v1 = c[0];
    p.v2 = c[1];
    p.td = givenOr(c, n, 2, 0.0);
    p.tr = nonZeroOr(c, n, 3, step);
    p.tf = nonZeroOr(c, n, 4, step);
    p.pw = nonZeroOr(c, n, 5, finalTime);
    p.per = nonZeroOr(c, n, 6, finalTime);
    return p;
}

/* ---------------------------------------------------------------------------
 * Values
 * ------------------------------------------------------------------------- */

static const double SINE_TWO_PI = 6.283185307179586;

// Whether the pulse's shape outlasts its period: a width of 0 lasting to the
// stop time, or a fall cut off by the period's end. The wave then jumps back
// to its first value where each period ends.
static bool outlastsPeriod(const Pulse &p)
{
    return p.per > 0.0 && p.tr + p.pw + p.tf > p.per;
}

// Where a time lies in the pulse's periods: tau, the time since the delay,
// within its period, and the start of that period (after the delay). A
// period's end belongs to the period it ends, the start of the next lying
// just after it: on it the wave keeps the value before a jump there. A time
// within a few roundings of a period's end is on it, as a breakpoint set
// there may land that far off. A zero period (no transient to default it
// from) does not wrap.
namespace {
struct InPeriod {
    double tau, base;
    bool atEnd; // on the end of a period
};
} // namespace

// Inlined: the load asks for the value at every iteration, and the call
// with its record returned cost as much as the rest of the value.
[[gnu::always_inline]] static inline InPeriod inPeriod(const Pulse &p, double t)
{
    double tau = t - p.td;
    if (!(p.per > 0.0) || tau <= 0.0) return {tau, 0.0, false};
    double periods = std::floor(tau / p.per);
    double base = p.per * periods;
    double within = tau - base;
    // Most times lie well inside their period; only those within a few
    // roundings of its start or end need the look at the end below.
    double rounding =
        4.0 * std::numeric_limits<double>::epsilon() * (std::fabs(t) + std::fabs(p.td));
    if (within > rounding && within < p.per - rounding) return {within, base, false};
    // Just past the end of a period (the delay's end is none): on that end.
    if (within <= rounding && periods >= 1.0) return {p.per, base - p.per, true};
    // Just before the end of its period: on it.
    if (within >= p.per - rounding) return {p.per, base, true};
    return {within, base, false};
}

static double pulseValue(const Pulse &p, double t)
{
    double tau = inPeriod(p, t).tau;
    if (tau <= 0.0 || tau >= p.tr + p.pw + p.tf) return p.v1;
    if (tau >= p.tr && tau <= p.tr + p.pw) return p.v2;
    if (tau > 0.0 && tau < p.tr) return p.v1 + (p.v2 - p.v1) / p.tr * tau;
    return p.v2 + (p.v1 - p.v2) * (tau - (p.tr + p.pw)) / p.tf;
}

static double sineValue(const double *c, int n, double t, double finalTime)
{
    double vo = c[0], va = c[1];
    double freq = nonZeroOr(c, n, 2, 1.0 / finalTime);
    double td = givenOr(c, n, 3, 0.0);
    double theta = givenOr(c, n, 4, 0.0);
    double tau = t - td;
    if (tau <= 0.0) return vo;
    return vo + va * std::sin(SINE_TWO_PI * freq * tau) * std::exp(-tau * theta);
}

// The exponential pulse with its defaults filled in; the load and the
// breakpoint pass must see the same corners.
namespace {
struct ExpWave {
    double v1, v2, td1, tau1, td2, tau2;
};
} // namespace

static ExpWave expOf(const double *c, int n, double step)
{
    ExpWave e;
    e.v1 = c[0];
    e.v2 = c[1];
    e.td1 = givenOr(c, n, 2, step);
    e.tau1 = nonZeroOr(c, n, 3, step);
    e.td2 = nonZeroOr(c, n, 4, e.td1 + step);
    e.tau2 = nonZeroOr(c, n, 5, step);
    return e;
}

static double expValue(const ExpWave &e, double t)
{
    if (t <= e.td1) return e.v1;
    double v = e.v1 + (e.v2 - e.v1) * (1.0 - std::exp(-(t - e.td1) / e.tau1));
    if (t <= e.td2) return v;
    return v + (e.v1 - e.v2) * (1.0 - std::exp(-(t - e.td2) / e.tau2));
}

static double sffmValue(const double *c, int n, double t, double finalTime, double twoPi)
{
    double vo = c[0], va = c[1];
    // At time 0 both phases are 0 whatever the frequencies; without a
    // transient the default frequencies are infinite and 0 * inf is no number.
    if (t == 0.0) return vo;
    double fc = nonZeroOr(c, n, 2, 1.0 / finalTime);
    double mdi = givenOr(c, n, 3, 0.0);
    double fs = nonZeroOr(c, n, 4, 1.0 / finalTime);
    return vo + va * std::sin(twoPi * fc * t + mdi * std::sin(twoPi * fs * t));
}

// The first of the pwl vector's n / 2 time points c[0], c[2], ... that is not
// before t, n / 2 when all are. The temperature pass refuses times that
// decrease, so the points are in order and a binary search finds what a
// scan from the first point would: a long pwl costs a few comparisons at
// each time point, not a walk over all its points.
static int pwlFirstNotBefore(const double *c, int n, double t)
{
    int lo = 0, hi = n / 2;
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (c[2 * mid] < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Value of a pwl vector at t: before its first time the first value; on a
// time point that point's value (the first of equal times); between two
// points the line between them; on or after the last time the vector's last
// number (the lone number of an odd count).
static double pwlValue(const double *c, int n, double t)
{
    if (t < c[0]) return c[1];
    int m = n / 2 - 1; // points that begin a segment
    int k = pwlFirstNotBefore(c, n, t);
    if (k < m && c[2 * k] == t) return c[2 * k + 1];
    int i = k - 1;
    if (i >= 0 && i < m && t < c[2 * i + 2]) {
        double t0 = c[2 * i], t1 = c[2 * i + 2];
        return c[2 * i + 1] + (t - t0) / (t1 - t0) * (c[2 * i + 3] - c[2 * i + 1]);
    }
    return c[n - 1];
}

double SRCwaveValue(int type, const double *c, int n, double t, double step, double finalTime,
                    double sffmTwoPi)
{
    switch (type) {
    case WAVE_PULSE: return pulseValue(pulseOf(c, n, step, finalTime), t);
    case WAVE_SINE: return sineValue(c, n, t, finalTime);
    case WAVE_EXP: return expValue(expOf(c, n, step), t);
    case WAVE_SFFM: return sffmValue(c, n, t, finalTime, sffmTwoPi);
    case WAVE_PWL: return pwlValue(c, n, t);
    default: return 0.0;
    }
}

double SRCvalue(const CKTcircuit *ckt, const SRCview &src, double sffmTwoPi, bool scaleBare)
{
    int mode = ckt->CKTmode;
    if ((mode & (MODE_DC_OP | MODE_DC_SWEEP)) && src.dcGiven) return src.dcValue * ckt->CKTsrcFact;
    // Source stepping scales every source of an operating point, that ahead
    // of a transient and a time function's value at 0 included: a source
    // left at full value would make the first step, meant to start from all
    // sources at 0, the very solve that failed. Outside the stepping the
    // factor is 1.
    const bool op = mode & (MODE_DC_OP | MODE_TRANSIENT_OP | MODE_DC_SWEEP);
    if (src.functionType == 0) return scaleBare || op ? src.dcValue * ckt->CKTsrcFact : src.dcValue;
    if (!op)
        return SRCwaveValue(src.functionType, src.coeffs, src.functionOrder, ckt->CKTtime,
                            ckt->CKTstep, ckt->CKTfinalTime, sffmTwoPi);
    return ckt->CKTsrcFact * SRCwaveValue(src.functionType, src.coeffs, src.functionOrder, 0.0,
                                          ckt->CKTstep, ckt->CKTfinalTime, sffmTwoPi);
}

/* ---------------------------------------------------------------------------
 * Breakpoints
 * ------------------------------------------------------------------------- */

// The pulse corner that follows an accepted point lying on a corner: 1 with
// its time in *at, or 0 when the point is no corner. *edge is the length of
// the rise or fall that the corner ends, infinity for one that ends a flat
// part (the delay, the width, the rest of the period), 0 for the jump that
// begins on the point. A period's end starts the next period, where the
// wave jumps when its shape outlasts the period: the point on the end keeps
// the value before, and the run restarts just after it, as after any jump.
// Such a shape's corners past the period's end give way to that end.
static int pulseCorner(const Pulse &p, double time, double *at, double *edge)
{
    InPeriod place = inPeriod(p, time);
    double tau = place.tau, base = place.base;
    const double flat = std::numeric_limits<double>::infinity();
    const bool outlasts = outlastsPeriod(p);
    if (place.atEnd) {
        base += p.per;
        tau = 0.0;
        if (outlasts) {
            *at = base + p.td + p.tr;
            *edge = 0.0;
            return 1;
        }
    }
    double tol = 1e-7 * p.pw;
    auto same = [&](double x) { return std::fabs(tau - x) <= tol; };
    // The corner after the one the point is on, with the edge it ends.
    auto follow = [&](double next, double length) {
        if (outlasts && next - p.td > p.per) next = p.td + p.per, length = flat;
        *at = base + next;
        *edge = length;
        return 1;
    };
    double end = p.tr + p.pw + p.tf;
    if (tau <= 0.0 || tau >= end) {
        if (same(0.0)) return follow(p.td + p.tr, p.tr);
        if (same(end)) return follow(p.td + p.per, flat);
        if (tau == -p.td) return follow(p.td, flat);
        if (same(p.per)) return follow(p.td + p.tr + p.per, p.tr);
        return 0;
    }
    if (tau >= p.tr && tau <= p.tr + p.pw) {
        if (same(p.tr)) return follow(p.td + p.tr + p.pw, flat);
        if (same(p.tr + p.pw)) return follow(p.td + end, p.tf);
        return 0;
    }
    if (tau > 0.0 && tau < p.tr) {
        if (same(0.0)) return follow(p.td + p.tr, p.tr);
        if (same(p.tr)) return follow(p.td + p.tr + p.pw, flat);
        return 0;
    }
    // The falling edge.
    if (same(p.tr + p.pw)) return follow(p.td + end, p.tf);
    if (same(end)) return follow(p.td + p.per, flat);
    return 0;
}

// The first corner of the pulse after the time: the corners of its period
// (start, end of rise, end of width, end of fall, as far as they lie inside
// the period) and the start of the next, written as the corner chain above
// writes them, so that a corner both reach is the same number. 0 when the
// pulse has no period to repeat in.
static int pulseNextCorner(const Pulse &p, double time, double *at)
{
    if (!(p.per > 0.0)) return 0;
    double tau = time - p.td;
    double base = tau >= p.per ? p.per * std::floor(tau / p.per) : 0.0;
    const double offsets[] = {0.0, p.tr, p.tr + p.pw, p.tr + p.pw + p.tf};
    const double corners[] = {p.td, p.td + p.tr, p.td + p.tr + p.pw, p.td + p.tr + p.pw + p.tf};
    bool found = false;
    double next = 0.0;
    for (int k = 0; k < 4; k++) {
        double c = base + corners[k];
        if (offsets[k] < p.per && c > time && (!found || c < next)) next = c, found = true;
    }
    double c = base + (p.td + p.per);
    if (c > time && (!found || c < next)) next = c, found = true;
    *at = next;
    return found ? 1 : 0;
}

// The first pwl time point after the time, 0 when none follows.
static int pwlNextPoint(const double *c, int n, double time, double *at)
{
    int k = pwlFirstNotBefore(c, n, time);
    while (k < n / 2 && !(c[2 * k] > time))
        k++;
    if (k >= n / 2) return 0;
    *at = c[2 * k];
    return 1;
}

// The end of the pwl segment that begins at the time: 1 with the next time
// point in *at when the time is a time point exactly and a point follows it
// (the next may repeat the time), else 0.
static int pwlSegmentEnd(const double *c, int n, double time, double *at)
{
    int k = pwlFirstNotBefore(c, n, time);
    if (!(k + 1 < n / 2 && c[2 * k] == time)) return 0;
    *at = c[2 * k + 2];
    return 1;
}

// Sets the breakpoint of the corner at `end` that ends an edge `length`
// long beginning at the accepted point; true in *jump when the edge is a
// jump. An edge no longer than the smallest step is one, whether a repeated
// pwl time or a pulse edge or pwl ramp that short: the table merges its end
// into the breakpoint reached, and the step after that breakpoint, a tenth
// of the step before (or of the gap to the next breakpoint), lets a fast
// circuit overshoot. The run instead restarts as after the steepest edge
// the table can hold: one ending two smallest steps later, the least
// distance it keeps from a breakpoint reached.
static int setEdgeEnd(CKTcircuit *ckt, double end, double length, bool *jump)
{
    *jump = length <= ckt->CKTopt.delmin;
    return CKTsetBreak(ckt, *jump ? ckt->CKTtime + 2.0 * ckt->CKTopt.delmin : end);
}

int SRCaccept(CKTcircuit *ckt, const SRCview &src)
{
    if (!(ckt->CKTmode & (MODE_TRANSIENT | MODE_TRANSIENT_OP))) return 0;
    const double *c = src.coeffs;
    int n = src.functionOrder;
    double at;
    // On a corner of its own the source schedules the next one (the chain).
    // Every other accepted point makes sure that its next corner is still in
    // the table: the table merges times closer than its smallest distance,
    // and a corner merged into another source's breakpoint (or dropped
    // beside one of its own) would end the chain, after which the source
    // would never be followed again. A corner already in the table is left
    // as it is.
    bool jump;
    if (src.functionType == WAVE_PULSE) {
        // After a jump the point the run restarts on finds the next corner.
        Pulse p = pulseOf(c, n, ckt->CKTstep, ckt->CKTfinalTime);
        double edge;
        if (ckt->CKTbreak && pulseCorner(p, ckt->CKTtime, &at, &edge))
            return setEdgeEnd(ckt, at, edge, &jump);
        if (pulseNextCorner(p, ckt->CKTtime, &at)) return CKTsetBreak(ckt, at);
        return 0;
    }
    if (src.functionType == WAVE_PWL) {
        // On a time point the segment from it begins an edge; after a jump
        // the first point past the jump's end follows too.
        double from = ckt->CKTtime;
        if (pwlSegmentEnd(c, n, from, &at)) {
            if (int error = setEdgeEnd(ckt, at, at - from, &jump)) return error;
            if (!jump) return 0;
            from = at;
        }
        if (pwlNextPoint(c, n, from, &at)) return CKTsetBreak(ckt, at);
    }
    if (src.functionType == WAVE_EXP) {
        // The rise and the fall start at corners too: without them a pulse
        // narrower than the step lay between two points and was never seen.
        ExpWave e = expOf(c, n, ckt->CKTstep);
        double first = std::min(e.td1, e.td2), second = std::max(e.td1, e.td2);
        if (first > ckt->CKTtime) return CKTsetBreak(ckt, first);
        if (second > ckt->CKTtime) return CKTsetBreak(ckt, second);
    }
    return 0;
}

// The wave is worked out on the time shifted by the pulse's delay. A delay
// that reaches so far before time 0 that the shifted times round by more
// than a hundredth of the pulse's shortest rise, width or fall moves its
// corners by a visible part of an edge (values off by more than the
// relative tolerance), and further back sets breakpoints behind the run; up
// to there the run gives the wave as it would unshifted.
constexpr double DELAY_ROUNDING = std::numeric_limits<double>::epsilon();

int SRCtranRefusal(const CKTcircuit *ckt, const SRCview &src, IFuid name, char *reason, int size)
{
    const double *c = src.coeffs;
    int n = src.functionOrder;
    if (src.functionType != WAVE_PULSE) return 0;
    const char *who = name ? name : "(null)";
    const auto room = static_cast<std::size_t>(size);
    Pulse p = pulseOf(c, n, ckt->CKTstep, ckt->CKTfinalTime);
    double rounding = -p.td * DELAY_ROUNDING, tolerance = std::min({p.tr, p.pw, p.tf}) / 100.0;
    if (p.td < 0.0 && !(rounding <= tolerance)) {
        NUMapart t = numbersApart(rounding, tolerance);
        std::snprintf(reason, room,
                      "%s: pulse delay td = %g s lies too far before time 0: the times shifted "
                      "by it round to %s s, more than a hundredth of its shortest rise, width "
                      "or fall (%s s)",
                      who, p.td, t.first, t.second);
        return 1;
    }
    // A period left out (or 0) is the stop time. Any period above 0 gives a
    // wave: the time wraps at its end whatever it cuts off of the rise, the
    // width or the fall, and the wave jumps back to its first value there.
    // One below 0 wraps nothing into a period and describes no pulse.
    if (!(p.per < 0.0)) return 0;
    std::snprintf(reason, room, "%s: pulse period %g s is negative", who, p.per);
    return 1;
}

/* ---------------------------------------------------------------------------
 * Parameters and queries
 * ------------------------------------------------------------------------- */

// Magnitude and phase from a vector of 0 to 2 values; missing ones keep what
// the caller put there. The count, or -1 for more than 2 values.
static int magPhase(const IFvalue *value, double *mag, double *phase)
{
    int n = value->v.numValue;
    if (n > 2) return -1;
    if (n >= 1) *mag = value->v.vec.rVec[0];
    if (n == 2) *phase = value->v.vec.rVec[1];
    return n < 0 ? 0 : n;
}

static int setFunction(const SRCview &src, int code, const IFvalue *value)
{
    if (value->v.numValue < 2) return ERR_BAD_PARAMETER;
    src.functionType = code;
    src.functionOrder = value->v.numValue;
    src.coeffs = value->v.vec.rVec;
    src.funcTGiven = 1;
    src.coeffsGiven = 1;
    return 0;
}

static int setDistortion(const SRCview &src, bool second, const IFvalue *value)
{
    double mag = 1.0, phase = 0.0;
    if (magPhase(value, &mag, &phase) < 0) return ERR_BAD_PARAMETER;
    src.dGiven = 1;
    if (second) {
        src.dF2given = 1;
        src.dF2mag = mag;
        src.dF2phase = phase;
    } else {
        src.dF1given = 1;
        src.dF1mag = mag;
        src.dF1phase = phase;
    }
    return 0;
}

SRCparm SRCparmOf(const IFparm *table, int count, int id)
{
    static const struct {
        const char *keyword;
        SRCparm which;
    } byKeyword[] = {
        {"dc", SRC_DC},
        {"ac", SRC_AC},
        {"acmag", SRC_AC_MAG},
        {"acphase", SRC_AC_PHASE},
        {"pulse", SRC_PULSE},
        {"sine", SRC_SINE},
        {"exp", SRC_EXP},
        {"pwl", SRC_PWL},
        {"sffm", SRC_SFFM},
        {"distof1", SRC_D_F1},
        {"distof2", SRC_D_F2},
        {"coeffs", SRC_COEFFS},
        {"function", SRC_FCN_TYPE},
        {"order", SRC_FCN_ORDER},
        {"acreal", SRC_AC_REAL},
        {"acimag", SRC_AC_IMAG},
    };
    for (int i = 0; i < count; i++) {
        if (table[i].id != id) continue;
        for (const auto &k : byKeyword)
            if (std::strcmp(table[i].keyword, k.keyword) == 0) return k.which;
        return SRC_NONE;
    }
    return SRC_NONE;
}

int SRCparam(const SRCview &src, SRCparm which, const IFvalue *value)
{
    switch (which) {
    case SRC_DC:
        src.dcValue = value->rValue;
        src.dcGiven = 1;
        return 0;
    case SRC_AC: {
        int n = magPhase(value, &src.acMag, &src.acPhase);
        if (n < 0) return ERR_BAD_PARAMETER;
        src.acGiven = 1;
        if (n >= 1) src.acMGiven = 1;
        if (n == 2) src.acPGiven = 1;
        return 0;
    }
    case SRC_AC_MAG:
        src.acMag = value->rValue;
        src.acGiven = 1;
        src.acMGiven = 1;
        return 0;
    case SRC_AC_PHASE:
        src.acPhase = value->rValue;
        src.acGiven = 1;
        src.acPGiven = 1;
        return 0;
    case SRC_PULSE: return setFunction(src, WAVE_PULSE, value);
    case SRC_SINE: return setFunction(src, WAVE_SINE, value);
    case SRC_EXP: return setFunction(src, WAVE_EXP, value);
    case SRC_PWL: return setFunction(src, WAVE_PWL, value);
    case SRC_SFFM: return setFunction(src, WAVE_SFFM, value);
    case SRC_D_F1: return setDistortion(src, false, value);
    case SRC_D_F2: return setDistortion(src, true, value);
    default: return ERR_BAD_PARAMETER;
    }
}

// A new vector of n reals copied from values.
static void newVector(IFvalue *value, const double *values, int n)
{
    value->v.numValue = n;
    value->v.vec.rVec = TMALLOC<double>(n > 0 ? static_cast<std::size_t>(n) : 0);
    for (int i = 0; i < n; i++)
        value->v.vec.rVec[i] = values[i];
}

int SRCask(const SRCview &src, SRCparm which, IFvalue *value)
{
    switch (which) {
    case SRC_DC: value->rValue = src.dcValue; return 0;
    case SRC_AC: {
        double pair[2] = {src.acMag, src.acPhase};
        newVector(value, pair, 2);
        return 0;
    }
    case SRC_AC_MAG: value->rValue = src.acMag; return 0;
    case SRC_AC_PHASE: value->rValue = src.acPhase; return 0;
    case SRC_PULSE:
    case SRC_SINE:
    case SRC_EXP:
    case SRC_PWL:
    case SRC_SFFM:
    case SRC_COEFFS: newVector(value, src.coeffs, src.functionOrder); return 0;
    case SRC_FCN_TYPE: value->iValue = src.functionType; return 0;
    case SRC_FCN_ORDER: value->iValue = src.functionOrder; return 0;
    case SRC_AC_REAL: value->rValue = src.acReal; return 0;
    case SRC_AC_IMAG: value->rValue = src.acImag; return 0;
    default: return ERR_BAD_PARAMETER;
    }
}

/* ---------------------------------------------------------------------------
 * Temperature pass
 * ------------------------------------------------------------------------- */

// Whether the time points of a pwl vector never decrease (equal times make
// a step); the lone last number of an odd count is no time.
static bool pwlTimesInOrder(const double *c, int n)
{
    for (int i = 0; i + 1 < n / 2; i++)
        if (!(c[2 * i + 2] >= c[2 * i])) return false;
    return true;
}

// The values a time function takes, 0 for one that takes any number (a
// pwl's pairs), and its keyword.
namespace {
struct WaveShape {
    int type;
    const char *keyword;
    int values;
};
const WaveShape waveShapes[] = {
    {WAVE_PULSE, "pulse", 7}, {WAVE_SINE, "sin", 5}, {WAVE_EXP, "exp", 6},
    {WAVE_SFFM, "sffm", 5},   {WAVE_PWL, "pwl", 0},
};
} // namespace

// Values past the last one a time function takes (a sixth value of a sine,
// say, meant as its phase) are ignored: say so, once per source, so that a
// wave that differs from what was meant does not pass unnoticed.
static void noteIgnoredValues(const SRCview &src, IFuid *names)
{
    for (const WaveShape &w : waveShapes) {
        if (w.type != src.functionType || w.values == 0 || src.functionOrder <= w.values) continue;
        char text[128];
        std::snprintf(text, sizeof text, "%%s: %s takes %d values, %d more ignored", w.keyword,
                      w.values, src.functionOrder - w.values);
        SPfrontEnd->IFerror(SEVERITY_WARNING, text, names);
    }
}

int SRCtemp(const SRCview &src, IFuid name, const char *noDcWithFunction, const char *noValue)
{
    IFuid names[1] = {name};
    // Time points that go back would ask the transient for a breakpoint in
    // its past: refuse the source before any analysis runs.
    if (src.functionType == WAVE_PWL && !pwlTimesInOrder(src.coeffs, src.functionOrder)) {
        SPfrontEnd->IFerror(SEVERITY_FATAL, "%s: pwl time points must not decrease", names);
        return ERR_PARAMETER_VALUE;
    }
    noteIgnoredValues(src, names);
    if (src.acGiven && !src.acMGiven) src.acMag = 1.0;
    if (src.acGiven && !src.acPGiven) src.acPhase = 0.0;
    if (!src.dcGiven)
        SPfrontEnd->IFerror(SEVERITY_WARNING, src.funcTGiven ? noDcWithFunction : noValue, names);
    double radians = src.acPhase * 0.017453292519943295;
    src.acReal = src.acMag * std::cos(radians);
    src.acImag = src.acMag * std::sin(radians);
    return 0;
}
