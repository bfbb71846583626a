// Charge integration one charge at a time: the step of a time point's method
// and order, for loads that form their companions in their own loops.
#pragma once

#include "ckt.h"

// The kinds of step: the trapezoidal rule of order 1 or 2, or Gear's
// formulas of orders 1 to 6.
enum NIstepKind { NI_TRAP1, NI_TRAP2, NI_GEAR };

// What a step reads: the state vectors and the coefficients, read once from
// the circuit, as the stores of a step go to states only.
struct NIstep {
    NIstepKind kind;
    int order;
    double *s0;
    const double *const *states;
    double ag[7];
};

// Fills *step for the circuit's method and order. Answers 0, or the error
// of an unknown method or an order it does not have.
int NIstepOf(CKTcircuit *ckt, NIstep *step);

// Integrates the charge in state slot q: stores its current in slot q + 1
// and answers the companion's current source less the conductance's part,
// the current less ag0 times the charge. Its conductance is ag0 times the
// capacitance. s1 is s.states[1], which a caller integrating many charges
// reads once: a store to a state could otherwise reach the table of states.
template <NIstepKind Kind> inline double NIstepCharge(const NIstep &s, const double *s1, int q)
{
    double *const s0 = s.s0;
    const double ag0 = s.ag[0];
    if constexpr (Kind == NI_TRAP1) {
        double q0 = s0[q];
        double i0 = ag0 * q0 + s.ag[1] * s1[q];
        s0[q + 1] = i0;
        return i0 - ag0 * q0;
    } else if constexpr (Kind == NI_TRAP2) {
        double q0 = s0[q];
        double i0 = -s1[q + 1] * s.ag[1] + ag0 * (q0 - s1[q]);
        s0[q + 1] = i0;
        return i0 - ag0 * q0;
    } else {
        double sum = 0.0;
        for (int k = s.order; k >= 0; k--)
            sum += s.ag[k] * s.states[k][q];
        s0[q + 1] = sum;
        return sum - ag0 * s0[q];
    }
}

template <NIstepKind Kind> inline double NIstepCharge(const NIstep &s, int q)
{
    return NIstepCharge<Kind>(s, s.states[1], q);
}
