// Selection: adding devices, wires and text fields to the selection lists
// (sellist.h), the rubber band and the deselection routines.
#include "schematic/select.h"

#include "model/hooks.h"
#include "model/records.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/devdraw.h"
#include "schematic/hittest.h"
#include "schematic/macropins.h"
#include "schematic/schematic.h"
#include "schematic/sheet.h"
#include "schematic/textfield.h"
#include "schematic/tracking.h"
#include "schematic/wiredraw.h"

namespace {

// Builds and clears the selection. SelectObjectsAndWires links a node for each device or wire it
// takes and sets the item's ifSelected flag; flag and list membership change together, so the flag
// also keeps an item from being linked twice. Devices go before wires, because a wire inside a
// macro is taken when the macro's number is found among the selected devices. Deselecting draws
// the items normal while the lists still name them, then frees the nodes. The rubber band only
// yields a world rectangle, which DoClickDrag passes to the same gathering routine.
constexpr int kSelectAllLimit = 32700;

void drawDevice(HDC dc, ObjListNode *d, int mode)
{
    // Without a context nothing is drawn, so selecting still works when CircuitDC yields none.
    // Level -1 devices are skipped here, though the selection can hold them as parts of a macro.
    if (dc && d->level != -1 && !(d->flags & ifDeleted))
        DrawObj(dc, d->lib, d, d->x - View.XOffset, d->y - View.YOffset, mode);
}

void drawOneWire(HDC dc, WireListNode *w, int mode)
{
    if (dc && w->level != -1 && !(w->flags & ifDeleted)) DrawWire(dc, w, mode, 0, 0);
}

// Newly selected: on a two-colour display the item is erased first.
template <typename Draw> void drawSelecting(Draw draw)
{
    if (!Drawing.fColor) draw(dmErase);
    draw(dmSelected);
}

SelNode **tail(SelNode **list)
{
    // Ends at the null link itself: the list head when the list is empty, otherwise the last
    // node's next field. Appending and taking back then need no special case for an empty list.
    while (*list)
        list = &(*list)->next;
    return list;
}

// Links a node for the item at *tail and flags the item; false (nothing
// linked, the flag left clear) when the node cannot be allocated.
bool append(SelNode ***tail, void *item, int16_t *flags)
{
    // The node's next is not assigned here, so the zero fill is what terminates the list.
    auto *n = static_cast<SelNode *>(SheetCalloc(1, sizeof(SelNode)));
    if (!n) return false;
    n->item = item;
    **tail = n;
    *tail = &n->next;
    SetFlag(flags, ifSelected);
    return true;
}

bool originIn(const ObjListNode *d, const RECT *r)
{
    POINT o{d->x, d->y};
    // PtInRect counts the left and top edges but not the right and bottom ones, so a rectangle one
    // unit wide and high holds exactly one point.
    return PtInRect(r, o) != FALSE;
}

// The client rectangle of the window in logical units.
RECT clientLogical(HWND window, HDC dc)
{
    RECT r;
    GetClientRect(window, &r);
    POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    DPtoLP(dc, p, 2);
    return RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}

} // namespace

/* ---------------------------------------------------------------------------
 * Adding to the selection
 * ------------------------------------------------------------------------- */

void SelectObjectsAndWires(const RECT *rect, ObjListNode *objHead, WireListNode *wireHead)
{
    HDC dc = CircuitDC();
    bool full = false;
    // firstObject stays at the link where this call's nodes begin, while end moves on with each
    // append; a failure can thus remove the new nodes and keep the earlier selection.
    SelNode **firstObject = tail(&Selection.selObjectList), **end = firstObject;
    for (ObjListNode *d = objHead->next; d != objHead && !full; d = d->next) {
        if (d->level == -1 || (d->flags & (ifDeleted | ifSelected)) || !originIn(d, rect)) continue;
        if (!append(&end, d, &d->flags)) {
            full = true;
            break;
        }
        drawSelecting([&](int mode) { drawDevice(dc, d, mode); });
        int16_t m = d->macroNumber;
        // The parts of a macro are expected right behind it in the list, with its number. For the
        // numbers 5, 5, 5, 0 the first device brings in the next two and the walk stops at 0; the
        // outer loop goes on from the last part. Parts already selected are passed over without
        // ending the run.
        while (m != 0 && d->next != objHead && d->next->macroNumber == m) {
            d = d->next;
            if ((d->flags & ifSelected) == 0 && !append(&end, d, &d->flags)) {
                full = true;
                break;
            }
        }
    }
    SelNode **firstWire = tail(&Selection.selWireList);
    end = firstWire;
    for (WireListNode *w = wireHead->next; w != wireHead && !full; w = w->next) {
        if (w->flags & (ifSelected | ifDeleted)) continue;
        // Wires of a selected macro come along wherever they lie and whatever their level; other
        // wires must not be at level -1 and must meet the rectangle.
        bool inside = MacroNumberInSelObjList(w->macroNumber);
        if (!inside && (w->level == -1 || !WireInRect(w, rect))) continue;
        if (!append(&end, w, &w->flags)) {
            full = true;
            break;
        }
        drawSelecting([&](int mode) { drawOneWire(dc, w, mode); });
    }
    ReleaseCircuitDC(dc);
    if (full) {
        // A selection that ran out of memory is taken back whole: no macro
        // is left with only some of its parts selected.
        PurgeSelObjectsFrom(firstObject);
        PurgeSelWiresFrom(firstWire);
        InvalidateCircuitWindow();
        SheetOutOfMemory();
    }
}

void SelectObjects(ObjListNode *device)
{
    if (device->flags & ifSelected) {
        if (View.shiftClick) DeselectObject(device);
        return;
    }
    // Only origins equal to this one fall inside: a device at (40,60) gives 40, 60, 41, 61. Macro
    // parts and touching wires come in through the general routine.
    RECT r{device->x, device->y, device->x + 1, device->y + 1};
    SelectObjectsAndWires(&r, Circuit.ObjListHead, Circuit.WireListHead);
}

void SelectWire(WireListNode *wire, SelNode **list)
{
    if (wire->flags & ifSelected) {
        if (View.shiftClick) DeselectWire(wire, list);
        return;
    }
    // The node is obtained before the flag is set, so running out of memory leaves wire and list
    // as they were.
    auto *n = static_cast<SelNode *>(SheetCalloc(1, sizeof(SelNode)));
    if (!n) {
        SheetOutOfMemory();
        return;
    }
    SetFlag(&wire->flags, ifSelected);
    n->item = wire;
    n->next = *list;
    *list = n;
    HDC dc = CircuitDC();
    drawOneWire(dc, wire, dmSelected);
    ReleaseCircuitDC(dc);
}

/* ---------------------------------------------------------------------------
 * Deselecting
 * ------------------------------------------------------------------------- */

void FindSelectedWire(const WireListNode *wire, SelNode *first, SelNode **node, SelNode **prev)
{
    *node = *prev = nullptr;
    for (SelNode *p = nullptr, *n = first; n; p = n, n = n->next)
        if (n->item == wire) {
            *node = n;
            *prev = p;
            return;
        }
}

void DeselectWire(WireListNode *wire, SelNode **list)
{
    SelNode *node, *prev;
    FindSelectedWire(wire, *list, &node, &prev);
    if (!node) return;
    ClearFlag(&wire->flags, ifSelected);
    HDC dc = CircuitDC();
    drawOneWire(dc, wire, dmNormal);
    ReleaseCircuitDC(dc);
    (prev ? prev->next : *list) = node->next;
    std::free(node);
}

void DeselectObject(ObjListNode *device)
{
    SelNode **link = &Selection.selObjectList;
    while (*link && (*link)->item != device)
        link = &(*link)->next;
    if (!*link) return;
    HDC dc = CircuitDC();
    drawDevice(dc, device, dmNormal);
    ReleaseCircuitDC(dc);
    int16_t m = device->macroNumber;
    bool first = true;
    // link stays put while nodes are unlinked in front of it. Macro parts were appended one after
    // another, so the run ends at the first node with another number: for 0, 5, 5, 0, deselecting
    // the first 5 removes two nodes. A device with macro number 0 goes alone.
    while (SelNode *n = *link) {
        auto *d = static_cast<ObjListNode *>(n->item);
        if (!first && (m == 0 || d->macroNumber != m)) break;
        first = false;
        ClearFlag(&d->flags, ifSelected);
        *link = n->next;
        std::free(n);
    }
}

void DeselectWires()
{
    HDC dc = CircuitDC();
    // Drawing comes first because the list about to be freed is what names the wires.
    DrawSelectedWires(dc, dmNormal);
    ReleaseCircuitDC(dc);
    PurgeSelWireList(true);
}

void DeselectItems()
{
    DeselectWires();
    HDC dc = CircuitDC();
    DrawSelectedObjects(dc, dmNormal);
    ReleaseCircuitDC(dc);
    PurgeSelObjectList(true);
}

void DeselectActiveItems()
{
    if (!View.shiftClick) {
        DeselectItems();
        HDC dc = CircuitDC();
        if (dc) DrawSelectedText(dc, true, dmNormal);
        ReleaseCircuitDC(dc);
        PurgeSelTextList(true);
        SheetHooks.app.setOpenDim();
    }
    DeselectPin();
}

void DoSelectAll()
{
    EndTextEdit();
    // With Shift held the old selection stays; devices and wires already flagged are skipped
    // below, so none is linked twice.
    DeselectActiveItems();
    RECT all{0, 0, kSelectAllLimit, kSelectAllLimit};
    SelectObjectsAndWires(&all, Circuit.ObjListHead, Circuit.WireListHead);
    SelectTextFields(&all, Circuit.TextListHead);
    SheetHooks.app.setOpenDim();
}

/* ---------------------------------------------------------------------------
 * Drawing and queries
 * ------------------------------------------------------------------------- */

void DrawSelectedObjects(HDC dc, int mode)
{
    for (SelNode *n = Selection.selObjectList; n; n = n->next)
        drawDevice(dc, static_cast<ObjListNode *>(n->item), mode);
}

void DrawSelectedWires(HDC dc, int mode)
{
    for (SelNode *n = Selection.selWireList; n; n = n->next)
        drawOneWire(dc, static_cast<WireListNode *>(n->item), mode);
}

bool MacroNumberInSelObjList(int16_t macroNumber)
{
    // 0 stands for no macro; without this test a loose wire would match any loose device selected.
    if (macroNumber == 0) return false;
    for (SelNode *n = Selection.selObjectList; n; n = n->next)
        if (static_cast<ObjListNode *>(n->item)->macroNumber == macroNumber) return true;
    return false;
}

bool LineInRect(POINT a, POINT b, const RECT *rect)
{
    RECT box;
    GetTheRect(a, b, &box);
    // A horizontal or vertical segment has a box without area, which IntersectRect treats as
    // empty. Grown by one, (10,20)-(50,20) becomes 9, 19, 51, 21 and can meet the rectangle.
    InflateRect(&box, 1, 1);
    RECT common;
    return IntersectRect(&common, &box, rect) != FALSE;
}

bool WireInRect(const WireListNode *wire, const RECT *rect)
{
    if (!wire) return false;
    for (const XYPair *a = wire->vertices; a && a->next; a = a->next)
        if (LineInRect(POINT{a->x, a->y}, POINT{a->next->x, a->next->y}, rect)) return true;
    return false;
}

/* ---------------------------------------------------------------------------
 * Rubber band and click selection
 * ------------------------------------------------------------------------- */

namespace {

int barPosition(HWND window, int bar, bool *atMin, bool *atMax)
{
    int lo, hi;
    GetScrollRange(window, bar, &lo, &hi);
    int pos = GetScrollPos(window, bar);
    *atMin = pos <= lo;
    *atMax = pos >= hi;
    return pos;
}

// Whether the bar of a scroll message stands at the end the point lies
// beyond, so that the sheet cannot scroll that way.
bool atScrollLimit(HWND window, UINT message, POINT p, const RECT &client)
{
    bool atMin, atMax;
    if (message == WM_HSCROLL) {
        barPosition(window, SB_HORZ, &atMin, &atMax);
        return (atMin && p.x <= client.left) || (atMax && p.x >= client.right);
    }
    barPosition(window, SB_VERT, &atMin, &atMax);
    return (atMin && p.y <= client.top) || (atMax && p.y >= client.bottom);
}

// A point beyond an edge the sheet cannot scroll past is put one unit
// beyond that edge.
void setBack(HWND window, POINT *p, const RECT &client)
{
    bool atMin, atMax;
    barPosition(window, SB_HORZ, &atMin, &atMax);
    // With the bar at its minimum and client.left 0, an x of -37 becomes -1: still outside, but
    // the band does not reach far past the sheet. While the bar can still move that way, the point
    // is left alone.
    if (atMin && p->x <= client.left) p->x = client.left - 1;
    if (atMax && p->x >= client.right) p->x = client.right + 1;
    barPosition(window, SB_VERT, &atMin, &atMax);
    if (atMin && p->y <= client.top) p->y = client.top - 1;
    if (atMax && p->y >= client.bottom) p->y = client.bottom + 1;
}

} // namespace

void DrawSelectRect(HWND window, RECT *rect, int startX, int startY)
{
    HDC dc;
    GetaDC(window, &dc);
    PenMode(dc, 7);
    int16_t penFlag;
    HPEN oldPen = PenPat(dc, Drawing.DefinedColors[ciSelect], &penFlag);
    RECT client = clientLogical(window, dc);
    // Both corners are kept in world units and reduced by the view offset only when drawn, so the
    // anchor keeps its spot on the sheet during scrolling: view 50 at offset 100 is world 150, and
    // at offset 120 it is drawn at 30.
    POINT anchor{startX + View.XOffset, startY + View.YOffset}, last = anchor;
    auto band = [&] {
        RECT r;
        GetTheRect(anchor, last, &r);
        OffsetAndFrameRect(dc, &r, -View.XOffset, -View.YOffset);
    };
    band();
    bool drawn = true;
    int state = 1;
    while (state == 1) {
        POINT p;
        GetMouse(window, &p);
        bool inside =
            p.x > client.left && p.x < client.right && p.y > client.top && p.y < client.bottom;
        bool scroll = false;
        UINT message = 0;
        int code = 0;
        if (!inside && window == Sheet.MainWnd) {
            DetermineScroll(p, POINT{client.left, client.top}, POINT{client.right, client.bottom},
                            &message, &code);
            scroll = message != 0 && !atScrollLimit(window, message, p, client);
        }
        if (scroll) {
            // The old frame is taken off by drawing it again in the same place, so this must come
            // before the message can change the offsets.
            if (drawn) band();
            SendMessage(Sheet.MainWnd, message, static_cast<WPARAM>(code), 0);
            // The band is shown at once on the scrolled sheet; the pointer's
            // input still counts while the sheet scrolls.
            setBack(window, &p, client);
            // SendMessage returns once the message is handled, so the offsets read here are those
            // of the scrolled sheet.
            last = POINT{p.x + View.XOffset, p.y + View.YOffset};
            band();
            int x, y;
            PollMoveOrButtonUp(window, &state, &x, &y);
            p = POINT{x, y};
        } else {
            // At the end of the sheet the band waits for the pointer as it
            // does inside, so that the button going up is never missed.
            int x, y;
            WaitMoveOrButtonUp(window, &state, &x, &y, true);
            p = POINT{x, y};
        }
        if (window == Sheet.MainWnd) setBack(window, &p, client);
        POINT world{p.x + View.XOffset, p.y + View.YOffset};
        if (!drawn || !EqualPt(world, last)) {
            if (drawn) band();
            last = world;
            band();
            drawn = true;
        }
    }
    GetTheRect(anchor, last, rect);
    if (drawn) band();
    PenMode(dc, 13);
    RestorePen(dc, oldPen, penFlag);
    ReleaseDC(window, dc);
}

void DoClickDrag(POINT start)
{
    if (!Sheet.IsMainWnd) return;
    DrawSelectRect(Sheet.MainWnd, &Selection.selectRect, start.x, start.y);
    // This only adds to the selection; an earlier one is not cleared here.
    SelectObjectsAndWires(&Selection.selectRect, Circuit.ObjListHead, Circuit.WireListHead);
    SelectTextFields(&Selection.selectRect, Circuit.TextListHead);
    SheetHooks.app.setOpenDim();
}
