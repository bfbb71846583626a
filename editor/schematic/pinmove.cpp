// Stored circuits brought to the pins of the present device library: a wire
// end that sits on a pin's tip of the earlier library moves to its tip now.
#include "schematic/pinmove.h"

#include "model/records.h"
#include "model/shared.h"
#include "schematic/devgeom.h"
#include "schematic/hittest.h"
#include "schematic/moving.h"
#include "schematic/rotation.h"

#include <algorithm>
#include <vector>

namespace {

// One pin whose tip has moved, in world units.
struct PinMove {
    const ObjListNode *device;
    int pin;
    POINT from, to;
};

// One wire end moved, for the wires joined to it there.
struct EndMove {
    const WireListNode *wire;
    POINT from, to;
};

bool same(const XYPair *v, POINT p)
{
    return v->x == p.x && v->y == p.y;
}

POINT oldTip(const ObjListNode *d, const OldPins &old, int pin)
{
    RECT bounds{d->x + old.left, d->y + old.top, d->x + old.right, d->y + old.bottom};
    TurnBounds(&bounds, d->rotation);
    int x = d->x + old.tips[pin - 1][0], y = d->y + old.tips[pin - 1][1];
    RotateXY(&x, &y);
    MirrorX(&x);
    return POINT{x, y};
}

void collectPinMoves(ObjListNode *objs, std::vector<PinMove> *moves)
{
    for (ObjListNode *d = objs->next; d != objs; d = d->next) {
        if (!d->lib || d->lib->type == dtPicture) continue;
        const OldPins *old = FindOldPins(d->lib->name);
        if (!old) continue;
        int pins = std::min<int>(old->count, LibPinCount(d->lib));
        for (int pin = 1; pin <= pins; pin++) {
            POINT from = oldTip(d, *old, pin);
            POINT to = PinConnection(d, pin);
            to.x += XOffset;
            to.y += YOffset;
            if (from.x != to.x || from.y != to.y) moves->push_back(PinMove{d, pin, from, to});
        }
    }
}

// The wire's vertices from the given end on.
std::vector<XYPair *> fromEnd(WireListNode *w, bool start)
{
    std::vector<XYPair *> v;
    for (XYPair *p = w->vertices; p; p = p->next)
        v.push_back(p);
    if (!start) std::reverse(v.begin(), v.end());
    return v;
}

bool onSegment(const XYPair *a, const XYPair *b, POINT p)
{
    int x, y;
    return IsPointOnWire(a->x, a->y, b->x, b->y, p.x, p.y, &x, &y);
}

bool onWire(const WireListNode *w, POINT p)
{
    for (const XYPair *v = w->vertices; v; v = v->next)
        if (same(v, p) || (v->next && onSegment(v, v->next, p))) return true;
    return false;
}

// The points where other wires end on this one.
std::vector<POINT> joinsOf(const WireListNode *w, WireListNode *wires)
{
    std::vector<POINT> points;
    for (WireListNode *o = wires->next; o != wires; o = o->next) {
        if (o == w || !o->vertices) continue;
        XYPair *first, *second, *last, *before;
        GetFirstXYSegment(o, &first, &second);
        GetLastXYSegment(o, &last, &before);
        if (o->startWire == w) points.push_back(POINT{first->x, first->y});
        if (o->endWire == w) points.push_back(POINT{last->x, last->y});
    }
    return points;
}

// Whether the end segment e-n can be carried sideways to the new end, as a
// device drag carries it: the next segment runs across it and stays, and no
// other wire ends on the stretch that moves.
bool canCarry(const std::vector<XYPair *> &v, bool horizontal, POINT to,
              const std::vector<POINT> &junctions)
{
    if (v.size() < 3) return false;
    XYPair *e = v[0], *n = v[1], *m = v[2];
    if (horizontal ? n->x != m->x : n->y != m->y) return false;
    XYPair moved{horizontal ? n->x : static_cast<int16_t>(to.x),
                 horizontal ? static_cast<int16_t>(to.y) : n->y, nullptr};
    // The corner must stay on the side it was, short of the next vertex.
    if (horizontal ? (moved.y - m->y) * (n->y - m->y) <= 0 : (moved.x - m->x) * (n->x - m->x) <= 0)
        return false;
    for (POINT j : junctions)
        if (!same(e, j) && (onSegment(e, n, j) || onSegment(n, &moved, j))) return false;
    return true;
}

// Moves one end of a wire from its old pin tip to the new one, keeping its
// segments horizontal and vertical.
void moveEnd(WireListNode *w, bool start, POINT from, POINT to, WireListNode *wires)
{
    std::vector<XYPair *> v = fromEnd(w, start);
    XYPair *e = v[0];
    XYPair *n = v.size() > 1 ? v[1] : nullptr;
    bool horizontal = n && e->y == n->y && e->x != n->x;
    bool vertical = n && e->x == n->x && e->y != n->y;
    int dx = to.x - from.x, dy = to.y - from.y;
    bool along = !n || (horizontal && dy == 0) || (vertical && dx == 0);
    if (!along && (horizontal || vertical) && canCarry(v, horizontal, to, joinsOf(w, wires))) {
        if (horizontal)
            n->y = static_cast<int16_t>(to.y);
        else
            n->x = static_cast<int16_t>(to.x);
    } else if (!along) {
        // The old end stays as a corner, and a short run joins it to the pin.
        XYPair *before = start ? e : n;
        XYPair *corner = InsertXYNode(before, from.x, from.y);
        if (!corner) return;
        if (dx != 0 && dy != 0) {
            int cx = horizontal ? from.x : to.x, cy = horizontal ? to.y : from.y;
            if (!InsertXYNode(start ? e : corner, cx, cy)) return;
        }
    }
    e->x = static_cast<int16_t>(to.x);
    e->y = static_cast<int16_t>(to.y);
}

// Moves the ends of wires joined at a moved end's old place, when that place
// no longer lies on the wire; the moves are added to the list.
void followEnds(std::vector<EndMove> *ends, WireListNode *wires)
{
    for (size_t i = 0; i < ends->size(); i++) {
        EndMove m = (*ends)[i];
        if (onWire(m.wire, m.from)) continue;
        for (WireListNode *o = wires->next; o != wires; o = o->next) {
            if (!o->vertices) continue;
            XYPair *first, *second, *last, *before;
            GetFirstXYSegment(o, &first, &second);
            GetLastXYSegment(o, &last, &before);
            for (bool start : {true, false}) {
                if ((start ? o->startWire : o->endWire) != m.wire) continue;
                if (!same(start ? first : last, m.from)) continue;
                moveEnd(o, start, m.from, m.to, wires);
                ends->push_back(EndMove{o, m.from, m.to});
            }
        }
    }
}

} // namespace

int MovePinEnds(ObjListNode *objs, WireListNode *wires)
{
    std::vector<PinMove> pins;
    collectPinMoves(objs, &pins);
    if (pins.empty()) return 0;
    std::vector<EndMove> ends;
    for (WireListNode *w = wires->next; w != wires; w = w->next) {
        for (bool start : {true, false}) {
            if (!w->vertices) continue;
            const ObjListNode *device = start ? w->startDev : w->endDev;
            int pin = start ? w->startPin : w->endPin;
            XYPair *first, *second, *last, *before;
            GetFirstXYSegment(w, &first, &second);
            GetLastXYSegment(w, &last, &before);
            for (const PinMove &m : pins) {
                if (m.device != device || m.pin != pin || !same(start ? first : last, m.from))
                    continue;
                moveEnd(w, start, m.from, m.to, wires);
                ends.push_back(EndMove{w, m.from, m.to});
                break;
            }
        }
    }
    followEnds(&ends, wires);
    return static_cast<int>(ends.size());
}
