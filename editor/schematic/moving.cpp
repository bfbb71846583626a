// Moving devices: the device drag that keeps its wires attached and
// orthogonal, and the wire geometry both drags share.
#include "schematic/moving.h"

#include "model/records.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/devdraw.h"
#include "schematic/schematic.h"
#include "schematic/sheet.h"
#include "schematic/tracking.h"
#include "schematic/wiredraw.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Wires at level -1 or flagged as deleted can still be linked in the list, so the drag code has to
// filter them out itself.
bool live(const WireListNode *w)
{
    return w->level != -1 && !(w->flags & ifDeleted);
}

// The list is singly linked, so the predecessor is found by walking from the head. Null when v is
// the head itself, as nothing comes before it.
XYPair *before(WireListNode *wire, XYPair *v)
{
    XYPair *p = wire->vertices;
    while (p && p->next != v)
        p = p->next;
    return p;
}

// Two coincident vertices at (x, y) after v; the first of them, or null.
XYPair *insertPair(XYPair *v, int x, int y)
{
    // Both insertions go directly after v, so the vertex made first ends up second in the pair.
    XYPair *second = InsertXYNode(v, x, y);
    if (!second) return nullptr;
    // A pair is inserted whole or not at all: when the second allocation fails, the first vertex
    // is unlinked and freed, leaving the path as it was.
    if (!InsertXYNode(v, x, y)) {
        v->next = second->next;
        std::free(second);
        return nullptr;
    }
    return v->next;
}

bool onSegment(const XYPair *a, const XYPair *b, const XYPair *j)
{
    // IsPointOnWire writes the hit point through these pointers, so they must be given although
    // the result is not used.
    int x, y;
    return a && b && IsPointOnWire(a->x, a->y, b->x, b->y, j->x, j->y, &x, &y);
}

// Where another wire's end lies on this wire, or null.
XYPair *junctionOn(WireListNode *other, const WireListNode *wire)
{
    XYPair *f, *n, *l, *p;
    if (other->startWire == wire) {
        GetFirstXYSegment(other, &f, &n);
        return f;
    }
    if (other->endWire == wire) {
        GetLastXYSegment(other, &l, &p);
        return l;
    }
    return nullptr;
}

// Splits the wire's moving segments at the junctions of other wires, so that
// those junctions stay where they are.
void splitAtJunctions(WireListNode *w, bool endAttached)
{
    // The segment next to the device runs from e: the first one, or the last one when the wire's
    // end is attached.
    XYPair *e = w->vertices;
    if (endAttached) {
        XYPair *last, *prev;
        GetLastXYSegment(w, &last, &prev);
        if (prev) e = prev;
    }
    if (!e || !e->next) return;
    XYPair *nA = e, *nB = e->next, *sA = nullptr, *sB = nullptr;
    // With three or more vertices the neighbouring segment is watched too, since followDevice also
    // shifts the vertex it shares with the segment at the device.
    if (CountXYNodes(w->vertices) >= 3) {
        sA = e == w->vertices ? e->next : before(w, e);
        sB = sA ? sA->next : nullptr;
    }
    for (WireListNode *v = Circuit.WireListHead->next; v != Circuit.WireListHead; v = v->next) {
        if (!live(v)) continue;
        XYPair *j = junctionOn(v, w);
        if (!j) continue;
        if (onSegment(nA, nB, j)) {
            // The old successor must be saved before the insertion relinks nA. For a segment from
            // x = 0 to 100 with a junction at 40, the path becomes 0, 40, 40, 100; nA to nB then
            // covers 0 to 40 and sA to sB covers 40 to 100, so later junctions are tested against
            // both parts.
            XYPair *oldNext = nA->next;
            XYPair *first = insertPair(nA, j->x, j->y);
            if (!first) {
                // The drag goes on without this split; MoveObject reports the shortage once it has
                // finished.
                Sheet.moveVertexLost = true;
                continue;
            }
            nB = first;
            sA = first->next;
            sB = oldNext;
        } else if (sA && onSegment(sA, sB, j)) {
            XYPair *first = insertPair(sA, j->x, j->y);
            if (!first) {
                Sheet.moveVertexLost = true;
                continue;
            }
            sB = first;
        }
    }
}

// A straight wire gets a bend of two coincident vertices near its fixed end.
void dogLeg(const AttachedWire &a, ObjListNode *device)
{
    WireListNode *w = a.wire;
    XYPair *f = w->vertices;
    // Wires that already have a bend, or were split at a junction, have more than two vertices and
    // need no extra one.
    if (CountXYNodes(f) != 2) return;
    XYPair *l = f->next;
    bool horizontal = a.first == segHorizontal;
    int extent = horizontal ? std::abs(l->x - f->x) : std::abs(l->y - f->y);
    // On a short wire the bend falls at the middle, so that it cannot pass the moving end. If
    // kDragOffset were 8, an extent of 20 would give 8 and an extent of 10 would give 5.
    int d = extent >= 2 * kDragOffset ? kDragOffset : extent / 2;
    int x, y;
    if (w->startDev == device) {
        // The start moves with the device; the end stays.
        x = horizontal ? (l->x > f->x ? l->x - d : l->x + d) : l->x;
        y = horizontal ? l->y : (l->y > f->y ? l->y - d : l->y + d);
    } else {
        x = horizontal ? (l->x > f->x ? f->x + d : f->x - d) : f->x;
        y = horizontal ? f->y : (l->y > f->y ? f->y + d : f->y - d);
    }
    // With the start at (0, 0) moving and the end at (100, 0) fixed, the pair lies at (100 - d,
    // 0). A step of dy = 10 takes the start and the first of the pair to y = 10, and the gap
    // between the two coincident vertices opens into a vertical piece.
    if (!insertPair(f, x, y)) Sheet.moveVertexLost = true;
}

// Moves the ends of the attached wires by one drag step.
void followDevice(ObjListNode *device, int dx, int dy)
{
    for (const AttachedWire &a : Sheet.attached) {
        WireListNode *w = a.wire;
        if (w->startDev == device && w->vertices) {
            XYPair *f = w->vertices;
            f->x = static_cast<int16_t>(f->x + dx);
            f->y = static_cast<int16_t>(f->y + dy);
            // The neighbouring vertex follows only across the segment's direction, which keeps the
            // segment horizontal or vertical while its length takes up the rest of the step.
            if (XYPair *s = f->next) {
                if (a.first == segHorizontal)
                    s->y = static_cast<int16_t>(s->y + dy);
                else
                    s->x = static_cast<int16_t>(s->x + dx);
            }
        }
        // Not an else: a wire with both ends on the device has to move at both.
        if (w->endDev == device) {
            XYPair *l, *p;
            GetLastXYSegment(w, &l, &p);
            if (!l) continue;
            l->x = static_cast<int16_t>(l->x + dx);
            l->y = static_cast<int16_t>(l->y + dy);
            if (p) {
                if (a.last == segHorizontal)
                    p->y = static_cast<int16_t>(p->y + dy);
                else
                    p->x = static_cast<int16_t>(p->x + dx);
            }
        }
    }
}

// One axis of a grid step: a whole pitch forward from half a pitch on, back
// only past half a pitch.
int snapStep(int d, int pitch)
{
    // With a pitch of 10, a distance of 5 gives 10, 4 and -5 give 0, and -6 gives -10. The result
    // is at most one pitch, however far the pointer went.
    if (d >= pitch / 2) return pitch;
    if (d < -(pitch / 2)) return -pitch;
    return 0;
}

void drawDevice(HDC dc, ObjListNode *d, int mode)
{
    // Device positions are sheet coordinates; subtracting the view offset gives the position to
    // draw at.
    DrawObj(dc, d->lib, d, d->x - View.XOffset, d->y - View.YOffset, mode);
}

void collectAttachedWires(ObjListNode *device)
{
    Sheet.attached.clear();
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        if (!live(w) || (w->startDev != device && w->endDev != device)) continue;
        XYPair *a, *b;
        GetFirstXYSegment(w, &a, &b);
        // A wire of a single vertex has no segment. The vertical value is then a mere filler, as
        // dogLeg and followDevice use an orientation only when a second vertex exists.
        auto first = static_cast<int16_t>(b ? WireOrientation(a, b) : segVertical);
        GetLastXYSegment(w, &a, &b);
        // GetLastXYSegment returns the last vertex first, hence the swapped arguments, which
        // restore path order.
        auto last = static_cast<int16_t>(b ? WireOrientation(b, a) : segVertical);
        Sheet.attached.push_back(AttachedWire{w, first, last});
        splitAtJunctions(w, w->endDev == device);
    }
}

} // namespace

/* ---------------------------------------------------------------------------
 * The drag
 * ------------------------------------------------------------------------- */

void MoveObject(ObjListNode *device, int x, int y)
{
    if (!Sheet.IsMainWnd) return;
    HideTheCursor();
    HDC dc;
    GetaDC(Sheet.MainWnd, &dc);
    // Must be reset before the wires are collected, because splitting them can already set it.
    Sheet.moveVertexLost = false;
    collectAttachedWires(device);
    int count = static_cast<int>(Sheet.attached.size());
    drawDevice(dc, device, dmErase);
    DrawObjectsWires(dmErase, count);
    // Node numbers are switched off only after the erasing pass, which still runs with the user's
    // setting, and are restored before the final normal drawing.
    int16_t shownNumbers = Settings.fShowNodeNumbers;
    Settings.fShowNodeNumbers = 0;
    for (const AttachedWire &a : Sheet.attached)
        dogLeg(a, device);
    RECT client;
    GetClientRect(Sheet.MainWnd, &client);
    POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
    // The pointer is compared in logical coordinates, so the client corners have to be converted
    // as well.
    DPtoLP(dc, corners, 2);
    POINT r{x, y}, pointer{x, y};
    int state = 1;
    do {
        // r is the point the device has been moved for. Without the grid it catches up with the
        // pointer on each pass; with the grid it advances by whole steps only, so a remainder
        // smaller than a step is kept for the next pass.
        if (!Sheet.SnapToGrid) r = pointer;
        drawDevice(dc, device, dmOutline);
        DrawObjectsWires(dmOutline, count);
        int px, py;
        WaitMoveOrButtonUp(Sheet.MainWnd, &state, &px, &py, true);
        // The pointer is kept inside the window: the sheet does not scroll.
        if (px < corners[0].x) px = corners[0].x + kDragOffset;
        if (px > corners[1].x) px = corners[1].x - kDragOffset;
        if (py < corners[0].y) py = corners[0].y + kDragOffset;
        if (py > corners[1].y) py = corners[1].y - kDragOffset;
        pointer = POINT{px, py};
        int dx = pointer.x - r.x, dy = pointer.y - r.y;
        if (Sheet.SnapToGrid) {
            dx = snapStep(dx, View.gratsX);
            dy = snapStep(dy, View.gratsY);
            r.x += dx;
            r.y += dy;
        }
        // Repeats the outlines at the same coordinates as before the wait, so it must come before
        // followDevice and the new device position.
        DrawObjectsWires(dmOutline, count);
        drawDevice(dc, device, dmOutline);
        followDevice(device, dx, dy);
        device->x = static_cast<int16_t>(device->x + dx);
        device->y = static_cast<int16_t>(device->y + dy);
    } while (state == 1);
    drawDevice(dc, device, (device->flags & ifSelected) ? dmSelected : dmNormal);
    Settings.fShowNodeNumbers = shownNumbers;
    DrawObjectsWires(dmNormal, count);
    DrawSelectedWires(dc, dmSelected);
    // Removes the split and bend vertices that the drag left without a purpose.
    EliminateRedundantXYNodes();
    ShowTheCursor();
    ReleaseDC(Sheet.MainWnd, dc);
    // The entries hold bare wire pointers, which must not outlive the drag.
    Sheet.attached.clear();
    if (Sheet.moveVertexLost) SheetOutOfMemory();
}

void DrawObjectsWires(int mode, int count)
{
    if (!Sheet.IsMainWnd) return;
    HDC dc;
    GetaDC(Sheet.MainWnd, &dc);
    // The size test keeps a count larger than the attached list from reading past its end.
    for (int i = 0; i < count && i < static_cast<int>(Sheet.attached.size()); i++)
        DrawWire(dc, Sheet.attached[static_cast<size_t>(i)].wire, mode, 0, 0);
    ReleaseDC(Sheet.MainWnd, dc);
}

/* ---------------------------------------------------------------------------
 * Wire geometry
 * ------------------------------------------------------------------------- */

void GetFirstXYSegment(WireListNode *wire, XYPair **start, XYPair **end)
{
    *start = wire->vertices;
    *end = *start ? (*start)->next : nullptr;
}

// The order runs against the path: start receives the last vertex and end the one before it. With
// one vertex end is null, with none both are.
void GetLastXYSegment(WireListNode *wire, XYPair **start, XYPair **end)
{
    *start = *end = nullptr;
    for (XYPair *v = wire->vertices; v; v = v->next) {
        *end = *start;
        *start = v;
    }
}

int WireOrientation(const XYPair *a, const XYPair *b)
{
    // Two coincident points count as vertical, and anything with differing x counts as horizontal.
    return a->x == b->x ? segVertical : segHorizontal;
}

int CountXYNodes(const XYPair *vertex)
{
    int n = 0;
    for (; vertex; vertex = vertex->next)
        n++;
    return n;
}

bool IsPointOnWire(int x1, int y1, int x2, int y2, int px, int py, int *x, int *y)
{
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // The match is exact and includes both ends. A slanting segment never matches, and x and y
    // stay untouched when the point is off the wire.
    bool on = (x1 == x2 && x1 == px && y1 <= py && py <= y2) ||
              (y1 == y2 && y1 == py && x1 <= px && px <= x2);
    if (on) {
        *x = px;
        *y = py;
    }
    return on;
}

void SetSmallestLargestXYPair(XYPair *a, XYPair *b, XYPair **low, XYPair **high)
{
    // Ordered by x on a horizontal segment and by y on a vertical one; with equal values a stays
    // the low one.
    bool swap = WireOrientation(a, b) == segHorizontal ? b->x < a->x : b->y < a->y;
    *low = swap ? b : a;
    *high = swap ? a : b;
}

XYPair *InsertXYNode(XYPair *after, int x, int y)
{
    // The caller must pass an existing vertex as after. When memory runs out the path is
    // unchanged.
    auto *v = static_cast<XYPair *>(SheetCalloc(1, sizeof(XYPair)));
    if (!v) return nullptr;
    v->x = static_cast<int16_t>(x);
    v->y = static_cast<int16_t>(y);
    v->next = after->next;
    after->next = v;
    return v;
}

namespace {

bool between(int v, int a, int b)
{
    // The bounds may come in either order, and both are included.
    return (a <= v && v <= b) || (b <= v && v <= a);
}

// Whether the path doubles back along its line at c (a, b, c on one line).
bool turnsBack(const XYPair *a, const XYPair *b, const XYPair *c, const XYPair *d, bool horizontal)
{
    if (!d) return false;
    // With x values 0, 5, 10 and then 7, the path runs right to c and returns left, so c is a
    // turning point.
    if (horizontal)
        return d->y == c->y && ((a->x < b->x && d->x < c->x) || (b->x < a->x && c->x < d->x));
    return d->x == c->x && ((a->y < b->y && d->y < c->y) || (b->y < a->y && c->y < d->y));
}

void eliminateInWire(WireListNode *w)
{
    XYPair *a = w->vertices;
    while (a && a->next && a->next->next) {
        XYPair *b = a->next, *c = b->next;
        bool horizontal = a->y == b->y && b->y == c->y && between(b->x, a->x, c->x);
        bool vertical = a->x == b->x && b->x == c->x && between(b->y, a->y, c->y);
        if (!horizontal && !vertical) {
            // b is a real corner, so it stays and becomes the next starting point.
            a = b;
        } else if (turnsBack(a, b, c, c->next, horizontal)) {
            // Dropping b is not attempted before a reversal; the walk resumes at the turning
            // point.
            a = c;
        } else {
            // a stays in place, so a run of vertices collapses step by step: x values 0, 5, 5, 10
            // on one line end as 0, 10. b always has a successor here, so the first and last
            // vertices are never freed.
            a->next = c;
            std::free(b);
        }
    }
}

} // namespace

void EliminateRedundantXYNodes()
{
    // Covers the whole wire list, not just the dragged wires, so vertex pointers held across this
    // call may dangle.
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
        eliminateInWire(w);
}
