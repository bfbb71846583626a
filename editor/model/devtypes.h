// Device type table: one line per device type code with all the editor
// decides by the type as data (colour, click actions, pins, lists, memory).
#pragma once

#include "model/ids.h"

#include <cstdint>

/* ---------------------------------------------------------------------------
 * The traits of a line
 *
 * Everything a layer above needs to know of a type and can say as data sits
 * here; where a type needs code of a layer above (its digital model, texts
 * drawn from its state words, the routine of its click), that layer keeps one
 * switch on the type, or on the action the line names.
 * ------------------------------------------------------------------------- */

// The display item whose colour a device of the type takes and keeps in its
// word 0 (the schematic maps each class to its item once, TypeColourItem).
enum TypeColour : uint8_t {
    tcNone = 0, // drawn in the colours of its shapes only
    tcLED,      // "LED"
    tcSevenSeg, // "Seven Segment"
    tcSound,    // "Sound"
    tcObject,   // "Object"
};

// What a click with the arrow does on a device of the type.
enum TypeClick : uint8_t {
    ckNone = 0, // nothing beyond selecting it
    ckToggle,   // flips its contact (word 10)
    ckKey,      // makes it the device the keyboard types into
    ckWindow,   // steps its model until it reports a change
    ckRocket,   // restarts its flight
    ckCar,      // restarts its drive
    ckElevator, // calls the car to the floor clicked
    ckButton,   // presses the button (held while the simulation runs)
    ckRotary,   // turns the switch to the position clicked
};

// What a double-click on a device of the type opens.
enum TypeOpen : uint8_t {
    opData = 0,   // the device data (the macro name or model choice where they apply)
    opPulser,     // the pulser dialog
    opColors,     // the colour dialog
    opProbeName,  // the probe name
    opPROM,       // the PROM contents
    opDataSeq,    // the data sequencer contents
    opInOut,      // the macro pin's name
    opTravel,     // the travel distance
    opSignalGen,  // the signal generator
    opMultimeter, // the multimeter
};

// How a mirrored device places the name of a text-only pin.
enum TypeMirror : uint8_t {
    tmMirror = 0, // mirrored with the device
    tmUpright,    // kept upright: shifted by dx, or reflected about the centre less offset
    tmReflect,    // not mirrored: its box, turned with the device, reflected whole
};

// Yes-or-no traits.
enum TypeFlag : uint32_t {
    tfNoNetlist = 0x0001,       // gives no netlist element
    tfNoDelay = 0x0002,         // has no propagation delay
    tfNotListed = 0x0004,       // left out of the parts list
    tfNoCheck = 0x0008,         // passed over by the device checks
    tfCheckOnRequest = 0x0010,  // checked only when a template asks for a check
    tfNoFreeNodes = 0x0020,     // its unconnected pins get no node
    tfDisplay = 0x0040,         // shows state: redrawn after a click on the sheet
    tfDrivesNodes = 0x0080,     // drives nodes as a source of the digital simulation
    tfIndepSource = 0x0100,     // an independent source of the analog analyses
    tfBranchProbe = 0x0200,     // its current is probed as the branch of a source
    tfMemoryNotStored = 0x0400, // its memory block stays out of files
    tfProbeLabel = 0x0800,      // a test point, named by a label unique in the circuit
    tfMacroPin = 0x1000,        // a pin of a macro's inner circuit
    tfMacro = 0x2000,           // a macro's symbol (drawn from shapes or a picture)
    tfDCLine = 0x4000,          // without a template its netlist line is a DC source
                                // from pin 1 to ground of its label's value
    tfNamedWhenPlaced = 0x8000, // placing it opens the naming dialog of its double-click
};

// A run of pins, first to last (none when first is 0).
struct TypePins {
    int8_t first, last;
};

// Words a device starts with: first to last take value (none when first is
// 0).
struct TypeFill {
    int8_t first, last;
    int16_t value;
};

// Pins a reset drives: count pins from first, pin first + i High when bit i
// of high is set, else Low.
struct TypeStart {
    int8_t first, count;
    uint8_t high;
};

// The text-only pin's name shift of a mirrored device (TypeMirror).
struct TypeMirrorText {
    TypeMirror kind;
    int8_t dx, offset;
};

struct DevType {
    DeviceType type;       // the code (ids.h)
    uint32_t flags;        // TypeFlag bits
    TypeColour colour;     // colour class
    TypeClick click;       // click with the arrow
    TypeOpen open;         // double-click
    TypeFill fill[3];      // words set when it is placed
    TypeFill dark;         // a display's words as it starts, showing nothing: placed,
                           // opened or reset (a run then shows what its inputs give)
    TypeStart start;       // pins driven at a reset
    TypePins floating[2];  // outputs that float at Unknown unless driven
    int8_t contacts;       // contact pins 1..contacts, filled with Unknown
    int16_t memory;        // words of its memory block (0: none)
    TypeMirrorText mirror; // mirrored text-only pin names
    TypePins textPins;     // pins whose names the device writes at run time
};

// The line of a type; a code without a line (a plain library device) gets
// the line of no traits.
const DevType &DevTypeOf(int type);
inline bool TypeHas(int type, uint32_t flag)
{
    return (DevTypeOf(type).flags & flag) != 0;
}
// The lines of the table, in the order of their codes, and their count.
const DevType *DevTypeTable(int *count);
