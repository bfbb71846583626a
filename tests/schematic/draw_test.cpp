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
#include "schematic/wiredraw.h"

namespace {

class DrawTest : public SheetTest {
protected:
    // A white memory context at the sheet mapping of the given zoom.
    HDC Canvas(int scale = 100, int w = 200, int h = 200)
    {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        SelectObject(dc, bitmap);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
        SheetMapping(dc, scale);
        return dc;
    }
    void TearDown() override
    {
        if (dc) DeleteDC(dc);
        if (bitmap) DeleteObject(bitmap);
        SheetTest::TearDown();
    }
    // Pixels of one colour in a device rectangle.
    int Count(RECT r, COLORREF c)
    {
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
    EXPECT_EQ(Count(RECT{70, 94, 81, 95}, kBlack), 10);
}

} // namespace
