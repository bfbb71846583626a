// Hit tests: what lies under a point of the circuit window. Points are view
// coordinates (world units less the scroll offsets); rectangles are half-open.
#include "schematic/hittest.h"

#include "model/devdata.h"
#include "model/library.h"
#include "model/records.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/devgeom.h"
#include "schematic/rotation.h"
#include "schematic/sheet.h"

#include <algorithm>
#include <utility>

namespace {

// Sorts the corners, since PtInRect finds nothing in a rectangle whose left exceeds its right.
// Corners (10,4) and (2,9) give 2,4,10,9; a straight line keeps its zero width or height.
RECT normalised(int x1, int y1, int x2, int y2)
{
    return RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Widens both sides, but the result is still half-open: a level line at y 50 grown by 3 holds y 47
// to 52, not 53.
void grow(RECT *r, int dx, int dy)
{
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
}

// Another letter also ends a device's pin list, because PinOfDeviceAtXY stops at the first one it
// meets.
bool isPinDirection(char c)
{
    return c == 'l' || c == 'r' || c == 'u' || c == 'd';
}

// Body end B and connection point T of a pin, unrotated, view coordinates.
void pinEnds(const ObjListNode *d, const LibPin &p, POINT *b, POINT *t)
{
    *b = POINT{d->x - View.XOffset + p.x, d->y - View.YOffset + p.y};
    *t = *b;
    // A bubble lengthens the lead, so the connection point moves out by its diameter.
    bool bubble = p.kind == '+';
    int lx = Library.PinXLength + (bubble ? Library.BubbleXDiameter : 0);
    int ly = Library.PinYLength + (bubble ? Library.BubbleYDiameter : 0);
    switch (p.direction) {
    case 'l': t->x -= lx; break;
    case 'r': t->x += lx; break;
    case 'u': t->y -= ly; break;
    case 'd': t->y += ly; break;
    default: break;
    }
}

// Whether the device is rotated or mirrored (a picture symbol never is).
bool turned(const ObjListNode *d)
{
    // Reads the library record unchecked, so callers must make sure that the device has one.
    return d->rotation != 0 && d->lib->type != dtPicture;
}

// Sets up the device's rotation about its pivot in view coordinates.
void setUpRotation(ObjListNode *d)
{
    // The bounds are thrown away. The call is made for the pivot and rotation it leaves behind,
    // which RotateXY, RotateRect and the mirror calls then use; another device's set-up replaces
    // them.
    RECT bounds;
    DetermineObjectsRect(d, d->x - View.XOffset, d->y - View.YOffset, &bounds, false);
}

// Turns first and mirrors second, the same order as for single points. Mirroring can exchange left
// and right, hence the second sorting.
void transformRect(RECT *r)
{
    RotateRect(r);
    int l = r->left, rt = r->right;
    MirrorXs(&l, &rt);
    *r = normalised(l, r->top, rt, r->bottom);
}

} // namespace

/* ---------------------------------------------------------------------------
 * Points and rectangles
 * ------------------------------------------------------------------------- */

BOOL EqualPt(POINT a, POINT b)
{
    return a.x == b.x && a.y == b.y;
}

bool PtOnRect(POINT topLeft, POINT bottomRight, POINT p)
{
    // Corners must come sorted, top-left first, or no point matches. A rectangle shrunk to one
    // point passes here when p equals it.
    if (topLeft.x == bottomRight.x)
        return p.x == topLeft.x && p.y >= topLeft.y && p.y <= bottomRight.y;
    if (topLeft.y == bottomRight.y)
        return p.y == topLeft.y && p.x >= topLeft.x && p.x <= bottomRight.x;
    return false;
}

// Accepts the two corners in either order.
void GetTheRect(POINT a, POINT b, RECT *rect)
{
    *rect = normalised(a.x, a.y, b.x, b.y);
}

void OffsetPt(POINT *p, int dx, int dy)
{
    p->x += dx;
    p->y += dy;
}

// The caller's rectangle stays moved, so repeated calls add up.
void OffsetAndFrameRect(HDC dc, RECT *rect, int dx, int dy)
{
    OffsetRect(rect, dx, dy);
    Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
}

bool PtWithin(const RECT &r, POINT p)
{
    // PtInRect leaves out the right and bottom edges and so holds nothing of a zero-width line;
    // the second test makes ungrown pins and wire segments hittable.
    return PtInRect(&r, p) || PtOnRect(POINT{r.left, r.top}, POINT{r.right, r.bottom}, p);
}

bool Eligible(const ObjListNode *d)
{
    return d->level != -1 && !(d->flags & ifDeleted);
}

bool Eligible(const WireListNode *w)
{
    return w->level != -1 && !(w->flags & ifDeleted);
}

/* ---------------------------------------------------------------------------
 * Devices and pins
 * ------------------------------------------------------------------------- */

int ObjectAtXY(int x, int y, ObjListNode **device)
{
    POINT p{x, y};
    // The list is a ring closed by its head, which is no device itself; the first match in list
    // order wins.
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
        if (!Eligible(d)) continue;
        RECT r;
        DetermineObjectsRect(d, d->x - View.XOffset, d->y - View.YOffset, &r, false);
        if (PtWithin(r, p)) {
            *device = d;
            return 1;
        }
    }
    *device = Circuit.ObjListHead;
    // A miss hands back the list head, not null, so callers should go by the result.
    return 0;
}

void PinLead(ObjListNode *d, int pin, POINT *base, POINT *tip)
{
    pinEnds(d, d->lib->pinTable[pin], base, tip);
    // pinEnds gives the untouched library layout; both ends must be turned and then mirrored to
    // match the screen.
    if (turned(d)) {
        setUpRotation(d);
        for (POINT *p : {base, tip}) {
            int x = p->x, y = p->y;
            RotateXY(&x, &y);
            MirrorX(&x);
            *p = POINT{x, y};
        }
    }
}

POINT PinConnection(ObjListNode *d, int pin)
{
    POINT b, t;
    PinLead(d, pin, &b, &t);
    return t;
}

int PinOfDeviceAtXY(ObjListNode *d, int *x, int *y, int tolX, int tolY, int mode, int direction,
                    int *pin)
{
    if (!Eligible(d) || !d->lib) return 0;
    bool wiring = mode == 1 && (direction == 1 || direction == 2);
    bool rotated = turned(d);
    // The pins are looked at as the library lays them out, before the turn:
    // a wire that comes level on the screen comes upright to a device turned
    // a quarter (90 or 270 degrees), and so do the tolerances.
    if (rotated && (d->rotation & 0x1FF) % 180 == 90) {
        // At 270 degrees, 270 % 180 is 90 and the tolerances swap; at 180 the remainder is 0 and
        // they stay. 3 - direction exchanges 1 and 2.
        std::swap(tolX, tolY);
        if (wiring) direction = 3 - direction;
    }
    if (wiring && direction == 2) tolX = 0;
    if (wiring && direction == 1) tolY = 0;
    if (rotated) setUpRotation(d);
    POINT p{*x, *y};
    // Pins count from 1. A picture symbol made from the clipboard has 'n' in these entries, so its
    // loop ends at once.
    for (int i = 1; i < kPins && isPinDirection(d->lib->pinTable[i].direction); i++) {
        POINT b, t;
        pinEnds(d, d->lib->pinTable[i], &b, &t);
        RECT r = normalised(b.x, b.y, t.x, t.y);
        // Only the tip's own column counts for an upright wire. With the base at (100,50), the tip
        // at (90,50) and tolY 3, the target is the line x 90, y 47 to 53, both ends included.
        if (wiring && direction == 2) r = normalised(t.x, b.y, t.x, t.y);
        if (wiring && direction == 1) r = normalised(b.x, t.y, t.x, t.y);
        grow(&r, tolX, tolY);
        // Turned after growing, so the swapped tolerances come out as asked on the screen.
        if (rotated) transformRect(&r);
        // x, y and pin stay untouched on a miss; PinAtXY relies on this when it tries the next
        // device with the same point.
        if (!PtWithin(r, p)) continue;
        if (rotated) {
            int tx = t.x, ty = t.y;
            RotateXY(&tx, &ty);
            MirrorX(&tx);
            t = POINT{tx, ty};
        }
        *x = t.x;
        *y = t.y;
        *pin = i;
        return 1;
    }
    return 0;
}

int PinAtXY(int *x, int *y, int tolX, int tolY, int mode, int direction, ObjListNode **device,
            int *pin, int16_t *node)
{
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
        if (PinOfDeviceAtXY(d, x, y, tolX, tolY, mode, direction, pin)) {
            *device = d;
            *node = d->pins[*pin];
            return 1;
        }
    }
    return 0;
}

int16_t NodeAtXY(POINT p)
{
    int x = p.x, y = p.y, pin = 0;
    int16_t node = 0;
    WireListNode *wire = nullptr;
    ObjListNode *device = nullptr;
    // Works on copies, as both searches move the point. A wire hit ends the search even when its
    // node is not positive; the answer is then 0.
    if (WireAtXY(&x, &y, kHitTolerance, kHitTolerance, kPlainTest, 0, &wire, &node) ||
        PinAtXY(&x, &y, kHitTolerance, kHitTolerance, kPlainTest, 0, &device, &pin, &node))
        return node > 0 ? node : 0;
    return 0;
}

int ShapeRectAtXY(POINT p, ObjListNode *d)
{
    if (!Eligible(d) || !d->lib || d->lib->type == dtPicture) return 0;
    int vx = d->x - View.XOffset, vy = d->y - View.YOffset;
    // Needed for unturned devices too, since the calls below run for each area and would otherwise
    // use the previous device's rotation.
    setUpRotation(d);
    int n = 0;
    // Click areas are the leading rectangles of colour 0; the first other shape ends them, so
    // shape order decides their numbers.
    for (const ShapeNode *s = d->lib->shapes; s && s->kind == shRect && s->color == 0;
         s = s->next) {
        n++;
        int x1 = vx + s->pts[0], y1 = vy + s->pts[1], x2 = vx + s->pts[2], y2 = vy + s->pts[3];
        RotateRectPoints(&x1, &y1, &x2, &y2);
        MirrorXs(&x1, &x2);
        RECT r = normalised(x1, y1, x2, y2);
        // Right and bottom edges are left out, so of two areas sharing an edge only one claims it.
        if (PtInRect(&r, p)) return n;
    }
    return 0;
}

int ShapeAtXY(POINT p, ObjListNode **device)
{
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
        if (d->type == dtPicture) continue;
        // A device without an area under the point does not hide later ones.
        if (int n = ShapeRectAtXY(p, d)) {
            *device = d;
            return n;
        }
    }
    return 0;
}

/* ---------------------------------------------------------------------------
 * Wires
 * ------------------------------------------------------------------------- */

int WireAtXY(int *x, int *y, int tolX, int tolY, int mode, int direction, WireListNode **wire,
             int16_t *node)
{
    bool wiring = mode == 1 && (direction == 1 || direction == 2);
    POINT p{*x, *y};
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        if (!Eligible(w)) continue;
        int segment = 0;
        for (XYPair *a = w->vertices; a && a->next; a = a->next) {
            segment++;
            const XYPair *b = a->next;
            int ax = a->x - View.XOffset, ay = a->y - View.YOffset, bx = b->x - View.XOffset,
                by = b->y - View.YOffset;
            // A segment of no length counts as vertical.
            int sdir = ax == bx ? 2 : 1;
            RECT r = normalised(ax, ay, bx, by);
            // While wiring, a parallel segment must be met exactly, and a crossing one has
            // tolerance only along the new wire. With direction 1 and tolX 3, a vertical segment
            // at x 40 is hit from x 42, and x becomes 40.
            if (!wiring)
                grow(&r, tolX, tolY);
            else if (sdir != direction)
                grow(&r, direction == 1 ? tolX : 0, direction == 2 ? tolY : 0);
            if (!PtWithin(r, p)) continue;
            if (sdir == 2) {
                *x = ax;
                // Growing reaches past the ends, so a plain hit is pulled back: on a segment from
                // y 10 to 60, y 8 becomes 10. Wiring hits already lie between the ends.
                if (!wiring) *y = std::clamp(*y, std::min(ay, by), std::max(ay, by));
            } else {
                *y = ay;
                if (!wiring) *x = std::clamp(*x, std::min(ax, bx), std::max(ax, bx));
            }
            *wire = w;
            *node = w->node;
            return segment;
        }
    }
    *wire = nullptr;
    return 0;
}

// The vertices returned are the wire's own, not copies. On a miss only wire is set; from, to and
// direction keep their old values.
int WireSegmentAtXY(POINT p, WireListNode **wire, XYPair **from, XYPair **to, int *direction)
{
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        if (!Eligible(w)) continue;
        for (XYPair *a = w->vertices; a && a->next; a = a->next) {
            XYPair *b = a->next;
            RECT r = normalised(a->x - View.XOffset, a->y - View.YOffset, b->x - View.XOffset,
                                b->y - View.YOffset);
            grow(&r, kHitTolerance, kHitTolerance);
            if (!PtWithin(r, p)) continue;
            *wire = w;
            *from = a;
            *to = b;
            *direction = a->x == b->x ? 2 : 1;
            return 1;
        }
    }
    *wire = nullptr;
    return 0;
}

WireListNode *EndOfWireAtXY(int *x, int *y, int *end, int *wasAttached)
{
    // Half-open as well: around x 100 it takes ends at 97 to 102.
    RECT square{*x - kHitTolerance, *y - kHitTolerance, *x + kHitTolerance, *y + kHitTolerance};
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        // Stricter than Eligible, which accepts levels other than 0.
        if (w->level != 0 || (w->flags & ifDeleted) || !w->vertices) continue;
        XYPair *last = w->vertices;
        while (last->next)
            last = last->next;
        for (int e = 1; e <= 2; e++) {
            XYPair *v = e == 1 ? w->vertices : last;
            WireListNode *other = e == 1 ? w->startWire : w->endWire;
            ObjListNode *dev = e == 1 ? w->startDev : w->endDev;
            // A link to a deleted item counts as free, though the pointer is still set.
            bool wireFree = !other || (other->flags & ifDeleted);
            bool devFree = !dev || (dev->flags & ifDeleted);
            POINT vp{v->x - View.XOffset, v->y - View.YOffset};
            if (!wireFree || !devFree || !PtInRect(&square, vp)) continue;
            // Never cleared here, so the caller must set it to 0 beforehand.
            if (other || dev) *wasAttached = 1;
            *x = vp.x;
            *y = vp.y;
            *end = e;
            return w;
        }
    }
    *end = 0;
    // The point is left where it was.
    return nullptr;
}
