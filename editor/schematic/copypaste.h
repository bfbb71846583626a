// The editor's own clipboard of devices, wires and text fields (the copy
// lists): copying into them, their duplicates with the links kept, and pasting.
#pragma once

#include "model/winapi.h"

#include <cstdint>
#include <string>
#include <vector>

struct ObjLibNode;
struct ObjListNode;
struct WireListNode;
struct TextNode;
struct SelNode;

// A device of the copy lists that let go of its library record, with the
// record's name.
struct Unbound {
    ObjListNode *device;
    std::string name;
};

// The copy lists: sentinel-headed like the circuit lists; their links point
// into the copy lists or are null. The heads are allocated at start-up.
struct ClipboardState {
    ObjListNode *copyObjectListHead = nullptr;
    WireListNode *copyWireListHead = nullptr;
    TextNode *copyTextListHead = nullptr;
    // The device list being pasted, while it is built.
    ObjListNode *pasteObjectListHead = nullptr;
    // Devices of the copy lists waiting for their library record until the
    // library is read again.
    std::vector<Unbound> unbound;
};
extern ClipboardState Clipboard;
// True when the three copy lists hold nothing (or are not made yet).
bool CopyListsEmpty();

/* ---- Copying ---------------------------------------------------------------- */

// The selected wires into the wire copy list; false when memory ran out and
// not every wire was copied (the caller says so, once it has let go of the
// half copy).
bool CopyWires();
// The selected devices into the device copy list; the copied wires' device
// links then point at copied devices or are null. False when memory ran out
// and not every device was copied (the caller says so).
bool CopyObjects();
// Every selected field of the list into new records after the head; false
// (reported) when one could not be made.
bool CopyTextFields(SelNode *first, TextNode *head);
// The copy list's fields into the circuit, moved to the drop (view point)
// from the reference point (world units); the caller draws them.
void PasteTextFields(TextNode *copyHead, TextNode *circuitHead, POINT drop, int refX, int refY);
// A new record after the head holding a copy of the field (level 0, flags
// 0); null, with nothing linked, when memory ran out.
TextNode *CopyTextAfter(TextNode *head, const TextNode *source);
// Every field of one list after the head of another; false when one failed.
bool CopyTextList(TextNode *from, TextNode *to);

// A duplicate of a device with its own strings and memory block; null when
// it cannot be made.
ObjListNode *DuplicateObject(ObjListNode *device, int16_t macroNumber, bool pasting);
// New lists of duplicates moved by (x + XOffset - refX, y + YOffset - refY);
// each source item's clone names its duplicate. Null, with nothing left
// over, when memory ran out.
ObjListNode *DuplicateObjectList(ObjListNode *head, int x, int y, int refX, int refY, bool draw,
                                 bool pasting);
WireListNode *DuplicateWireList(WireListNode *head, int x, int y, int refX, int refY, bool draw,
                                bool pasting);
// The destination's vertices become a shifted copy of the source's; false,
// with the destination's vertices unchanged, when memory ran out.
bool CopyXYList(const WireListNode *source, WireListNode *destination, int dx, int dy);

/* ---- Links and lists -------------------------------------------------------- */

void ConnectWiresToWires(WireListNode *head);
void ConnectWiresToObjects(WireListNode *head);
void NilCopyWireClonePtrs(WireListNode *head);
void NilCopyObjectClonePtrs(ObjListNode *head);
// Moves the items of a temporary list to the front of the circuit list, in
// their order, and frees the temporary head.
void LinkAndDisposePasteWireList(WireListNode *head);
void LinkAndDisposePasteObjectList(ObjListNode *head);
void ClearWireList(WireListNode *head);
void ClearObjectList(ObjListNode *head);
// Empties the three lists (any that are null are left alone).
void ClearLists(WireListNode *wireHead, ObjListNode *objHead, TextNode *textHead);
// Empties the three lists, frees their heads and sets them to null.
void DisposeOfLists(ObjListNode **objHead, WireListNode **wireHead, TextNode **textHead);
// Empties a temporary list and frees its head (null: nothing).
void DisposeOfList(WireListNode *head);
void DisposeOfList(ObjListNode *head);
void PasteWiresAndObjects(WireListNode *wireCopyHead, ObjListNode *objCopyHead, POINT drop,
                          int refX, int refY);

/* ---- Macro numbers and probe labels ----------------------------------------- */

int16_t NextAvailableMacroNumberW();
int16_t NextAvailableMacroNumberO();
void MakeMacroNumbersInPasteListsUnique(WireListNode *wires, ObjListNode *devices);
// The number of a probe's "TP" label, else 0.
int GetLabelNum(const ObjListNode *device);
// Gives a probe or test point the "TP" label after the largest one of the
// circuit and the paste list (pasting) or the copy list.
void GetUniqueLabel(bool pasting, ObjListNode *device);

/* ---- The paste outline ------------------------------------------------------ */

// The bounding box of the copy lists, world units; false when they are empty.
bool GetPasteBox(RECT *box);
// The drag outline of the copy lists with the reference point (refX, refY)
// at (x, y), view coordinates; drawn twice it is gone.
void DrawPasteOutline(HDC dc, int x, int y, int refX, int refY);
void GetPasteMinMax(TextNode *texts, ObjListNode *devices, WireListNode *wires, int *minX,
                    int *minY, int *maxX, int *maxY);
void DrawCopyObjectList(HDC dc, ObjListNode *head, int x, int y, int refX, int refY);
void DrawCopyWireList(HDC dc, WireListNode *head, int x, int y, int refX, int refY);
void DrawCopyTextListOutline(HDC dc, TextNode *head, int x, int y, int refX, int refY);

/* ---- Library records ------------------------------------------------------- */

// Before a library record (null: all of them) is freed, the devices of the
// list let go of it, keeping its name.
void LetGoOfLibrary(ObjListNode *head, ObjLibNode *lib);
// The devices that let go take the record of the same name again; those
// without one are dropped from whichever of the lists (device and wire heads
// in pairs, null heads skipped) holds them, with their wires' links.
void TakeLibraryAgain(ObjListNode *const objHeads[], WireListNode *const wireHeads[], int lists);
