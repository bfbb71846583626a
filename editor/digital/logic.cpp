// Logic model dispatch: one switch on the device type code per device and
// tick, with the few devices handled here (sound, named macro pins, window).
#include "digital/logic.h"

#include "digital/pinio.h"

namespace {

// Sound devices: the speaker sounds while pin 1 is High and pin 2 Low, the
// buzzer when the pair has just changed to (High, Low) or (Low, High).
void sound(ObjListNode *d)
{
    // Raw values are compared here, not Cur, because Cur reads Unknown and the Off states as High;
    // with Raw an undriven pin matches neither level and the device stays silent.
    NodeState b = Raw(d, 1), e = Raw(d, 2);
    bool pair = (b == High && e == Low) || (b == Low && e == High);
    if (d->type == dtSpeaker) {
        // There is no comparison with the tick before, so SimSound is called again in each tick
        // for as long as the levels hold.
        if (b == High && e == Low) SimSound(d);
    } else if (pair && (b != PinValue(NodeRing.PrevOldState, d, 1) ||
                        e != PinValue(NodeRing.PrevOldState, d, 2))) {
        // PrevOldState is the row read one tick earlier. A buzzer held at (High, Low) for five
        // ticks gets one call, in the first of them; a swap to (Low, High) gives another. Going
        // from (High, High) to (High, Low) also counts, since a change on one pin is enough.
        SimSound(d);
    }
}

// A named macro pin carries its node's value on to the next tick.
void macroPin(ObjListNode *d)
{
    // Raw reads the OldState row and Out writes the NewState row, so the value passes through
    // unchanged, Unknown and Off states included. Out skips node 0, so an unconnected pin writes
    // nothing.
    Out(d, 1, Raw(d, 1));
}

// The window device's control input: a change of direction sets it moving.
void windowInput(ObjListNode *d)
{
    NodeState a = Raw(d, 4);
    // Word 10 holds the direction that the input is compared with: zero agrees with Low, nonzero
    // with High. Low with word 10 at 1 clears word 11, while Low with word 10 at 0 leaves it
    // alone. Unknown and Off match neither test, so a floating input starts nothing.
    if ((a == Low && d->pins[10] != 0) || (a == High && d->pins[10] == 0)) d->pins[11] = 0;
}

} // namespace

// Called once per device and tick, after the rows of NodeRing are set: the models read OldState
// and the earlier rows and write NewState. Devices therefore do not see each other's new outputs
// through Raw within the same tick, as long as those rows differ.
void SimulateObject(ObjListNode *d)
{
    // Level -1 suppresses the calls below that only show or sound something; the logic models run
    // at any level, so the outputs do not depend on it.
    bool inside = d->level == -1;
    switch (d->type) {
    case dtAND: SimAnd(d); break;
    case dtOR: SimOr(d); break;
    case dtNAND: SimNand(d); break;
    case dtNOR: SimNor(d); break;
    case dtPulser: SimPulser(d); break;
    case dtLED:
        if (!inside) SimLed(d);
        break;
    case dtHexDisplay:
        if (!inside) SimSevenSeg(d);
        break;
    // Both counters share one model and differ only in the highest count: 9 for the decade part,
    // 15 for the four-bit binary one.
    case dtLS168: SimCounter168(d, 9); break;
    case dtLS169: SimCounter168(d, 15); break;
    case dtScope:
        // This must agree with the level and word 10 test in ScopeHasRecord. SimOScope moves on by
        // one record per call, so a call for a device without a record would shift the samples of
        // the scopes after it.
        if (!inside || d->pins[10] != 0) SimOScope(d);
        break;
    case dtInverter: SimInverter(d); break;
    case dtNAND3: SimNand10(d); break;
    case dtAND3: SimAnd11(d); break;
    case dtXOR: SimXor(d); break;
    case dtFlipFlop74: SimFlipFlop74(d); break;
    case dtJK109: SimJK109(d); break;
    case dtDecoder138: SimDecoder138(d); break;
    case dtMux151: SimMux151(d); break;
    case dtQuadFlop: SimQuadFlop(d); break;
    case dtQuad3State: SimQuad3State(d); break;
    case dtShift194: SimShift194(d); break;
    case dtNAND4: SimNand20(d); break;
    case dtAND4: SimAnd21(d); break;
    case dtBuffer: SimBuffer(d); break;
    case dtLS240: Sim240(d); break;
    case dtLS241: Sim241(d); break;
    case dtLS245: Sim245(d); break;
    case dtLS373: Sim373(d); break;
    case dtLS374: Sim374(d); break;
    case dtNOR4: SimNor4(d); break;
    case dtOR4: SimOr4(d); break;
    case dtCD4022: SimCD4022(d); break;
    case dtCD4512: SimCD4512(d); break;
    case dtCD4520: SimCD4520(d); break;
    case dtRAM: SimRAM1K(d); break;
    case dtPROM: SimPROM32(d); break;
    case dtNOR3: SimNor3(d); break;
    case dtOR3: SimOr3(d); break;
    case dtLS154: SimLS154(d); break;
    case dtLS161: SimLS161(d); break;
    case dtLS165: SimLS165(d); break;
    case dtLS42: SimLS42(d); break;
    case dtLS73: SimLS73(d); break;
    case dtLS75: SimLS75(d); break;
    case dtLS76: SimLS76(d); break;
    case dtLS83: SimLS83(d); break;
    case dtLS85: SimLS85(d); break;
    case dtLS90: SimLS90(d); break;
    case dtLS92: SimLS92(d); break;
    case dtLS93: SimLS93(d); break;
    case dtLS95: SimLS95(d); break;
    case dtLS96: SimLS96(d); break;
    case dtLS107: SimLS107(d); break;
    case dtLS112: SimLS112(d); break;
    case dtLS113: SimLS113(d); break;
    case dtLS125: SimLS125(d); break;
    case dtLS126: SimLS126(d); break;
    case dtLS133: SimLS133(d); break;
    case dtLS139: SimLS139(d); break;
    case dtLS153: SimLS153(d); break;
    case dtLS155: SimLS155(d); break;
    case dtLS157: SimLS157(d); break;
    case dtLS158: SimLS158(d); break;
    case dtLS160: SimLS160(d); break;
    case dtLS162: SimLS162(d); break;
    case dtLS163: SimLS163(d); break;
    case dtLS164: SimLS164(d); break;
    case dtLS166: SimLS166(d); break;
    case dtLS173: SimLS173(d); break;
    case dtLS174: SimLS174(d); break;
    case dtLS175: SimLS175(d); break;
    case dtLS181: SimLS181(d); break;
    case dtLS182: SimLS182(d); break;
    case dtLS190: SimLS190(d); break;
    case dtLS191: SimLS191(d); break;
    case dtLS192: SimLS192(d); break;
    case dtLS193: SimLS193(d); break;
    case dtLS195: SimLS195(d); break;
    case dtLS197: SimLS197(d); break;
    case dtLS199: SimLS199(d); break;
    case dtLS242: SimLS242(d); break;
    case dtLS243: SimLS243(d); break;
    case dtLS244: SimLS244(d); break;
    case dtLS251: SimLS251(d); break;
    case dtLS253: SimLS253(d); break;
    case dtLS256: SimLS256(d); break;
    case dtLS257: SimLS257(d); break;
    case dtLS258: SimLS258(d); break;
    case dtLS259: SimLS259(d); break;
    case dtLS273: SimLS273(d); break;
    case dtLS280: SimLS280(d); break;
    case dtLS283: SimLS283(d); break;
    case dtLS290: SimLS290(d); break;
    case dtLS293: SimLS293(d); break;
    case dtLS298: SimLS298(d); break;
    case dtLS352: SimLS352(d); break;
    case dtLS353: SimLS353(d); break;
    case dtLS375: SimLS375(d); break;
    case dtLS377: SimLS377(d); break;
    case dtLS378: SimLS378(d); break;
    case dtLS568: SimLS568(d); break;
    case dtLS569: SimLS569(d); break;
    case dtSequencer: SimDataSeq(d); break;
    case dtLED2:
        if (!inside) SimLed2(d);
        break;
    case dtAsciiDisplay: SimAsciiDisp(d); break;
    case dtOpto: SimOptoIsolator(d); break;
    case dtSpeaker:
    case dtBuzzer:
        if (!inside) sound(d);
        break;
    case dtRelay: SimSPDTRelay(d); break;
    case dtMacroIn:
    // Input and output pins of a macro need the same treatment, as each only keeps its node's
    // value alive.
    case dtMacroOut: macroPin(d); break;
    case dtWindow: windowInput(d); break;
    case dtRocket: SimRocket(d); break;
    case dtTrafficLight:
        // The traffic light passes the range 10 to 12, three entries; the two displays below pass
        // 10 to 18, nine entries, and differ from each other only in the last argument, 0 or 1.
        if (!inside) SimDisplay(d, 10, 12, -1);
        break;
    case dtCar: SimCar(d); break;
    case dtDisplayLow:
        if (!inside) SimDisplay(d, 10, 18, 0);
        break;
    case dtDisplayHigh:
        if (!inside) SimDisplay(d, 10, 18, 1);
        break;
    case dtStepper:
        if (!inside) SimStepper(d);
        break;
    case dtElevator: SimElevator(d); break;
    // The number selects the variant inside the shared driver: 48 and 248 light a segment with
    // High, 47 and 247 with Low. The 247 and 248 also add tails, so code 6 gains segment a and
    // code 9 segment d.
    case dtLS47: Sim7segDriver(d, 47); break;
    case dtLS48: Sim7segDriver(d, 48); break;
    case dtLS248: Sim7segDriver(d, 248); break;
    case dtLS247: Sim7segDriver(d, 247); break;
    // A type code without a case writes no output and reports nothing, so a new device type stays
    // inert until it is listed here.
    default: break;
    }
}
