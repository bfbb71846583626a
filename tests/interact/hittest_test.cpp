// Tests of the hit tests and the mouse tracking loops: half-open rectangles
// with the tolerance of 3, the newest item first, snapping onto pins and
// wire ends, click areas, labels, and loops that take only what they should
// and never hang when no input can come.
#include "interactfix.h"

#include "model/devdata.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/click.h"
#include "schematic/devgeom.h"
#include "schematic/hittest.h"
#include "schematic/place.h"
#include "schematic/select.h"
#include "schematic/sheet.h"
#include "schematic/tracking.h"

#include <cstdlib>

namespace {

using HitTest = InteractTest;

struct PinCase {
    int x, y, mode, direction;
    int pin;          // 0: no hit
    int snapX, snapY; // where the point goes on a hit
};

TEST_F(HitTest, PinLinesAreHalfOpenWithToleranceThree)
{
    // AND at (100, 100): pin 1 runs from (70, 90) out to (60, 90), pin 3 from
    // (130, 100) out to (140, 100).
    Place("AND", 100, 100);
    const PinCase cases[] = {
        {57, 90, kPlainTest, 0, 1, 60, 90}, // 3 left of the line: inside
        {72, 92, kPlainTest, 0, 1, 60, 90},
        {73, 90, kPlainTest, 0, 0, 0, 0}, // right edge of the grown line
        {60, 93, kPlainTest, 0, 0, 0, 0}, // bottom edge
        {142, 100, kPlainTest, 0, 3, 140, 100},
        {143, 100, kPlainTest, 0, 0, 0, 0},
        // Drawing horizontally a pin is caught along its own line only.
        {62, 90, 1, 1, 1, 60, 90},
        {60, 92, 1, 1, 0, 0, 0},
        // Drawing vertically a horizontal pin is caught at its tip only.
        {60, 92, 1, 2, 1, 60, 90},
        {61, 90, 1, 2, 0, 0, 0},
    };
    for (const PinCase &c : cases) {
        int x = c.x, y = c.y, pin = 0;
        int16_t node;
        ObjListNode *d = nullptr;
        int hit = PinAtXY(&x, &y, 3, 3, c.mode, c.direction, &d, &pin, &node);
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " mode " << c.mode);
        EXPECT_EQ(hit ? pin : 0, c.pin);
        if (hit) {
            EXPECT_EQ(x, c.snapX);
            EXPECT_EQ(y, c.snapY);
        }
    }
}

TEST_F(HitTest, TurnedPinsAreFoundAtTheirTurnedTips)
{
    for (int rotation : {90, 180, 270, 0x200, 90 | 0x200}) {
        ObjListNode *d = Put("AND", 200, 200, rotation);
        for (int pin = 1; pin <= 3; pin++) {
            POINT tip = PinTip(d, pin);
            int x = tip.x + 1, y = tip.y + 1, found = 0;
            int16_t node;
            ObjListNode *hit;
            ASSERT_TRUE(PinAtXY(&x, &y, 3, 3, kPlainTest, 0, &hit, &found, &node)) << rotation;
            EXPECT_EQ(found, pin) << rotation;
            EXPECT_EQ(x, tip.x) << rotation;
            EXPECT_EQ(y, tip.y) << rotation;
        }
        FreeCircuitLists(Circuit.ObjListHead, Circuit.WireListHead, Circuit.TextListHead);
    }
}

TEST_F(HitTest, DevicesHalfOpenNewestFirstNeverHidden)
{
    ObjListNode *old = AddToObjList(Lib("AND"), 100, 100);
    ObjListNode *newer = AddToObjList(Lib("AND"), 104, 100);
    RECT r;
    DetermineObjectsRect(newer, newer->x, newer->y, &r, false);
    ObjListNode *d;
    ASSERT_TRUE(ObjectAtXY(r.left, r.top, &d));
    EXPECT_EQ(d, newer);
    ASSERT_TRUE(ObjectAtXY(r.right - 1, r.bottom - 1, &d));
    EXPECT_EQ(d, newer);
    EXPECT_FALSE(ObjectAtXY(r.right, r.top, &d));
    EXPECT_EQ(d, Circuit.ObjListHead);
    // Deleted devices and the insides of macros are not hit.
    newer->flags |= ifDeleted;
    ASSERT_TRUE(ObjectAtXY(r.left, r.top, &d));
    EXPECT_EQ(d, old);
    old->level = -1;
    EXPECT_FALSE(ObjectAtXY(r.left, r.top, &d));
}

TEST_F(HitTest, WireSegmentsSnapAndClamp)
{
    AddWire(nullptr, 0, nullptr, 0, {{300, 150}, {300, 250}});
    WireListNode *h = AddWire(nullptr, 0, nullptr, 0, {{100, 200}, {200, 200}});
    struct Case {
        int x, y, mode, direction;
        int segment;
        int snapX, snapY;
    } cases[] = {
        {202, 201, kPlainTest, 0, 1, 200, 200}, // 2 beyond the end: snaps to it
        {203, 200, kPlainTest, 0, 0, 0, 0},
        {150, 197, kPlainTest, 0, 1, 150, 200},
        // Parallel to the drawing direction: no tolerance, both ends included.
        {150, 200, 1, 1, 1, 150, 200},
        {200, 200, 1, 1, 1, 200, 200},
        {150, 201, 1, 1, 0, 0, 0},
        {201, 200, 1, 1, 0, 0, 0},
        // Crossing it: the tolerance along the drawing direction only.
        {302, 180, 1, 1, 1, 300, 180},
        {300, 180, 1, 2, 1, 300, 180},
        {302, 180, 1, 2, 0, 0, 0},
    };
    for (const Case &c : cases) {
        int x = c.x, y = c.y;
        int16_t node;
        WireListNode *w;
        int segment = WireAtXY(&x, &y, 3, 3, c.mode, c.direction, &w, &node);
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " mode " << c.mode);
        EXPECT_EQ(segment, c.segment);
        if (!segment) {
            EXPECT_EQ(w, nullptr);
        }
        if (segment) {
            EXPECT_EQ(x, c.snapX);
            EXPECT_EQ(y, c.snapY);
        }
    }
    WireListNode *w;
    XYPair *a, *b;
    int direction;
    ASSERT_TRUE(WireSegmentAtXY(POINT{150, 202}, &w, &a, &b, &direction));
    EXPECT_EQ(w, h);
    EXPECT_EQ(direction, 1);
}

TEST_F(HitTest, FreeWireEnds)
{
    ObjListNode *gone = Place("LED", 180, 300);
    gone->flags |= ifDeleted;
    ObjListNode *live = Place("LED", 180, 320);
    WireListNode *a = AddWire(nullptr, 0, gone, 1, {{100, 300}, {150, 300}});
    AddWire(nullptr, 0, live, 1, {{100, 320}, {150, 320}});
    int x = 152, y = 302, end = 0, was = 0;
    EXPECT_EQ(EndOfWireAtXY(&x, &y, &end, &was), a);
    EXPECT_EQ(end, 2);
    EXPECT_EQ(was, 1);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 300);
    x = 150, y = 320, was = 0;
    EXPECT_EQ(EndOfWireAtXY(&x, &y, &end, &was), nullptr);
    EXPECT_EQ(end, 0);
    x = 99, y = 321;
    EXPECT_NE(EndOfWireAtXY(&x, &y, &end, &was), nullptr);
    EXPECT_EQ(end, 1);
    EXPECT_EQ(was, 0);
}

// A device of our own with two click areas left and right of its middle.
ObjLibNode *ClickyRecord()
{
    ObjLibNode *lib = AddLibRecord("Clicky", dtLogicSwitch);
    lib->pinTable[1].direction = 'n';
    const int16_t shapes[3][5] = {
        {5, 0, -20, -8, -10}, // area 1
        {5, 0, 10, -8, 20},   // area 2
        {0, 1, -20, 8, 20},   // a drawn line: ends the areas
    };
    ShapeNode **link = &lib->shapes;
    for (const auto &s : shapes) {
        auto *n = (ShapeNode *)std::calloc(1, sizeof(ShapeNode));
        n->kind = s[0];
        n->color = s[1];
        n->pts[0] = s[2];
        n->pts[1] = s[3];
        n->pts[2] = s[4];
        n->pts[3] = 8;
        *link = n;
        link = &n->next;
    }
    return lib;
}

TEST_F(HitTest, ClickAreasFollowTheRotation)
{
    ClickyRecord();
    ObjListNode *d = Put("Clicky", 200, 200);
    EXPECT_EQ(ShapeRectAtXY(POINT{185, 200}, d), 1);
    EXPECT_EQ(ShapeRectAtXY(POINT{215, 200}, d), 2);
    EXPECT_EQ(ShapeRectAtXY(POINT{200, 200}, d), 0);
    EXPECT_EQ(ShapeRectAtXY(POINT{190, 200}, d), 0); // right edge of area 1
    d->rotation = 180;
    EXPECT_EQ(ShapeRectAtXY(POINT{185, 200}, d), 2);
    EXPECT_EQ(ShapeRectAtXY(POINT{215, 200}, d), 1);
    d->rotation = 90;
    EXPECT_EQ(ShapeRectAtXY(POINT{185, 200}, d), 0);
    ObjListNode *found = nullptr;
    EXPECT_NE(ShapeAtXY(POINT{200, 185}, &found) + ShapeAtXY(POINT{200, 215}, &found), 0);
    EXPECT_EQ(found, d);
}

TEST_F(HitTest, LabelClicksDragOrOpenTheEditor)
{
    // The resistor's label "1k" lies at (-10, -14)..(4, -6) from its origin.
    ObjListNode *r = Put("Resistor~", 200, 200);
    const DWORD t = 5000;
    EXPECT_EQ(LabelAtXY(POINT{195, 190}, t), 1);
    EXPECT_EQ(FirstSelectedDevice(), r);
    EXPECT_TRUE(rec.commands.empty());
    EXPECT_EQ(LabelAtXY(POINT{195, 190}, t + 400), 1); // double-click
    EXPECT_EQ(rec.commands, std::vector<int>{4036});
    EXPECT_EQ(LabelAtXY(POINT{195, 190}, t + 1000), 1); // too late: a drag
    EXPECT_EQ(rec.commands.size(), 1u);
    EXPECT_EQ(LabelAtXY(POINT{300, 300}, t + 1100), 0);
    r->level = -1;
    EXPECT_EQ(LabelAtXY(POINT{195, 190}, t + 1200), 0);
}

TEST_F(HitTest, LoopsTakeOnlyTheirMessages)
{
    // A pending button-up is taken; a key and a paint request stay queued.
    ClickAt(50, 50);
    Key('A');
    PostMessage(Sheet.MainWnd, WM_USER, 0, 0);
    InvalidateRect(Sheet.MainWnd, nullptr, FALSE);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    WaitLeftButtonUp();
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE));
    EXPECT_TRUE(PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    // The event loop removes the rest without dispatching it, leaves the
    // paint, and reports a key when nothing more can come.
    int event = evMoved, x, y;
    for (int i = 0; i < 5 && event == evMoved; i++)
        WaitMoveOrClicks(&event, &x, &y);
    EXPECT_EQ(event, evKey);
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE));
    WaitMoveOrClicks(&event, &x, &y); // nothing more can come
    EXPECT_EQ(event, evKey);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(Sheet.MainWnd, &update, FALSE));
    int state;
    WaitMoveOrButtonUp(Sheet.MainWnd, &state, &x, &y, true);
    EXPECT_EQ(state, 0);
    Run();
}

TEST_F(HitTest, ClicksAndDoubleClicksByTheirTimes)
{
    // Presses 250 ms apart or less make a double-click.
    ClickAt(60, 60);
    Later(100);
    Down();
    Up();
    Later(400);
    ClickAt(80, 60);
    Later(600);
    Down();
    Up();
    // Each wait ends at an event or where the pointer went somewhere else.
    int event, x, y;
    WaitMoveOrClicks(&event, &x, &y);
    EXPECT_EQ(event, evMoved);
    EXPECT_EQ(x, 60);
    WaitMoveOrClicks(&event, &x, &y);
    EXPECT_EQ(event, evDoubleClick);
    EXPECT_EQ(x, 60);
    WaitMoveOrClicks(&event, &x, &y);
    EXPECT_EQ(event, evMoved);
    EXPECT_EQ(x, 80);
    WaitMoveOrClicks(&event, &x, &y);
    EXPECT_EQ(event, evClick);
    WaitMoveOrClicks(&event, &x, &y);
    EXPECT_EQ(event, evClick);
    Run();
}

} // namespace
