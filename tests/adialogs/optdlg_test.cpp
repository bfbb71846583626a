// Options, analyses and value window dialogs: the options text built from
// the rows and boxes and read back, the analyses checked field by field,
// and what the dialogs store, driven through the dialogs.
#include "adlgfix.h"

#include "analog/analysis.h"
#include "analog/optdlg.h"
#include "analog/paramlist.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kBadMos3 = 10530, kKeepOpInfo = 10531;
constexpr int kGear = 10533, kTrapezoidal = 10534;

class Options : public DialogTest {
protected:
    std::vector<std::string> defaults() { return TableRows(6160, 6178); }
    static void set(std::vector<std::string> &rows, const char *key, const char *value)
    {
        for (std::string &r : rows)
            if (RowKey(r) == key) r = RowWithValue(r, value);
    }
    void store(const char *text)
    {
        std::free(Trailer.CircuitAnalysis.optionsText);
        Trailer.CircuitAnalysis.optionsText = text ? strdup(text) : nullptr;
    }
    // Selects a list row by its key and enters a value, as the user does.
    static void enter(HWND dialog, const char *key, const char *value)
    {
        std::vector<std::string> rows = Rows(dialog, kParamList);
        for (size_t i = 0; i < rows.size(); i++)
            if (RowKey(rows[i]) == key) {
                SendDlgItemMessage(dialog, kParamList, LB_SETCURSEL, i, 0);
                SendMessage(
                    dialog, WM_COMMAND, kParamList,
                    MAKELPARAM((WORD)(UINT_PTR)GetDlgItem(dialog, kParamList), LBN_SELCHANGE));
            }
        Type(dialog, kParamValue, value);
        SetFocus(GetDlgItem(dialog, kParamValue));
        SendMessage(dialog, WM_COMMAND, kParamEnter,
                    MAKELPARAM((WORD)(UINT_PTR)GetDlgItem(dialog, kParamEnter), BN_CLICKED));
    }
};

class Analyses : public DialogTest {
protected:
    AnalysisSettings a{};
    void SetUp() override
    {
        DialogTest::SetUp();
        PutPart("Signal Gen~", 100, 100, "V1", nullptr);
    }
    void dc(float start, float stop, float step)
    {
        SetAnalysisWord(a, afAnalyses, amDcSweep);
        SetAnalysisSource(a, afDcSource1, "v1");
        SetAnalysisValue(a, afDcStart1, start);
        SetAnalysisValue(a, afDcStop1, stop);
        SetAnalysisValue(a, afDcStep1, step);
    }
    void tran(float start, float stop, float step, float most)
    {
        SetAnalysisWord(a, afAnalyses, amTransient);
        SetAnalysisValue(a, afTranStart, start);
        SetAnalysisValue(a, afTranStop, stop);
        SetAnalysisValue(a, afTranStep, step);
        SetAnalysisValue(a, afTranMaxStep, most);
    }
    void ac(int points, float start, float stop)
    {
        SetAnalysisWord(a, afAnalyses, amAcSweep);
        SetAnalysisWord(a, afAcPoints, (int16_t)points);
        SetAnalysisValue(a, afAcStart, start);
        SetAnalysisValue(a, afAcStop, stop);
    }
    int problemField(bool primary = true, bool secondary = false)
    {
        return CheckAnalyses(a, primary, secondary).field;
    }
};

} // namespace

TEST_F(Options, RowsAtTheirDefaultsWriteNothing)
{
    bool none[kOptionFlags] = {};
    EXPECT_EQ(OptionsText(none, defaults()), "");
    bool gear[kOptionFlags] = {false, false, false, true};
    EXPECT_EQ(OptionsText(gear, defaults()), ".OPTIONS METHOD=GEAR\n");
}

TEST_F(Options, ANegativeValueKeepsItsSign)
{
    std::vector<std::string> rows = defaults();
    set(rows, "TEMP", "-40.00");
    bool none[kOptionFlags] = {};
    EXPECT_EQ(OptionsText(none, rows), ".OPTIONS TEMP=-40.00\n");
}

TEST_F(Options, LongTextsGoOnInNewOptionsLines)
{
    std::vector<std::string> rows = defaults();
    for (const char *key : {"ABSTOL", "CHGTOL", "GMIN", "ITL1", "ITL2", "ITL4", "RELTOL", "VNTOL"})
        set(rows, key, "2.000");
    bool all[kOptionFlags] = {true, true, true, false};
    EXPECT_EQ(OptionsText(all, rows),
              ".OPTIONS BADMOS3 KEEPOPINFO TRYTOCOMPACT ABSTOL=2.000 CHGTOL=2.000 \n"
              ".OPTIONS  GMIN=2.000 ITL1=2.000 ITL2=2.000 ITL4=2.000 RELTOL=2.000 VNTOL=2.000\n");
}

TEST_F(Options, StoringCountsAChangeOnlyWhenTheTextChanges)
{
    int before = Circuit.Changes;
    EXPECT_TRUE(StoreOptionsText(""));
    EXPECT_EQ(Circuit.Changes, before) << "none before, none after";
    EXPECT_TRUE(StoreOptionsText(".OPTIONS TEMP=50.00\n"));
    EXPECT_EQ(Circuit.Changes, before + 1);
    EXPECT_TRUE(StoreOptionsText(".OPTIONS TEMP=50.00\n"));
    EXPECT_EQ(Circuit.Changes, before + 1) << "the same text";
    EXPECT_TRUE(StoreOptionsText(""));
    EXPECT_EQ(Circuit.Changes, before + 2);
    EXPECT_EQ(Trailer.CircuitAnalysis.optionsText, nullptr);
}

TEST_F(Options, TheDialogReadsAndWritesTheStoredText)
{
    store(".OPTIONS badmos3 method=gear TEMP=-40 ABSTOL=1e-12\n.OPTIONS  reltol=1e-4\n");
    Script({[](HWND dialog) {
        EXPECT_EQ(Caption(dialog), "Zirov Option Variables");
        EXPECT_TRUE(Checked(dialog, kBadMos3));
        EXPECT_FALSE(Checked(dialog, kKeepOpInfo));
        EXPECT_TRUE(Checked(dialog, kGear)) << "method=gear in lower case";
        EXPECT_FALSE(Checked(dialog, kTrapezoidal));
        std::vector<std::string> rows = Rows(dialog, kParamList);
        ASSERT_EQ(rows.size(), 18u);
        EXPECT_EQ(rows[14], "TEMP:\tCircuit temperature in degrees C\t-40.00");
        EXPECT_EQ(rows[13], "RELTOL:\tRelative error tolerance\t100.0u");
        EXPECT_EQ(rows[0], "ABSTOL:\tAbsolute current error tolerance\t1.000p");
        Click(dialog, kKeepOpInfo);
        enter(dialog, "TNOM", "30");
        Click(dialog, IDOK);
    }});
    int before = Circuit.Changes;
    EXPECT_EQ(BLD_AnalogOptionsDlgFunc(nullptr, 0, 0, 0, 0), IDOK);
    EXPECT_STREQ(Trailer.CircuitAnalysis.optionsText,
                 ".OPTIONS BADMOS3 KEEPOPINFO METHOD=GEAR RELTOL=100.0u TEMP=-40.00 \n"
                 ".OPTIONS  TNOM=30.00\n");
    EXPECT_EQ(Circuit.Changes, before + 1);
}

TEST_F(Options, ALongStoredTextIsReadWhole)
{
    std::string text;
    for (int i = 0; i < 60; i++)
        text += std::string(".OPTIONS  GMINSTEPS=").append(std::to_string(i)) + " KEEPOPINFO\n";
    text += ".OPTIONS TEMP=85\n";
    store(text.c_str());
    Script({[](HWND dialog) {
        EXPECT_TRUE(Checked(dialog, kKeepOpInfo));
        EXPECT_EQ(RowValue(Rows(dialog, kParamList)[14]), "85.00")
            << "past the first 1024 characters";
        Click(dialog, IDOK);
    }});
    BLD_AnalogOptionsDlgFunc(nullptr, 0, 0, 0, 0);
    EXPECT_STREQ(Trailer.CircuitAnalysis.optionsText, ".OPTIONS KEEPOPINFO TEMP=85.00\n");
}

TEST_F(Options, CancelChangesNothing)
{
    store(".OPTIONS TEMP=50\n");
    Script({[](HWND dialog) {
        enter(dialog, "TEMP", "60");
        Click(dialog, IDCANCEL);
    }});
    int before = Circuit.Changes;
    EXPECT_EQ(BLD_AnalogOptionsDlgFunc(nullptr, 0, 0, 0, 0), IDCANCEL);
    EXPECT_STREQ(Trailer.CircuitAnalysis.optionsText, ".OPTIONS TEMP=50\n");
    EXPECT_EQ(Circuit.Changes, before);
}

TEST_F(Analyses, DcSweepsOfAtMost5000Points)
{
    dc(0, 10, 0.001f);
    EXPECT_EQ(problemField(), 10502) << "10000 points";
    dc(0, 10, 0.002f);
    EXPECT_EQ(problemField(), 0) << "exactly 5000 points";
    dc(0, 10, 20);
    EXPECT_EQ(problemField(), 10502) << "a step beyond the range";
    dc(5, 5, 1);
    EXPECT_EQ(problemField(), 10500);
    dc(0, 10, 1);
    EXPECT_EQ(problemField(false), 10496) << "no name";
    SetAnalysisSource(a, afDcSource1, "V9");
    AnalysisProblem p = CheckAnalyses(a, true, false);
    EXPECT_EQ(p.field, 10496);
    EXPECT_EQ(p.message, 5084);
    // The secondary row is checked only with a name.
    dc(0, 10, 1);
    SetAnalysisSource(a, afDcSource2, "V1");
    EXPECT_EQ(problemField(true, false), 0);
    EXPECT_EQ(problemField(true, true), 10501);
    SetAnalysisSource(a, afDcSource2, "X2");
    EXPECT_EQ(CheckAnalyses(a, true, true).message, 5084);
}

TEST_F(Analyses, AcAndTransientFields)
{
    ac(0, 10, 1e6f);
    EXPECT_EQ(problemField(), 10452) << "no points";
    ac(5001, 10, 1e6f);
    EXPECT_EQ(problemField(), 10452);
    ac(10, 0, 1e6f);
    EXPECT_EQ(problemField(), 10450);
    ac(10, 1e6f, 1e6f);
    EXPECT_EQ(problemField(), 10451);
    ac(5000, 1, 1e6f);
    EXPECT_EQ(problemField(), 0);

    tran(0, 1e-3f, 1e-6f, 2e-3f);
    EXPECT_EQ(problemField(), 10494) << "TMAX above the stop";
    tran(0, 1e-3f, 1e-6f, 1e-6f);
    EXPECT_EQ(problemField(), 0);
    tran(0, 1e-3f, 1e-6f, 1e-7f);
    EXPECT_EQ(problemField(), 10494) << "TMAX below the step";
    tran(-1e-3f, 1e-3f, 1e-6f, 1e-6f);
    EXPECT_EQ(problemField(), 10438);
    tran(0, 0, 1e-6f, 1e-6f);
    EXPECT_EQ(problemField(), 10439);
    tran(0, 1e-3f, 1e-8f, 1e-8f);
    EXPECT_EQ(problemField(), 10440) << "100000 points";

    // Disabled analyses are not looked at.
    ac(0, 0, 0);
    SetAnalysisWord(a, afAnalyses, 0);
    EXPECT_EQ(problemField(false), 0);
}

TEST_F(Analyses, TheDialogStoresTheFieldsAndClearsTheProbeCard)
{
    SetAnalysisWord(Trailer.CircuitAnalysis, afFlags, anProbeCard);
    SetAnalysisWord(Trailer.CircuitAnalysis, afAnalyses, amOperatingPoint);
    Trailer.CircuitAnalysis.optionsText = strdup(".OPTIONS TEMP=30\n");
    plat_answer_message_box("SOURCE NAME", IDOK);
    plat_answer_message_box("Test Points", IDOK);
    Script({
        [](HWND dialog) {
            EXPECT_EQ(Caption(dialog), "Analog Analyses");
            EXPECT_TRUE(Checked(dialog, 10414));
            Click(dialog, 10417); // DC
            Type(dialog, 10496, "VX");
            Type(dialog, 10498, "0");
            Type(dialog, 10500, "10");
            Type(dialog, 10502, "0.002");
            Click(dialog, 10495); // AC, with 0 points
            Type(dialog, 10450, "10Hz");
            Type(dialog, 10451, "1MegHz");
            Click(dialog, 10454);
            Click(dialog, IDOK);
        },
        [](HWND dialog) {
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 10496));
            Type(dialog, 10496, "v1");
            Click(dialog, IDOK);
        },
        [](HWND dialog) {
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 10452)) << "AC with 0 points";
            Type(dialog, 10452, "20");
            Click(dialog, IDOK);
        },
    });
    int before = Circuit.Changes;
    EXPECT_EQ(BLD_AnalogAnalysesDlgFunc(nullptr, 0, 0, 0, 0), IDOK);
    EXPECT_EQ(Circuit.Changes, before + 1);
    EXPECT_EQ(AnalysisWord(Trailer.CircuitAnalysis, afAnalyses),
              amOperatingPoint | amDcSweep | amAcSweep);
    EXPECT_EQ(AnalysisWord(Trailer.CircuitAnalysis, afFlags), 0) << "the .PROBE bit is cleared";
    EXPECT_EQ(AnalysisSource(Trailer.CircuitAnalysis, afDcSource1), "v1");
    EXPECT_FLOAT_EQ(AnalysisValue(Trailer.CircuitAnalysis, afDcStep1), 0.002f);
    EXPECT_EQ(AnalysisWord(Trailer.CircuitAnalysis, afAcPoints), 20);
    EXPECT_EQ(AnalysisWord(Trailer.CircuitAnalysis, afAcSweep), 1);
    EXPECT_FLOAT_EQ(AnalysisValue(Trailer.CircuitAnalysis, afAcStop), 1e6f);
    EXPECT_STREQ(Trailer.CircuitAnalysis.optionsText, ".OPTIONS TEMP=30\n") << "the options stay";
    EXPECT_EQ(ShownMessages().size(), 2u);
}

TEST_F(Analyses, OkWithoutEditsChangesNothing)
{
    SetAnalysisWord(Trailer.CircuitAnalysis, afFlags, anProbeCard | anUseInitialConditions);
    AnalysisSettings before = Trailer.CircuitAnalysis;
    Script({[](HWND dialog) {
        EXPECT_TRUE(Checked(dialog, 10511)) << "UIC";
        Click(dialog, IDOK);
    }});
    int changes = Circuit.Changes;
    EXPECT_EQ(BLD_AnalogAnalysesDlgFunc(nullptr, 0, 0, 0, 0), IDOK);
    EXPECT_EQ(Circuit.Changes, changes);
    EXPECT_EQ(std::memcmp(Trailer.CircuitAnalysis.image, before.image, sizeof before.image), 0)
        << "the .PROBE request stays";
}

TEST_F(Analyses, ARefusalSaysWhichFieldAndWhy)
{
    // A transient of 10 s with a step of 1n (far more than 5000 points),
    // then a maximum step below the step.
    plat_answer_message_box("Step Time must", IDOK);
    plat_answer_message_box("Max. Step must", IDOK);
    Script({
        [](HWND dialog) {
            Click(dialog, 10420);
            Type(dialog, 10438, "0");
            Type(dialog, 10439, "10");
            Type(dialog, 10440, "1n");
            Type(dialog, 10494, "1n");
            Click(dialog, IDOK);
        },
        [](HWND dialog) {
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 10440));
            Type(dialog, 10440, "10m");
            Click(dialog, IDOK);
        },
        [](HWND dialog) {
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 10494));
            Click(dialog, IDCANCEL);
        },
    });
    EXPECT_EQ(BLD_AnalogAnalysesDlgFunc(nullptr, 0, 0, 0, 0), IDCANCEL);
    EXPECT_EQ(ShownMessages(),
              (std::vector<std::string>{
                  "ERROR: Transient Analysis: the Step Time must be\rgreater than 0 and at most "
                  "Stop Time - Start Time,\rfor at most 5000 points.",
                  "ERROR: Transient Analysis: the Max. Step must be at\rleast the Step Time and "
                  "at most\rStop Time - Start Time."}));
}

TEST_F(Analyses, DefaultSetupShowsTheDefaultTransient)
{
    SetFrequency(Circuit.ObjListHead->next, 1000);
    Script({
        [](HWND dialog) { Click(dialog, 10151); },
        [](HWND dialog) {
            EXPECT_TRUE(Checked(dialog, 10420));
            EXPECT_TRUE(Checked(dialog, 10414));
            EXPECT_EQ(Field(dialog, 10440), " 25.00uS");
            EXPECT_EQ(Field(dialog, 10439), " 5.000mS");
            Click(dialog, IDCANCEL);
        },
    });
    EXPECT_EQ(BLD_AnalogAnalysesDlgFunc(nullptr, 0, 0, 0, 0), IDCANCEL);
    EXPECT_EQ(AnalysisWord(Trailer.CircuitAnalysis, afAnalyses), 0) << "nothing stored on Cancel";
}

TEST_F(Analyses, TheValueWindowChoosesWhatReadoutsShow)
{
    struct Case {
        int button;
        int16_t value;
    } cases[] = {{10570, 1}, {10571, 2}, {10572, 0}};
    for (const Case &c : cases) {
        Script({
            [](HWND dialog) { Click(dialog, 10569); },
            [&](HWND value) {
                EXPECT_EQ(Caption(value), "Value Window");
                Click(value, c.button);
                Click(value, IDOK);
            },
            [](HWND dialog) { Click(dialog, IDCANCEL); },
        });
        BLD_AnalogAnalysesDlgFunc(nullptr, 0, 0, 0, 0);
        EXPECT_EQ(AnalogDialogs.fOpDisplayValue, c.value);
    }
    Script({[](HWND value) {
        EXPECT_TRUE(Checked(value, 10572));
        Click(value, 10570);
        Click(value, IDCANCEL);
    }});
    BLD_ValueWindowDlgFunc(nullptr, 0, 0, 0, 0);
    EXPECT_EQ(AnalogDialogs.fOpDisplayValue, 0) << "Cancel keeps the choice";
}
