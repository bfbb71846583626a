// Wiring: drawing wires as chains of horizontal and vertical segments with
// the mouse, joining them to the free ends of other wires, and cutting them.
#include "schematic/wiring.h"

#include "model/hooks.h"
#include "model/records.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/hittest.h"
#include "schematic/schematic.h"
#include "schematic/select.h"
#include "schematic/sheet.h"
#include "schematic/tracking.h"
#include "schematic/undo.h"
#include "schematic/wiredraw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Turns mouse movement and clicks into a wire made of alternating horizontal and vertical
// segments, then merges it into wires whose free ends it meets. Wire runs the operation:
// WaitWireEvent sets the state in a WiringState, and the step for that state adds a vertex,
// finishes or gives up; merging waits until the loop is over. The steps share Sheet's context,
// segStart, rubberEnd and segDirection (0 undecided, 1 horizontal, 2 vertical). Mouse and rubber
// points are view coordinates, while stored vertices have the scroll offsets added. Wires hang in
// a circular list that starts and ends at Circuit.WireListHead, which is itself no wire. CutWire
// works outside that operation.
bool isBus(const WireListNode *w)
{
    return w && (w->flags & ifBusOrDigital);
}

XYPair *lastVertex(XYPair *v)
{
    while (v && v->next)
        v = v->next;
    return v;
}

// Adds the scroll offset, so a vertex stays put on the drawing when the sheet scrolls: view x 120
// at XOffset 300 is stored as 420. Gives null when allocation fails, which callers must test;
// view() is the way back.
XYPair *newVertex(POINT view)
{
    auto *v = static_cast<XYPair *>(SheetCalloc(1, sizeof(XYPair)));
    if (v) {
        v->x = static_cast<int16_t>(view.x + View.XOffset);
        v->y = static_cast<int16_t>(view.y + View.YOffset);
    }
    return v;
}

POINT view(const XYPair *v)
{
    return POINT{v->x - View.XOffset, v->y - View.YOffset};
}

// A context of the circuit window for the joins and cuts made outside a
// wiring operation.
HDC joinDC(bool *own)
{
    *own = !Sheet.wireDC;
    // During a wiring operation its context is borrowed and own is false, so doneDC leaves the
    // release to Wire.
    if (!*own) return Sheet.wireDC;
    // Without a main window the result is null, which drawWireIn and doneDC both skip, so joins
    // and cuts still change the wires.
    if (!Sheet.IsMainWnd) return nullptr;
    HDC dc;
    GetaDC(Sheet.MainWnd, &dc);
    return dc;
}

void doneDC(HDC dc, bool own)
{
    if (own && dc) ReleaseDC(Sheet.MainWnd, dc);
}

void drawWireIn(HDC dc, WireListNode *w, int mode)
{
    if (dc) DrawWire(dc, w, mode, 0, 0);
}

void segment(HDC dc, POINT a, POINT b)
{
    MoveTo(dc, a.x, a.y);
    LineTo(dc, b.x, b.y);
}

RECT clientLogical()
{
    RECT r;
    GetClientRect(Sheet.MainWnd, &r);
    POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    // Converted to logical units, because the edges are compared with rubber and pointer positions
    // in those units.
    DPtoLP(Sheet.wireDC, p, 2);
    return RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}

// Whether the sheet can still scroll towards the far (or near) end of a bar.
bool canScroll(int bar, bool towardsEnd)
{
    int lo, hi;
    GetScrollRange(Sheet.MainWnd, bar, &lo, &hi);
    int pos = GetScrollPos(Sheet.MainWnd, bar);
    return towardsEnd ? pos < hi : pos > lo;
}

/* ---- The rubber segment --------------------------------------------------- */

// Whether the pointer stands at the window edge the segment runs to, with
// the sheet able to scroll on there.
bool atScrollingEdge(POINT p, const RECT &c)
{
    // Only the two edges that lie across the segment's direction count, with a margin of 2 units;
    // an undecided direction never counts.
    if (Sheet.segDirection == 1) {
        if (p.x <= c.left + 2) return canScroll(SB_HORZ, false);
        if (p.x >= c.right - 2) return canScroll(SB_HORZ, true);
    } else if (Sheet.segDirection == 2) {
        if (p.y <= c.top + 2) return canScroll(SB_VERT, false);
        if (p.y >= c.bottom - 2) return canScroll(SB_VERT, true);
    }
    return false;
}

// Once a direction is set, only that coordinate follows the pointer, which keeps the segment
// straight. While it is undecided, the test looks at the rubber end left by the previous move, not
// at p, so the direction is fixed one move after the threshold is passed. Horizontal is tested
// first and wins when both distances are large enough.
void moveRubberEnd(POINT p)
{
    // The resolutions are inches per pixel, so this is 0.05 inch in pixels: at 96 pixels per inch
    // 4.8 rounds up to 5, and the rubber end must be at least 6 away.
    int tx = static_cast<int>(std::ceil(0.05 / Sheet.ScreenXRes));
    int ty = static_cast<int>(std::ceil(0.05 / Sheet.ScreenYRes));
    if (Sheet.segDirection == 1) {
        Sheet.rubberEnd.x = p.x;
    } else if (Sheet.segDirection == 2) {
        Sheet.rubberEnd.y = p.y;
    } else if (std::abs(Sheet.rubberEnd.x - Sheet.segStart.x) > tx) {
        Sheet.segDirection = 1;
        Sheet.rubberEnd = POINT{p.x, Sheet.segStart.y};
    } else if (std::abs(Sheet.rubberEnd.y - Sheet.segStart.y) > ty) {
        Sheet.segDirection = 2;
        Sheet.rubberEnd = POINT{Sheet.segStart.x, p.y};
    } else {
        Sheet.rubberEnd = p;
    }
}

// Scrolls the sheet when the rubber end reaches the window edge, keeping the
// segment start on its place of the drawing.
void scrollAtEdge(POINT p, const RECT &c)
{
    if (Sheet.rubberEnd.x > c.left && Sheet.rubberEnd.x < c.right && Sheet.rubberEnd.y > c.top &&
        Sheet.rubberEnd.y < c.bottom)
        return;
    UINT message = 0;
    int code = 0;
    DetermineScroll(Sheet.rubberEnd, POINT{c.left, c.top}, POINT{c.right, c.bottom}, &message,
                    &code);
    if (!message) return;
    int bar = message == WM_HSCROLL ? SB_HORZ : SB_VERT;
    int lo, hi;
    GetScrollRange(Sheet.MainWnd, bar, &lo, &hi);
    int pos = GetScrollPos(Sheet.MainWnd, bar);
    // At the end of the scroll range, a pointer held against the window edge sends no further
    // scroll message.
    if (pos <= lo && (p.x == c.left || p.y == c.top)) return;
    if (pos >= hi && (p.x == c.right || p.y == c.bottom)) return;
    int xo = View.XOffset, yo = View.YOffset;
    SendMessage(Sheet.MainWnd, message, static_cast<WPARAM>(code), 0);
    // The scroll handler changes the offsets during SendMessage. If XOffset goes from 300 to 320,
    // a start at view x 100 moves to 80 and so still names drawing x 400. The rubber end is not
    // shifted, as it follows the pointer.
    Sheet.segStart.x -= View.XOffset - xo;
    Sheet.segStart.y -= View.YOffset - yo;
}

void drawRubber(const RECT &client)
{
    segment(Sheet.wireDC, Sheet.segStart, Sheet.rubberEnd);
    HVCursor(Sheet.wireDC, Sheet.segDirection, &client);
}

// Runs the rubber segment until a click, double-click or key; the event.
int runRubber()
{
    RECT client = clientLogical();
    int16_t flag;
    HPEN old = PenPat(Sheet.wireDC, Drawing.DefinedColors[ciWire], &flag);
    int event;
    do {
        // The rubber is drawn in this mode before the wait and once more after it, and the second
        // drawing takes the first off. The segment's start, end and direction must therefore not
        // change between the two calls; moving and scrolling come after the second.
        PenMode(Sheet.wireDC, 7);
        drawRubber(client);
        POINT p;
        GetMouse(Sheet.MainWnd, &p);
        int x, y;
        // At a scrolling edge the loop polls instead of waiting, so it comes round and scrolls
        // again while the pointer rests there.
        if (atScrollingEdge(p, client))
            PollMoveOrClicks(&event, &x, &y);
        else
            WaitMoveOrClicks(&event, &x, &y);
        p.x = std::clamp<int>(x, client.left, client.right);
        p.y = std::clamp<int>(y, client.top, client.bottom);
        drawRubber(client);
        moveRubberEnd(p);
        scrollAtEdge(p, client);
    } while (event < evClick || event > evKey);
    PenMode(Sheet.wireDC, 13);
    RestorePen(Sheet.wireDC, old, flag);
    return event;
}

/* ---- Resolving the ends --------------------------------------------------- */

// What lies at an end: a pin, else a wire segment and a free wire end.
void resolveEnd(WiringState *ws, bool finish, int mode, int direction)
{
    int x = ws->current.x, y = ws->current.y, pin;
    int16_t node;
    ObjListNode *device;
    // Cleared at each end, so a partner found at the start is not mistaken for one at the finish.
    ws->partner = nullptr;
    ws->partnerEnd = 0;
    // A pin takes precedence: when one is hit, no wire is looked for and partner stays null, so
    // that end is attached but not merged.
    if (PinAtXY(&x, &y, kHitTolerance, kHitTolerance, mode, direction, &device, &pin, &node)) {
        (finish ? ws->finishDev : ws->startDev) = device;
        (finish ? ws->finishPin : ws->startPin) = static_cast<int16_t>(pin);
    } else {
        WireListNode *wire;
        if (WireAtXY(&x, &y, kHitTolerance, kHitTolerance, mode, direction, &wire, &node))
            (finish ? ws->finishWire : ws->startWire) = wire;
        int end;
        if (WireListNode *p = EndOfWireAtXY(&x, &y, &end, &ws->wasAttached)) {
            ws->partner = p;
            ws->partnerEnd = end;
        }
    }
    // The hit tests receive x and y by address, so the end is taken from them afterwards and
    // follows any adjustment they made.
    ws->current = POINT{x, y};
}

void putCursorOn(POINT view)
{
    POINT p = view;
    LPtoDP(Sheet.wireDC, &p, 1);
    ClientToScreen(Sheet.MainWnd, &p);
    SetCursorPos(p.x, p.y);
}

/* ---- Steps of Wire --------------------------------------------------------- */

struct Partners {
    WireListNode *start = nullptr, *finish = nullptr;
    int startEnd = 0, finishEnd = 0;
};

bool startNewWire(WiringState *ws, Partners *partners, bool bus)
{
    // Kept apart from ws, because resolving the finish overwrites partner and partnerEnd.
    partners->start = ws->partner;
    partners->startEnd = ws->partnerEnd;
    auto *w = static_cast<WireListNode *>(SheetCalloc(1, sizeof(WireListNode)));
    XYPair *v = w ? newVertex(ws->current) : nullptr;
    if (!v) {
        // The wire is not in the list yet, so freeing it here is enough; free accepts null when
        // the wire itself could not be allocated.
        std::free(w);
        SheetOutOfMemory();
        return false;
    }
    w->vertices = v;
    // Linked in at once, so from here on giving up has to go through cancelWire, which unlinks
    // before freeing.
    w->next = Circuit.WireListHead->next;
    Circuit.WireListHead->next = w;
    ws->wire = w;
    ws->last = v;
    ws->vertices = 1;
    if (bus) w->flags = ifBusOrDigital;
    // A wire begun on a bus's free end is drawn at bus width although it is not flagged as a bus
    // itself. Wire and cancelWire set the normal width again.
    if (bus || isBus(partners->start)) SetPenWidths(Drawing.BusWireWidth);
    return true;
}

bool addVertex(WiringState *ws)
{
    XYPair *v = newVertex(ws->current);
    if (!v) {
        SheetOutOfMemory();
        return false;
    }
    ws->last->next = v;
    ws->last = v;
    ws->vertices++;
    return true;
}

// Makes the wire the only selected wire while a bus dialog of the frame
// window sets its numbers.
void askBusNumbers(WireListNode *w, int command)
{
    DeselectWires();
    SelectWire(w, &Selection.selWireList);
    // SendMessage returns only after the command has been handled, so the wire stays selected for
    // exactly that time.
    SendMessage(ModelFrameWindow(), WM_COMMAND, static_cast<WPARAM>(command), 0);
    DeselectWire(w, &Selection.selWireList);
}

// An end with a partner gets no dot, since the merge turns it into an inner point of one wire.
// Pins get dots only when the PinDots setting is on.
void dots(WireListNode *w, const Partners &partners)
{
    POINT first = view(w->vertices), last = view(lastVertex(w->vertices));
    if (!partners.start && (w->startWire || (Settings.PinDots && w->startDev)))
        DotConnection(Sheet.wireDC, first.x, first.y, Drawing.DefinedColors[ciDot], w, 1);
    if (!partners.finish && (w->endWire || (Settings.PinDots && w->endDev)))
        DotConnection(Sheet.wireDC, last.x, last.y, Drawing.DefinedColors[ciDot], w, 2);
}

void finishTheWire(WiringState *ws, Partners *partners)
{
    WireListNode *w = ws->wire;
    // The finish may land on the free start of the very wire being drawn. That is dropped here,
    // because joining a wire to itself would free the wire that is meant to stay; startWire and
    // endWire are guarded in the same way below.
    partners->finish = ws->partner == w ? nullptr : ws->partner;
    partners->finishEnd = partners->finish ? ws->partnerEnd : 0;
    if (!addVertex(ws)) {
        ws->state = 0;
        return;
    }
    w->startPin = ws->startPin;
    w->startDev = ws->startDev;
    w->startWire = ws->startWire == w ? nullptr : ws->startWire;
    w->endPin = ws->finishPin;
    w->endDev = ws->finishDev;
    w->endWire = ws->finishWire == w ? nullptr : ws->finishWire;
    // Cleared before the dialogs and tested after them: if it is set by then, the state becomes 0
    // and Wire takes the whole wire back.
    Sheet.fCancelBusWire = FALSE;
    if (isBus(w)) {
        // Whatever was hit at its ends, a bus starts its dialog without attachments, and below it
        // keeps only partners that are buses too.
        w->startPin = w->endPin = 0;
        w->startDev = w->endDev = nullptr;
        w->startWire = w->endWire = nullptr;
        askBusNumbers(w, cmdEditBusWireNumber);
        if (!isBus(partners->start)) partners->start = nullptr;
        if (!isBus(partners->finish)) partners->finish = nullptr;
    } else {
        dots(w, *partners);
        if (BusWireConnection(w) && !isBus(partners->start) && !isBus(partners->finish))
            askBusNumbers(w, cmdEditBusConnection);
    }
    if (Sheet.fCancelBusWire)
        ws->state = 0;
    else
        IndicateChange();
}

void cancelWire(WiringState *ws)
{
    if (WireListNode *w = ws->wire) {
        DrawWire(Sheet.wireDC, w, dmErase, 0, 0);
        // The list is singly linked, so the predecessor is searched for from the head. The wire is
        // erased before this and freed after it, since drawing still needs its vertices.
        for (WireListNode *p = Circuit.WireListHead; p->next != Circuit.WireListHead; p = p->next)
            if (p->next == w) {
                p->next = w->next;
                break;
            }
        FreeWireNode(w);
        ws->wire = nullptr;
    }
    SetPenWidths(Drawing.WireWidth);
}

void joinPartners(const WiringState &ws, const Partners &partners)
{
    if (ws.wasAttached) ChangeUndo(usNothing);
    WireListNode *n = ws.wire;
    int atStart = 0;
    // A start join frees the new wire and makes n the partner. Its far end is then the partner's
    // start if they met there (atStart 1), otherwise the partner's end, and this decides which end
    // of n meets the finish partner below.
    if (partners.start) atStart = StartWireSeg(&n, partners.start, partners.startEnd);
    // Both ends of the new wire may have met the two free ends of one wire. After the first join n
    // is that wire, and a second join would merge it with itself, so it is only drawn.
    if (partners.finish && partners.finish != n) {
        if (atStart)
            StartWireSeg(&n, partners.finish, partners.finishEnd);
        else
            EndWireSeg(n, partners.finish, partners.finishEnd);
        DrawWire(Sheet.wireDC, partners.finish, dmNormal, 0, 0);
    } else if (partners.start) {
        DrawWire(Sheet.wireDC, partners.start, dmNormal, 0, 0);
    }
}

/* ---- Joining --------------------------------------------------------------- */

struct EndAttachment {
    int16_t pin;
    ObjListNode *device;
    WireListNode *wire;
};

EndAttachment attachment(const WireListNode *w, int end)
{
    return end == 1 ? EndAttachment{w->startPin, w->startDev, w->startWire}
                    : EndAttachment{w->endPin, w->endDev, w->endWire};
}

// Relinks the same vertices in place without allocating, so the old list pointer afterwards names
// the last vertex.
XYPair *reversed(XYPair *v)
{
    XYPair *out = nullptr;
    while (v) {
        XYPair *next = v->next;
        v->next = out;
        out = v;
        v = next;
    }
    return out;
}

// The vertex before v in a list, or null for the first.
XYPair *before(XYPair *list, const XYPair *v)
{
    for (XYPair *p = list; p; p = p->next)
        if (p->next == v) return p;
    return nullptr;
}

// Uses the same codes as segDirection; two vertices at the same place count as vertical.
int orientation(const XYPair *a, const XYPair *b)
{
    return a->x == b->x ? 2 : 1;
}

// Aligns the two coincident vertices of a joint: nJ and its neighbour nNb on
// the joined wire's side, pJ and pNb on the partner's.
void alignJoint(XYPair *nJ, const XYPair *nNb, XYPair *pJ, const XYPair *pNb)
{
    // At a corner, the joint goes where the two lines cross. With a vertical wire segment from
    // (100,50) to (100,81) and a horizontal partner segment from (200,80) to (103,80), both joint
    // vertices become (100,80). A side without a neighbour gives 0, and then nothing moves.
    int nd = nNb ? orientation(nNb, nJ) : 0, pd = pNb ? orientation(pNb, pJ) : 0;
    int x = nJ->x, y = nJ->y;
    if (nd == 2 && pd == 1) {
        x = nNb->x;
        y = pNb->y;
    } else if (nd == 1 && pd == 2) {
        x = pNb->x;
        y = nNb->y;
    } else if (nd == 2 && pd == 2) {
        x = pJ->x;
        y = nJ->y;
    } else if (nd == 1 && pd == 1) {
        x = pJ->x;
        y = nJ->y;
    } else {
        return;
    }
    // Both vertices get identical coordinates, which lets RemoveCombinedWire drop one as a
    // duplicate.
    nJ->x = pJ->x = static_cast<int16_t>(x);
    nJ->y = pJ->y = static_cast<int16_t>(y);
}

// Merges wire n, whose end nEnd lies on end pEnd of p, into p.
void joinWire(WireListNode *n, int nEnd, WireListNode *p, int pEnd)
{
    bool own;
    HDC dc = joinDC(&own);
    drawWireIn(dc, n, dmErase);
    drawWireIn(dc, p, dmErase);
    // Read before the join, because RemoveCombinedWire frees n; the merged wire inherits what
    // hangs on n's other end.
    EndAttachment far = attachment(n, nEnd == 1 ? 2 : 1);
    // The list must run so that the joined vertex comes last when it goes in front of p, and first
    // when it goes behind p. Two starts or two ends meeting therefore need the reversal; a start
    // meeting an end does not.
    XYPair *nList = nEnd == (pEnd == 1 ? 1 : 2) ? reversed(n->vertices) : n->vertices;
    // The vertices now belong to p, so n must let go of them before it is freed.
    n->vertices = nullptr;
    XYPair *nJ, *pJ;
    if (pEnd == 1) {
        nJ = lastVertex(nList);
        pJ = p->vertices;
        nJ->next = p->vertices;
        p->vertices = nList;
    } else {
        pJ = lastVertex(p->vertices);
        nJ = nList;
        pJ->next = nList;
    }
    // After linking, the order is nNb, nJ, pJ, pNb when joined at p's start, and pNb, pJ, nJ, nNb
    // when joined at its end.
    XYPair *nNb = pEnd == 1 ? before(p->vertices, nJ) : nJ->next;
    XYPair *pNb = pEnd == 1 ? pJ->next : before(p->vertices, pJ);
    alignJoint(nJ, nNb, pJ, pNb);
    // A bus joined at its start keeps its own start fields; in the other cases the joined end
    // takes over the far attachment, but never one to p itself.
    if (pEnd == 2 || !isBus(p)) {
        int16_t &pin = pEnd == 1 ? p->startPin : p->endPin;
        ObjListNode *&device = pEnd == 1 ? p->startDev : p->endDev;
        WireListNode *&wire = pEnd == 1 ? p->startWire : p->endWire;
        pin = far.pin;
        device = far.device;
        wire = far.wire == p ? nullptr : far.wire;
    }
    RemoveCombinedWire(p, n);
    doneDC(dc, own);
}

} // namespace

/* ---------------------------------------------------------------------------
 * The wiring operation
 * ------------------------------------------------------------------------- */

void HVCursor(HDC dc, int direction, const RECT *client)
{
    // The guide runs across the segment: a vertical line for a horizontal segment and the reverse,
    // and nothing while the direction is undecided.
    if (direction == 1)
        segment(dc, POINT{Sheet.rubberEnd.x, client->top},
                POINT{Sheet.rubberEnd.x, client->bottom});
    if (direction == 2)
        segment(dc, POINT{client->left, Sheet.rubberEnd.y},
                POINT{client->right, Sheet.rubberEnd.y});
}

void RedrawWire(HDC dc, const WireListNode *wire)
{
    const XYPair *v = wire->vertices;
    if (!v) return;
    MoveTo(dc, v->x - View.XOffset, v->y - View.YOffset);
    for (v = v->next; v; v = v->next)
        LineTo(dc, v->x - View.XOffset, v->y - View.YOffset);
}

void StraightenWire(WireListNode *wire, XYPair *last, int state, int direction, int x, int y)
{
    int16_t flag;
    // The first vertex is never moved, as it marks the wire's start. Any later one is a corner,
    // and because directions alternate it can slide along the segment before it: for a horizontal
    // last segment ending at view (300,103), a corner at (200,100) moves to (200,103).
    if (state == 3 && last && wire && wire->vertices != last) {
        DrawWire(Sheet.wireDC, wire, dmErase, 0, 0);
        HPEN old = PenPat(Sheet.wireDC, Drawing.DefinedColors[ciCircuitBkgnd], &flag);
        segment(Sheet.wireDC, Sheet.segStart, Sheet.rubberEnd);
        RestorePen(Sheet.wireDC, old, flag);
        if (direction == 1)
            last->y = static_cast<int16_t>(y + View.YOffset);
        else
            last->x = static_cast<int16_t>(x + View.XOffset);
        Sheet.segStart = view(last);
        Sheet.rubberEnd = POINT{x, y};
        old = PenPat(Sheet.wireDC, Drawing.DefinedColors[ciWire], &flag);
        // This draws only up to the corner, since the finish vertex is added later; the last
        // segment follows below from segStart to rubberEnd.
        RedrawWire(Sheet.wireDC, wire);
        RestorePen(Sheet.wireDC, old, flag);
    }
    PenMode(Sheet.wireDC, 13);
    HPEN old = PenPat(Sheet.wireDC, Drawing.DefinedColors[ciWire], &flag);
    segment(Sheet.wireDC, Sheet.segStart, Sheet.rubberEnd);
    RestorePen(Sheet.wireDC, old, flag);
}

void WaitWireEvent(WiringState *ws)
{
    HideTheCursor();
    // The start needs no waiting: the press that began the operation already gave the point.
    if (ws->state == 1) {
        resolveEnd(ws, false, kPlainTest, 0);
        Sheet.segStart = Sheet.rubberEnd = ws->current;
        ShowTheCursor();
        return;
    }
    int event = runRubber();
    ws->current = Sheet.rubberEnd;
    // An event before the pointer has moved far enough to set a direction gives the wire up, so
    // none without length is made.
    if (Sheet.segDirection == 0) {
        ws->state = 0;
    } else if (event == FinishWire) {
        resolveEnd(ws, true, ws->vertices, Sheet.segDirection);
        ws->state = 3;
        StraightenWire(ws->wire, ws->last, 3, Sheet.segDirection, ws->current.x, ws->current.y);
    } else if (event == TurnWire) {
        ws->state = 2;
        StraightenWire(ws->wire, ws->last, 2, Sheet.segDirection, ws->current.x, ws->current.y);
        Sheet.segStart = Sheet.rubberEnd;
        // Swaps 1 and 2, so each corner turns by a right angle.
        Sheet.segDirection = 3 - Sheet.segDirection;
    } else {
        ws->state = 0;
    }
    // The pointer may stand off the straight segment or the point that was hit, so it is brought
    // onto the end actually used.
    if (ws->state == 2 || ws->state == 3) putCursorOn(ws->current);
    if (event != evKey) WaitLeftButtonUp();
    ShowTheCursor();
}

void Wire(POINT start)
{
    if (!Sheet.IsMainWnd) return;
    GetaDC(Sheet.MainWnd, &Sheet.wireDC);
    PenMode(Sheet.wireDC, 13);
    Sheet.ScreenXRes = 1.0 / GetDeviceCaps(Sheet.wireDC, LOGPIXELSX);
    Sheet.ScreenYRes = 1.0 / GetDeviceCaps(Sheet.wireDC, LOGPIXELSY);
    WiringState ws{};
    ws.state = 1;
    ws.current = start;
    Sheet.segDirection = 0;
    Partners partners;
    bool bus = View.shiftClick;
    bool givenUp = false;
    do {
        WaitWireEvent(&ws);
        switch (ws.state) {
        case 1: ws.state = startNewWire(&ws, &partners, bus) ? 2 : 0; break;
        case 2:
            if (!addVertex(&ws)) ws.state = 0;
            break;
        case 3: finishTheWire(&ws, &partners); break;
        default: break;
        }
        if (ws.state == 0) {
            // Noted before cancelWire, which sets ws.wire to null.
            givenUp = ws.wire != nullptr;
            cancelWire(&ws);
        }
    } while (ws.state != 0 && ws.state != 3);
    SetPenWidths(Drawing.WireWidth);
    // Joined while Sheet.wireDC is still open, because the joins draw through it; setting it to
    // null afterwards makes later joins and cuts get their own.
    if (ws.state == 3) joinPartners(ws, partners);
    ReleaseDC(Sheet.MainWnd, Sheet.wireDC);
    Sheet.wireDC = nullptr;
    // A wire given up was erased in the background colour, which takes from
    // whatever it ran over: the window is drawn again as it stands.
    if (givenUp) {
        InvalidateCircuitWindow();
        UpdateWindow(Sheet.MainWnd);
    }
    SheetHooks.app.setOpenDim();
}

/* ---------------------------------------------------------------------------
 * Joining and tidying
 * ------------------------------------------------------------------------- */

int StartWireSeg(WireListNode **wire, WireListNode *partner, int partnerEnd)
{
    // joinWire frees the wire passed in, so the caller's pointer is replaced at once.
    joinWire(*wire, 1, partner, partnerEnd);
    *wire = partner;
    return partnerEnd == 1 ? 1 : 0;
}

void EndWireSeg(WireListNode *wire, WireListNode *partner, int partnerEnd)
{
    joinWire(wire, 2, partner, partnerEnd);
}

void RemoveCombinedWire(WireListNode *kept, WireListNode *removed)
{
    // A vertex between its neighbours on their line goes; one where the wire
    // turns back over itself (a wire drawn from a free end back along its
    // wire) stays, or the stretch run over twice would be lost.
    auto between = [](int v, int p, int q) { return v >= std::min(p, q) && v <= std::max(p, q); };
    // After a removal a stays where it is, so whole runs collapse: x values 0, 50, 50, 80 on one
    // line become 0, 80. In 0, 80, 50 the middle one is not between the others and stays.
    for (XYPair *a = kept->vertices; a && a->next && a->next->next;) {
        XYPair *b = a->next, *c = b->next;
        if ((a->x == b->x && b->x == c->x && between(b->y, a->y, c->y)) ||
            (a->y == b->y && b->y == c->y && between(b->x, a->x, c->x))) {
            a->next = c;
            std::free(b);
        } else {
            a = b;
        }
    }
    // Every wire attached to the removed one now ends on the kept one (also
    // those attached to it by an earlier join), so none keeps a freed wire.
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        if (w->startWire == removed) w->startWire = w == kept ? nullptr : kept;
        if (w->endWire == removed) w->endWire = w == kept ? nullptr : kept;
    }
    SelNode *node, *prev;
    // The selection list holds its own node for the wire, which must go before the wire is freed;
    // without a predecessor, the list head moves on.
    FindSelectedWire(removed, Selection.selWireList, &node, &prev);
    if (node) {
        (prev ? prev->next : Selection.selWireList) = node->next;
        std::free(node);
    }
    for (WireListNode *p = Circuit.WireListHead; p->next != Circuit.WireListHead; p = p->next)
        if (p->next == removed) {
            p->next = removed->next;
            break;
        }
    FreeWireNode(removed);
}

// Not symmetric: only q's two ends are tested against w's segments, by exact coordinates with
// segment ends included. A wire without vertices gives false on either side.
bool WiresConnected(const WireListNode *q, const WireListNode *w)
{
    const XYPair *ends[2] = {q->vertices, lastVertex(q->vertices)};
    for (const XYPair *e : ends) {
        if (!e) continue;
        for (const XYPair *a = w->vertices; a && a->next; a = a->next) {
            const XYPair *b = a->next;
            bool onVertical = a->x == b->x && e->x == a->x && e->y >= std::min(a->y, b->y) &&
                              e->y <= std::max(a->y, b->y);
            bool onHorizontal = a->y == b->y && e->y == a->y && e->x >= std::min(a->x, b->x) &&
                                e->x <= std::max(a->x, b->x);
            if (onVertical || onHorizontal) return true;
        }
    }
    return false;
}

// Clears other wires' attachments to this one but leaves the wire itself in the list.
void DisconnectWires(WireListNode *wire)
{
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        if (w->startWire == wire) w->startWire = nullptr;
        if (w->endWire == wire) w->endWire = nullptr;
    }
}

/* ---------------------------------------------------------------------------
 * Cutting
 * ------------------------------------------------------------------------- */

void CutWire(POINT q)
{
    WireListNode *w;
    XYPair *a, *b;
    int direction;
    if (!WireSegmentAtXY(q, &w, &a, &b, &direction)) {
        MessageBeep(0);
        return;
    }
    // Everything the cut needs is allocated before the wire is touched.
    auto *n = static_cast<WireListNode *>(SheetCalloc(1, sizeof(WireListNode)));
    auto *aCopy = static_cast<XYPair *>(SheetCalloc(1, sizeof(XYPair)));
    auto *bCopy = static_cast<XYPair *>(SheetCalloc(1, sizeof(XYPair)));
    if (!n || !aCopy || !bCopy) {
        std::free(n);
        std::free(aCopy);
        std::free(bCopy);
        SheetOutOfMemory();
        return;
    }
    DeselectWires();
    bool own;
    HDC dc = joinDC(&own);
    // Erased while the vertices still match what is on the screen.
    drawWireIn(dc, w, dmErase);
    n->endPin = w->endPin;
    n->endDev = w->endDev;
    n->endWire = w->endWire;
    n->flags = w->flags;
    w->endDev = nullptr;
    w->endWire = nullptr;
    // A bus keeps both pin fields on both halves, whereas a plain wire loses the one at its cut
    // end.
    if (isBus(w))
        n->startPin = w->startPin;
    else
        w->endPin = 0;
    *aCopy = XYPair{a->x, a->y, b};
    *bCopy = XYPair{b->x, b->y, nullptr};
    // The segment is doubled: w now ends a, bCopy, and n begins aCopy, b and takes the rest of the
    // list.
    a->next = bCopy;
    n->vertices = aCopy;
    n->next = Circuit.WireListHead->next;
    Circuit.WireListHead->next = n;
    int gap = (isBus(w) ? Drawing.BusWireWidth : Drawing.WireWidth) + 3;
    bool horizontal = direction == 1;
    int cut = horizontal ? q.x + View.XOffset : q.y + View.YOffset;
    int16_t &newStart = horizontal ? aCopy->x : aCopy->y;
    int16_t &oldEnd = horizontal ? bCopy->x : bCopy->y;
    int ac = horizontal ? a->x : a->y, bc = horizontal ? b->x : b->y;
    // The gap is taken from a's side if there is room, else from b's. With a at 100, b at 300, a
    // gap of 4 and the cut at 200, the old wire ends at 196 and the new one starts at 200; with
    // the cut at 102 they are 102 and 106. If neither side has room, both stay at the cut.
    newStart = oldEnd = static_cast<int16_t>(cut);
    if (std::abs(ac - cut) > gap)
        oldEnd = static_cast<int16_t>(cut + (ac < cut ? -gap : gap));
    else if (std::abs(bc - cut) > gap)
        newStart = static_cast<int16_t>(cut + (bc < cut ? -gap : gap));
    // Wires that no longer touch the shortened w move their attachment to n. This must follow the
    // vertex changes above, because WiresConnected reads w's final shape.
    for (WireListNode *o = Circuit.WireListHead->next; o != Circuit.WireListHead; o = o->next) {
        if (o == w || o == n || WiresConnected(o, w)) continue;
        if (o->startWire == w) o->startWire = n;
        if (o->endWire == w) o->endWire = n;
    }
    drawWireIn(dc, w, dmNormal);
    drawWireIn(dc, n, dmNormal);
    doneDC(dc, own);
    IndicateChange();
    ModelHooks.digital.setSimVarsToStopped();
}
