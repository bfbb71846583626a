// Common dialogs, headless: choosing files to open and save (directories,
// filters, must-exist and overwrite prompts), the print dialog and its set-up
// form with the printer settings they return, and the font dialog.
#include "services_fixture.h"

#include "typing.h"
#include "win_services.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Shared set-up for the dialog tests. A dialog call does not return until its dialog closes, so
// each test queues its steps with script() first and the steps act on the open window; the checks
// after the call look at what came back in the record.
class CommonDialogs : public ServicesTest {
protected:
    // ofn.lpstrInitialDir points into this string, so it must not change once SetUp has run.
    std::string dir;
    // Receives the chosen path through ofn.lpstrFile. It starts empty so that no name is proposed,
    // and its 256 bytes are the limit that the buffer size test works against.
    char file[256] = "";
    OPENFILENAME ofn{};
    void SetUp() override
    {
        ServicesTest::SetUp();
        dir = path("circuits");
        fs::create_directories(dir + "/sub dir");
        // b.CIR checks that the filter ignores case, c.net that it leaves other files out, and
        // deep.cir is reachable only by changing directory.
        for (const char *f : {"amp1.cir", "b.CIR", "c.net", "sub dir/deep.cir"})
            std::ofstream(dir + "/" + f) << "x";
        ofn.lStructSize = sizeof ofn;
        // Label and pattern pairs, each part ended by a bar. nFilterIndex counts the pairs from 1,
        // so 1 is *.cir and 2 is *.*.
        ofn.lpstrFilter = "Circuits (*.cir)|*.cir|All files (*.*)|*.*|";
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrInitialDir = dir.c_str();
        ofn.lpstrDefExt = "cir";
    }
    static std::string BoxesSeen()
    {
        std::string all;
        for (const PlatMessageBoxRecord &b : plat_message_boxes())
            all += b.text + "\n";
        return all;
    }
    // Reads a list box row by row while the dialog is open. LB_GETTEXT takes no buffer length, so
    // a row has to fit in 255 characters and its terminator.
    static std::vector<std::string> items(HWND dlg, int id)
    {
        std::vector<std::string> out;
        int n = (int)SendDlgItemMessage(dlg, id, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; i++) {
            char buf[256];
            SendDlgItemMessage(dlg, id, LB_GETTEXT, i, (LPARAM)buf);
            out.push_back(buf);
        }
        return out;
    }
    // Types a name into the name field and presses Enter.
    static void enterName(HWND dlg, const char *name)
    {
        // Replaces whatever the field held, so a step can enter a second name without clearing the
        // first. The focus is set before the key because Enter arrives as keyboard input, not as a
        // message to a given control.
        SetDlgItemText(dlg, 1152, name);
        SetFocus(GetDlgItem(dlg, 1152));
        plat_input_key_stroke(VK_RETURN, '\r', FALSE, FALSE, FALSE);
    }
};

} // namespace

TEST_F(CommonDialogs, OpenChoosesAFileAfterBrowsing)
{
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    // The answer is registered before the dialog opens, since the box comes up while
    // GetOpenFileName is still running.
    plat_answer_message_box("File not found", IDOK);
    script({
        [](HWND dlg) {
            EXPECT_EQ(items(dlg, 1120), (std::vector<std::string>{"amp1.cir", "b.CIR"}));
            EXPECT_EQ(items(dlg, 1121), (std::vector<std::string>{"[..]", "[sub dir]"}));
            enterName(dlg, "nothere"); // refused: must exist
        },
        [](HWND dlg) {
            // Still open; the directory list leads into the sub-directory.
            SendDlgItemMessage(dlg, 1121, LB_SETCURSEL, 1, 0);
            // LB_SETCURSEL does not notify the dialog, so the double click is reported by hand.
            // The id is in wParam; the low word of lParam holds the control and the high word the
            // notification code.
            SendMessage(dlg, WM_COMMAND, 1121,
                        MAKELPARAM(LOWORD((UINT_PTR)GetDlgItem(dlg, 1121)), LBN_DBLCLK));
            EXPECT_EQ(items(dlg, 1120), (std::vector<std::string>{"deep.cir"}));
            RECT ir;
            // The row's rectangle is in the list's client coordinates, while the mouse input takes
            // screen coordinates, hence the conversion below.
            SendDlgItemMessage(dlg, 1120, LB_GETITEMRECT, 0, (LPARAM)&ir);
            POINT p{5, (ir.top + ir.bottom) / 2};
            ClientToScreen(GetDlgItem(dlg, 1120), &p);
            plat_input_click(p.x, p.y);
            plat_input_click(p.x, p.y); // a double click chooses the file
        },
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    std::string want = dir + "/sub dir/deep.cir";
    EXPECT_STREQ(file, want.c_str());
    // Both offsets count from the start of the path: one to the name after the last slash, the
    // other to the character after the dot.
    EXPECT_STREQ(file + ofn.nFileOffset, "deep.cir");
    EXPECT_STREQ(file + ofn.nFileExtension, "cir");
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    ASSERT_EQ(plat_message_boxes().size(), 1u);
    EXPECT_NE(plat_message_boxes()[0].text.find("nothere.cir"), std::string::npos)
        << "the default extension was added before the check";
}

// Typed accented letters reach the name field in the program's character set
// and the file system in UTF-8; a folder whose name is bytes that are no
// UTF-8 is listed with '?' for them, and picked from the list it is found
// as it is.
TEST_F(CommonDialogs, TypedAccentedNamesReachTheFileSystemInUtf8)
{
    // The folder name is valid UTF-8 for two accented letters. In the other name the byte E9 is
    // followed by a plain t, which cannot be UTF-8.
    const std::string folder = "Mes Circuits \xC3\xA9\xC3\xBC", latin1 = "\xE9t\xE9";
    fs::create_directories(dir + "/" + folder);
    fs::create_directories(dir + "/" + latin1);
    std::ofstream(dir + "/" + folder + "/sch\xC3\xA9ma.cir") << "x";
    std::ofstream(dir + "/" + latin1 + "/old.cir") << "x";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    std::string typed, shownDir, boxCaption;
    script({
        [&](HWND dlg) {
            // The name is typed, not set with SetDlgItemText, so that it passes through the
            // conversion from UTF-8 to the code page.
            SetDlgItemText(dlg, 1152, "");
            SetFocus(GetDlgItem(dlg, 1152));
            // A letter the code page lacks is refused with a box; what was
            // typed after it, before the box showed, still reaches the field.
            TypeText("Mes Circuits \xC5\x91\xC3\xA9\xC3\xBC");
        },
        [&](HWND box) {
            // This step is handed the message box, which is the window in front now; Enter
            // dismisses it and the next step gets the dialog again.
            char caption[64];
            GetWindowText(box, caption, sizeof caption);
            boxCaption = caption;
            plat_input_key_stroke(VK_RETURN, '\r', FALSE, FALSE, FALSE);
        },
        [&](HWND dlg) {
            char buf[256];
            GetDlgItemText(dlg, 1152, buf, sizeof buf);
            typed = buf;
            // The text names a folder, so Enter opens it and leaves the dialog up for the next
            // step.
            plat_input_key_stroke(VK_RETURN, '\r', FALSE, FALSE, FALSE);
        },
        [&](HWND dlg) {
            char buf[256];
            GetDlgItemText(dlg, 1088, buf, sizeof buf);
            shownDir = buf;
            TypeText("sch\xC3\xA9ma");
            plat_input_key_stroke(VK_RETURN, '\r', FALSE, FALSE, FALSE);
        },
    });
    ASSERT_TRUE(GetOpenFileName(&ofn)) << BoxesSeen();
    EXPECT_EQ(boxCaption, "Keyboard");
    ASSERT_EQ(plat_message_boxes().size(), 1u);
    // The refused letter was typed as the bytes C5 91, which decode to U+0151.
    EXPECT_NE(plat_message_boxes()[0].text.find("U+0151"), std::string::npos);
    EXPECT_EQ(typed, "Mes Circuits \xE9\xFC") << "the field holds the code page's characters";
    EXPECT_NE(shownDir.find("Mes Circuits \xE9\xFC"), std::string::npos) << shownDir;
    EXPECT_EQ(std::string(file), dir + "/" + folder + "/sch\xC3\xA9ma.cir");
    file[0] = 0; // the dialog starts in the circuits' folder again
    script({[&](HWND dlg) {
                std::vector<std::string> dirs = items(dlg, 1121);
                // Each byte that is not UTF-8 shows as one question mark. The row is searched for,
                // so the test does not depend on the list's order. A failed ASSERT here leaves
                // only this step, not the whole test.
                auto row = std::find(dirs.begin(), dirs.end(), "[?t?]");
                ASSERT_NE(row, dirs.end()) << ::testing::PrintToString(dirs);
                SendDlgItemMessage(dlg, 1121, LB_SETCURSEL, (WPARAM)(row - dirs.begin()), 0);
                enterName(dlg, ""); // OK with no name opens the folder picked
            },
            [&](HWND dlg) { enterName(dlg, "old"); }});
    ASSERT_TRUE(GetOpenFileName(&ofn)) << BoxesSeen();
    // The path carries the folder's real bytes; the question marks exist only in the list.
    EXPECT_EQ(std::string(file), dir + "/" + latin1 + "/old.cir");
}

TEST_F(CommonDialogs, FiltersPatternsAndDefaultExtension)
{
    script({
        [](HWND dlg) {
            // Combo rows count from 0, so row 1 is the second filter and comes back as
            // nFilterIndex 2. The selection change is sent by hand because CB_SETCURSEL does not
            // report it.
            SendDlgItemMessage(dlg, 1136, CB_SETCURSEL, 1, 0);
            SendMessage(dlg, WM_COMMAND, 1136,
                        MAKELPARAM(LOWORD((UINT_PTR)GetDlgItem(dlg, 1136)), CBN_SELCHANGE));
            EXPECT_EQ(items(dlg, 1120).size(), 3u) << "all files";
            enterName(dlg, "*.net"); // a pattern lists, it does not choose
        },
        [](HWND dlg) {
            EXPECT_EQ(items(dlg, 1120), (std::vector<std::string>{"c.net"}));
            enterName(dlg, "new name");
        },
    });
    ASSERT_TRUE(GetOpenFileName(&ofn)) << "no must-exist flag: any name";
    // The extension comes from lpstrDefExt even though the list was last showing *.net.
    EXPECT_EQ(std::string(file), dir + "/new name.cir");
    EXPECT_EQ(ofn.nFilterIndex, 2u);
}

TEST_F(CommonDialogs, SaveAsksBeforeReplacing)
{
    ofn.Flags = OFN_OVERWRITEPROMPT;
    // Two answers for the same text, used in this order: No keeps the dialog open, which is why
    // the script has a second step, and Yes lets the save go through.
    plat_answer_message_box("already exists", IDNO);
    plat_answer_message_box("already exists", IDYES);
    script({[](HWND dlg) { enterName(dlg, "amp1"); }, [](HWND dlg) { enterName(dlg, "amp1"); }});
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_EQ(std::string(file), dir + "/amp1.cir");
    EXPECT_EQ(plat_message_boxes().size(), 2u) << "refused once, then replaced";
}

TEST_F(CommonDialogs, CancelSizesAndErrors)
{
    script({[](HWND) { plat_input_key_stroke(VK_ESCAPE, 0, FALSE, FALSE, FALSE); }});
    EXPECT_FALSE(GetOpenFileName(&ofn));
    // Both a cancel and a failure return FALSE; an error code of 0 is what marks the cancel.
    EXPECT_EQ(CommDlgExtendedError(), 0u) << "cancelled by the user";
    // A full path longer than the caller's buffer.
    char small[12] = "";
    ofn.lpstrFile = small;
    ofn.nMaxFile = sizeof small;
    script({[](HWND dlg) { enterName(dlg, "amp1.cir"); }});
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)FNERR_BUFFERTOOSMALL);
    WORD need;
    // When the buffer is too small its first two bytes hold the size needed: the directory, 9
    // characters for "/amp1.cir" and 1 for the terminator, which makes the 10 below.
    memcpy(&need, small, 2);
    EXPECT_EQ(need, dir.size() + 10);
    // No step is queued, because a wrong structure size has to fail before a dialog opens.
    ofn.lStructSize = 3;
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);
    char title[16];
    EXPECT_EQ(GetFileTitle("/a/b/amp1.cir", title, sizeof title), 0);
    EXPECT_STREQ(title, "amp1.cir");
}

TEST_F(CommonDialogs, PrintDialogReturnsChoicesAndAPrinterContext)
{
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDC;
    pd.nFromPage = 1;
    pd.nToPage = 12;
    pd.nMinPage = 1;
    pd.nMaxPage = 12;
    plat_answer_message_box("not within the page range", IDOK);
    script({
        [](HWND dlg) {
            char buf[32];
            GetDlgItemText(dlg, 1093, buf, sizeof buf);
            EXPECT_STREQ(buf, "PDF Printer") << "WIN.INI's default printer";
            // 1058 is the page range choice. It stays selected after the refusal, so the second
            // step sets only the numbers.
            CheckRadioButton(dlg, 1056, 1058, 1058);
            // In this dialog 1152 and 1153 are the first and last page. Both 5 and 3 lie within 1
            // to 12, so it is their order that is refused.
            SetDlgItemText(dlg, 1152, "5");
            SetDlgItemText(dlg, 1153, "3"); // from after to: refused
            plat_input_key_stroke(VK_RETURN, '\r', FALSE, FALSE, FALSE);
        },
        [](HWND dlg) {
            SetDlgItemText(dlg, 1152, "2");
            SetDlgItemText(dlg, 1153, "3");
            SetDlgItemText(dlg, 1154, "2");
            CheckDlgButton(dlg, 1040, 1);
            SendMessage(dlg, WM_COMMAND, IDOK, 0);
        },
    });
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(pd.Flags & (PD_PAGENUMS | PD_PRINTTOFILE), DWORD(PD_PAGENUMS | PD_PRINTTOFILE));
    EXPECT_EQ(pd.nFromPage, 2);
    EXPECT_EQ(pd.nToPage, 3);
    EXPECT_EQ(pd.nCopies, 2);
    ASSERT_NE(pd.hDC, nullptr);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, TECHNOLOGY), DT_RASPRINTER);
    // The three names lie in the same block as the structure, at offsets from its start, so they
    // can be read only while it is locked.
    auto *dn = (DEVNAMES *)GlobalLock(pd.hDevNames);
    ASSERT_NE(dn, nullptr);
    EXPECT_STREQ((char *)dn + dn->wDriverOffset, "pdf");
    EXPECT_STREQ((char *)dn + dn->wDeviceOffset, "PDF Printer");
    EXPECT_STREQ((char *)dn + dn->wOutputOffset, "FILE:");
    GlobalUnlock(pd.hDevNames);
    auto *dm = (DEVMODE *)GlobalLock(pd.hDevMode);
    ASSERT_NE(dm, nullptr);
    EXPECT_STREQ(dm->dmDeviceName, "PDF Printer");
    GlobalUnlock(pd.hDevMode);
    EXPECT_EQ(plat_message_boxes().size(), 1u);
    DeleteDC(pd.hDC);

    // The set-up form keeps the settings for the next dialog.
    pd.Flags = PD_PRINTSETUP | PD_RETURNIC;
    script({[](HWND dlg) {
        SendDlgItemMessage(dlg, 1137, CB_SETCURSEL, 1, 0); // A4
        CheckRadioButton(dlg, 1066, 1067, 1067);           // landscape
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    }});
    ASSERT_TRUE(PrintDlg(&pd));
    // The block is locked afresh, since the pointer from the earlier lock ended with its unlock.
    dm = (DEVMODE *)GlobalLock(pd.hDevMode);
    EXPECT_EQ(dm->dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
    GlobalUnlock(pd.hDevMode);
    ASSERT_NE(pd.hDC, nullptr);
    // Landscape puts the 297 mm side of A4 across the page; 288 leaves 9 mm for the two margins
    // together.
    EXPECT_EQ(GetDeviceCaps(pd.hDC, HORZSIZE), 288) << "297 mm less the margins";
    DeleteDC(pd.hDC);
    // The caller owns both blocks. They are freed only now because the set-up call was given the
    // handles from the first one.
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);

    PRINTDLG def{};
    def.lStructSize = sizeof def;
    // Returns the default printer's settings without showing a dialog, so there is no step to
    // queue.
    def.Flags = PD_RETURNDEFAULT;
    ASSERT_TRUE(PrintDlg(&def));
    EXPECT_NE(def.hDevNames, nullptr);
    GlobalFree(def.hDevMode);
    GlobalFree(def.hDevNames);
    script({[](HWND) { plat_input_key_stroke(VK_ESCAPE, 0, FALSE, FALSE, FALSE); }});
    PRINTDLG cancelled{};
    cancelled.lStructSize = sizeof cancelled;
    EXPECT_FALSE(PrintDlg(&cancelled));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(CommonDialogs, FontDialogStartsFromTheLogfontAndReturnsTheChoice)
{
    LOGFONT lf{};
    // A negative height is the character height in pixels. At 96 pixels per inch, 16 * 72 / 96
    // gives the 12 points the dialog shows.
    lf.lfHeight = -16;
    lf.lfWeight = FW_BOLD;
    strcpy(lf.lfFaceName, "Courier New");
    CHOOSEFONT cf{};
    cf.lStructSize = sizeof cf;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    script({[](HWND dlg) {
        char buf[32];
        GetDlgItemText(dlg, 1136, buf, sizeof buf);
        EXPECT_STREQ(buf, "Courier New");
        GetDlgItemText(dlg, 1137, buf, sizeof buf);
        EXPECT_STREQ(buf, "Bold");
        GetDlgItemText(dlg, 1138, buf, sizeof buf);
        EXPECT_STREQ(buf, "12");
        // Searches the whole list for an entry beginning with "Times", which selects Times New
        // Roman. The style is left alone, so the weight stays bold.
        SendDlgItemMessage(dlg, 1136, CB_SELECTSTRING, (WPARAM)-1, (LPARAM) "Times");
        SetDlgItemText(dlg, 1138, "14");
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
    }});
    ASSERT_TRUE(ChooseFont(&cf));
    EXPECT_STREQ(lf.lfFaceName, "Times New Roman");
    // 14 points are 14 * 96 / 72 = 18.67 pixels, rounded to 19; iPointSize counts tenths of a
    // point, hence 140.
    EXPECT_EQ(lf.lfHeight, -19);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(cf.iPointSize, 140);
    EXPECT_TRUE(cf.nFontType & SCREEN_FONTTYPE);
    cf.lpLogFont = nullptr;
    EXPECT_FALSE(ChooseFont(&cf));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_INITIALIZATION);
}

// With a directory of 40 characters the name gets 209, and 40 + 1 + 209 + 4 for ".cir" is 254, or
// 255 bytes with the terminator. The subtraction is unsigned, so the directory may not be longer
// than 249 characters.
TEST_F(CommonDialogs, PathsUpToTheBufferSize)
{
    // A name long enough that the full path needs all but the last byte.
    std::string name(255 - 1 - dir.size() - 1 - 4, 'n');
    script({[name](HWND dlg) { enterName(dlg, name.c_str()); }});
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_EQ(strlen(file), 255u - 1);
    EXPECT_EQ(std::string(file), dir + "/" + name + ".cir");
    // Two more characters make 256, which with the terminator needs 257 bytes.
    script({[name](HWND dlg) { enterName(dlg, (name + "xx").c_str()); }});
    EXPECT_FALSE(GetSaveFileName(&ofn)) << "one byte too many for the buffer";
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)FNERR_BUFFERTOOSMALL);
}

namespace {
// Kept outside the fixture because a window procedure has no access to the test object; the test
// clears it before use.
std::vector<std::pair<WPARAM, LPARAM>> g_help; // what the owner heard of the Help button
LRESULT helpOwnerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    // The message number is assigned at run time from the string, so it is looked up here and
    // cannot be a case label.
    if (msg == RegisterWindowMessage(HELPMSGSTRING)) g_help.push_back({wp, lp});
    return DefWindowProc(w, msg, wp, lp);
}
} // namespace

TEST_F(CommonDialogs, RecordSizesOfTheSixteenBitLayoutAreAccepted)
{
    // Queues one Escape for one dialog, so it is called again before each call that should open
    // one.
    auto cancel = [] {
        script({[](HWND) { plat_input_key_stroke(VK_ESCAPE, 0, FALSE, FALSE, FALSE); }});
    };
    ofn.lStructSize = OPENFILENAME_SIZE16;
    cancel();
    EXPECT_FALSE(GetOpenFileName(&ofn));
    // Error 0 shows that the size was accepted and the dialog was cancelled; a refused size would
    // give CDERR_STRUCTSIZE, as the last check does.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    PRINTDLG pd{};
    pd.lStructSize = PRINTDLG_SIZE16;
    cancel();
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    LOGFONT lf{};
    CHOOSEFONT cf{};
    cf.lStructSize = CHOOSEFONT_SIZE16;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS;
    cancel();
    EXPECT_FALSE(ChooseFont(&cf));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    cf.lStructSize = CHOOSEFONT_SIZE16 + 1;
    EXPECT_FALSE(ChooseFont(&cf));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);
}

TEST_F(CommonDialogs, HelpButtonSendsTheHelpMessageToTheOwner)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = helpOwnerProc;
    wc.lpszClassName = "HelpOwner";
    RegisterClass(&wc);
    HWND owner = CreateWindow("HelpOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                              200, nullptr, nullptr, plat_instance(), nullptr);
    ofn.hwndOwner = owner;
    g_help.clear();
    HWND shown = nullptr;
    // Starts as true so that the check for a hidden button passes only if the step really ran.
    bool helpVisible = true;
    script({[&](HWND dlg) { helpVisible = IsWindowVisible(GetDlgItem(dlg, pshHelp)); },
            [](HWND) { plat_input_key_stroke(VK_ESCAPE, 0, FALSE, FALSE, FALSE); }});
    GetSaveFileName(&ofn);
    EXPECT_FALSE(helpVisible) << "no Help button without OFN_SHOWHELP";
    ofn.Flags |= OFN_SHOWHELP;
    script({[&](HWND dlg) {
                shown = dlg;
                HWND help = GetDlgItem(dlg, pshHelp);
                helpVisible = IsWindowVisible(help);
                RECT r;
                GetWindowRect(help, &r);
                // The click leaves the dialog open, so a further step is needed to close it with
                // Escape.
                plat_input_click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            },
            [](HWND) { plat_input_key_stroke(VK_ESCAPE, 0, FALSE, FALSE, FALSE); }});
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_TRUE(helpVisible);
    ASSERT_EQ(g_help.size(), 1u);
    // The dialog is gone by now; its handle is only compared as a value. The second parameter is
    // the address of the caller's own record.
    EXPECT_EQ(g_help[0].first, (WPARAM)shown);
    EXPECT_EQ(g_help[0].second, (LPARAM)&ofn);
    EXPECT_GE(RegisterWindowMessage(HELPMSGSTRING), 0xC000u);
    DestroyWindow(owner);
}
