// Plot drawing: the looks of new traces, what a window draws into a recording
// context (pens, titles, labels, lines), sweeps without their returns, markers
// in black and white, and traces whose vectors are missing.
#include "plotfix.h"

#include "plot/plotdraw.h"
#include "plot/plotscale.h"
#include "plot/plotwin.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"

#include <algorithm>
#include <cstring>

namespace {

using PlotDrawing = PlotTest;

bool hasText(const DrawRecord &r, const std::string &text)
{
    return std::find(r.texts.begin(), r.texts.end(), text) != r.texts.end();
}

void draw(int index, RecordingDC &rec)
{
    PlotWindow &w = Plots.WindowList[index];
    GetThePlotInfoStruct(w.window, w);
    RECT client;
    GetClientRect(w.window, &client);
    DrawPlotGrid(w.window, rec.dc, &client, 0, 1, 0, 0);
}

// The pens a trace drawing selected, in order, without repeats.
std::vector<COLORREF> penColours(const DrawRecord &r)
{
    std::vector<COLORREF> colours;
    for (const DrawnPen &p : r.pens)
        if (colours.empty() || colours.back() != p.colour) colours.push_back(p.colour);
    return colours;
}

} // namespace

TEST(PlotLines, NewTracesTakeColoursStylesAndMarkersInTurn)
{
    int16_t saved = Drawing.DefinedColors[ciWaveBkgnd];
    Drawing.DefinedColors[ciWaveBkgnd] = ccBlack;
    Plots.nextLineNumber = 0;
    std::vector<TraceNode> traces(14);
    TraceNode *list = nullptr;
    for (TraceNode &t : traces) {
        GetNextPlotLine(list, &t);
        t.next = list;
        list = &t;
    }
    const int16_t colours[] = {12, 11, 14, 15, 13, 10, 22, 23, 24, 21, 16, 12, 11, 14};
    for (int i = 0; i < 14; i++) {
        EXPECT_EQ(traces[i].color, colours[i]) << i;
        EXPECT_EQ(traces[i].penStyle, i < 11 ? PS_SOLID : PS_DOT) << i;
    }
    // Markers 1 to 8 first, then the rotating number from 1 on.
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(traces[i].lineNumber, i + 1);
    EXPECT_EQ(traces[8].lineNumber, 1 + 8 % 8);
    EXPECT_EQ(traces[9].lineNumber, 1 + 9 % 8);

    // A green background: the first trace is yellow.
    Drawing.DefinedColors[ciWaveBkgnd] = ccGreen;
    TraceNode first{};
    GetNextPlotLine(nullptr, &first);
    EXPECT_EQ(first.color, ccYellow);
    // Every pair taken: black on a light background, white on black.
    std::vector<TraceNode> all;
    for (int style : {PS_SOLID, PS_DOT, PS_DASH, PS_DASHDOT, PS_DASHDOTDOT})
        for (int c = 10; c <= 24; c++)
            all.push_back(TraceNode{{}, 0, 0, {}, 0, 0, (int16_t)c, (int16_t)style, 0, 1, nullptr});
    for (size_t i = 0; i + 1 < all.size(); i++)
        all[i].next = &all[i + 1];
    TraceNode last{};
    GetNextPlotLine(&all[0], &last);
    EXPECT_EQ(last.color, ccBlack);
    Drawing.DefinedColors[ciWaveBkgnd] = ccBlack;
    GetNextPlotLine(&all[0], &last);
    EXPECT_EQ(last.color, ccWhite);
    EXPECT_EQ(last.penStyle, PS_SOLID);
    Drawing.DefinedColors[ciWaveBkgnd] = saved;
}

TEST_F(PlotDrawing, TitlesLabelsAndPensIntoARecordingContext)
{
    WriteRaw({TranPlot(21)});
    ASSERT_EQ(ShowResults(), 1);
    PlotWindow &w = Plots.WindowList[0];
    TraceNode *v1 = AddTrace(0, "V(1)");
    // A name longer than a label: cut to 7 when drawn, kept whole.
    std::free(w.shownPlot->pl_dvecs->v_next->v_next->v_name);
    w.shownPlot->pl_dvecs->v_next->v_next->v_name = strdup("xamplifier.output#node");
    TraceNode *longName = AddTrace(0, "xamplifier.output#node");
    w.zoomX = 250;
    RecordingDC rec;
    draw(0, rec);
    EXPECT_TRUE(hasText(rec.record, "Ref=Ground  X=time(S) 250%"));
    EXPECT_TRUE(hasText(rec.record, "Y=voltage(V)")) << "the newest trace's type";
    EXPECT_TRUE(hasText(rec.record, "V(1)"));
    EXPECT_TRUE(hasText(rec.record, "xamplif"));
    EXPECT_FALSE(hasText(rec.record, "xamplifier.output#node"));
    EXPECT_STREQ(longName->name, "xamplifier.output#node");
    EXPECT_EQ(longName->labelRect.right - longName->labelRect.left, 7 * PlotFonts.PlotFontWidth);
    EXPECT_EQ(v1->labelRect.right - v1->labelRect.left, 4 * PlotFonts.PlotFontWidth);
    EXPECT_EQ(v1->labelRect.top - longName->labelRect.top, PlotFonts.PlotFontHeight + 2)
        << "labels stacked, newest first";
    // The grid pen for the frame, then each trace's pen, newest first.
    std::vector<COLORREF> pens = penColours(rec.record);
    ASSERT_GE(pens.size(), 3u);
    EXPECT_EQ(pens[0], RGBColor(Drawing.DefinedColors[ciWaveGrid]));
    EXPECT_NE(std::find(pens.begin(), pens.end(), RGBColor(ccYellow)), pens.end());
    auto yellow = std::find(pens.begin(), pens.end(), RGBColor(ccYellow));
    auto green = std::find(pens.begin(), pens.end(), RGBColor(ccGreen));
    EXPECT_LT(yellow, green);
    EXPECT_EQ(rec.record.polylines, 2) << "one run of lines a trace";

    // Without traces both axes are titled with the X vector's type.
    DeletePlotList(0);
    w.zoomX = 100;
    RecordingDC bare;
    draw(0, bare);
    EXPECT_TRUE(hasText(bare.record, "Ref=Ground  X=time(S)"));
    EXPECT_TRUE(hasText(bare.record, "Y=time(S)"));
}

TEST_F(PlotDrawing, PhaseTitlesAndTheReferenceName)
{
    WriteRaw({AcPlot(2)});
    ASSERT_EQ(ShowResults(), 1);
    PlotWindow &w = Plots.WindowList[0];
    AddTrace(0, "out");
    w.reference = w.shownPlot->pl_dvecs->v_next;
    w.windowFlags |= vmPhaseY | vmRadiansY | (akDecibelsY << 16);
    w.zoomY = 400;
    RecordingDC rec;
    draw(0, rec);
    EXPECT_TRUE(hasText(rec.record, "Ref=V(1)  X=frequency(Hz)"));
    EXPECT_TRUE(hasText(rec.record, "Y=Phase(rad) 400%"));
    w.windowFlags &= ~(vmPhaseY | vmRadiansY);
    w.windowFlags |= vmDecibelsX;
    RecordingDC decibels;
    draw(0, decibels);
    EXPECT_TRUE(hasText(decibels.record, "Ref=V(1)  X=frequency(dB)"));
    EXPECT_TRUE(hasText(decibels.record, "Y=voltage(dB) 400%"));
}

TEST_F(PlotDrawing, SweepsDrawNoReturnLines)
{
    WriteRaw({DcPlot()});
    ASSERT_EQ(ShowResults(), 1);
    AddTrace(0, "V(2)");
    RecordingDC rec;
    draw(0, rec);
    ASSERT_EQ(rec.record.polylines, 2) << "each inner sweep its own run";
    for (const auto &[a, b] : rec.record.segments)
        EXPECT_GT(b.x, a.x);
    EXPECT_EQ(rec.record.segments.size(), 20u) << "22 points, 21 steps, less the return";
}

TEST_F(PlotDrawing, BlackAndWhiteTracesCarryMarkers)
{
    WriteRaw({TranPlot(21)});
    ASSERT_EQ(ShowResults(), 1);
    AddTrace(0, "V(2)"); // marker 1: a circle
    AddTrace(0, "V(1)"); // marker 2: a triangle
    Drawing.fColor = 0;
    RecordingDC rec;
    draw(0, rec);
    Drawing.fColor = 1;
    // Four on each trace and one beside each label (V(1) rises and falls
    // within the plot, V(2) rises from its bottom edge); the four cursor
    // handles are polygons too.
    EXPECT_EQ(rec.record.ellipses, 5);
    EXPECT_EQ(rec.record.polygons, 5 + 4);
    for (const DrawnPen &p : rec.record.pens)
        if (p.colour != RGBColor(Drawing.DefinedColors[ciWaveGrid]) &&
            p.colour != RGBColor(Drawing.DefinedColors[ciWaveBkgnd])) {
            EXPECT_EQ(p.colour, RGB(0, 0, 0));
        }
}

TEST_F(PlotDrawing, AMissingVectorIsSkippedAndReportedOnceAfterPainting)
{
    WriteRaw({TranPlot(21)});
    ASSERT_EQ(ShowResults(), 1);
    AddTrace(0, "V(1)");
    AddTrace(0, "V(9)");
    RecordingDC rec;
    draw(0, rec);
    EXPECT_TRUE(plat_message_boxes().empty()) << "no box while painting";
    EXPECT_EQ(rec.record.polylines, 1) << "the other trace is drawn";
    plat_run_until_idle();
    PaintNow(Plots.WindowList[0].window);
    PaintNow(Plots.WindowList[0].window);
    ASSERT_EQ(plat_message_boxes().size(), 1u);
    EXPECT_EQ(plat_message_boxes()[0].text, kInvalidVariable);
}

TEST_F(PlotDrawing, PointsFarOffThePlotAreCutNotWrapped)
{
    WriteRaw({TranPlot(21)});
    ASSERT_EQ(ShowResults(), 1);
    PlotWindow &w = Plots.WindowList[0];
    AddTrace(0, "V(2)");
    w.zoomX = w.zoomY = 9999;
    w.panXFraction = 0.5;
    w.panYFraction = 0.5;
    RecordingDC rec;
    draw(0, rec);
    ASSERT_FALSE(rec.record.segments.empty());
    for (const auto &[a, b] : rec.record.segments)
        for (POINT p : {a, b}) {
            EXPECT_GE(p.x, w.plotLeft - 2);
            EXPECT_LE(p.x, w.plotRight + 2);
            EXPECT_GE(p.y, w.plotTop - 2);
            EXPECT_LE(p.y, w.plotBottom + 2);
        }
}
