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
        model->goff = ckt->CKTgmin;
        model->roff =
            ckt->CKTgmin > 0.0 ? 1.0 / ckt->CKTgmin : std::numeric_limits<double>::infinity();
    }
}

void DEVswitchInitial(DEVswitchInst *sw, bool on, const IFvalue *value)
{
    if (value->iValue) sw->initOn = on;
}

int DEVswitchSetup(SMPmatrix *matrix, DEVswitchInst *sw, int pos, int neg, int *stateSlot,
                   int *states)
{
    int error = DEVmakeElts(matrix, {{&sw->posPosPtr, pos, pos},
                                     {&sw->posNegPtr, pos, neg},
                                     {&sw->negPosPtr, neg, pos},
                                     {&sw->negNegPtr, neg, neg}});
    if (error) return error;
    *stateSlot = *states;
    *states += 1;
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

} // namespace

void DEVswitchLoad(CKTcircuit *ckt, GENinstance *inst, DEVswitchInst *sw,
                   const DEVswitchModel *model, double control)
{
    double *now = &ckt->CKTstates[0][inst->GENstate];
    const int mode = ckt->CKTmode;
    double s = *now;
    if (mode & (INIT_JUNCTION | INIT_FIX)) {
        s = sw->initOn ? 1.0 : 0.0;
        *now = s;
    } else if (mode & INIT_SMALL_SIGNAL) {
        s = *now;
    } else if (mode & INIT_FLOAT) {
        // A toggle within the iterations of a point asks for one more.
        double old = *now;
        s = decide(model, control, old);
        *now = s;
        if (s != old) DEVnonconverged(ckt, inst);
    } else if (mode & (INIT_TRANSIENT | INIT_PREDICT)) {
        // A new point starts from the state of the last accepted one.
        s = decide(model, control, ckt->CKTstates[1][inst->GENstate]);
        *now = s != 0.0 ? 1.0 : 0.0;
    }
    sw->cond = s != 0.0 ? model->gon : model->goff;
    stamp(sw, sw->cond);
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
