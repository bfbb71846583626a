// The model editor and the analyses dialog in the editor program: a number
// that does not fit a value is refused on its field and the dialog stays,
// and a model saved under a new name keeps its description as the library
// wrote it.
#include "../app/appfix.h"
#include "dlginput.h"

#include "analog/analysis.h"
#include "analog/paramlist.h"
#include "app/app.h"
#include "model/ids.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/select.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kEdit = 10399, kName = 10406;
constexpr const char *kDoesNotFit = "The number does not fit: a value must\rlie between -3.4e38 "
                                    "and 3.4e38.";
// Numbers past the range of a value: an overflow of the text, of single
// precision (3.4e38 and more); and, where a field reads them as numbers,
// scaled past it by a suffix, NaN and Inf typed as such.
const char *const kOverflows[] = {"1e999", "1e39", "3.5e38", "-1e999"};
const char *const kTooLarge[] = {"1e999", "1e39", "1e38k", "nan", "-inf", "-1e999"};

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
    static std::vector<std::string> boxTexts()
    {
        std::vector<std::string> texts;
        for (const PlatMessageBoxRecord &b : plat_message_boxes())
            texts.push_back(b.text);
        return texts;
    }
};

} // namespace

// BF given a number past the range of a value: the field's error, the row
// keeps its value (neither 0.000 nor infinity), and OK writes nothing, so no
// transistor without gain is saved. (The netlist language has no NaN or
// Inf: typed, they are no number and change nothing, as any other text.)
TEST_F(Fields, TheModelEditorRefusesANumberThatDoesNotFit)
{
    for (const char *typed : kOverflows) {
        SCOPED_TRACE(typed);
        plat_clear_message_boxes();
        plat_answer_message_box("does not fit", IDOK);
        std::string row = "?";
        bool focused = false;
        editModel({
            [typed](HWND editor) {
                // BF: its row clicked, the value typed, Enter pressed.
                SendDlgItemMessage(editor, kParamList, LB_SETCURSEL, 1, 0);
                SendMessage(
                    editor, WM_COMMAND, kParamList,
                    MAKELPARAM((WORD)(UINT_PTR)GetDlgItem(editor, kParamList), LBN_SELCHANGE));
                Type(editor, kParamValue, typed);
                Click(editor, kParamEnter);
            },
            [&](HWND editor) {
                row = Rows(editor, kParamList)[1];
                focused = GetFocus() == GetDlgItem(editor, kParamValue);
                Click(editor, IDOK);
            },
        });
        EXPECT_EQ(row, "BF:\tIdeal maximum forward beta\t200.0");
        EXPECT_TRUE(focused);
        EXPECT_EQ(boxTexts(), std::vector<std::string>{kDoesNotFit});
        EXPECT_EQ(readFile(dir + "/MODEL.DAT"), kLibrary) << "nothing was changed to save";
    }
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

// Every number field of the analyses, enabled or not, refuses a number
// that does not fit: its error shows on that field, the dialog stays and
// the settings stay as they were (no infinity is stored, not even as an AC
// stop frequency, which its own check would pass).
TEST_F(Fields, TheAnalysesRefuseANumberThatDoesNotFitInEveryField)
{
    // DC rows, AC frequencies, transient times, in the dialog's order.
    const int fields[] = {10498, 10500, 10502, 10499, 10501, 10503,
                          10450, 10451, 10438, 10439, 10440, 10494};
    // The default OP and transient, and an AC sweep of 10 points from 1 Hz
    // to 1 kHz: settings that pass their checks. DC is off.
    AnalysisSettings &a = Trailer.CircuitAnalysis;
    GetDefaultAnalysis(&a);
    SetAnalysisWord(a, afAnalyses, (int16_t)(AnalysisWord(a, afAnalyses) | amAcSweep));
    SetAnalysisWord(a, afAcPoints, 10);
    SetAnalysisValue(a, afAcStart, 1);
    SetAnalysisValue(a, afAcStop, 1e3f);
    const AnalysisSettings before = a;
    const int changes = Circuit.Changes;
    int n = 0;
    for (int id : fields) {
        const char *typed = kTooLarge[n++ % std::size(kTooLarge)];
        SCOPED_TRACE(std::to_string(id) + " " + typed);
        plat_clear_message_boxes();
        plat_answer_message_box("does not fit", IDOK);
        bool stayed = false, focused = false;
        command(cmdAnalogAnalyses, {
                                       [id, typed](HWND d) {
                                           Type(d, id, typed);
                                           Click(d, IDOK);
                                       },
                                       [&, id](HWND d) {
                                           stayed = Caption(d) == "Analog Analyses";
                                           focused = GetFocus() == GetDlgItem(d, id);
                                           Click(d, IDCANCEL);
                                       },
                                   });
        EXPECT_EQ(boxTexts(), std::vector<std::string>{kDoesNotFit});
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(focused);
        EXPECT_EQ(std::memcmp(a.image, before.image, sizeof a.image), 0);
        EXPECT_EQ(Circuit.Changes, changes);
    }
}
