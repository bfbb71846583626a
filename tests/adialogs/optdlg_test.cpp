// Options, analyses and value window dialogs: the options text built from
// the rows and boxes and read back, the analyses checked field by field,
// and what the dialogs store, driven through the dialogs.
#include "adlgfix.h"

#include "analog/analysis.h"
#include "analog/netlist.h"
#include "analog/optdlg.h"
#include "analog/paramlist.h"
#include "model/fileio.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "plot/plotrec.h"
#include "plot/rawread.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Control numbers of the options dialog's boxes and buttons, as Checked and Click take them.
constexpr int kBadMos3 = 10530, kKeepOpInfo = 10531;
constexpr int kGear = 10533, kTrapezoidal = 10534;

// Fixture for the options text and its dialog. Tests either build a text from a vector of rows or
// put one in the trailer, run the dialog on it and compare what the trailer holds afterwards.
class Options : public DialogTest {
protected:
    // A fresh copy of the dialog's rows, ordered by key. Tests index the list by that order: 4 is
    // DEFL, 5 DEFW, 7 ITL1, 13 RELTOL, 14 TEMP.
    std::vector<std::string> defaults() { return TableRows(6160, 6178); }
    // Rewrites the value of the row with this key in place. A key that matches no row changes
    // nothing and reports nothing, so a misspelt key shows only in the test's later comparison.
    static void set(std::vector<std::string> &rows, const char *key, const char *value)
    {
        for (std::string &r : rows)
            if (RowKey(r) == key) r = RowWithValue(r, value);
    }
    // Puts a text in the trailer behind the dialog's back, without counting a change. Null leaves
    // the circuit without options.
    void store(const char *text)
    {
        // The trailer owns its text on the heap: the old one is freed first, and the new one must
        // be a strdup copy, not the caller's literal.
        std::free(Trailer.CircuitAnalysis.optionsText);
        Trailer.CircuitAnalysis.optionsText = text ? strdup(text) : nullptr;
    }
    // Selects a list row by its key and enters a value, as the user does.
    static void enter(HWND dialog, const char *key, const char *value)
    {
        std::vector<std::string> rows = Rows(dialog, kParamList);
        for (size_t i = 0; i < rows.size(); i++)
            if (RowKey(rows[i]) == key) {
                // LB_SETCURSEL does not notify the dialog by itself, so the LBN_SELCHANGE that a
                // user's click would cause is sent by hand after it.
                SendDlgItemMessage(dialog, kParamList, LB_SETCURSEL, i, 0);
                // The message is packed the 16-bit way: the control's number in wParam, the low
                // word of its handle and the notification code in lParam.
                SendMessage(
                    dialog, WM_COMMAND, kParamList,
                    MAKELPARAM((WORD)(UINT_PTR)GetDlgItem(dialog, kParamList), LBN_SELCHANGE));
            }
        Type(dialog, kParamValue, value);
        SetFocus(GetDlgItem(dialog, kParamValue));
        // The value is handed over through the Enter button's notification. It must come after the
        // selection and the typing, since it applies to the row selected at that moment.
        SendMessage(dialog, WM_COMMAND, kParamEnter,
                    MAKELPARAM((WORD)(UINT_PTR)GetDlgItem(dialog, kParamEnter), BN_CLICKED));
    }
};

// Fixture for the analyses. The helpers fill a record of the test's own, which CheckAnalyses
// judges without a dialog; the tests that open the dialog work on the trailer's record instead.
class Analyses : public DialogTest {
protected:
    // Starts zeroed for each test, so a field that no helper sets is 0.
    AnalysisSettings a{};
    void SetUp() override
    {
        DialogTest::SetUp();
        // Gives the circuit a source for the sweeps to name. V1 is found as "v1" too, while V9 and
        // X2 are not there.
        PutPart("Signal Gen~", 100, 100, "V1", nullptr);
    }
    // Enables the DC sweep alone, as the whole analyses word is overwritten, and fills the primary
    // row. The secondary row keeps what it had.
    void dc(float start, float stop, float step)
    {
        SetAnalysisWord(a, afAnalyses, amDcSweep);
        SetAnalysisSource(a, afDcSource1, "v1");
        SetAnalysisValue(a, afDcStart1, start);
        SetAnalysisValue(a, afDcStop1, stop);
        SetAnalysisValue(a, afDcStep1, step);
    }
    // Enables the transient alone. The arguments go start, stop, step, maximum step, unlike the
    // .TRAN card, which goes step, stop, start, maximum step.
    void tran(float start, float stop, float step, float most)
    {
        SetAnalysisWord(a, afAnalyses, amTransient);
        SetAnalysisValue(a, afTranStart, start);
        SetAnalysisValue(a, afTranStop, stop);
        SetAnalysisValue(a, afTranStep, step);
        SetAnalysisValue(a, afTranMaxStep, most);
    }
    // Enables the AC sweep alone and leaves the sweep type as it is, which is 0 in a fresh record,
    // the linear sweep.
    void ac(int points, float start, float stop)
    {
        SetAnalysisWord(a, afAnalyses, amAcSweep);
        SetAnalysisWord(a, afAcPoints, (int16_t)points);
        SetAnalysisValue(a, afAcStart, start);
        SetAnalysisValue(a, afAcStop, stop);
    }
    // The control number of the field that CheckAnalyses refuses, or 0 when it accepts the record.
    // The two flags tell whether the primary and the secondary DC source have a name.
    int problemField(bool primary = true, bool secondary = false)
    {
        return CheckAnalyses(a, primary, secondary).field;
    }
};

// The dialogs' cards run through the simulator the build made: a circuit
// with its results read back as the Run command reads them.
class DialogRun : public Options {
protected:
    // The circuit's file name decides the names of the files beside it: the run's netlist and
    // messages are read back below as RUN.NET and RUN.ERR. The model file is copied to the same
    // directory before any run.
    void SetUp() override
    {
        Options::SetUp();
        SetReplyPath(&Files.FileName, "RUN.CIR");
        OpenCircuitWindow();
        WriteText(dir + "/MODEL.DAT", ReadText(ShippedFile("MODEL.DAT")));
        ground = PutGround(500, 500);
    }
    // A DC source from a node to ground.
    ObjListNode *source(const char *desig, const char *volts)
    {
        // Parts may lie on top of each other at 0, 0, because Wire makes the connections by pin
        // number and not by position.
        ObjListNode *v = PutPart("DC Volts~", 0, 0, desig, volts);
        Wire(v, 2, ground, 1);
        return v;
    }
    // Runs the circuit and reads its plots; false when either failed.
    bool run(int plots)
    {
        // Expectations and not assertions, as a function that returns a value cannot use ASSERT.
        // The caller has to stop on false before it touches the plots.
        int result = RunCircuit();
        EXPECT_EQ(result, 1) << ReadText(dir + "/RUN.ERR");
        int read = ReadResults();
        EXPECT_EQ(read, plots);
        return result == 1 && read == plots;
    }
    // The card of the netlist that starts with the text, without its line
    // end (the options text's lines end with a line feed alone).
    std::string card(const char *start)
    {
        std::string text = ReadText(dir + "/RUN.NET");
        // The line feed before the text ties the match to the start of a line, so the netlist's
        // very first line is never found. The match minds case.
        size_t at = text.find(std::string("\n") + start);
        if (at == std::string::npos) return "";
        at += 1;
        // When no line end follows, the length comes out huge and substr cuts it at the end of the
        // text.
        return text.substr(at, text.find_first_of("\r\n", at) - at);
    }
    // Finds a plot by its exact name. A missing one is a failure that does not stop the test, so
    // callers check for null before they use the result.
    static const plot *plotNamed(const char *name)
    {
        for (const plot *p = Plots.tPlot; p; p = p->pl_next)
            if (std::strcmp(p->pl_name, name) == 0) return p;
        ADD_FAILURE() << "no plot " << name;
        return nullptr;
    }
    // Finds a vector whatever its case. A null plot is allowed and ends as a missing vector: a
    // failure noted and null returned.
    static const dvec *vec(const plot *p, const std::string &name)
    {
        for (const dvec *v = p ? p->pl_dvecs : nullptr; v; v = v->v_next)
            if (strcasecmp(v->v_name, name.c_str()) == 0) return v;
        ADD_FAILURE() << "no vector " << name;
        return nullptr;
    }
    ObjListNode *ground = nullptr;
};

} // namespace

TEST_F(DialogRun, DefaultMosSizesAreMicrometres)
{
    // A level-1 NMOS without L or W (KP 16m, VTO 2, LAMBDA 10m, RD = RS =
    // 0.5) with 4 V on its gate and 10 V on its drain, DEFW typed 50 and
    // DEFL at the dialog's 100: KP/2 * W/L = 4m, and
    // Id = 4m * (4 - 0.5 Id - 2)^2 * (1 + 10m * (10 - Id)) = 17.44406 mA by
    // hand (17.6 mA without RD and RS; 3.9 A for a width of 50 m).
    ObjListNode *drain = source("V1", "10"), *gate = source("V2", "4");
    // Pin 1 goes to the drain supply, pin 2 to the gate supply and pin 3 to ground, which leaves
    // the drain current as the current of V1.
    ObjListNode *m = PutPart("N-MOSFET 3T~", 0, 0, "M1", "NMOS1");
    Wire(drain, 1, m, 1);
    Wire(gate, 1, m, 2);
    Wire(m, 3, ground, 1);
    Script({[](HWND dialog) {
        enter(dialog, "DEFW", "50");
        EXPECT_EQ(RowValue(Rows(dialog, kParamList)[5]), "50.00");
        Click(dialog, IDOK);
    }});
    ASSERT_EQ(BLD_AnalogOptionsDlgFunc(nullptr, 0, 0, 0, 0), IDOK);
    // The row counts in micrometres and the card in metres, hence the u: 50.00u is 50e-6 m. DEFL
    // stays at its default and is not written, so the simulator's own length enters the result.
    EXPECT_STREQ(Trailer.CircuitAnalysis.optionsText, ".OPTIONS DEFW=50.00u\n");
    SetAnalysisWord(Trailer.CircuitAnalysis, afAnalyses, amOperatingPoint);
    ASSERT_TRUE(run(1));
    EXPECT_EQ(card(".OPTIONS"), ".OPTIONS DEFW=50.00u");
    const dvec *branch = vec(Plots.tPlot, "v1#branch");
    ASSERT_NE(branch, nullptr);
    // A source's branch current counts from its positive pin through the source, so one that
    // delivers current reads negative. The tolerance of 10 nA is far below the 0.16 mA that RD and
    // RS make.
    EXPECT_NEAR(-branch->v_realdata[0], 17.44406e-3, 0.01e-6);

    // The text read back shows the row in micrometres, and OK keeps it.
    Script({[](HWND dialog) {
        std::vector<std::string> rows = Rows(dialog, kParamList);
        EXPECT_EQ(rows[5], "DEFW:\tDefault MOSFET width in micrometers\t50.00");
        EXPECT_EQ(rows[4], "DEFL:\tDefault MOSFET length in micrometers\t100.0\t*");
        Click(dialog, IDOK);
    }});
    BLD_AnalogOptionsDlgFunc(nullptr, 0, 0, 0, 0);
    EXPECT_STREQ(Trailer.CircuitAnalysis.optionsText, ".OPTIONS DEFW=50.00u\n");
    // A card in metres of another writer shows the same width; a length in
    // metres without a scale shows as the micrometres it is.
    store(".OPTIONS DEFW=5e-5 DEFL=2\n");
    Script({[](HWND dialog) {
        std::vector<std::string> rows = Rows(dialog, kParamList);
        // 5e-5 m is 50 micrometres, and 2 m is 2e6 micrometres, shown as 2.000Meg.
        EXPECT_EQ(RowValue(rows[5]), "50.00");
        EXPECT_EQ(RowValue(rows[4]), "2.000Meg");
        Click(dialog, IDOK);
    }});
    BLD_AnalogOptionsDlgFunc(nullptr, 0, 0, 0, 0);
    // The words come out in the order of the rows, DEFL before DEFW, and not in that of the text
    // read. 2.000Meg micrometres are written as 2.000 without a scale, the same 2 m.
    EXPECT_STREQ(Trailer.CircuitAnalysis.optionsText, ".OPTIONS DEFL=2.000 DEFW=50.00u\n");
}

TEST_F(DialogRun, OptionsArriveWithEveryDigit)
{
    // A 1k resistor of temperature coefficient 1 per degree from 27: at
    // 27.125 degrees it is 1125 ohms and carries 1/1125 A from 1 V
    // (888.89 uA; 27.12 would give 892.86 uA).
    ObjListNode *v = source("V1", "1");
    // The template ends in the model name RT, which gives the resistor its temperature
    // coefficient. R2 is not wired; its template is the .MODEL line itself and so brings RT into
    // the netlist.
    ObjListNode *r = PutPart("Resistor~", 0, 0, "R1", "1k", "%D %1 %2 %V RT");
    PutPart("Resistor~", 0, 0, "R2", "model", ".MODEL RT R(TC1=1)");
    Wire(v, 1, r, 1);
    Wire(r, 2, ground, 1);
    Script({[](HWND dialog) {
        enter(dialog, "ITL1", "123456");
        enter(dialog, "TEMP", "27.125");
        std::vector<std::string> rows = Rows(dialog, kParamList);
        // Both values need more than the usual four digits: 123456 cut to four would be 123.5k,
        // and 27.125 would lose its last digit.
        EXPECT_EQ(RowValue(rows[7]), "123.456k");
        EXPECT_EQ(RowValue(rows[14]), "27.125");
        Click(dialog, IDOK);
    }});
    ASSERT_EQ(BLD_AnalogOptionsDlgFunc(nullptr, 0, 0, 0, 0), IDOK);
    EXPECT_STREQ(Trailer.CircuitAnalysis.optionsText, ".OPTIONS ITL1=123.456k TEMP=27.125\n");
    SetAnalysisWord(Trailer.CircuitAnalysis, afAnalyses, amOperatingPoint);
    ASSERT_TRUE(run(1));
    const dvec *branch = vec(Plots.tPlot, "v1#branch");
    ASSERT_NE(branch, nullptr);
    // The tolerance of 1 nA tells 27.125 degrees from 27.12, which lie about 4 uA apart here.
    EXPECT_NEAR(-branch->v_realdata[0], 1.0 / 1125, 1e-9);
}

TEST_F(DialogRun, AnAcSweepOfFourHundredHertzRunsItsPoints)
{
    // Linear, 41 points from 1.8430MEG to 1.8434MEG: 10 Hz apart.
    ObjListNode *gen = PutPart("Signal Gen~", 0, 0, "V1", nullptr);
    ObjListNode *r = PutPart("Resistor~", 0, 0, "R1", "1k");
    Wire(gen, 1, r, 1);
    Wire(gen, 2, ground, 1);
    Wire(r, 2, ground, 1);
    Script({[](HWND dialog) {
        // The first click enables the AC sweep, the second chooses the linear one, the LIN of the
        // card.
        Click(dialog, 10495);
        Click(dialog, 10453);
        Type(dialog, 10450, "1.8430MEG");
        Type(dialog, 10451, "1.8434MEG");
        Type(dialog, 10452, "41");
        Click(dialog, IDOK);
    }});
    ASSERT_EQ(BLD_AnalogAnalysesDlgFunc(nullptr, 0, 0, 0, 0), IDOK);
    ASSERT_TRUE(run(1));
    // Cut to four digits, both ends would read 1.843Meg and the sweep would have no width.
    EXPECT_EQ(card(".AC"), ".AC LIN 41 1.843Meg 1.8434Meg");
    const plot *ac = plotNamed("AC Analysis");
    ASSERT_NE(ac, nullptr);
    // The scale of an AC plot is the frequency. Its data are complex like the rest of the plot,
    // with the hertz in the real part.
    const dvec *f = ac->pl_scale;
    ASSERT_EQ(f->v_length, 41);
    EXPECT_NEAR(f->v_compdata[0].cx_real, 1.843e6, 1e-3);
    // 400 Hz over 40 intervals is 10 Hz, so the second point is 1.84301 MHz.
    EXPECT_NEAR(f->v_compdata[1].cx_real, 1.84301e6, 1e-3);
    EXPECT_NEAR(f->v_compdata[40].cx_real, 1.8434e6, 1e-3);

    // The dialog opened again shows what it stored.
    Script({[](HWND dialog) {
        // A field shows its value with a leading blank and its unit, which the entry did not have.
        EXPECT_EQ(Field(dialog, 10450), " 1.843MegHz");
        EXPECT_EQ(Field(dialog, 10451), " 1.8434MegHz");
        Click(dialog, IDCANCEL);
    }});
    BLD_AnalogAnalysesDlgFunc(nullptr, 0, 0, 0, 0);
}

TEST_F(DialogRun, ASourceDesignatedWithoutItsLetterIsSweptByItsCardName)
{
    // A DC source designated IN is written VIN; the sweep from 0 to 1.0005
    // in steps of 100.05m has 11 points, the last at 1.0005, across 1k.
    ObjListNode *in = source("IN", "0");
    ObjListNode *r = PutPart("Resistor~", 0, 0, "R1", "1k");
    Wire(in, 1, r, 1);
    Wire(r, 2, ground, 1);
    Script({[](HWND dialog) {
        Click(dialog, 10417);
        // The field takes the designator as it stands in the circuit; the V is put before it when
        // the card is written.
        Type(dialog, 10496, "IN");
        Type(dialog, 10498, "0");
        Type(dialog, 10500, "1.0005");
        Type(dialog, 10502, "100.05m");
        Click(dialog, IDOK);
    }});
    ASSERT_EQ(BLD_AnalogAnalysesDlgFunc(nullptr, 0, 0, 0, 0), IDOK);
    ASSERT_TRUE(run(1));
    EXPECT_EQ(card(".DC"), ".DC VIN 0 1.0005 100.05m");
    // pins[1] holds the node number of the source's first pin; the second is on the ground, node
    // 0.
    EXPECT_EQ(card("VIN "), "VIN " + std::to_string(in->pins[1]) + " 0 DC 0");
    const plot *dc = Plots.tPlot;
    const dvec *sweep = dc->pl_scale;
    // 1.0005 / 0.10005 is 10 steps, so 11 points. An end or a step cut to four digits would move
    // the last point or lose it.
    ASSERT_EQ(sweep->v_length, 11);
    EXPECT_NEAR(sweep->v_realdata[10], 1.0005, 1e-9);
    const dvec *current = vec(dc, "vin#branch");
    ASSERT_NE(current, nullptr);
    EXPECT_NEAR(-current->v_realdata[10], 1.0005e-3, 1e-9);
}

TEST_F(Analyses, AFieldLeftAsShownKeepsItsValue)
{
    // Only the transient's stop is edited: the AC stop of 1000.5 and the
    // DC step of 100.05m stay as stored, and the fields showed them whole.
    AnalysisSettings &a = Trailer.CircuitAnalysis;
    // The values go into the trailer's record, the one the dialog edits. Three analyses are
    // enabled together, so OK has to accept the fields of each.
    SetAnalysisWord(a, afAnalyses, amAcSweep | amTransient | amDcSweep);
    SetAnalysisSource(a, afDcSource1, "V1");
    SetAnalysisValue(a, afDcStop1, 1.0005f);
    SetAnalysisValue(a, afDcStep1, 0.10005f);
    SetAnalysisWord(a, afAcPoints, 10);
    SetAnalysisValue(a, afAcStart, 10);
    SetAnalysisValue(a, afAcStop, 1000.5f);
    SetAnalysisValue(a, afTranStop, 1e-3f);
    SetAnalysisValue(a, afTranStep, 1e-6f);
    SetAnalysisValue(a, afTranMaxStep, 1e-6f);
    // A value a field cannot show as such (not a number) stays as well.
    SetAnalysisValue(a, afDcStart2, NAN);
    Script({[](HWND dialog) {
        EXPECT_EQ(Field(dialog, 10451), " 1.0005kHz");
        EXPECT_EQ(Field(dialog, 10500), " 1.0005");
        EXPECT_EQ(Field(dialog, 10502), " 100.05m");
        Type(dialog, 10439, "2m");
        Click(dialog, IDOK);
    }});
    ASSERT_EQ(BLD_AnalogAnalysesDlgFunc(nullptr, 0, 0, 0, 0), IDOK);
    // Compared exactly and not within a tolerance: a field that was not edited must keep its
    // stored number, not one read back from the text shown.
    EXPECT_EQ(AnalysisValue(a, afAcStop), 1000.5f);
    EXPECT_EQ(AnalysisValue(a, afDcStop1), 1.0005f);
    EXPECT_EQ(AnalysisValue(a, afDcStep1), 0.10005f);
    // NaN is unequal even to itself, so an ordinary comparison could not tell that it stayed.
    EXPECT_TRUE(std::isnan(AnalysisValue(a, afDcStart2)));
    EXPECT_EQ(AnalysisValue(a, afTranStop), 2e-3f);
    // The cards carry them whole.
    SetReplyPath(&Files.FileName, "CIRCUIT.CIR");
    std::string text = NetlistText(nullptr);
    EXPECT_NE(text.find(".AC LIN 10 10 1.0005k\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(".DC V1 0 1.0005 100.05m\r\n"), std::string::npos) << text;
    // The card's order is step, stop, start, maximum step: the edited stop of 2m comes second and
    // the start never set is 0.
    EXPECT_NE(text.find(".TRAN 1u 2m 0 1u\r\n"), std::string::npos) << text;
}

TEST_F(Options, RowsAtTheirDefaultsWriteNothing)
{
    bool none[kOptionFlags] = {};
    EXPECT_EQ(OptionsText(none, defaults()), "");
    // The fourth flag is the Gear method. The trapezoidal method has no word on the card, as the
    // empty text for no flags shows.
    bool gear[kOptionFlags] = {false, false, false, true};
    EXPECT_EQ(OptionsText(gear, defaults()), ".OPTIONS METHOD=GEAR\n");
}

TEST_F(Options, ANegativeValueKeepsItsSign)
{
    std::vector<std::string> rows = defaults();
    set(rows, "TEMP", "-40.00");
    bool none[kOptionFlags] = {};
    // The row's text goes to the card as it is, with its sign and its trailing zeros.
    EXPECT_EQ(OptionsText(none, rows), ".OPTIONS TEMP=-40.00\n");
}

TEST_F(Options, LongTextsGoOnInNewOptionsLines)
{
    std::vector<std::string> rows = defaults();
    for (const char *key : {"ABSTOL", "CHGTOL", "GMIN", "ITL1", "ITL2", "ITL4", "RELTOL", "VNTOL"})
        set(rows, key, "2.000");
    // The first three flags are BADMOS3, KEEPOPINFO and TRYTOCOMPACT, written before the rows in
    // this order.
    bool all[kOptionFlags] = {true, true, true, false};
    // The break falls between two words. The full line keeps the blank before its line feed, and
    // the next one starts with .OPTIONS and two blanks; the last word has no blank after it.
    EXPECT_EQ(OptionsText(all, rows),
              ".OPTIONS BADMOS3 KEEPOPINFO TRYTOCOMPACT ABSTOL=2.000 CHGTOL=2.000 \n"
              ".OPTIONS  GMIN=2.000 ITL1=2.000 ITL2=2.000 ITL4=2.000 RELTOL=2.000 VNTOL=2.000\n");
}

TEST_F(Options, StoringCountsAChangeOnlyWhenTheTextChanges)
{
    int before = Circuit.Changes;
    // No text is held as null, and an empty text counts as equal to it.
    EXPECT_TRUE(StoreOptionsText(""));
    EXPECT_EQ(Circuit.Changes, before) << "none before, none after";
    EXPECT_TRUE(StoreOptionsText(".OPTIONS TEMP=50.00\n"));
    EXPECT_EQ(Circuit.Changes, before + 1);
    EXPECT_TRUE(StoreOptionsText(".OPTIONS TEMP=50.00\n"));
    EXPECT_EQ(Circuit.Changes, before + 1) << "the same text";
    EXPECT_TRUE(StoreOptionsText(""));
    EXPECT_EQ(Circuit.Changes, before + 2);
    // Clearing goes back to null and does not leave an empty string behind.
    EXPECT_EQ(Trailer.CircuitAnalysis.optionsText, nullptr);
}

TEST_F(Options, TheDialogReadsAndWritesTheStoredText)
{
    // Mixed case, exponents and a second line with two blanks: the reader must take what the
    // writer produces as well as cards written by hand.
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
        // The numbers are rewritten in the dialog's own form: 1e-4 becomes 100.0u and 1e-12
        // becomes 1.000p.
        EXPECT_EQ(rows[13], "RELTOL:\tRelative error tolerance\t100.0u");
        EXPECT_EQ(rows[0], "ABSTOL:\tAbsolute current error tolerance\t1.000p");
        Click(dialog, kKeepOpInfo);
        enter(dialog, "TNOM", "30");
        Click(dialog, IDOK);
    }});
    int before = Circuit.Changes;
    EXPECT_EQ(BLD_AnalogOptionsDlgFunc(nullptr, 0, 0, 0, 0), IDOK);
    // ABSTOL was in the text read but is not written again, since 1e-12 is the default. The rest
    // follows the order of the rows, RELTOL before TEMP.
    EXPECT_STREQ(Trailer.CircuitAnalysis.optionsText,
                 ".OPTIONS BADMOS3 KEEPOPINFO METHOD=GEAR RELTOL=100.0u TEMP=-40.00 \n"
                 ".OPTIONS  TNOM=30.00\n");
    // A box and a row were changed, but one OK counts as one change.
    EXPECT_EQ(Circuit.Changes, before + 1);
}

TEST_F(Options, ALongStoredTextIsReadWhole)
{
    std::string text;
    // Each line has 33 or 34 characters, 2030 in all, so the TEMP line that follows starts well
    // past 1024.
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
    // GMINSTEPS has neither a row nor a box and is dropped, and the repeated KEEPOPINFO is written
    // once.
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
    // The text keeps its own spelling, 50 and not 50.00: Cancel does not write it anew from the
    // rows.
    EXPECT_STREQ(Trailer.CircuitAnalysis.optionsText, ".OPTIONS TEMP=50\n");
    EXPECT_EQ(Circuit.Changes, before);
}

TEST_F(Analyses, DcSweepsOfAtMost5000Points)
{
    dc(0, 10, 0.001f);
    EXPECT_EQ(problemField(), 10502) << "10000 points";
    dc(0, 10, 0.002f);
    // The count is the range divided by the step: 10 / 0.002 is 5000, the largest allowed, while
    // 10 / 0.001 is 10000.
    EXPECT_EQ(problemField(), 0) << "exactly 5000 points";
    dc(0, 10, 20);
    EXPECT_EQ(problemField(), 10502) << "a step beyond the range";
    dc(5, 5, 1);
    // An empty range is refused at the stop field, before the step is looked at.
    EXPECT_EQ(problemField(), 10500);
    dc(0, 10, 1);
    // The flag decides and not the record, which still names v1.
    EXPECT_EQ(problemField(false), 10496) << "no name";
    SetAnalysisSource(a, afDcSource1, "V9");
    AnalysisProblem p = CheckAnalyses(a, true, false);
    EXPECT_EQ(p.field, 10496);
    EXPECT_EQ(p.message, 5084);
    // The secondary row is checked only with a name.
    dc(0, 10, 1);
    SetAnalysisSource(a, afDcSource2, "V1");
    EXPECT_EQ(problemField(true, false), 0);
    // V1 exists, but the secondary start and stop are both 0, so the refusal moves on to the
    // secondary stop.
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
    // With the refusals of 0 and 5001 above, this fixes the allowed range at 1 to 5000 points.
    EXPECT_EQ(problemField(), 0);

    tran(0, 1e-3f, 1e-6f, 2e-3f);
    EXPECT_EQ(problemField(), 10494) << "TMAX above the stop";
    tran(0, 1e-3f, 1e-6f, 1e-6f);
    // The maximum step may equal the step: 1e-3 / 1e-6 is 1000 points, and the bounds are the step
    // below and the stop less the start above.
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
    // Even the missing source name passes, because the DC sweep is not enabled.
    EXPECT_EQ(problemField(false), 0);
}

TEST_F(Analyses, TheDialogStoresTheFieldsAndClearsTheProbeCard)
{
    SetAnalysisWord(Trailer.CircuitAnalysis, afFlags, anProbeCard);
    SetAnalysisWord(Trailer.CircuitAnalysis, afAnalyses, amOperatingPoint);
    Trailer.CircuitAnalysis.optionsText = strdup(".OPTIONS TEMP=30\n");
    // The answers are set before the dialog opens, since each refusal shows a message box that has
    // to be answered while the dialog runs.
    plat_answer_message_box("SOURCE NAME", IDOK);
    plat_answer_message_box("Test Points", IDOK);
    // One function for each time the dialog waits for the user: a refused OK leaves it open with
    // the entries kept, and the next function goes on from there.
    Script({
        [](HWND dialog) {
            EXPECT_EQ(Caption(dialog), "Analog Analyses");
            EXPECT_TRUE(Checked(dialog, 10414));
            Click(dialog, 10417); // DC
            // No part is called VX. The AC points are wrong at the same time, but the DC fields
            // are checked first, so the source is refused first.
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
            // After a refusal the focus is on the field at fault.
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
    // Two refusals came before, yet only the OK that stored the fields counts.
    EXPECT_EQ(Circuit.Changes, before + 1);
    EXPECT_EQ(AnalysisWord(Trailer.CircuitAnalysis, afAnalyses),
              amOperatingPoint | amDcSweep | amAcSweep);
    EXPECT_EQ(AnalysisWord(Trailer.CircuitAnalysis, afFlags), 0) << "the .PROBE bit is cleared";
    // The name is stored as typed, in lower case, though the part is V1.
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
    // Compares the raw bytes of the record, so a field changed by merely being shown and read back
    // would be found, as would a cleared flag.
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
            // 10 s / 1n is 1e10 points. The step of 10m entered next gives 1000, which passes, and
            // leaves the maximum step of 1n below the step.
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
    // The whole texts are compared, in the order shown; their lines are parted by a carriage
    // return alone.
    EXPECT_EQ(ShownMessages(),
              (std::vector<std::string>{
                  "ERROR: Transient Analysis: the Step Time must be\rgreater than 0 and at most "
                  "Stop Time - Start Time,\rfor at most 5000 points.",
                  "ERROR: Transient Analysis: the Max. Step must be at\rleast the Step Time and "
                  "at most\rStop Time - Start Time."}));
}

TEST_F(Analyses, DefaultSetupShowsTheDefaultTransient)
{
    // The object after the list's head is the generator that SetUp placed. The default transient
    // follows from its frequency.
    SetFrequency(Circuit.ObjListHead->next, 1000);
    Script({
        [](HWND dialog) { Click(dialog, 10151); },
        [](HWND dialog) {
            EXPECT_TRUE(Checked(dialog, 10420));
            EXPECT_TRUE(Checked(dialog, 10414));
            // At 1 kHz a period is 1 ms: the step is a fortieth of it, 25 us, and the stop is five
            // periods, 5 ms, which makes 200 points.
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
        // The case for 0 comes last, so the Cancel check after the loop starts from 0.
        int16_t value;
    } cases[] = {{10570, 1}, {10571, 2}, {10572, 0}};
    for (const Case &c : cases) {
        // The value window opens above the analyses dialog, so the script goes in, chooses, and
        // comes back to close the outer dialog.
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
        // The outer dialog was cancelled, but the choice confirmed in the value window holds.
        EXPECT_EQ(AnalogDialogs.fOpDisplayValue, c.value);
    }
    // The same window opened directly, without the analyses dialog; it shows the last choice, and
    // another one is clicked before Cancel.
    Script({[](HWND value) {
        EXPECT_TRUE(Checked(value, 10572));
        Click(value, 10570);
        Click(value, IDCANCEL);
    }});
    BLD_ValueWindowDlgFunc(nullptr, 0, 0, 0, 0);
    EXPECT_EQ(AnalogDialogs.fOpDisplayValue, 0) << "Cancel keeps the choice";
}
