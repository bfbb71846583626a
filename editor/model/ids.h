// Command ids, device type codes and library origins: the one place that names
// every command of the editor's menus, keys and palettes and every code.
#pragma once

#include <cstdint>

/* ---------------------------------------------------------------------------
 * Command ids
 *
 * Every user action that is not a mouse action on the sheet reaches the frame
 * as one of these in WM_COMMAND. The numbers are those of the menu SCHEMTRX
 * and the accelerator tables in editor/resources/schemtrx.res, and a test
 * holds the two together: each menu item's name below carries the item's text
 * in quotes exactly as the resource gives it.
 * ------------------------------------------------------------------------- */

enum : int {
    // The toolbar's macro button; it has no menu item.
    cmdMacroButton = 3999,

    // The items of the menu SCHEMTRX, in menu order.
    cmdAbout = 4000,              // "A&bout Schemtrax...\tF1"
    cmdNew = 4001,                // "&New\tCtrl+N"
    cmdOpen = 4002,               // "&Open...\tCtrl+O"
    cmdClose = 4003,              // "&Close"
    cmdRevert = 4004,             // "&Revert..."
    cmdMerge = 4005,              // "&Merge..."
    cmdSave = 4006,               // "&Save\tCtrl+S"
    cmdSaveAs = 4007,             // "Save &As..."
    cmdImportExport = 4008,       // "&Import/Export Format..."
    cmdExportCircuit = 4009,      // "&Export Circuit..."
    cmdExportWaveforms = 4010,    // "Export Wave&forms..."
    cmdPrintSetup = 4011,         // "Prin&t Setup..."
    cmdPrintCircuit = 4012,       // "&Print Circuit...\tCtrl+P"
    cmdPrintWaveforms = 4013,     // "Print &Waveforms..."
    cmdModelLibrary = 4014,       // "Zirov Model Librar&y..."
    cmdSaveNetlist = 4015,        // "Save Zirov Net&list..."
    cmdSavePartsList = 4016,      // "Sa&ve Parts List..."
    cmdSaveDefaults = 4017,       // "Save &Defaults"
    cmdExit = 4018,               // "E&xit"
    cmdUndo = 4019,               // "&Undo\tCtrl+Z"
    cmdCut = 4020,                // "Cu&t\tCtrl+X"
    cmdCopy = 4021,               // "&Copy\tCtrl+C"
    cmdPaste = 4022,              // "&Paste\tCtrl+V"
    cmdMove = 4023,               // "Mo&ve\tShift+INSERT"
    cmdDeleteItems = 4024,        // "&Delete Items\tDELETE"
    cmdDuplicate = 4025,          // "Dup&licate\tCtrl+D"
    cmdSelectAll = 4026,          // "&Select All\tCtrl+A"
    cmdCopyCircuit = 4027,        // "C&opy Circuit"
    cmdCopyWaveforms = 4028,      // "Copy &Waveforms"
    cmdRefresh = 4029,            // "Refres&h Screen\tCtrl+F"
    cmdRotate = 4030,             // "&Rotate 90\tAlt+R"
    cmdMirror = 4031,             // "&Mirror\tAlt+M"
    cmdSetDelays = 4032,          // "Set Prop Dela&y(s)..."
    cmdSetAutoDesignation = 4033, // "Set &Auto Designation..."
    cmdEditBusConnection = 4034,  // "Edit Bus &Connection..."
    cmdEditBusWireNumber = 4035,  // "Edit Bus &Wire Number..."
    cmdEditDeviceData = 4036,     // "Edit &Device Data..."
    cmdEditModel = 4037,          // "Edit/Select Zirov &Model..."
    cmdEditPROM = 4038,           // "Edit P&ROM..."
    cmdEditPulser = 4039,         // "Edit &Pulser..."
    cmdEditMultimeter = 4040,     // "Edit M&ultimeter..."
    cmdEditInOut = 4041,          // "Edit &Input/Output..."
    cmdEditSequencer = 4042,      // "Edit Data Se&quencer..."
    cmdEditSignalGen = 4043,      // "Edit Signal &Generator..."
    cmdEditProbeName = 4044,      // "Edit &Scope/Probe Name..."
    cmdSelectFont = 4045,         // "Select &Font..."
    cmdDefineMacro = 4046,        // "&Define New Macro...\tCtrl+H"
    cmdEditMacroName = 4047,      // "Edit Macro &Name..."
    cmdEditMacroPin = 4048,       // "Edit Macro &Pin..."
    cmdSaveMacro = 4049,          // "&Save Macro"
    cmdExpandMacro = 4050,        // "&Expand Macro\tCtrl+E"
    cmdMacroUtilities = 4051,     // "Macro &Utilities...\tCtrl+U"
    cmdMacroCopier = 4052,        // "Macro &Copier...\tCtrl+M"
    cmdCircuitInfo = 4053,        // "&Circuit Info...\tCtrl+I"
    cmdRepeatOn = 4054,           // "&Repeat On\tCtrl+R"
    cmdAutoRefresh = 4055,        // "&Auto Refresh\tCtrl+J"
    cmdAutoDesignation = 4056,    // "Auto D&esignation"
    cmdToolBar = 4057,            // "Display Tool&bar\tCtrl+T"
    cmdScopeProbe = 4058,         // "Scope &Probe\tAlt+S"
    cmdArrowWire = 4059,          // "Arrow&/Wire\tCtrl+W"
    cmdArrow = 4060,              // "&Arrow\tAlt+A"
    cmdWire = 4061,               // "&Wire\tAlt+W"
    cmdText = 4062,               // "&Text\tAlt+T"
    cmdDeleteTool = 4063,         // "&Delete\tAlt+D"
    cmdNameItem = 4064,           // "&Name Item\tAlt+N"
    cmdZoom = 4065,               // "&Zoom\tAlt+Z"
    cmdProbe = 4066,              // "&Probe\tAlt+P"
    cmdPinToolbox = 4067,         // "Pin Toolbo&x..."
    cmdPinLeft = 4068,            // "Pin &Left"
    cmdPinRight = 4069,           // "Pin &Right"
    cmdPinUp = 4070,              // "Pin &Up"
    cmdPinDown = 4071,            // "P&in Down"
    cmdBubbleLeft = 4072,         // "Bubble Le&ft"
    cmdBubbleRight = 4073,        // "Bubble Ri&ght"
    cmdBubbleUp = 4074,           // "Bu&bble Up"
    cmdBubbleDown = 4075,         // "Bubble D&own"
    cmdSimMode = 4076,            // "Simulation &Mode"
    cmdReset = 4077,              // "Reset S&imulation\tCtrl+Q"
    cmdStep = 4078,               // "Step Simu&lation\tF9"
    cmdRun = 4079,                // "R&un Simulation\tF10"
    cmdTrace = 4080,              // "Trace &On\tF11"
    cmdWaveforms = 4081,          // "&Waveforms\tF12"
    cmdDigitalOptions = 4082,     // "&Digital Options..."
    cmdAnalogOptions = 4083,      // "Analo&g Options..."
    cmdAnalogAnalyses = 4084,     // "A&nalog Analyses..."
    cmdSelectColors = 4085,       // "&Select Colors..."
    cmdDisplayScale = 4086,       // "Displ&ay Scale...\tF2"
    cmdNormalSize = 4087,         // "Normal Si&ze/Position\tF3"
    cmdFitToWindow = 4088,        // "&Fit Circuit To Window\tF4"
    cmdPinDots = 4089,            // "Show &Pin Dots\tF5"
    cmdBusLabels = 4090,          // "Show Bus &Labels\tF6"
    cmdPageBreaks = 4091,         // "Show Page &Breaks\tF7"
    cmdNodeNumbers = 4092,        // "Show &Node Numbers\tF8"
    cmdPropDelays = 4093,         // "Show Prop D&elays"
    cmdDeviceDisplay = 4094,      // "&Device Display Data...\tCtrl+K"
    cmdCircuitDisplay = 4095,     // "&Circuit Display Data...\tCtrl+L"
    cmdGrid = 4096,               // "Drawing &Grid...\tCtrl+G"
    cmdTitleBox = 4097,           // "&Title Box...\tCtrl+B"
    cmdCascade = 4098,            // "Cascade &Windows"
    cmdTile = 4099,               // "T&ile Windows"

    // The window list: Alt+1 the circuit window, Alt+2 the waveform window or
    // the first plot window, and so on; plot window n is item 4100 + n.
    cmdCircuitWindow = 4100,
    cmdWaveWindow = 4101,
    cmdWindow3 = 4102,
    cmdWindow4 = 4103,
};

/* ---------------------------------------------------------------------------
 * Device type codes
 *
 * The 16-bit type that is the first field of a placed and a library device.
 * It selects the drawing, the click behaviour, the digital model and the
 * netlist handling. Codes a library may hold beyond these are plain devices.
 * ------------------------------------------------------------------------- */

typedef int16_t DeviceType;
enum : DeviceType {
    dtAND = 0,            // AND gate
    dtOR = 1,             // OR gate
    dtNAND = 2,           // NAND gate
    dtNOR = 3,            // NOR gate
    dtPulser = 4,         // pulser (clock source)
    dtLogicSwitch = 5,    // logic switch
    dtLED = 6,            // LED
    dtHexDisplay = 7,     // hexadecimal display (seven segments with decoder)
    dtLS168 = 8,          // 74LS168, decade counter (counts to 9)
    dtLS169 = 9,          // 74LS169, binary counter (counts to 15)
    dtScope = 12,         // scope probe
    dtInverter = 13,      // inverter
    dtNAND3 = 14,         // 3-input NAND ('10')
    dtAND3 = 15,          // 3-input AND ('11')
    dtXOR = 16,           // exclusive OR
    dtFlipFlop74 = 17,    // D flip-flop ('74')
    dtJK109 = 18,         // JK flip-flop ('109')
    dtDecoder138 = 19,    // 3-to-8 decoder ('138')
    dtMux151 = 20,        // 8-input multiplexer ('151')
    dtQuadFlop = 47,      // quad flip-flop
    dtQuad3State = 48,    // quad three-state buffer
    dtShift194 = 49,      // shift register ('194')
    dtNAND4 = 50,         // 4-input NAND
    dtAND4 = 54,          // 4-input AND
    dtBuffer = 58,        // buffer
    dtLS240 = 62,         // '240' bus driver
    dtLS241 = 63,         // '241' bus driver
    dtLS245 = 64,         // '245' bus driver
    dtLS373 = 65,         // '373' latch
    dtLS374 = 66,         // '374' register
    dtNOR4 = 67,          // 4-input NOR
    dtOR4 = 71,           // 4-input OR
    dtCD4022 = 75,        // CD4022
    dtCD4512 = 77,        // CD4512
    dtCD4520 = 78,        // CD4520
    dtRAM = 79,           // RAM of 1 K
    dtPROM = 80,          // PROM of 32 bytes
    dtNOR3 = 82,          // 3-input NOR
    dtOR3 = 86,           // 3-input OR
    dtSymbol = 94,        // symbol drawn from shapes (analog parts, drawn macros)
    dtLS154 = 95,         // 74LS154
    dtLS161 = 96,         // 74LS161
    dtLS165 = 97,         // 74LS165
    dtLS42 = 101,         // 74LS42
    dtLS73 = 102,         // 74LS73
    dtLS75 = 103,         // 74LS75
    dtLS76 = 104,         // 74LS76
    dtLS83 = 105,         // 74LS83
    dtLS85 = 106,         // 74LS85
    dtLS90 = 107,         // 74LS90
    dtLS92 = 108,         // 74LS92
    dtLS93 = 109,         // 74LS93
    dtLS95 = 110,         // 74LS95
    dtLS96 = 111,         // 74LS96
    dtLS107 = 112,        // 74LS107
    dtLS112 = 113,        // 74LS112
    dtLS113 = 114,        // 74LS113
    dtLS125 = 115,        // 74LS125
    dtLS126 = 116,        // 74LS126
    dtLS133 = 117,        // 74LS133
    dtLS139 = 118,        // 74LS139
    dtLS153 = 119,        // 74LS153
    dtLS155 = 120,        // 74LS155
    dtLS157 = 122,        // 74LS157
    dtLS158 = 123,        // 74LS158
    dtLS160 = 124,        // 74LS160
    dtLS162 = 125,        // 74LS162
    dtLS163 = 126,        // 74LS163
    dtLS164 = 127,        // 74LS164
    dtLS166 = 128,        // 74LS166
    dtLS173 = 129,        // 74LS173
    dtLS174 = 130,        // 74LS174
    dtLS175 = 131,        // 74LS175
    dtLS181 = 132,        // 74LS181
    dtLS182 = 133,        // 74LS182
    dtLS190 = 134,        // 74LS190
    dtLS191 = 135,        // 74LS191
    dtLS192 = 136,        // 74LS192
    dtLS193 = 137,        // 74LS193
    dtLS195 = 138,        // 74LS195
    dtLS197 = 139,        // 74LS197
    dtLS199 = 140,        // 74LS199
    dtLS242 = 141,        // 74LS242
    dtLS243 = 142,        // 74LS243
    dtLS244 = 143,        // 74LS244
    dtLS251 = 144,        // 74LS251
    dtLS253 = 145,        // 74LS253
    dtLS256 = 146,        // 74LS256
    dtLS257 = 147,        // 74LS257
    dtLS258 = 148,        // 74LS258
    dtLS259 = 149,        // 74LS259
    dtLS273 = 150,        // 74LS273
    dtLS280 = 151,        // 74LS280
    dtLS283 = 152,        // 74LS283
    dtLS290 = 153,        // 74LS290
    dtLS293 = 154,        // 74LS293
    dtLS298 = 155,        // 74LS298
    dtLS352 = 156,        // 74LS352
    dtLS353 = 157,        // 74LS353
    dtLS375 = 158,        // 74LS375
    dtLS377 = 159,        // 74LS377
    dtLS378 = 160,        // 74LS378
    dtLS568 = 161,        // 74LS568
    dtLS569 = 162,        // 74LS569
    dtPicture = 163,      // picture device (a macro or symbol drawn from a metafile or bitmap)
    dtSwitch1 = 164,      // SPDT switch
    dtSwitch2 = 165,      // SPST switch
    dtHexKeypad = 166,    // hexadecimal keypad
    dtSupply = 167,       // +V supply
    dtGround = 168,       // ground
    dtKeyboard = 169,     // ASCII keyboard
    dtSequencer = 170,    // data sequencer
    dtLED2 = 171,         // two-pin LED
    dtAsciiDisplay = 172, // ASCII display
    dtOpto = 173,         // opto-isolator
    dtSpeaker = 174,      // speaker
    dtBuzzer = 175,       // buzzer
    dtRelay = 176,        // SPDT relay
    dtMacroIn = 177,      // macro input pin
    dtMacroOut = 178,     // macro output pin
    dtWindow = 179,       // window (animated, one input)
    dtRocket = 180,       // rocket (animated)
    dtTrafficLight = 181, // traffic light (display)
    dtCar = 182,          // car (animated)
    dtDisplayLow = 183,   // generic display of nine inputs, latch level 0 (pin 9 Low)
    dtDisplayHigh = 184,  // generic display of nine inputs, latch level 1 (pin 9 High)
    dtStepper = 185,      // stepper motor (animated)
    dtElevator = 186,     // elevator (animated)
    dtLS47 = 187,         // 74LS47 seven-segment driver
    dtLS48 = 188,         // 74LS48 seven-segment driver
    dtLS248 = 189,        // 74LS248 seven-segment driver
    dtLS247 = 190,        // 74LS247 seven-segment driver
    dtButtonOpen = 191,   // push button
    dtButtonClosed = 192, // push button, normally closed
    dtRotary = 193,       // rotary switch (its contacts join nodes)
    dtFrame = 194,        // drawing frame, kept out of netlist and parts list
    dtSignalGen = 195,    // signal generator
    dtNamedScope = 196,   // named scope (test point)
    dtDCVolts = 197,      // DC voltage source whose current is probed as a branch
    dtDCAmps = 198,       // DC current source whose current is probed as a branch
    dtMultimeter = 205,   // multimeter
};

/* ---------------------------------------------------------------------------
 * Library origins
 *
 * Where a library device came from (the origin field of its record), set by
 * the library reader.
 * ------------------------------------------------------------------------- */

enum : int32_t {
    loHidden = 0,       // device library record whose name ends in '-': kept out of the menus
    loLibrary = 1,      // any other device library record
    loSymbolMacro = 2,  // user macro that is a symbol only
    loCircuitMacro = 3, // user macro with a circuit
};

// A user macro's origin, symbol or circuit: the bit the two share.
constexpr bool IsMacroOrigin(int32_t origin)
{
    return (origin & loSymbolMacro) != 0;
}
