// Option dialogs: the title block, the digital run options, the picture
// format, the grid, the print scale and colour, the zoom and reverting to
// the saved circuit.
#include "dlgfix.h"

#include "app/app.h"
#include "app/dialogs.h"
#include "digital/scope.h"
#include "digital/simctl.h"
#include "model/cirfile.h"
#include "model/fileio.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/picture.h"
#include "schematic/print.h"
#include "schematic/sheet.h"

#include <cstring>

namespace {

// Counts the paint messages a window receives while it lives.
struct PaintCount {
    // Puts proc in front of the window's own procedure. active is set first because proc is static
    // and reaches both the counter and the saved procedure only through that pointer.
    explicit PaintCount(HWND w) : window(w)
    {
        active = this;
        old = (WNDPROC)SetWindowLong(w, GWL_WNDPROC, (LONG_PTR)proc);
    }
    // Undoes the constructor in reverse: the old procedure goes back before active is cleared. The
    // other way round, a message arriving in between would make proc follow a null pointer.
    ~PaintCount()
    {
        SetWindowLong(window, GWL_WNDPROC, (LONG_PTR)old);
        active = nullptr;
    }
    // Counts WM_PAINT and then hands every message on, the paint included. The window still has to
    // paint itself: an update region that is not validated makes Windows send WM_PAINT again and
    // again, which would spoil the count.
    static LRESULT proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
    {
        if (m == WM_PAINT) active->paints++;
        return CallWindowProc(active->old, w, m, wp, lp);
    }
    // There is one pointer for the whole program, so only one PaintCount may live at a time. A
    // second one on the same window would save proc itself as the old procedure, and proc would
    // then call itself without end.
    static PaintCount *active;
    HWND window;
    WNDPROC old;
    int paints = 0;
};
PaintCount *PaintCount::active;

} // namespace

// The dialog shows mode 1 as button 10102, and a click on 10101 stores mode 2. The typed title is
// longer than its field: "A title that runs on past " is 26 characters, and "thirty-" fills it up
// to 33.
TEST_F(DialogTest, TitleBoxTextsAreCutToThirtyThreeCharacters)
{
    FileHeader.TitleBox.mode = 1;
    std::strcpy(FileHeader.TitleBox.drawnBy, "Ada");
    std::string drawnBy;
    Script s = OnDialog("Title Box", {[&](HWND d) {
                            EXPECT_TRUE(IsDlgButtonChecked(d, 10102));
                            drawnBy = GetText(d, 10008);
                            SetText(d, 10007, "A title that runs on past thirty-three characters");
                            Click(d, 10101);
                            Click(d, IDOK);
                        }});
    Command(4097);
    EXPECT_EQ(drawnBy, "Ada");
    EXPECT_STREQ(FileHeader.TitleBox.title, "A title that runs on past thirty-");
    EXPECT_EQ(std::strlen(FileHeader.TitleBox.title), 33u);
    EXPECT_EQ(FileHeader.TitleBox.mode, 2);
}

// Three answers to one dialog that stays open after a refusal. The first has both a speed of 11
// and a step size of 0, yet only the step size is complained about, which proves the order of the
// checks. The second mends the step size, so the 11 still in the field is now refused. The third
// enters the upper limit, 10, which is accepted.
TEST_F(DialogTest, DigitalOptionsCheckTheStepSizeFirst)
{
    Settings.SimulationSpeed = 4;
    SetStepSize(20);
    Scopes.andBreak = 0, Scopes.levelBreak = 1, DigitalRun.cycleStep = 0;
    std::vector<std::string> shown;
    Script s = OnDialog("Digital Options", {[&](HWND d) {
                                                shown = {GetText(d, 10057), GetText(d, 10056)};
                                                EXPECT_TRUE(IsDlgButtonChecked(d, 10157));
                                                EXPECT_TRUE(IsDlgButtonChecked(d, 10154));
                                                EXPECT_TRUE(IsDlgButtonChecked(d, 10059));
                                                SetText(d, 10057, "11");
                                                Enter(10056, "0")(d);
                                            },
                                            Enter(10056, "100"),
                                            [](HWND d) {
                                                // Both upper limits now stand in the fields. The
                                                // three clicks pick the partners of the buttons
                                                // found ticked at the start, so each of the three
                                                // stored switches must come out reversed.
                                                SetText(d, 10057, "10");
                                                Click(d, 10156);
                                                Click(d, 10155);
                                                Click(d, 10058);
                                                Click(d, IDOK);
                                            }});
    Command(4082);
    EXPECT_EQ(shown, (std::vector<std::string>{"4", "20"}));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Step Size must be\nfrom 1 to 100",
                                                    "Simulation Speed must\nbe from 1 to 10"}));
    EXPECT_EQ(DigitalRun.stepSize, 100);
    EXPECT_EQ(Settings.SimulationSpeed, 10);
    EXPECT_TRUE(Scopes.andBreak);
    EXPECT_FALSE(Scopes.levelBreak);
    EXPECT_TRUE(DigitalRun.cycleStep);
}

// Type 1 is shown as button 10062 and button 10060 stores type 2, so the test covers both reading
// the setting into the dialog and writing it back.
TEST_F(DialogTest, PictureFormatShowsAndStoresTheClipboardType)
{
    Print.DesiredClipType = 1;
    bool metafile = false;
    Script s = OnDialog("Import / Export Format", {[&](HWND d) {
                            metafile = IsDlgButtonChecked(d, 10062);
                            Click(d, 10060);
                            Click(d, IDOK);
                        }});
    Command(4008);
    EXPECT_TRUE(metafile);
    EXPECT_EQ(Print.DesiredClipType, 2);
}

TEST_F(DialogTest, GridSpacingStaysWithinTwoToAHundred)
{
    View.gratsX = View.gratsY = 3;
    Settings.Grid = 0;
    std::vector<std::string> spun;
    // Acts as a click on a spin bar's arrow. The bar's window goes into the high word of lParam,
    // by which the dialog can tell its two bars apart.
    auto spin = [](HWND d, int bar, int code) {
        SendMessage(d, WM_VSCROLL, (WPARAM)code, MAKELPARAM(0, (UINT_PTR)GetDlgItem(d, bar)));
    };
    Script s = OnDialog("Grid Setup", {[&](HWND d) {
                                           // Bar 10091 moves field 10088 and bar 10090 moves field
                                           // 10087. Three steps down from 3 give 2 and then stay
                                           // there; three steps up from 99 give 100 and stay
                                           // there. More steps are sent than fit, so that the stop
                                           // at each limit is tested.
                                           for (int i = 0; i < 3; i++)
                                               spin(d, 10091, SB_LINEDOWN);
                                           SetText(d, 10087, "99");
                                           for (int i = 0; i < 3; i++)
                                               spin(d, 10090, SB_LINEUP);
                                           spun = {GetText(d, 10088), GetText(d, 10087)};
                                           Enter(10088, "1")(d);
                                       },
                                       [](HWND d) {
                                           // Now 12 is good for the first field, but 101 in the
                                           // second is one too many. Together with the 1 refused
                                           // before, each field has been refused once, at opposite
                                           // ends of the range.
                                           SetText(d, 10088, "12");
                                           Enter(10087, "101")(d);
                                       },
                                       [](HWND d) {
                                           SetText(d, 10087, "8");
                                           // Both boxes are toggled from opposite states: the grid
                                           // starts off and must end on, while the snap starts on
                                           // and must end off.
                                           Click(d, 10084);
                                           Click(d, 10085);
                                           Click(d, IDOK);
                                       }});
    Sheet.SnapToGrid = 1;
    Command(4096);
    EXPECT_EQ(spun, (std::vector<std::string>{"2", "100"}));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Increment must be\nfrom 2 to 100",
                                                    "Increment must be\nfrom 2 to 100"}));
    EXPECT_EQ(View.gratsX, 12);
    EXPECT_EQ(View.gratsY, 8);
    EXPECT_TRUE(Settings.Grid);
    EXPECT_FALSE(Sheet.SnapToGrid);
}

// The stored value is 10000 divided by the typed percentage, so 50 is kept as 200. For 30 the
// result, 333.33, is not exact in a float; reading it back must still give "30" and not a
// neighbouring number.
TEST_F(DialogTest, PrintScaleIsStoredAsItsInverseAndShownAgain)
{
    const struct {
        const char *typed;
        float stored;
    } cases[] = {{"100", 100.0f}, {"50", 200.0f}, {"30", 100.0f / 30.0f * 100.0f}};
    for (auto &c : cases) {
        Script s = OnDialog("Print Setup", {Enter(10162, c.typed)});
        EXPECT_EQ(BLD_PageSetupDlgFunc(App.MainhWnd, 0, 0, 0, 0), IDOK);
        EXPECT_FLOAT_EQ(Print.PrintScaling, c.stored) << c.typed;
        std::string shown;
        Script again({{"Print Setup", [&](HWND d) { shown = GetText(d, 10162); }}});
        BLD_PageSetupDlgFunc(App.MainhWnd, 0, 0, 0, 0);
        EXPECT_EQ(shown, c.typed) << "shown again as typed";
    }
    // Out of range only beeps; the colour radio is stored.
    int beeps = plat_beep_count();
    std::string range;
    // The dialog stays open after 5 and after 2001, one below and one above the range, and each
    // costs one beep without a message box. The limit 2000 is accepted and stored as 10000 / 2000
    // = 5.
    Script s = OnDialog("Print Setup", {[&](HWND d) {
                                            range = GetText(d, 10172);
                                            Enter(10162, "5")(d);
                                        },
                                        Enter(10162, "2001"),
                                        [](HWND d) {
                                            Click(d, 10164);
                                            Enter(10162, "2000")(d);
                                        }});
    BLD_PageSetupDlgFunc(App.MainhWnd, 0, 0, 0, 0);
    EXPECT_EQ(range, "Enter from 10 to 2000.");
    EXPECT_EQ(plat_beep_count(), beeps + 2);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_FLOAT_EQ(Print.PrintScaling, 5.0f);
    EXPECT_TRUE(Print.PrintColor);
}

TEST_F(DialogTest, CircuitScaleChecksTheStepOnlyWithoutAutoStep)
{
    SetCircuitScale(100);
    View.fAutoStep = 1;
    View.ScaleStep = 25;
    // Starts as true so that the false expected below can only come from the step having run and
    // read the control.
    bool stepEnabled = true;
    // Auto Scale Step checked: any step value is stored.
    {
        Script s = OnDialog("Circuit Scale", {[&](HWND d) {
                                stepEnabled = IsWindowEnabled(GetDlgItem(d, 10167));
                                EXPECT_EQ(GetText(d, 10172), "Enter 10 to 2000:");
                                // The field is disabled here, but its text can still be set by the
                                // program, which lets a step of 5 reach the dialog's OK handling.
                                SetText(d, 10167, "5");
                                Enter(10166, "150")(d);
                            }});
        Command(4086);
    }
    EXPECT_FALSE(stepEnabled);
    EXPECT_EQ(View.ScaleStep, 5);
    EXPECT_EQ(View.CircuitScale, 150);
    char title[128];
    GetWindowText(Sheet.MainWnd, title, sizeof title);
    EXPECT_NE(std::string(title).find("150%"), std::string::npos) << title;

    // Unchecked: a step of 5 is refused with a beep.
    int beeps = plat_beep_count();
    {
        // The settings of the first run carry over: auto step is still on and the step is 5. The
        // box is therefore unticked first, and the next step finds the field enabled and presses
        // OK on the old 5.
        Script s = OnDialog("Circuit Scale", {[&](HWND d) { Click(d, 10241); },
                                              [&](HWND d) {
                                                  stepEnabled =
                                                      IsWindowEnabled(GetDlgItem(d, 10167));
                                                  Click(d, IDOK);
                                              },
                                              Enter(10167, "50")});
        Command(4086);
    }
    EXPECT_TRUE(stepEnabled);
    EXPECT_EQ(plat_beep_count(), beeps + 1);
    EXPECT_EQ(View.ScaleStep, 50);
    EXPECT_FALSE(View.fAutoStep);

    // The present zoom entered again: no new title, and no more painting
    // than a Cancel gives (the window under the dialog is painted then).
    SetWindowText(Sheet.MainWnd, "marked");
    int cancelled;
    {
        // The block ends this count before the next one is made, as both use the same static
        // pointer. The pending messages are pumped before the count is read, because WM_PAINT
        // comes only when nothing else is waiting.
        PaintCount paints(Sheet.MainWnd);
        Script s = OnDialog("Circuit Scale", {[](HWND d) { Click(d, IDCANCEL); }});
        Command(4086);
        Pump();
        cancelled = paints.paints;
    }
    PaintCount paints(Sheet.MainWnd);
    Script s = OnDialog("Circuit Scale", {[](HWND d) { Click(d, IDOK); }});
    Command(4086);
    Pump();
    GetWindowText(Sheet.MainWnd, title, sizeof title);
    EXPECT_STREQ(title, "marked");
    // Fewer paints than with Cancel are fine; only extra ones would show that the sheet was
    // redrawn for an unchanged zoom.
    EXPECT_LE(paints.paints, cancelled);
}

// One device is saved and two are added afterwards, so a count of 1 at the end shows that the
// circuit came from the file. Changes must be 0 again, as the circuit then equals what was saved.
TEST_F(DialogTest, RevertReadsTheSavedCircuitAgain)
{
    PlaceDevice("AND", 100, 100);
    SetReplyPath(&Files.FileName, (dir + "/saved.cir").c_str());
    // An empty string means the save succeeded. The test stops here otherwise, since the revert
    // would have nothing to read.
    ASSERT_EQ(SaveHeaderCircuit(), "");
    PlaceDevice("LED", 200, 100);
    PlaceDevice("LED", 300, 100);
    std::string shown;
    Script s = OnDialog("Revert", {[&](HWND d) {
                            shown = GetText(d, 10052);
                            Click(d, IDOK);
                        }});
    Command(4004);
    char limited[kPathMax];
    limitFileName(limited, Files.FileName.path, 30);
    EXPECT_EQ(shown, limited);
    int devices = 0;
    // The list is circular and its head holds no device: counting starts behind the head and ends
    // on coming back to it.
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        devices++;
    EXPECT_EQ(devices, 1);
    EXPECT_TRUE(Sheet.IsMainWnd);
    EXPECT_EQ(Circuit.Changes, 0);
}
