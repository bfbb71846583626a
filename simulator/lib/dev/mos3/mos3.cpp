// MOSFET level 3: the semi-empirical short-channel transistor's instance
// parameter table and its place in the device table.
#include "mos3defs.h"
#include "mosparm.h"

#include <iterator>

namespace {

// Describes the level 3 MOSFET to the simulator, mostly by filling in code shared by the family.
// MOS3level holds what sets this level apart, with MOS3drain as its current routine, and is the
// template argument from which MOSdevice builds MOS3info. MOS3desc then offers that device under
// slot 16 and the card letter m.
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

// The initializer can name MOS3level itself because the name is in scope from its declarator on
// and only a function's address is taken.
const MOSlevel MOS3level = {
    .level = 3,
    .askRoutine = "MOS3ask",
    .drainSuffix = "internal#drain",
    .sourceSuffix = "internal#source",
    .nsubMessage = "%s: Nsub < Ni ",
    .drain = MOS3drain,
    .check = MOSmCheckOf<MOS3level>,
    .instId = nullptr,
    .doubledSmallSignalCaps = false,
};

// Counted from the finished array, so rows added inside the family's macros are included without a
// number to keep in step.
int MOS3pTSize = static_cast<int>(std::size(MOS3pTable));
ZIROVdev MOS3info = MOSdevice<MOS3level>(
    "Mos3", "Level 3 MOSfet model with Meyer capacitance model", MOS3pTable, &MOS3pTSize);

} // namespace

// A const object at namespace scope has internal linkage by default; extern lets other source
// files refer to it.
extern const DEVdescriptor MOS3desc = {
    .slot = 16,
    .dev = &MOS3info,
    .card = {'m', DEV_CARD_MODEL_LABELED, nullptr},
    .modelTypes = {{"nmos", 3}, {"pmos", 3}},
    .modelCheck = MOSmCheckOf<MOS3level>,
};
