// The model editor and the analyses dialog in the editor program: text that
// is no number, and a number that does not fit a value, are refused on their
// field and the dialog stays; a field is read whole, its scale and unit
// taken; a model saved under a new name keeps its description as the
// library wrote it.
#include "../app/appfix.h"
#include "dlginput.h"

#include "analog/analysis.h"
#include "analog/netlist.h"
#include "analog/paramlist.h"
#include "app/app.h"
#include "model/devdata.h"
#include "model/ids.h"
#include "model/shared.h"
#include "plat.h"
#include "plat_objects.h"
#include "schematic/select.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kEdit = 10399, kName = 10406;
// Texts a number field refuses, with the error each shows: numbers past the
// range of a value (an overflow of the text, of single precision, one that
// its scale takes past it, NaN and Inf), and texts that are no number or
// hold more than a unit after the scale letter.
struct Refused {
    const char *typed;
    const char *shown;
};
const Refused kRefused[] = {
    {"1e999", kDoesNotFit},  {"1e39", kDoesNotFit},      {"3.5e38", kDoesNotFit},
    {"-1e999", kDoesNotFit}, {"1e38k", kDoesNotFit},     {"NaN", kDoesNotFit},
    {"-Inf", kDoesNotFit},   {"400.0m1e999", kNoNumber}, {"100.0m1e999", kNoNumber},
    {"4k7", kNoNumber},      {"abc", kNoNumber},         {"10k-", kNoNumber},
};

const char *const kLibrary = "* models of the test\r\n"
                             "* small-signal NPN transistor: gain 200\r\n"
                             ".MODEL Q2N3904 NPN(IS=6.7f BF=200)\r\n";

std::string readFile(const std::string &path)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return {bytes.begin(), bytes.end()};
}

class Fields : public StartedEditor {
protected:
    void SetUp() override
    {
        StartedEditor::SetUp();
        std::ofstream(dir + "/MODEL.DAT", std::ios::binary) << kLibrary;
        plat_clear_message_boxes();
    }
    void TearDown() override
    {
        plat_set_modal_hook(nullptr);
        StartedEditor::TearDown();
    }
    // A menu command whose dialogs the steps answer.
    void command(int id, std::vector<std::function<void(HWND)>> steps)
    {
        Script(std::move(steps));
        SendMessage(App.MainhWnd, WM_COMMAND, (WPARAM)id, 0);
        Pump();
        plat_set_modal_hook(nullptr);
    }
    // The model editor of an NPN transistor placed as the menu places it,
    // opened from its model selection.
    void editModel(std::vector<std::function<void(HWND)>> steps)
    {
        ObjListNode *npn = PlaceLikeMenu("NPN~", 200, 150);
        ASSERT_NE(npn, nullptr);
        DeselectActiveItems();
        SelectObjects(npn);
        steps.insert(steps.begin(), [](HWND selection) { Click(selection, kEdit); });
        steps.push_back([](HWND selection) { Click(selection, IDCANCEL); });
        command(cmdEditModel, std::move(steps));
    }
    // A row clicked, the value typed and Enter pressed, as the user does
    // (the press is taken once the step has ended).
    static void enter(HWND editor, int row, const char *typed)
    {
        SendDlgItemMessage(editor, kParamList, LB_SETCURSEL, (WPARAM)row, 0);
        SendMessage(editor, WM_COMMAND, kParamList,
                    MAKELPARAM((WORD)(UINT_PTR)GetDlgItem(editor, kParamList), LBN_SELCHANGE));
        Type(editor, kParamValue, typed);
        Click(editor, kParamEnter);
    }
    static std::vector<std::string> boxTexts()
    {
        std::vector<std::string> texts;
        for (const PlatMessageBoxRecord &b : plat_message_boxes())
            texts.push_back(b.text);
        return texts;
    }
};

} // namespace

// BF given a text that is no number (400.0m1e999, 4k7, abc) or a number past
// the range of a value (1e38k, NaN, Inf): the field's error, the row keeps
// its value, and OK writes nothing to the library.
TEST_F(Fields, TheModelEditorRefusesWhatIsNoValue)
{
    for (const Refused &r : kRefused) {
        SCOPED_TRACE(r.typed);
        plat_clear_message_boxes();
        plat_answer_message_box("", IDOK);
        std::string row = "?";
        bool focused = false;
        editModel({
            [&r](HWND editor) {
                enter(editor, 1, r.typed); // BF
            },
            [&](HWND editor) {
                row = Rows(editor, kParamList)[1];
                focused = GetFocus() == GetDlgItem(editor, kParamValue);
                Click(editor, IDOK);
            },
        });
        EXPECT_EQ(row, "BF:\tIdeal maximum forward beta\t200.0");
        EXPECT_TRUE(focused);
        EXPECT_EQ(boxTexts(), std::vector<std::string>{r.shown});
        EXPECT_EQ(readFile(dir + "/MODEL.DAT"), kLibrary) << "nothing was changed to save";
    }
}

// The value field is read whole, with its scale and unit: 1e18 typed out
// in 19 characters keeps all its digits, and a unit after the scale is
// passed over.
TEST_F(Fields, TheModelEditorReadsTheWholeValueWithItsUnit)
{
    editModel({
        [](HWND editor) { enter(editor, 0, "6.8fA"); },               // IS
        [](HWND editor) { enter(editor, 1, "1000000000000000000"); }, // BF
        [](HWND editor) { Click(editor, IDOK); },
    });
    EXPECT_EQ(readFile(dir + "/MODEL.DAT"), "* models of the test\r\n"
                                            "* small-signal NPN transistor: gain 200\r\n"
                                            ".MODEL Q2N3904 NPN(IS=6.800f BF=1.000e18)\r\n");
    EXPECT_TRUE(boxTexts().empty());
}

// A model saved under a new name takes its parent's description as the
// library wrote it: "* small-signal ..." keeps its blank after the "*".
TEST_F(Fields, ANewModelKeepsItsParentsDescriptionAsWritten)
{
    editModel({[](HWND editor) {
        Type(editor, kName, "MINE");
        Click(editor, IDOK);
    }});
    EXPECT_EQ(readFile(dir + "/MODEL.DAT"), std::string(kLibrary) +
                                                "* small-signal NPN transistor: gain 200\r\n"
                                                ".MODEL QMINE NPN(IS=6.7f BF=200)\r\n");
    EXPECT_TRUE(boxTexts().empty());
}

// Every number field of the analyses, enabled or not, refuses text that is
// no number and a number that does not fit a value: its error shows on it,
// the dialog stays and the settings stay as they were. The test points,
// AC on or off, refuse text that is no whole number as such, and a whole
// number the record cannot hold with their range.
TEST_F(Fields, TheAnalysesRefuseWhatIsNoValueInEveryField)
{
    // DC rows, AC frequencies, transient times, in the dialog's order.
    const int fields[] = {10498, 10500, 10502, 10499, 10501, 10503,
                          10450, 10451, 10438, 10439, 10440, 10494};
    constexpr int kAcPoints = 10452;
    constexpr const char *kPointsError = "AC Analysis: the Test Points must be\rfrom 1 to 5000.";
    constexpr const char *kPointsWhole =
        "AC Analysis: the Test Points are a whole\rnumber: a number without a point, as 100.";
    struct Case {
        int id;
        const char *typed, *shown;
    };
    std::vector<Case> cases;
    size_t n = 0;
    for (int id : fields)
        for (int k = 0; k < 2; k++, n++)
            cases.push_back({id, kRefused[n % std::size(kRefused)].typed,
                             kRefused[n % std::size(kRefused)].shown});
    for (const char *points : {"4k7", "1.5", "1e2", "abc"})
        cases.push_back({kAcPoints, points, kPointsWhole});
    for (const char *points : {"99999", "-1"})
        cases.push_back({kAcPoints, points, kPointsError});
    // The default OP and transient, and an AC sweep of 10 points from 1 Hz
    // to 1 kHz: settings that pass their checks. DC is off.
    AnalysisSettings &a = Trailer.CircuitAnalysis;
    GetDefaultAnalysis(&a);
    SetAnalysisWord(a, afAcPoints, 10);
    SetAnalysisValue(a, afAcStart, 1);
    SetAnalysisValue(a, afAcStop, 1e3f);
    const int changes = Circuit.Changes;
    for (bool acOn : {true, false}) {
        SetAnalysisWord(a, afAnalyses,
                        (int16_t)(acOn ? AnalysisWord(a, afAnalyses) | amAcSweep
                                       : AnalysisWord(a, afAnalyses) & ~amAcSweep));
        const AnalysisSettings before = a;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(c.id) + " " + c.typed + (acOn ? " AC on" : " AC off"));
            plat_clear_message_boxes();
            plat_answer_message_box("", IDOK);
            bool stayed = false, focused = false;
            command(cmdAnalogAnalyses, {
                                           [&c](HWND d) {
                                               Type(d, c.id, c.typed);
                                               Click(d, IDOK);
                                           },
                                           [&](HWND d) {
                                               stayed = Caption(d) == "Analog Analyses";
                                               focused = GetFocus() == GetDlgItem(d, c.id);
                                               Click(d, IDCANCEL);
                                           },
                                       });
            EXPECT_EQ(boxTexts(), std::vector<std::string>{c.shown});
            EXPECT_TRUE(stayed);
            EXPECT_TRUE(focused);
            EXPECT_EQ(std::memcmp(a.image, before.image, sizeof a.image), 0);
            EXPECT_EQ(Circuit.Changes, changes);
        }
    }
}

// The analyses read each field whole, its scale and its unit: 1e33 typed
// out in 34 characters stays 1e33, 1.0GHz is 1e9 and the test points may
// stand between blanks. The DC fields are stored with DC off.
TEST_F(Fields, TheAnalysesReadEachFieldWholeWithItsUnit)
{
    AnalysisSettings &a = Trailer.CircuitAnalysis;
    GetDefaultAnalysis(&a);
    command(cmdAnalogAnalyses, {[](HWND d) {
                Click(d, 10495); // AC on
                Type(d, 10450, "10Hz");
                Type(d, 10451, "1.0GHz");
                Type(d, 10452, " 20 ");
                Type(d, 10498, "1000000000000000000000000000000000"); // DC start
                Type(d, 10500, "+.5mV");                              // DC stop
                Click(d, IDOK);
            }});
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(AnalysisValue(a, afAcStart), 10.0f);
    EXPECT_EQ(AnalysisValue(a, afAcStop), 1e9f);
    EXPECT_EQ(AnalysisWord(a, afAcPoints), 20);
    EXPECT_EQ(AnalysisValue(a, afDcStart1), 1e33f);
    EXPECT_EQ(AnalysisValue(a, afDcStop1), 0.5e-3f);
}

// The secondary DC row shows nothing once its source is cleared, though the
// record still holds its numbers. Typed again with only a source name, the
// row is refused on its empty Start Value, by name; the card then carries
// what the fields show. Before, OK took the hidden numbers and the card
// read .DC V1 -1 1 1 V2 1.234567 9.876543 432.1m.
TEST_F(Fields, ASweepRowShownEmptyWritesNoHiddenValue)
{
    ObjListNode *v1 = PlaceLikeMenu("DC Volts~", 100, 100);
    ObjListNode *v2 = PlaceLikeMenu("DC Volts~", 300, 100);
    ASSERT_TRUE(v1 && v2);
    SaveDeviceData(v1, nullptr, "V1", nullptr, nullptr, nullptr);
    SaveDeviceData(v2, nullptr, "V2", nullptr, nullptr, nullptr);
    AnalysisSettings &a = Trailer.CircuitAnalysis;
    SetAnalysisWord(a, afAnalyses, amDcSweep);
    SetAnalysisSource(a, afDcSource1, "V1");
    SetAnalysisValue(a, afDcStart1, -1);
    SetAnalysisValue(a, afDcStop1, 1);
    SetAnalysisValue(a, afDcStep1, 1);
    SetAnalysisSource(a, afDcSource2, "V2");
    SetAnalysisValue(a, afDcStart2, 1.234567f);
    SetAnalysisValue(a, afDcStop2, 9.876543f);
    SetAnalysisValue(a, afDcStep2, 0.4321f);
    const auto dcCard = [] {
        std::string text = NetlistText();
        size_t at = text.find("\r\n.DC ");
        return at == std::string::npos ? ""
                                       : text.substr(at + 2, text.find("\r\n", at + 2) - at - 2);
    };
    ASSERT_EQ(dcCard(), ".DC V1 -1 1 1 V2 1.234567 9.876543 432.1m");

    command(cmdAnalogAnalyses, {[](HWND d) {
                EXPECT_EQ(Field(d, 10499), " 1.234567");
                Type(d, 10497, "");
                Click(d, IDOK);
            }});
    ASSERT_EQ(AnalysisSource(a, afDcSource2), "");
    EXPECT_EQ(dcCard(), ".DC V1 -1 1 1");

    plat_clear_message_boxes();
    plat_answer_message_box("", IDOK);
    std::vector<std::string> shown;
    bool focused = false;
    command(cmdAnalogAnalyses, {
                                   [&shown](HWND d) {
                                       for (int id : {10497, 10499, 10501, 10503})
                                           shown.push_back(Field(d, id));
                                       Type(d, 10497, "V2");
                                       Click(d, IDOK);
                                   },
                                   [&focused](HWND d) {
                                       focused = GetFocus() == GetDlgItem(d, 10499);
                                       Type(d, 10499, "2");
                                       Type(d, 10501, "4");
                                       Type(d, 10503, "1");
                                       Click(d, IDOK);
                                   },
                               });
    EXPECT_EQ(shown, std::vector<std::string>(4, "")) << "the row shows nothing";
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{
                  "DC Analysis: the Secondary row's Start Value is empty.\rA row "
                  "with a Source Name is swept\rfrom its Start, Stop and Step Values."});
    EXPECT_TRUE(focused);
    EXPECT_EQ(dcCard(), ".DC V1 -1 1 1 V2 2 4 1");
}

// A field's text crosses the desktop's clipboard in UTF-8 both ways: "10µ
// 25°C" another program copied is pasted with Ctrl+V as one byte a
// character, and copied out again with Ctrl+C it reaches the desktop as it
// came; a character the program's code page lacks comes in as '?'.
TEST_F(Fields, AFieldsTextCrossesTheDesktopsClipboardInUtf8)
{
    const std::string desktop = "10\xC2\xB5 25\xC2\xB0"
                                "C";
    plat_set_headless_clip_text((desktop + " \xE2\x86\x92").c_str());
    std::string pasted, copied;
    command(cmdAnalogAnalyses, {
                                   [](HWND d) {
                                       SetFocus(GetDlgItem(d, 10498));
                                       Type(d, 10498, "");
                                       plat_input_key_stroke('V', 22, TRUE, FALSE, FALSE);
                                   },
                                   [&pasted](HWND d) {
                                       pasted = Field(d, 10498);
                                       SendDlgItemMessage(d, 10498, EM_SETSEL, 0, 8);
                                       plat_input_key_stroke('C', 3, TRUE, FALSE, FALSE);
                                   },
                                   [&copied](HWND d) {
                                       copied = plat_headless_clip_text();
                                       Click(d, IDCANCEL);
                                   },
                               });
    EXPECT_EQ(pasted, "10\xB5 25\xB0"
                      "C ?");
    EXPECT_EQ(copied, desktop);
}
