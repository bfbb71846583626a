// Tests of the sheet's drawing: colours and pens, rotation, device bounds,
// pins, control shapes, display texts, wires, pages and the zoom steps.
#include "sheetfix.h"

#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/devdraw.h"
#include "schematic/devgeom.h"
#include "schematic/repaint.h"
#include "schematic/rotation.h"
#include "schematic/sheet.h"
#include "schematic/tracking.h"
#include "schematic/wiredraw.h"

namespace {

// Tests draw into an off-screen bitmap that the fixture owns and read the pixels back. Canvas must
// run before anything uses dc or calls Count; tests of plain calculations skip it, which is why
// both handles start out null.
class DrawTest : public SheetTest {
protected:
    // A white memory context at the sheet mapping of the given zoom.
    HDC Canvas(int scale = 100, int w = 200, int h = 200)
    {
        // The bitmap is made from the screen's context because one made from a fresh memory
        // context, which holds a one-pixel monochrome bitmap, would be monochrome and lose the
        // colours.
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        SelectObject(dc, bitmap);
        RECT r{0, 0, w, h};
        // Filling comes before SheetMapping, while one unit is still one pixel; afterwards w and h
        // would be scaled by the zoom.
        FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
        SheetMapping(dc, scale);
        return dc;
    }
    void TearDown() override
    {
        // The context goes first, since GDI does not delete a bitmap that is still selected into
        // one.
        if (dc) DeleteDC(dc);
        if (bitmap) DeleteObject(bitmap);
        SheetTest::TearDown();
    }
    // Pixels of one colour in a device rectangle.
    int Count(RECT r, COLORREF c)
    {
        // Right and bottom are excluded, so RECT{0, 40, 2, 41} looks at two pixels. GetPixel takes
        // logical coordinates, so the rectangle is in device pixels only while the mapping is one
        // to one, as at 100 percent.
        int n = 0;
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++)
                n += GetPixel(dc, x, y) == c;
        return n;
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
};

const COLORREF kBlack = RGB(0, 0, 0);

TEST_F(DrawTest, GatePinLinesAreDrawn)
{
    ObjListNode *gate = Put("AND", 100, 100);
    Canvas();
    DrawObj(dc, gate->lib, gate, 100, 100, dmNormal);
    // The strip from 60 to 70 is eleven pixels in one row and exactly ten must be black, so a
    // missing line fails and so does one that fills the strip.
    EXPECT_EQ(Count(RECT{60, 90, 71, 91}, kBlack), 10);
}

} // namespace

namespace {

TEST_F(DrawTest, ColoursOutsideThePaletteAreBlack)
{
    for (int code : {20, 9, 25, 0}) {
        EXPECT_EQ(RGBColor(code), 0u) << code;
        // Starting at -1 shows that BrushPat itself writes the flag that RestoreBrush is then
        // given.
        int16_t flag = -1;
        HBRUSH old = BrushPat(Canvas(), code, &flag);
        EXPECT_EQ(flag, 1);
        RestoreBrush(dc, old, flag);
    }
    EXPECT_EQ(RGBColor(ccRed), RGB(255, 0, 0));
    // With fColor at 0 the result is no longer an RGB value: white gives 1 and red 0. The setting
    // is global, so it is set to 1 again at the end.
    Drawing.fColor = 0;
    EXPECT_EQ(RGBColor(ccWhite), 1u);
    EXPECT_EQ(RGBColor(ccRed), 0u);
    Drawing.fColor = 1;
}

TEST_F(DrawTest, PenWidthsAndModes)
{
    int16_t old = SetPenWidths(3);
    // SetPenWidths returns the width it replaces, so this call both proves that 3 was stored and
    // puts the old width back, which the loop then finds in every pen record.
    EXPECT_EQ(SetPenWidths(old), 3);
    for (const LOGPEN &p : Drawing.PenRecords)
        EXPECT_EQ(p.lopnWidth.x, old);
    Canvas();
    // A new context starts in R2_COPYPEN, so another mode is set first; otherwise the last check
    // would pass even if PenMode did nothing.
    SetROP2(dc, R2_NOTXORPEN);
    PenMode(dc, 5);
    EXPECT_EQ(GetROP2(dc), R2_NOTXORPEN);
    PenMode(dc, 13);
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
}

TEST_F(DrawTest, SheetMappingScalesLines)
{
    Canvas(200);
    int16_t flag;
    HPEN old = PenPat(dc, ccBlack, &flag);
    MoveTo(dc, 0, 10);
    LineTo(dc, 10, 10);
    RestorePen(dc, old, flag);
    // GetPixel would otherwise scale its coordinates too. At 200 percent the line at y 10 lies in
    // pixel row 20, and x 0 to 10 becomes 0 to 20 with the end point left out, hence 19 as the
    // last pixel.
    SetMapMode(dc, MM_TEXT); // read device pixels
    int first = -1, last = -1;
    for (int x = 0; x < 60; x++)
        if (GetPixel(dc, x, 20) == kBlack) {
            if (first < 0) first = x;
            last = x;
        }
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 19);
}

TEST_F(DrawTest, RotationAboutThePivot)
{
    struct Case {
        int angle, mirror, x, y, wantX, wantY;
    };
    // The turn comes before the mirror. With the pivot at 10,10, a quarter turn takes 20,15 to
    // 15,0 and the mirror then gives 5,0. The point 20,10 lands on the mirror axis and cannot show
    // the mirror, so both are needed. An angle of 45 leaves the point alone.
    const Case cases[] = {
        {90, 0, 20, 10, 10, 0}, {270, 0, 20, 10, 10, 20}, {180, 0, 20, 10, 0, 10},
        {90, 1, 20, 10, 10, 0}, {90, 1, 20, 15, 5, 0},    {45, 0, 20, 15, 20, 15},
    };
    Rotation.RotationX = Rotation.RotationY = 10;
    for (const Case &c : cases) {
        Rotation.RotationAngle = static_cast<int16_t>(c.angle);
        Rotation.Mirror = static_cast<int16_t>(c.mirror);
        int x = c.x, y = c.y;
        RotateXY(&x, &y);
        MirrorX(&x);
        EXPECT_EQ(x, c.wantX) << c.angle << " " << c.mirror << " " << c.y;
        EXPECT_EQ(y, c.wantY);
    }
    Rotation.RotationX = 10;
    Rotation.RotationY = 5;
    Rotation.RotationAngle = 90;
    RECT r{0, 0, 20, 10};
    // Corner 0,0 turns to 5,15 and corner 20,10 to 15,-5, so the result must be sorted again for
    // top to stay above bottom.
    RotateRect(&r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, -5);
    EXPECT_EQ(r.right, 15);
    EXPECT_EQ(r.bottom, 15);
    Rotation.Mirror = 0;
}

TEST_F(DrawTest, BoundsAndPivot)
{
    ObjLibNode *lib = AddLibRecord("ONEPIN", 40);
    lib->pinTable[1] = LibPin{0, 0, "", 0, 'l'};
    lib->pinTable[2].direction = 'n';
    ObjListNode *d = Place("ONEPIN", 0, 0);
    RECT r;
    DetermineObjectsRect(d, 0, 0, &r, false);
    EXPECT_EQ(r.left, -10); // the library's pin length
    EXPECT_EQ(r.right, 0);
    // DetermineObjectsRect also sets the rotation pivot, here midway between -10 and 0.
    EXPECT_EQ(Rotation.RotationX, -5);
    // A line shape and a polygon whose second point is the farthest.
    lib->pinTable[1].direction = 'n';
    ShapeNode line{0, 1, {10, 0, 5, 20, 0, 0, 0, 0}, 2, nullptr};
    // Count is 3, so the last pair of zeros is no point. The extent of 40,30 comes from the middle
    // point, which a look at only the first and last would miss.
    ShapeNode poly{10, 1, {0, 0, 40, 30, 2, 2, 0, 0}, 3, nullptr};
    lib->shapes = &line;
    DetermineObjectsRect(d, 0, 0, &r, false);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.bottom, 20);
    lib->shapes = &poly;
    DetermineObjectsRect(d, 0, 0, &r, false);
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.bottom, 30);
    // The shapes are locals of this test, so the library record must let go of them before they go
    // out of scope.
    lib->shapes = nullptr;
}

TEST_F(DrawTest, ControlShapes)
{
    // Plain rectangle, a mask control, a point-setting control, a drawing
    // control on word 10 and two conditional rectangles.
    ObjLibNode *lib = AddLibRecord("CTRL", 40);
    for (int pin = 1; pin <= 3; pin++)
        lib->pinTable[pin] = LibPin{-20, static_cast<int16_t>(20 * pin), "", 0, 'l'};
    lib->pinTable[4].direction = 'n';
    // The list is built from its end because each node needs the address of the next; it is walked
    // from mask through point and draw to the two rectangles.
    ShapeNode cond2{5, 0x1000 | ccBlack, {50, 0, 60, 10, 0, 0, 0, 0}, 2, nullptr};
    ShapeNode cond1{5, 0x1000 | ccBlack, {30, 0, 40, 10, 0, 0, 0, 0}, 2, &cond2};
    ShapeNode draw{12, 0x0101, {10, 1, 0, 1, 0, 0}, 0, &cond1};
    ShapeNode point{12, 0x7100, {0, 0, 1, 2, 70, 0}, 0, &draw};
    ShapeNode mask{12, 0x6100, {0, 0, 2, 0, 0, 0}, 0, &point};
    lib->shapes = &mask;
    ObjListNode *d = Place("CTRL", 0, 0);
    // The drawing control names word 10 in its first value; with 1 there, cond1 is drawn and cond2
    // is not.
    d->pins[10] = 1;
    Canvas();
    DrawObj(dc, lib, d, 20, 20, dmNormal);
    // Drawn at 20,20, cond1 covers 50,20 to 60,30; the count starts one pixel inside.
    EXPECT_GT(Count(RECT{51, 21, 60, 30}, kBlack), 0); // cond1 drawn
    EXPECT_EQ(Count(RECT{71, 21, 80, 30}, kBlack), 0); // cond2 not
    EXPECT_EQ(cond2.pts[2], 70);                       // point 2 moved for good
    EXPECT_EQ(Count(RECT{0, 40, 2, 41}, kBlack), 0);   // pin 1 masked out
    EXPECT_GT(Count(RECT{0, 60, 10, 61}, kBlack), 0);  // pin 2 drawn
    EXPECT_EQ(Count(RECT{0, 80, 10, 81}, kBlack), 0);
    // Without an instance only test 7 passes: nothing conditional is drawn.
    Canvas();
    DrawObj(dc, lib, nullptr, 20, 20, dmNormal);
    EXPECT_EQ(Count(RECT{51, 21, 60, 30}, kBlack), 0);
    lib->shapes = nullptr;
}

TEST_F(DrawTest, DisplayTextsAndOwnColours)
{
    ObjListNode *keyboard = Put("ASCII Keyboard", 100, 100);
    keyboard->pins[11] = 13;
    ObjListNode *meter = Put("Multimeter", 100, 100);
    meter->s.zirovPrefix = 'v';
    meter->pins[20] = 2;
    ObjListNode *led = Put("LED", 100, 100);
    led->pins[0] = 5;
    Canvas();
    DrawObj(dc, keyboard->lib, keyboard, 50, 50, dmNormal);
    // DrawObj writes the display text into the library's pin table, which devices of one kind
    // share, so each text is checked right after its own draw. Code 13 shows as a caret and the
    // character 64 higher, M.
    EXPECT_STREQ(keyboard->lib->pinTable[9].name, "^M");
    DrawObj(dc, meter->lib, meter, 50, 50, dmNormal);
    EXPECT_STREQ(meter->lib->pinTable[5].name, "AC A");
    meter->s.zirovPrefix = 'R';
    meter->pins[20] = 0;
    DrawObj(dc, meter->lib, meter, 50, 50, dmNormal);
    EXPECT_STREQ(meter->lib->pinTable[5].name, "OP V");
    DrawObj(dc, led->lib, led, 50, 50, dmNormal);
    EXPECT_EQ(led->pins[0], Drawing.DefinedColors[ciLED]);
}

TEST_F(DrawTest, PagesAndScrollDirections)
{
    Print.PrintScaling = 100;
    Print.XmmPrintArea = 203;
    int ux, uy;
    int32_t w, h;
    GetXYPageData(&ux, &uy, &w, &h);
    EXPECT_EQ(w, 799);
    // Integer division makes this a range: with w at 799, any ux from 89 to 110 passes.
    EXPECT_EQ(ux * 36 / w, 4);
    Print.XmmPrintArea = 215;
    POINT tl{0, 0}, br{100, 100};
    UINT msg = 0;
    int code = -1;
    // A point exactly on the edge already scrolls. SB_LINEUP has the same value as SB_LINELEFT, so
    // it serves for the horizontal bar too.
    DetermineScroll(POINT{0, 50}, tl, br, &msg, &code);
    EXPECT_EQ(msg, static_cast<UINT>(WM_HSCROLL));
    EXPECT_EQ(code, SB_LINEUP);
    // Cleared because it still holds WM_HSCROLL, which would hide whether a point inside asks for
    // a scroll.
    msg = 0;
    DetermineScroll(POINT{50, 50}, tl, br, &msg, &code);
    EXPECT_EQ(msg, 0u);
    DetermineScroll(POINT{50, 100}, tl, br, &msg, &code);
    EXPECT_EQ(msg, static_cast<UINT>(WM_VSCROLL));
    EXPECT_EQ(code, SB_LINEDOWN);
}

TEST_F(DrawTest, PageCountsRoundUpPastAFraction)
{
    ObjLibNode *lib = AddLibRecord("DOT", 40);
    lib->pinTable[1].direction = 'n';
    ObjListNode *d = Place("DOT", 0, 0);
    // Its name would widen the extent beyond the dot.
    d->flags &= ~ifShowName;
    struct Case {
        int right, columns;
    };
    // Two pages of 799 end at 1598. Reaching 3 units further still gives two columns, and 4 units
    // further gives a third.
    for (Case c : {Case{1598, 2}, Case{1601, 2}, Case{1602, 3}}) {
        d->x = static_cast<int16_t>(c.right - 5); // the extent adds 5 units
        int columns, rows;
        GetXYPages(&columns, &rows, 799, 1000, false);
        EXPECT_EQ(columns, c.columns) << c.right;
    }
}

} // namespace
