// The device registry: one descriptor per device type in the fixed order of
// the engine's device table, and the start-up that installs them.
#include "devices.h"
#include "frontend.h"

// The descriptors the device folders export.
extern const DEVdescriptor ASRCdesc, BJTdesc, CAPdesc, CCCSdesc, CCVSdesc, CSWdesc, DIOdesc,
    INDdesc, MUTdesc, ISRCdesc, JFETdesc, LTRAdesc, MESdesc, MOS1desc, MOS2desc, MOS3desc, RESdesc,
    SWdesc, TRAdesc, URCdesc, VCCSdesc, VCVSdesc, VSRCdesc;

// Entry i is the descriptor of slot i: the type number every model of the
// type carries, and the place of the type in every per-type pass.
const DEVdescriptor *const DEVregistry[DEVMAXNUM] = {
    &URCdesc,  //  0 URC: uniform RC line
    &ASRCdesc, //  1 ASRC: arbitrary source
    &BJTdesc,  //  2 BJT: bipolar junction transistor
    &CAPdesc,  //  3 Capacitor
    &CCCSdesc, //  4 CCCS: current controlled current source
    &CCVSdesc, //  5 CCVS: current controlled voltage source
    &CSWdesc,  //  6 CSwitch: current controlled switch
    &DIOdesc,  //  7 Diode
    &INDdesc,  //  8 Inductor
    &MUTdesc,  //  9 mutual: mutual inductors
    &ISRCdesc, // 10 Isource: independent current source
    &JFETdesc, // 11 JFET
    &LTRAdesc, // 12 LTRA: lossy transmission line
    &MESdesc,  // 13 MES: GaAs MESFET
    &MOS1desc, // 14 Mos1: MOSFET level 1
    &MOS2desc, // 15 Mos2: MOSFET level 2
    &MOS3desc, // 16 Mos3: MOSFET level 3
    &RESdesc,  // 17 Resistor
    &SWdesc,   // 18 Switch: voltage controlled switch
    &TRAdesc,  // 19 Tranline: lossless transmission line
    &VCCSdesc, // 20 VCCS: voltage controlled current source
    &VCVSdesc, // 21 VCVS: voltage controlled voltage source
    &VSRCdesc, // 22 Vsource: independent voltage source
};

void DEVinit()
{
    for (const DEVdescriptor *desc : DEVregistry)
        DEVinstall(desc);
}

int SIMinit(IFfrontEnd *frontEnd, IFsimulator **simulator)
{
    DEVinit();
    return SPIinit(frontEnd, simulator);
}
