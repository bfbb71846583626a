// Dialogs and message boxes, headless: a modal dialog of every control type
// answered by scripted input, keyboard navigation, the dialog item calls,
// modeless dialogs, message boxes answered by text, and golden screenshots.
#include "dialog_scene.h"
#include "services_fixture.h"

#include "win_services.h"

#include <cctype>
#include <functional>

namespace {

// Drives dialogs and message boxes with simulated keys and clicks and checks what they return and
// leave behind. In the modal tests, DialogBox or MessageBox blocks, so the input comes from steps
// queued beforehand with script(), and results are checked after the call returns. The modeless
// tests have no such inner loop: they queue strokes and then run pumpDialog before looking at
// focus or check marks. The procedures report through globals (g_all, g_seen, g_endAt,
// g_keysSeen), which have to be set to a known state before each use.
class Dialogs : public ServicesTest {
protected:
    HWND frame = nullptr;
    void SetUp() override
    {
        ServicesTest::SetUp();
        ASSERT_TRUE(LoadDialogResources());
        frame = MakeFrame();
        plat_run_until_idle();
        // g_all outlives a test, so counts and values from an earlier dialog would otherwise be
        // added to or mistaken for this one's.
        g_all = AllControlsResult{};
    }
    // x and y are relative to the control's client area; the simulated click needs screen
    // coordinates, hence the conversion.
    static void clickItem(HWND dlg, int id, int x = 5, int y = 5)
    {
        POINT p{x, y};
        ClientToScreen(GetDlgItem(dlg, id), &p);
        plat_input_click(p.x, p.y);
    }
    // ch is the character the key types; keys that type none, such as Tab and the arrows, leave it
    // 0.
    static void stroke(int vk, char ch = 0, bool shift = false, bool alt = false)
    {
        plat_input_key_stroke(vk, ch, FALSE, shift, alt);
    }
};

// The loop of a program with a modeless dialog: its keys go through it.
void pumpDialog(HWND dlg)
{
    MSG m;
    // Ends when the queue is empty instead of waiting. A message that IsDialogMessage took is
    // already handled, so dispatching it as well would make the key act twice.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        if (!IsDialogMessage(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
}

// A dialog procedure recording what it is told.
std::vector<UINT> g_seen;
// With 1 the procedure ends the dialog during WM_INITDIALOG; with 0 it stays up. The value carries
// over between dialogs, so set it before opening one.
int g_endAt = 0;
BOOL recordingProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    // Commands are stored as 0x10000 plus the control id, so IDCANCEL (2) becomes 0x10002. Ids fit
    // in 16 bits, which keeps commands below the 0x20000 mark and apart from plain message
    // numbers.
    if (msg == WM_INITDIALOG || msg == WM_COMMAND)
        g_seen.push_back(msg == WM_COMMAND ? 0x10000 + LOWORD(wp) : msg);
    if (msg == WM_INITDIALOG && g_endAt == 1) {
        EndDialog(dlg, 77); // nothing to edit: ends at once
        return TRUE;
    }
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
        EndDialog(dlg, LOWORD(wp));
        g_seen.push_back(0x20000); // the procedure goes on after EndDialog
        return TRUE;
    }
    return FALSE;
}

} // namespace

/* The dialog of every control ------------------------------------------------ */

TEST_F(Dialogs, EveryControlAnsweredByScriptedInput)
{
    // Stays -2 if the first step never runs, so the check for 0 fails then too.
    int shotDiff = -2;
    script({
        [&](HWND dlg) {
            shotDiff = GoldenDiff("dialog.png", plat_screen_pixels());
            EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 101)) << "the first tab stop has the focus";
            // The dialog selects the edit's text when it gives it the focus, so the typing
            // replaces "R1" and leaves "C5", not "R1C5".
            stroke('C', 'C', true);
            stroke('5', '5');
            stroke(VK_TAB); // to "Trace"
            stroke(VK_SPACE, ' ');
            clickItem(dlg, 103); // "Visible": indeterminate becomes clear
            clickItem(dlg, 105); // "High"
            RECT ir;
            // The rectangle is in the list's client coordinates, the ones clickItem takes; its
            // vertical middle lands on the row whatever the font height.
            SendDlgItemMessage(dlg, 106, LB_GETITEMRECT, 1, (LPARAM)&ir);
            clickItem(dlg, 106, 5, (ir.top + ir.bottom) / 2); // "Diode"
            stroke('P', 'p', false, true);                    // Alt+P: the paper list
            stroke(VK_DOWN);
            RECT sr;
            GetClientRect(GetDlgItem(dlg, 108), &sr);
            // Three pixels inside the right edge is still on the arrow, so the procedure gets
            // SB_LINEDOWN once and scrolls becomes 1.
            clickItem(dlg, 108, sr.right - 3, 4); // the scroll bar's right arrow
        },
        [&](HWND dlg) {
            // This is a separate step because the input queued by the first has to be processed
            // before its effect on the focus can be seen.
            EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 108));
            stroke(VK_RETURN, '\r'); // the default button
        },
    });
    int r = DialogBox(plat_instance(), "ALLCONTROLS", frame, AllControlsProc);
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(shotDiff, 0) << "the dialog's golden screenshot";
    EXPECT_EQ(g_all.name, "C5");
    EXPECT_EQ(g_all.trace, 1);
    EXPECT_EQ(g_all.visible, 0);
    EXPECT_EQ(g_all.high, 1);
    EXPECT_EQ(g_all.listSel, 1);
    EXPECT_EQ(g_all.paper, "A4");
    EXPECT_EQ(g_all.scrolls, 1);
    EXPECT_EQ(g_all.text, "Free text\r\nsecond line");
    // A lower bound only, since each repaint of the control draws it again.
    EXPECT_GE(g_all.ownerDraws, 1);
    EXPECT_TRUE(IsWindowEnabled(frame)) << "the owner is enabled again";
}

TEST_F(Dialogs, EnterEscapeCloseAndEndDialogRules)
{
    struct Case {
        const char *what;
        std::function<void(HWND)> act;
        int result;
    } cases[] = {
        {"escape", [](HWND) { stroke(VK_ESCAPE); }, IDCANCEL},
        {"enter", [](HWND) { stroke(VK_RETURN, '\r'); }, IDOK},
        {"close", [](HWND d) { PostMessage(d, WM_CLOSE, 0, 0); }, IDCANCEL},
        {"cancel button", [](HWND d) { clickItem(d, IDCANCEL); }, IDCANCEL},
        {"left idle", [](HWND) {}, IDCANCEL},
    };
    for (const Case &c : cases) {
        // Cleared for each case, or front() and back() would look at the entries of an earlier
        // dialog.
        g_seen.clear();
        g_endAt = 0;
        script({c.act});
        EXPECT_EQ(DialogBox(plat_instance(), "SMALL", frame, recordingProc), c.result) << c.what;
        ASSERT_FALSE(g_seen.empty());
        EXPECT_EQ(g_seen.front(), (UINT)WM_INITDIALOG);
        // The mark is pushed only in the IDOK and IDCANCEL branch, so finding it last also shows
        // that Escape, WM_CLOSE and the idle case all reach the procedure as a command.
        EXPECT_EQ(g_seen.back(), 0x20000u) << c.what << ": EndDialog only marks the end";
    }
    g_endAt = 1;
    g_seen.clear();
    // Replaces the hook that would run steps: if either call below waited for input, this one
    // would report a failure.
    plat_set_modal_hook(
        [](HWND) { ADD_FAILURE() << "a dialog ended in WM_INITDIALOG never waits"; });
    EXPECT_EQ(DialogBox(plat_instance(), "SMALL", frame, recordingProc), 77);
    // A template that cannot be found gives -1, distinct from the 77 of a dialog that ran and
    // ended.
    EXPECT_EQ(DialogBox(plat_instance(), "NO SUCH DIALOG", frame, recordingProc), -1);
}

// Escape with a combo box's list dropped down closes the list alone; the
// next Escape cancels the dialog.
TEST_F(Dialogs, EscapeClosesADroppedComboListFirst)
{
    // Set only in the third step. Had the first Escape ended the dialog, that step would not run
    // and this would stay false.
    bool closedOnly = false;
    script({
        [](HWND) {
            stroke('P', 'p', false, true); // the paper list
            // F4 drops the list of the combo box that Alt+P has just focused.
            stroke(VK_F4);
        },
        [](HWND dlg) {
            EXPECT_TRUE(SendDlgItemMessage(dlg, 107, CB_GETDROPPEDSTATE, 0, 0));
            stroke(VK_ESCAPE);
        },
        [&](HWND dlg) {
            closedOnly = !SendDlgItemMessage(dlg, 107, CB_GETDROPPEDSTATE, 0, 0);
            stroke(VK_ESCAPE);
        },
    });
    EXPECT_EQ(DialogBox(plat_instance(), "ALLCONTROLS", frame, AllControlsProc), IDCANCEL);
    EXPECT_TRUE(closedOnly) << "the first Escape closed the list and left the dialog up";
}

TEST_F(Dialogs, TabAndArrowNavigationInAModelessDialog)
{
    // An earlier test may have left this at 1, which would end the dialog while it is being
    // created.
    g_endAt = 0;
    HWND dlg = CreateDialog(plat_instance(), "SMALL", frame, recordingProc);
    ASSERT_NE(dlg, nullptr);
    ShowWindow(dlg, SW_SHOW);
    plat_run_until_idle();
    auto pump = [&] { pumpDialog(dlg); };
    SetFocus(GetDlgItem(dlg, 201));
    stroke(VK_TAB);
    pump();
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 202)) << "tab: the radio group";
    stroke(VK_DOWN);
    pump();
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 203)) << "arrows move inside the group";
    EXPECT_EQ(IsDlgButtonChecked(dlg, 203), 1u) << "and check the radio button";
    EXPECT_EQ(IsDlgButtonChecked(dlg, 202), 0u);
    stroke(VK_UP);
    // From 203 the first Up goes to 202 and the second wraps to the last button, 204, which also
    // becomes the checked one.
    stroke(VK_UP);
    pump();
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 204)) << "arrows wrap in the group";
    stroke(VK_TAB);
    pump();
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 205));
    stroke(VK_TAB, 0, true);
    pump();
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 204)) << "shift+tab goes back, to the checked radio";
    stroke('C', 'c', false, true); // Alt+C: the check box's mnemonic
    pump();
    EXPECT_EQ(IsDlgButtonChecked(dlg, 205), 1u);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 205));
    stroke(VK_TAB);
    pump();
    EXPECT_EQ(SendMessage(GetDlgItem(dlg, IDOK), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON,
              DLGC_DEFPUSHBUTTON);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDOK));
    stroke(VK_TAB);
    pump();
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDCANCEL));
    EXPECT_EQ(SendMessage(GetDlgItem(dlg, IDCANCEL), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON,
              DLGC_DEFPUSHBUTTON)
        << "the default follows the focused push button";
    // The dialog's stored default is still OK; only the default look has moved to the focused
    // Cancel button.
    EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
    // Drops WM_INITDIALOG and the commands sent during navigation, so front() is what Enter
    // caused: 0x10000 + IDCANCEL.
    g_seen.clear();
    stroke(VK_RETURN, '\r');
    pump();
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen.front(), 0x10000u + IDCANCEL) << "Enter presses the focused button";
    EXPECT_FALSE(IsWindowVisible(dlg)) << "a modeless dialog hides when ended";
    // Ending a modeless dialog only hides it; the window exists until it is destroyed here.
    DestroyWindow(dlg);
    EXPECT_FALSE(IsWindow(dlg));
}

TEST_F(Dialogs, ItemTextNumbersAndButtons)
{
    HWND dlg = CreateDialog(plat_instance(), "SMALL", frame, recordingProc);
    ASSERT_NE(dlg, nullptr);
    SetDlgItemText(dlg, 201, "abcdefgh");
    // Room for four characters and the terminator; the returned length of 4 leaves the terminator
    // out.
    char buf[5];
    EXPECT_EQ(GetDlgItemText(dlg, 201, buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "abcd") << "cut to the buffer";
    // For an id with no control the call returns 0 and also empties the buffer, so the earlier
    // "abcd" does not linger.
    EXPECT_EQ(GetDlgItemText(dlg, 999, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    // Values are held to 16 bits: unsigned up to 65535, signed up to 32767, so 65536 and a signed
    // 32768 fail. Blanks around the number are accepted, but trailing letters, an empty text or a
    // minus sign in an unsigned read are not. A failed read gives 0.
    struct Case {
        const char *text;
        BOOL isSigned;
        BOOL ok;
        int value;
    } cases[] = {
        {"42", FALSE, TRUE, 42},   {" 7 ", FALSE, TRUE, 7},       {"-12", TRUE, TRUE, -12},
        {"-12", FALSE, FALSE, 0},  {"65535", FALSE, TRUE, 65535}, {"65536", FALSE, FALSE, 0},
        {"32768", TRUE, FALSE, 0}, {"4x", FALSE, FALSE, 0},       {"", FALSE, FALSE, 0},
    };
    for (const Case &c : cases) {
        SetDlgItemText(dlg, 201, c.text);
        // Neither TRUE nor FALSE, so a call that left the flag unwritten would fail the
        // comparison.
        BOOL ok = 2;
        UINT v = GetDlgItemInt(dlg, 201, &ok, c.isSigned);
        EXPECT_EQ(ok, c.ok) << "'" << c.text << "'";
        EXPECT_EQ((int)v, c.value) << "'" << c.text << "'";
    }
    // The cast passes the bits of -5 as unsigned; TRUE makes the call read them as signed and
    // write the minus sign.
    SetDlgItemInt(dlg, 201, (UINT)-5, TRUE);
    GetDlgItemText(dlg, 201, buf, sizeof buf);
    EXPECT_STREQ(buf, "-5");
    CheckDlgButton(dlg, 205, 1);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 205), 1u);
    EXPECT_EQ(SendDlgItemMessage(dlg, 205, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dlg, 205)), 205);
    // Dialog units are a quarter of the base width and an eighth of the base height, so 4 by 8
    // units map to exactly one base unit each way.
    RECT r{0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(dlg, &r));
    DWORD base = GetDialogBaseUnits();
    EXPECT_EQ(r.right, (LONG)LOWORD(base));
    EXPECT_EQ(r.bottom, (LONG)HIWORD(base));
    DestroyWindow(dlg);
}

/* Message boxes ------------------------------------------------------------------ */

TEST_F(Dialogs, MessageBoxesAnsweredByText)
{
    // An answer is chosen by a piece of the box's text, so both are queued before any box is shown
    // and no step has to press a button.
    plat_answer_message_box("already exists", IDNO);
    plat_answer_message_box("Quiting", IDOK);
    EXPECT_EQ(MessageBox(frame, "C:/a.cir already exists.\rReplace it?", "Save", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(frame, "Out of memory\rQuiting Schemtrax.", nullptr, MB_ICONSTOP), IDOK);
    const auto &boxes = plat_message_boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].caption, "Error") << "a box without caption";
    EXPECT_EQ(boxes[1].style, (UINT)MB_ICONSTOP);
    EXPECT_EQ(boxes[0].result, IDNO);
}

// What a test scripted for one start of the layer ends with it: the next
// start records none of the boxes shown before, answers no box with what
// was queued for them and calls no hook set before it.
TEST_F(Dialogs, ANewStartForgetsTheScriptOfTheLast)
{
    EXPECT_EQ(MessageBox(frame, "Shown before", "Test", MB_OK), IDOK);
    // This text would match "Replace it?" below, so getting IDNO there instead of IDYES proves the
    // queued answer was dropped.
    plat_answer_message_box("Replace", IDYES);
    int hooked = 0;
    plat_set_modal_hook([&](HWND) { hooked++; });
    plat_shutdown();
    ASSERT_TRUE(plat_init(PLAT_BACKEND_HEADLESS));
    EXPECT_TRUE(plat_message_boxes().empty());
    // No owner is passed, because frame was made in the start that has just ended.
    EXPECT_EQ(MessageBox(nullptr, "Replace it?", "Save", MB_YESNO), IDNO) << "left idle: No";
    EXPECT_EQ(MessageBox(nullptr, "Anything else?", "Save", MB_YESNO), IDNO);
    EXPECT_EQ(hooked, 0);
}

TEST_F(Dialogs, MessageBoxKeysAndDefaults)
{
    // Escape gives Cancel where there is one, No in a Yes/No box, and OK when that is the only
    // button. Enter takes the default button, the first unless MB_DEFBUTTON2 moves it, and a bare
    // letter works as a mnemonic without Alt.
    struct Case {
        UINT style;
        std::function<void(HWND)> act;
        int result;
    } cases[] = {
        {MB_OK | MB_ICONINFORMATION, [](HWND) { stroke(VK_ESCAPE); }, IDOK},
        {MB_YESNO | MB_ICONQUESTION, [](HWND) { stroke(VK_ESCAPE); }, IDNO},
        {MB_YESNOCANCEL, [](HWND) { stroke(VK_ESCAPE); }, IDCANCEL},
        {MB_YESNO, [](HWND) { stroke(VK_RETURN, '\r'); }, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, [](HWND) { stroke(VK_RETURN, '\r'); }, IDNO},
        {MB_YESNOCANCEL, [](HWND) { stroke('N', 'n'); }, IDNO},
        {MB_OKCANCEL | MB_SYSTEMMODAL, [](HWND d) { clickItem(d, IDCANCEL); }, IDCANCEL},
        {MB_YESNO, [](HWND) {}, IDNO}, // left idle: the answer that changes nothing
    };
    for (const Case &c : cases) {
        script({c.act});
        // The style is printed in hex to tell which row failed, as the rows carry no names.
        EXPECT_EQ(MessageBox(frame, "Question?", "Test", c.style), c.result) << std::hex << c.style;
    }
}

TEST_F(Dialogs, MessageBoxGoldenScreenshot)
{
    int diff = -2;
    script({[&](HWND box) {
        // Taken before Enter is sent, while the box is still on the screen.
        diff = GoldenDiff("msgbox.png", plat_screen_pixels());
        stroke(VK_RETURN, '\r');
    }});
    int r = MessageBox(frame,
                       "One or more warnings occured\rduring simulation.  Do you\rwant to run the "
                       "simulation?",
                       "WARNING", MB_YESNO | MB_ICONQUESTION);
    // Without a MB_DEFBUTTON flag the first button is the default, so Enter means Yes.
    EXPECT_EQ(r, IDYES);
    EXPECT_EQ(diff, 0) << "the message box's golden screenshot";
}

namespace {
int g_keysSeen = 0;
BOOL keysProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_INITDIALOG) {
        for (const char *r : {"a", "b", "c"})
            SendDlgItemMessage(dlg, 301, LB_ADDSTRING, 0, (LPARAM)r);
        SendDlgItemMessage(dlg, 301, LB_SETCURSEL, 0, 0);
        return TRUE;
    }
    if (msg == WM_VKEYTOITEM) { // digits are the dialog's, the rest the list's
        g_keysSeen++;
        // -2 tells the list that the key is dealt with and its selection must stay. FALSE means
        // not handled, so the list does its usual work: VK_DOWN is 0x28, below '0' (0x30), and
        // therefore still moves the selection.
        return wp >= '0' && wp <= '9' ? -2 : FALSE;
    }
    return FALSE;
}
} // namespace

TEST_F(Dialogs, ListKeysReportedToTheDialogProcedure)
{
    HWND dlg = CreateDialog(plat_instance(), "KEYS", frame, keysProc);
    ASSERT_NE(dlg, nullptr);
    ShowWindow(dlg, SW_SHOW);
    SetFocus(GetDlgItem(dlg, 301));
    // A global count, so it starts from zero here to make the total below exact.
    g_keysSeen = 0;
    auto pump = [&] { pumpDialog(dlg); };
    stroke('7', '7');
    pump();
    EXPECT_EQ(SendDlgItemMessage(dlg, 301, LB_GETCURSEL, 0, 0), 0) << "a digit is consumed";
    stroke(VK_DOWN);
    pump();
    EXPECT_EQ(SendDlgItemMessage(dlg, 301, LB_GETCURSEL, 0, 0), 1) << "FALSE: the list's own work";
    // Both keys were reported, the consumed digit as well as the arrow the list acted on.
    EXPECT_EQ(g_keysSeen, 2);
    DestroyWindow(dlg);
}
