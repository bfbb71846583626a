// Signal generator dialogs: the template each page writes, the AC part, the
// piece-wise linear points and their checks, the pulse symbol, and Cancel
// putting the generator back as it was, driven through the dialogs.
#include "adlgfix.h"

#include "analog/analysis.h"
#include "analog/gendlg.h"
#include "model/devdata.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/select.h"

#include <cstring>

namespace {

constexpr int kVolts = 10268, kAmps = 10269, kWave = 10507;
constexpr int kSineButton = 10270, kPulseButton = 10272;
constexpr int kAcSource = 10411, kAcMagnitude = 10412, kAcPhase = 10413;

class Generator : public DialogTest {
protected:
    ObjListNode *gen = nullptr;
    void SetUp() override
    {
        DialogTest::SetUp();
        gen = PutSelected("Signal Gen~", 100, 100, "V1", nullptr);
        ASSERT_NE(gen, nullptr);
    }
    // Makes the generator one of a kind with the page's defaults, an AC
    // magnitude and a phase, and the template the dialogs write for them.
    void makeKind(int kind, float magnitude, int phase)
    {
        float values[kSignalValues];
        LoadSignalDefaults(kind, values);
        values[0] = magnitude;
        SaveSignalValues(values, gen);
        gen->pins[seKind] = (int16_t)kind;
        gen->pins[seUnit] = 'V';
        gen->pins[sePhase] = (int16_t)phase;
        // Without a waveform the template stays the library's, with the AC
        // part of the magnitude given.
        std::string text =
            kind ? SignalTemplate(kind, values) : DeviceString(gen->s, gen->s.zirovOffset);
        text = WithAcSource(text, magnitude, phase);
        SaveDeviceData(gen, nullptr, nullptr, nullptr, nullptr, text.c_str());
    }
    std::string zirov() const { return DeviceString(gen->s, gen->s.zirovOffset); }
    float value(int index) const
    {
        float values[kSignalValues];
        GetSignalValues(values, gen);
        return values[index];
    }
};

} // namespace

TEST_F(Generator, EachPageWritesItsTemplateWithTheAcPart)
{
    // The first field of each page starts at 0; typed again, it is an edit
    // that leaves the numbers as they were.
    struct Case {
        int kind;
        int firstField;
        const char *text;
    } cases[] = {
        {skSine, 10258, "%D %1 %2 DC 0 SIN(0 1 1k 0 0) AC 1 90"},
        {skFM, 10258, "%D %1 %2 DC 0 SFFM(0 1 10k 5 1k) AC 1 90"},
        {skPulse, 10252, "%D %1 %2 DC 0 PULSE(0 5 0 100n 100n 300n 1u) AC 1 90"},
        {skExponential, 10252, "%D %1 %2 DC 0 EXP(0 5 1u 700n 2u 300n) AC 1 90"},
        {skPieceWise, 10280,
         "%D %1 %2 DC 0 PWL( 0 0 1u 0 2u 1 3u 2 4u -500m 5u 500m 6u 0 7u 0) AC 1 90"},
    };
    for (const Case &c : cases) {
        makeKind(c.kind, 1, 90);
        SaveDeviceData(gen, nullptr, nullptr, nullptr, nullptr, "%D %1 %2 DC 0 AC 1 90");
        int before = Circuit.Changes;
        Script({[&](HWND page) {
            Type(page, c.firstField, "0");
            Click(page, IDOK);
        }});
        EditSignalGen();
        EXPECT_EQ(zirov(), c.text) << "kind " << c.kind;
        EXPECT_EQ(gen->pins[seKind], c.kind);
        EXPECT_GT(Circuit.Changes, before);
    }
    // Without an AC magnitude the template ends with the waveform.
    makeKind(skSine, 0, 90);
    SaveDeviceData(gen, nullptr, nullptr, nullptr, nullptr, "%D %1 %2 DC 0");
    Script({[](HWND page) {
        Type(page, 10258, "0");
        Click(page, IDOK);
    }});
    EditSignalGen();
    EXPECT_EQ(zirov(), "%D %1 %2 DC 0 SIN(0 1 1k 0 0)");
}

TEST_F(Generator, TheDialogsShowWhatTheGeneratorHoldsAndOkAloneKeepsIt)
{
    // As the library places it: a magnitude of 1 among its values, but no AC
    // part in its template, so the netlist has no AC source.
    makeKind(skSine, 1, 0);
    SaveDeviceData(gen, nullptr, nullptr, nullptr, nullptr, "%D %1 %2 DC 0 SIN(0 1 1k)");
    int16_t pins[kPins];
    std::memcpy(pins, gen->pins, sizeof pins);
    int changes = Circuit.Changes;
    Script({
        [](HWND page) { Click(page, kWave); },
        [](HWND selection) {
            EXPECT_FALSE(Checked(selection, kAcSource)) << "no AC source";
            Click(selection, IDOK);
        },
        [](HWND page) { Click(page, IDOK); },
    });
    EditSignalGen();
    EXPECT_EQ(zirov(), "%D %1 %2 DC 0 SIN(0 1 1k)") << "no AC part added, nothing rewritten";
    EXPECT_EQ(std::memcmp(pins, gen->pins, sizeof pins), 0);
    EXPECT_EQ(Circuit.Changes, changes) << "no change counted";

    // An AC part in the template: the selection shows it.
    SaveDeviceData(gen, nullptr, nullptr, nullptr, nullptr, "%D %1 %2 DC 0 SIN(0 1 1k) AC 2 45");
    std::string magnitude, phase;
    bool ticked = false;
    Script({
        [](HWND page) { Click(page, kWave); },
        [&](HWND selection) {
            ticked = Checked(selection, kAcSource);
            magnitude = Field(selection, kAcMagnitude);
            phase = Field(selection, kAcPhase);
            Click(selection, IDOK);
        },
        [](HWND page) { Click(page, IDOK); },
    });
    EditSignalGen();
    EXPECT_TRUE(ticked);
    EXPECT_EQ(magnitude, " 2.000V");
    EXPECT_EQ(phase, "45");
    EXPECT_EQ(zirov(), "%D %1 %2 DC 0 SIN(0 1 1k) AC 2 45");
    EXPECT_EQ(Circuit.Changes, changes);
}

TEST_F(Generator, TheAcPartIsCutAndWrittenAnew)
{
    EXPECT_EQ(WithAcSource("V1 1 2 SIN(0 1 1k) AC 2 45", 1, 90), "V1 1 2 SIN(0 1 1k) AC 1 90");
    EXPECT_EQ(WithAcSource("V1 1 2 SIN(0 1 1k) ac 2 45", 0, 90), "V1 1 2 SIN(0 1 1k)");
    // "AC" must follow a character that is no letter or digit, and a blank.
    EXPECT_EQ(WithAcSource("V1 1 2 MAC 1", 0, 0), "V1 1 2 MAC 1");
    EXPECT_EQ(WithAcSource("V1 1 2 DC 0", 2.5f, 180), "V1 1 2 DC 0 AC 2.5 180");
}

TEST_F(Generator, TheSelectionSetsTheAcSourceOfAPage)
{
    makeKind(skSine, 0, 0);
    Script({
        [](HWND page) { Click(page, kWave); },
        [](HWND selection) {
            EXPECT_EQ(Caption(selection), "Edit Signal Generator");
            EXPECT_FALSE(Checked(selection, kAcSource));
            Click(selection, kAcSource);
            Type(selection, kAcMagnitude, "2m");
            Type(selection, kAcPhase, "90");
            Click(selection, IDOK);
        },
        [](HWND page) {
            EXPECT_EQ(Caption(page), "Edit Sine Wave Data") << "the page stays";
            Click(page, IDOK);
        },
    });
    EditSignalGen();
    EXPECT_EQ(zirov(), "%D %1 %2 DC 0 SIN(0 1 1k 0 0) AC 2m 90");
    EXPECT_FLOAT_EQ(value(0), 2e-3f);
    EXPECT_EQ(gen->pins[sePhase], 90);
}

TEST_F(Generator, APhaseAbove360IsRefused)
{
    makeKind(skSine, 1, 0);
    plat_answer_message_box("AC phase", IDOK);
    Script({
        [](HWND page) { Click(page, kWave); },
        [](HWND selection) {
            Type(selection, kAcPhase, "400");
            Click(selection, IDOK);
        },
        [](HWND selection) {
            EXPECT_EQ(Caption(selection), "Edit Signal Generator") << "the selection stays";
            EXPECT_EQ(GetFocus(), GetDlgItem(selection, kAcPhase));
        },
    });
    EditSignalGen();
    EXPECT_EQ(ShownMessages(),
              std::vector<std::string>{"ERROR: The AC phase must\rbe from 0 to 360."});
    EXPECT_EQ(gen->pins[sePhase], 0);
}

TEST_F(Generator, AnotherPageStartsFromItsDefaultsAndCancelRestoresEveryPinWord)
{
    makeKind(skPulse, 1, 45);
    gen->pins[seRiseShape] = -5;
    gen->pins[seFallShape] = 5;
    int16_t before[kPins];
    std::memcpy(before, gen->pins, sizeof before);
    std::string amplitude, frequency;
    Script({
        [](HWND pulse) {
            EXPECT_EQ(Caption(pulse), "Edit Pulse Data");
            Click(pulse, kWave);
        },
        [](HWND selection) { Click(selection, kSineButton); },
        [&](HWND sine) {
            EXPECT_EQ(Caption(sine), "Edit Sine Wave Data");
            amplitude = Field(sine, 10261);
            frequency = Field(sine, 10259);
            Click(sine, IDCANCEL);
        },
    });
    EditSignalGen();
    EXPECT_EQ(amplitude, " 1.000V");
    EXPECT_EQ(frequency, " 1.000kHz");
    EXPECT_EQ(std::memcmp(before, gen->pins, sizeof before), 0) << "all 65 pin words as they were";
}

TEST_F(Generator, PieceWisePointsEndAtATimeOfZero)
{
    makeKind(skPieceWise, 0, 0);
    Script({[](HWND page) {
        const char *times[8] = {"0", "1u", "2u", "0", "5u", "6u", "7u", "8u"};
        const char *amplitudes[8] = {"0", "1", "1", "0", "3", "3", "3", "3"};
        for (int k = 1; k <= 8; k++) {
            Type(page, k == 1 ? 10280 : 10280 + k, times[k - 1]);
            Type(page, k == 1 ? 10281 : 10287 + k, amplitudes[k - 1]);
        }
        Click(page, IDOK);
    }});
    EditSignalGen();
    EXPECT_EQ(gen->pins[sePwlCount], 4) << "three points";
    EXPECT_FLOAT_EQ(value(1), 500e3f) << "1 / 2u";
    EXPECT_EQ(zirov(), "%D %1 %2 DC 0 PWL( 0 0 1u 1 2u 1)");
    for (int i = 8; i <= 17; i++)
        EXPECT_EQ(value(i), 0) << "dropped value " << i;
}

TEST_F(Generator, PieceWiseTimesOutOfOrderAreRefusedOnTheirField)
{
    makeKind(skPieceWise, 0, 0);
    int16_t before[kPins];
    std::memcpy(before, gen->pins, sizeof before);
    plat_answer_message_box("Invalid time value", IDOK);
    Script({
        [](HWND page) {
            Type(page, 10280, "0");
            Type(page, 10282, "2u");
            Type(page, 10283, "1u");
            Click(page, IDOK);
        },
        [](HWND page) {
            EXPECT_EQ(GetFocus(), GetDlgItem(page, 10283)) << "the third time";
            Click(page, IDCANCEL);
        },
    });
    EditSignalGen();
    ASSERT_EQ(ShownMessages().size(), 1u);
    EXPECT_EQ(ShownMessages()[0].rfind("ERROR: Invalid time value.", 0), 0u);
    EXPECT_EQ(std::memcmp(before, gen->pins, sizeof before), 0);
}

TEST_F(Generator, PieceWisePointsAndTheirLargestTime)
{
    struct Case {
        float times[8];
        int points, bad;
        float largest;
    } cases[] = {
        {{0, 1e-6f, 2e-6f, 0, 0, 0, 0, 0}, 3, 0, 2e-6f},
        {{0, 2e-6f, 1e-6f, 0, 0, 0, 0, 0}, -1, 3, 2e-6f},
        {{0, 1e-6f, 1e-6f, 3e-6f, 4e-6f, 5e-6f, 6e-6f, 7e-6f}, 8, 0, 7e-6f}, // equal times pass
        {{1e-6f, -1, 0, 0, 0, 0, 0, 0}, 1, 0, 1e-6f},                        // a negative time ends
        {{0, 0, 0, 0, 0, 0, 0, 0}, 8, 0, 0},
    };
    for (const Case &c : cases) {
        float values[kSignalValues] = {};
        for (int k = 1; k <= 8; k++)
            values[2 * k] = c.times[k - 1];
        int bad = 0;
        float largest = -1;
        EXPECT_EQ(PieceWisePoints(values, &bad, &largest), c.points);
        EXPECT_EQ(bad, c.bad);
        if (c.points >= 0) {
            EXPECT_FLOAT_EQ(largest, c.largest);
        }
    }
}

TEST_F(Generator, AllTimesZeroGiveNoFrequency)
{
    makeKind(skPieceWise, 0, 0);
    Script({[](HWND page) {
        for (int k = 1; k <= 8; k++)
            Type(page, k == 1 ? 10280 : 10280 + k, "0");
        Click(page, IDOK);
    }});
    EditSignalGen();
    EXPECT_EQ(gen->pins[sePwlCount], 9);
    EXPECT_EQ(value(1), 0) << "no division by a largest time of 0";
}

TEST_F(Generator, PulseShapeOfTheSymbol)
{
    struct Case {
        float rise, width, fall;
        int16_t up, down;
    } cases[] = {
        {1e-6f, 2e-6f, 1e-6f, -5, 5},
        {0, 1e-6f, 0, -10, 10},
        {1e-6f, 0, 0, 10, 10}, // all rise: the fall starts where the rise ends
        {0, 0, 0, -10, 10},    // nothing to divide by
        {1, 2, 2, -6, 2},
    };
    for (const Case &c : cases) {
        float values[kSignalValues] = {};
        values[5] = c.rise;
        values[7] = c.width;
        values[6] = c.fall;
        int16_t up = 99, down = 99;
        PulseShape(values, &up, &down);
        EXPECT_EQ(up, c.up) << c.rise << " " << c.width << " " << c.fall;
        EXPECT_EQ(down, c.down) << c.rise << " " << c.width << " " << c.fall;
    }
}

TEST_F(Generator, APulseWithoutAPeriodIsRefused)
{
    makeKind(skPulse, 0, 0);
    plat_answer_message_box("period", IDOK);
    Script({
        [](HWND page) {
            Type(page, 10254, "0");
            Click(page, IDOK);
        },
        [](HWND page) {
            EXPECT_EQ(GetFocus(), GetDlgItem(page, 10254));
            Type(page, 10254, "4u");
            Type(page, 10255, "1u");
            Type(page, 10257, "2u");
            Type(page, 10256, "1u");
            Click(page, IDOK);
        },
    });
    EditSignalGen();
    EXPECT_EQ(ShownMessages(),
              std::vector<std::string>{"ERROR: The period must be\rgreater than 0."});
    EXPECT_FLOAT_EQ(value(1), 250e3f);
    EXPECT_EQ(gen->pins[seRiseShape], -5);
    EXPECT_EQ(gen->pins[seFallShape], 5);
}

TEST_F(Generator, AmpsMakeACurrentSource)
{
    makeKind(skSine, 0, 0);
    Script({[](HWND page) {
        EXPECT_TRUE(Checked(page, kVolts));
        EXPECT_EQ(Field(page, 10258), " 0.000V");
        Click(page, kAmps);
        Click(page, IDOK);
    }});
    EditSignalGen();
    EXPECT_EQ(gen->pins[seUnit], 'A');
    EXPECT_EQ(gen->s.zirovPrefix, 'I');
    EXPECT_STREQ(gen->s.desigPrefix, "I");
}

TEST_F(Generator, AGeneratorWithoutAWaveformAsksForOne)
{
    makeKind(0, 0, 0);
    int selections = 0;
    Script({
        [&](HWND selection) {
            selections++;
            Click(selection, IDOK); // no waveform chosen: asked again
        },
        [&](HWND selection) {
            selections++;
            Click(selection, kPulseButton);
        },
        [](HWND pulse) {
            EXPECT_EQ(Caption(pulse), "Edit Pulse Data");
            Click(pulse, IDOK);
        },
    });
    EditSignalGen();
    EXPECT_EQ(selections, 2);
    EXPECT_EQ(gen->pins[seKind], skPulse);
    EXPECT_EQ(zirov(), "%D %1 %2 DC 0 PULSE(0 5 0 100n 100n 300n 1u)");

    // Cancel in the selection ends the editing of a generator without one.
    makeKind(0, 0, 0);
    int16_t before[kPins];
    std::memcpy(before, gen->pins, sizeof before);
    Script({[](HWND selection) { Click(selection, IDCANCEL); }});
    EditSignalGen();
    EXPECT_EQ(std::memcmp(before, gen->pins, sizeof before), 0);
}

TEST_F(Generator, OnlyASelectedGeneratorIsEdited)
{
    DeselectActiveItems();
    PutSelected("Resistor~", 200, 100, "R1", "1k");
    EditSignalGen();
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{"ERROR: SIGNAL GEN not selected"});
}
