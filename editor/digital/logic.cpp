// Logic model dispatch: one switch on the device type code per device and
// tick, with the few devices handled here (sound, named macro pins, window).
#include "digital/logic.h"

#include "digital/pinio.h"
#include "digital/scope.h"
#include "digital/stimulus.h"

namespace {

// Sound devices: type 174 sounds while pin 1 is High and pin 2 Low, type 175
// when the pair has just changed to (High, Low) or (Low, High).
void Sound(ObjListNode *d)
{
    NodeState b = Raw(d, 1), e = Raw(d, 2);
    bool pair = (b == High && e == Low) || (b == Low && e == High);
    if (d->type == 174) {
        if (b == High && e == Low) SimSound(d);
    } else if (pair && (b != PinValue(PrevOldState, d, 1) || e != PinValue(PrevOldState, d, 2))) {
        SimSound(d);
    }
}

// A named macro pin carries its node's value on to the next tick.
void MacroPin(ObjListNode *d)
{
    Out(d, 1, Raw(d, 1));
}

// The window device's control input: a change of direction sets it moving.
void WindowInput(ObjListNode *d)
{
    NodeState a = Raw(d, 4);
    if ((a == Low && d->pins[10] != 0) || (a == High && d->pins[10] == 0)) d->pins[11] = 0;
}

} // namespace

void SimulateObject(ObjListNode *d)
{
    bool inside = d->level == -1;
    switch (d->type) {
    case 0: SimAnd(d); break;
    case 1: SimOr(d); break;
    case 2: SimNand(d); break;
    case 3: SimNor(d); break;
    case 4: SimPulser(d); break;
    case 6:
        if (!inside) SimLed(d);
        break;
    case 7:
        if (!inside) SimSevenSeg(d);
        break;
    case 8: SimCounter168(d, 9); break;
    case 9: SimCounter168(d, 15); break;
    case 12:
        if (!inside || d->pins[10] != 0) SimOScope(d);
        break;
    case 13: SimInverter(d); break;
    case 14: SimNand10(d); break;
    case 15: SimAnd11(d); break;
    case 16: SimXor(d); break;
    case 17: SimFlipFlop74(d); break;
    case 18: SimJK109(d); break;
    case 19: SimDecoder138(d); break;
    case 20: SimMux151(d); break;
    case 47: SimQuadFlop(d); break;
    case 48: SimQuad3State(d); break;
    case 49: SimShift194(d); break;
    case 50: SimNand20(d); break;
    case 54: SimAnd21(d); break;
    case 58: SimBuffer(d); break;
    case 62: Sim240(d); break;
    case 63: Sim241(d); break;
    case 64: Sim245(d); break;
    case 65: Sim373(d); break;
    case 66: Sim374(d); break;
    case 67: SimNor4(d); break;
    case 71: SimOr4(d); break;
    case 75: SimCD4022(d); break;
    case 77: SimCD4512(d); break;
    case 78: SimCD4520(d); break;
    case 79: SimRAM1K(d); break;
    case 80: SimPROM32(d); break;
    case 82: SimNor3(d); break;
    case 86: SimOr3(d); break;
    case 95: SimLS154(d); break;
    case 96: SimLS161(d); break;
    case 97: SimLS165(d); break;
    case 101: SimLS42(d); break;
    case 102: SimLS73(d); break;
    case 103: SimLS75(d); break;
    case 104: SimLS76(d); break;
    case 105: SimLS83(d); break;
    case 106: SimLS85(d); break;
    case 107: SimLS90(d); break;
    case 108: SimLS92(d); break;
    case 109: SimLS93(d); break;
    case 110: SimLS95(d); break;
    case 111: SimLS96(d); break;
    case 112: SimLS107(d); break;
    case 113: SimLS112(d); break;
    case 114: SimLS113(d); break;
    case 115: SimLS125(d); break;
    case 116: SimLS126(d); break;
    case 117: SimLS133(d); break;
    case 118: SimLS139(d); break;
    case 119: SimLS153(d); break;
    case 120: SimLS155(d); break;
    case 122: SimLS157(d); break;
    case 123: SimLS158(d); break;
    case 124: SimLS160(d); break;
    case 125: SimLS162(d); break;
    case 126: SimLS163(d); break;
    case 127: SimLS164(d); break;
    case 128: SimLS166(d); break;
    case 129: SimLS173(d); break;
    case 130: SimLS174(d); break;
    case 131: SimLS175(d); break;
    case 132: SimLS181(d); break;
    case 133: SimLS182(d); break;
    case 134: SimLS190(d); break;
    case 135: SimLS191(d); break;
    case 136: SimLS192(d); break;
    case 137: SimLS193(d); break;
    case 138: SimLS195(d); break;
    case 139: SimLS197(d); break;
    case 140: SimLS199(d); break;
    case 141: SimLS242(d); break;
    case 142: SimLS243(d); break;
    case 143: SimLS244(d); break;
    case 144: SimLS251(d); break;
    case 145: SimLS253(d); break;
    case 146: SimLS256(d); break;
    case 147: SimLS257(d); break;
    case 148: SimLS258(d); break;
    case 149: SimLS259(d); break;
    case 150: SimLS273(d); break;
    case 151: SimLS280(d); break;
    case 152: SimLS283(d); break;
    case 153: SimLS290(d); break;
    case 154: SimLS293(d); break;
    case 155: SimLS298(d); break;
    case 156: SimLS352(d); break;
    case 157: SimLS353(d); break;
    case 158: SimLS375(d); break;
    case 159: SimLS377(d); break;
    case 160: SimLS378(d); break;
    case 161: SimLS568(d); break;
    case 162: SimLS569(d); break;
    case 170: SimDataSeq(d); break;
    case 171:
        if (!inside) SimLed2(d);
        break;
    case 172: SimAsciiDisp(d); break;
    case 173: SimOptoIsolator(d); break;
    case 174:
    case 175:
        if (!inside) Sound(d);
        break;
    case 176: SimSPDTRelay(d); break;
    case 177:
    case 178: MacroPin(d); break;
    case 179: WindowInput(d); break;
    case 180: SimRocket(d); break;
    case 181:
        if (!inside) SimDisplay(d, 10, 12, -1);
        break;
    case 182: SimCar(d); break;
    case 183:
        if (!inside) SimDisplay(d, 10, 18, 0);
        break;
    case 184:
        if (!inside) SimDisplay(d, 10, 18, 1);
        break;
    case 185:
        if (!inside) SimStepper(d);
        break;
    case 186: SimElevator(d); break;
    case 187: Sim7segDriver(d, 47); break;
    case 188: Sim7segDriver(d, 48); break;
    case 189: Sim7segDriver(d, 248); break;
    case 190: Sim7segDriver(d, 247); break;
    default: break;
    }
}
