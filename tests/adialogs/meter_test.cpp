// Multimeters in the editor: the dialog making a voltmeter or an ammeter,
// the netlist lines of each, and the readings taken from the results shown in
// the plot windows into the meter's pin words.
#include "../analog/plotfix.h"
#include "dlginput.h"

#include "plot/meterdlg.h"
#include "analog/netlist.h"
#include "analog/simrun.h"
#include "app/app.h"
#include "model/devdata.h"
#include "model/engnum.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/nodenum.h"
#include "schematic/select.h"

#include <cmath>

namespace {

constexpr int kAc = 10573, kDc = 10574, kOp = 10575;
constexpr int kVoltage = 10268, kCurrent = 10269, kResistance = 10536;

class Meters : public PlotTest {
protected:
    ObjListNode *meter = nullptr;
    void SetUp() override
    {
        PlotTest::SetUp();
        meter = PlaceDevice("Multimeter", 400, 200);
        ASSERT_NE(meter, nullptr);
    }
    void select(ObjListNode *d)
    {
        DeselectActiveItems();
        SelectObjects(d);
    }
    static std::string zirov(const ObjListNode *d) { return DeviceString(d->s, d->s.zirovOffset); }
    // The eight characters of a meter's reading.
    static std::string reading(const ObjListNode *d)
    {
        std::string text;
        for (int i = 0; i < 8; i++)
            text += (char)d->pins[mwReading + i];
        return text;
    }
    // A voltmeter between two nodes, measuring in a mode, made by hand as
    // the dialog and the node numbering leave it.
    ObjListNode *voltmeter(int plus, int minus, int mode)
    {
        ObjListNode *d = PlaceDevice("Multimeter", 500, 300);
        d->s.zirovPrefix = 'R';
        d->pins[1] = (int16_t)plus;
        d->pins[4] = (int16_t)minus;
        d->pins[mwMode] = (int16_t)mode;
        return d;
    }
};

// An operating point of V(3) = 2.5 and V(5) = 1 with the branch current of
// v1, and a transient of a 1 V sine of 1 kHz on 2 V at node 3 over one period.
std::vector<RawPlot> meterResults()
{
    RawPlot op{"Operating Point",
               false,
               {{"V(3)", "voltage", ""}, {"V(5)", "voltage", ""}, {"v1#branch", "current", ""}},
               {{2.5, 1.0, -1e-3}},
               {}};
    RawPlot tran{
        "Transient Analysis", false, {{"time", "time", ""}, {"V(3)", "voltage", ""}}, {}, {}};
    for (int k = 0; k <= 200; k++) {
        double t = 1e-3 * k / 200;
        tran.values.push_back({t, 2 + std::sin(2 * M_PI * 1000 * t)});
    }
    return {tran, op};
}

} // namespace

TEST_F(Meters, TheDialogMakesAVoltmeterOrAnAmmeter)
{
    select(meter);
    Script({
        [](HWND dialog) {
            EXPECT_EQ(Caption(dialog), "Multimeter");
            EXPECT_TRUE(Checked(dialog, kCurrent)) << "the library's meter is an ammeter";
            EXPECT_TRUE(Checked(dialog, kOp));
            EXPECT_EQ(Field(dialog, kResistance), "1.000m");
            Click(dialog, kDc);
            Click(dialog, kVoltage);
        },
        [](HWND dialog) {
            EXPECT_EQ(Field(dialog, kResistance), "1.000Meg");
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kResistance));
            Click(dialog, IDOK);
        },
    });
    int before = Circuit.Changes;
    EXPECT_EQ(BLD_EditMultiMeterDlgFunc(App.MainhWnd, 0, 0, 0, 0), IDOK);
    EXPECT_GT(Circuit.Changes, before);
    EXPECT_EQ(meter->s.zirovPrefix, 'R');
    EXPECT_STREQ(meter->s.desigPrefix, "R");
    EXPECT_STREQ(GetDeviceLabel(meter), "1.000Meg");
    EXPECT_EQ(zirov(meter), "%D %1 %4 %V");
    EXPECT_EQ(meter->pins[mwMode], 1);

    // The same kind and mode: only the resistance changes.
    Script({[](HWND dialog) {
        EXPECT_TRUE(Checked(dialog, kDc));
        Type(dialog, kResistance, "10Meg");
        Click(dialog, IDOK);
    }});
    BLD_EditMultiMeterDlgFunc(App.MainhWnd, 0, 0, 0, 0);
    EXPECT_STREQ(GetDeviceLabel(meter), "10.00Meg");
    EXPECT_EQ(zirov(meter), "%D %1 %4 %V");

    // An ammeter measuring AC: three netlist lines through its inner nodes.
    Script({
        [](HWND dialog) {
            Click(dialog, kCurrent);
            Click(dialog, kAc);
        },
        [](HWND dialog) { Click(dialog, IDOK); },
    });
    BLD_EditMultiMeterDlgFunc(App.MainhWnd, 0, 0, 0, 0);
    EXPECT_EQ(meter->s.zirovPrefix, 'V');
    EXPECT_EQ(meter->pins[mwMode], 2);
    SaveDeviceData(meter, nullptr, "V0m1", nullptr, nullptr, nullptr);
    for (int pin = 1; pin <= 4; pin++)
        meter->pins[pin] = (int16_t)(10 + pin);
    EXPECT_EQ(NetlistLine(meter).text, "R1V0m1 11 12 1.000m\nV0m1 12 13 DC 0\nR2V0m1 13 14 1E-6");
}

TEST_F(Meters, OkWithoutChangesLeavesAWholeMeterAsItWas)
{
    // A voltmeter whose label-value is written otherwise than the dialog
    // shows it.
    select(meter);
    Script({[](HWND dialog) {
        Click(dialog, kVoltage);
        Click(dialog, IDOK);
    }});
    BLD_EditMultiMeterDlgFunc(App.MainhWnd, 0, 0, 0, 0);
    SaveDeviceData(meter, "1MEG", nullptr, nullptr, nullptr, nullptr);
    int before = Circuit.Changes;
    Script({[](HWND dialog) { Click(dialog, IDOK); }});
    EXPECT_EQ(BLD_EditMultiMeterDlgFunc(App.MainhWnd, 0, 0, 0, 0), IDOK);
    EXPECT_STREQ(GetDeviceLabel(meter), "1MEG");
    EXPECT_EQ(Circuit.Changes, before);
    // A meter as the library places it, without its template, is made whole
    // all the same.
    ObjListNode *placed = PlaceDevice("Multimeter", 500, 300);
    select(placed);
    Script({[](HWND dialog) { Click(dialog, IDOK); }});
    BLD_EditMultiMeterDlgFunc(App.MainhWnd, 0, 0, 0, 0);
    EXPECT_NE(zirov(placed), "");
}

// A resistance of 0 or less, one that does not fit a value and text that is
// no number are refused on the field and the dialog stays, the meter as it
// was.
TEST_F(Meters, AResistanceOfZeroOrOneThatIsNoValueIsRefused)
{
    const std::string notAbove = "Meter resistance must\rbe greater than 0 ohms.";
    const std::string doesNotFit = kDoesNotFit, noNumber = kNoNumber;
    const struct {
        const char *typed;
        const std::string &shown;
    } cases[] = {{"0", notAbove},      {"-1k", notAbove},   {"1e999", doesNotFit},
                 {"inf", doesNotFit},  {"nan", doesNotFit}, {"1e38k", doesNotFit},
                 {"4k7", noNumber},    {"abc", noNumber},   {"1meg5", noNumber},
                 {"10k ohm", noNumber}};
    select(meter);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        plat_clear_message_boxes();
        plat_answer_message_box("", IDOK);
        Script({
            [&](HWND dialog) {
                Type(dialog, kResistance, c.typed);
                Click(dialog, IDOK);
            },
            [](HWND dialog) {
                EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kResistance));
                Click(dialog, IDCANCEL);
            },
        });
        EXPECT_EQ(BLD_EditMultiMeterDlgFunc(App.MainhWnd, 0, 0, 0, 0), IDCANCEL);
        ASSERT_EQ(plat_message_boxes().size(), 1u);
        EXPECT_EQ(plat_message_boxes()[0].text, c.shown);
        EXPECT_EQ(meter->s.zirovPrefix, 'V') << "nothing changed";
        EXPECT_EQ(meter->s.zirovOffset, 0);
    }
}

TEST_F(Meters, ReadingsFromTheResultsLandInThePinWords)
{
    ObjListNode *toGround = voltmeter(3, Sheet.GndNode, 0);
    ASSERT_NE(Sheet.GndNode, 5);
    ObjListNode *between = voltmeter(3, 5, 0);
    ObjListNode *dc = voltmeter(3, Sheet.GndNode, 1);
    ObjListNode *rms = voltmeter(3, Sheet.GndNode, 2);
    ObjListNode *missing = voltmeter(3, 7, 0);                       // V(7) is not in the results
    SaveDeviceData(meter, nullptr, "v1", nullptr, nullptr, nullptr); // the library's ammeter
    // The results of the circuit with its meters, which take part in its
    // netlist.
    WriteRaw(meterResults());
    ASSERT_EQ(ShowResults(), 2);
    EXPECT_EQ(reading(toGround), " 2.500V ") << "V(3)";
    EXPECT_EQ(reading(between), " 1.500V ") << "V(3) - V(5)";
    EXPECT_EQ(reading(meter), "-1.000mA") << "v1#branch";
    EXPECT_EQ(reading(missing), "        ");
    EXPECT_NEAR(engToFloat(reading(dc).c_str()), 2.0, 2e-3) << reading(dc);
    EXPECT_NEAR(engToFloat(reading(rms).c_str()), 1 / std::sqrt(2.0), 2e-3) << reading(rms);
    EXPECT_EQ(reading(rms).substr(6), "mV");

    // A meter made another kind after the run reads nothing until the next.
    toGround->s.zirovPrefix = 'V';
    UpdateMultiMeters(toGround, 0);
    EXPECT_EQ(reading(toGround), "        ");
    // Checking a run's files, with no results shown, blanks every meter.
    DeletePlotWindows();
    ValidRawFile(0);
    EXPECT_EQ(reading(between), "        ");
}

TEST_F(Meters, WithResultsShownTheKindStaysAndTheModesFollowTheWindows)
{
    WriteRaw({meterResults()[1]}); // the operating point alone
    meter->pins[mwMode] = 1;
    ASSERT_EQ(ShowResults(), 1);
    select(meter);
    Script({[](HWND dialog) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kAc)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kDc)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kOp)));
        EXPECT_TRUE(Checked(dialog, kOp)) << "DC without a transient becomes OP";
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kVoltage)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kResistance)));
        Click(dialog, IDCANCEL);
    }});
    EXPECT_EQ(BLD_EditMultiMeterDlgFunc(App.MainhWnd, 0, 0, 0, 0), IDCANCEL);
    EXPECT_EQ(meter->pins[mwMode], 1) << "Cancel keeps the mode";
}
