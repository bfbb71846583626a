// MOSFET level 2: the charge-sheet transistor's parameter tables, model
// defaults and its place in the device table.
#include "mos2defs.h"
#include "mosparm.h"

#include <iterator>

namespace {

constexpr int IO = MOS_IO;
constexpr int Q = MOS_Q;
constexpr int SEC = PARM_SECONDARY;

IFparm MOS2pTable[] = {
    MOS_GEOMETRY_ROWS,
    MOS_CURRENT_ROWS(0),
    {"temp", MOS_TEMP, IO | SEC, nullptr},
    {"ic", MOS_IC, PARM_REAL | PARM_VECTOR | PARM_SET, nullptr},
    {"sens_l", MOS_L_SENS, PARM_FLAG | PARM_SET, nullptr},
    {"sens_w", MOS_W_SENS, PARM_FLAG | PARM_SET, nullptr},
    MOS_OPPOINT_ROWS,
    MOS_ZEROBIAS_ROWS,
    MOS_CHARGE_CURRENT_ROWS,
    {"qgs", MOS_QGS, Q | SEC, nullptr},
    {"qgd", MOS_QGD, Q | SEC, nullptr},
    {"qgb", MOS_QGB, Q | SEC, nullptr},
    {"qbd", MOS_QBD, Q | SEC, nullptr},
    {"qbs", MOS_QBS, Q | SEC, nullptr},
    {"p", MOS_POWER, Q | SEC, nullptr},
    {"sens_l_dc", MOS_L_SENS_DC, Q | SEC, nullptr},
    {"sens_l_real", MOS_L_SENS_REAL, Q | SEC, nullptr},
    {"sens_l_imag", MOS_L_SENS_IMAG, Q | SEC, nullptr},
    {"sens_l_cplx", MOS_L_SENS_CPLX, PARM_COMPLEX | PARM_ASK | SEC, nullptr},
    {"sens_l_mag", MOS_L_SENS_MAG, Q | SEC, nullptr},
    {"sens_l_ph", MOS_L_SENS_PH, Q | SEC, nullptr},
    MOS_W_SENS_ROWS(MOS_W_SENS_DC),
};

IFparm MOS2mPTable[] = {
    {"type", 141, PARM_STRING | PARM_ASK, nullptr},
    MOS_MODEL_ROWS(0),
    {"nmos", 135, PARM_FLAG | PARM_SET, nullptr},
    {"pmos", 136, PARM_FLAG | PARM_SET, nullptr},
    MOS_DOPING_ROWS,
    {"delta", 129, IO, nullptr},
    {"uexp", 130, IO, nullptr},
    {"ucrit", 134, IO, nullptr},
    {"vmax", 131, IO, nullptr},
    {"xj", 132, IO, nullptr},
    {"neff", 133, IO, nullptr},
    // The transverse-field coefficient of the mobility: model cards carry it
    // (the model dialog lists it), no formula of this level uses it.
    {"utra", 142, IO, nullptr},
    {"nfs", 128, IO, nullptr},
    {"tnom", 137, IO | SEC, nullptr},
    {"kf", 139, IO, nullptr},
    {"af", 140, IO, nullptr},
};

// The oxide thickness is defaulted here rather than by the temperature
// pass; nothing reads it in between.
constexpr MOSdefault MOS2defaults[] = {
    {MOSM_LD, 0},     {MOSM_JS, 0},     {MOSM_RD, 0},      {MOSM_RS, 0},    {MOSM_RSH, 0},
    {MOSM_CGSO, 0},   {MOSM_CGDO, 0},   {MOSM_CGBO, 0},    {MOSM_VTO, 0},   {MOSM_CBD, 0},
    {MOSM_CBS, 0},    {MOSM_CJSW, 0},   {MOSM_LAMBDA, 0},  {MOSM_GAMMA, 0}, {MOSM_DELTA, 0},
    {MOSM_UEXP, 0},   {MOSM_UTRA, 0},   {MOSM_VMAX, 0},    {MOSM_XJ, 0},    {MOSM_NFS, 0},
    {MOSM_KF, 0},     {MOSM_IS, 1e-14}, {MOSM_PB, 0.8},    {MOSM_MJ, 0.5},  {MOSM_MJSW, 0.33},
    {MOSM_FC, 0.5},   {MOSM_PHI, 0.6},  {MOSM_UCRIT, 1e4}, {MOSM_NEFF, 1},  {MOSM_AF, 1},
    {MOSM_TOX, 1e-7},
};

const MOSlevel MOS2level = {
    .level = 2,
    .askRoutine = "MOS2ask",
    .drainSuffix = "internal#drain",
    .sourceSuffix = "internal#source",
    .nsubMessage = "%s: Nsub < Ni",
    .modParms = MOS2mPTable,
    .numModParms = static_cast<int>(std::size(MOS2mPTable)),
    .overrides = nullptr,
    .numOverrides = 0,
    .defaults = MOS2defaults,
    .numDefaults = static_cast<int>(std::size(MOS2defaults)),
    .drain = MOS2drain,
    .check = MOSmCheckOf<MOS2level>,
    .instId = nullptr,
    .doubledSmallSignalCaps = false,
    .holdsConduction = true,
};

// The gate charges' truncation error, and a step in which vgs - von of an
// instance that held its conduction left the band around von cut to end
// there.
int MOS2trunc(GENmodel *models, CKTcircuit *ckt, CKTstepProposal *proposal)
{
    MOStrunc(models, ckt, proposal);
    const double *s0 = ckt->CKTstates[0];
    for (MOSmodel *m = MOSasModel(models); m; m = m->MOSnextModel)
        for (MOSinstance *h = m->MOSinstances; h; h = h->MOSnextInstance) {
            double before = proposal->step;
            DEVlandingCut(ckt, &h->MOSlanding, s0[h->MOSstate + MOScrossing], &proposal->step);
            DEVnameStepLimit(proposal, before, reinterpret_cast<GENinstance *>(h));
        }
    return 0;
}

// An accepted transient point that ends on such a crossing becomes a
// breakpoint: the conduction changes at the next step's start, with the
// first order.
int MOS2accept(CKTcircuit *ckt, GENmodel *models)
{
    if (!(ckt->CKTmode & MODE_TRANSIENT)) return 0;
    const double *s0 = ckt->CKTstates[0];
    for (MOSmodel *m = MOSasModel(models); m; m = m->MOSnextModel)
        for (MOSinstance *h = m->MOSinstances; h; h = h->MOSnextInstance)
            if (s0[h->MOSstate + MOScrossing] >= 0) return DEVlandingBreak(ckt);
    return 0;
}

ZIROVdev withLandings(ZIROVdev dev)
{
    dev.DEVtrunc = MOS2trunc;
    dev.DEVaccept = MOS2accept;
    return dev;
}

int MOS2pTSize = static_cast<int>(std::size(MOS2pTable));
int MOS2mPTSize = static_cast<int>(std::size(MOS2mPTable));
ZIROVdev MOS2info =
    withLandings(MOSdevice<MOS2level>("Mos2", "Level 2 MOSfet model with Meyer capacitance model",
                                      MOS2pTable, &MOS2pTSize, MOS2mPTable, &MOS2mPTSize));

} // namespace

extern const DEVdescriptor MOS2desc = {
    .slot = 15,
    .dev = &MOS2info,
    .card = {'m', DEV_CARD_MODEL_LABELED, nullptr},
    .modelTypes = {{"nmos", 2}, {"pmos", 2}},
    .modelCheck = MOSmCheckOf<MOS2level>,
};
