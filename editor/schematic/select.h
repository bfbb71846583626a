// Selection: adding devices, wires and text fields to the selection lists
// (sellist.h), the rubber band and the deselection routines.
#pragma once

#include "model/winapi.h"
#include "schematic/sellist.h"

#include <cstdint>

struct ObjListNode;
struct WireListNode;
struct TextNode;

// The rubber band from a view point: selects what it takes, updates the menus.
void DoClickDrag(POINT start);
// The modal rubber band in the window from (startX, startY), view
// coordinates; the rectangle comes back in world units.
void DrawSelectRect(HWND window, RECT *rect, int startX, int startY);
// Adds to the selection the devices whose origin lies in the world rectangle
// (with the insides of macros) and the wires that touch it.
void SelectObjectsAndWires(const RECT *rect, ObjListNode *objHead, WireListNode *wireHead);
// Selects a device with every device at its origin and the wires through it;
// with Shift a selected device is deselected instead.
void SelectObjects(ObjListNode *device);
void SelectWire(WireListNode *wire, SelNode **list);
void DeselectWire(WireListNode *wire, SelNode **list);
void DeselectObject(ObjListNode *device);
void DeselectItems();
void DeselectWires();
// Unless Shift is held: everything deselected and the menus updated; in every
// case the selected macro pin is deselected.
void DeselectActiveItems();
void DoSelectAll();
void DrawSelectedObjects(HDC dc, int mode);
bool MacroNumberInSelObjList(int16_t macroNumber);
// Whether the segment's box grown by one unit meets the rectangle.
bool LineInRect(POINT a, POINT b, const RECT *rect);
bool WireInRect(const WireListNode *wire, const RECT *rect);
void FindSelectedWire(const WireListNode *wire, SelNode *first, SelNode **node, SelNode **prev);
