// What a user sees of the started editor: the menus of a circuit just
// opened, the export dialog's first file type, the undo offered after a
// copy, and wires that end on their pins in the bundled example.
#include "appfix.h"

#include "analog/netlist.h"
#include "app/app.h"
#include "app/libmenus.h"
#include "model/library.h"
#include "model/ids.h"
#include "btndeck.h"
#include "model/records.h"
#include "model/shared.h"
#include "model/words.h"
#include "nodestate/nodestate.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/copypaste.h"
#include "schematic/devdraw.h"
#include "schematic/devgeom.h"
#include "schematic/hittest.h"
#include "schematic/nodenum.h"
#include "schematic/pinmove.h"
#include "schematic/select.h"

#include "../schematic/sheetfix.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kCounter = std::string(PKG_SOURCE_DIR) + "/examples/counter.cir";

using Points = std::vector<std::pair<int, int>>;

Points vertices(const WireListNode *w)
{
    Points v;
    for (const XYPair *p = w->vertices; p; p = p->next)
        v.emplace_back(p->x, p->y);
    return v;
}

int countDevices(int16_t type)
{
    int n = 0;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        if (d->type == type && !(d->flags & ifDeleted)) n++;
    return n;
}

} // namespace

// The circuit opened as the demo opens it: Fit (F4), Save and Select All are
// offered at once, and F4 fits the circuit.
TEST_F(StartedEditor, CircuitJustOpenedOffersFitToWindow)
{
    ASSERT_EQ(LoadCircuitFile(Sheet.MainWnd, lcOpen, kCounter.c_str()), "");
    Pump();
    EXPECT_FALSE(Greyed(4088)) << "Fit Circuit To Window";
    EXPECT_FALSE(Greyed(4006)) << "Save";
    int scale = View.CircuitScale;
    Stroke(VK_F4);
    EXPECT_NE(View.CircuitScale, scale) << "the counter fits at a larger scale";
}

// Every wire end attached to a pin lies on that pin's tip in the bundled
// example (the pulser's Q-bar wire among them).
TEST_F(StartedEditor, BundledExampleWiresEndOnTheirPins)
{
    ASSERT_EQ(LoadCircuitFile(Sheet.MainWnd, lcOpen, kCounter.c_str()), "");
    Pump();
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        Points v = vertices(w);
        ASSERT_FALSE(v.empty());
        for (bool start : {true, false}) {
            ObjListNode *d = start ? w->startDev : w->endDev;
            if (!d) continue;
            int pin = start ? w->startPin : w->endPin;
            POINT tip = PinTip(d, pin);
            EXPECT_EQ(start ? v.front() : v.back(), std::make_pair((int)tip.x, (int)tip.y))
                << d->lib->name << " pin " << pin;
        }
    }
}

// Export Circuit as a bitmap: the file name field starts with the pattern of
// the type shown, "Bitmap (*.bmp)".
TEST_F(StartedEditor, BitmapExportOffersTheTypeItsNameFieldShows)
{
    ASSERT_TRUE(PlaceLikeMenu("AND", 100, 100));
    IndicateChange();
    auto seen = std::make_shared<std::pair<std::string, std::string>>();
    plat_set_modal_hook([seen](HWND dialog) {
        char text[100] = "";
        GetDlgItemText(dialog, 1152, text, sizeof text);
        seen->first = text;
        HWND types = GetDlgItem(dialog, 1136);
        int row = (int)SendMessage(types, CB_GETCURSEL, 0, 0);
        text[0] = 0;
        if (row >= 0) SendMessage(types, CB_GETLBTEXT, (WPARAM)row, (LPARAM)text);
        seen->second = text;
        PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    PostMessage(App.MainhWnd, WM_COMMAND, 4009, 0);
    Pump();
    plat_set_modal_hook(nullptr);
    EXPECT_EQ(seen->second, "Bitmap (*.bmp)");
    EXPECT_EQ(seen->first, "*.bmp");
}

// Copy changes nothing, so it offers no undo of its own: after a copy the
// pending undo is the one before it, and undoing a cut made before the copy
// keeps what was copied last on the clipboard.
TEST_F(StartedEditor, CopyIsNoUndoableStep)
{
    ObjListNode *gate = PlaceLikeMenu("AND", 100, 100);
    ObjListNode *inverter = PlaceLikeMenu("INVERTER", 200, 100);
    ASSERT_TRUE(gate && inverter);
    IndicateChange();
    SelectObjects(gate);
    SendMessage(App.MainhWnd, WM_COMMAND, 4021, 0);
    Pump();
    EXPECT_TRUE(Greyed(4019)) << ItemText(4019);
    EXPECT_EQ(ItemText(4019).find("Copy"), std::string::npos) << ItemText(4019);

    SelectObjects(gate);
    SendMessage(App.MainhWnd, WM_COMMAND, 4020, 0);
    Pump();
    ASSERT_EQ(countDevices(dtAND), 0);
    SelectObjects(inverter);
    SendMessage(App.MainhWnd, WM_COMMAND, 4021, 0);
    Pump();
    EXPECT_EQ(ItemText(4019), "Undo Cut\tCtrl+Z");
    SendMessage(App.MainhWnd, WM_COMMAND, 4019, 0);
    Pump();
    EXPECT_EQ(countDevices(dtAND), 1) << "the cut gate is back";
    ASSERT_NE(Clipboard.copyObjectListHead->next, Clipboard.copyObjectListHead);
    EXPECT_EQ(Clipboard.copyObjectListHead->next->lib->name, std::string("INVERTER"))
        << "the clipboard keeps the copy";
    EXPECT_EQ(Clipboard.copyObjectListHead->next->next, Clipboard.copyObjectListHead);
}

// A capacitor turned upright shows "C1" and "1u" beside its body, clear of
// its leads; turned on, back above the lying body.
TEST_F(StartedEditor, TurnedCapacitorShowsItsLabelsBesideTheBody)
{
    ObjListNode *cap = PlaceLikeMenu("Capacitor~", 200, 200);
    ASSERT_TRUE(cap);
    ASSERT_NE(cap->s.labelOffset, 0);
    IndicateChange();
    SelectObjects(cap);
    for (int turn : {90, 180, 270}) {
        SendMessage(App.MainhWnd, WM_COMMAND, 4030, 0);
        Pump();
        ASSERT_EQ(cap->rotation & 0x1FF, turn);
        RECT body;
        DetermineObjectsRect(cap, 0, 0, &body, false);
        const RECT &label = cap->s.labelBox;
        if (turn == 180)
            EXPECT_LE(label.bottom, body.top) << "above the lying body";
        else
            EXPECT_GE(label.left, body.right) << "beside the upright body at " << turn;
        EXPECT_EQ(label.right - label.left, 14) << "two characters wide";
    }
}

// Step (F9) returns to the message loop at once: the Step button shows
// pressed and is let go by a timer, so keys held down and menus are not
// queued behind a wait for each step. The clock runs 1 ms for each reading.
TEST_F(StartedEditor, StepReturnsWithoutWaitingForItsFlash)
{
    ASSERT_EQ(LoadCircuitFile(Sheet.MainWnd, lcOpen, kCounter.c_str()), "");
    Pump();
    Stroke(VK_F9);
    plat_clock_virtual(100000, 1);
    DWORD before = GetTickCount();
    SendMessage(App.MainhWnd, WM_COMMAND, 4078, 0);
    DWORD spent = GetTickCount() - before;
    EXPECT_LT(spent, 300u) << "the step waited for its flash";
    EXPECT_TRUE(ISTOOLSELECTED(App.hToolBar, 4078)) << "the Step button flashes";
    Pump();
    EXPECT_FALSE(ISTOOLSELECTED(App.hToolBar, 4078)) << "and is let go";
}

namespace {

const std::string kOldFiles = std::string(PKG_SOURCE_DIR) + "/tests/app/oldfiles/";

using Segment = std::pair<POINT, POINT>;

std::vector<Segment> segmentsOf(const WireListNode *w)
{
    std::vector<Segment> segments;
    for (const XYPair *v = w->vertices; v && v->next; v = v->next)
        segments.push_back({POINT{v->x, v->y}, POINT{v->next->x, v->next->y}});
    return segments;
}

bool onSegment(POINT p, const Segment &s)
{
    return p.x >= std::min(s.first.x, s.second.x) && p.x <= std::max(s.first.x, s.second.x) &&
           p.y >= std::min(s.first.y, s.second.y) && p.y <= std::max(s.first.y, s.second.y) &&
           (s.first.x == s.second.x || s.first.y == s.second.y);
}

bool onWire(POINT p, const WireListNode *w)
{
    for (const Segment &s : segmentsOf(w))
        if (onSegment(p, s)) return true;
    return false;
}

// Whether two level or upright stretches lie on one line and share a length.
bool alongEachOther(const Segment &a, const Segment &b)
{
    auto overlap = [](int a1, int a2, int b1, int b2) {
        return std::min(std::max(a1, a2), std::max(b1, b2)) >
               std::max(std::min(a1, a2), std::min(b1, b2));
    };
    if (a.first.y == a.second.y && b.first.y == b.second.y && a.first.y == b.first.y)
        return overlap(a.first.x, a.second.x, b.first.x, b.second.x);
    if (a.first.x == a.second.x && b.first.x == b.second.x && a.first.x == b.first.x)
        return overlap(a.first.y, a.second.y, b.first.y, b.second.y);
    return false;
}

// Every pair of wires that share a length of one line.
int wiresRunningAlong()
{
    int pairs = 0;
    for (WireListNode *a = Circuit.WireListHead->next; a != Circuit.WireListHead; a = a->next)
        for (WireListNode *b = a->next; b != Circuit.WireListHead; b = b->next) {
            bool along = false;
            for (const Segment &s : segmentsOf(a))
                for (const Segment &t : segmentsOf(b))
                    along = along || alongEachOther(s, t);
            if (along) pairs++;
        }
    return pairs;
}

Points tipOf(ObjListNode *d, int pin)
{
    POINT p = PinConnection(d, pin);
    return {{(int)(p.x + View.XOffset), (int)(p.y + View.YOffset)}};
}

} // namespace

// Circuits the earlier library's version wrote: wire ends on a pin's old
// lead, not only on its old tip, follow the pin to its tip, and no wire is
// laid along another. The counter's AND inputs ended on the old leads
// (x 180, y 234 and 246, the old tips at x 170); the pulser's Q-bar wire on
// its old lead at (130, 105) and the 74LS93's clock inputs at x 200 (old
// tips at x 184). In the decade counter the hexadecimal display's inputs
// moved from (394, 205 + 10k) to (400, 200 + 10k): carrying the QB wire's end
// segment to y 210 would lay it along the QD wire there. Ends on a lead as
// it runs now (the logic switches' at x 120, QA's at x 300) go to the tip too.
TEST_F(StartedEditor, OldCircuitsFollowTheirPinsFromAnywhereOnTheOldLeads)
{
    ASSERT_EQ(LoadCircuitFile(Sheet.MainWnd, lcOpen, (kOldFiles + "counter.cir").c_str()), "");
    Pump();
    std::vector<Points> wires;
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
        wires.push_back(vertices(w));
    ASSERT_EQ(wires.size(), 11u);
    EXPECT_EQ(wires[0], (Points{{140, 110}, {160, 110}, {160, 130}, {190, 130}}));
    EXPECT_EQ(wires[1], (Points{{310, 140}, {310, 165}, {190, 165}, {190, 140}}));
    EXPECT_EQ(wires[8], (Points{{130, 220}, {150, 220}, {150, 230}, {160, 230}}));
    EXPECT_EQ(wires[9], (Points{{130, 260}, {160, 260}, {160, 250}}));
    EXPECT_EQ(wires[10].front(), (std::pair<int, int>{240, 240}));
    EXPECT_EQ(MovePinEnds(Circuit.ObjListHead, Circuit.WireListHead), 0)
        << "a second pass moves nothing";

    ASSERT_EQ(LoadCircuitFile(Sheet.MainWnd, lcOpen, (kOldFiles + "counter7.cir").c_str()), "");
    Pump();
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        Points v = vertices(w);
        if (w->startDev) {
            EXPECT_EQ(Points{v.front()}, tipOf(w->startDev, w->startPin));
        }
        if (w->endDev) {
            EXPECT_EQ(Points{v.back()}, tipOf(w->endDev, w->endPin));
        }
    }
    EXPECT_EQ(wiresRunningAlong(), 0);
    EXPECT_EQ(MovePinEnds(Circuit.ObjListHead, Circuit.WireListHead), 0);
}

namespace {

// The screen's pixels over a device, one text row for each pixel row.
std::string pixelsOver(ObjListNode *d)
{
    RECT r;
    DetermineObjectsRect(d, d->x - View.XOffset, d->y - View.YOffset, &r, false);
    POINT at{r.left, r.top};
    ClientToScreen(Sheet.MainWnd, &at);
    std::string rows;
    for (int y = at.y; y <= at.y + (r.bottom - r.top); y++) {
        for (int x = at.x; x <= at.x + (r.right - r.left); x++)
            rows += std::to_string(plat_screen_pixel(x, y)) + ",";
        rows += "\n";
    }
    return rows;
}

} // namespace

// A push button pressed and let go, as the click and the run's release move
// its contact, is drawn as it rests at once, as a repaint draws it: the
// pressed contact leaves no trace.
TEST_F(StartedEditor, PushButtonLetGoIsDrawnAtRest)
{
    ObjListNode *button = PlaceLikeMenu("Push Button", 200, 200);
    ASSERT_TRUE(button);
    IndicateChange();
    InvalidateRect(Sheet.MainWnd, nullptr, TRUE);
    Pump();
    std::string rest = pixelsOver(button);
    DrawContactMove(button, 1);
    EXPECT_NE(pixelsOver(button), rest) << "drawn pressed";
    DrawContactMove(button, 0);
    EXPECT_EQ(pixelsOver(button), rest);
}

namespace {

// The screen point of a point of the sheet (world units), at any zoom.
POINT onScreen(int x, int y)
{
    return ViewToScreen(x - View.XOffset, y - View.YOffset);
}

// Whether every pixel of a box of the sheet (world units) shows the
// background.
bool blank(RECT box)
{
    POINT a = onScreen(box.left, box.top), b = onScreen(box.right, box.bottom);
    COLORREF background = RGBColor(Drawing.DefinedColors[ciCircuitBkgnd]);
    for (int y = a.y; y <= b.y; y++)
        for (int x = a.x; x <= b.x; x++)
            if (plat_screen_color(x, y) != background) return false;
    return true;
}

// The screen's pixels over a box of the sheet (world units).
std::vector<uint32_t> pixelsIn(RECT box)
{
    POINT a = onScreen(box.left, box.top), b = onScreen(box.right, box.bottom);
    std::vector<uint32_t> pixels;
    for (int y = a.y; y <= b.y; y++)
        for (int x = a.x; x <= b.x; x++)
            pixels.push_back(plat_screen_pixel(x, y));
    return pixels;
}

void nameConnector(ObjListNode *d, const char *name)
{
    for (int i = 0; i < 8; i++)
        d->pins[10 + i] = static_cast<int16_t>(name[i]);
}

void repaint()
{
    InvalidateRect(Sheet.MainWnd, nullptr, TRUE);
    UpdateWindow(Sheet.MainWnd);
    plat_run_until_idle();
}

} // namespace

// The macro input and output connectors are arrows outlined in the macro
// colour, pointing to their pins: inside the outline nothing is drawn but
// the name, which shows, in two rows within the outline (at 100 % and zoomed
// in to 200 % by the zoom tool).
TEST_F(StartedEditor, MacroConnectorsAreOutlinedArrowsShowingTheirNames)
{
    struct Connector {
        const char *lib;
        int x;
        RECT inside;                // the outline's inside, about the origin
        std::vector<POINT> outline; // points on the outline
    };
    const Connector connectors[] = {
        {"Macro Input", 200, {-26, -14, 11, 14}, {{-28, 0}, {0, -16}, {0, 16}, {20, 0}, {13, 16}}},
        {"Macro Output",
         300,
         {-11, -14, 26, 14},
         {{28, 0}, {0, -16}, {0, 16}, {-20, 0}, {-13, -16}}},
    };
    std::vector<ObjListNode *> placed;
    for (const Connector &c : connectors)
        placed.push_back(PlaceLikeMenu(c.lib, c.x, 200));
    IndicateChange();
    for (int scale : {100, 200}) {
        if (scale == 200) {
            PostMessage(App.MainhWnd, WM_COMMAND, 4065, 0); // the zoom tool
            Pump();
            POINT at = onScreen(250, 200);
            plat_input_click(at.x, at.y);
            Pump();
            ASSERT_EQ(View.CircuitScale, 200);
        }
        for (size_t i = 0; i < placed.size(); i++) {
            const Connector &c = connectors[i];
            ObjListNode *d = placed[i];
            nameConnector(d, "        ");
            repaint();
            RECT inside = c.inside;
            OffsetRect(&inside, d->x, d->y);
            EXPECT_TRUE(blank(inside)) << c.lib << " at " << scale << " %: no fill, no edge across";
            COLORREF background = RGBColor(Drawing.DefinedColors[ciCircuitBkgnd]);
            for (POINT p : c.outline) {
                POINT s = onScreen(d->x + p.x, d->y + p.y);
                EXPECT_NE(plat_screen_color(s.x, s.y), background)
                    << c.lib << " at " << scale << " %: the outline at " << p.x << "," << p.y;
            }
            std::vector<uint32_t> unnamed = pixelsIn(inside);
            nameConnector(d, "CLKINPUT");
            repaint();
            EXPECT_NE(pixelsIn(inside), unnamed)
                << c.lib << " at " << scale << " %: the name shows";
            RECT below{inside.left, d->y + 18, inside.right, d->y + 22};
            EXPECT_TRUE(blank(below))
                << c.lib << " at " << scale << " %: the name within the outline";
        }
    }
}

namespace {

// A pin's lead on the sheet (world units); its ends the same for text pins.
Segment leadOf(ObjListNode *d, int pin)
{
    POINT base, tip;
    PinLead(d, pin, &base, &tip);
    OffsetPt(&base, View.XOffset, View.YOffset);
    OffsetPt(&tip, View.XOffset, View.YOffset);
    return {base, tip};
}

template <typename F> void forEachWire(F f)
{
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
        f(w);
}

template <typename F> void forEachLead(F f)
{
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        for (int pin = 1; pin <= LibPinCount(d->lib); pin++) {
            Segment lead = leadOf(d, pin);
            if (lead.first.x != lead.second.x || lead.first.y != lead.second.y) f(d, pin, lead);
        }
}

// What is drawn wrong on the sheet, one line each: a wire end attached to a
// pin off its tip, a wire along a pin's lead, a wire end or pin tip on a wire
// of another net, and wires of two nets along each other.
std::vector<std::string> drawingFaults()
{
    std::vector<std::string> faults;
    auto at = [](POINT p) {
        std::string s = "(";
        return s.append(std::to_string(p.x)).append(",").append(std::to_string(p.y)).append(")");
    };
    forEachWire([&](WireListNode *w) {
        std::vector<Segment> segments = segmentsOf(w);
        if (segments.empty()) return;
        POINT ends[2] = {segments.front().first, segments.back().second};
        for (int i = 0; i < 2; i++) {
            ObjListNode *d = i == 0 ? w->startDev : w->endDev;
            int pin = i == 0 ? w->startPin : w->endPin;
            if (d && pin > 0 && !EqualPt(ends[i], leadOf(d, pin).second))
                faults.push_back("end off its pin's tip at " + at(ends[i]));
        }
        forEachLead([&](ObjListNode *, int, const Segment &lead) {
            for (const Segment &s : segments)
                if (alongEachOther(s, lead))
                    faults.push_back("wire along a lead at " + at(s.first));
        });
        forEachWire([&](WireListNode *o) {
            if (o->node == w->node) return;
            for (POINT e : ends)
                if (onWire(e, o)) faults.push_back("end on another net at " + at(e));
            if (o < w) return;
            for (const Segment &s : segments)
                for (const Segment &t : segmentsOf(o))
                    if (alongEachOther(s, t))
                        faults.push_back("nets along each other at " + at(s.first));
        });
    });
    forEachLead([&](ObjListNode *d, int pin, const Segment &lead) {
        forEachWire([&](WireListNode *o) {
            if (o->node != d->pins[pin] && onWire(lead.second, o))
                faults.push_back(std::string(d->lib->name) + " tip on another net at " +
                                 at(lead.second));
        });
    });
    return faults;
}

} // namespace

// Circuits the earlier version wrote are drawn as they would be drawn now:
// each wire end attached to a pin ends on its tip, no wire runs along a pin's
// lead, and nothing touches another net. The counter's R01, R02 and QA to QD
// wires ended at the chip's body, on the pins' inner ends, and the ground's
// wire on its lead's inner end while its tip lay on the clock wire: the wires
// now end on the tips and the ground hangs lower, its tip on its wire's end.
// In the traffic light the NAND's wire came onto the lower AND input's old
// tip at (430, 260); the tip is now at (420, 264), and the wire jogs across
// before the tip instead of overshooting it and running back along the lead.
TEST_F(StartedEditor, OldCircuitsAreDrawnWithWiresOnTheTipsAndNetsApart)
{
    for (const char *name : {"counter.cir", "counter7.cir", "traffic.cir"}) {
        ASSERT_EQ(LoadCircuitFile(Sheet.MainWnd, lcOpen, (kOldFiles + name).c_str()), "");
        Pump();
        EXPECT_EQ(drawingFaults(), std::vector<std::string>{}) << name;
        EXPECT_EQ(MovePinEnds(Circuit.ObjListHead, Circuit.WireListHead), 0) << name;
        std::vector<Points> wires;
        forEachWire([&](WireListNode *w) { wires.push_back(vertices(w)); });
        if (std::string(name) == "counter.cir") {
            ObjListNode *ground = Circuit.ObjListHead->next->next->next;
            ASSERT_EQ(std::string(ground->lib->name), "Ground~");
            EXPECT_EQ(ground->y, 160);
            EXPECT_EQ(wires[2], (Points{{190, 110}, {180, 110}, {180, 120}, {190, 120}}));
            EXPECT_EQ(wires[3].back(), (std::pair<int, int>{170, 140}));
            EXPECT_EQ(wires[7], (Points{{310, 140}, {350, 140}}));
        }
        if (std::string(name) == "traffic.cir") {
            EXPECT_EQ(wires[3], (Points{{400, 260}, {408, 260}, {408, 264}, {420, 264}}));
        }
    }
}

namespace {

void mouseTo(int x, int y)
{
    POINT s = onScreen(x, y);
    plat_input_mouse_move(s.x, s.y);
}

void press()
{
    plat_input_mouse_button(0, TRUE);
    plat_input_mouse_button(0, FALSE);
}

// A wire drawn with the wire tool from a press at a sheet point through
// corner clicks to a double-click at its end.
void drawWire(std::vector<POINT> points)
{
    PostMessage(App.MainhWnd, WM_COMMAND, 4061, 0);
    plat_run_until_idle();
    plat_clock_advance(1000);
    mouseTo(points[0].x, points[0].y);
    press();
    for (size_t i = 1; i < points.size(); i++) {
        plat_clock_advance(300);
        mouseTo(points[i].x, points[i].y);
        plat_clock_advance(300);
        press();
        if (i + 1 == points.size()) {
            plat_clock_advance(50);
            press();
        }
    }
    plat_run_until_idle();
    plat_clock_advance(1000);
}

} // namespace

// A wire drawn from the free end of a wire back along it is joined to it
// without losing the stretch drawn over twice: the old wire still shows
// whole, on the screen at once as after a repaint, and keeps its far end.
TEST_F(StartedEditor, WireDrawnBackOverAWireKeepsTheOldWireWhole)
{
    const std::vector<std::vector<POINT>> cases = {
        {{100, 200}, {250, 200}},
        {{350, 200}, {200, 200}},
        {{100, 200}, {200, 200}, {200, 250}},
        {{150, 250}, {150, 200}, {100, 200}},
    };
    COLORREF wire = RGBColor(Drawing.DefinedColors[ciWire]);
    int dy = 0;
    for (std::vector<POINT> second : cases) {
        std::vector<POINT> first = {{100, 200 + dy}, {350, 200 + dy}};
        for (POINT &p : second)
            p.y += dy;
        drawWire(first);
        drawWire(second);
        std::string where =
            "drawn from " + std::to_string(second[0].x) + "," + std::to_string(second[0].y);
        for (int x = 110; x <= 340; x += 10) {
            POINT s = onScreen(x, 200 + dy);
            EXPECT_EQ(plat_screen_color(s.x, s.y), wire) << where << ": the old wire at x " << x;
        }
        std::vector<uint32_t> shown = pixelsIn(RECT{50, 150 + dy, 400, 260 + dy});
        repaint();
        EXPECT_EQ(pixelsIn(RECT{50, 150 + dy, 400, 260 + dy}), shown) << where << ": as repainted";
        WireListNode *joined = Circuit.WireListHead->next;
        Points v = vertices(joined);
        EXPECT_TRUE(std::count(v.begin(), v.end(), std::pair<int, int>{350, 200 + dy}) &&
                    std::count(v.begin(), v.end(), std::pair<int, int>{100, 200 + dy}))
            << where << ": both ends of the old wire stay on the joined wire";
        dy += 100;
    }
}

namespace {

// A BMP file of 24 or 32 bits per pixel as rows of RGB values, top row
// first; empty when it is none.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool white(int x, int y) const
    {
        return (pixels[(size_t)y * width + x] & 0xFFFFFF) == 0xFFFFFF;
    }
};

Picture readBmp(const std::string &path)
{
    Picture p;
    std::vector<uint8_t> f = ReadFileBytes(path);
    auto u32 = [&](size_t at) {
        return (uint32_t)(f[at] | f[at + 1] << 8 | f[at + 2] << 16 | f[at + 3] << 24);
    };
    if (f.size() < 54 || f[0] != 'B' || f[1] != 'M') return p;
    uint32_t bits = u32(10);
    int w = (int)u32(18), h = (int)u32(22), depth = f[28] | f[29] << 8;
    if (depth != 24 && depth != 32) return p;
    bool bottomUp = h > 0;
    h = std::abs(h);
    size_t stride = ((size_t)w * depth / 8 + 3) & ~(size_t)3;
    if (f.size() < bits + stride * h) return p;
    p.width = w;
    p.height = h;
    p.pixels.resize((size_t)w * h);
    for (int y = 0; y < h; y++) {
        const uint8_t *row = &f[bits + stride * (bottomUp ? h - 1 - y : y)];
        for (int x = 0; x < w; x++) {
            const uint8_t *px = row + (size_t)x * depth / 8;
            p.pixels[(size_t)y * w + x] = px[2] << 16 | px[1] << 8 | px[0];
        }
    }
    return p;
}

} // namespace

// File > Export as a bitmap holds the whole circuit at every zoom: the
// picture reaches past the rightmost device, whose right edge is drawn in
// it, and it is the same picture at 50, 100 and 269 % (the counter fitted
// to the window). The picture is cut nowhere in this walk; the test keeps
// it so.
TEST_F(StartedEditor, ExportedPictureHoldsTheWholeCircuitAtEveryZoom)
{
    ASSERT_EQ(LoadCircuitFile(Sheet.MainWnd, lcOpen, kCounter.c_str()), "");
    Pump();
    ObjListNode *rightmost = nullptr;
    RECT far{};
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
        if (d->level != 0) continue;
        RECT r;
        DetermineObjectsRect(d, d->x, d->y, &r, false);
        if (!rightmost || r.right > far.right) {
            rightmost = d;
            far = r;
        }
    }
    ASSERT_TRUE(rightmost);
    ASSERT_EQ(rightmost->type, dtLED);
    Picture first;
    for (int zoom : {100, 50, 0}) {
        SCOPED_TRACE(zoom);
        if (zoom)
            SetCircuitScale(zoom);
        else
            Stroke(VK_F4);
        const std::string path = dir + "/pic" + std::to_string(zoom) + ".bmp";
        plat_set_modal_hook([path](HWND dialog) {
            SetDlgItemText(dialog, 1152, path.c_str());
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        PostMessage(App.MainhWnd, WM_COMMAND, cmdExportCircuit, 0);
        Pump();
        plat_set_modal_hook(nullptr);
        Picture p = readBmp(path);
        ASSERT_GT(p.width, far.right) << "the picture reaches past the rightmost LED";
        ASSERT_GT(p.height, far.bottom);
        bool edge = false;
        for (int x = far.right - 3; x < far.right; x++)
            for (int y = far.top; y < far.bottom; y++)
                edge = edge || !p.white(x, y);
        EXPECT_TRUE(edge) << "the LED's right edge is drawn";
        if (first.pixels.empty())
            first = p;
        else
            EXPECT_TRUE(p.width == first.width && p.height == first.height &&
                        p.pixels == first.pixels)
                << "the same picture as at 100 %";
    }
    EXPECT_NE(View.CircuitScale, 50) << "F4 zoomed";
}

// The seven-segment and hex displays placed from the library show nothing
// before a run: the common-anode one lights a segment whose input is Low, and
// a placed display's input copies (the hex display's segments) start Unknown
// (dark), not Low (a lit 0).
TEST_F(StartedEditor, PlacedSevenSegmentDisplaysAreDark)
{
    const POINT sevenSeg[] = {{5, -37}, {16, -20}, {16, 12}, {5, 28},
                              {-7, 12}, {-7, -20}, {5, -5},  {23, 28}};
    const POINT hex[] = {{5, -18}, {13, -9}, {13, 9}, {5, 18}, {-3, 9}, {-3, -9}, {5, 0}};
    const struct {
        const char *name;
        int x;
        std::vector<POINT> middles; // of the segments a..g (and the point)
    } displays[] = {
        {"7-Segment CA", 300, {std::begin(sevenSeg), std::end(sevenSeg)}},
        {"7-Segment CC", 500, {std::begin(sevenSeg), std::end(sevenSeg)}},
        {"Hex Display", 700, {std::begin(hex), std::end(hex)}},
    };
    std::vector<ObjListNode *> placed;
    for (const auto &display : displays) {
        placed.push_back(PlaceLikeMenu(display.name, display.x, 250));
        ASSERT_TRUE(placed.back()) << display.name;
    }
    repaint();
    COLORREF lit = RGBColor(Drawing.DefinedColors[ciSevenSeg]);
    for (size_t i = 0; i < std::size(displays); i++) {
        const ObjListNode *d = placed[i];
        EXPECT_EQ(d->pins[pwColour], Drawing.DefinedColors[ciSevenSeg]);
        for (const POINT &m : displays[i].middles) {
            POINT p = onScreen(d->x + m.x, d->y + m.y);
            EXPECT_NE(plat_screen_color(p.x, p.y), lit) << d->lib->name << " " << m.x << "," << m.y;
            EXPECT_NE(plat_screen_color(p.x, p.y), RGBColor(Drawing.DefinedColors[ciCircuitBkgnd]))
                << "the dark segment is drawn";
        }
    }
}

namespace {

// The wire whose end (start or last vertex) lies at a sheet point.
WireListNode *wireEndingAt(POINT p)
{
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        Points v = vertices(w);
        if (!v.empty() && v.back() == std::make_pair((int)p.x, (int)p.y)) return w;
    }
    return nullptr;
}

} // namespace

// A wire ended by a double-click on a pin as it is drawn joins that pin, on
// a resistor and a capacitor in each of their four turns (Alt+R), reaching
// the pin along its lead or across it from the side: the wire starts on a
// wire already drawn, its end lies on the pin's tip, the pin takes the
// wire's net and the part's other pin stays on a net of its own. The tip
// is where the pin is drawn: its lead shows there, and nothing beyond it.
TEST_F(StartedEditor, AWireEndedOnARotatedPartsPinJoinsIt)
{
    COLORREF background = RGBColor(Drawing.DefinedColors[ciCircuitBkgnd]);
    for (const char *part : {"Resistor~", "Capacitor~"})
        for (int turns = 0; turns < 4; turns++)
            for (int pin : {1, 2})
                for (int way : {0, 1, 2}) {
                    // Along the lead to its tip, along it to a point on the
                    // lead short of the tip, or from the side to the tip.
                    bool along = way < 2;
                    int inside = way == 1 ? 3 : 0;
                    const char *ways[] = {", along to the tip", ", along to the lead",
                                          ", across to the tip"};
                    std::string what = std::string(part) + " turned " + std::to_string(turns * 90) +
                                       ", pin " + std::to_string(pin) + ways[way];
                    SCOPED_TRACE(what);
                    plat_answer_message_box("Save changes", IDNO);
                    Stroke('N', true);
                    ASSERT_TRUE(Sheet.IsMainWnd);
                    ObjListNode *d = PlaceLikeMenu(part, 300, 250);
                    ASSERT_TRUE(d);
                    IndicateChange();
                    repaint();
                    RECT box;
                    DetermineObjectsRect(d, d->x - View.XOffset, d->y - View.YOffset, &box, false);
                    POINT mid = onScreen((box.left + box.right) / 2 + View.XOffset,
                                         (box.top + box.bottom) / 2 + View.YOffset);
                    POINT arrow = ToolBarButton(0);
                    plat_input_click(arrow.x, arrow.y);
                    plat_input_click(mid.x, mid.y);
                    Pump();
                    plat_clock_advance(1000);
                    for (int t = 0; t < turns; t++)
                        Stroke('R', false, false, true);
                    ASSERT_EQ(d->rotation & 0x1FF, turns * 90);
                    DeselectItems();
                    repaint();
                    POINT tip = PinConnection(d, pin);
                    tip.x += View.XOffset;
                    tip.y += View.YOffset;
                    // The lead's way out from the part's middle, and across.
                    RECT body;
                    DetermineObjectsRect(d, d->x - View.XOffset, d->y - View.YOffset, &body, false);
                    POINT middle{(body.left + body.right) / 2 + View.XOffset,
                                 (body.top + body.bottom) / 2 + View.YOffset};
                    POINT out{0, 0};
                    if (std::abs(tip.x - middle.x) > std::abs(tip.y - middle.y))
                        out.x = tip.x > middle.x ? 1 : -1;
                    else
                        out.y = tip.y > middle.y ? 1 : -1;
                    POINT across{out.y, out.x};
                    // Drawn: the lead at its tip, nothing a few units beyond.
                    POINT at = onScreen(tip.x - out.x, tip.y - out.y);
                    EXPECT_NE(plat_screen_color(at.x, at.y), background) << "the lead's end";
                    POINT beyond = onScreen(tip.x + 4 * out.x, tip.y + 4 * out.y);
                    EXPECT_EQ(plat_screen_color(beyond.x, beyond.y), background)
                        << "beyond the tip";
                    // The branch's start on a wire drawn first.
                    POINT from = along ? out : across;
                    POINT start{tip.x + 40 * from.x, tip.y + 40 * from.y};
                    POINT side{from.y, from.x};
                    drawWire({{start.x - 50 * side.x, start.y - 50 * side.y},
                              {start.x + 50 * side.x, start.y + 50 * side.y}});
                    drawWire({start, {tip.x - inside * out.x, tip.y - inside * out.y}});
                    WireListNode *branch = wireEndingAt(tip);
                    EXPECT_TRUE(branch) << "the branch wire ends on the tip";
                    if (!branch) continue;
                    EXPECT_EQ(branch->endDev, d) << "its end joins the part";
                    EXPECT_EQ(branch->endPin, pin);
                    FillPinToNode();
                    EXPECT_NE(branch->node, 0);
                    EXPECT_EQ(d->pins[pin], branch->node) << "the pin is on the wire's net";
                    EXPECT_NE(d->pins[3 - pin], branch->node) << "the other pin is not";
                    // The netlist's card ends with the two pins' nets and
                    // the value.
                    std::istringstream card(NetlistLine(d).text);
                    std::vector<std::string> fields;
                    for (std::string f; card >> f;)
                        fields.push_back(f);
                    ASSERT_GE(fields.size(), 3u);
                    EXPECT_EQ(fields[fields.size() - 4 + pin], std::to_string(branch->node))
                        << NetlistLine(d).text;
                }
}

namespace {

// The command id of a library menu item, by the device's name.
int libraryItem(const char *name)
{
    for (int id = 1; id <= LibMenus.LastItemNum; id++) {
        char text[64] = "";
        GetMenuString(GetMenu(App.MainhWnd), (UINT)id, text, sizeof text, MF_BYCOMMAND);
        if (StrMinusTildeCmp(text + 1, name) == 0) return id;
    }
    ADD_FAILURE() << "no library item " << name;
    return 0;
}

std::vector<ObjListNode *> devices()
{
    std::vector<ObjListNode *> all;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        all.push_back(d);
    return all;
}

} // namespace

// With a part chosen from the library its outline follows the mouse; a
// click on the circuit window's title bar places nothing (the drag ends
// there), and a click on the sheet, also on its top row just below the
// title bar, places the part at the click.
TEST_F(StartedEditor, OnlyAClickOnTheSheetPlacesAPart)
{
    int resistor = libraryItem("Resistor");
    RECT window;
    GetWindowRect(Sheet.MainWnd, &window);
    POINT title{(window.left + window.right) / 2, window.top + 8};
    ASSERT_EQ(SendMessage(Sheet.MainWnd, WM_NCHITTEST, 0, MAKELPARAM(title.x, title.y)), HTCAPTION);
    PostMessage(App.MainhWnd, WM_COMMAND, (WPARAM)resistor, 0);
    plat_input_click(title.x, title.y);
    Pump();
    EXPECT_TRUE(devices().empty()) << "a click on the title bar placed the part";

    for (POINT view : {POINT{300, 200}, POINT{300, 1}}) {
        plat_clock_advance(1000);
        PostMessage(App.MainhWnd, WM_COMMAND, (WPARAM)resistor, 0);
        POINT at = ViewToScreen(view.x, view.y);
        plat_input_click(at.x, at.y);
        Pump();
        std::vector<ObjListNode *> placed = devices();
        ASSERT_FALSE(placed.empty()) << "a click on the sheet at " << view.y << " places it";
        EXPECT_EQ(placed.front()->x, view.x + View.XOffset);
        EXPECT_EQ(placed.front()->y, view.y + View.YOffset);
    }
    EXPECT_EQ(devices().size(), 2u);
}

// A circuit saved while its displays were lit opens with them dark, as
// placed ones are, until a run: its nets are all Unknown then. Lit before:
// the LED, the two-pin LED and the opto-isolator's light from the supply,
// the traffic light's three lamps, the hex display showing F, a common-
// cathode display with every input High and a common-anode one with every
// input Low. Opened again, every lit word, lamp and segment is dark, on
// screen too (the LED's body and the segments' middles).
TEST_F(StartedEditor, ReopenedDisplaysAreDark)
{
    ObjListNode *high = PlaceLikeMenu("+V~", 100, 60);
    ObjListNode *low = PlaceLikeMenu("Ground~", 100, 560);
    ObjListNode *led = PlaceLikeMenu("LED", 300, 100);
    ObjListNode *led2 = PlaceLikeMenu("LED 2-Pin", 400, 100);
    ObjListNode *opto = PlaceLikeMenu("Opto-Isolator", 520, 100);
    ObjListNode *lamp = PlaceLikeMenu("Traffic Light", 660, 100);
    ObjListNode *hex = PlaceLikeMenu("Hex Display", 300, 300);
    ObjListNode *cc = PlaceLikeMenu("7-Segment CC", 500, 300);
    ObjListNode *ca = PlaceLikeMenu("7-Segment CA", 700, 300);
    ASSERT_TRUE(high && low && led && led2 && opto && lamp && hex && cc && ca);
    Wire(high, 1, led, 1);
    Wire(high, 1, led2, 1);
    Wire(led2, 2, low, 1);
    Wire(high, 1, opto, 1);
    Wire(opto, 2, low, 1);
    for (int pin = 1; pin <= 3; pin++)
        Wire(high, 1, lamp, pin);
    for (int pin = 1; pin <= 4; pin++)
        Wire(high, 1, hex, pin);
    for (int pin = 1; pin <= 8; pin++) {
        Wire(high, 1, cc, pin);
        Wire(ca, pin, low, 1);
    }
    const POINT sevenSeg[] = {{5, -37}, {16, -20}, {16, 12}, {5, 28},
                              {-7, 12}, {-7, -20}, {5, -5},  {23, 28}};
    const POINT hexF[] = {{5, -18}, {-3, 9}, {-3, -9}, {5, 0}}; // a, e, f, g
    const COLORREF segment = RGBColor(Drawing.DefinedColors[ciSevenSeg]);
    // The LED's body and the middles of the segments F or all eight light,
    // each in its lit colour or not.
    auto expectShown = [&](ObjListNode *l, ObjListNode *h, ObjListNode *c, ObjListNode *a,
                           bool lit) {
        repaint();
        POINT p = onScreen(l->x, l->y);
        EXPECT_EQ(plat_screen_color(p.x, p.y) == RGBColor(l->pins[pwColour]), lit) << "LED";
        for (const POINT &m : hexF) {
            p = onScreen(h->x + m.x, h->y + m.y);
            EXPECT_EQ(plat_screen_color(p.x, p.y) == segment, lit) << "hex " << m.x << "," << m.y;
        }
        for (ObjListNode *d : {c, a})
            for (const POINT &m : sevenSeg) {
                p = onScreen(d->x + m.x, d->y + m.y);
                EXPECT_EQ(plat_screen_color(p.x, p.y) == segment, lit)
                    << d->lib->name << " " << m.x << "," << m.y;
            }
    };
    auto find = [](int16_t type) -> ObjListNode * {
        for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
            if (d->type == type) return d;
        return nullptr;
    };
    // Opened, run and saved as a user does, then opened again.
    auto open = [&](const std::string &file) {
        ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, file.c_str()), "");
        Pump();
        led = find(dtLED), led2 = find(dtLED2), opto = find(dtOpto), lamp = find(dtTrafficLight);
        hex = find(dtHexDisplay), cc = find(dtDisplayHigh), ca = find(dtDisplayLow);
        ASSERT_TRUE(led && led2 && opto && lamp && hex && cc && ca);
    };
    std::string file = dir + "/lit.cir";
    ASSERT_EQ(SaveTo(file), "");
    open(file);
    if (HasFatalFailure()) return;
    Stroke('Q', true);
    for (int tick = 0; tick < 3; tick++)
        Stroke(VK_F9);
    for (ObjListNode *d : {led, led2, opto})
        ASSERT_EQ(d->pins[11], 1) << d->lib->name << " lit";
    for (int word = 10; word <= 12; word++)
        ASSERT_EQ(lamp->pins[word], High);
    for (int word = 10; word <= 17; word++) {
        ASSERT_EQ(cc->pins[word], High);
        ASSERT_EQ(ca->pins[word], Low);
    }
    expectShown(led, hex, cc, ca, true);

    ASSERT_EQ(SaveTo(file), "");
    open(file);
    if (HasFatalFailure()) return;
    for (ObjListNode *d : {led, led2, opto})
        EXPECT_EQ(d->pins[11], 0) << d->lib->name << " dark";
    for (int word = 10; word <= 12; word++)
        EXPECT_EQ(lamp->pins[word], Low) << "lamp " << word;
    for (int word = 11; word <= 17; word++)
        EXPECT_EQ(hex->pins[word], 0) << "hex segment " << word;
    for (int word = 10; word <= 18; word++) {
        EXPECT_EQ(cc->pins[word], Unknown) << "CC input " << word;
        EXPECT_EQ(ca->pins[word], Unknown) << "CA input " << word;
    }
    expectShown(led, hex, cc, ca, false);
    // A reset starts them dark as well, and their first look shows at once
    // what the supply and ground give.
    Stroke('Q', true);
    for (ObjListNode *d : {led, led2, opto})
        EXPECT_EQ(d->pins[11], 1) << d->lib->name << " lit at the reset";
    for (int word = 10; word <= 12; word++)
        EXPECT_EQ(lamp->pins[word], High);
    expectShown(led, hex, cc, ca, true);
}
