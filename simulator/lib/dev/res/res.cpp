// Linear resistor: parameters, set-up, temperature law and the stamps of a
// conductance in DC, transient, AC and pole-zero loads.
#include "resdefs.h"

#include <cmath>

#include "devshare.h"
#include "frontend.h"

// ---------------------------------------------------------------------------
// Descriptor
// ---------------------------------------------------------------------------

namespace {

// Implements the resistor as one conductance per instance, worked out ahead of the loads.
// Parameters are stored with a flag for each given value; set-up then makes an array of matrix
// stamps per model, the temperature pass fills in missing values and writes each conductance to
// its stamp, and the loads only walk that array. The array runs in the order of the instance list,
// which is how the temperature pass pairs the two. Queries and noise work the conductance out
// again from the instance instead of reading the stamp. Temperatures are held in kelvin and
// converted where parameters are set or asked.
constexpr int REAL_IO = PARM_REAL | PARM_ASK | PARM_SET;

// The rows for i and p can be asked but not set, since RESask derives them from the solution, and
// sens_resist can be set but not asked. Each id with PARM_SET needs a case in RESparam.
IFparm RESpTable[] = {
    {"resistance", RES_RESIST, REAL_IO | PARM_PRINCIPAL, nullptr},
    {"temp", RES_TEMP, REAL_IO | PARM_SECONDARY, nullptr},
    {"l", RES_LENGTH, REAL_IO | PARM_SECONDARY, nullptr},
    {"w", RES_WIDTH, REAL_IO | PARM_SECONDARY, nullptr},
    {"sens_resist", RES_RESIST_SENS, PARM_FLAG | PARM_SET, nullptr},
    {"i", RES_CURRENT, PARM_REAL | PARM_ASK, nullptr},
    {"p", RES_POWER, PARM_REAL | PARM_ASK, nullptr},
    DEV_SENS_QUERY_ROWS,
};

IFparm RESmPTable[] = {
    {"rsh", RES_MOD_RSH, REAL_IO, nullptr},
    {"narrow", RES_MOD_NARROW, REAL_IO, nullptr},
    {"tc1", RES_MOD_TC1, REAL_IO, nullptr},
    {"tc2", RES_MOD_TC2, REAL_IO, nullptr},
    {"defw", RES_MOD_DEFWIDTH, REAL_IO, nullptr},
    {"tnom", RES_MOD_TNOM, REAL_IO | PARM_SECONDARY, nullptr},
    {"r", RES_MOD_R, PARM_FLAG | PARM_SET, nullptr},
};

const char *RESnames[] = {"R+", "R-"};
int RESnSize = 2;
int RESpTSize = static_cast<int>(sizeof RESpTable / sizeof RESpTable[0]);
int RESmPTSize = static_cast<int>(sizeof RESmPTable / sizeof RESmPTable[0]);
int RESiSize = static_cast<int>(sizeof(RESinstance));
int RESmSize = static_cast<int>(sizeof(RESmodel));

// The same set-up serves the ordinary and the pole-zero analysis, so RESsetup has to cope with
// being called again on models that already hold stamps. Terminal count and name count share
// RESnSize because each terminal has one name.
ZIROVdev RESinfo = {
    .DEVpublic = {.name = "Resistor",
                  .description = "Simple linear resistor",
                  .terms = &RESnSize,
                  .numNames = &RESnSize,
                  .termNames = RESnames,
                  .numInstanceParms = &RESpTSize,
                  .instanceParms = RESpTable,
                  .numModelParms = &RESmPTSize,
                  .modelParms = RESmPTable,
                  .flags = 0},
    .DEVparam = RESparam,
    .DEVmodParam = RESmParam,
    .DEVload = RESload,
    .DEVsetup = RESsetup,
    .DEVunsetup = RESunsetup,
    .DEVpzSetup = RESsetup,
    .DEVtemperature = REStemp,
    .DEVacLoad = RESload, // the conductance is real at every frequency
    .DEVdestroy = RESdestroy,
    .DEVask = RESask,
    .DEVmodAsk = RESmodAsk,
    .DEVpzLoad = RESpzLoad,
    .DEVnoise = RESnoise,
    .DEVinstSize = &RESiSize,
    .DEVmodSize = &RESmSize,
};

RESinstance *asInstance(GENinstance *inst)
{
    return reinterpret_cast<RESinstance *>(inst);
}

RESmodel *asModel(GENmodel *model)
{
    return reinterpret_cast<RESmodel *>(model);
}

// The stamps and the noise states follow the instance list as set-up found it.
void freeStamps(RESmodel *model)
{
    // Both arrays go together because both are indexed by position in the instance list. RESnoise
    // takes a null state pointer as the sign to allocate again, and RESsetup grows the stamps from
    // a null pointer and a count of 0.
    FREE(model->RESstamps);
    FREE(model->RESnoiseStates);
    model->RESstampCount = 0;
}

// The instance's record of given sizes, made on first use, when it takes
// over the resistance (null when memory ran out).
RESsizes *sizesOf(RESinstance *here)
{
    // RES_SIZED tells which place holds the resistance. The value is copied before the pointer and
    // the flag are stored, so resistanceOf gives the same number before and after the move. If the
    // allocation fails the instance is left as it was.
    if (here->RESgiven & RES_SIZED) return here->RESsized;
    auto *sizes = TMALLOC<RESsizes>(1);
    if (!sizes) return nullptr;
    sizes->resistance = here->RESresistance;
    here->RESsized = sizes;
    here->RESgiven |= RES_SIZED;
    return sizes;
}

double &resistanceOf(RESinstance *here)
{
    // Returns a reference, so that RESparam and REStemp write to the place later reads will use.
    // Going to RESresistance directly would miss the live value once the instance has a sizes
    // record.
    return here->RESgiven & RES_SIZED ? here->RESsized->resistance : here->RESresistance;
}

// Temperature, width and length as given, else their defaults: the circuit's
// temperature, the model's default width and no length.
double temperatureOf(const RESinstance *here, const CKTcircuit *ckt)
{
    // The given flag is tested before RESsized is followed. RESparam sets this flag only after
    // sizesOf has succeeded, so a set flag means that the record exists; the width and length
    // below rely on the same rule.
    return here->RESgiven & RES_TEMP_GIVEN ? here->RESsized->temperature : ckt->CKTopt.temp;
}

double widthOf(const RESinstance *here)
{
    return here->RESgiven & RES_WIDTH_GIVEN ? here->RESsized->width : here->RESmodPtr->RESdefWidth;
}

double lengthOf(const RESinstance *here)
{
    return here->RESgiven & RES_LENGTH_GIVEN ? here->RESsized->length : 0;
}

// The conductance at the instance's temperature, as the temperature pass
// gives it to the stamps.
double conductanceOf(RESinstance *here, const CKTcircuit *ckt)
{
    const RESmodel *model = here->RESmodPtr;
    double dt = temperatureOf(here, ckt) - model->RESnomTemp;
    // With tc1 0.004, tc2 0.00001 and an instance 50 degrees above nominal, the factor is 1 + 0.2
    // + 0.025 = 1.225. A resistance of 1000 then acts as 1225, a conductance of about 0.000816. A
    // zero product is not caught here: REStemp tests the result.
    double factor = 1 + model->REStc1 * dt + model->REStc2 * dt * dt;
    return 1.0 / (resistanceOf(here) * factor);
}

} // namespace

extern const DEVdescriptor RESdesc = {
    .slot = 17,
    .dev = &RESinfo,
    .card = {'r', DEV_CARD_VALUE_MODEL, "resistance"},
    .modelTypes = {{"r"}},
};

// ---------------------------------------------------------------------------
// Parameters
// ---------------------------------------------------------------------------

int RESparam(int id, IFvalue *value, GENinstance *inst, IFvalue *)
{
    RESinstance *here = asInstance(inst);
    switch (id) {
    case RES_RESIST:
        // Works in either order with w, l and temp: a value set first is carried into the sizes
        // record, and one set later goes straight there.
        resistanceOf(here) = value->rValue;
        here->RESgiven |= RES_RESIST_GIVEN;
        break;
    case RES_WIDTH:
    case RES_LENGTH:
    case RES_TEMP: {
        RESsizes *sizes = sizesOf(here);
        if (!sizes) return ERR_NO_MEMORY;
        if (id == RES_WIDTH) {
            sizes->width = value->rValue;
            here->RESgiven |= RES_WIDTH_GIVEN;
        } else if (id == RES_LENGTH) {
            sizes->length = value->rValue;
            here->RESgiven |= RES_LENGTH_GIVEN;
        } else {
            // Input is in degrees Celsius, so 27 is stored as 300.15. RESask takes the same 273.15
            // off again.
            sizes->temperature = value->rValue + 273.15;
            here->RESgiven |= RES_TEMP_GIVEN;
        }
        break;
    }
    case RES_RESIST_SENS: {
        RESsizes *sizes = sizesOf(here);
        if (!sizes) return ERR_NO_MEMORY;
        sizes->sensParm = value->iValue;
        break;
    }
    default: return ERR_BAD_PARAMETER;
    }
    return 0;
}

int RESmParam(int id, IFvalue *value, GENmodel *inModel)
{
    RESmodel *model = asModel(inModel);
    switch (id) {
    case RES_MOD_TC1:
        model->REStc1 = value->rValue;
        model->RESmodGiven |= RES_TC1_GIVEN;
        break;
    case RES_MOD_TC2:
        model->REStc2 = value->rValue;
        model->RESmodGiven |= RES_TC2_GIVEN;
        break;
    case RES_MOD_RSH:
        model->RESsheetRes = value->rValue;
        model->RESmodGiven |= RES_SHEETRES_GIVEN;
        break;
    case RES_MOD_DEFWIDTH:
        model->RESdefWidth = value->rValue;
        model->RESmodGiven |= RES_DEFWIDTH_GIVEN;
        break;
    case RES_MOD_NARROW:
        model->RESnarrow = value->rValue;
        model->RESmodGiven |= RES_NARROW_GIVEN;
        break;
    case RES_MOD_TNOM:
        model->RESnomTemp = value->rValue + 273.15;
        model->RESmodGiven |= RES_TNOM_GIVEN;
        break;
    // Accepted so that the word r on a model card is no error; there is nothing to store.
    case RES_MOD_R: break; // the model type word
    default: return ERR_BAD_PARAMETER;
    }
    return 0;
}

int RESask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, IFvalue *)
{
    RESinstance *here = asInstance(inst);
    switch (id) {
    case RES_RESIST: value->rValue = resistanceOf(here); break;
    case RES_WIDTH: value->rValue = widthOf(here); break;
    case RES_LENGTH: value->rValue = lengthOf(here); break;
    // A temperature that was not given is answered with the circuit's, just as an absent width is
    // answered with the model's default.
    case RES_TEMP: value->rValue = temperatureOf(here, ckt) - 273.15; break;
    case RES_CURRENT:
    case RES_POWER: {
        // An AC analysis's solution is complex, and so is the current: its
        // real part stands where a real answer does. A complex power would
        // need a convention of its own, so there is none.
        if (ckt->CKTcurrentAnalysis & RUNNING_AC) {
            if (id == RES_POWER) return ERR_ASK_POWER;
            value->cValue = {0.0, 0.0};
            if (!ckt->CKTrhsOld || !ckt->CKTirhsOld) break;
            double g = conductanceOf(here, ckt);
            int p = here->RESposNode, n = here->RESnegNode;
            value->cValue = {(ckt->CKTrhsOld[p] - ckt->CKTrhsOld[n]) * g,
                             (ckt->CKTirhsOld[p] - ckt->CKTirhsOld[n]) * g};
            break;
        }
        // Before a solution there is no voltage, and perhaps no conductance.
        value->rValue = 0;
        if (!ckt->CKTrhsOld) break;
        // Voltage is taken from the positive to the negative node, so current is positive when it
        // enters at R+. With 2 V across a conductance of 0.001 the current is 0.002 and the power
        // 2 * 2 * 0.001 = 0.004.
        double v = ckt->CKTrhsOld[here->RESposNode] - ckt->CKTrhsOld[here->RESnegNode];
        double g = conductanceOf(here, ckt);
        value->rValue = id == RES_CURRENT ? v * g : v * v * g;
        break;
    }
    default:
        if (!DEVsensQuery(id)) return ERR_BAD_PARAMETER;
    }
    return 0;
}

int RESmodAsk(CKTcircuit *, GENmodel *inModel, int id, IFvalue *value)
{
    RESmodel *model = asModel(inModel);
    switch (id) {
    case RES_MOD_TC1: value->rValue = model->REStc1; break;
    case RES_MOD_TC2: value->rValue = model->REStc2; break;
    case RES_MOD_RSH: value->rValue = model->RESsheetRes; break;
    case RES_MOD_DEFWIDTH: value->rValue = model->RESdefWidth; break;
    case RES_MOD_NARROW: value->rValue = model->RESnarrow; break;
    // Until REStemp has run, a nominal temperature that was not given has not yet been filled in
    // from the circuit's options.
    case RES_MOD_TNOM: value->rValue = model->RESnomTemp - 273.15; break;
    default: return ERR_BAD_PARAMETER;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Set-up, temperature and load
// ---------------------------------------------------------------------------

int RESsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *)
{
    for (RESmodel *model = asModel(models); model; model = model->RESnextModel) {
        // Old stamps are dropped first, so a repeated set-up starts from an empty array. The noise
        // states go too and are made again for the list as it now stands.
        freeStamps(model);
        int room = 0;
        for (RESinstance *here = model->RESinstances; here; here = here->RESnextInstance) {
            if (model->RESstampCount == room) {
                // Room grows 0, 16, 48, 112 and so on, which keeps the number of reallocations
                // small for a model with many resistors. Since the array may move, st is taken
                // from the base pointer afresh for each instance.
                room = 2 * room + 16;
                model->RESstamps = static_cast<RESstamp *>(
                    trealloc(model->RESstamps, sizeof(RESstamp) * static_cast<std::size_t>(room)));
            }
            RESstamp *st = model->RESstamps + model->RESstampCount;
            int p = here->RESposNode, n = here->RESnegNode;
            int error = SMPmakeEltRef(matrix, p, p, &st->posPos);
            if (!error) error = SMPmakeEltRef(matrix, n, n, &st->negNeg);
            if (!error) error = SMPmakeEltRef(matrix, p, n, &st->posNeg);
            if (!error) error = SMPmakeEltRef(matrix, n, p, &st->negPos);
            if (error) return error;
            // The pole-zero set-up makes the stamps again after the
            // temperature pass, which sets them at a run's set-up.
            st->g = conductanceOf(here, ckt);
            // Counted only after all four elements exist, so that on an early error return the
            // count covers complete stamps alone.
            model->RESstampCount++;
        }
    }
    return 0;
}

// The stamps point into the matrix: they go with it.
int RESunsetup(GENmodel *models, CKTcircuit *)
{
    for (RESmodel *model = asModel(models); model; model = model->RESnextModel)
        freeStamps(model);
    return 0;
}

void RESdestroy(GENmodel **head)
{
    // The stamps and sizes records hang off the models and instances, so they are released while
    // the list can still be walked; DEVdestroyList comes last. RESunsetup does not use its circuit
    // argument, hence the null.
    RESunsetup(*head, nullptr);
    for (RESmodel *model = asModel(*head); model; model = model->RESnextModel)
        for (RESinstance *here = model->RESinstances; here; here = here->RESnextInstance)
            if (here->RESgiven & RES_SIZED) FREE(here->RESsized);
    DEVdestroyList(head);
}

int REStemp(GENmodel *models, CKTcircuit *ckt)
{
    for (RESmodel *model = asModel(models); model; model = model->RESnextModel) {
        // Defaults are written without setting their given flags, so every pass applies them
        // afresh. A nominal temperature that was not given therefore follows a change in the
        // circuit's option. They have to be in place before the loop below, which uses them for
        // the resistance and the conductance.
        int mg = model->RESmodGiven;
        if (!(mg & RES_TNOM_GIVEN)) model->RESnomTemp = ckt->CKTopt.nomTemp;
        if (!(mg & RES_SHEETRES_GIVEN)) model->RESsheetRes = 0;
        if (!(mg & RES_DEFWIDTH_GIVEN)) model->RESdefWidth = 1e-5;
        if (!(mg & RES_TC1_GIVEN)) model->REStc1 = 0;
        if (!(mg & RES_TC2_GIVEN)) model->REStc2 = 0;
        if (!(mg & RES_NARROW_GIVEN)) model->RESnarrow = 0;

        RESstamp *st = model->RESstamps;
        for (RESinstance *here = model->RESinstances; here; here = here->RESnextInstance) {
            int g = here->RESgiven;
            // A resistance of 0 would stamp an infinite conductance: it is
            // taken as no value, with the same rule and message.
            double &resistance = resistanceOf(here);
            if (!(g & RES_RESIST_GIVEN) || resistance == 0) {
                if ((mg & RES_SHEETRES_GIVEN) && model->RESsheetRes != 0 && lengthOf(here) != 0) {
                    // The narrowing is taken off both length and width. With rsh 50, l 20u, w 2u
                    // and narrow 0.5u this gives 50 * 19.5 / 1.5 = 650. The given flag stays
                    // clear, so a resistance that was not given is worked out again on the next
                    // pass.
                    resistance = model->RESsheetRes * (lengthOf(here) - model->RESnarrow) /
                                 (widthOf(here) - model->RESnarrow);
                } else {
                    IFuid names[1] = {here->RESname};
                    SPfrontEnd->IFerror(SEVERITY_WARNING, "%s: resistance=0, set to 1000", names);
                    resistance = 1000;
                }
            }
            double conductance = conductanceOf(here, ckt);
            // Catches what the test for 0 above cannot see: a temperature factor of 0, or a length
            // equal to the narrowing, gives an infinite conductance, and not-a-number input
            // carries through to here. Stopping now keeps such values out of the matrix.
            if (!std::isfinite(conductance)) {
                IFuid names[1] = {here->RESname};
                SPfrontEnd->IFerror(
                    SEVERITY_FATAL,
                    "%s: the resistance is zero or not a number at this temperature", names);
                return ERR_PARAMETER_VALUE;
            }
            // Stamps and instances advance together, which holds because RESsetup filled the array
            // in list order. The bounds test lets the pass run when there are no stamps, or fewer
            // than instances; the resistance is still settled then.
            if (st && st < model->RESstamps + model->RESstampCount) (st++)->g = conductance;
        }
    }
    return 0;
}

int RESload(GENmodel *models, CKTcircuit *)
{
    for (RESmodel *model = asModel(models); model; model = model->RESnextModel) {
        // Reads nothing but the stamps, so a changed resistance or temperature has no effect on
        // the matrix until REStemp or RESsetup has renewed g. A model without instances has a
        // count of 0 and the loop does not run.
        const RESstamp *end = model->RESstamps + model->RESstampCount;
        for (const RESstamp *st = model->RESstamps; st < end; st++)
            DEVstampConductance(SMPeltOf(st->posPos), SMPeltOf(st->negNeg), SMPeltOf(st->posNeg),
                                SMPeltOf(st->negPos), st->g);
    }
    return 0;
}

// The same four real stamps at every complex frequency.
int RESpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *)
{
    return RESload(models, ckt);
}

// ---------------------------------------------------------------------------
// Noise: the thermal noise of the conductance
// ---------------------------------------------------------------------------

int RESnoise(int mode, int operation, GENmodel *models, CKTcircuit *ckt, Ndata *data,
             double *outNoise)
{
    for (RESmodel *model = asModel(models); model; model = model->RESnextModel) {
        // States are allocated on the first call after a set-up and kept between calls, so that
        // each resistor finds its own again by its position in the list. They last until
        // freeStamps releases them.
        if (!model->RESnoiseStates) {
            int count = 0;
            for (RESinstance *here = model->RESinstances; here; here = here->RESnextInstance)
                count++;
            model->RESnoiseStates = TMALLOC<DEVnoiseState>(static_cast<std::size_t>(count));
            // A model with no instances asks for zero elements, where a null result is no failure.
            if (count && !model->RESnoiseStates) return ERR_NO_MEMORY;
        }
        DEVnoiseState *state = model->RESnoiseStates;
        for (RESinstance *here = model->RESinstances; here; here = here->RESnextInstance) {
            // The conductance and the temperature both come from the instance, so a resistor with
            // its own temp makes noise at that temperature and not at the circuit's. The state
            // pointer has to advance once per instance to keep the pairing.
            int error = DEVnoiseConductance(
                mode, operation, ckt, data, outNoise, here->RESname, here->RESposNode,
                here->RESnegNode, conductanceOf(here, ckt), temperatureOf(here, ckt), state++);
            if (error) return error;
        }
    }
    return 0;
}
