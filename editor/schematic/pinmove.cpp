// Stored circuits brought to the pins of the present device library: a wire
// end that sits on a pin's lead, of the earlier library or of this one, moves
// to its tip now.
#include "schematic/pinmove.h"

#include "model/library.h"
#include "model/records.h"
#include "model/shared.h"
#include "schematic/devgeom.h"
#include "schematic/hittest.h"
#include "schematic/moving.h"
#include "schematic/rotation.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// One wire end moved, for the wires joined to it there.
struct EndMove {
    const WireListNode *wire;
    POINT from, to;
};

bool same(const XYPair *v, POINT p)
{
    return v->x == p.x && v->y == p.y;
}

// A point of the earlier drawing, (dx, dy) from the old tip of a pin, turned
// as the device is.
POINT oldPoint(const ObjListNode *d, const OldPins &old, int pin, int dx, int dy)
{
    RECT bounds{d->x + old.left, d->y + old.top, d->x + old.right, d->y + old.bottom};
    TurnBounds(&bounds, d->rotation);
    int x = d->x + old.tips[pin - 1][0] + dx, y = d->y + old.tips[pin - 1][1] + dy;
    RotateXY(&x, &y);
    MirrorX(&x);
    return POINT{x, y};
}

// The inner end of a pin's old lead, from its tip, as the pin runs now: its
// lead and bubble long, towards the body.
POINT oldBase(const ObjListNode *d, const OldPins &old, int pin)
{
    const LibPin &p = d->lib->pinTable[pin];
    int bx = p.kind == '+' ? Library.BubbleXDiameter : 0,
        by = p.kind == '+' ? Library.BubbleYDiameter : 0;
    int dx = 0, dy = 0;
    switch (p.direction) {
    case 'l': dx = Library.PinXLength + bx; break;
    case 'r': dx = -(Library.PinXLength + bx); break;
    case 'u': dy = Library.PinYLength + by; break;
    case 'd': dy = -(Library.PinYLength + by); break;
    default: break;
    }
    return oldPoint(d, old, pin, dx, dy);
}

// A pin's lead now, from its inner end to its tip, in world units.
struct Lead {
    POINT base, tip;
};

Lead leadNow(ObjListNode *d, int pin)
{
    Lead l;
    PinLead(d, pin, &l.base, &l.tip);
    for (POINT *p : {&l.base, &l.tip}) {
        p->x += View.XOffset;
        p->y += View.YOffset;
    }
    return l;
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

// Whether two level or upright stretches lie on one line and share a length.
bool runAlong(POINT a1, POINT a2, POINT b1, POINT b2)
{
    auto overlap = [](int a, int b, int c, int d) {
        return std::min(std::max(a, b), std::max(c, d)) > std::max(std::min(a, b), std::min(c, d));
    };
    if (a1.y == a2.y && b1.y == b2.y && a1.y == b1.y) return overlap(a1.x, a2.x, b1.x, b2.x);
    if (a1.x == a2.x && b1.x == b2.x && a1.x == b1.x) return overlap(a1.y, a2.y, b1.y, b2.y);
    return false;
}

// Whether a new stretch of wire w, through the points in order, would run
// along a stretch of another wire.
bool runsAlongOthers(const WireListNode *w, const std::vector<POINT> &path, WireListNode *wires)
{
    for (WireListNode *o = wires->next; o != wires; o = o->next) {
        if (o == w) continue;
        for (const XYPair *v = o->vertices; v && v->next; v = v->next)
            for (size_t i = 0; i + 1 < path.size(); i++)
                if (runAlong(path[i], path[i + 1], POINT{v->x, v->y},
                             POINT{v->next->x, v->next->y}))
                    return true;
    }
    return false;
}

// Whether a run through the points lays a stretch along the pin's lead.
bool runsAlongLead(const std::vector<POINT> &path, const Lead &lead)
{
    for (size_t i = 0; i + 1 < path.size(); i++)
        if (runAlong(path[i], path[i + 1], lead.tip, lead.base)) return true;
    return false;
}

// An end moved onto the vertex next to it is one vertex: the end goes, and
// the wire ends at that vertex.
void dropDoubledEnd(WireListNode *w, bool start, const std::vector<XYPair *> &v)
{
    if (v.size() < 3 || !same(v[0], POINT{v[1]->x, v[1]->y})) return;
    if (start)
        w->vertices = v[1];
    else
        v[1]->next = nullptr;
    std::free(v[0]);
}

// Whether a way for the end to the tip is clear: it lays no stretch along
// another wire, along the pin's lead, or back over the end segment e-n it
// leaves from.
bool clearWay(const WireListNode *w, const std::vector<POINT> &path, const Lead *lead, POINT e,
              POINT n, WireListNode *wires)
{
    if (runsAlongOthers(w, path, wires) || (lead && runsAlongLead(path, *lead))) return false;
    for (size_t i = 0; i + 1 < path.size(); i++)
        if (runAlong(path[i], path[i + 1], e, n)) return false;
    return true;
}

// Where the end segment e-n runs parallel to the pin's lead and comes from
// beyond the tip, the end is pulled back to halfway between n and the tip
// and jogs across onto the tip's line, so that the wire meets the tip from
// outside its lead: it neither overshoots the tip nor runs back along the
// lead.
bool jogOntoTip(WireListNode *w, bool start, const std::vector<XYPair *> &v, POINT to,
                const Lead &lead, WireListNode *wires)
{
    if (v.size() < 2) return false;
    XYPair *e = v[0], *n = v[1];
    bool level = e->y == n->y && e->x != n->x, upright = e->x == n->x && e->y != n->y;
    bool leadLevel = lead.base.y == to.y && lead.base.x != to.x;
    bool leadUpright = lead.base.x == to.x && lead.base.y != to.y;
    if (!(level && leadLevel) && !(upright && leadUpright)) return false;
    int outward = level ? to.x - lead.base.x : to.y - lead.base.y;
    int nAt = level ? n->x : n->y, tipAt = level ? to.x : to.y;
    if ((nAt - tipAt) * outward <= 0 || std::abs(nAt - tipAt) < 2) return false;
    int j = (nAt + tipAt) / 2;
    POINT near = level ? POINT{j, n->y} : POINT{n->x, j};
    POINT across = level ? POINT{j, to.y} : POINT{to.x, j};
    if (runsAlongOthers(w, {to, across, near}, wires)) return false;
    auto set = [](XYPair *p, POINT at) {
        p->x = static_cast<int16_t>(at.x);
        p->y = static_cast<int16_t>(at.y);
    };
    if (start) {
        if (!InsertXYNode(e, near.x, near.y) || !InsertXYNode(e, across.x, across.y)) return false;
        set(e, to);
    } else {
        XYPair *a = InsertXYNode(e, across.x, across.y);
        if (!a || !InsertXYNode(a, to.x, to.y)) return false;
        set(e, near);
    }
    return true;
}

// Moves one end of a wire from where it met a pin's lead (or, for a wire
// joined there, the moved end's old place) to the pin's tip, keeping its
// segments level and upright: along its end segment, by carrying that
// segment across, by a jog onto the tip's line, or with the old end kept as
// a corner and a short run on to the tip. A way that would lay the wire
// along another, along the pin's lead or back over itself is passed over for
// the next.
void moveEnd(WireListNode *w, bool start, POINT from, POINT to, const Lead *lead,
             WireListNode *wires)
{
    std::vector<XYPair *> v = fromEnd(w, start);
    XYPair *e = v[0];
    XYPair *n = v.size() > 1 ? v[1] : nullptr;
    bool horizontal = n && e->y == n->y && e->x != n->x;
    bool vertical = n && e->x == n->x && e->y != n->y;
    int dx = to.x - from.x, dy = to.y - from.y;
    bool along = !n || (horizontal && dy == 0) || (vertical && dx == 0);
    auto set = [](XYPair *p, POINT at) {
        p->x = static_cast<int16_t>(at.x);
        p->y = static_cast<int16_t>(at.y);
    };
    if (along) {
        set(e, to);
        dropDoubledEnd(w, start, v);
        return;
    }
    POINT nAt{n->x, n->y};
    if ((horizontal || vertical) && canCarry(v, horizontal, to, joinsOf(w, wires))) {
        POINT corner = horizontal ? POINT{n->x, to.y} : POINT{to.x, n->y};
        // New stretches: the carried end segment, and the next segment's
        // length past its old corner when it grows (where it shrinks, it
        // only gives up a stretch it had).
        int past = horizontal ? (corner.y - n->y) * (n->y - v[2]->y)
                              : (corner.x - n->x) * (n->x - v[2]->x);
        bool laidAlong = runsAlongOthers(w, {to, corner}, wires) ||
                         (past > 0 && runsAlongOthers(w, {corner, nAt}, wires));
        if (!laidAlong) {
            set(n, corner);
            set(e, to);
            dropDoubledEnd(w, start, v);
            return;
        }
    }
    if (lead && jogOntoTip(w, start, v, to, *lead, wires)) return;
    // The old end stays as a corner; the run to the tip leaves it across the
    // end segment first, or along it, whichever is clear.
    std::vector<POINT> bends;
    if (dx != 0 && dy != 0) {
        POINT across = horizontal ? POINT{from.x, to.y} : POINT{to.x, from.y};
        POINT onward = horizontal ? POINT{to.x, from.y} : POINT{from.x, to.y};
        bends = {across, onward};
    }
    std::vector<POINT> path{to, from};
    for (POINT bend : bends) {
        std::vector<POINT> tried{to, bend, from};
        if (clearWay(w, tried, lead, from, nAt, wires)) {
            path = tried;
            break;
        }
        if (path.size() == 2) path = tried;
    }
    XYPair *before = start ? e : n;
    XYPair *corner = InsertXYNode(before, from.x, from.y);
    if (!corner) return;
    if (path.size() == 3 && !InsertXYNode(start ? e : corner, path[1].x, path[1].y)) return;
    set(e, to);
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
                moveEnd(o, start, m.from, m.to, nullptr, wires);
                ends->push_back(EndMove{o, m.from, m.to});
            }
        }
    }
}

// Whether a point of the sheet lies on a wire that does not end on the
// device's pin.
bool onOtherWire(POINT p, const ObjListNode *d, int pin, WireListNode *wires)
{
    for (WireListNode *o = wires->next; o != wires; o = o->next) {
        bool own = (o->startDev == d && o->startPin == pin) || (o->endDev == d && o->endPin == pin);
        if (!own && o->vertices && onWire(o, p)) return true;
    }
    return false;
}

int endsOn(const ObjListNode *d, WireListNode *wires)
{
    int count = 0;
    for (WireListNode *o = wires->next; o != wires; o = o->next)
        count += (o->startDev == d) + (o->endDev == d);
    return count;
}

// Whether a wire end lies on the pin's lead now, or on its lead in the
// earlier library, short of the tip.
bool onALead(ObjListNode *d, int pin, POINT at, const Lead &now)
{
    auto on = [&](POINT a, POINT b) {
        XYPair p{static_cast<int16_t>(a.x), static_cast<int16_t>(a.y), nullptr};
        XYPair q{static_cast<int16_t>(b.x), static_cast<int16_t>(b.y), nullptr};
        return onSegment(&p, &q, at);
    };
    if (on(now.tip, now.base)) return true;
    const OldPins *old = FindOldPins(d->lib->name);
    return old && pin <= old->count && on(oldPoint(d, *old, pin, 0, 0), oldBase(d, *old, pin));
}

} // namespace

int MovePinEnds(ObjListNode *objs, WireListNode *wires)
{
    std::vector<EndMove> ends;
    int moved = 0;
    for (ObjListNode *d = objs->next; d != objs; d = d->next) {
        if (!d->lib || d->lib->type == dtPicture) continue;
        for (WireListNode *w = wires->next; w != wires; w = w->next) {
            for (bool start : {true, false}) {
                int pin = start ? w->startPin : w->endPin;
                if ((start ? w->startDev : w->endDev) != d || !w->vertices || pin < 1 ||
                    pin > LibPinCount(d->lib))
                    continue;
                XYPair *first, *second, *last, *before;
                GetFirstXYSegment(w, &first, &second);
                GetLastXYSegment(w, &last, &before);
                XYPair *end = start ? first : last;
                POINT at{end->x, end->y};
                Lead lead = leadNow(d, pin);
                if (same(end, lead.tip) || !onALead(d, pin, at, lead)) continue;
                // A symbol hanging on its one wire whose tip lies on another
                // wire (a ground on a clock line) moves to meet its wire
                // instead.
                if (LibPinCount(d->lib) == 1 && endsOn(d, wires) == 1 &&
                    onOtherWire(lead.tip, d, pin, wires)) {
                    d->x = static_cast<int16_t>(d->x + at.x - lead.tip.x);
                    d->y = static_cast<int16_t>(d->y + at.y - lead.tip.y);
                    moved++;
                    continue;
                }
                moveEnd(w, start, at, lead.tip, &lead, wires);
                ends.push_back(EndMove{w, at, lead.tip});
            }
        }
    }
    followEnds(&ends, wires);
    return moved + static_cast<int>(ends.size());
}
