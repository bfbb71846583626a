// Test-only DC current source: enough of an independent current source to
// drive circuits in engine tests while no real one is built in.
#include "testfe.h"

namespace testfe {

namespace {

// Gives the engine a minimal DC current source by filling one slot of its device table.
// ensureCurrentSource puts the descriptor and the source hooks in place, and the functions are
// then reached through those tables. Setting the parameter or calling setDc stores a value and its
// given flag in the instance; the load step reads both and changes only the right-hand side.
struct TISinstance;

struct TISmodel {
    GENmodelHead(TIS, TISmodel, TISinstance);
};

struct TISinstance {
    GENinstanceHead(TIS, TISmodel, TISinstance);
    // The node numbers follow the head in terminal order, and GENcheckHeads is passed the first of
    // them, so further fields belong below.
    int TISplusNode;
    int TISminusNode;
    double TISdcValue;
    int TISdcGiven;
};

GENcheckHeads(TIS, TISmodel, TISinstance, TISplusNode);

TISinstance *asInstance(GENinstance *inst)
{
    return reinterpret_cast<TISinstance *>(inst);
}

int TISparam(int id, IFvalue *value, GENinstance *inst, IFvalue *)
{
    if (id != 1)
        return ERR_BAD_PARAMETER;
    asInstance(inst)->TISdcValue = value->rValue;
    asInstance(inst)->TISdcGiven = 1;
    return 0;
}

int TISask(CKTcircuit *, GENinstance *inst, int id, IFvalue *value, IFvalue *)
{
    if (id != 1)
        return ERR_BAD_PARAMETER;
    value->rValue = asInstance(inst)->TISdcValue;
    return 0;
}

int TISload(GENmodel *models, CKTcircuit *ckt)
{
    for (auto *m = reinterpret_cast<TISmodel *>(models); m; m = m->TISnextModel) {
        for (TISinstance *here = m->TISinstances; here; here = here->TISnextInstance) {
            // Scaled by the source factor: 2 mA at a factor of 0.5 loads 1 mA. A source without a
            // given value loads zero.
            double i = here->TISdcGiven ? here->TISdcValue * ckt->CKTsrcFact : 0.0;
            // Positive current leaves the first node and enters the second. Both entries are added
            // to, not assigned, so the shares of other devices survive.
            ckt->CKTrhs[here->TISplusNode] -= i;
            ckt->CKTrhs[here->TISminusNode] += i;
        }
    }
    return 0;
}

void TISdestroy(GENmodel **head)
{
    DEVdestroyList(head);
}

void getDc(GENinstance *src, double *value, int *given)
{
    *value = asInstance(src)->TISdcValue;
    *given = asInstance(src)->TISdcGiven;
}

void setDc(GENinstance *src, double value, int given)
{
    asInstance(src)->TISdcValue = value;
    asInstance(src)->TISdcGiven = given;
}

void nodes(GENinstance *src, int *pos, int *neg)
{
    // Current enters the circuit at the second terminal.
    *pos = asInstance(src)->TISminusNode;
    *neg = asInstance(src)->TISplusNode;
}

// The id 1 here is the one TISparam and TISask accept; they must change together.
IFparm TISparms[] = {{"dc", 1, PARM_REAL | PARM_ASK | PARM_SET | PARM_PRINCIPAL, nullptr}};
const char *TISnames[] = {"I+", "I-"};
int TISnSize = 2;
int TISpSize = 1;
int TISiSize = sizeof(TISinstance);
int TISmSize = sizeof(TISmodel);

ZIROVdev TISinfo = {
    {"Isource", "Independent current source", &TISnSize, &TISnSize, TISnames, &TISpSize,
     TISparms, nullptr, nullptr, 1},
    TISparam, nullptr, TISload, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, TISdestroy, nullptr, nullptr, nullptr, TISask, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    &TISiSize, &TISmSize,
};

DEVsrcHooks TIShooks = {getDc, setDc, nodes};

constexpr int ISOURCE_SLOT = 10;

} // namespace

bool ensureCurrentSource()
{
    // Only an empty slot is filled, so repeated calls change nothing and a device already there
    // stays. The result is false if the name is not found at this slot.
    if (DEVices[ISOURCE_SLOT] == nullptr) {
        DEVices[ISOURCE_SLOT] = &TISinfo;
        DEVsrcAccess[ISOURCE_SLOT] = &TIShooks;
    }
    return CKTtypelook("Isource") == ISOURCE_SLOT;
}

} // namespace testfe
