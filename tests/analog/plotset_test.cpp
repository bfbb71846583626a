// The plot settings dialog: the modes each analysis offers, what OK stores in
// a plot window's flags, cursor values leaving decibels and a new X vector,
// driven by posted clicks on the window's Settings button and the dialog.
#include "probefix.h"

#include "../adialogs/dlginput.h"

#include "plot/plotdraw.h"
#include "plot/plotscale.h"
#include "plot/plotset.h"
#include "plot/plotwin.h"
#include "model/engnum.h"
#include "plat.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr int kDecibelsY = akDecibelsY << 16;

// Which of the dialog's mode and axis buttons can be chosen.
std::map<int, bool> offered(HWND dialog)
{
    std::map<int, bool> on;
    for (int id = psXMagnitude; id <= psYLog; id++)
        on[id] = IsWindowEnabled(GetDlgItem(dialog, id));
    return on;
}

// The six value modes of each axis.
std::vector<int> modeButtons()
{
    std::vector<int> ids;
    for (int id = psXMagnitude; id <= psXRadians; id++)
        ids.push_back(id);
    for (int id = psYMagnitude; id <= psYRadians; id++)
        ids.push_back(id);
    return ids;
}

std::vector<std::string> comboRows(HWND dialog)
{
    std::vector<std::string> rows;
    LRESULT n = SendDlgItemMessage(dialog, psXVector, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; i++) {
        char text[200] = "";
        SendDlgItemMessage(dialog, psXVector, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
        rows.push_back(text);
    }
    return rows;
}

} // namespace

TEST(PlotSettingsFlags, OkKeepsStateBitsAndSetsOneModeAnAxis)
{
    struct Case {
        int xMode, yMode;
        int32_t old, flags;
    };
    const int32_t kind = (akAcSweep | akVisible) << 16;
    const Case cases[] = {
        // Every low bit set before: only the too-small and cursor-line bits stay.
        {psXMagnitude, psYMagnitude, kind | 0xFFFF, kind | 0x7C00 | 0x0040 | 0x0200},
        {psXDegrees, psYDegrees, kind, kind | 0x0001 | 0x0002},
        {psXRadians, psYRadians, kind, kind | 0x0005 | 0x000A},
        {psXDecibels, psYDecibels, kind, kind | 0x8000 | kDecibelsY},
        {psXReal, psYReal, kind, kind | 0x0010 | 0x0080},
        {psXImaginary, psYImaginary, kind, kind | 0x0020 | 0x0100},
        // Leaving decibels clears the Y decibel bit of the high word.
        {psXMagnitude, psYMagnitude, kind | kDecibelsY, kind | 0x0040 | 0x0200},
    };
    for (const Case &c : cases) {
        PlotSettings s{c.xMode, c.yMode, false, false, false, false, false, false};
        EXPECT_EQ(SettingsWindowFlags(c.old, s), c.flags) << c.xMode << " " << c.yMode;
    }
    PlotSettings all{psXMagnitude, psYMagnitude, true, true, true, true, true, true};
    PlotSettings none{psXMagnitude, psYMagnitude, false, false, false, false, false, false};
    EXPECT_EQ(SettingsGridFlags(0, all), (int16_t)0xE7);
    // The bits that bar log axes, and unknown ones, are kept.
    EXPECT_EQ(SettingsGridFlags((int16_t)0x01FF, none), (int16_t)0x0118);
    EXPECT_EQ(FromDecibels(0), 0);
    EXPECT_NEAR(FromDecibels(6), 1.9953, 1e-4);
    EXPECT_NEAR(FromDecibels(-20), 0.1, 1e-12);
}

TEST_F(Probing, ATransientOffersOnlyMagnitude)
{
    run();
    ProbeAt(MiddleOf(WireOn(out)));
    const int32_t flags = Plots.WindowList[kTran].windowFlags;
    const int16_t grid = Plots.WindowList[kTran].gridFlags;
    std::map<int, bool> on;
    std::vector<std::string> rows;
    bool magnitude = false, linear = false;
    Script({[&](HWND d) {
        on = offered(d);
        rows = comboRows(d);
        magnitude = Checked(d, psXMagnitude) && Checked(d, psYMagnitude);
        linear = Checked(d, psXLinear) && Checked(d, psYLinear);
        Click(d, IDCANCEL);
    }});
    OpenPlotSettings(kTran);
    for (int id : modeButtons())
        EXPECT_EQ(on[id], id == psXMagnitude || id == psYMagnitude) << id;
    // Time starts at 0 and the sine goes below 0: no log axis either way.
    EXPECT_TRUE(on[psXLinear] && on[psYLinear]);
    EXPECT_FALSE(on[psXLog]);
    EXPECT_FALSE(on[psYLog]);
    EXPECT_TRUE(magnitude && linear);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "time");
    EXPECT_NE(std::find(rows.begin(), rows.end(), NodeName(out)), rows.end());
    // Cancel changes nothing.
    EXPECT_EQ(Plots.WindowList[kTran].windowFlags, flags);
    EXPECT_EQ(Plots.WindowList[kTran].gridFlags & ~(gfNoLogX | gfNoLogY),
              grid & ~(gfNoLogX | gfNoLogY));
}

TEST_F(Probing, AnAcWindowOffersDecibelsAndPhaseAndCursorsLeaveDecibels)
{
    run();
    current(kAc);
    std::map<int, bool> on;
    Script({[&](HWND d) {
        on = offered(d);
        Click(d, IDCANCEL);
    }});
    OpenPlotSettings(kAc);
    for (int id : modeButtons())
        EXPECT_EQ(on[id], id != psXReal && id != psXImaginary) << id;
    EXPECT_TRUE(on[psXLog]) << "frequencies are above 0";
    EXPECT_FALSE(on[psYLog]) << "no traces, no log Y axis";

    // Y in decibels, with the grid and bold traces.
    ProbeAt(MiddleOf(WireOn(out)));
    PlotWindow &rec = Plots.WindowList[kAc];
    Script({[&](HWND d) {
        Click(d, psYDecibels);
        Click(d, psShowGrid);
        Click(d, psBold);
        Click(d, IDOK);
    }});
    OpenPlotSettings(kAc);
    EXPECT_TRUE(rec.windowFlags & kDecibelsY);
    EXPECT_FALSE(rec.windowFlags & vmMagnitudeY);
    EXPECT_EQ(rec.gridFlags & (gfGrid | gfBold | gfLogX), gfGrid | gfBold | gfLogX);
    // The cursor values are shown in decibels now: Ya on -6 dB. Back to
    // magnitude it reads 10^(-6/20), about 0.5 (inside the plot's range, so
    // that the plot drawn again keeps it); Yb on 0 stays 0.
    rec.valueYa = -6;
    rec.valueYb = 0;
    Script({[&](HWND d) {
        Click(d, psYMagnitude);
        Click(d, IDOK);
    }});
    OpenPlotSettings(kAc);
    EXPECT_FALSE(rec.windowFlags & kDecibelsY);
    EXPECT_NEAR(rec.valueYa, 0.50119, 1e-5);
    EXPECT_EQ(rec.valueYb, 0);
    char readout[32];
    EXPECT_STREQ(floatToEng((float)rec.valueYa, readout, 1), "501.2m");
}

TEST_F(Probing, ANewXVectorRetitlesTheXAxis)
{
    run();
    ProbeAt(MiddleOf(WireOn(out)));
    PlotWindow &rec = Plots.WindowList[kTran];
    const std::string input = NodeName(in);
    Script({[&](HWND d) {
        std::vector<std::string> rows = comboRows(d);
        auto at = std::find(rows.begin(), rows.end(), input);
        ASSERT_NE(at, rows.end());
        SendDlgItemMessage(d, psXVector, CB_SETCURSEL, (WPARAM)(at - rows.begin()), 0);
        Click(d, IDOK);
    }});
    OpenPlotSettings(kTran);
    ASSERT_NE(rec.shownPlot->pl_scale, nullptr);
    EXPECT_EQ(std::string(rec.shownPlot->pl_scale->v_name), input);
    EXPECT_STREQ(rec.xTitle, "voltage");
    RecordingDC dc;
    RECT client;
    GetClientRect(rec.window, &client);
    DrawPlotGrid(rec.window, dc.dc, &client, 0, 1, 0, 0);
    const std::vector<std::string> &texts = dc.record.texts;
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Ref=Ground  X=voltage(V)"), texts.end());
}
