// MOSFET family: instance parameters and queries, set-up with its internal
// nodes and matrix elements, and getic.
#include "mosparm.h"

#include "devshare.h"
#include "devsup.h"
#include "frontend.h"
#include "simutil.h"

int MOSnumTerms = 4;
const char *MOSnames[4] = {"Drain", "Gate", "Source", "Bulk"};
int MOSinstSize = static_cast<int>(sizeof(MOSinstance));
int MOSmodSize = static_cast<int>(sizeof(MOSmodel));

// ---------------------------------------------------------------------------
// Instance parameters
// ---------------------------------------------------------------------------

namespace {

struct InstField {
    int id;
    double MOSinstance::*field;
    int given;
};

// The plain real parameters: set into the field with its given bit, and
// answered from it.
constexpr InstField instFields[] = {
    {MOS_W, &MOSinstance::MOSw, MOS_W_GIVEN},
    {MOS_L, &MOSinstance::MOSl, MOS_L_GIVEN},
    {MOS_AS, &MOSinstance::MOSas, MOS_AS_GIVEN},
    {MOS_AD, &MOSinstance::MOSad, MOS_AD_GIVEN},
    {MOS_PS, &MOSinstance::MOSps, MOS_PS_GIVEN},
    {MOS_PD, &MOSinstance::MOSpd, MOS_PD_GIVEN},
    {MOS_NRS, &MOSinstance::MOSnrs, MOS_NRS_GIVEN},
    {MOS_NRD, &MOSinstance::MOSnrd, MOS_NRD_GIVEN},
    {MOS_IC_VBS, &MOSinstance::MOSicVBS, MOS_ICVBS_GIVEN},
    {MOS_IC_VDS, &MOSinstance::MOSicVDS, MOS_ICVDS_GIVEN},
    {MOS_IC_VGS, &MOSinstance::MOSicVGS, MOS_ICVGS_GIVEN},
};

// The queries of computed fields.
constexpr InstField askFields[] = {
    {MOS_SOURCECONDUCT, &MOSinstance::MOSsourceConductance, 0},
    {MOS_DRAINCONDUCT, &MOSinstance::MOSdrainConductance, 0},
    {MOS_SOURCEVCRIT, &MOSinstance::MOSsourceVcrit, 0},
    {MOS_DRAINVCRIT, &MOSinstance::MOSdrainVcrit, 0},
    {MOS_CAPZEROBIASBD, &MOSinstance::MOScbd0, 0},
    {MOS_CAPZEROBIASBDSW, &MOSinstance::MOScbdsw0, 0},
    {MOS_CAPZEROBIASBS, &MOSinstance::MOScbs0, 0},
    {MOS_CAPZEROBIASBSSW, &MOSinstance::MOScbssw0, 0},
};

// The queries of the load's results, answered from its record.
struct RecField {
    int id;
    double MOSloadRec::*field;
};
constexpr RecField recFields[] = {
    {MOS_VON, &MOSloadRec::von}, {MOS_VDSAT, &MOSloadRec::vdsat}, {MOS_CD, &MOSloadRec::id},
    {MOS_CBS, &MOSloadRec::ibs}, {MOS_CBD, &MOSloadRec::ibd},     {MOS_GMBS, &MOSloadRec::gmbs},
    {MOS_GM, &MOSloadRec::gm},   {MOS_GDS, &MOSloadRec::gds},     {MOS_GBD, &MOSloadRec::gbd},
    {MOS_GBS, &MOSloadRec::gbs}, {MOS_CAPBD, &MOSloadRec::capbd}, {MOS_CAPBS, &MOSloadRec::capbs},
};

template <typename T, size_t N> const T *findField(const T (&table)[N], int id)
{
    for (const T &f : table)
        if (f.id == id) return &f;
    return nullptr;
}

} // namespace

int MOSparam(int id, IFvalue *value, GENinstance *inst, const MOSlevel &lev)
{
    MOSinstance *here = MOSasInstance(inst);
    if (lev.instId) id = lev.instId(id);
    if (const InstField *f = findField(instFields, id)) {
        here->*(f->field) = value->rValue;
        here->MOSgiven |= f->given;
        return 0;
    }
    switch (id) {
    case MOS_TEMP:
        here->MOStemp = value->rValue + 273.15;
        here->MOSgiven |= MOS_TEMP_GIVEN;
        return 0;
    case MOS_OFF:
        if (value->iValue & 1)
            here->MOSgiven |= MOS_OFF_GIVEN;
        else
            here->MOSgiven &= ~MOS_OFF_GIVEN;
        if (MOSloadRec *r = MOSrecOf(here)) r->off = (here->MOSgiven & MOS_OFF_GIVEN) != 0;
        return 0;
    case MOS_W_SENS:
    case MOS_L_SENS:
        if (value->iValue) {
            here->MOSsensParamNumber = 1;
            here->MOSsensRequest |= id == MOS_W_SENS ? MOS_SENS_W_REQUEST : MOS_SENS_L_REQUEST;
        }
        return 0;
    case MOS_IC: {
        // vds, then vgs, then vbs
        int n = value->v.numValue;
        if (n < 1 || n > 3) return ERR_BAD_PARAMETER;
        const double *v = value->v.vec.rVec;
        double *slot[3] = {&here->MOSicVDS, &here->MOSicVGS, &here->MOSicVBS};
        const int given[3] = {MOS_ICVDS_GIVEN, MOS_ICVGS_GIVEN, MOS_ICVBS_GIVEN};
        for (int i = n - 1; i >= 0; i--) {
            *slot[i] = v[i];
            here->MOSgiven |= given[i];
        }
        return 0;
    }
    default: return ERR_BAD_PARAMETER;
    }
}

// ---------------------------------------------------------------------------
// Instance queries
// ---------------------------------------------------------------------------

namespace {

// The sum of the three gate charge currents (state slots 6, 9, 12).
double gateChargeCurrent(const double *s)
{
    return s[MOScqgs] + s[MOScqgd] + s[MOScqgb];
}

// Whether the transient is past its operating point: the gate charge
// currents then flow.
bool inTransient(const CKTcircuit *ckt)
{
    return (ckt->CKTcurrentAnalysis & RUNNING_TRANSIENT) && !(ckt->CKTmode & MODE_TRANSIENT_OP);
}

// The load's record of an instance, or one of zeros where set-up has made
// none for it.
const MOSloadRec *recOrNone(const MOSinstance *here)
{
    static const MOSloadRec none{};
    const MOSloadRec *r = MOSrecOf(here);
    return r ? r : &none;
}

// The computed terminal currents and power.
int askCurrent(CKTcircuit *ckt, const MOSinstance *here, int id, IFvalue *value,
               const MOSlevel &lev)
{
    const MOSloadRec *r = recOrNone(here);
    if (ckt->CKTcurrentAnalysis & RUNNING_AC) {
        errRtn = lev.askRoutine;
        return id == MOS_POWER ? ERR_ASK_POWER : ERR_ASK_CURRENT;
    }
    static const double noStates[MOSnumStates] = {};
    const double *s = ckt->CKTstates[0] ? ckt->CKTstates[0] + here->MOSstate : noStates;
    double junction = r->ibs + r->ibd - s[MOScqgb];
    bool tran = inTransient(ckt);
    switch (id) {
    case MOS_CB: value->rValue = junction; break;
    case MOS_CG:
        value->rValue = (ckt->CKTcurrentAnalysis & RUNNING_DC) ||
                                ((ckt->CKTcurrentAnalysis & RUNNING_TRANSIENT) &&
                                 (ckt->CKTmode & MODE_TRANSIENT_OP))
                            ? 0.0
                            : gateChargeCurrent(s);
        break;
    case MOS_CS:
        value->rValue = -r->id - r->ibs - r->ibd + s[MOScqgb];
        if (tran) value->rValue -= gateChargeCurrent(s);
        break;
    default: { // MOS_POWER
        const double *v = ckt->CKTrhsOld;
        if (!v) {
            value->rValue = 0;
            break;
        }
        double p = r->id * v[here->MOSdNode] + junction * v[here->MOSbNode];
        double source = -(r->id + r->ibs + r->ibd);
        if (tran) {
            p += gateChargeCurrent(s) * v[here->MOSgNode];
            source -= gateChargeCurrent(s);
        }
        value->rValue = p + source * v[here->MOSsNode];
        break;
    }
    }
    return 0;
}

int nodeOf(const MOSinstance *here, int id)
{
    switch (id) {
    case MOS_DNODE: return here->MOSdNode;
    case MOS_GNODE: return here->MOSgNode;
    case MOS_SNODE: return here->MOSsNode;
    case MOS_BNODE: return here->MOSbNode;
    case MOS_DNODEPRIME: return here->MOSdNodePrime;
    default: return here->MOSsNodePrime;
    }
}

// State slot read by a state query id, or -1.
int stateSlotOf(int id)
{
    switch (id) {
    case MOS_CGS_SLOT: return MOScapgs;
    case MOS_CGD_SLOT: return MOScapgd;
    case MOS_VBD: return MOSvbd;
    case MOS_VBS: return MOSvbs;
    case MOS_VGS: return MOSvgs;
    case MOS_VDS: return MOSvds;
    default: return id >= MOS_CAPGS && id <= MOS_CQBS ? MOScapgs + (id - MOS_CAPGS) : -1;
    }
}

} // namespace

int MOSask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, const MOSlevel &lev)
{
    const MOSinstance *here = MOSasInstance(inst);
    if (lev.instId) id = lev.instId(id);
    if (const InstField *f = findField(instFields, id)) {
        value->rValue = here->*(f->field);
        return 0;
    }
    if (const InstField *f = findField(askFields, id)) {
        value->rValue = here->*(f->field);
        return 0;
    }
    if (const RecField *f = findField(recFields, id)) {
        value->rValue = recOrNone(here)->*(f->field);
        return 0;
    }
    int slot = stateSlotOf(id);
    if (slot >= 0) {
        value->rValue = ckt->CKTstates[0] ? ckt->CKTstates[0][here->MOSstate + slot] : 0.0;
        return 0;
    }
    switch (id) {
    case MOS_TEMP: value->rValue = here->MOStemp - 273.15; return 0;
    case MOS_OFF: value->rValue = (here->MOSgiven & MOS_OFF_GIVEN) ? 1.0 : 0.0; return 0;
    case MOS_DNODE:
    case MOS_GNODE:
    case MOS_SNODE:
    case MOS_BNODE:
    case MOS_DNODEPRIME:
    case MOS_SNODEPRIME: value->iValue = nodeOf(here, id); return 0;
    case MOS_SOURCERESIST:
        value->rValue =
            here->MOSsNodePrime == here->MOSsNode ? 0.0 : 1 / here->MOSsourceConductance;
        return 0;
    case MOS_DRAINRESIST:
        value->rValue = here->MOSdNodePrime == here->MOSdNode ? 0.0 : 1 / here->MOSdrainConductance;
        return 0;
    case MOS_CB:
    case MOS_CG:
    case MOS_CS:
    case MOS_POWER: return askCurrent(ckt, here, id, value, lev);
    default:
        // No analysis makes a sensitivity record: these answer nothing.
        if (id >= MOS_W_SENS_REAL && id <= MOS_W_SENS_DC) return 0;
        return ERR_BAD_PARAMETER;
    }
}

// ---------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------

namespace {

void instanceDefaults(MOSinstance *here, const CKTcircuit *ckt, const MOSlevel &lev)
{
    int g = here->MOSgiven;
    if (!(g & MOS_PD_GIVEN)) here->MOSpd = 0;
    if (!(g & MOS_PS_GIVEN)) here->MOSps = 0;
    if (!(g & MOS_ICVBS_GIVEN)) here->MOSicVBS = 0;
    if (!(g & MOS_ICVDS_GIVEN)) here->MOSicVDS = 0;
    if (!(g & MOS_ICVGS_GIVEN)) here->MOSicVGS = 0;
    if (!(g & MOS_NRD_GIVEN)) here->MOSnrd = 1;
    if (!(g & MOS_NRS_GIVEN)) here->MOSnrs = 1;
    if (lev.level == 3 && !(g & MOS_AD_GIVEN)) here->MOSad = ckt->CKTopt.defaultMosAD;
}

// Where each stamp position of the load (the order in which it adds to the
// elements) finds its element in the order set-up makes them.
constexpr int stampOrder[MOS_ELEMENTS] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                          15, 11, 12, 14, 16, 19, 13, 17, 18, 20, 21};

// The matrix elements of an instance, in an order that shapes the matrix;
// those in ground's row or column are not made, so that the loads do not
// all write the matrix's one sink in turn. The instance keeps a pointer to
// each (null for none); the model's MOSelts list those it has, in the order
// the load adds to them, where its load record says.
int makeElements(SMPmatrix *matrix, MOSmodel *model, MOSinstance *h, std::uint32_t *nextElt)
{
    int d = h->MOSdNode, g = h->MOSgNode, s = h->MOSsNode, b = h->MOSbNode;
    int dp = h->MOSdNodePrime, sp = h->MOSsNodePrime;
    const std::initializer_list<DEVeltReq> elements = {
        {&h->MOSdDptr, d, d},     {&h->MOSgGptr, g, g},     {&h->MOSsSptr, s, s},
        {&h->MOSbBptr, b, b},     {&h->MOSdPdPptr, dp, dp}, {&h->MOSsPsPptr, sp, sp},
        {&h->MOSdDPptr, d, dp},   {&h->MOSgBptr, g, b},     {&h->MOSgDPptr, g, dp},
        {&h->MOSgSPptr, g, sp},   {&h->MOSsSPptr, s, sp},   {&h->MOSbDPptr, b, dp},
        {&h->MOSbSPptr, b, sp},   {&h->MOSdPsPptr, dp, sp}, {&h->MOSdPdptr, dp, d},
        {&h->MOSbGptr, b, g},     {&h->MOSdPgptr, dp, g},   {&h->MOSsPgptr, sp, g},
        {&h->MOSsPsptr, sp, s},   {&h->MOSdPbptr, dp, b},   {&h->MOSsPbptr, sp, b},
        {&h->MOSsPdPptr, sp, dp},
    };
    SMPeltRef refs[MOS_ELEMENTS];
    int n = 0;
    for (const DEVeltReq &e : elements) {
        int error = SMPmakeEltRef(matrix, e.row, e.col, &refs[n]);
        if (error) return error;
        if (!refs[n] && e.row != 0 && e.col != 0) return ERR_NO_MEMORY;
        *e.ptr = SMPeltOf(refs[n]);
        n++;
    }
    MOSloadRec *r = &model->MOSloadRecs[h->MOSloadIndex];
    r->elts = *nextElt;
    r->eltMask = 0;
    for (int pos = 0; pos < MOS_ELEMENTS; pos++) {
        SMPeltRef ref = refs[stampOrder[pos]];
        if (!ref) continue;
        r->eltMask |= std::uint32_t{1} << pos;
        model->MOSelts[(*nextElt)++] = SMPeltOf(ref);
    }
    return 0;
}

// 1 when a series resistance stands in front of the terminal, by the rule
// the temperature pass forms its conductance with: a resistance given as 0
// is none, whatever the sheet resistance, so that an internal node always
// has a conductance to its terminal.
double needsNode(const MOSmodel *model, int given, double r, double squares)
{
    return MOSseriesConductance(model, given, r, squares) != 0 ? 1.0 : 0.0;
}

void freeTables(MOSmodel *model)
{
    FREE(model->MOSinstTable);
    FREE(model->MOSnoiseVars);
    FREE(model->MOSloadRecs);
    FREE(model->MOSconsts);
    FREE(model->MOSelts);
    model->MOSinstCount = 0;
    model->MOSconstCount = 0;
}

// The table of a model's instances, in list order, their noise table, their
// load records and room for all their element references. A second set-up
// (the pole-zero analysis makes its matrix anew after the operating point)
// keeps each instance's last results and the temperature pass's constants.
int makeInstTable(MOSmodel *model)
{
    MOSinstance **oldTable = model->MOSinstTable;
    MOSloadRec *oldRecs = model->MOSloadRecs;
    int oldCount = model->MOSinstCount;
    model->MOSinstTable = nullptr;
    model->MOSloadRecs = nullptr;
    model->MOSinstCount = 0;
    FREE(model->MOSnoiseVars);
    FREE(model->MOSelts);
    int count = 0;
    for (MOSinstance *here = model->MOSinstances; here; here = here->MOSnextInstance)
        count++;
    if (count == 0) {
        FREE(oldTable);
        FREE(oldRecs);
        return 0;
    }
    auto n = static_cast<std::size_t>(count);
    model->MOSinstTable = TMALLOC<MOSinstance *>(n);
    model->MOSnoiseVars = TMALLOC<double[3][5]>(n);
    model->MOSloadRecs = TMALLOC<MOSloadRec>(n);
    model->MOSelts = TMALLOC<double *>(n * MOS_ELEMENTS);
    int error = 0;
    if (!model->MOSinstTable || !model->MOSnoiseVars || !model->MOSloadRecs || !model->MOSelts) {
        freeTables(model);
        error = ERR_NO_MEMORY;
    } else {
        for (MOSinstance *here = model->MOSinstances; here; here = here->MOSnextInstance) {
            int old = here->MOSloadIndex;
            if (oldRecs && old >= 0 && old < oldCount && oldTable[old] == here)
                model->MOSloadRecs[model->MOSinstCount] = oldRecs[old];
            here->MOSloadIndex = model->MOSinstCount;
            model->MOSinstTable[model->MOSinstCount++] = here;
        }
    }
    FREE(oldTable);
    FREE(oldRecs);
    return error;
}

// The load record of an instance whose nodes and states set-up has given:
// no evaluation yet, drain and source as named.
void startRecord(MOSloadRec *r, const MOSinstance *h)
{
    r->gNode = h->MOSgNode;
    r->bNode = h->MOSbNode;
    r->dNodePrime = h->MOSdNodePrime;
    r->sNodePrime = h->MOSsNodePrime;
    r->state = h->MOSstate;
    r->off = (h->MOSgiven & MOS_OFF_GIVEN) != 0;
    r->mode = 1;
    r->von = 0;
    r->vdsat = 0;
}

} // namespace

int MOSsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states, const MOSlevel &lev)
{
    for (MOSmodel *model = MOSasModel(models); model; model = model->MOSnextModel) {
        MOSmodelDefaults(model, lev); // also for a model no instance uses
        int error = DEVsetupCheck(reinterpret_cast<GENmodel *>(model), lev.check);
        if (error) return error;
        error = makeInstTable(model);
        if (error) return error;
        std::uint32_t elts = 0;
        for (MOSinstance *here = model->MOSinstances; here; here = here->MOSnextInstance) {
            instanceDefaults(here, ckt, lev);
            here->MOSstate = *states;
            *states += MOSnumStates;
            error = DEVinternalNode(ckt, here->MOSname,
                                    needsNode(model, MOSM_RD, model->MOSrd, here->MOSnrd),
                                    here->MOSdNode, &here->MOSdNodePrime, lev.drainSuffix);
            if (!error)
                error = DEVinternalNode(ckt, here->MOSname,
                                        needsNode(model, MOSM_RS, model->MOSrs, here->MOSnrs),
                                        here->MOSsNode, &here->MOSsNodePrime, lev.sourceSuffix);
            if (!error) error = makeElements(matrix, model, here, &elts);
            if (error) return error;
            startRecord(&model->MOSloadRecs[here->MOSloadIndex], here);
        }
        // Transistors with grounded terminals have fewer elements than room
        // was made for.
        if (model->MOSelts)
            model->MOSelts =
                static_cast<double **>(trealloc(model->MOSelts, elts * sizeof(double *)));
    }
    return 0;
}

int MOSunsetup(GENmodel *models, CKTcircuit *)
{
    for (MOSmodel *model = MOSasModel(models); model; model = model->MOSnextModel)
        freeTables(model);
    return 0;
}

void MOSdestroy(GENmodel **head)
{
    MOSunsetup(*head, nullptr);
    DEVdestroyList(head);
}

int MOSgetic(GENmodel *models, CKTcircuit *ckt)
{
    const double *v = ckt->CKTrhs;
    for (MOSmodel *model = MOSasModel(models); model; model = model->MOSnextModel) {
        for (MOSinstance *here = model->MOSinstances; here; here = here->MOSnextInstance) {
            double vs = v[here->MOSsNode];
            if (!(here->MOSgiven & MOS_ICVBS_GIVEN)) here->MOSicVBS = v[here->MOSbNode] - vs;
            if (!(here->MOSgiven & MOS_ICVDS_GIVEN)) here->MOSicVDS = v[here->MOSdNode] - vs;
            if (!(here->MOSgiven & MOS_ICVGS_GIVEN)) here->MOSicVGS = v[here->MOSgNode] - vs;
        }
    }
    return 0;
}
