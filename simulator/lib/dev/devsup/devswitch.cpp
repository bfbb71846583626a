// Ideal switches: the model parameters, the state with hysteresis and the
// conductance stamps that the voltage- and current-controlled switch share.
#include "devswitch.h"
#include "devshare.h"

#include <cmath>
#include <limits>

int DEVswitchModParam(int id, IFvalue *value, DEVswitchModel *model)
{
    double x = value->rValue;
    switch (id) {
    case DEV_SW_MOD_TYPE: return 0;
    case DEV_SW_MOD_RON:
        if (x == 0.0) return ERR_PARAMETER_VALUE;
        model->ron = x;
        model->gon = 1.0 / x;
        model->given |= DEV_SW_RON_GIVEN;
        return 0;
    case DEV_SW_MOD_ROFF:
        if (x == 0.0) return ERR_PARAMETER_VALUE;
        model->roff = x;
        model->goff = 1.0 / x;
        model->given |= DEV_SW_ROFF_GIVEN;
        return 0;
    case DEV_SW_MOD_THRESHOLD:
        model->threshold = x;
        model->given |= DEV_SW_THRESHOLD_GIVEN;
        return 0;
    case DEV_SW_MOD_HYSTERESIS:
        model->hysteresis = std::fabs(x);
        model->given |= DEV_SW_HYSTERESIS_GIVEN;
        return 0;
    default: return ERR_BAD_PARAMETER;
    }
}

int DEVswitchModAsk(int id, IFvalue *value, const DEVswitchModel *model)
{
    switch (id) {
    case DEV_SW_MOD_RON: value->rValue = model->ron; return 0;
    case DEV_SW_MOD_ROFF: value->rValue = model->roff; return 0;
    case DEV_SW_MOD_THRESHOLD: value->rValue = model->threshold; return 0;
    case DEV_SW_MOD_HYSTERESIS: value->rValue = model->hysteresis; return 0;
    case DEV_SW_MOD_GON: value->rValue = model->gon; return 0;
    case DEV_SW_MOD_GOFF: value->rValue = model->goff; return 0;
    default: return ERR_BAD_PARAMETER;
    }
}

void DEVswitchDefaults(DEVswitchModel *model, const CKTcircuit *ckt)
{
    if (!(model->given & DEV_SW_THRESHOLD_GIVEN)) model->threshold = 0.0;
    if (!(model->given & DEV_SW_HYSTERESIS_GIVEN)) model->hysteresis = 0.0;
    if (!(model->given & DEV_SW_RON_GIVEN)) {
        model->ron = 1.0;
        model->gon = 1.0;
    }
    if (!(model->given & DEV_SW_ROFF_GIVEN)) {
        // Off is the circuit's conductance floor; a floor of 0 is an open.
        model->goff = ckt->CKTopt.gmin;
        model->roff = ckt->CKTopt.gmin > 0.0 ? 1.0 / ckt->CKTopt.gmin
                                             : std::numeric_limits<double>::infinity();
    }
}

void DEVswitchInitial(DEVswitchInst *sw, bool on, const IFvalue *value)
{
    if (value->iValue) sw->initOn = on;
}

namespace {

// The state slots of an instance, from its GENstate on.
enum : int {
    SLOT_STATE = 0,    // 1.0 on, 0.0 off
    SLOT_CONTROL = 1,  // the control the last load read
    SLOT_CROSSING = 2, // where in the step a crossing was held off, else NO_CROSSING
    SLOTS = 3,
};
constexpr double NO_CROSSING = -1.0;

} // namespace

int DEVswitchSetup(SMPmatrix *matrix, DEVswitchInst *sw, int pos, int neg, int *stateSlot,
                   int *states)
{
    int error = DEVmakeElts(matrix, {{&sw->posPosPtr, pos, pos},
                                     {&sw->posNegPtr, pos, neg},
                                     {&sw->negPosPtr, neg, pos},
                                     {&sw->negNegPtr, neg, neg}});
    if (error) return error;
    *stateSlot = *states;
    *states += SLOTS;
    return 0;
}

namespace {

// On above the upper threshold, off below the lower one; on a threshold
// or between them the previous state stays.
double decide(const DEVswitchModel *model, double control, double old)
{
    if (control > model->threshold + model->hysteresis) return 1.0;
    if (control < model->threshold - model->hysteresis) return 0.0;
    return old;
}

void stamp(DEVswitchInst *sw, double g)
{
    *sw->posPosPtr += g;
    *sw->posNegPtr -= g;
    *sw->negPosPtr -= g;
    *sw->negNegPtr += g;
}

// A change of state in a transient step. The conductance of the state a
// point is solved with holds for the whole step before it (the integration
// knows the circuit only at the step's ends), so a state changed where the
// control crosses a threshold inside a step would act from the step's
// start: a switch that discharges its own capacitor would discharge it
// through the whole step and far past its other threshold. A transient
// point therefore keeps one state through its iterations: that of the last
// accepted point, changed only when the control there already lay beyond a
// threshold. A crossing inside the step is noted with its place in the
// step, interpolated on the line between the control at the last accepted
// point and the control now; DEVswitchTrunc cuts the step to end just
// past it, the point that ends there is a breakpoint (DEVswitchAccept), and
// the next step starts with the new state and the first order, as after a
// source's corner.

double transientState(CKTcircuit *ckt, GENinstance *inst, const DEVswitchModel *model,
                      double control)
{
    double *now = &ckt->CKTstates[0][inst->GENstate];
    const double *last = &ckt->CKTstates[1][inst->GENstate];
    // The control of the accepted point, not that of the last solution,
    // which after a rejected step is the rejected one's.
    double s = decide(model, last[SLOT_CONTROL], last[SLOT_STATE]);
    if (decide(model, control, s) != s) {
        double level =
            s != 0.0 ? model->threshold - model->hysteresis : model->threshold + model->hysteresis;
        now[SLOT_CROSSING] = DEVcrossingPlace(level, last[SLOT_CONTROL], control);
    }
    return s;
}

} // namespace

void DEVswitchLoad(CKTcircuit *ckt, GENinstance *inst, DEVswitchInst *sw,
                   const DEVswitchModel *model, double control)
{
    double *now = &ckt->CKTstates[0][inst->GENstate];
    const int mode = ckt->CKTmode;
    double s = *now;
    now[SLOT_CROSSING] = NO_CROSSING;
    if (mode & (INIT_JUNCTION | INIT_FIX)) {
        s = sw->initOn ? 1.0 : 0.0;
    } else if (mode & INIT_SMALL_SIGNAL) {
        s = *now;
    } else if (mode & MODE_TRANSIENT) {
        s = transientState(ckt, inst, model, control);
    } else if (mode & INIT_FLOAT) {
        // A toggle within the iterations of a point asks for one more.
        double old = *now;
        s = decide(model, control, old);
        if (s != old) DEVnonconverged(ckt, inst);
    } else if (mode & (INIT_TRANSIENT | INIT_PREDICT)) {
        // A new point starts from the state of the last accepted one.
        s = decide(model, control, ckt->CKTstates[1][inst->GENstate]);
    }
    now[SLOT_STATE] = s != 0.0 ? 1.0 : 0.0;
    now[SLOT_CONTROL] = control;
    sw->cond = s != 0.0 ? model->gon : model->goff;
    stamp(sw, sw->cond);
}

void DEVswitchTrunc(CKTcircuit *ckt, const GENinstance *inst, DEVswitchInst *sw, double *timeStep)
{
    DEVlandingCut(ckt, &sw->landing, ckt->CKTstates[0][inst->GENstate + SLOT_CROSSING], timeStep);
}

int DEVswitchAccept(CKTcircuit *ckt, const GENinstance *inst)
{
    if (!(ckt->CKTmode & MODE_TRANSIENT)) return 0;
    if (ckt->CKTstates[0][inst->GENstate + SLOT_CROSSING] < 0.0) return 0;
    return DEVlandingBreak(ckt);
}

double DEVswitchStateConductance(const CKTcircuit *ckt, const GENinstance *inst,
                                 const DEVswitchModel *model)
{
    return static_cast<int>(ckt->CKTstates[0][inst->GENstate]) != 0 ? model->gon : model->goff;
}

void DEVswitchAcLoad(CKTcircuit *ckt, GENinstance *inst, DEVswitchInst *sw,
                     const DEVswitchModel *model)
{
    stamp(sw, DEVswitchStateConductance(ckt, inst, model));
}

double DEVswitchAskIV(const CKTcircuit *ckt, const DEVswitchInst *sw, int pos, int neg, bool power)
{
    double v = ckt->CKTrhsOld[pos] - ckt->CKTrhsOld[neg];
    return power ? sw->cond * v * v : v * sw->cond;
}
