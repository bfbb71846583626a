// Golden screenshots of the plot windows: a transient with two traces and its
// grid beside the operating-point window, and an AC sweep in magnitude and
// phase; compared pixel for pixel (rewritten with PLAT_UPDATE_GOLDEN=1), with
// hand-checked pixels beside them.
#include "plotfix.h"

#include "../platform/golden.h"

#include "plot/plotarrange.h"
#include "plot/plotinput.h"
#include "plot/plotscale.h"
#include "plot/plotwin.h"
#include "app/app.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/picture.h"

namespace {

class PlotPicture : public PlotTest {
protected:
    // Traces added as probing adds them, the window laid out and painted.
    static void Probe(int index, const char *name)
    {
        AddTrace(index, name);
        GetThePlotInfoStruct(Plots.WindowList[index].window, Plots.WindowList[index]);
        PaintNow(Plots.WindowList[index].window);
    }
    static COLORREF At(int index, int x, int y)
    {
        POINT p{x, y};
        ClientToScreen(Plots.WindowList[index].window, &p);
        return plat_screen_color(p.x, p.y);
    }
    // Whether the colour is at (x, y) or a pixel above or below it.
    static bool Near(int index, int x, int y, COLORREF colour)
    {
        return At(index, x, y - 1) == colour || At(index, x, y) == colour ||
               At(index, x, y + 1) == colour;
    }
};

} // namespace

TEST_F(PlotPicture, TransientBesideTheOperatingPoint)
{
    WriteRaw({OpPlot(), TranPlot()});
    ASSERT_EQ(ShowResults(), 2);
    int tran = WindowTitled("Transient"), op = WindowTitled("OP");
    Plots.WindowList[tran].gridFlags |= gfGrid;
    Probe(tran, "V(1)");
    Probe(tran, "V(2)");
    Probe(op, "V(1)");
    plat_run_until_idle();
    // Hand-checked: the plot's background is the Wave Bkgnd colour (black),
    // the first trace green at its first point and the second yellow.
    const PlotWindow &rec = Plots.WindowList[tran];
    EXPECT_EQ(At(tran, rec.plotLeft + 3, rec.plotTop + 3), RGBColor(ccBlack));
    int y2 = (int)PlotYPixel(rec, 2.0, rec.panY);
    EXPECT_TRUE(Near(tran, rec.plotLeft + 1, y2, RGBColor(ccGreen)));
    // The second halfway (the cursor Yb lies along its first point).
    int middle = (rec.plotLeft + rec.plotRight) / 2;
    int y1 = (int)PlotYPixel(rec, 0.5, rec.panY);
    EXPECT_TRUE(Near(tran, middle, y1, RGBColor(ccYellow)));
    EXPECT_EQ(GoldenDiff("plots_transient.png", plat_screen_pixels()), 0);
}

TEST_F(PlotPicture, AcSweepInMagnitudeAndPhase)
{
    WriteRaw({AcPlot()});
    ASSERT_EQ(ShowResults(), 1);
    Plots.WindowList[0].gridFlags |= gfGrid;
    Probe(0, "out");
    Probe(0, "V(1)");
    plat_run_until_idle();
    EXPECT_EQ(GoldenDiff("plots_ac_magnitude.png", plat_screen_pixels()), 0);
    Plots.WindowList[0].windowFlags |= vmPhaseY;
    GetThePlotInfoStruct(Plots.WindowList[0].window, Plots.WindowList[0]);
    PaintNow(Plots.WindowList[0].window);
    EXPECT_EQ(GoldenDiff("plots_ac_phase.png", plat_screen_pixels()), 0);
}

// Edit > Copy Waveforms with analog results shown: the graph of the current
// plot window, recorded as a metafile of its client area in the screen's
// colours.
TEST_F(PlotPicture, TheCurrentPlotIsCopiedAsAMetafileOfItsWindow)
{
    WriteRaw({TranPlot(), AcPlot(3)});
    ASSERT_EQ(ShowResults(), 2);
    // The windows in two sizes; the smaller one current.
    HWND small = Plots.WindowList[0].window, large = Plots.WindowList[1].window;
    MoveWindow(small, 10, 60, 320, 200, TRUE);
    MoveWindow(large, 340, 60, 400, 300, TRUE);
    SelectPlotWindow(small);
    ASSERT_EQ(Session.PlotWindowIndex, 0);
    PaintNow(small);
    RECT client;
    GetClientRect(small, &client);
    Print.DesiredClipType = 1;
    plat_answer_message_box("copied", IDOK);
    ASSERT_TRUE(DoCopy(picSelection, 1));
    ASSERT_TRUE(OpenClipboard(App.MainhWnd));
    auto *pict = static_cast<METAFILEPICT *>(
        GlobalLock(static_cast<HGLOBAL>(GetClipboardData(CF_METAFILEPICT))));
    ASSERT_NE(pict, nullptr);
    EXPECT_EQ(pict->xExt, client.right);
    EXPECT_EQ(pict->yExt, client.bottom);
    // Played back: the plot's background where the screen shows it.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(pict->xExt, pict->yExt, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, pict->xExt, pict->yExt, WHITENESS);
    PlayMetaFile(dc, pict->hMF);
    const PlotWindow &rec = Plots.WindowList[0];
    EXPECT_EQ(GetPixel(dc, rec.plotLeft + 3, rec.plotTop + 3),
              At(0, rec.plotLeft + 3, rec.plotTop + 3));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    GlobalUnlock(static_cast<HGLOBAL>(GetClipboardData(CF_METAFILEPICT)));
    CloseClipboard();
}
