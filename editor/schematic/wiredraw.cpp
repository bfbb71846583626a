// Wire drawing: plain and bus wires, junction dots, bus taps with their line
// numbers, node number labels and wires in the colours of their logic state.
#include "schematic/wiredraw.h"

#include "nodestate/nodestate.h"
#include "model/library.h"
#include "model/records.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/devgeom.h"
#include "schematic/schematic.h"
#include "schematic/sheet.h"

#include <cstdio>
#include <cstring>

// Draws wires on a device context, in sheet coordinates less the view offset. DrawWire,
// DrawWireList, DrawAllWires and DrawNodeWires first store the run state in Drawing through
// takeRunState, because the helpers read it from there. Drawing then goes through drawWireAs,
// which picks the colours, strokes the vertices, adds the node number and ends with a bus number
// box, or with a dot or tap at the joined ends. DotConnection takes no run state itself, so it
// works with the one stored last.
bool SimulationActive()
{
    return SheetHooks.digital.simRunning() || SheetHooks.digital.stepCount() > 0;
}

bool NodeNumberAt(const WireListNode *w, POINT *at, char *text, size_t size)
{
    // The top four flag bits hold the labelled segment, counted from 1, with 0 for none. Flags of
    // 0x3000 give 3, so the loop steps twice and a is the third vertex.
    int segment = (static_cast<uint16_t>(w->flags) >> 12) & 0xF;
    const XYPair *a = w->vertices;
    for (int i = 1; a && i < segment; i++)
        a = a->next;
    // A segment number past the wire's last segment also counts as no label, and the outputs stay
    // unset.
    if (segment == 0 || !a || !a->next) return false;
    const XYPair *b = a->next;
    // While a closed switch lends the wire another net's number, the label
    // keeps the number node numbering gave it.
    std::snprintf(text, size, "%d", w->savedNode ? w->savedNode : w->node);
    // The middle of the segment, shifted down a little: a vertical one from y 20 to 60 gives (20 +
    // 9 + 60) >> 1 = 44, a horizontal one at y 40 gives 43.
    if (a->x == b->x)
        *at = POINT{a->x, (a->y + 9 + b->y) >> 1};
    else
        *at = POINT{(a->x + b->x) >> 1, (a->y + 6 + b->y) >> 1};
    return true;
}

namespace {

// The side of a tapped end on which the rest of its wire lies.
enum Body { bodyLeft, bodyRight, bodyAbove, bodyBelow };

// With cleared set, both values are false whatever the simulation does, which makes drawWireListAs
// draw the full list and busTap show its numbers.
void takeRunState(bool cleared)
{
    Drawing.simRunningNow = !cleared && SheetHooks.digital.simRunning();
    Drawing.activeNow = !cleared && SimulationActive();
}

bool live(const WireListNode *w)
{
    return w->level != -1 && !(w->flags & ifDeleted);
}
// Accepts null, so callers can pass an end's startWire or endWire unchecked.
bool isBus(const WireListNode *w)
{
    return w && (w->flags & ifBusOrDigital);
}

// A node outside 1 to kMaxNode, or a state row out of range, counts as Unknown and shares the
// three-state colour.
int16_t stateColour(int node)
{
    NodeState s =
        node > 0 && node <= kMaxNode && NodeRing.OldState >= 0 && NodeRing.OldState < kNodeRows
            ? NodeRing.NodeStates[NodeRing.OldState][node]
            : Unknown;
    return Drawing.DefinedColors[s == Low ? ciLow : s == High ? ciHigh : ciThreeState];
}

void wireColours(const WireListNode *w, int mode, int16_t *pen, int16_t *dot)
{
    switch (mode) {
    case dmOutline:
        *pen = Drawing.DefinedColors[ciSelect];
        *dot = Drawing.DefinedColors[ciCircuitBkgnd];
        return;
    case dmSelected: *pen = *dot = Drawing.DefinedColors[ciSelect]; return;
    case dmErase: *pen = *dot = Drawing.DefinedColors[ciCircuitBkgnd]; return;
    default: break;
    }
    if ((mode == dmNormal && Settings.Trace) || mode == dmLit) {
        *pen = *dot = stateColour(w->node);
    } else {
        *pen = Drawing.DefinedColors[ciWire];
        *dot = Drawing.DefinedColors[ciDot];
    }
    // A bus keeps its own colours even while tracing. The outline, selected and erase modes have
    // returned above, so they treat buses like other wires.
    if (isBus(w)) {
        *pen = Drawing.DefinedColors[ciBusWire];
        *dot = ccBlack;
    }
}

int digits(int n)
{
    char t[16];
    return std::snprintf(t, sizeof t, "%d", n);
}

void line(HDC dc, int code, int x1, int y1, int x2, int y2)
{
    int16_t flag;
    HPEN old = PenPat(dc, code, &flag);
    MoveTo(dc, x1, y1);
    LineTo(dc, x2, y2);
    RestorePen(dc, old, flag);
}

// The node number on the wire's label segment.
void nodeLabel(HDC dc, const WireListNode *w, int code, int dx, int dy)
{
    char text[16];
    POINT at;
    if (!NodeNumberAt(w, &at, text, sizeof text)) return;
    DrawLabel(dc, at.x - View.XOffset + dx, at.y - View.YOffset + dy, text, code, 0, false);
}

// The box is centred on the first vertex and grows with the number: one digit gives a half width
// of 4, raised to 5, and three digits give 12.
void busNumberBox(HDC dc, const WireListNode *w, int pen, int dot, int dx, int dy)
{
    int bx = w->vertices->x - View.XOffset + dx, by = w->vertices->y - View.YOffset + dy;
    int half = 4 * digits(w->startPin);
    if (half < 5) half = 5;
    int16_t flag;
    HPEN old = PenPat(dc, pen, &flag);
    Rectangle(dc, bx - half, by - 5, bx + half, by + 5);
    RestorePen(dc, old, flag);
    char text[16];
    std::snprintf(text, sizeof text, "%d", w->startPin);
    DrawLabel(dc, bx - half + 1, by + 7, text, dot, 0, true);
}

// The wire's end vertex and its neighbour.
bool endPoints(const WireListNode *w, int end, const XYPair **p, const XYPair **q)
{
    const XYPair *v = w->vertices;
    if (!v || !v->next) return false;
    if (end == 1) {
        *p = v;
        *q = v->next;
        return true;
    }
    // The test above guarantees two vertices, so v->next can be read here.
    while (v->next->next)
        v = v->next;
    *p = v->next;
    *q = v;
    return true;
}

void busLineNumber(HDC dc, int x, int y, int code, int number, Body body)
{
    char text[16];
    int digits = std::snprintf(text, sizeof text, "%d", number);
    switch (body) {
    case bodyLeft: DrawLabel(dc, x - 12 - 7 * (digits - 1), y + 3, text, code, 0, true); break;
    case bodyRight: DrawLabel(dc, x + 5, y + 3, text, code, 0, true); break;
    case bodyAbove:
    case bodyBelow: {
        // Beside a vertical wire the digits are stacked 10 units apart. Above the end the last
        // digit is the fixed one: 12 at y 100 puts its digits at 88 and 98.
        int top = body == bodyAbove ? y - 2 - 10 * (digits - 1) : y + 16;
        for (int i = 0; i < digits; i++) {
            char one[2] = {text[i], 0};
            DrawLabel(dc, x, top + 10 * i, one, code, 0, true);
        }
        break;
    }
    }
}

void busTap(HDC dc, int x, int y, int code, const WireListNode *w, int end)
{
    const XYPair *p, *q;
    if (!endPoints(w, end, &p, &q)) return;
    bool horizontal = p->y == q->y;
    Body body =
        horizontal ? (q->x <= p->x ? bodyLeft : bodyRight) : (q->y > p->y ? bodyBelow : bodyAbove);
    // The first 5 units of the wire are painted over and replaced by a slanted stroke. A wire
    // running right from (100, 50) loses (100, 50)-(105, 50) and gets (105, 50)-(100, 55), or
    // (100, 45) with ifTapOrAnalog set.
    int ex = x + (body == bodyLeft ? -5 : body == bodyRight ? 5 : 0);
    int ey = y + (body == bodyBelow ? 5 : body == bodyAbove ? -5 : 0);
    line(dc, Drawing.DefinedColors[ciCircuitBkgnd], x, y, ex, ey);
    bool side = w->flags & ifTapOrAnalog;
    int tx = horizontal ? x : (side ? x - 5 : x + 5);
    int ty = horizontal ? (side ? y - 5 : y + 5) : y;
    line(dc, code, ex, ey, tx, ty);
    if (Settings.BusLabels && !Drawing.simRunningNow)
        busLineNumber(dc, x, y, code, end == 1 ? w->startPin : w->endPin, body);
}

void dot(HDC dc, int x, int y, int code)
{
    int16_t penFlag, brushFlag;
    HPEN pen = PenPat(dc, code, &penFlag);
    HBRUSH brush = BrushPat(dc, code, &brushFlag);
    // Ellipse leaves out the right and bottom edges of its rectangle, so the + 1 on the left and
    // top centres the dot: radius 3 covers x - 2 to x + 2.
    Ellipse(dc, x - Library.BubbleXRadius + 1, y - Library.BubbleYRadius + 1,
            x + Library.BubbleXRadius, y + Library.BubbleYRadius);
    RestoreBrush(dc, brush, brushFlag);
    RestorePen(dc, pen, penFlag);
}

// A deleted wire does not rule out a dot, since the device at the same end is still tested.
bool dotWanted(const WireListNode *other, const ObjListNode *device)
{
    if (other && !(other->flags & ifDeleted)) return true;
    return device && Settings.PinDots && !(device->flags & ifDeleted);
}

void drawWireAs(HDC dc, WireListNode *w, int mode, int dx, int dy)
{
    if (!w->vertices) return;
    int16_t pen, dot;
    wireColours(w, mode, &pen, &dot);
    bool bus = isBus(w);
    // The bus width stays set until the number box is drawn, then the old width returned here is
    // put back.
    int16_t oldWidth = bus ? SetPenWidths(Drawing.BusWireWidth) : 0;
    // Pen mode 7 stays on for the label, dots and box too, until the last line sets 13 again.
    // MoveWire draws the same outline a second time to take it away.
    if (mode == dmOutline) PenMode(dc, 7);
    int16_t flag;
    HPEN old = PenPat(dc, pen, &flag);
    const XYPair *v = w->vertices;
    MoveTo(dc, v->x - View.XOffset + dx, v->y - View.YOffset + dy);
    for (v = v->next; v; v = v->next)
        LineTo(dc, v->x - View.XOffset + dx, v->y - View.YOffset + dy);
    RestorePen(dc, old, flag);
    // The label goes with its wire, in the wire's colour, also when a
    // running simulation redraws the wire in the colour of a new state.
    if (Settings.fShowNodeNumbers && (w->flags & ifShowName)) nodeLabel(dc, w, pen, dx, dy);
    if (bus) {
        if (Settings.BusLabels) busNumberBox(dc, w, pen, dot, dx, dy);
        SetPenWidths(oldWidth);
    } else {
        const XYPair *p, *q;
        if (dotWanted(w->startWire, w->startDev))
            DotConnection(dc, w->vertices->x - View.XOffset + dx,
                          w->vertices->y - View.YOffset + dy, dot, w, 1);
        if (endPoints(w, 2, &p, &q) && dotWanted(w->endWire, w->endDev))
            DotConnection(dc, p->x - View.XOffset + dx, p->y - View.YOffset + dy, dot, w, 2);
    }
    PenMode(dc, 13);
}

void drawWireListAs(HDC dc, int mode)
{
    // While tracing a run, a wire is redrawn only if its node's state differs between the previous
    // and the present row. Rows out of range fall back to row 0 and nodes out of range to column
    // 0.
    if (Settings.Trace && Drawing.activeNow) {
        int prev = NodeRing.PrevOldState >= 0 && NodeRing.PrevOldState < kNodeRows
                       ? NodeRing.PrevOldState
                       : 0;
        int now = NodeRing.OldState >= 0 && NodeRing.OldState < kNodeRows ? NodeRing.OldState : 0;
        for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
            int n = w->node > 0 && w->node <= kMaxNode ? w->node : 0;
            if (live(w) && (Sheet.nodesSwitched ||
                            NodeRing.NodeStates[prev][n] != NodeRing.NodeStates[now][n]))
                drawWireAs(dc, w, mode, 0, 0);
        }
        // A set nodesSwitched makes the loop above draw the live wires regardless of state. It is
        // cleared after the loop so that one full pass is enough.
        Sheet.nodesSwitched = 0;
    } else {
        for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
            if (live(w)) drawWireAs(dc, w, Settings.Trace ? dmLit : mode, 0, 0);
    }
    // Buses are drawn again because a tap's background stroke starts on the bus line and other
    // wires may cross it. Selected wires come last to stay on top.
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
        if (live(w) && isBus(w)) drawWireAs(dc, w, dmNormal, 0, 0);
    DrawSelectedWires(dc, dmSelected);
}

} // namespace

void DotConnection(HDC dc, int x, int y, int code, WireListNode *wire, int end)
{
    // The wire being joined decides the mark: a bus gets a tap, anything else, null included, a
    // dot.
    const WireListNode *other = end == 1 ? wire->startWire : wire->endWire;
    if (isBus(other))
        busTap(dc, x, y, code, wire, end);
    else
        dot(dc, x, y, code);
}

void DrawWire(HDC dc, WireListNode *wire, int mode, int dx, int dy)
{
    takeRunState(false);
    drawWireAs(dc, wire, mode, dx, dy);
}

void DrawWireList(HDC dc, int mode)
{
    takeRunState(false);
    drawWireListAs(dc, mode);
}

void DrawAllWires(HDC dc)
{
    takeRunState(true);
    drawWireListAs(dc, dmNormal);
}

void DrawNodeWires(int node, int mode)
{
    if (!Sheet.IsMainWnd) return;
    HDC dc;
    GetaDC(Sheet.MainWnd, &dc);
    takeRunState(false);
    // Matches the present node number, while the label may still show savedNode.
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
        if (live(w) && w->node == node) drawWireAs(dc, w, mode, 0, 0);
    ReleaseDC(Sheet.MainWnd, dc);
}
