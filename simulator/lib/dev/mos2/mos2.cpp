// MOSFET level 2: the charge-sheet transistor's instance parameter table and
// its place in the device table.
#include "mos2defs.h"
#include "mosparm.h"

#include <iterator>

namespace {

constexpr int IO = MOS_IO;
constexpr int Q = MOS_Q;
constexpr int SEC = PARM_SECONDARY;

// The rows carry the family's shared ids as they are, where level 1 passes each through L1 to get
// its own numbering. A row without PARM_ASK, such as ic or sens_l, can be set but not queried.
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

// The null instId goes with the table above: its ids are already the shared ones, so there is
// nothing to map back. The object names itself as the template argument of its own check, which
// works because only its address is used.
const MOSlevel MOS2level = {
    .level = 2,
    .askRoutine = "MOS2ask",
    .drainSuffix = "internal#drain",
    .sourceSuffix = "internal#source",
    .nsubMessage = "%s: Nsub < Ni",
    .drain = MOS2drain,
    .check = MOSmCheckOf<MOS2level>,
    .instId = nullptr,
    .doubledSmallSignalCaps = false,
};

// Counted from the array because the row macros expand to several entries each.
int MOS2pTSize = static_cast<int>(std::size(MOS2pTable));
// Unlike level 1, no load of its own is passed, so MOS2drain is not inlined here and is supplied
// through the level's drain pointer.
ZIROVdev MOS2info = MOSdevice<MOS2level>(
    "Mos2", "Level 2 MOSfet model with Meyer capacitance model", MOS2pTable, &MOS2pTSize);

} // namespace

// A namespace-scope const is local to its file unless declared extern. Level 1 has the same card
// letter and type names; the 2 beside each name tells the levels apart.
extern const DEVdescriptor MOS2desc = {
    .slot = 15,
    .dev = &MOS2info,
    .card = {'m', DEV_CARD_MODEL_LABELED, nullptr},
    .modelTypes = {{"nmos", 2}, {"pmos", 2}},
    .modelCheck = MOSmCheckOf<MOS2level>,
};
