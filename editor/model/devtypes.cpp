// Device type table: one line per device type code with all the editor
// decides by the type as data (colour, click actions, pins, lists, memory).
#include "model/devtypes.h"
#include "model/records.h"
#include "model/words.h"

#include <array>
#include <iterator>

namespace {

// One line per code of ids.h, in the order of the codes. A field left out is
// the type's lack of that trait.
constexpr DevType kDevTypes[] = {
    {.type = dtAND},
    {.type = dtOR},
    {.type = dtNAND},
    {.type = dtNOR},
    {.type = dtPulser,
     .flags = tfNoNetlist | tfNoDelay | tfDrivesNodes,
     .open = opPulser,
     .fill = {{pwPulserInverted, pwPulserInverted, 0},
              {pwPulserLow, pwPulserHigh, 5},
              {pwPulserTrigger, pwPulserTrigger, 0}}},
    {.type = dtLogicSwitch, .flags = tfNoDelay | tfDrivesNodes, .click = ckToggle},
    {.type = dtLED,
     .flags = tfNoNetlist | tfNoDelay | tfDisplay,
     .colour = tcLED,
     .open = opColors},
    // A placed hex display starts with its segments a..g (11..17) dark, as
    // the bar and seven-segment displays do: a run shows what its inputs give.
    {.type = dtHexDisplay,
     .flags = tfNoNetlist | tfNoDelay | tfDisplay,
     .colour = tcSevenSeg,
     .fill = {{11, 17, 0}}},
    {.type = dtLS168},
    {.type = dtLS169},
    {.type = dtScope,
     .flags = tfNoNetlist | tfNoDelay | tfNotListed | tfNoCheck | tfNoFreeNodes | tfProbeLabel |
              tfNamedWhenPlaced,
     .open = opProbeName},
    {.type = dtInverter},
    {.type = dtNAND3},
    {.type = dtAND3},
    {.type = dtXOR},
    {.type = dtFlipFlop74},
    {.type = dtJK109},
    {.type = dtDecoder138},
    {.type = dtMux151},
    {.type = dtQuadFlop},
    {.type = dtQuad3State, .floating = {{5, 8}}},
    {.type = dtShift194},
    {.type = dtNAND4},
    {.type = dtAND4},
    {.type = dtBuffer},
    {.type = dtLS240, .floating = {{9, 16}}},
    {.type = dtLS241, .floating = {{9, 16}}},
    {.type = dtLS245, .floating = {{1, 16}}},
    {.type = dtLS373, .floating = {{9, 16}}},
    {.type = dtLS374, .floating = {{9, 16}}},
    {.type = dtNOR4},
    {.type = dtOR4},
    {.type = dtCD4022},
    {.type = dtCD4512},
    {.type = dtCD4520},
    {.type = dtRAM, .flags = tfMemoryNotStored, .floating = {{11, 18}}, .memory = 1025},
    {.type = dtPROM, .open = opPROM, .floating = {{7, 14}}, .memory = 32},
    {.type = dtNOR3},
    {.type = dtOR3},
    {.type = dtSymbol, .flags = tfNoDelay | tfMacro},
    {.type = dtLS154},
    {.type = dtLS161},
    {.type = dtLS165},
    {.type = dtLS42},
    {.type = dtLS73, .start = {9, 4, 0b1010}},
    {.type = dtLS75},
    {.type = dtLS76, .start = {11, 4, 0b1010}},
    {.type = dtLS83},
    {.type = dtLS85},
    {.type = dtLS90},
    {.type = dtLS92},
    {.type = dtLS93},
    {.type = dtLS95},
    {.type = dtLS96},
    {.type = dtLS107},
    {.type = dtLS112},
    {.type = dtLS113},
    {.type = dtLS125, .floating = {{9, 12}}},
    {.type = dtLS126, .floating = {{9, 12}}},
    {.type = dtLS133},
    {.type = dtLS139},
    {.type = dtLS153},
    {.type = dtLS155},
    {.type = dtLS157},
    {.type = dtLS158},
    {.type = dtLS160},
    {.type = dtLS162},
    {.type = dtLS163},
    {.type = dtLS164},
    {.type = dtLS166},
    {.type = dtLS173, .floating = {{11, 14}}},
    {.type = dtLS174},
    {.type = dtLS175},
    {.type = dtLS181},
    {.type = dtLS182},
    {.type = dtLS190},
    {.type = dtLS191},
    {.type = dtLS192},
    {.type = dtLS193},
    {.type = dtLS195},
    {.type = dtLS197},
    {.type = dtLS199},
    {.type = dtLS242, .floating = {{2, 5}, {7, 10}}},
    {.type = dtLS243, .floating = {{2, 5}, {7, 10}}},
    {.type = dtLS244, .floating = {{9, 16}}},
    {.type = dtLS251, .floating = {{13, 14}}},
    {.type = dtLS253, .floating = {{13, 14}}},
    {.type = dtLS256},
    {.type = dtLS257, .floating = {{11, 14}}},
    {.type = dtLS258, .floating = {{11, 14}}},
    {.type = dtLS259},
    {.type = dtLS273},
    {.type = dtLS280},
    {.type = dtLS283},
    {.type = dtLS290},
    {.type = dtLS293},
    {.type = dtLS298},
    {.type = dtLS352},
    {.type = dtLS353, .floating = {{13, 14}}},
    {.type = dtLS375},
    {.type = dtLS377},
    {.type = dtLS378},
    {.type = dtLS568, .floating = {{15, 18}}},
    {.type = dtLS569, .floating = {{15, 18}}},
    {.type = dtPicture, .flags = tfNoDelay | tfMacro},
    {.type = dtSwitch1, .flags = tfNoDelay, .click = ckToggle, .contacts = 3},
    {.type = dtSwitch2, .flags = tfNoDelay, .click = ckToggle, .contacts = 2},
    {.type = dtHexKeypad,
     .flags = tfNoNetlist | tfNoDelay | tfDrivesNodes,
     .click = ckKey,
     .fill = {{pwKeypadValue, pwKeypadValue, 0}, {pwKeypadChar, pwKeypadChar, '0'}}},
    {.type = dtSupply,
     .flags = tfNoDelay | tfNotListed | tfCheckOnRequest | tfNoFreeNodes | tfDrivesNodes |
              tfIndepSource | tfBranchProbe | tfDCLine,
     .start = {1, 1, 1}},
    {.type = dtGround,
     .flags = tfNoNetlist | tfNoDelay | tfNotListed | tfNoCheck | tfNoFreeNodes | tfDrivesNodes,
     .start = {1, 1, 0}},
    {.type = dtKeyboard,
     .flags = tfNoNetlist | tfNoDelay | tfDrivesNodes,
     .click = ckKey,
     .fill = {{pwKeyWaiting, pwKeyWaiting, 0}, {pwKeyChar, pwKeyChar, 'A'}}},
    {.type = dtSequencer,
     .flags = tfNoNetlist | tfNoDelay | tfDrivesNodes,
     .open = opDataSeq,
     .fill = {{11, 15, 1}, {16, 16, 0}},
     .memory = 1025},
    {.type = dtLED2, .flags = tfNoDelay | tfDisplay, .colour = tcLED},
    {.type = dtAsciiDisplay,
     .flags = tfNoNetlist | tfDisplay,
     .fill = {{11, 42, 0x2020}},
     .mirror = {tmUpright, -20, 6},
     .textPins = {9, 24}},
    {.type = dtOpto, .flags = tfDisplay, .floating = {{3, 3}}},
    {.type = dtSpeaker, .colour = tcSound},
    {.type = dtBuzzer, .colour = tcSound},
    {.type = dtRelay, .fill = {{pwContact, pwContact, 1}}, .contacts = 3},
    {.type = dtMacroIn,
     .flags = tfNotListed | tfNoCheck | tfNoFreeNodes | tfMacroPin | tfNamedWhenPlaced,
     .open = opInOut,
     .fill = {{10, 17, ' '}},
     .floating = {{1, 1}},
     .contacts = 1,
     .mirror = {tmReflect, 0, 0},
     .textPins = {2, 3}},
    {.type = dtMacroOut,
     .flags = tfNotListed | tfNoCheck | tfNoFreeNodes | tfMacroPin | tfNamedWhenPlaced,
     .open = opInOut,
     .fill = {{10, 17, ' '}},
     .floating = {{1, 1}},
     .contacts = 1,
     .mirror = {tmReflect, 0, 0},
     .textPins = {2, 3}},
    {.type = dtWindow,
     .flags = tfNoNetlist | tfNoDelay,
     .click = ckWindow,
     .fill = {{11, 11, 1}},
     .contacts = 3},
    {.type = dtRocket,
     .flags = tfNoNetlist,
     .colour = tcObject,
     .click = ckRocket,
     .open = opTravel,
     .fill = {{20, 20, -1000}}},
    {.type = dtTrafficLight, .flags = tfDisplay},
    {.type = dtCar,
     .flags = tfNoNetlist,
     .colour = tcObject,
     .click = ckCar,
     .open = opTravel,
     .fill = {{20, 20, 500}}},
    // The generic nine-input displays (the seven-segment displays among them)
    // start with their input copies Unknown (2), so that one lit by a Low
    // input shows nothing before a run.
    {.type = dtDisplayLow, .flags = tfDisplay, .colour = tcSevenSeg, .fill = {{10, 18, 2}}},
    {.type = dtDisplayHigh, .flags = tfDisplay, .colour = tcSevenSeg, .fill = {{10, 18, 2}}},
    {.type = dtStepper, .colour = tcObject},
    {.type = dtElevator,
     .flags = tfNoNetlist | tfDrivesNodes,
     .click = ckElevator,
     .start = {1, 4, 0}},
    {.type = dtLS47, .floating = {{7, 13}}},
    {.type = dtLS48},
    {.type = dtLS248, .floating = {{7, 13}}},
    {.type = dtLS247, .floating = {{7, 13}}},
    {.type = dtButtonOpen, .flags = tfNoDelay | tfDrivesNodes, .click = ckButton, .contacts = 2},
    {.type = dtButtonClosed,
     .flags = tfNoDelay | tfDrivesNodes,
     .click = ckButton,
     .fill = {{pwContact, pwContact, 1}},
     .contacts = 2},
    {.type = dtRotary, .click = ckRotary, .contacts = 9},
    {.type = dtFrame, .flags = tfNotListed | tfNoCheck | tfNoFreeNodes},
    {.type = dtSignalGen,
     .flags = tfIndepSource | tfBranchProbe,
     .open = opSignalGen,
     .mirror = {tmUpright, 6, 26}},
    {.type = dtNamedScope,
     .flags = tfNoCheck | tfNoFreeNodes | tfProbeLabel | tfNamedWhenPlaced,
     .open = opProbeName,
     .fill = {{3, 3, 'A'}}},
    {.type = dtDCVolts, .flags = tfIndepSource | tfBranchProbe},
    {.type = dtDCAmps, .flags = tfIndepSource | tfBranchProbe},
    {.type = dtMultimeter,
     .flags = tfBranchProbe | tfNamedWhenPlaced,
     .open = opMultimeter,
     .textPins = {5, 7}},
};

// Codes are below 256; the index maps a code to its line (-1: none).
constexpr int kIndexSize = 256;

// Turns the table round at compile time, from line to code into code to line. Each line's own code
// is used, so a lookup does not depend on the order of the lines. If two lines had the same code,
// the later one would win without a message. A code outside 0 to 255 would index past the array,
// which a constant evaluation rejects, so the build stops instead of the program misbehaving.
constexpr std::array<int16_t, kIndexSize> makeIndex()
{
    std::array<int16_t, kIndexSize> index{};
    // The filler has to be -1, because 0 is a real position, that of dtAND. With zeros left in,
    // each code without a line would take on the traits of dtAND.
    index.fill(-1);
    // Stores the position under the code: dtOR is the second line, so the entry for its code
    // becomes 1. The signed 16-bit entry holds both the -1 marker and any position in the table.
    for (size_t i = 0; i < std::size(kDevTypes); i++)
        index[(size_t)kDevTypes[i].type] = (int16_t)i;
    return index;
}

// Being constexpr, the index is ready before any code runs, so even the initialiser of a static
// object elsewhere can look up a type. It follows the table by itself: a new line in kDevTypes
// needs no second entry here.
constexpr std::array<int16_t, kIndexSize> kIndex = makeIndex();

// Stands in for codes without a line. The members not named are zero, which reads as no flags, no
// colour class, ckNone, opData, no contacts and no memory, and its empty runs make loops over them
// do nothing. The type of -1 cannot belong to a table line, so a caller can tell this result from
// a listed type.
constexpr DevType kPlainType = {.type = -1};

} // namespace

// Accepts any int and always returns a usable line, so callers such as TypeHas need no check of
// their own. The reference is to static constant data and can be kept as long as the program runs.
// For an unlisted code the type in the result is -1, not the code asked for, so a caller that
// still needs the code must keep it.
const DevType &DevTypeOf(int type)
{
    // The range tests must stand before the index is read: a type of -1 or 256 ends the condition
    // there, while the cast would turn -1 into a huge subscript. Only codes from 0 to 255 reach
    // the last test, which catches those without a line.
    if (type < 0 || type >= kIndexSize || kIndex[(size_t)type] < 0) return kPlainType;
    return kDevTypes[kIndex[(size_t)type]];
}

// Gives the lines as a plain array for callers that go through all types; valid positions run from
// 0 to *count - 1. A position is not a type code, so use DevTypeOf to find a code. The line for
// unlisted codes is not among them, and count must not be null, as it is written without a test.
const DevType *DevTypeTable(int *count)
{
    *count = (int)std::size(kDevTypes);
    return kDevTypes;
}

// Writes the starting words of the device's type into its pins array. The runs are applied in
// table order, so a later one would win where two overlap; for dtSequencer words 11 to 15 become 1
// and word 16 becomes 0. Words outside the runs keep their values, and a second call puts the
// covered ones back to their start. The array must reach at least word 42, the end of the run of
// dtAsciiDisplay. The start, contacts and memory traits are not applied here.
void FillTypeWords(ObjListNode *device)
{
    // Unused entries of fill are all zero, and the test on f.first skips them. Without it such an
    // entry would count as a run from 0 to 0 and clear word 0, where a device keeps its colour.
    // For the same reason no run in the table can begin at word 0. Looping straight over the
    // member of the returned line works because DevTypeOf gives a reference to static data, not a
    // temporary copy.
    for (const TypeFill &f : DevTypeOf(device->type).fill)
        for (int word = f.first; f.first != 0 && word <= f.last; word++)
            device->pins[word] = f.value;
}
