// Editing entry points of the sheet that other editing parts build: free text
// fields, macro pins, moving, deleting, undo and the paste outline. They stay
// neutral here (nothing happens, or the answer an empty editor gives) until
// those parts are built on the sheet.
#include "schematic/editing.h"

#include "model/records.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/devgeom.h"
#include "schematic/hittest.h"
#include "schematic/sheet.h"

/* ---- Free text fields ----------------------------------------------------- */

void ShowText(HDC, bool) {}
void EndTextEdit() {}
TextNode *TextAtPoint(POINT)
{
    return TextListHead;
}
void SelectTextField(POINT, TextNode *) {}
void SelectTextFields(const RECT *, TextNode *) {}
void DeselectField(TextNode *) {}
void DrawSelectedText(HDC, bool, int) {}
void IBeamClick(POINT) {}
void WalkTextRect(RECT *, RECT *, POINT) {}

/* ---- Macro pins ----------------------------------------------------------- */

ObjListNode *selPinObjPtr;
int16_t selPinNum;

void PlacePin(char, char) {}
void DeletePin(int16_t, ObjListNode *) {}

namespace {

void DrawSelPin(int mode)
{
    if (!IsMainWnd || !selPinObjPtr) return;
    HDC dc;
    GetaDC(MainWnd, &dc);
    DrawPin(dc, selPinObjPtr, selPinNum, selPinObjPtr->x - XOffset, selPinObjPtr->y - YOffset,
            mode);
    ReleaseDC(MainWnd, dc);
}

} // namespace

void SelectPin(int16_t pin, ObjListNode *device)
{
    selPinObjPtr = device;
    selPinNum = pin;
    DrawSelPin(dmSelected);
}

void DeselectPin()
{
    if (selPinNum != 0) DrawSelPin(dmNormal);
    selPinObjPtr = nullptr;
    selPinNum = 0;
}

/* ---- Moving, deleting, undo, copy lists ------------------------------------ */

int DoMove(POINT p)
{
    // Nothing is dragged yet; the answer still tells whether something lay
    // under the point, so that a press on an item starts no rubber band.
    int x = p.x, y = p.y, pin;
    int16_t node;
    ObjListNode *device;
    WireListNode *wire;
    XYPair *from, *to;
    int direction;
    return PinAtXY(&x, &y, kHitTolerance, kHitTolerance, kPlainTest, 0, &device, &pin, &node) ||
           WireSegmentAtXY(p, &wire, &from, &to, &direction) || ObjectAtXY(p.x, p.y, &device);
}

void DeleteToolClick() {}
void ChangeUndo(int) {}
void GetUniqueLabel(bool, ObjListNode *) {}
bool GetPasteBox(RECT *)
{
    return false;
}
void DrawPasteOutline(HDC, int, int, int, int) {}
