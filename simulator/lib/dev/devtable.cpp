// The device table: one descriptor per device type in the fixed order every
// per-type pass of the engine follows, and the shared destroy of the devices.
#include "devframe.h"
#include "simutil.h"

extern ZIROVdev RESinfo;
extern ZIROVdev CAPinfo;
extern ZIROVdev CCCSinfo;
extern ZIROVdev CCVSinfo;
extern ZIROVdev INDinfo;
extern ZIROVdev MUTinfo;
extern ZIROVdev VCCSinfo;
extern ZIROVdev VCVSinfo;
extern ZIROVdev VSRCinfo;
extern ZIROVdev ISRCinfo;
extern ZIROVdev DIOinfo;
extern ZIROVdev BJTinfo;
extern ZIROVdev JFETinfo;
extern ZIROVdev MESinfo;
extern DEVsrcHooks VSRCsrcHooks;
extern DEVsrcHooks ISRCsrcHooks;

// A NULL entry is a type that is not built in: every pass skips it and every
// set or query through it answers ERR_BAD_PARAMETER. Each entry keeps its
// index, which is the type number stored in every model.
ZIROVdev *DEVices[DEVMAXNUM] = {
    nullptr,  //  0 URC: uniform RC line (URCinfo)
    nullptr,  //  1 ASRC: arbitrary source (ASRCinfo)
    &BJTinfo, //  2 BJT: bipolar junction transistor
    &CAPinfo, //  3 Capacitor
    &CCCSinfo, //  4 CCCS: current controlled current source
    &CCVSinfo, //  5 CCVS: current controlled voltage source
    nullptr,  //  6 CSwitch: current controlled switch (CSWinfo)
    &DIOinfo, //  7 Diode
    &INDinfo, //  8 Inductor
    &MUTinfo, //  9 mutual: mutual inductors
    &ISRCinfo, // 10 Isource: independent current source
    &JFETinfo, // 11 JFET
    nullptr,  // 12 LTRA: lossy transmission line (LTRAinfo)
    &MESinfo, // 13 MES: GaAs MESFET
    nullptr,  // 14 Mos1: MOSFET level 1 (MOS1info)
    nullptr,  // 15 Mos2: MOSFET level 2 (MOS2info)
    nullptr,  // 16 Mos3: MOSFET level 3 (MOS3info)
    &RESinfo, // 17 Resistor
    nullptr,  // 18 Switch: voltage controlled switch (SWinfo)
    nullptr,  // 19 Tranline: lossless transmission line (TRAinfo)
    &VCCSinfo, // 20 VCCS: voltage controlled current source
    &VCVSinfo, // 21 VCVS: voltage controlled voltage source
    &VSRCinfo, // 22 Vsource: independent voltage source
};

int DEVmaxnum = DEVMAXNUM;

// Access of the analyses to the DC value and terminals of the independent
// sources; only the source types fill their entry.
DEVsrcHooks *DEVsrcAccess[DEVMAXNUM] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    &ISRCsrcHooks, // 10 Isource
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,
    &VSRCsrcHooks, // 22 Vsource
};

// The transmission lines: neither has a pole-zero load, and the lossy line
// reads the transient's time points.
const int DEVtraits[DEVMAXNUM] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    DEV_TRANSMISSION_LINE | DEV_TIME_POINTS, // 12 LTRA
    0, 0, 0, 0, 0, 0,
    DEV_TRANSMISSION_LINE,                   // 19 Tranline
    0, 0, 0,
};

void DEVdestroyList(GENmodel **head)
{
    for (GENmodel *model = *head; model;) {
        GENmodel *nextModel = model->GENnextModel;
        for (GENinstance *inst = model->GENinstances; inst;) {
            GENinstance *next = inst->GENnextInstance;
            txfree(inst);
            inst = next;
        }
        txfree(model);
        model = nextModel;
    }
    *head = nullptr;
}

DEVsrcHooks *DEVsrcHooksOf(GENinstance *src)
{
    int t = src->GENmodPtr->GENmodType;
    return t >= 0 && t < DEVmaxnum ? DEVsrcAccess[t] : nullptr;
}
