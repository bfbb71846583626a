// Tests of the netlist export: the fixture circuit against a netlist laid out
// by hand, the template commands and their faults, the analysis cards, the
// model and subcircuit blocks, and the questions Save Netlist asks.
#include "analogfix.h"

#include "analog/shellhooks.h"
#include "analog/analysis.h"
#include "analog/netlist.h"
#include "model/devdata.h"
#include "model/fileio.h"
#include "plat.h"
#include "schematic/nodenum.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace {

// Builds small circuits in memory, exports them and compares the result with expected netlist
// text, problem bits and message boxes. PutPart and Wire change the global circuit, FillPinToNode
// turns the wiring into node numbers in each device's pins array, and NetlistLine, NetlistText,
// WriteNetlist or SaveNetlist read those numbers back as cards. The tests share global state: the
// file names in Files, the analysis settings in Trailer, the AnalogShell hooks and the queue of
// message box answers. An answer therefore has to be queued before the call that asks, and a test
// that builds a second circuit disposes of the first.
const char *const kModels = "* test model library\r\n"
                            "*   small-signal switching diode  \r\n"
                            ".MODEL D1N4148 D (IS=2.5N N=1.8 RS=0.5)   \r\n"
                            "+ CJO=4P TT=5N  \r\n"
                            ".MODEL D1N4001 D (IS=10N)\r\n";

// Adds a model library, a ready-made circuit and line-wise reading of CIRCUIT.NET to the common
// analog fixture. A test that needs the diode circuit has to call BuildDiodeCircuit itself,
// because SetUp leaves the sheet without it.
class NetlistTest : public AnalogTest {
protected:
    void SetUp() override
    {
        // The override replaces the base version, so it has to be called by hand, and first: the
        // lines after it write into dir and set a path in Files.
        AnalogTest::SetUp();
        // Paths relative to the scratch folder keep the header line fixed.
        SetReplyPath(&Files.FileName, "CIRCUIT.CIR");
        // The library's irregularities are used by ModelBlocks: blanks around the description and
        // at line ends have to be trimmed, and D1N4001 has no comment of its own, so the line
        // before it, a continuation of D1N4148, is taken as its description.
        WriteText(dir + "/MODEL.DAT", kModels);
    }

    // Two generators of 1 kHz and 50 Hz, a diode and a resistor in a loop
    // through ground: nodes 3 (V1 to the anode), 4 (cathode to R1) and 5 (R1
    // to V2); ground is node 2.
    void BuildDiodeCircuit()
    {
        // The 1k in the template is plain text for the card. The default analysis works from the
        // frequency that SetFrequency stores, so the two are given separately and have to agree.
        v1 = PutPart("Signal Gen~", 100, 200, "V1", "sine", "%D %1 %2 DC 0 SIN(0 1 1k)");
        SetFrequency(v1, 1000);
        v2 = PutPart("Signal Gen~", 400, 200, "V2", "sine", "%D %1 %2 DC 0 SIN(0 2 50)");
        SetFrequency(v2, 50);
        d1 = PutPart("Diode~", 200, 100, "D1", "1N4148");
        r1 = PutPart("Resistor~", 300, 100, "R1", "1k");
        ObjListNode *g = PutGround(250, 350);
        Wire(v1, 1, d1, 1);
        Wire(d1, 2, r1, 1);
        Wire(r1, 2, v2, 1);
        Wire(v1, 2, g, 1);
        Wire(v2, 2, g, 1);
        // Has to follow the last Wire call, since the pins get their node numbers here. Tests that
        // add wires and then look at pins call it again.
        FillPinToNode();
    }

    // The netlist's lines without their ends.
    std::vector<std::string> Lines()
    {
        // Splits at line feeds and drops one carriage return from each line's end, so a stray one
        // inside a card still shows up in a comparison. "A\r\n\r\nB\r\n" gives "A", "" and "B": an
        // empty line is kept, but the final line end adds none.
        std::vector<std::string> lines;
        std::string text = ReadText(dir + "/CIRCUIT.NET");
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            // Without a further line feed, end is npos. The length is then far too large and
            // substr cuts it at the end of the text, so an unterminated last line is kept whole.
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            start = end == std::string::npos ? text.size() : end + 1;
        }
        return lines;
    }

    // Compares whole lines, so a card commented out with '*' does not match its plain form. The
    // file is read again at each call, which lets a test write the netlist twice and check both
    // results.
    bool HasLine(const std::string &line)
    {
        for (const std::string &l : Lines())
            if (l == line) return true;
        return false;
    }

    // Null until BuildDiodeCircuit sets them. DisposeOfCircuit takes the devices away without
    // resetting these pointers, so they may be used again only after another build.
    ObjListNode *v1 = nullptr, *v2 = nullptr, *d1 = nullptr, *r1 = nullptr;
};

/* ---------------------------------------------------------------------------
 * The fixture circuit
 * ------------------------------------------------------------------------- */

TEST_F(NetlistTest, FixtureCircuitMatchesTheNetlistLaidOutByHand)
{
    BuildDiodeCircuit();
    // Options as the options dialog makes them: lines ended by a line feed
    // alone, a second line once the first has passed 65 characters.
    Trailer.CircuitAnalysis.optionsText =
        strdup(".OPTIONS TRYTOCOMPACT METHOD=GEAR ABSTOL=1.000n CHGTOL=100.0e-15 ITL4=20.00 \n"
               ".OPTIONS  TEMP=50.00\n");
    // Matched by a part of the message: other tests queue the same answer with just "No analysis".
    // Yes accepts the default analysis, which SaveNetlist then stores and writes.
    plat_answer_message_box("No analysis has been selected", IDYES);
    EXPECT_EQ(SaveNetlist(nullptr, 0), 1);
    EXPECT_EQ(ReadText(dir + "/CIRCUIT.NET"), ReadText(PKG_TEST_DIR "/golden/diode.net"));
    // The default analysis is stored in the circuit.
    EXPECT_EQ(AnalysisWord(Trailer.CircuitAnalysis, afAnalyses), amOperatingPoint | amTransient);
    // The slower generator decides: a 50 Hz period is 20 ms, and a fortieth of it is 0.5 ms. The
    // stop time is 200 such steps, 0.1 s or five periods.
    EXPECT_FLOAT_EQ(AnalysisValue(Trailer.CircuitAnalysis, afTranStep), 5e-4f);
    EXPECT_FLOAT_EQ(AnalysisValue(Trailer.CircuitAnalysis, afTranStop), 0.1f);
    ASSERT_EQ(ShownMessages().size(), 1u);
}

/* ---------------------------------------------------------------------------
 * Default analysis
 * ------------------------------------------------------------------------- */

TEST_F(NetlistTest, DefaultAnalysisFollowsTheSlowestGenerator)
{
    // The expected step is 1 / (40 * f) for the lowest positive frequency f: 50 Hz gives 5e-4 and
    // 1000 Hz gives 2.5e-5. Were a zero or negative frequency taken as the lowest, the division
    // would give an infinite or negative step. With no usable frequency the step is 1e-8.
    const struct {
        std::vector<float> hertz;
        float step;
    } cases[] = {
        {{1000, 50}, 5e-4f},
        {{}, 1e-8f},
        // Generators without a positive frequency time nothing.
        {{1000, 0}, 2.5e-5f},
        {{0, 1000, -5}, 2.5e-5f},
        {{0}, 1e-8f},
    };
    for (const auto &c : cases) {
        // Generators left from an earlier case would still count: the 50 Hz of the first would
        // hold the third at 5e-4 instead of 2.5e-5.
        DisposeOfCircuit();
        for (float f : c.hertz)
            SetFrequency(PutPart("Signal Gen~", 100, 100, "V1", "sine"), f);
        AnalysisSettings a{};
        // A marker value: the default analysis sets up the operating point and the transient, and
        // has to leave the AC settings as they were.
        SetAnalysisWord(a, afAcPoints, 11);
        GetDefaultAnalysis(&a);
        EXPECT_EQ(AnalysisWord(a, afAnalyses), 17);
        EXPECT_FLOAT_EQ(AnalysisValue(a, afTranStep), c.step);
        EXPECT_FLOAT_EQ(AnalysisValue(a, afTranMaxStep), c.step);
        EXPECT_FLOAT_EQ(AnalysisValue(a, afTranStop), 200 * c.step);
        EXPECT_EQ(AnalysisValue(a, afTranStart), 0);
        EXPECT_EQ(AnalysisWord(a, afAcPoints), 11);
    }
}

// A float is stored as two 16-bit halves, value i in entries 16 + 2i and 17 + 2i of the pins
// array. 1234.5 has the bits 0x449A5000, so entry 18 holds 0x5000 and entry 19 holds 0x449A.
TEST_F(NetlistTest, SignalValuesLiveInThePinTable)
{
    ObjListNode *g = PutPart("Signal Gen~", 100, 100, "V1", "sine");
    float values[kSignalValues] = {};
    values[1] = 1234.5f;
    values[19] = -2e-9f;
    SaveSignalValues(values, g);
    // Value 1 is entries 18 and 19, low word first.
    uint32_t bits;
    // memcpy takes the bit pattern as it is; a cast would convert the number to 1234 instead.
    std::memcpy(&bits, &values[1], 4);
    EXPECT_EQ((uint16_t)g->pins[18], bits & 0xFFFF);
    EXPECT_EQ((uint16_t)g->pins[19], bits >> 16);
    float back[kSignalValues];
    GetSignalValues(back, g);
    // Exact equality is right here, since the halves carry the bits unchanged and nothing is
    // rounded.
    EXPECT_EQ(back[1], 1234.5f);
    EXPECT_EQ(back[19], -2e-9f);
    // Value 19 fills entries 54 and 55, so this is the first entry after it and shows that the
    // save stopped there.
    EXPECT_EQ(g->pins[56], 0);
}

/* ---------------------------------------------------------------------------
 * Template commands
 * ------------------------------------------------------------------------- */

TEST_F(NetlistTest, TemplateCommandsAndTheirFaults)
{
    ObjListNode *g = PutGround(0, 100);
    // A bad command is replaced by a text quoting the template, and expansion goes on after it:
    // "%D %0 %2" still ends in node 4. Pin numbers run from 1 to 64, and a longer run of digits is
    // consumed whole, so just the "x" after it remains. %D puts the device's letter in front
    // unless the designation starts with it in either case: X1 becomes RX1, r1 stays. %S does the
    // same with X, and %M with the device's letter.
    const struct {
        const char *desig, *label, *tpl, *line;
        // The exact set of bits, not a subset. A fault counts only when the template uses the text
        // concerned: designation 1R is a problem with "%D %1" but not with "%V %1".
        int problems;
    } cases[] = {
        {"R1", "1k", "%D %1 %2 %V", "R1 3 4 1k", 0},
        {"R1", "1k", "%d %L %n", "R1 1k Resistor", 0},
        {"X1", "1k", "%D", "RX1", 0},
        {"r1", "1k", "%D", "r1", 0},
        {"R1", "1k", "%D %1 %Q", "R1 3 (INVALID % COMMAND IN: %D %1 %Q)", ddBadPin},
        {"R1", "1k", "%D %0 %2", "R1 (INVALID % COMMAND IN: %D %0 %2) 4", ddBadPin},
        {"R1", "1k", "%D %1 %", "R1 3 (INVALID % COMMAND IN: %D %1 %)", ddBadPin},
        {"R1", "1k", "%D %65", "R1 (INVALID % COMMAND IN: %D %65)", ddBadPin},
        {"R1", "1k", "%D %99999999999999999999 x",
         "R1 (INVALID % COMMAND IN: %D %99999999999999999999 x) x", ddBadPin},
        {"R1", "1k", "%D %64", "R1 0", 0},
        {"R1", "", "%D %1 %2 %V", "R1 3 4 (NO LABEL-VALUE FOR: Resistor)", ddNoLabel},
        {nullptr, "1k", "%D %1", "R(NO DESIGNATION) 3", ddBadDesignation},
        {"1R", "1k", "%D %1", "R(INVALID DESIGNATION) 3", ddBadDesignation},
        {"1R", "1k", "%V %1", "1k 3", 0},
        {"R1", "1k", "%D %P", "R1 (NO PACKAGE)", ddNoPackage},
        {"R1", "1k", "%D %B", "R1 (NO BUS DATA)", ddNoBusData},
        {"R1", "", "%D %P %B %L", "R1 (NO PACKAGE) (NO BUS DATA) (NO LABEL-VALUE FOR: Resistor)",
         ddNoPackage | ddNoBusData | ddNoLabel},
        {"R1", "OPAMP1", "%D %S", "R1 XOPAMP1", 0},
        {"R1", "xamp", "%D %S", "R1 xamp", 0},
        {"R1", "1N4148", "%D %M", "R1 R1N4148", 0},
        // The template's own line breaks (CR LF, LF or CR) make cards of
        // their own; a line break or control byte in a text it pulls in is
        // '_', so typed text adds no card.
        {"R1", "1k", "R1%D %1 %2 %V\r\n%D %2 3 DC 0\nR2%D 3 %1 1\r.PLOT V(%2)",
         "R1R1 3 4 1k\nR1 4 3 DC 0\nR2R1 3 3 1\n.PLOT V(4)", 0},
        {"R1", "1k\r\nV9 3 0 DC 5", "%D %1 %2 %V", "R1 3 4 1k__V9 3 0 DC 5", 0},
        {"R1\nV9", "1k", "%D %1 %2 %V", "R1_V9 3 4 1k", 0},
        {"R1", "1k", "%D %1 %2 %V\x01", "R1 3 4 1k\x01", 0},
        {"R1", "1\nk", "%D %Q\n%V", "R1 (INVALID % COMMAND IN: %D %Q_%V)\n1_k", ddBadPin},
    };
    for (const auto &c : cases) {
        ObjListNode *r = PutPart("Resistor~", 100, 100, c.desig, c.label, c.tpl);
        Wire(r, 1, g, 1);
        FillPinToNode();
        // The first pin is on ground's node; wire it elsewhere for the others.
        r->pins[1] = 3;
        // Fixed numbers replace the ones FillPinToNode worked out, so that the expected lines can
        // be written out in the table.
        r->pins[2] = 4;
        // Pin 64 goes on the ground node, whose number differs from 0 on the sheet but is written
        // as 0 in a card.
        r->pins[64] = Sheet.GndNode;
        DeviceLine line = NetlistLine(r);
        EXPECT_EQ(line.text, c.line) << c.tpl;
        EXPECT_EQ(line.problems, c.problems) << c.tpl;
        // Disposing takes the ground away with the resistor, so each case needs another one before
        // the next Wire call.
        DisposeOfCircuit();
        g = PutGround(0, 100);
    }
}

TEST_F(NetlistTest, ModelAndSubcircuitEntries)
{
    ObjListNode *q = PutPart("PNP~", 100, 100, "Q1", "2N3906");
    DeviceLine line = NetlistLine(q);
    // The entry is what the library search looks for: the device's letter followed by the label,
    // here Q and 2N3906.
    EXPECT_EQ(line.entries, std::vector<std::string>{"Q2N3906"});
    ObjListNode *x = PutPart("Resistor~", 100, 100, "U1", "OPAMP1", "%D %1 %2 %S");
    line = NetlistLine(x);
    // A subcircuit entry also carries the device's library name between the X and the colon,
    // because the subcircuit file is named after the device: SubcircuitBlocks finds a resistor's
    // in RESISTOR.SUB.
    EXPECT_EQ(line.entries, std::vector<std::string>{"XResistor~:XOPAMP1"});
}

TEST_F(NetlistTest, LinesWithoutTemplates)
{
    ObjListNode *g = PutGround(0, 100);
    ObjListNode *vcc = PutPart("+V~", 0, 0, "V9", "12");
    Wire(vcc, 1, g, 1);
    FillPinToNode();
    // A supply without a template gets a built-in card of name, node, 0 and DC value. Its pin is
    // on the ground node here, which gives the first 0.
    EXPECT_EQ(NetlistLine(vcc).text, "V9 0 0 DC 12");
    EXPECT_EQ(NetlistLine(vcc).problems, 0);
    vcc->pins[1] = 7;
    EXPECT_EQ(NetlistLine(vcc).text, "V9 7 0 DC 12");
    ObjListNode *r = PutPart("Resistor~", 0, 0, "R1", "1k", "");
    SaveDeviceData(r, nullptr, nullptr, nullptr, nullptr, "");
    // With the offset at zero the device has no template to expand. The line is then a comment
    // naming the device, so the file stays readable for the simulator, and the problem is reported
    // through its own bit.
    r->s.zirovOffset = 0;
    EXPECT_EQ(NetlistLine(r).text, "*(NO ZIROV DATA FOR: R1 1k)");
    EXPECT_EQ(NetlistLine(r).problems, ddNoTemplate);
}

TEST_F(NetlistTest, AcSourcesAreFoundInTheirLines)
{
    // AC counts as a word of its own, in either case, with a blank after it: "XAC 1" fails at the
    // front and a closing "AC" fails for want of the blank.
    const struct {
        const char *tpl;
        bool ac;
    } cases[] = {
        {"%D %1 %2 DC 0 SIN(0 1 1k) AC 1 90", true},
        {"%D %1 %2 AC 1", true},
        {"%D %1 %2 ac 1", true},
        {"%D %1 %2 DC 0 AC", false},
        {"%D %1 %2 DC 0 XAC 1", false},
        {"%D %1 %2 DC 1", false},
    };
    for (const auto &c : cases) {
        ObjListNode *v = PutPart("Signal Gen~", 0, 0, "V1", "sine", c.tpl);
        EXPECT_EQ(NetlistLine(v).acSource, c.ac) << c.tpl;
        // Only V and I cards are sources.
        ObjListNode *r = PutPart("Resistor~", 0, 0, "R1", "1k", c.tpl);
        EXPECT_FALSE(NetlistLine(r).acSource) << c.tpl;
    }
    // Of a template of several cards, the card that holds "AC " counts.
    ObjListNode *r = PutPart("Resistor~", 0, 0, "R1", "1k", "R%D %1 %2 1\nV%D %2 0 AC 1");
    // For R1 the cards are "RR1 ..." and "VR1 ... AC 1"; the second is a voltage source with AC.
    // In the template after it the AC stands on the R card and the V card has none, so no source
    // is found.
    EXPECT_TRUE(NetlistLine(r).acSource);
    r = PutPart("Resistor~", 0, 0, "R1", "1k", "V%D %1 %2 1\nR%D %2 0 AC 1");
    EXPECT_FALSE(NetlistLine(r).acSource);
}

/* ---------------------------------------------------------------------------
 * The whole file
 * ------------------------------------------------------------------------- */

TEST_F(NetlistTest, FaultyDevicesAreCommentedOutAndReported)
{
    BuildDiodeCircuit();
    // Null arguments leave a field as it is: just the template changes, and R1 keeps its
    // designation and label.
    SaveDeviceData(r1, nullptr, nullptr, nullptr, nullptr, "%D %1 %Q");
    SetAnalysisWord(Trailer.CircuitAnalysis, afAnalyses, amOperatingPoint);
    std::vector<ObjListNode *> selected;
    // A static variable can be used in the hook's lambda without a capture. It has to point at the
    // local vector before SaveNetlist runs the hook.
    static std::vector<ObjListNode *> *sink;
    sink = &selected;
    AnalogShell.selObjList = [](ObjListNode *d) { sink->push_back(d); };
    // Returns its arguments as text, so that the message box shows which problem bits and which
    // heading number the export passed on.
    AnalogShell.getDeviceErrors = [](int problems, int heading, int closing) {
        return std::string("problems ").append(std::to_string(problems)) + " under " +
               std::to_string(heading);
    };
    // 0 although the file was written: a netlist with a faulty device does not count as saved, and
    // the caller can tell it from a good one.
    EXPECT_EQ(SaveNetlist(nullptr, 0), 0);
    EXPECT_TRUE(HasLine("*R1 4 (INVALID % COMMAND IN: %D %1 %Q)"));
    EXPECT_TRUE(HasLine("D1 3 4 D1N4148"));
    EXPECT_EQ(selected, std::vector<ObjListNode *>{r1});
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{"WARNING: problems 32 under 5100"});
}

TEST_F(NetlistTest, CheckedProblemsAskBeforeWriting)
{
    BuildDiodeCircuit();
    SetAnalysisWord(Trailer.CircuitAnalysis, afAnalyses, amOperatingPoint);
    // Reports a missing label just for the exact arguments the export is expected to pass. Any
    // change in them would give 0 problems, no question and a failing test.
    AnalogShell.validCircuitData = [](int mask, int flags, int select) {
        return mask == ifNoNetlist && flags == 0x81 && select == 1 ? (int)ddNoLabel : 0;
    };
    AnalogShell.getDeviceErrors = [](int, int heading, int closing) {
        return std::to_string(heading) + "/" + std::to_string(closing);
    };
    // No answer is queued, so the box ends as cancelled and the export stops before it opens the
    // file.
    EXPECT_EQ(SaveNetlist(nullptr, 0), 0);
    EXPECT_FALSE(FileExists(dir + "/CIRCUIT.NET"));
    // The text is heading and closing from the hook above: 5099/5119 is the question before
    // writing, and 5100/0 the warning after it. Yes lets the file be written, but the problem
    // remains and the result is still 0.
    plat_answer_message_box("5099/5119", IDYES);
    EXPECT_EQ(SaveNetlist(nullptr, 0), 0);
    EXPECT_TRUE(FileExists(dir + "/CIRCUIT.NET"));
    EXPECT_EQ(ShownMessages().back(), "WARNING: 5100/0");
}

TEST_F(NetlistTest, AnalysisCards)
{
    BuildDiodeCircuit();
    AnalysisSettings &a = Trailer.CircuitAnalysis;
    SetAnalysisWord(a, afAnalyses, amOperatingPoint | amDcSweep | amAcSweep | amTransient);
    SetAnalysisWord(a, afFlags, anProbeCard | anUseInitialConditions);
    // Given in lower case on purpose: the source is found whatever its case, and the card is
    // written with the circuit's own name, V1.
    SetAnalysisSource(a, afDcSource1, "v1");
    SetAnalysisValue(a, afDcStart1, -1);
    SetAnalysisValue(a, afDcStop1, 2.5f);
    SetAnalysisValue(a, afDcStep1, 0.01f);
    SetAnalysisWord(a, afAcSweep, 1);
    SetAnalysisWord(a, afAcPoints, 20);
    SetAnalysisValue(a, afAcStart, 10);
    SetAnalysisValue(a, afAcStop, 1e6f);
    SetAnalysisValue(a, afTranStep, 1e-6f);
    SetAnalysisValue(a, afTranStop, 2e-3f);
    SetAnalysisValue(a, afTranStart, 0);
    SetAnalysisValue(a, afTranMaxStep, 1e-5f);
    // Neither generator has an AC part in its template, so the AC card is commented out while the
    // others are written as usual.
    EXPECT_EQ(WriteNetlist("CIRCUIT.NET"), ddNoAcSource);
    std::vector<std::string> lines = Lines();
    // The first five lines are the header and the four devices; the analysis part starts after
    // them. Its values are shortened with SPICE suffixes: 0.01 becomes 10m and 1e-5 becomes 10u.
    // 1e6 has to be 1Meg, since SPICE reads M as milli.
    std::vector<std::string> cards(lines.begin() + 5, lines.begin() + 14);
    EXPECT_EQ(cards, (std::vector<std::string>{
                         ".PROBE", "", "* Selected Circuit Analyses :", ".OP", ".DC V1 -1 2.5 10m",
                         "* No source specified for the following AC analysis",
                         "* .AC DEC 20 10 1Meg", ".TRAN 1u 2m 0 10u UIC", ""}));

    // An AC source; a DC sweep with a secondary source not in the circuit.
    SaveDeviceData(v1, nullptr, nullptr, nullptr, nullptr, "%D %1 %2 DC 0 AC 1");
    SetAnalysisSource(a, afDcSource2, "VX");
    SetAnalysisValue(a, afDcStart2, 0);
    SetAnalysisValue(a, afDcStop2, 5);
    SetAnalysisValue(a, afDcStep2, 1);
    SetAnalysisWord(a, afAcSweep, 2);
    SetAnalysisWord(a, afFlags, 0);
    // V1 now has an AC part, which clears the earlier problem. A single unknown source, VX, is
    // enough to comment out the whole DC card, V1 included.
    EXPECT_EQ(WriteNetlist("CIRCUIT.NET"), ddBadDcSource);
    lines = Lines();
    cards.assign(lines.begin() + 5, lines.begin() + 12);
    EXPECT_EQ(cards,
              (std::vector<std::string>{"", "* Selected Circuit Analyses :", ".OP",
                                        "* Invalid source specified for the following DC analysis",
                                        "* .DC V1 -1 2.5 10m VX 0 5 1", ".AC OCT 20 10 1Meg",
                                        ".TRAN 1u 2m 0 10u"}));
}

TEST_F(NetlistTest, IndependentSources)
{
    BuildDiodeCircuit();
    EXPECT_EQ(ExistingIndependentSource("v2"), v2);
    EXPECT_EQ(ExistingIndependentSource("V1"), v1);
    // D1 is in the circuit but is no voltage or current source, so it is treated like a name that
    // does not exist. Empty and null names give null too.
    EXPECT_EQ(ExistingIndependentSource("D1"), nullptr);
    EXPECT_EQ(ExistingIndependentSource(""), nullptr);
    EXPECT_EQ(ExistingIndependentSource(nullptr), nullptr);
    ObjListNode *i = PutPart("DC Amps~", 0, 0, "I1", "1m");
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(ExistingIndependentSource("i1"), i);
    EXPECT_STREQ(SweepString(0), "LIN");
    EXPECT_STREQ(SweepString(1), "DEC");
    EXPECT_STREQ(SweepString(2), "OCT");
    // An index outside the three kinds falls back to DEC.
    EXPECT_STREQ(SweepString(3), "DEC");
}

TEST_F(NetlistTest, ModelBlocks)
{
    BuildDiodeCircuit();
    SetAnalysisWord(Trailer.CircuitAnalysis, afAnalyses, amOperatingPoint);
    // A second diode of the same model, one whose name differs in case, and
    // one that the library does not hold.
    Wire(PutPart("Diode~", 0, 0, "D2", "1N4148"), 1, v1, 1);
    PutPart("Diode~", 0, 0, "D3", "1n4148");
    PutPart("Diode~", 0, 0, "D4", "1N4001");
    PutPart("Diode~", 0, 0, "D5", "BAT54");
    // Two models are missing but share one problem bit; the messages checked below tell them
    // apart.
    EXPECT_EQ(WriteNetlist("CIRCUIT.NET"), ddMissingModel);
    std::vector<std::string> lines = Lines();
    auto at = std::find(lines.begin(), lines.end(), "* Models/Subcircuits Used:");
    ASSERT_NE(at, lines.end());
    std::vector<std::string> models(at + 1, lines.end());
    // D1 and D2 use the same model and get one block. Names are compared with their case, so
    // D1n4148 is missing although D1N4148 exists. A found block starts with an empty line and a
    // comment joining the label and the trimmed description; a missing one leaves a single comment
    // in its place.
    EXPECT_EQ(
        models,
        (std::vector<std::string>{
            "", "*1N4148 small-signal switching diode", ".MODEL D1N4148 D (IS=2.5N N=1.8 RS=0.5)",
            "+ CJO=4P TT=5N", "*(.MODEL D1n4148 was not in the selected model file: MODEL.DAT)", "",
            "*1N4001 + CJO=4P TT=5N", ".MODEL D1N4001 D (IS=10N)",
            "*(.MODEL DBAT54 was not in the selected model file: MODEL.DAT)", ".END"}));
    EXPECT_EQ(ShownMessages(),
              (std::vector<std::string>{
                  "ERROR: The zirov model D1n4148 was not\rin the selected model library.",
                  "ERROR: The zirov model DBAT54 was not\rin the selected model library."}));
}

// Control bytes of the model library (a CR inside a card, an escape in a
// description, DEL) and of its path are written as '_', so that no library
// line or folder name makes a card of its own; a tab stays.
TEST_F(NetlistTest, ControlBytesOfTheModelLibraryStayOnTheirLine)
{
    BuildDiodeCircuit();
    SetAnalysisWord(Trailer.CircuitAnalysis, afAnalyses, amOperatingPoint);
    // A line feed is allowed in a POSIX folder name. Written as it is, it would end the comment
    // that quotes the path and leave "R98 3 0 1" as a resistor card.
    const std::string folder = "lib\nR98 3 0 1";
    std::filesystem::create_directory(dir + "/" + folder);
    WriteText(dir + "/" + folder + "/MODEL.DAT", "*\tfast diode \x1b[31m\r\n"
                                                 ".MODEL D1N4148 D (IS=2.5N)\rR99 3 0 1\r\n"
                                                 "+ CJO=4P\tTT=5N\x7f\r\n");
    SetReplyPath(&Files.ModelLib, (folder + "/MODEL.DAT").c_str());
    // Needed to get the path into the netlist at all: it is quoted in the comment about a model
    // that was not found.
    PutPart("Diode~", 0, 0, "D5", "BAT54");
    EXPECT_EQ(WriteNetlist("CIRCUIT.NET"), ddMissingModel);
    std::vector<std::string> lines = Lines();
    auto at = std::find(lines.begin(), lines.end(), "* Models/Subcircuits Used:");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(std::vector<std::string>(at + 1, lines.end()),
              (std::vector<std::string>{
                  "", "*1N4148 fast diode _[31m", ".MODEL D1N4148 D (IS=2.5N)_R99 3 0 1",
                  "+ CJO=4P\tTT=5N_",
                  "*(.MODEL DBAT54 was not in the selected model file: lib_R98 3 0 1/MODEL.DAT)",
                  ".END"}));
}

TEST_F(NetlistTest, SubcircuitBlocks)
{
    BuildDiodeCircuit();
    SetAnalysisWord(Trailer.CircuitAnalysis, afAnalyses, amOperatingPoint);
    // The first comment line is there to be left out, as the description is just the line directly
    // before .SUBCKT. The end line has odd case and blanks and must still close the block, or
    // XOTHER would be copied as well.
    WriteText(dir + "/RESISTOR.SUB",
              "* amplifiers\n* an amplifier\n.SUBCKT XAMP 1 2\n"
              "R1 1 2 1K\n.MODEL DX D\n  .ends   XAMP  \n.SUBCKT XOTHER 1\n");
    SaveDeviceData(r1, "AMP", nullptr, nullptr, nullptr, "X%D %1 %2 %S");
    PutPart("Resistor~", 0, 0, "R2", "NONE", "X%D %1 %2 %S");
    EXPECT_EQ(WriteNetlist("CIRCUIT.NET"), ddMissingSubcircuit);
    std::vector<std::string> lines = Lines();
    EXPECT_TRUE(HasLine("XR1 4 5 XAMP"));
    auto at = std::find(lines.begin(), lines.end(), "* Models/Subcircuits Used:");
    ASSERT_NE(at, lines.end());
    std::vector<std::string> blocks(at + 1, lines.end());
    // Skips the four lines of the D1N4148 block: the empty line, its comment, the .MODEL card and
    // the continuation.
    std::vector<std::string> amp(blocks.begin() + 4, blocks.end());
    // The .MODEL card inside the subcircuit belongs to it and does not end the block. Blanks are
    // trimmed at both ends of a line but kept within it, as ".ends   XAMP" shows.
    EXPECT_EQ(
        amp,
        (std::vector<std::string>{
            "", "*AMP an amplifier", ".SUBCKT XAMP 1 2", "R1 1 2 1K", ".MODEL DX D", ".ends   XAMP",
            "*(.MODEL XNONE was not in the selected model file: RESISTOR.SUB)", ".END"}));
}

TEST_F(NetlistTest, MissingLibraryAndFullModelList)
{
    BuildDiodeCircuit();
    SetAnalysisWord(Trailer.CircuitAnalysis, afAnalyses, amOperatingPoint);
    SetReplyPath(&Files.ModelLib, "NONE.DAT");
    // The question about the missing file is left unanswered, so there is no library. That is one
    // problem of its own, without a missing model reported for each device.
    EXPECT_EQ(WriteNetlist("CIRCUIT.NET"), ddNoLibrary);
    // Models named until the list is full.
    SetReplyPath(&Files.ModelLib, "MODEL.DAT");
    DisposeOfCircuit();
    BuildDiodeCircuit();
    // Labels of 16 characters make entries of 17 and a comma: after D1N4148
    // and its comma 54 fit, and the last two are refused.
    std::string label(16, 'A');
    // Two letters make the 56 labels distinct, as equal models would share an entry: i = 27 gives
    // "BB", i = 55 gives "DC". The list then holds 8 + 54 * 18 = 980 characters, and one more
    // entry would make 998.
    for (int i = 0; i < 56; i++) {
        label[0] = (char)('A' + i % 26);
        label[1] = (char)('A' + i / 26);
        PutPart("Diode~", 0, 0, "D9", label.c_str());
    }
    // Drops the box about NONE.DAT, so that the count and the first message below belong to this
    // export alone.
    plat_clear_message_boxes();
    // Masked, because the models that were accepted are not in the library and set a bit as well.
    EXPECT_EQ(WriteNetlist("CIRCUIT.NET") & ddTooManyModels, ddTooManyModels);
    EXPECT_EQ(ShownMessages().size(), 2u + 54); // and a missing model each
    // The refusals come first: the list is filled while the devices are written, before the
    // library is searched.
    EXPECT_EQ(ShownMessages().front(),
              "ERROR: The Number of models allowed in\rthe netlist has been exceeded.");
}

TEST_F(NetlistTest, DevicesLeftOut)
{
    BuildDiodeCircuit();
    SetAnalysisWord(Trailer.CircuitAnalysis, afAnalyses, amOperatingPoint);
    ObjListNode *deleted = PutPart("Resistor~", 0, 0, "R7", "1k");
    // Sets the flag directly, so the device stays in the list and the export itself has to pass
    // over it.
    deleted->flags |= ifDeleted;
    ObjListNode *hidden = PutPart("Resistor~", 0, 0, "R8", "1k");
    hidden->flags |= ifNoNetlist;
    ObjListNode *dot = PutPart("Resistor~", 0, 0, "R9", "1k", ".PLOT V(%1)");
    EXPECT_EQ(WriteNetlist("CIRCUIT.NET"), 0);
    std::vector<std::string> lines = Lines();
    EXPECT_EQ(lines[5], std::string(".PLOT V(").append(std::to_string(dot->pins[1])) + ")");
    for (const std::string &l : lines) {
        EXPECT_EQ(l.find("R7"), std::string::npos);
        EXPECT_EQ(l.find("R8"), std::string::npos);
    }
}

TEST_F(NetlistTest, CardsOfATemplateEachOnALine)
{
    BuildDiodeCircuit();
    SetAnalysisWord(Trailer.CircuitAnalysis, afAnalyses, amOperatingPoint);
    // The designation starts with V, so a plain %D makes a voltage source card without a second V,
    // while R1%D and R2%D turn it into the names of two resistors.
    ObjListNode *meter = PutPart("Multimeter", 0, 0, "V0m1", "1m",
                                 "R1%D %1 %2 %V\r\n%D %2 %3 DC 0\r\nR2%D %3 %4 1E-6");
    Wire(meter, 1, r1, 2);
    Wire(meter, 2, v2, 1);
    FillPinToNode();
    // Pins 3 and 4 are not wired. Their nodes are set after FillPinToNode, so that the numbering
    // cannot replace them.
    meter->pins[3] = 9;
    meter->pins[4] = Sheet.GndNode;
    EXPECT_EQ(WriteNetlist("CIRCUIT.NET"), 0);
    std::string in = std::to_string(meter->pins[1]), out = std::to_string(meter->pins[2]);
    EXPECT_TRUE(HasLine("R1V0m1 " + in + " " + out + " 1m"));
    EXPECT_TRUE(HasLine("V0m1 " + out + " 9 DC 0"));
    EXPECT_TRUE(HasLine("R2V0m1 9 0 1E-6"));
    // A faulty device's cards are each commented out.
    SaveDeviceData(meter, "", nullptr, nullptr, nullptr, nullptr);
    // Just the first card uses %V, yet the three are commented out together: the problem belongs
    // to the device, and part of a meter would leave nodes unconnected.
    EXPECT_EQ(WriteNetlist("CIRCUIT.NET"), ddNoLabel);
    EXPECT_TRUE(HasLine("*R1V0m1 " + in + " " + out + " (NO LABEL-VALUE FOR: Multimeter)"));
    EXPECT_TRUE(HasLine("*V0m1 " + out + " 9 DC 0"));
    EXPECT_TRUE(HasLine("*R2V0m1 9 0 1E-6"));
}

TEST_F(NetlistTest, OneSourceForEachSupplyNet)
{
    ObjListNode *g = PutGround(0, 300);
    ObjListNode *loads[3];
    ObjListNode *vcc[3];
    const char *values[] = {"5", "5.0V", "5"};
    for (int i = 0; i < 3; i++) {
        std::string n = std::to_string(i + 1);
        vcc[i] = PutPart("+V~", 100 * i, 0, ("V" + n).c_str(), values[i]);
        loads[i] = PutPart("Resistor~", 100 * i, 100, ("R" + n).c_str(), "1k");
        Wire(vcc[i], 1, loads[i], 1);
        Wire(loads[i], 2, g, 1);
    }
    SetAnalysisWord(Trailer.CircuitAnalysis, afAnalyses, amOperatingPoint);
    // Joined by their name VCC: one net, one source, the first in the list;
    // "5.0V" is the value 5 too.
    FillPinToNode();
    // No wire joins the supplies to each other; the shared name does. The checks that follow mean
    // nothing unless this holds, hence ASSERT.
    ASSERT_EQ(vcc[0]->pins[1], vcc[2]->pins[1]);
    std::string node = std::to_string(vcc[0]->pins[1]);
    // Starts at a value that is no set of problems, so a 0 afterwards was written by NetlistText.
    int problems = -1;
    std::string text = NetlistText(&problems);
    EXPECT_EQ(problems, 0);
    // The line ends on both sides make this a match of the whole line, so "*V1 ..." or a longer
    // value would not pass.
    EXPECT_NE(text.find("\r\nV1 " + node + " 0 DC 5\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find(" DC 5.0V"), std::string::npos) << text;
    EXPECT_TRUE(SupplyConflicts().empty());

    // Another value on the net: a problem naming the net and its values; the
    // supply of the other value is commented out.
    SaveDeviceData(vcc[1], "12", nullptr, nullptr, nullptr, nullptr);
    text = NetlistText(&problems);
    EXPECT_EQ(problems, ddSupplyConflict);
    EXPECT_NE(text.find("\r\nV1 " + node + " 0 DC 5\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n*V2 " + node + " 0 DC 12\r\n"), std::string::npos) << text;
    std::vector<SupplyConflict> conflicts = SupplyConflicts();
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].net, "VCC (node " + node + ")");
    // Each value is listed once, in the order of the supplies: the 5 of V3 repeats that of V1 and
    // adds nothing.
    EXPECT_EQ(conflicts[0].values, (std::vector<std::string>{"5", "12"}));

    // Named apart, each value has a net and a source of its own.
    SaveDeviceData(vcc[1], nullptr, nullptr, nullptr, "VDD;", nullptr);
    // The other name splits the net only once the nodes are numbered again; until then the pins
    // still hold the shared node.
    FillPinToNode();
    text = NetlistText(&problems);
    EXPECT_EQ(problems, 0) << text;
    EXPECT_NE(vcc[1]->pins[1], vcc[0]->pins[1]);
    EXPECT_NE(text.find(" " + std::to_string(vcc[1]->pins[1]) + " 0 DC 12\r\n"), std::string::npos)
        << text;
    EXPECT_TRUE(SupplyConflicts().empty());

    // Supplies wired to nothing stand on no net: each writes its line.
    PutPart("+V~", 500, 0, "V4", "3");
    PutPart("+V~", 600, 0, "V5", "9");
    FillPinToNode();
    text = NetlistText(&problems);
    EXPECT_EQ(problems, 0) << text;
    // Both have node 0 in their cards. Grouped by that number they would look like one net with
    // the values 3 and 9, and V5 would be commented out.
    EXPECT_NE(text.find("\r\nV4 0 0 DC 3\r\nV5 0 0 DC 9\r\n"), std::string::npos) << text;
    EXPECT_TRUE(SupplyConflicts().empty());
}

TEST_F(NetlistTest, NamesOfTheCardsAndOfWhatTheyStandFor)
{
    // The card's letter is added unless the designation starts with it in either case, and the
    // rest keeps its spelling: "in" becomes Vin. What has no leading letter gives an empty name.
    const struct {
        const char *lib, *desig, *tpl, *name;
    } cases[] = {
        {"Signal Gen~", "VS1", nullptr, "VS1"}, // the prefix not doubled
        {"Signal Gen~", "in", nullptr, "Vin"},
        {"Resistor~", "r7", nullptr, "r7"},
        {"DC Amps~", "1X", nullptr, ""}, // not a designation
        {"DC Amps~", "", nullptr, ""},
        {"DC Amps~", "IX", nullptr, "IX"},
        {"DC Volts~", "IX", nullptr, "VIX"},
        // A supply is a voltage source whatever its designation names.
        {"+V~", "CC", nullptr, "VCC"},
        {"+V~", "ix", nullptr, "Vix"},
        {"+V~", "V5", nullptr, "V5"},
        {"+V~", "v5", nullptr, "v5"},
        {"+V~", "CC", "%D %1 0 DC %V", "VCC"}, // a template of its own
    };
    for (const auto &c : cases) {
        ObjListNode *d = PutPart(c.lib, 0, 0, c.desig, "1", c.tpl);
        EXPECT_EQ(NetlistName(d), c.name) << c.lib << " " << c.desig;
        // The device's card starts with it.
        std::string card = NetlistLine(d).text;
        // A device without a valid designation has a fault text in place of a name, so there is
        // nothing to compare.
        if (*c.name) {
            EXPECT_EQ(card.substr(0, card.find(' ')), c.name) << card;
        }
    }
    // Every element letter: the supply's card is a V card with its value.
    for (char letter = 'A'; letter <= 'Z'; letter++) {
        std::string desig = std::string(1, letter) + "X";
        ObjListNode *d = PutPart("+V~", 0, 0, desig.c_str(), "-5");
        // Just V is left alone: "VX" stays, while "IX" becomes "VIX". Otherwise a supply
        // designated IX would be read as a current source.
        std::string name = letter == 'V' ? desig : "V" + desig;
        EXPECT_EQ(NetlistName(d), name);
        DeviceLine line = NetlistLine(d);
        EXPECT_EQ(line.text, name + " " + std::to_string(d->pins[1]) + " 0 DC -5");
        EXPECT_EQ(line.problems, 0);
    }
    // A supply without a designation has no name to write: its card is a
    // problem, as any card's without one.
    ObjListNode *nameless = PutPart("+V~", 0, 0, "", "5");
    EXPECT_EQ(NetlistName(nameless), "");
    EXPECT_EQ(NetlistLine(nameless).problems, ddBadDesignation);

    // Supplies of one net: the second, of the same value, is written as the
    // first's source and named by it; one of another value keeps its own.
    ObjListNode *vcc[3];
    const char *values[] = {"5", "5.0V", "12"};
    for (int i = 0; i < 3; i++) {
        std::string n = std::to_string(i + 1);
        vcc[i] = PutPart("+V~", 100 * i, 0, ("V" + n).c_str(), values[i]);
        // A supply counts for a net only when wired, so each gets a resistor of its own; the
        // shared name then joins the three.
        Wire(vcc[i], 1, PutPart("Resistor~", 100 * i, 100, ("R" + n).c_str(), "1k"), 1);
    }
    ObjListNode *unwired = PutPart("+V~", 500, 0, "V4", "5");
    FillPinToNode();
    ASSERT_EQ(vcc[0]->pins[1], vcc[2]->pins[1]);
    EXPECT_EQ(NetlistName(vcc[0]), "V1");
    EXPECT_EQ(NetlistName(vcc[1]), "V1");
    EXPECT_EQ(NetlistName(vcc[2]), "V3") << "commented out, a problem of its own";
    // It has the same value as V1 but no wire, so it is on no net and is not merged.
    EXPECT_EQ(NetlistName(unwired), "V4");
    // A sweep of the merged supply sweeps the net's source.
    SetAnalysisWord(Trailer.CircuitAnalysis, afAnalyses, amDcSweep);
    // Resolved in two steps: "v2" finds V2 whatever the case, and V2 is written as V1. A card
    // naming V2 would sweep a source that the netlist does not contain. The start value is left
    // unset and comes out as 0.
    SetAnalysisSource(Trailer.CircuitAnalysis, afDcSource1, "v2");
    SetAnalysisValue(Trailer.CircuitAnalysis, afDcStop1, 1);
    SetAnalysisValue(Trailer.CircuitAnalysis, afDcStep1, 1);
    std::string text = NetlistText();
    EXPECT_NE(text.find("\r\n.DC V1 0 1 1\r\n"), std::string::npos) << text;
}

TEST_F(NetlistTest, SaveNetlistQuestions)
{
    // No ground: nothing written.
    PutPart("Resistor~", 0, 0, "R1", "1k");
    EXPECT_EQ(SaveNetlist(nullptr, 0), 0);
    EXPECT_FALSE(FileExists(dir + "/CIRCUIT.NET"));
    // One message: the missing ground ends the export before the question about the analysis.
    EXPECT_EQ(ShownMessages().size(), 1u);
    EXPECT_NE(ShownMessages()[0].find("A GROUND node"), std::string::npos);

    DisposeOfCircuit();
    BuildDiodeCircuit();
    // No analysis: Cancel writes nothing, No writes none.
    EXPECT_EQ(SaveNetlist(nullptr, 0), 0);
    EXPECT_FALSE(FileExists(dir + "/CIRCUIT.NET"));
    plat_answer_message_box("No analysis", IDNO);
    // Declining an analysis is a valid choice: the netlist is written without analysis cards and
    // counts as saved. Unlike Yes, it stores nothing in the circuit.
    EXPECT_EQ(SaveNetlist(nullptr, 0), 1);
    EXPECT_FALSE(HasLine("* Selected Circuit Analyses :"));
    EXPECT_EQ(AnalysisWord(Trailer.CircuitAnalysis, afAnalyses), 0);
    // The file dialog, cancelled headless, writes nothing.
    std::remove((dir + "/CIRCUIT.NET").c_str());
    // An answer serves one box, so it is queued again for the next export.
    plat_answer_message_box("No analysis", IDNO);
    EXPECT_EQ(SaveNetlist(nullptr, 1), 0);
    EXPECT_FALSE(FileExists(dir + "/CIRCUIT.NET"));
}

TEST_F(NetlistTest, WriteFailure)
{
    BuildDiodeCircuit();
    SetAnalysisWord(Trailer.CircuitAnalysis, afAnalyses, amOperatingPoint);
    // A folder of the file's name makes the write fail without relying on permissions, which would
    // not stop a root user.
    ASSERT_EQ(mkdir((dir + "/CIRCUIT.NET").c_str(), 0755), 0);
    // Starts as true, so the check shows that WriteNetlist cleared it.
    bool written = true;
    WriteNetlist("CIRCUIT.NET", &written);
    EXPECT_FALSE(written);
    EXPECT_EQ(ShownMessages().back(), "ERROR: Unable to save data in the\rspecified output file."
                                      "\rCIRCUIT.NET:\rit is not a regular file.");
    EXPECT_EQ(SaveNetlist(nullptr, 0), 0);
}

} // namespace
