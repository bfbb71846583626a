// MOSFET level 3: the semi-empirical short-channel transistor's parameter
// tables, model defaults and its place in the device table.
#include "mos3defs.h"
#include "mosparm.h"

#include <iterator>

namespace {

constexpr int IO = MOS_IO;
constexpr int Q = MOS_Q;
constexpr int SEC = PARM_SECONDARY;

IFparm MOS3pTable[] = {
    MOS_GEOMETRY_ROWS,
    MOS_CURRENT_ROWS(SEC),
    {"ic", MOS_IC, PARM_REAL | PARM_VECTOR | PARM_SET | PARM_ASK | SEC, nullptr},
    {"temp", MOS_TEMP, IO | SEC, nullptr},
    {"sens_l", MOS_L_SENS, PARM_FLAG | PARM_SET, nullptr},
    {"sens_w", MOS_W_SENS, PARM_FLAG | PARM_SET, nullptr},
    MOS_OPPOINT_ROWS,
    MOS_CHARGE_CURRENT_ROWS,
    MOS_ZEROBIAS_ROWS,
    {"qbs", MOS_QBS, Q | SEC, nullptr},
    {"qgs", MOS_QGS, Q | SEC, nullptr},
    {"qgd", MOS_QGD, Q | SEC, nullptr},
    {"qgb", MOS_QGB, Q | SEC, nullptr},
    {"qbd", MOS_QBD, Q | SEC, nullptr},
    {"p", MOS_POWER, Q | SEC, nullptr},
    // Level 3 numbers the two DC sensitivity rows the other way round.
    {"sens_l_dc", MOS_W_SENS_DC, Q | SEC, nullptr},
    {"sens_l_real", MOS_L_SENS_REAL, Q | SEC, nullptr},
    {"sens_l_imag", MOS_L_SENS_IMAG, Q | SEC, nullptr},
    {"sens_l_cplx", MOS_L_SENS_CPLX, PARM_COMPLEX | PARM_ASK | SEC, nullptr},
    {"sens_l_mag", MOS_L_SENS_MAG, Q | SEC, nullptr},
    {"sens_l_ph", MOS_L_SENS_PH, Q | SEC, nullptr},
    MOS_W_SENS_ROWS(MOS_L_SENS_DC),
};

IFparm MOS3mPTable[] = {
    {"type", 144, PARM_STRING | PARM_ASK, nullptr},
    {"nmos", 133, PARM_FLAG | PARM_SET, nullptr},
    {"pmos", 134, PARM_FLAG | PARM_SET, nullptr},
    {"vto", 101, IO, nullptr},
    {"vt0", 101, IO | PARM_REDUNDANT, nullptr},
    {"kp", 102, IO, nullptr},
    {"gamma", 103, IO, nullptr},
    {"phi", 104, IO, nullptr},
    {"rd", 105, IO, nullptr},
    {"rs", 106, IO, nullptr},
    {"cbd", 107, IO | PARM_AC, nullptr},
    {"cbs", 108, IO | PARM_AC, nullptr},
    {"is", 109, IO, nullptr},
    {"pb", 110, IO, nullptr},
    {"cgso", 111, IO | PARM_AC, nullptr},
    {"cgdo", 112, IO | PARM_AC, nullptr},
    {"cgbo", 113, IO | PARM_AC, nullptr},
    {"rsh", 114, IO, nullptr},
    {"cj", 115, IO | PARM_AC, nullptr},
    {"mj", 116, IO, nullptr},
    {"cjsw", 117, IO | PARM_AC, nullptr},
    {"mjsw", 118, IO, nullptr},
    {"js", 119, IO | SEC, nullptr},
    {"tox", 120, IO, nullptr},
    {"ld", 121, IO, nullptr},
    {"u0", 122, IO, nullptr},
    {"uo", 122, IO | PARM_REDUNDANT, nullptr},
    {"fc", 123, IO, nullptr},
    {"nsub", 124, IO, nullptr},
    {"tpg", 125, PARM_INTEGER | PARM_ASK | PARM_SET, nullptr},
    {"nss", 126, IO, nullptr},
    {"vmax", 131, IO, nullptr},
    {"xj", 135, IO, nullptr},
    {"nfs", 129, IO, nullptr},
    {"xd", 138, IO, nullptr},
    {"alpha", 139, IO, nullptr},
    {"eta", 127, IO, nullptr},
    {"delta", 128, IO, nullptr},
    {"input_delta", 140, IO | PARM_REDUNDANT, nullptr},
    {"theta", 130, IO, nullptr},
    {"kappa", 132, IO, nullptr},
    {"tnom", 141, IO | SEC, nullptr},
    {"kf", 142, IO, nullptr},
    {"af", 143, IO, nullptr},
};

// "delta" answers the narrow-width factor and "input_delta" the value as
// entered; "xd" and "alpha" are derived and answer only; "kf" and "af"
// are set only.
constexpr MOSmodOverride MOS3overrides[] = {
    {"kf", MOSM_KF, -1},
    {"af", MOSM_AF, -1},
    {"delta", MOSM_DELTA, MOSM_NARROW},
    {"input_delta", -1, MOSM_DELTA},
    {"xd", -1, MOSM_XD},
    {"alpha", -1, MOSM_ALPHA},
};

constexpr MOSdefault MOS3defaults[] = {
    {MOSM_LD, 0},      {MOSM_JS, 0},     {MOSM_RD, 0},    {MOSM_RS, 0},      {MOSM_RSH, 0},
    {MOSM_CGSO, 0},    {MOSM_CGDO, 0},   {MOSM_CGBO, 0},  {MOSM_VTO, 0},     {MOSM_CBD, 0},
    {MOSM_CBS, 0},     {MOSM_CJ, 0},     {MOSM_CJSW, 0},  {MOSM_GAMMA, 0},   {MOSM_DELTA, 0},
    {MOSM_VMAX, 0},    {MOSM_XJ, 0},     {MOSM_NFS, 0},   {MOSM_ETA, 0},     {MOSM_THETA, 0},
    {MOSM_KF, 0},      {MOSM_IS, 1e-14}, {MOSM_KP, 2e-5}, {MOSM_PB, 0.8},    {MOSM_MJ, 0.5},
    {MOSM_MJSW, 0.33}, {MOSM_FC, 0.5},   {MOSM_PHI, 0.6}, {MOSM_KAPPA, 0.2}, {MOSM_TOX, 1e-7},
    {MOSM_AF, 1},
};

const MOSlevel MOS3level = {
    .level = 3,
    .askRoutine = "MOS3ask",
    .drainSuffix = "internal#drain",
    .sourceSuffix = "internal#source",
    .nsubMessage = "%s: Nsub < Ni ",
    .modParms = MOS3mPTable,
    .numModParms = static_cast<int>(std::size(MOS3mPTable)),
    .overrides = MOS3overrides,
    .numOverrides = static_cast<int>(std::size(MOS3overrides)),
    .defaults = MOS3defaults,
    .numDefaults = static_cast<int>(std::size(MOS3defaults)),
    .drain = MOS3drain,
    .check = MOSmCheckOf<MOS3level>,
    .instId = nullptr,
    .doubledSmallSignalCaps = false,
};

int MOS3pTSize = static_cast<int>(std::size(MOS3pTable));
int MOS3mPTSize = static_cast<int>(std::size(MOS3mPTable));
ZIROVdev MOS3info =
    MOSdevice<MOS3level>("Mos3", "Level 3 MOSfet model with Meyer capacitance model", MOS3pTable,
                         &MOS3pTSize, MOS3mPTable, &MOS3mPTSize);

} // namespace

extern const DEVdescriptor MOS3desc = {
    .slot = 16,
    .dev = &MOS3info,
    .card = {'m', DEV_CARD_MODEL_LABELED, nullptr},
    .modelTypes = {{"nmos", 3}, {"pmos", 3}},
    .modelCheck = MOSmCheckOf<MOS3level>,
};
