// Moving wire segments: one segment dragged perpendicular to itself, its
// neighbours and the wires that end on it stretching, stopped at junctions.
#include "schematic/wiremove.h"

#include "model/records.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/moving.h"
#include "schematic/nodenum.h"
#include "schematic/sheet.h"
#include "schematic/tracking.h"
#include "schematic/wiredraw.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

struct Bounds {
    int minX = kNoLowBound, minY = kNoLowBound, maxX = kNoHighBound, maxY = kNoHighBound;
};

// Null means that v is the first vertex, which MoveWire takes as the segment starting at the
// wire's own end.
XYPair *before(WireListNode *wire, const XYPair *v)
{
    XYPair *p = wire->vertices;
    if (p == v) return nullptr;
    while (p && p->next != v)
        p = p->next;
    return p;
}

XYPair *lastVertex(WireListNode *wire)
{
    XYPair *l, *p;
    GetLastXYSegment(wire, &l, &p);
    return l;
}

// A copy of v put in front of the wire, or after its last vertex.
XYPair *prepend(WireListNode *wire, const XYPair *v)
{
    auto *c = static_cast<XYPair *>(SheetCalloc(1, sizeof(XYPair)));
    if (!c) {
        // Only noted here: MoveWire reports it once the cursor and device context are given back.
        Sheet.stretchVertexLost = true;
        return nullptr;
    }
    c->x = v->x;
    c->y = v->y;
    // The copy becomes the new first vertex and v stays in the list, so pointers to v held by the
    // drag remain valid.
    c->next = wire->vertices;
    wire->vertices = c;
    return c;
}

XYPair *append(WireListNode *wire, const XYPair *v)
{
    XYPair *last = lastVertex(wire);
    if (!last) return nullptr;
    XYPair *c = InsertXYNode(last, v->x, v->y);
    if (!c) Sheet.stretchVertexLost = true;
    return c;
}

// The junction limits on a segment around a vertex narrow the bounds.
void narrowAround(Bounds *b, WireListNode *owner, XYPair *s0, XYPair *s1, const XYPair *at, POINT a)
{
    int l, t, r, bt;
    // The search runs around the vertex at, but the limits are applied relative to a, the dragged
    // segment's first vertex before the drag.
    FindClosestConnectionsToPointOnSegment(owner, s0, s1, at->x, at->y, &l, &t, &r, &bt);
    SetNewBounds(&b->minX, &b->minY, &b->maxX, &b->maxY, a, l, t, r, bt);
}

// An end of another wire (at the end vertex, next to it the vertex before)
// that lies on the dragged segment lo-hi: on the segment's line it gets a
// copy that follows the segment, else it follows itself and the junctions
// of its segment limit the drag.
void carryEnd(Bounds *bounds, WireListNode *v, bool atStart, XYPair *end, XYPair *beside,
              XYPair *lo, XYPair *hi, POINT a)
{
    if (beside && SegmentsExactlyParallel(end, beside, lo, hi)) {
        // The copy moves and the old end stays as its fixed partner, so the wire gains a
        // connecting segment between them. Without memory for the copy, no entry is made.
        if (XYPair *c = atStart ? prepend(v, end) : append(v, end))
            Sheet.stretch.push_back(Stretch{c, end});
        return;
    }
    // The end itself moves, lengthening or shortening its last segment. A wire of one vertex has
    // no neighbour, and DrawOtherSegments skips such an entry.
    Sheet.stretch.push_back(Stretch{end, beside});
    if (beside) narrowAround(bounds, v, end, beside, end, a);
}

// An end of the dragged wire that lies on another wire: a segment of that
// wire on the dragged segment's line gets a copy of the end that stays at
// the junction, any other segment limits the drag to its extent.
void holdEnd(Bounds *bounds, WireListNode *w, WireListNode *on, bool atStart, XYPair *end,
             XYPair *lo, XYPair *hi, POINT a)
{
    XYPair *low, *high;
    if (!SegmentConnectsToWire(on, on, end, &low, &high)) return;
    // On the same line the end could not slide along the other segment, so the copy holds the
    // junction. Otherwise it slides within that segment: a horizontal drag segment ending on a
    // vertical one from y 20 to 80 gets the range 20 to 80.
    if (SegmentsExactlyParallel(low, high, lo, hi))
        atStart ? prepend(w, end) : append(w, end);
    else
        SetNewBounds(&bounds->minX, &bounds->minY, &bounds->maxX, &bounds->maxY, a, low->x, low->y,
                     high->x, high->y);
}

// Step 4: the wires that end on the dragged segment, and the wires its ends
// lie on.
void collectStretches(WireListNode *w, XYPair *a, XYPair *b, XYPair *lo, XYPair *hi, bool hasPrev,
                      bool hasNext, Bounds *bounds)
{
    POINT pa{a->x, a->y};
    for (WireListNode *v = Circuit.WireListHead->next; v != Circuit.WireListHead; v = v->next) {
        XYPair *f0, *f1, *l1, *l0;
        // Both ends are fetched before carryEnd can add vertices, and both are tested, since a
        // wire may start and end on the dragged segment.
        GetFirstXYSegment(v, &f0, &f1);
        GetLastXYSegment(v, &l1, &l0);
        if (f0 && v->startWire == w && SegmentsConnect(w, v->startWire, lo, hi, f0))
            carryEnd(bounds, v, true, f0, f1, lo, hi, pa);
        if (l1 && v->endWire == w && SegmentsConnect(w, v->endWire, lo, hi, l1))
            carryEnd(bounds, v, false, l1, l0, lo, hi, pa);
        // Only a segment without a neighbour on that side reaches the wire's own end, where
        // startWire or endWire applies.
        if (!hasPrev && w->startWire == v) holdEnd(bounds, w, v, true, a, lo, hi, pa);
        if (!hasNext && w->endWire == v) holdEnd(bounds, w, v, false, b, lo, hi, pa);
    }
}

void drawDragged(HDC dc, WireListNode *w)
{
    DrawWire(dc, w, dmOutline, 0, 0);
    DrawOtherSegments(dc, dmOutline);
}

} // namespace

/* ---------------------------------------------------------------------------
 * The drag
 * ------------------------------------------------------------------------- */

void MoveWire(POINT press, WireListNode *w, XYPair *a, XYPair *b, int direction)
{
    if (!Sheet.IsMainWnd) return;
    HideTheCursor();
    Sheet.stretch.clear();
    Sheet.stretchVertexLost = false;
    HDC dc;
    GetaDC(Sheet.MainWnd, &dc);
    // Erased before the flags change and vertices are added, so the wire is wiped as it was shown,
    // label included.
    DrawWire(dc, w, dmErase, 0, 0);
    bool labelled = (w->flags & ifShowName) != 0;
    if (labelled) w->flags = static_cast<int16_t>(w->flags & 0x7F);
    XYPair *lo, *hi;
    SetSmallestLargestXYPair(a, b, &lo, &hi);
    // Looked up before any copy is added: afterwards a or b would have a connector as neighbour
    // and no longer look like the wire's end.
    XYPair *prev = before(w, a), *next = b->next;
    Bounds bounds;
    POINT pa{a->x, a->y};
    // With the segment at y 50, prev at y 10 and a junction between them at y 30, minY becomes 30.
    if (prev) narrowAround(&bounds, w, prev, a, a, pa);
    if (next) narrowAround(&bounds, w, b, next, b, pa);
    collectStretches(w, a, b, lo, hi, prev != nullptr, next != nullptr, &bounds);
    // A segment that starts or ends on a pin opens a connector from the pin.
    if (!prev && w->startDev) prepend(w, a);
    if (!next && w->endDev) append(w, b);
    // The setting is shared by the whole drawing, so it is put back after the loop, before the
    // wire's final drawing.
    int16_t shownNumbers = Settings.fShowNodeNumbers;
    Settings.fShowNodeNumbers = 0;
    DrawOtherSegments(dc, dmErase);
    POINT pos = press;
    int state = 1;
    do {
        POINT remembered = pos;
        drawDragged(dc, w);
        int x, y;
        WaitMoveOrButtonUp(Sheet.MainWnd, &state, &x, &y, true);
        pos = POINT{x, y};
        int dx = pos.x - remembered.x, dy = pos.y - remembered.y;
        // The second outline must come before any vertex moves, at exactly the position of the
        // first, or the old one would stay on the screen.
        drawDragged(dc, w);
        if (direction == segHorizontal) {
            // A step past a limit is dropped whole, not shortened: with maxY 80 and a->y 75, a dy
            // of 10 leaves the segment at 75. The sum is tested as int before it is narrowed to 16
            // bits.
            if (a->y + dy > bounds.maxY || a->y + dy < bounds.minY) {
                MessageBeep(0);
            } else {
                a->y = static_cast<int16_t>(a->y + dy);
                b->y = static_cast<int16_t>(b->y + dy);
                AdjustWires(1, dx, dy);
            }
        } else if (a->x + dx > bounds.maxX || a->x + dx < bounds.minX) {
            MessageBeep(0);
        } else {
            a->x = static_cast<int16_t>(a->x + dx);
            b->x = static_cast<int16_t>(b->x + dx);
            AdjustWires(0, dx, dy);
        }
    } while (state == 1);
    // The loop tests the state last, so the movement that arrives with the button release is still
    // applied.
    Settings.fShowNodeNumbers = shownNumbers;
    // The stretched segments are drawn while their vertices all exist: the
    // clean-up below may free some of them.
    DrawOtherSegments(dc, dmNormal);
    Sheet.stretch.clear();
    EliminateRedundantXYNodes();
    if (labelled) {
        int length, segment;
        // The segment is chosen anew after the clean-up, as lengths and numbering may have
        // changed. Segment 3 is stored as 0x3000, the form NodeNumberAt reads.
        maxSegLenNum(w->vertices, &length, &segment);
        w->flags = static_cast<int16_t>((w->flags & 0x0FFF) | ifShowName | (segment & 0xF) << 12);
    }
    DrawWire(dc, w, dmNormal, 0, 0);
    ShowTheCursor();
    ReleaseDC(Sheet.MainWnd, dc);
    if (Sheet.stretchVertexLost) SheetOutOfMemory();
}

/* ---------------------------------------------------------------------------
 * Limits and geometry
 * ------------------------------------------------------------------------- */

void FindClosestConnectionsToPointOnSegment(WireListNode *owner, XYPair *segLow, XYPair *segHigh,
                                            int x, int y, int *left, int *top, int *right,
                                            int *bottom)
{
    XYPair *lo, *hi;
    SetSmallestLargestXYPair(segLow, segHigh, &lo, &hi);
    *left = *top = kNoLowBound;
    *right = *bottom = kNoHighBound;
    bool horizontal = WireOrientation(lo, hi) == segHorizontal;
    for (WireListNode *v = Circuit.WireListHead->next; v != Circuit.WireListHead; v = v->next) {
        XYPair *first = v->vertices, *last = lastVertex(v);
        // Compared by address, this skips a wire whose own first or last vertex is an end of the
        // segment.
        if (!first || first == lo || first == hi || last == lo || last == hi) continue;
        const XYPair *candidates[2] = {v->startWire == owner ? first : nullptr,
                                       v->endWire == owner ? last : nullptr};
        for (const XYPair *c : candidates) {
            if (!c) continue;
            if (horizontal && c->y == y) {
                // The segment's ends count but the point itself does not. On a segment from x 10
                // to 90 with junctions at 20, 35 and 70, the point 50 gives left 35 and right 70;
                // top and bottom keep their start values.
                if (lo->x <= c->x && c->x < x && c->x > *left) *left = c->x;
                if (x < c->x && c->x <= hi->x && c->x < *right) *right = c->x;
            } else if (!horizontal && c->x == x) {
                if (lo->y <= c->y && c->y < y && c->y > *top) *top = c->y;
                if (y < c->y && c->y <= hi->y && c->y < *bottom) *bottom = c->y;
            }
        }
    }
}

void SetNewBounds(int *minX, int *minY, int *maxX, int *maxY, POINT point, int x1, int y1, int x2,
                  int y2)
{
    // The swap cannot misplace the no-limit values, as -1 is the lowest and 32767 the highest.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x1 != kNoLowBound && point.x >= x1 && *minX < x1) *minX = x1;
    if (x2 != kNoHighBound && x2 >= point.x && x2 < *maxX) *maxX = x2;
    // A limit counts only on its own side of the point and only if it is tighter: with point.y 50
    // and minY 20, a y1 of 30 raises minY to 30, while 60 is ignored.
    if (y1 != kNoLowBound && point.y >= y1 && *minY < y1) *minY = y1;
    if (y2 != kNoHighBound && y2 >= point.y && y2 < *maxY) *maxY = y2;
}

XYPair *SegmentsConnect(const WireListNode *wire, const WireListNode *attachment, XYPair *low,
                        XYPair *high, XYPair *point)
{
    int x, y;
    if (attachment != wire ||
        !IsPointOnWire(low->x, low->y, high->x, high->y, point->x, point->y, &x, &y))
        return nullptr;
    // The point serves only as a yes; callers test it for null.
    return point;
}

bool SegmentsExactlyParallel(const XYPair *a, const XYPair *b, const XYPair *c, const XYPair *d)
{
    // Requires one common line, not just one direction: two horizontal segments at y 10 and y 20
    // fail.
    return (a->x == b->x && b->x == c->x && c->x == d->x) ||
           (a->y == b->y && b->y == c->y && c->y == d->y);
}

bool SegmentConnectsToWire(const WireListNode *attachment, WireListNode *wire, const XYPair *point,
                           XYPair **low, XYPair **high)
{
    if (!attachment || attachment != wire) return false;
    // The first matching segment wins, so a point on a shared vertex belongs to the earlier one.
    // Without a match low and high stay unset.
    for (XYPair *v = wire->vertices; v && v->next; v = v->next) {
        int x, y;
        if (IsPointOnWire(v->x, v->y, v->next->x, v->next->y, point->x, point->y, &x, &y)) {
            SetSmallestLargestXYPair(v, v->next, low, high);
            return true;
        }
    }
    return false;
}

void AdjustWires(int axis, int dx, int dy)
{
    // Only the moving vertex shifts, and only along one axis; the other delta is ignored.
    for (Stretch &s : Sheet.stretch) {
        if (axis == 0)
            s.moving->x = static_cast<int16_t>(s.moving->x + dx);
        else
            s.moving->y = static_cast<int16_t>(s.moving->y + dy);
    }
}

void DrawOtherSegments(HDC dc, int mode)
{
    if (Sheet.stretch.empty()) return;
    int16_t flag = 0;
    HPEN old = nullptr;
    switch (mode) {
    case dmNormal: old = PenPat(dc, Drawing.DefinedColors[ciDevice], &flag); break;
    case dmSelected: old = PenPat(dc, Drawing.DefinedColors[ciSelect], &flag); break;
    case dmErase: old = PenPat(dc, Drawing.DefinedColors[ciCircuitBkgnd], &flag); break;
    // The outline takes no new pen, so old stays null and there is none to restore below.
    default: PenMode(dc, 7); break;
    }
    for (const Stretch &s : Sheet.stretch) {
        if (!s.fixed) continue;
        MoveTo(dc, s.moving->x - View.XOffset, s.moving->y - View.YOffset);
        LineTo(dc, s.fixed->x - View.XOffset, s.fixed->y - View.YOffset);
    }
    if (old) RestorePen(dc, old, flag);
    PenMode(dc, 13);
}
