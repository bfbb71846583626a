// Plot windows: one per plot of the raw file, at most six, their titles and
// View menu items, closing and choosing them, the buttons, and the records
// kept in circuit files, read back checked.
#include "plotfix.h"

#include "plot/plotimage.h"
#include "plot/plotscale.h"
#include "plot/plotwin.h"
#include "app/app.h"
#include "app/commands.h"
#include "digital/simctl.h"
#include "digital/stimulus.h"
#include "model/cirfile.h"
#include "model/fileio.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/nodenum.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::string itemText(int id)
{
    char text[80] = "";
    GetMenuString(App.hMainMenu, (UINT)id, text, sizeof text, MF_BYCOMMAND);
    return text;
}

HMENU viewMenu()
{
    return GetSubMenu(App.hMainMenu, 4);
}

int itemsWithId(int id)
{
    int n = 0;
    for (int i = 0; i < GetMenuItemCount(viewMenu()); i++)
        n += GetMenuItemID(viewMenu(), i) == (UINT)id;
    return n;
}

std::vector<std::string> messages()
{
    std::vector<std::string> m;
    for (const PlatMessageBoxRecord &r : plat_message_boxes())
        m.push_back(r.text);
    return m;
}

RECT screenRect(HWND w)
{
    RECT r;
    GetWindowRect(w, &r);
    return r;
}

std::string fileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using PlotWindows = PlotTest;

} // namespace

TEST_F(PlotWindows, OperatingPointAndTransientGetAWindowEach)
{
    WriteRaw({OpPlot(), TranPlot()});
    ASSERT_EQ(ShowResults(), 2);
    // The file's last plot comes first.
    EXPECT_EQ(WindowTitled("Transient Analysis (2)"), 0);
    EXPECT_EQ(WindowTitled("OP (3)"), 1);
    EXPECT_EQ(itemText(4101), "&2 Transient Analysis\tALT+2");
    EXPECT_EQ(itemText(4102), "&3 Operating Point\tALT+3");
    EXPECT_EQ(KindBits(Plots.WindowList[0]) & akKindMask, akTransient);
    EXPECT_EQ(KindBits(Plots.WindowList[1]) & akKindMask, akOperatingPoint);
    EXPECT_EQ(Session.PlotWindowIndex, 1) << "the last window built is current";
    EXPECT_TRUE(Settings.AnalogWaves);
    EXPECT_TRUE(IsWindowVisible(Plots.WindowList[0].window));
    EXPECT_TRUE(IsWindowVisible(Plots.WindowList[1].window));
    // A transient starts linear without grid, at the whole range, cursor
    // lines on; the operating-point window has its fixed size and no buttons.
    EXPECT_EQ(Plots.WindowList[0].gridFlags, 0);
    EXPECT_EQ(Plots.WindowList[0].zoomX, 100);
    EXPECT_EQ(Plots.WindowList[0].windowFlags & 0xFFFF, 0x40 | 0x7800);
    EXPECT_NE(Plots.WindowList[0].settingsButton, nullptr);
    EXPECT_EQ(Plots.WindowList[1].settingsButton, nullptr);
    RECT op = screenRect(Plots.WindowList[1].window);
    EXPECT_EQ(op.right - op.left, PlotFonts.PlotFontWidth * 20);
    EXPECT_EQ(op.bottom - op.top, PlotFonts.PlotFontHeight * 5);
    // The cursors sit at the ends of the ranges: 0 to 1 ms, and without
    // traces the X range widened by a 25th either way.
    EXPECT_DOUBLE_EQ(Plots.WindowList[0].valueXa, 1e-3);
    EXPECT_DOUBLE_EQ(Plots.WindowList[0].valueXb, 0);
    EXPECT_DOUBLE_EQ(Plots.WindowList[0].valueYa, 1e-3 + 1e-3 / 25);
    EXPECT_DOUBLE_EQ(Plots.WindowList[0].valueYb, -1e-3 / 25);
    EXPECT_EQ(Plots.plotWinOffset, 2);
    EXPECT_EQ(Plots.openPlotWindows, 2);
    EXPECT_TRUE(messages().empty());
}

TEST_F(PlotWindows, DcSweepIsNamedDcAnalysisAndAcStartsLogarithmic)
{
    WriteRaw({DcPlot(), AcPlot()});
    ASSERT_EQ(ShowResults(), 2);
    int ac = WindowTitled("AC Analysis (2)"), dc = WindowTitled("DC Analysis (3)");
    ASSERT_EQ(ac, 0);
    ASSERT_EQ(dc, 1);
    // The plot keeps the name its file gave; the window shows the short title.
    EXPECT_STREQ(Plots.WindowList[dc].shownPlot->pl_name, "DC transfer characteristic");
    EXPECT_EQ(Plots.WindowList[dc].shownPlot->pl_kind, pkDcSweep);
    EXPECT_EQ(itemText(4102), "&3 DC Analysis\tALT+3");
    EXPECT_EQ(KindBits(Plots.WindowList[dc]) & akKindMask, akDcSweep);
    const dvec *sweep = Plots.WindowList[dc].shownPlot->pl_scale;
    EXPECT_STREQ(sweep->v_name, "sweep");
    EXPECT_EQ(sweep->v_length, 22);
    EXPECT_DOUBLE_EQ(sweep->v_realdata[12], 0.5);
    // A decade sweep (grid=3): logarithmic X, no grid.
    EXPECT_EQ(Plots.WindowList[ac].gridFlags, gfLogX);
    EXPECT_EQ(Plots.WindowList[dc].gridFlags, 0);
}

TEST_F(PlotWindows, SevenPlotsGiveSixWindows)
{
    std::vector<RawPlot> plots;
    for (int i = 0; i < 7; i++) {
        plots.push_back(TranPlot(11));
        plots.back().name = std::string("Plot ").append(std::to_string(i));
    }
    WriteRaw(plots);
    ASSERT_EQ(ShowResults(), 6);
    EXPECT_EQ(messages(), std::vector<std::string>{kPlotWindowsFailed});
    EXPECT_EQ(Session.PlotWindowIndex, 5);
    // The file's last plot first: plot 6 down to plot 1 got windows.
    EXPECT_EQ(WindowTitled("Plot 6 (2)"), 0);
    EXPECT_EQ(WindowTitled("Plot 1 (7)"), 5);
    EXPECT_EQ(itemText(4106), "&7 Plot 1\tALT+7");
    DeletePlotWindows();
    for (int id = 4101; id <= 4107; id++)
        EXPECT_EQ(itemsWithId(id), 0) << id;
    EXPECT_EQ(itemsWithId(4100), 1) << "the circuit window's item stays";
    EXPECT_EQ(Session.PlotWindowIndex, -2);
    EXPECT_EQ(Plots.plotWinOffset, 0);
    EXPECT_EQ(Plots.openPlotWindows, 0);
    EXPECT_EQ(PlotFonts.PlotFont, nullptr);
}

TEST_F(PlotWindows, ClosingEveryWindowTurnsTheDisplayOffAndItsItemShowsItAgain)
{
    WriteRaw({OpPlot(), TranPlot()});
    ASSERT_EQ(ShowResults(), 2);
    SendMessage(Plots.WindowList[1].window, WM_CLOSE, 0, 0);
    plat_run_until_idle();
    EXPECT_FALSE(IsWindowVisible(Plots.WindowList[1].window));
    EXPECT_TRUE(Plots.WindowList[1].window) << "closing hides";
    EXPECT_EQ(Session.PlotWindowIndex, 0);
    EXPECT_TRUE(Settings.AnalogWaves);
    SendMessage(Plots.WindowList[0].window, WM_CLOSE, 0, 0);
    plat_run_until_idle();
    EXPECT_EQ(Session.PlotWindowIndex, -1);
    EXPECT_FALSE(Settings.AnalogWaves);
    EXPECT_FALSE(DigitalRun.simRunning);
    EXPECT_EQ(KindBits(Plots.WindowList[0]) & akVisible, 0);
    // The transient's item brings the plots back, that window current.
    PostMessage(App.MainhWnd, WM_COMMAND, 4101, 0);
    plat_run_until_idle();
    EXPECT_TRUE(Settings.AnalogWaves);
    EXPECT_EQ(Session.PlotWindowIndex, 0);
    EXPECT_TRUE(IsWindowVisible(Plots.WindowList[0].window));
    EXPECT_FALSE(IsWindowVisible(Plots.WindowList[1].window)) << "still closed";
    EXPECT_TRUE(messages().empty());
}

TEST_F(PlotWindows, WindowsThatCannotBeMadeAreReportedAndSkipped)
{
    WriteRaw({OpPlot(), TranPlot()});
    ASSERT_TRUE(UnregisterClass(kPlotClass, plat_instance()));
    EXPECT_EQ(ShowResults(), 0);
    EXPECT_EQ(messages(), std::vector<std::string>(2, kPlotWindowsFailed));
    EXPECT_TRUE(IsWindow(App.MainhWnd)) << "the editor goes on";
    EXPECT_TRUE(Sheet.IsMainWnd);
    EXPECT_NE(Circuit.ObjListHead->next, Circuit.ObjListHead) << "and keeps its circuit";
    EXPECT_EQ(Session.PlotWindowIndex, -2);
    EXPECT_EQ(Plots.plotWinOffset, 0);
    EXPECT_EQ(itemsWithId(4101), 0);
    EXPECT_FALSE(Settings.AnalogWaves);
}

TEST_F(PlotWindows, TracesAreFreedOnceWhateverFreesThem)
{
    WriteRaw({OpPlot(), TranPlot()});
    ASSERT_EQ(ShowResults(), 2);
    AddTrace(0, "V(1)");
    AddTrace(0, "V(2)");
    AddTrace(1, "V(1)");
    Plots.WindowList[0].selectedTrace = Plots.WindowList[0].traces;
    EXPECT_EQ(SelectedTraceColor(), ccYellow) << "the colour dialog opens on it";
    DeletePlotList(0);
    EXPECT_EQ(Plots.WindowList[0].traces, nullptr);
    EXPECT_EQ(Plots.WindowList[0].selectedTrace, nullptr);
    EXPECT_EQ(SelectedTraceColor(), -1);
    DeletePlotList(0);
    DeletePlotList(-1);
    // Destroying a window frees its traces; clearing the plots later finds
    // the lists empty.
    DestroyWindow(Plots.WindowList[1].window);
    EXPECT_EQ(Plots.WindowList[1].traces, nullptr);
    EXPECT_EQ(Plots.openPlotWindows, 1);
    EXPECT_EQ(Session.PlotWindowIndex, 0);
    DeletePlotWindows();
    EXPECT_EQ(Plots.tPlot, nullptr);
}

TEST_F(PlotWindows, TheWaveformWindowsItemIsNeverTakenByAPlot)
{
    // The waveform window's item shares id 4101 with plot window 1.
    AppendMenu(viewMenu(), MF_STRING, 4101, "&2 WaveForms\tALT+2");
    WriteRaw({OpPlot(), TranPlot()});
    ASSERT_EQ(ShowResults(), 2);
    EXPECT_EQ(itemsWithId(4101), 2);
    DeletePlotWindows();
    ASSERT_EQ(itemsWithId(4101), 1);
    EXPECT_EQ(itemText(4101), "&2 WaveForms\tALT+2");
}

TEST_F(PlotWindows, PlotsAreReadWhenRawTxtCannotBeWritten)
{
    std::filesystem::create_directory("raw.txt");
    WriteRaw({OpPlot(), TranPlot()});
    EXPECT_EQ(ShowResults(), 2);
}

TEST_F(PlotWindows, RestoreButtonReturnsToTheWholePlot)
{
    WriteRaw({TranPlot()});
    ASSERT_EQ(ShowResults(), 1);
    PlotWindow &rec = Plots.WindowList[0];
    TraceNode *t = AddTrace(0, "V(1)");
    rec.zoomX = 250;
    rec.zoomY = 300;
    rec.panXFraction = 0.25;
    rec.panYFraction = -0.1;
    t->offsetX = 12;
    t->offsetY = -7;
    RECT b = screenRect(rec.restoreButton);
    plat_input_click((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    plat_run_until_idle();
    EXPECT_EQ(rec.zoomX, 100);
    EXPECT_EQ(rec.zoomY, 100);
    EXPECT_EQ(rec.panXFraction, 0);
    EXPECT_EQ(rec.panYFraction, 0);
    EXPECT_EQ(rec.panX, 0);
    EXPECT_EQ(t->offsetX, 0);
    EXPECT_EQ(t->offsetY, 0);
    EXPECT_EQ(GetFocus(), App.MainhWnd);
    // The buttons keep their places: Settings at the left, Restore beside it.
    RECT s = screenRect(rec.settingsButton);
    POINT origin{0, 0};
    ClientToScreen(rec.window, &origin);
    EXPECT_EQ(s.left - origin.x, 0);
    EXPECT_EQ(s.top - origin.y, PlotFonts.PlotFontHeight / 2);
    EXPECT_EQ(b.left - s.left, 23);
    EXPECT_EQ(b.right - b.left, 22);
    EXPECT_EQ(b.bottom - b.top, 20);
}

TEST_F(PlotWindows, OffsetsFollowThePlotWhenTheWindowIsResized)
{
    WriteRaw({TranPlot()});
    ASSERT_EQ(ShowResults(), 1);
    PlotWindow &rec = Plots.WindowList[0];
    TraceNode *t = AddTrace(0, "V(1)");
    t->offsetX = 40;
    t->offsetY = -30;
    int w = rec.plotRight - rec.plotLeft, h = rec.plotBottom - rec.plotTop;
    RECT r = screenRect(rec.window);
    POINT corner{r.left, r.top};
    ScreenToClient(App.MainhWnd, &corner);
    MoveWindow(rec.window, corner.x, corner.y, (r.right - r.left) * 2 / 3,
               (r.bottom - r.top) * 2 / 3, TRUE);
    plat_run_until_idle();
    int w2 = rec.plotRight - rec.plotLeft, h2 = rec.plotBottom - rec.plotTop;
    ASSERT_LT(w2, w);
    EXPECT_EQ(t->offsetX, 40 * w2 / w);
    EXPECT_EQ(t->offsetY, -30 * h2 / h);
    EXPECT_EQ(rec.lastPlotRect.right - rec.lastPlotRect.left, w2);
}

/* ---------------------------------------------------------------------------
 * Records in circuit files
 * ------------------------------------------------------------------------- */

TEST_F(PlotWindows, RecordImageHoldsEveryFieldAtItsPlace)
{
    PlotWindow rec{};
    rec.window = (HWND)(UINT_PTR)0x1234;
    rec.windowFlags = 0x00821234;
    rec.zoomX = 250;
    rec.zoomY = 9999;
    rec.panX = -3;
    rec.windowRect = RECT{10, 20, 310, 220};
    rec.cursorXa = POINT{77, 88};
    rec.refX = 500;
    rec.valueXa = 1.5e-3;
    rec.gridFlags = 0x85;
    rec.activeCursor = 3;
    rec.panXFraction = 0.125;
    rec.panYFraction = -0.5;
    rec.plotBottom = 400;
    uint8_t image[kPlotWindowSize];
    EncodePlotWindow(rec, image);
    EXPECT_EQ(image[0], 0x34);
    EXPECT_EQ(image[1], 0x12);
    EXPECT_EQ(image[6], 0x34);
    EXPECT_EQ(image[9], 0x00);
    EXPECT_EQ(image[8], 0x82);
    EXPECT_EQ(image[10] | image[11] << 8, 250);
    EXPECT_EQ(image[34] | image[35] << 8, 10);
    EXPECT_EQ(image[40] | image[41] << 8, 220);
    EXPECT_EQ(image[50] | image[51] << 8, 77);
    EXPECT_EQ(image[66] | image[67] << 8, 500);
    double d;
    std::memcpy(&d, image + 70, 8);
    EXPECT_EQ(d, 1.5e-3);
    EXPECT_EQ(image[126], 0x85);
    EXPECT_EQ(image[128], 3);
    std::memcpy(&d, image + 182, 8);
    EXPECT_EQ(d, 0.125);
    EXPECT_EQ(image[208] | image[209] << 8, 400);
    PlotWindow back;
    DecodePlotWindow(image, back);
    uint8_t again[kPlotWindowSize];
    back.window = rec.window;
    EncodePlotWindow(back, again);
    EXPECT_EQ(std::memcmp(image, again, kPlotWindowSize), 0);
}

TEST_F(PlotWindows, RecordsRoundTripThroughTheCircuitFileByteForByte)
{
    WriteRaw({OpPlot(), TranPlot()});
    ASSERT_EQ(ShowResults(), 2);
    // Saving takes the records from the windows.
    FillPinToNode();
    ASSERT_EQ(SaveHeaderCircuit(), "");
    std::string first = fileBytes(dir + "/PLOTS.CIR");
    PlotWindow saved;
    ASSERT_TRUE(ReadShadowRecord(0, saved));
    RECT place;
    GetWindowRect(Plots.WindowList[0].window, &place);
    EXPECT_EQ(saved.windowRect.left, place.left);
    EXPECT_EQ(saved.windowRect.bottom, place.bottom);
    EXPECT_EQ(KindBits(saved) & 0xFF, akTransient | akVisible);
    // Opened again without its results, no window is made: saving writes
    // the records as they were read, byte for byte.
    DeletePlotWindows();
    std::filesystem::remove(dir + "/PLOTS.RAW");
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, (dir + "/PLOTS.CIR").c_str()), "");
    plat_run_until_idle();
    ASSERT_EQ(NumPlotWindows(), 0);
    // The loader marks in the first record a restore pending and the plots
    // shown at saving; those state bits aside, the records are as read.
    SetPlotWindowFlags(Trailer.WindowListShadow[0],
                       PlotWindowFlags(Trailer.WindowListShadow[0]) &
                           ~((akRestorePending | akShownAtSaving) << 16));
    ASSERT_EQ(SaveHeaderCircuit(), "");
    // The six records, each with no probes, end the file.
    const size_t records = kPlotWindows * (kPlotWindowSize + 2);
    std::string again = fileBytes(dir + "/PLOTS.CIR");
    ASSERT_EQ(again.size(), first.size());
    EXPECT_EQ(again.substr(again.size() - records), first.substr(first.size() - records));
}

TEST_F(PlotWindows, SavedPlacesComeBackAndBadRecordsAreChecked)
{
    // A transient window saved at a place of its own, and an AC window whose
    // record is damaged: no zoom, endless pan, a place far off the screen.
    PlotWindow tran{}, ac{};
    tran.window = ac.window = (HWND)(UINT_PTR)0x100;
    tran.windowFlags = (akTransient | akVisible) << 16;
    tran.windowRect = RECT{120, 200, 620, 500};
    ac.windowFlags = (akAcSweep | akVisible) << 16;
    ac.windowRect = RECT{5000, -900, 5400, -600};
    EncodePlotWindow(tran, Trailer.WindowListShadow[0].image);
    EncodePlotWindow(ac, Trailer.WindowListShadow[1].image);
    uint8_t *img = Trailer.WindowListShadow[1].image;
    img[10] = img[11] = 0;          // zoomX 0
    img[12] = 0x30, img[13] = 0x75; // zoomY 30000
    double inf = INFINITY, nan = NAN;
    std::memcpy(img + 182, &inf, 8);
    std::memcpy(img + 190, &nan, 8);
    PlotWindow checked;
    ASSERT_TRUE(ReadShadowRecord(1, checked));
    EXPECT_EQ(checked.zoomX, 100);
    EXPECT_EQ(checked.zoomY, 100);
    EXPECT_EQ(checked.panXFraction, 0);
    EXPECT_EQ(checked.panYFraction, 0);
    EXPECT_EQ(checked.windowRect.right, 1024);
    EXPECT_EQ(checked.windowRect.top, 0);
    EXPECT_EQ(checked.windowRect.right - checked.windowRect.left, 400);
    EXPECT_EQ(checked.windowRect.bottom - checked.windowRect.top, 300);

    WriteRaw({AcPlot(), TranPlot()});
    ASSERT_EQ(ShowResults(), 2);
    int t = WindowTitled("Transient"), a = WindowTitled("AC");
    ASSERT_GE(t, 0);
    ASSERT_GE(a, 0);
    RECT r = screenRect(Plots.WindowList[t].window);
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 200);
    EXPECT_EQ(r.right, 620);
    EXPECT_EQ(r.bottom, 500);
    r = screenRect(Plots.WindowList[a].window);
    EXPECT_EQ(r.right, 1024);
    EXPECT_EQ(r.top, 0);
}

// Print and Export Waveforms take the plot window the user last activated,
// not the operating-point box activated after it; a closed plot window is
// not taken.
TEST_F(PlotTest, WaveformsPrintFromTheLastPlotActivatedNotTheOperatingPointBox)
{
    WriteRaw({OpPlot(), TranPlot()});
    ASSERT_EQ(ShowResults(), 2);
    int tran = WindowTitled("Transient"), op = WindowTitled("OP");
    ASSERT_GE(tran, 0);
    ASSERT_GE(op, 0);
    PostMessage(Plots.WindowList[tran].window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    Pump();
    PostMessage(Plots.WindowList[op].window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    Pump();
    EXPECT_EQ(Session.PlotWindowIndex, op) << "the box is the current window";
    EXPECT_EQ(WaveformPlotIndex(), tran);
    PostMessage(Plots.WindowList[tran].window, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_NE(WaveformPlotIndex(), tran) << "a closed window is not printed";
}

// Stopping the analog run gives the pointer over the frame the arrow tool's
// cursor at once, not the probe's.
TEST_F(PlotTest, TheProbeCursorGoesWhenTheRunStops)
{
    WriteRaw({TranPlot()});
    ASSERT_EQ(ShowResults(), 1);
    // The pointer over the circuit, out of the plot window's way.
    MoveWindow(Plots.WindowList[0].window, 0, 0, 40, 40, TRUE);
    Pump();
    RECT r;
    GetWindowRect(Sheet.MainWnd, &r);
    POINT p{-1, -1};
    for (int y = r.bottom - 5; y > r.top && p.x < 0; y -= 10)
        for (int x = r.right - 5; x > r.left && p.x < 0; x -= 10)
            if (WindowFromPoint(POINT{x, y}) == Sheet.MainWnd) p = POINT{x, y};
    ASSERT_GE(p.x, 0) << "some of the circuit window shows";
    SetCursorPos(p.x, p.y);
    Pump();
    EXPECT_EQ(GetCursor(), Stimulus.IDC_Probe) << "the run shows the probe";
    PostMessage(App.MainhWnd, WM_COMMAND, 4081, 0); // Waveforms: the run stops
    Pump();
    EXPECT_FALSE(Settings.AnalogWaves);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
}
