// Logic model dispatch: SimulateObject picks a placed device's model by its
// type code; the models of every family are declared here.
#pragma once

struct ObjListNode;

// Runs the model of one device; the tick has set the four rows for it.
void SimulateObject(ObjListNode *device);

/* Gates, decoders and multiplexers */
void SimAnd(ObjListNode *d);
void SimOr(ObjListNode *d);
void SimNand(ObjListNode *d);
void SimNor(ObjListNode *d);
void SimInverter(ObjListNode *d);
void SimNand10(ObjListNode *d);
void SimAnd11(ObjListNode *d);
void SimXor(ObjListNode *d);
void SimNand20(ObjListNode *d);
void SimAnd21(ObjListNode *d);
void SimBuffer(ObjListNode *d);
void SimNor4(ObjListNode *d);
void SimOr4(ObjListNode *d);
void SimNor3(ObjListNode *d);
void SimOr3(ObjListNode *d);
void SimLS133(ObjListNode *d);
void SimDecoder138(ObjListNode *d);
void SimLS154(ObjListNode *d);
void SimLS42(ObjListNode *d);
void SimLS139(ObjListNode *d);
void SimLS155(ObjListNode *d);
void SimMux151(ObjListNode *d);
void SimLS153(ObjListNode *d);
void SimLS157(ObjListNode *d);
void SimLS158(ObjListNode *d);
void SimLS251(ObjListNode *d);
void SimLS253(ObjListNode *d);
void SimLS257(ObjListNode *d);
void SimLS258(ObjListNode *d);
void SimLS352(ObjListNode *d);
void SimLS353(ObjListNode *d);
void SimCD4512(ObjListNode *d);

/* Adders, arithmetic logic unit, comparator and parity */
void SimLS83(ObjListNode *d);
void SimLS283(ObjListNode *d);
void SimLS85(ObjListNode *d);
void SimLS181(ObjListNode *d);
void SimLS182(ObjListNode *d);
void SimLS280(ObjListNode *d);

/* Three-state buffers, transceivers and registered three-state outputs */
void Sim240(ObjListNode *d);
void Sim241(ObjListNode *d);
void SimLS244(ObjListNode *d);
void SimQuad3State(ObjListNode *d);
void SimLS125(ObjListNode *d);
void SimLS126(ObjListNode *d);
void Sim245(ObjListNode *d);
void SimLS242(ObjListNode *d);
void SimLS243(ObjListNode *d);
void Sim373(ObjListNode *d);
void Sim374(ObjListNode *d);

/* Flip-flops */
void SimFlipFlop74(ObjListNode *d);
void SimJK109(ObjListNode *d);
void SimLS73(ObjListNode *d);
void SimLS76(ObjListNode *d);
void SimLS107(ObjListNode *d);
void SimLS112(ObjListNode *d);
void SimLS113(ObjListNode *d);

/* Registers and latches */
void SimQuadFlop(ObjListNode *d);
void SimLS75(ObjListNode *d);
void SimLS173(ObjListNode *d);
void SimLS174(ObjListNode *d);
void SimLS175(ObjListNode *d);
void SimLS256(ObjListNode *d);
void SimLS259(ObjListNode *d);
void SimLS273(ObjListNode *d);
void SimLS375(ObjListNode *d);
void SimLS377(ObjListNode *d);
void SimLS378(ObjListNode *d);

/* Counters */
void SimCounter168(ObjListNode *d, int maximum);
void SimCD4022(ObjListNode *d);
void SimCD4520(ObjListNode *d);
void SimLS90(ObjListNode *d);
void SimLS92(ObjListNode *d);
void SimLS93(ObjListNode *d);
void SimLS160(ObjListNode *d);
void SimLS161(ObjListNode *d);
void SimLS162(ObjListNode *d);
void SimLS163(ObjListNode *d);
void SimLS190(ObjListNode *d);
void SimLS191(ObjListNode *d);
void SimLS192(ObjListNode *d);
void SimLS193(ObjListNode *d);
void SimLS197(ObjListNode *d);
void SimLS290(ObjListNode *d);
void SimLS293(ObjListNode *d);
void SimLS568(ObjListNode *d);
void SimLS569(ObjListNode *d);

/* Shift registers */
void SimShift194(ObjListNode *d);
void SimLS95(ObjListNode *d);
void SimLS96(ObjListNode *d);
void SimLS164(ObjListNode *d);
void SimLS165(ObjListNode *d);
void SimLS166(ObjListNode *d);
void SimLS195(ObjListNode *d);
void SimLS199(ObjListNode *d);
void SimLS298(ObjListNode *d);

/* Memories and seven-segment decoder drivers */
void SimRAM1K(ObjListNode *d);
void SimPROM32(ObjListNode *d);
void Sim7segDriver(ObjListNode *d, int variant);

/* The scope probe: its model records the tick's sample (scope.h) */
void SimOScope(ObjListNode *d);

/* Stimulus sources: the pulser's one-shot trigger and the data sequencer's
   external clock (the rest of both is the stimulus pass's) */
void SimPulser(ObjListNode *d);
void SimDataSeq(ObjListNode *d);

/* Display and animated devices, which draw as they simulate */
void SimLed(ObjListNode *d);
void SimLed2(ObjListNode *d);
void SimSevenSeg(ObjListNode *d);
void SimAsciiDisp(ObjListNode *d);
void SimOptoIsolator(ObjListNode *d);
void SimSound(ObjListNode *d);
void SimDisplay(ObjListNode *d, int first, int last, int latch);
void SimSPDTRelay(ObjListNode *d);
void SimRocket(ObjListNode *d);
void SimCar(ObjListNode *d);
void SimStepper(ObjListNode *d);
void SimElevator(ObjListNode *d);
void SimWindow(ObjListNode *d);
// The stepper's eight rotor positions: whether a coil code (0..728, the six
// coil pins as base-3 digits) holds the rotor there.
bool Is0Degree(int code);
bool Is45Degree(int code);
bool Is90Degree(int code);
bool Is135Degree(int code);
bool Is180Degree(int code);
bool Is225Degree(int code);
bool Is270Degree(int code);
bool Is315Degree(int code);
// Draws every display once in its current state (the reset's last look).
void StartLeds();
// Every display of the circuit dark, as a placed or reset one starts
// (DarkenTypeWords): for a circuit just opened, whose nets are all Unknown
// until a run, the states it was saved with belong to an earlier run. The
// ASCII display keeps its text.
void DarkenDisplays();
