// Circuit records and lists: placed devices, library devices, wires, vertices,
// free texts and drawing shapes, their type codes, flags, disposal and queries.
#pragma once

#include "model/devtypes.h"
#include "model/ids.h"
#include "model/state.h"
#include "model/winapi.h"

#include <cstdint>

struct ObjLibNode;
struct ShapeNode;

// The strings of a device: byte 0 unused, then NUL-terminated strings
// addressed by 16-bit offsets kept in the record (0 = absent).
typedef char DeviceData;

// Fixed-size text fields of the file images are one byte longer in memory so
// that they are always terminated, whatever a file held.
constexpr int kNameLen = 15;   // device and library names
constexpr int kPinNameLen = 5; // library pin names
constexpr int kPrefixLen = 8;  // designation prefix
constexpr int kPins = 65;      // pin tables: entry 0 and pins 1..64

/* ---------------------------------------------------------------------------
 * Records
 * ------------------------------------------------------------------------- */

// The string block fields shared by placed and library devices.
struct DeviceStrings {
    RECT labelBox; // label-value box, relative to the device origin
    int16_t labelOffset;
    RECT desigBox; // designation box
    int16_t desigOffset;
    RECT packageBox; // package box
    int16_t packageOffset;
    int16_t busOffset;   // bus data string
    int16_t zirovOffset; // netlist template string
    DeviceData *data;    // the string block; null = none
    int32_t dataLen;     // stored length of the block (its used size)
    int16_t pinNumbers[kPins];
    char desigPrefix[kPrefixLen + 1];
    char zirovPrefix;
};

// One placed device.
struct ObjListNode {
    int16_t type;        // DeviceType code
    ObjLibNode *lib;     // library device it was placed from
    int16_t x, y;        // origin in world units
    int16_t delay;       // propagation delay in ticks minus 1
    int16_t pins[kPins]; // word 0 colour/state, 1..64 pin nodes, then model state
    uint8_t *memory;     // extra block of dtRAM, dtPROM, dtSequencer
    int16_t macroNumber;
    char name[kNameLen + 1]; // macro name of a macro device
    int16_t level;           // 0 top level, -1 internal part of a placed macro
    void *clone;             // scratch link of copy, paste and undo
    int16_t flags;           // ItemFlag bits
    int16_t rotation;        // degrees in bits 0..8, 0x200 mirrored
    DeviceStrings s;
    int16_t reserved[4];
    // The copy of a macro body an inner part was read in, numbered by the
    // reader and kept by copies of the part; 0 for a part read otherwise.
    // Held in memory only, never stored.
    int32_t body;
    ObjListNode *next;
};

// One pin of a library device.
struct LibPin {
    int16_t x, y; // offset from the device origin
    char name[kPinNameLen + 1];
    char kind;
    char direction; // 'l', 'r', 'u', 'd'; 'n' ends the pin list
};

// One library device (device library, user macro library, or a macro being
// defined).
struct ObjLibNode {
    int16_t type;
    int16_t nameX, nameY;
    char name[kNameLen + 1];
    LibPin pinTable[kPins];
    int32_t origin; // 0 hidden, 1 library, 2 symbol macro, 3 circuit macro
    int32_t analogKind;
    int16_t pictureKind;     // dtPicture: 1 metafile, 0 or 2 bitmap
    uint8_t pictureField[8]; // the image's picture field as stored
    uint8_t *picture;        // dtPicture: the picture bytes (metafile bits or packed bitmap)
    int32_t pictureSize;
    ShapeNode *shapes;     // drawing elements of other types
    int16_t instanceFlags; // ItemFlag display bits for placed devices
    DeviceStrings s;
    int16_t menuId;
    int16_t reserved[3];
    ObjLibNode *next;
};

// One wire vertex.
struct XYPair {
    int16_t x, y;
    XYPair *next;
};

// One wire.
struct WireListNode {
    int16_t startPin, endPin; // pin indices (bus line number on a bus wire)
    int16_t node;
    int16_t level;
    int16_t macroNumber;
    ObjListNode *startDev, *endDev;
    WireListNode *startWire, *endWire;
    XYPair *vertices;
    void *clone;
    int16_t flags;
    int16_t savedNode;
    WireListNode *next;
};

// One free text field.
struct TextNode {
    LOGFONT font;
    int16_t level;
    int16_t flags;
    int16_t macroNumber;
    int32_t textLength; // characters, without the terminator
    RECT editBox;       // box the field was typed in
    RECT textBox;       // where the text is drawn
    char *text;
    TextNode *next;
};

// The kinds of a library device's drawing element (ShapeNode::kind), as the
// library file stores them.
enum : int16_t {
    shLine = 0,      // a line between the first two points
    shFill = 2,      // a flood fill from the first point
    shEllipse = 4,   // an ellipse in the box of the first two points
    shRect = 5,      // a rectangle; one with colour 0 only marks a click area
    shRoundRect = 6, // a rounded rectangle, its corner size the third point
    shPolygon = 10,  // a polygon of count points
    shArc = 11,      // an arc: the box, then its start and end points
    shControl = 12,  // not drawn: a test or an action on the elements after it
};

// One drawing element of a library device.
struct ShapeNode {
    int16_t kind;   // shLine .. shControl
    int16_t color;  // colour or control word
    int16_t pts[8]; // x1, y1 .. x4, y4
    int16_t count;
    ShapeNode *next;
};

/* ---------------------------------------------------------------------------
 * Type codes and flags
 * ------------------------------------------------------------------------- */

typedef int16_t ItemFlag;
enum : int16_t {
    ifSelected = 0x0001,
    ifRestored = 0x0002,
    ifDeleted = 0x0004,
    ifDefiningMacro = 0x0008,
    ifRedraw = 0x0010,
    ifBusOrDigital = 0x0020,
    ifTapOrAnalog = 0x0040,
    ifShowName = 0x0080,
    ifShowLabel = 0x0100,
    ifShowDesig = 0x0200,
    ifShowPackage = 0x0400,
    ifShowPinNumbers = 0x0800,
    ifShowPinNames = 0x1000,
    ifLabelAsName = 0x2000,
    ifNoNetlist = 0x4000,
    ifNoPartsList = (int16_t)0x8000,
};

inline bool IsMacroType(int16_t type)
{
    return TypeHas(type, tfMacro);
}
// Size of the device memory block of a type (0 = none).
int DeviceMemorySize(int16_t type);
// Bytes of device memory a type keeps in files.
int DeviceMemoryStored(int16_t type);

/* ---------------------------------------------------------------------------
 * List heads (declared with the editor's state in model/state.h)
 * ------------------------------------------------------------------------- */

// Allocates the list heads once (start-up); safe to call again.
bool InitListHeads();
// Allocates an empty sentinel head of each kind.
ObjListNode *NewObjHead();
WireListNode *NewWireHead();
TextNode *NewTextHead();
ObjLibNode *NewLibHead();

/* ---------------------------------------------------------------------------
 * Interfaces
 * ------------------------------------------------------------------------- */

// Counts a change of the circuit; the first one marks the title, and the
// meters show no reading of a run made before it.
// A change of the circuit, to be saved: counted, and told to what is worked
// out from the circuit (IndicateEdit).
void IndicateChange();
// The circuit's contents moved (a change, an undo, a load): what is worked
// out from them (the analog results' standing, the meters) is worked out
// again once the edit is done.
void IndicateEdit();
void UpdateCircuitTitle();
bool EmptyCircuit();
void SetFlag(int16_t *flags, int16_t bits);
int16_t ClearFlag(int16_t *flags, int16_t bit);
void StrMinusTildeCpy(char *dest, const char *name);
char *StrMinusTildeAndMinus(const char *name);
int16_t StrMinusTildeCmp(const char *a, const char *b);
bool NameEndsWith(const char *name, char c);
// The display flags of a device read from a file older than its flags word:
// its pin names and, unless its library name ends in '~' (a part drawn
// without its name), its name.
int16_t OldFileDeviceFlags(const char *libName);
void GetMinMaxCircuitXY(bool selectedOnly, int *left, int *top, int *right, int *bottom);
bool DelayDevice(const ObjListNode *device);
int16_t BusWireConnection(const WireListNode *wire);
bool ObjListHasScopes();
TextNode *NewTextNode(TextNode *after);

void FreeListNode(ObjListNode *device);
void FreeLibNode(ObjLibNode *lib);
void DisposeOfShapeList(ShapeNode *shape);
void DisposeOfXYList(XYPair *vertex);
void DisposeOfObjLibNode(ObjLibNode *lib);
void DisposeOfObjLibList(ObjLibNode *head);
// Links a library record at the end of a library list.
void AppendLibNode(ObjLibNode *head, ObjLibNode *lib);
bool DeletedDefiningMacroObjLibNode(const ObjLibNode *lib);
void DisposeOfWireListNode(WireListNode *wire);
void DisposeOfObjListNode(ObjListNode *device);
void ClearTextList(TextNode *head);
void FreeTextNode(TextNode *text);
// Frees a wire and its vertices (does not unlink).
void FreeWireNode(WireListNode *wire);
// Frees every record that follows `after` in a list, which then ends there.
void FreeListAfter(ObjListNode *head, ObjListNode *after);
void FreeListAfter(WireListNode *head, WireListNode *after);
void FreeListAfter(TextNode *head, TextNode *after);
void DisposeOfCircuit();

// Frees every record of the three lists (not the heads) and leaves them empty.
void FreeCircuitLists(ObjListNode *objHead, WireListNode *wireHead, TextNode *textHead);
// Moves every record of the source lists to the end of the destination lists.
void AppendLists(ObjListNode *objDest, WireListNode *wireDest, TextNode *textDest,
                 ObjListNode *objSrc, WireListNode *wireSrc, TextNode *textSrc);
// Sets the words the line of a device's type gives a placed one: its fill,
// and a display's words dark (DarkenTypeWords).
void FillTypeWords(ObjListNode *device);
// Sets a display's words as it starts, showing nothing (the dark words of
// its type's line): placing, opening and resetting it all start it so.
// Other devices keep their words.
void DarkenTypeWords(ObjListNode *device);
