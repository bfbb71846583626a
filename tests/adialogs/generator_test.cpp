// The signal generator's dialogs in the editor program: a generator placed
// as the library menu places it and edited through the menu command, its
// waveform changed, its AC source set, kept and refused.
#include "../app/appfix.h"
#include "dlginput.h"

#include "analog/analysis.h"
#include "analog/gendlg.h"
#include "app/app.h"
#include "model/devdata.h"
#include "model/ids.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/select.h"
#include "schematic/sheet.h"

#include <cstring>
#include <string>

namespace {

constexpr int kWave = 10507, kPulseButton = 10272, kFMButton = 10271;
constexpr int kAcSource = 10411, kAcMagnitude = 10412, kAcPhase = 10413;

class Generator : public StartedEditor {
protected:
    ObjListNode *gen = nullptr;
    void SetUp() override
    {
        StartedEditor::SetUp();
        gen = PlaceLikeMenu("Signal Gen~", 200, 150);
        ASSERT_NE(gen, nullptr);
        SelectObjects(gen);
        plat_clear_message_boxes();
    }
    void TearDown() override
    {
        plat_set_modal_hook(nullptr);
        StartedEditor::TearDown();
    }
    // Edit Signal Generator from the menu, the steps answering its dialogs.
    void edit(std::vector<std::function<void(HWND)>> steps)
    {
        Script(std::move(steps));
        SendMessage(App.MainhWnd, WM_COMMAND, cmdEditSignalGen, 0);
        Pump();
        plat_set_modal_hook(nullptr);
    }
    std::string zirov() const { return DeviceString(gen->s, gen->s.zirovOffset); }
    // Ticks the selection's AC Source box by a click, unless it is ticked.
    static void tickSource(HWND selection)
    {
        if (!Checked(selection, kAcSource)) Click(selection, kAcSource);
    }
    std::string label() const { return DeviceString(gen->s, gen->s.labelOffset); }
    bool endsWith(const std::string &text, const std::string &end) const
    {
        return text.size() >= end.size() &&
               text.compare(text.size() - end.size(), end.size(), end) == 0;
    }
};

} // namespace

// A change of waveform keeps the generator's AC source: the pulse page
// starts with the sine's AC magnitude, the template keeps its AC part, the
// selection shows Source ticked, and the symbol names the new waveform.
TEST_F(Generator, ChangingTheWaveformKeepsTheAcSourceAndNamesTheWaveform)
{
    ASSERT_EQ(label(), "sine");
    // As placed the generator is the source of an AC sweep, magnitude 1 and
    // phase 0, and its selection says so; OK there and on the page keeps it.
    ASSERT_EQ(zirov(), "%D %1 %2 DC 0 SIN(0 1 1k) AC 1 0");
    bool placedTicked = false;
    std::string placedMagnitude, placedPhase;
    edit({
        [](HWND sine) { Click(sine, kWave); },
        [&](HWND selection) {
            placedTicked = Checked(selection, kAcSource);
            placedMagnitude = Field(selection, kAcMagnitude);
            placedPhase = Field(selection, kAcPhase);
            Click(selection, IDOK);
        },
        [](HWND sine) { Click(sine, IDOK); },
    });
    EXPECT_TRUE(placedTicked);
    EXPECT_EQ(placedMagnitude, " 1.000V");
    EXPECT_EQ(placedPhase, "0");
    ASSERT_EQ(zirov(), "%D %1 %2 DC 0 SIN(0 1 1k) AC 1 0");

    std::string pulseCaption;
    edit({
        [](HWND sine) { Click(sine, kWave); },
        [](HWND selection) { Click(selection, kPulseButton); },
        [&](HWND pulse) {
            pulseCaption = Caption(pulse);
            Click(pulse, IDOK);
        },
    });
    EXPECT_EQ(pulseCaption, "Edit Pulse Data");
    EXPECT_EQ(gen->pins[seKind], skPulse);
    EXPECT_EQ(zirov(), "%D %1 %2 DC 0 PULSE(0 5 0 100n 100n 300n 1u) AC 1 0");
    EXPECT_EQ(label(), "pulse");

    bool ticked = false;
    std::string magnitude;
    edit({
        [](HWND pulse) { Click(pulse, kWave); },
        [&](HWND selection) {
            ticked = Checked(selection, kAcSource);
            magnitude = Field(selection, kAcMagnitude);
            Click(selection, IDCANCEL);
        },
        [](HWND pulse) { Click(pulse, IDCANCEL); },
    });
    EXPECT_TRUE(ticked);
    EXPECT_EQ(magnitude, " 1.000V");
    EXPECT_TRUE(plat_message_boxes().empty());

    // A label of the user's own stays whatever the waveform.
    SaveDeviceData(gen, "Vin", nullptr, nullptr, nullptr, nullptr);
    edit({
        [](HWND pulse) { Click(pulse, kWave); },
        [](HWND selection) { Click(selection, kFMButton); },
        [](HWND fm) { Click(fm, IDOK); },
    });
    EXPECT_EQ(gen->pins[seKind], skFM);
    EXPECT_EQ(label(), "Vin");
    EXPECT_TRUE(endsWith(zirov(), "SFFM(0 1 10k 5 1k) AC 1 0")) << zirov();
}

// The selection refuses an AC source it cannot take, on its field, saying
// what is wrong with what was typed, and stays: a ticked box without a
// magnitude or with 0 (OK does not take it as no AC source), a magnitude
// that is no number or does not fit a value, a phase that is no whole
// number of degrees, and one outside 0..360, too large for the field or
// negative (not taken as 0).
TEST_F(Generator, TheSelectionRefusesAnAcSourceItCannotTake)
{
    const std::string magnitudeError = "The AC magnitude must be\ra number other than 0.";
    const std::string noNumber = kNoNumber, doesNotFit = kDoesNotFit;
    const std::string phaseError = "The AC phase must\rbe from 0 to 360.";
    const std::string wholeError =
        "The AC phase is in whole degrees:\ra number without a point, as 90.";
    const struct {
        const char *magnitude, *phase;
        const std::string &shown;
        int field;
    } cases[] = {
        {"", "0", magnitudeError, kAcMagnitude},
        {"0", "0", magnitudeError, kAcMagnitude},
        {"-0.0m", "0", magnitudeError, kAcMagnitude},
        {"abc", "0", noNumber, kAcMagnitude},
        {"4k7", "0", noNumber, kAcMagnitude},
        {"Inf", "0", doesNotFit, kAcMagnitude},
        {"1e38k", "0", doesNotFit, kAcMagnitude},
        {"1", "361", phaseError, kAcPhase},
        {"1", "400", phaseError, kAcPhase},
        {"1", "99999", phaseError, kAcPhase},
        {"1", "4294967386", phaseError, kAcPhase},
        {"1", "-5", phaseError, kAcPhase},
        {"1", "1.5", wholeError, kAcPhase},
        {"1", "4k7", wholeError, kAcPhase},
        {"1", "1e2", wholeError, kAcPhase},
        {"1", "abc", wholeError, kAcPhase},
        // Both wrong: the phase is said first.
        {"4k7", "1.5", wholeError, kAcPhase},
    };
    const std::string before = zirov();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.magnitude) + " " + c.phase);
        plat_clear_message_boxes();
        plat_answer_message_box("", IDOK);
        bool stayed = false, focused = false;
        edit({
            [](HWND sine) { Click(sine, kWave); },
            [&](HWND selection) {
                tickSource(selection);
                Type(selection, kAcMagnitude, c.magnitude);
                Type(selection, kAcPhase, c.phase);
                Click(selection, IDOK);
            },
            [&](HWND selection) {
                stayed = Caption(selection) == "Edit Signal Generator";
                focused = GetFocus() == GetDlgItem(selection, c.field);
                Click(selection, IDCANCEL);
            },
            [](HWND sine) { Click(sine, IDCANCEL); },
        });
        ASSERT_EQ(plat_message_boxes().size(), 1u);
        EXPECT_EQ(plat_message_boxes()[0].text, c.shown);
        EXPECT_TRUE(stayed) << "the selection stays";
        EXPECT_TRUE(focused) << "on the field";
        EXPECT_EQ(zirov(), before);
    }
}

// Each field of a waveform page refuses text that is no number and a number
// that does not fit a value: its error shows on it, the page stays and the
// generator is as it was.
TEST_F(Generator, APageRefusesWhatIsNoValue)
{
    const std::string doesNotFit = kDoesNotFit, noNumber = kNoNumber;
    const std::string before = zirov();
    // Offset, peak, delay, frequency and damping of the sine page.
    const struct {
        int field;
        const char *typed;
        const std::string &shown;
    } cases[] = {
        {10258, "1e999", doesNotFit},   {10261, "1e39", doesNotFit},
        {10253, "nan", doesNotFit},     {10259, "-inf", doesNotFit},
        {10260, "1e38k", doesNotFit},   {10259, "400.0m1e999", noNumber},
        {10259, "0.4m1e999", noNumber}, {10261, "4k7", noNumber},
        {10258, "1V-", noNumber},       {10253, "1 mS", noNumber},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + c.typed);
        plat_clear_message_boxes();
        plat_answer_message_box("", IDOK);
        bool stayed = false, focused = false;
        edit({
            [&](HWND sine) {
                Type(sine, c.field, c.typed);
                Click(sine, IDOK);
            },
            [&](HWND sine) {
                stayed = Caption(sine) == "Edit Sine Wave Data";
                focused = GetFocus() == GetDlgItem(sine, c.field);
                Click(sine, IDCANCEL);
            },
        });
        ASSERT_EQ(plat_message_boxes().size(), 1u);
        EXPECT_EQ(plat_message_boxes()[0].text, c.shown);
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(focused);
        EXPECT_EQ(zirov(), before);
    }
}

// A page reads each field whole, with its unit: a frequency of 1e17 typed
// out in 18 characters stays 1e17, and a peak of 2.5kV is 2500.
TEST_F(Generator, APageReadsEachFieldWholeWithItsUnit)
{
    edit({[](HWND sine) {
        Type(sine, 10259, "100000000000000000"); // frequency
        Type(sine, 10261, "2.5kV");              // peak
        Click(sine, IDOK);
    }});
    EXPECT_TRUE(plat_message_boxes().empty());
    float values[kSignalValues];
    GetSignalValues(values, gen);
    EXPECT_EQ(values[1], 1e17f);
    EXPECT_EQ(values[3], 2500.0f);
}

// A magnitude confirmed in the selection, by OK or by the waveform button
// pressed with it, stays when the waveform changes: the new page starts
// from the generator with that magnitude, and its OK writes a template with
// the AC part.
TEST_F(Generator, AConfirmedMagnitudeOutlivesAChangeOfWaveform)
{
    std::string magnitude;
    edit({
        [](HWND sine) { Click(sine, kWave); },
        [](HWND selection) {
            tickSource(selection);
            Type(selection, kAcMagnitude, "3.3");
            Click(selection, IDOK);
        },
        [](HWND sine) { Click(sine, kWave); },
        [](HWND selection) { Click(selection, kFMButton); },
        [](HWND fm) { Click(fm, kWave); },
        [&](HWND selection) {
            magnitude = Field(selection, kAcMagnitude);
            Click(selection, IDCANCEL);
        },
        [](HWND fm) { Click(fm, IDOK); },
    });
    EXPECT_EQ(magnitude, " 3.300V");
    EXPECT_TRUE(endsWith(zirov(), "SFFM(0 1 10k 5 1k) AC 3.3 0")) << zirov();

    edit({
        [](HWND fm) { Click(fm, kWave); },
        [](HWND selection) {
            Type(selection, kAcMagnitude, "2.5");
            Click(selection, kPulseButton);
        },
        [](HWND pulse) { Click(pulse, kWave); },
        [&](HWND selection) {
            magnitude = Field(selection, kAcMagnitude);
            Click(selection, IDCANCEL);
        },
        [](HWND pulse) { Click(pulse, IDOK); },
    });
    EXPECT_EQ(magnitude, " 2.500V");
    EXPECT_TRUE(endsWith(zirov(), "PULSE(0 5 0 100n 100n 300n 1u) AC 2.5 0")) << zirov();
}

// From any page, a waveform button of the selection opens that waveform's
// page (Sine Wave... from the pulse or FM page of a sine generator opens
// the sine's); Cancel there, after an OK in the selection, leaves the
// generator and the circuit's change count as they were.
TEST_F(Generator, EveryWaveformButtonOpensItsPageAndCancelChangesNothing)
{
    constexpr int kSineButton = 10270, kPieceWiseButton = 10273, kExponentialButton = 10276;
    struct Case {
        int via, button;
        const char *caption;
    } cases[] = {
        {kPulseButton, kSineButton, "Edit Sine Wave Data"},
        {kFMButton, kSineButton, "Edit Sine Wave Data"},
        {kPulseButton, kFMButton, "Edit FM Signal Data"},
        {kFMButton, kPulseButton, "Edit Pulse Data"},
        {kFMButton, kPieceWiseButton, "Edit Piece-Wise Data"},
        {kPulseButton, kExponentialButton, "Edit Exponential Data"},
        {kPulseButton, kPulseButton, "Edit Pulse Data"},
    };
    const std::string before = zirov();
    int16_t pins[kPins];
    std::memcpy(pins, gen->pins, sizeof pins);
    const int32_t changes = Circuit.Changes;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        std::string caption;
        edit({
            [](HWND sine) { Click(sine, kWave); },
            [c](HWND selection) { Click(selection, c.via); },
            [](HWND page) { Click(page, kWave); },
            [](HWND selection) {
                tickSource(selection);
                Type(selection, kAcMagnitude, "2");
                Click(selection, IDOK);
            },
            [](HWND page) { Click(page, kWave); },
            [c](HWND selection) { Click(selection, c.button); },
            [&](HWND page) {
                caption = Caption(page);
                Click(page, IDCANCEL);
            },
        });
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(Circuit.Changes, changes);
        EXPECT_EQ(zirov(), before);
        EXPECT_EQ(std::memcmp(pins, gen->pins, sizeof pins), 0);
    }
}

// "Netlist..." of a page edits the generator's device data with the rest of
// the editing: its OK without a change counts none, and a later Cancel of
// the page takes its edit back, change count and all; only the final OK of
// an edit counts it.
TEST_F(Generator, NetlistEditsCountOnlyWithTheFinalOk)
{
    constexpr int kNetlist = 10407, kLabelField = 10173;
    // The title marks no change.
    ASSERT_EQ(Circuit.Changes, 0);
    auto marked = [] {
        char text[300] = "";
        GetWindowText(Sheet.MainWnd, text, sizeof text);
        return std::strchr(text, '*') != nullptr;
    };
    const std::string before = label();
    const int32_t changes = Circuit.Changes;
    // OK in the device data without a change, then OK of the page.
    edit({
        [](HWND page) { Click(page, kNetlist); },
        [](HWND data) { Click(data, IDOK); },
        [](HWND page) { Click(page, IDOK); },
    });
    EXPECT_EQ(Circuit.Changes, changes);
    EXPECT_FALSE(marked());
    // A new label, then Cancel of the page; then the same with OK.
    auto newLabel = [this](int pageButton) {
        edit({
            [](HWND page) { Click(page, kNetlist); },
            [](HWND data) {
                Type(data, kLabelField, "mine");
                Click(data, IDOK);
            },
            [pageButton](HWND page) { Click(page, pageButton); },
        });
    };
    newLabel(IDCANCEL);
    EXPECT_EQ(Circuit.Changes, changes);
    EXPECT_FALSE(marked());
    EXPECT_EQ(label(), before);
    newLabel(IDOK);
    EXPECT_GT(Circuit.Changes, changes);
    EXPECT_TRUE(marked());
    EXPECT_EQ(label(), "mine");
}
