// Standard controls, headless: each control's messages, its notifications to
// the parent and its answers to mouse and keyboard input.
#include "services_fixture.h"

#include "win_services.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

namespace {

struct Note {
    UINT msg;
    int id;
    int code;
    HWND ctl;
};
std::vector<Note> g_notes;
LRESULT g_vkeyAnswer = -1;
DRAWITEMSTRUCT g_lastDraw{};
std::vector<std::pair<UINT, UINT>> g_draws; // action and state of each WM_DRAWITEM

LRESULT parentProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_COMMAND:
        g_notes.push_back(
            {msg, (int)LOWORD(wp), (int)(int16_t)HIWORD(lp), HWND_FROM_WORD(LOWORD(lp))});
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        g_notes.push_back({msg, (int)(int16_t)LOWORD(lp), (int)wp, HWND_FROM_WORD(HIWORD(lp))});
        return 0;
    case WM_DRAWITEM:
        g_lastDraw = *(DRAWITEMSTRUCT *)lp;
        g_draws.push_back({g_lastDraw.itemAction, g_lastDraw.itemState});
        return TRUE;
    case WM_VKEYTOITEM:
        g_notes.push_back({msg, (int)HIWORD(lp), (int)wp, HWND_FROM_WORD(LOWORD(lp))});
        if (g_vkeyAnswer == -1000) break;
        return g_vkeyAnswer;
    }
    return DefWindowProc(w, msg, wp, lp);
}

class Controls : public ServicesTest {
protected:
    HWND parent = nullptr;
    void SetUp() override
    {
        ServicesTest::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = parentProc;
        wc.lpszClassName = "CtlParent";
        wc.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
        RegisterClass(&wc);
        parent = CreateWindow("CtlParent", "Controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640,
                              480, nullptr, nullptr, plat_instance(), nullptr);
        ASSERT_NE(parent, nullptr);
        g_notes.clear();
        g_vkeyAnswer = -1;
        plat_run_until_idle();
    }
    HWND make(const char *cls, const char *text, DWORD style, int id, int x, int y, int w, int h)
    {
        HWND c = CreateWindow(cls, text, style | WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                              (HMENU)(UINT_PTR)id, plat_instance(), nullptr);
        EXPECT_NE(c, nullptr) << cls;
        return c;
    }
    // Clicks at a point of a control's client area.
    void click(HWND c, int x, int y, bool twice = false)
    {
        POINT p{x, y};
        ClientToScreen(c, &p);
        plat_input_click(p.x, p.y);
        if (twice) plat_input_click(p.x, p.y);
        plat_run_until_idle();
    }
    void key(int vk, char ch = 0, bool shift = false, bool ctrl = false)
    {
        plat_input_key_stroke(vk, ch, ctrl, shift, FALSE);
        plat_run_until_idle();
    }
    void type(const char *s)
    {
        for (; *s; s++)
            key(std::toupper((unsigned char)*s), *s);
    }
    int count(int id, int code)
    {
        int n = 0;
        for (const Note &x : g_notes)
            n += x.msg == WM_COMMAND && x.id == id && x.code == code;
        return n;
    }
};

} // namespace

/* Buttons ------------------------------------------------------------------ */

TEST_F(Controls, ButtonsClickCheckAndCycle)
{
    HWND push = make("button", "&Run", BS_PUSHBUTTON | WS_TABSTOP, 10, 10, 10, 80, 24);
    HWND check = make("button", "Trace", BS_AUTOCHECKBOX, 11, 10, 40, 100, 16);
    HWND three = make("button", "Visible", BS_AUTO3STATE, 12, 10, 60, 100, 16);
    HWND plain = make("button", "Manual", BS_CHECKBOX, 13, 10, 80, 100, 16);
    click(push, 20, 10);
    EXPECT_EQ(count(10, BN_CLICKED), 1);
    EXPECT_EQ(g_notes.back().ctl, push) << "the control's handle travels in lParam";
    EXPECT_EQ(SendMessage(push, BM_GETCHECK, 0, 0), 0);
    click(check, 5, 8);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 1);
    click(check, 5, 8);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 0);
    int seen[4];
    for (int i = 0; i < 4; i++) {
        click(three, 5, 8);
        seen[i] = (int)SendMessage(three, BM_GETCHECK, 0, 0);
    }
    EXPECT_EQ(std::vector<int>(seen, seen + 4), (std::vector<int>{1, 2, 0, 1}));
    click(plain, 5, 8); // a plain check box only tells; the program checks it
    EXPECT_EQ(SendMessage(plain, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(count(13, BN_CLICKED), 1);
    SendMessage(plain, BM_SETCHECK, 2, 0); // no third state here: checked
    EXPECT_EQ(SendMessage(plain, BM_GETCHECK, 0, 0), 1);
    SendMessage(three, BM_SETCHECK, 2, 0);
    EXPECT_EQ(SendMessage(three, BM_GETCHECK, 0, 0), 2);
    // Pressed outside: dragging off the button before release sends nothing.
    POINT a{20, 10}, b{300, 300};
    ClientToScreen(push, &a);
    plat_input_mouse_move(a.x, a.y);
    plat_input_mouse_button(0, TRUE);
    plat_input_mouse_move(b.x, b.y);
    plat_input_mouse_button(0, FALSE);
    plat_run_until_idle();
    EXPECT_EQ(count(10, BN_CLICKED), 1);
    // The space bar clicks the focused button.
    SetFocus(push);
    key(VK_SPACE, ' ');
    EXPECT_EQ(count(10, BN_CLICKED), 2);
}

TEST_F(Controls, RadioButtonsInGroups)
{
    HWND r1 = make("button", "One", BS_AUTORADIOBUTTON | WS_GROUP, 21, 10, 10, 80, 16);
    HWND r2 = make("button", "Two", BS_AUTORADIOBUTTON, 22, 10, 30, 80, 16);
    HWND r3 = make("button", "Three", BS_AUTORADIOBUTTON, 23, 10, 50, 80, 16);
    HWND other = make("button", "Other", BS_AUTORADIOBUTTON | WS_GROUP, 24, 10, 70, 80, 16);
    SendMessage(other, BM_SETCHECK, 1, 0);
    click(r1, 5, 8);
    click(r3, 5, 8);
    EXPECT_EQ(SendMessage(r1, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(r3, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), 1) << "another group is left alone";
    CheckRadioButton(parent, 21, 23, 22);
    EXPECT_EQ(IsDlgButtonChecked(parent, 21) + IsDlgButtonChecked(parent, 23), 0u);
    EXPECT_EQ(IsDlgButtonChecked(parent, 22), 1u);
    EXPECT_EQ(SendMessage(r2, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON, DLGC_RADIOBUTTON);
}

TEST_F(Controls, OwnerDrawButtonAsksItsParent)
{
    HWND own = make("button", "", BS_OWNERDRAW, 30, 200, 10, 40, 40);
    plat_run_until_idle();
    EXPECT_EQ(g_lastDraw.CtlType, (UINT)ODT_BUTTON);
    EXPECT_EQ(g_lastDraw.CtlID, 30u);
    EXPECT_EQ(g_lastDraw.hwndItem, own);
    EXPECT_EQ(g_lastDraw.rcItem.right, 40);
    EXPECT_EQ(g_lastDraw.itemAction, (UINT)ODA_DRAWENTIRE);
    POINT p{20, 20};
    ClientToScreen(own, &p);
    plat_input_mouse_move(p.x, p.y);
    plat_input_mouse_button(0, TRUE);
    plat_run_until_idle();
    EXPECT_TRUE(g_lastDraw.itemState & ODS_SELECTED) << "drawn pressed while held";
    plat_input_mouse_button(0, FALSE);
    plat_run_until_idle();
    EXPECT_FALSE(g_lastDraw.itemState & ODS_SELECTED);
    EXPECT_EQ(count(30, BN_CLICKED), 1);
}

TEST_F(Controls, OwnerDrawButtonHearsOfFocusAndSelectionChanges)
{
    HWND own = make("button", "", BS_OWNERDRAW, 30, 200, 10, 40, 40);
    HWND other = make("button", "Other", BS_PUSHBUTTON, 31, 300, 10, 60, 24);
    plat_run_until_idle();
    using D = std::pair<UINT, UINT>;
    g_draws.clear();
    SetFocus(own);
    EXPECT_EQ(g_draws, (std::vector<D>{{ODA_FOCUS, ODS_FOCUS}}));
    g_draws.clear();
    SendMessage(own, BM_SETSTATE, TRUE, 0);
    SendMessage(own, BM_SETSTATE, TRUE, 0); // no change: nothing drawn
    SendMessage(own, BM_SETSTATE, FALSE, 0);
    EXPECT_EQ(g_draws,
              (std::vector<D>{{ODA_SELECT, ODS_SELECTED | ODS_FOCUS}, {ODA_SELECT, ODS_FOCUS}}));
    g_draws.clear();
    key(VK_SPACE, ' ');
    EXPECT_EQ(g_draws,
              (std::vector<D>{{ODA_SELECT, ODS_SELECTED | ODS_FOCUS}, {ODA_SELECT, ODS_FOCUS}}));
    EXPECT_EQ(count(30, BN_CLICKED), 1);
    g_draws.clear();
    SetFocus(other);
    EXPECT_EQ(g_draws, (std::vector<D>{{ODA_FOCUS, 0}}));
    plat_run_until_idle();
    EXPECT_EQ(g_draws.size(), 1u) << "no whole repaint follows";
}

/* Edit controls --------------------------------------------------------------- */

TEST_F(Controls, EditTypingSelectionLimitAndUndo)
{
    HWND e = make("edit", "", WS_BORDER | ES_AUTOHSCROLL, 40, 10, 10, 200, 22);
    SetFocus(e);
    type("abc");
    char buf[64];
    GetWindowText(e, buf, sizeof buf);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(count(40, EN_CHANGE), 3);
    EXPECT_EQ(LOWORD(SendMessage(e, EM_GETSEL, 0, 0)), 3);
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(1, 2));
    EXPECT_EQ(SendMessage(e, EM_GETSEL, 0, 0), MAKELONG(1, 2));
    type("X");
    GetWindowText(e, buf, sizeof buf);
    EXPECT_STREQ(buf, "aXc");
    EXPECT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
    SendMessage(e, EM_UNDO, 0, 0);
    GetWindowText(e, buf, sizeof buf);
    EXPECT_STREQ(buf, "abc");
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(3, 3));
    key(VK_BACK, 8);
    key(VK_HOME);
    key(VK_DELETE);
    GetWindowText(e, buf, sizeof buf);
    EXPECT_STREQ(buf, "b");
    SendMessage(e, EM_LIMITTEXT, 4, 0);
    type("wxyz");
    GetWindowText(e, buf, sizeof buf);
    EXPECT_STREQ(buf, "wxyb");
    EXPECT_GE(count(40, EN_MAXTEXT), 1);
    EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
    // Text read back into a short buffer is cut, and counted as cut.
    EXPECT_EQ(GetWindowText(e, buf, 3), 2);
    EXPECT_STREQ(buf, "wx");
    EXPECT_EQ(count(40, EN_SETFOCUS), 1);
}

TEST_F(Controls, EditClipboardAndFont)
{
    HWND e = make("edit", "hello world", WS_BORDER, 41, 10, 10, 200, 22);
    SetFocus(e);
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 5));
    SendMessage(e, WM_CUT, 0, 0);
    char buf[64];
    GetWindowText(e, buf, sizeof buf);
    EXPECT_STREQ(buf, " world");
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0xFFFF, 0xFFFF)); // to the end, no selection
    SendMessage(e, WM_PASTE, 0, 0);
    GetWindowText(e, buf, sizeof buf);
    EXPECT_STREQ(buf, " worldhello");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_STREQ((const char *)GlobalLock((HGLOBAL)GetClipboardData(CF_TEXT)), "hello");
    GlobalUnlock((HGLOBAL)GetClipboardData(CF_TEXT));
    EmptyClipboard(); // the clipboard owns its block until emptied
    CloseClipboard();
    HFONT f = CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Courier New");
    SendMessage(e, WM_SETFONT, (WPARAM)f, TRUE);
    EXPECT_EQ((HFONT)SendMessage(e, WM_GETFONT, 0, 0), f);
    DestroyWindow(e);
    DeleteObject((HGDIOBJ)f);
}

TEST_F(Controls, MultiLineSoftBreaksAndFormattingRectangle)
{
    // The free text editor's control: child, thick frame, multi-line, want return.
    HWND e = make("edit", "", WS_THICKFRAME | ES_MULTILINE | ES_WANTRETURN, 42, 10, 10, 160, 80);
    SetWindowText(e, "alpha beta gamma delta epsilon\r\nzeta");
    RECT fr;
    SendMessage(e, EM_GETRECT, 0, (LPARAM)&fr);
    EXPECT_GT(fr.right - fr.left, 100);
    EXPECT_GT(SendMessage(e, EM_GETLINECOUNT, 0, 0), 2) << "the long line wraps";
    SendMessage(e, EM_FMTLINES, TRUE, 0);
    char buf[256];
    GetWindowText(e, buf, sizeof buf);
    std::string soft = buf;
    EXPECT_NE(soft.find("\r\r\n"), std::string::npos) << soft;
    EXPECT_NE(soft.find("epsilon\r\nzeta"), std::string::npos) << "hard breaks stay";
    // The text with its soft breaks, set again, loses them when asked.
    SetWindowText(e, soft.c_str());
    SendMessage(e, EM_FMTLINES, FALSE, 0);
    GetWindowText(e, buf, sizeof buf);
    EXPECT_STREQ(buf, "alpha beta gamma delta epsilon\r\nzeta");
    // A wider formatting rectangle: fewer lines.
    int before = (int)SendMessage(e, EM_GETLINECOUNT, 0, 0);
    RECT wide{0, 0, 600, 80};
    SendMessage(e, EM_SETRECT, 0, (LPARAM)&wide);
    EXPECT_LT(SendMessage(e, EM_GETLINECOUNT, 0, 0), before);
    SendMessage(e, EM_GETRECT, 0, (LPARAM)&fr);
    EXPECT_EQ(fr.right, 600);
    // Enter makes a new line in this control.
    SetFocus(e);
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 0));
    key(VK_RETURN, '\r');
    GetWindowText(e, buf, sizeof buf);
    EXPECT_EQ(std::string(buf).substr(0, 7), "\r\nalpha");
}

// Bytes that would form UTF-8 (two, three and four of them) among others:
// each byte is a character of the Western code page, so the caret steps
// over one byte at a time and Backspace and Delete take one each; no byte
// is joined to its neighbours into another character.
const char kMixed[] = "a\xC3\x96l\xE2\x82\xAC\xB5\xF0\x9F\x98\x80z";

TEST_F(Controls, EditStepsOverEachByteAsACharacter)
{
    HWND e = make("edit", kMixed, WS_BORDER | ES_AUTOHSCROLL, 43, 10, 10, 300, 22);
    SetFocus(e);
    auto cut = [](int at) { return std::string(kMixed).erase(size_t(at), 1); };
    // Keys: L R left and right, l r with Shift, h Shift+Home, B Backspace, D Delete.
    struct Case {
        int from, to; // EM_SETSEL first
        const char *keys;
        int lo, hi; // EM_GETSEL after
        std::string text;
    } cases[] = {
        {0, 0, "RR", 2, 2, kMixed}, {0, 0, "RRRRRR", 6, 6, kMixed}, {13, 13, "LL", 11, 11, kMixed},
        {4, 4, "r", 4, 5, kMixed},  {7, 7, "lL", 6, 6, kMixed},     {8, 8, "h", 0, 8, kMixed},
        {2, 2, "B", 1, 1, cut(1)},  {3, 3, "B", 2, 2, cut(2)},      {12, 12, "B", 11, 11, cut(11)},
        {1, 1, "D", 1, 1, cut(1)},  {5, 5, "D", 5, 5, cut(5)},      {2, 5, "", 2, 5, kMixed},
    };
    for (const Case &c : cases) {
        SetWindowText(e, kMixed);
        SendMessage(e, EM_SETSEL, 0, MAKELPARAM(c.from, c.to));
        for (const char *k = c.keys; *k; k++) {
            switch (*k) {
            case 'L':
            case 'l': key(VK_LEFT, 0, *k == 'l'); break;
            case 'R':
            case 'r': key(VK_RIGHT, 0, *k == 'r'); break;
            case 'h': key(VK_HOME, 0, true); break;
            case 'B': key(VK_BACK, 8); break;
            case 'D': key(VK_DELETE); break;
            }
        }
        SCOPED_TRACE(std::string("from ") + std::to_string(c.from) + " keys " + c.keys);
        EXPECT_EQ(SendMessage(e, EM_GETSEL, 0, 0), MAKELONG(c.lo, c.hi));
        char buf[64];
        GetWindowText(e, buf, sizeof buf);
        EXPECT_EQ(std::string(buf), c.text);
    }
    // A click puts the caret at the nearer edge of the character clicked:
    // A-tilde (byte 1) ends where the en dash (byte 2) starts.
    SetWindowText(e, kMixed);
    RECT fr;
    SendMessage(e, EM_GETRECT, 0, (LPARAM)&fr);
    HDC dc = GetDC(e);
    HFONT of = SelectObject(dc, (HFONT)SendMessage(e, WM_GETFONT, 0, 0));
    int a = LOWORD(GetTextExtent(dc, "a", 1)), at = LOWORD(GetTextExtent(dc, "\xC3", 1));
    SelectObject(dc, of);
    ReleaseDC(e, dc);
    int y = (fr.top + fr.bottom) / 2;
    click(e, fr.left + a + at / 4, y);
    EXPECT_EQ(LOWORD(SendMessage(e, EM_GETSEL, 0, 0)), 1);
    click(e, fr.left + a + at * 3 / 4, y + 6);
    EXPECT_EQ(LOWORD(SendMessage(e, EM_GETSEL, 0, 0)), 2);
}

// The caret after a character is drawn where the next one starts: between
// the ink of the two letters, at the first one's width.
TEST_F(Controls, EditCaretAfterACharacterMeetsTheNextGlyph)
{
    HWND e = make("edit", "\xD6\xD6", WS_BORDER, 44, 10, 10, 200, 40);
    HFONT f = CreateFont(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    SendMessage(e, WM_SETFONT, (WPARAM)f, TRUE);
    SetFocus(e);
    key(VK_HOME);
    key(VK_RIGHT);
    EXPECT_EQ(SendMessage(e, EM_GETSEL, 0, 0), MAKELONG(1, 1));
    RECT fr;
    SendMessage(e, EM_GETRECT, 0, (LPARAM)&fr);
    POINT org{0, 0};
    ClientToScreen(e, &org);
    auto grab = [&] {
        std::vector<uint32_t> px;
        for (int y = fr.top; y < fr.bottom; y++)
            for (int x = fr.left; x < fr.right; x++)
                px.push_back(plat_screen_pixel(org.x + x, org.y + y));
        return px;
    };
    std::vector<uint32_t> withCaret = grab();
    SetFocus(parent);
    plat_run_until_idle();
    std::vector<uint32_t> plain = grab();
    int w = fr.right - fr.left, h = fr.bottom - fr.top;
    // The caret: the only column that changed. The ink: columns with dark pixels.
    std::vector<int> caretCols, ink;
    for (int x = 0; x < w; x++) {
        bool changed = false, dark = false;
        for (int y = 0; y < h; y++) {
            changed |= withCaret[size_t(y * w + x)] != plain[size_t(y * w + x)];
            dark |= (plain[size_t(y * w + x)] & 0xFF) < 0x80;
        }
        if (changed) caretCols.push_back(x);
        if (dark) ink.push_back(x);
    }
    ASSERT_EQ(caretCols.size(), 1u);
    int caret = caretCols[0];
    // The two letters' ink, apart.
    auto gap = std::adjacent_find(ink.begin(), ink.end(), [](int p, int q) { return q > p + 1; });
    ASSERT_NE(gap, ink.end()) << "two letters drawn apart";
    EXPECT_GT(caret, *gap) << "right of the first letter";
    EXPECT_LE(caret, *(gap + 1)) << "not past the start of the second";
    HDC dc = GetDC(e);
    HFONT of = SelectObject(dc, f);
    EXPECT_EQ(caret, LOWORD(GetTextExtent(dc, "\xD6", 1)));
    SelectObject(dc, of);
    ReleaseDC(e, dc);
    DestroyWindow(e);
    DeleteObject((HGDIOBJ)f);
}

/* The text viewer ------------------------------------------------------------- */

// "NOTEPAD file" opens the layer's own viewer: a window that shows the file
// read-only, scrolls through it with its bars, counts as a started program
// until it is closed and refuses a file it cannot read as a failed start.
TEST_F(Controls, TheTextViewerShowsAFileScrollsAndCloses)
{
    std::string text;
    for (int i = 1; i <= 100; i++)
        text +=
            "Error: line " + std::to_string(i) + (i == 50 ? std::string(300, 'x') : "") + "\r\n";
    std::ofstream(path("my run.ERR"), std::ios::binary) << text;
    UINT started = WinExec(("NOTEPAD \"" + path("my run.ERR") + "\"").c_str(), SW_SHOWNORMAL);
    ASSERT_GE(started, 32u);
    plat_run_until_idle();
    HWND viewer = FindWindow("notepad", nullptr);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(IsWindowVisible(viewer));
    char title[64];
    GetWindowText(viewer, title, sizeof title);
    EXPECT_STREQ(title, "NOTEPAD - my run.ERR");
    HWND shown = GetWindow(viewer, GW_CHILD);
    std::string got(text.size() + 1, '\0');
    got.resize((size_t)GetWindowText(shown, got.data(), (int)got.size()));
    EXPECT_EQ(got, text);
    EXPECT_EQ(GetFocus(), shown);
    type("abc");
    EXPECT_EQ(GetWindowTextLength(shown), (int)text.size()) << "typing changes nothing";

    // The lower arrow of the vertical bar moves the view a line, the bar
    // follows, and the view goes no further than the last line.
    RECT r;
    GetWindowRect(shown, &r);
    int bar = GetSystemMetrics(SM_CXVSCROLL);
    POINT arrow{r.right - bar / 2 - 1, r.bottom - bar - bar / 2 - 1};
    ScreenToClient(shown, &arrow);
    click(shown, arrow.x, arrow.y);
    EXPECT_EQ(SendMessage(shown, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    EXPECT_EQ(GetScrollPos(shown, SB_VERT), 1);
    SendMessage(shown, WM_VSCROLL, SB_BOTTOM, 0);
    plat_run_until_idle();
    int last = (int)SendMessage(shown, EM_GETFIRSTVISIBLELINE, 0, 0);
    EXPECT_GT(last, 50);
    EXPECT_LT(last, (int)SendMessage(shown, EM_GETLINECOUNT, 0, 0));
    EXPECT_EQ(GetScrollPos(shown, SB_VERT), last);
    SendMessage(shown, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(SendMessage(shown, EM_GETFIRSTVISIBLELINE, 0, 0), last);
    // The long line scrolls sideways.
    SendMessage(shown, WM_HSCROLL, SB_PAGEDOWN, 0);
    plat_run_until_idle();
    EXPECT_GT(GetScrollPos(shown, SB_HORZ), 0);

    // Open, it is a program that runs; closed, one that ended well.
    EXPECT_FALSE(ProgramEnded(started));
    SendMessage(viewer, WM_SYSCOMMAND, SC_CLOSE, 0);
    plat_run_until_idle();
    EXPECT_FALSE(IsWindow(viewer));
    EXPECT_TRUE(ProgramEnded(started));
    DWORD code = 1;
    EXPECT_TRUE(WaitForProgram(started, &code));
    EXPECT_EQ(code, 0u);
    // Stopping a viewer closes it.
    UINT again = WinExec(("NOTEPAD.EXE \"" + path("my run.ERR") + "\"").c_str(), SW_SHOWNORMAL);
    ASSERT_GE(again, 32u);
    HWND second = FindWindow("notepad", nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(StopProgram(again));
    EXPECT_FALSE(IsWindow(second));

    // A file it cannot show fails the start as a missing program does.
    char program[256];
    EXPECT_EQ(WinExec(("NOTEPAD " + path("none.ERR")).c_str(), SW_SHOWNORMAL), 2u);
    EXPECT_EQ(GetProgramStartError(program, sizeof program), ENOENT);
    EXPECT_STREQ(program, path("none.ERR").c_str());
    EXPECT_EQ(WinExec(("NOTEPAD " + path("")).c_str(), SW_SHOWNORMAL), 2u);
    EXPECT_EQ(GetProgramStartError(program, sizeof program), EISDIR);
    EXPECT_EQ(FindWindow("notepad", nullptr), nullptr);
}

// Dark pixels (text) of the screen in a rectangle of the window's client.
int darkPixels(HWND w, RECT r)
{
    POINT o{0, 0};
    ClientToScreen(w, &o);
    int dark = 0;
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++)
            if ((plat_screen_pixel(o.x + x, o.y + y) & 0xFF) < 0x80) dark++;
    return dark;
}

// A line of a million characters scrolls to its end, by the bar's end and
// by its thumb dragged there (the view's width is not cut to 16 bits, which
// would leave the bar a range of 1). The second line is 200 characters
// shorter: at the end of the view its row is empty on the right, where the
// first one's text ends.
TEST_F(Controls, TheTextViewerScrollsToTheEndOfAMillionCharacterLine)
{
    const std::string text =
        std::string(1000000, 'x') + "\r\n" + std::string(1000000 - 200, 'x') + "\r\n";
    std::ofstream(path("long.ERR"), std::ios::binary) << text;
    UINT started = WinExec(("NOTEPAD " + path("long.ERR")).c_str(), SW_SHOWNORMAL);
    ASSERT_GE(started, 32u);
    plat_run_until_idle();
    HWND shown = GetWindow(FindWindow("notepad", nullptr), GW_CHILD);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(GetWindowTextLength(shown), (int)text.size());
    int lo = 0, hi = 0;
    GetScrollRange(shown, SB_HORZ, &lo, &hi);
    EXPECT_GT(hi, 1000) << "the bar spans the line";
    EXPECT_LE(hi, 32767) << "its positions fit the messages' 16 bits";
    RECT client;
    GetClientRect(shown, &client);
    TEXTMETRIC tm;
    HDC dc = GetDC(shown);
    SelectObject(dc, (HFONT)SendMessage(shown, WM_GETFONT, 0, 0));
    GetTextMetrics(dc, &tm);
    ReleaseDC(shown, dc);
    // The right ends of the two rows, less the room of a character.
    RECT first{client.right - 100, client.top + 2, client.right - 20, client.top + tm.tmHeight};
    RECT second = first;
    OffsetRect(&second, 0, tm.tmHeight);
    for (int how : {SB_BOTTOM, SB_THUMBPOSITION}) {
        SCOPED_TRACE(how == SB_BOTTOM ? "the bar's end" : "the thumb dragged to the end");
        SendMessage(shown, WM_HSCROLL, SB_TOP, 0);
        SendMessage(shown, WM_HSCROLL, how, MAKELPARAM(hi, 0));
        plat_run_until_idle();
        EXPECT_EQ(GetScrollPos(shown, SB_HORZ), hi);
        EXPECT_GT(darkPixels(shown, first), 0) << "the first line's end is in view";
        EXPECT_EQ(darkPixels(shown, second), 0) << "the second line ended before";
    }
    StopProgram(started);
}

// A file larger than the viewer shows opens at once with its first lines
// and a last line that says how much of it is shown.
TEST_F(Controls, TheTextViewerShowsTheStartOfAHugeFile)
{
    {
        std::ofstream file(path("huge.ERR"), std::ios::binary);
        std::string line = std::string(99, 'y') + "\n";
        for (int i = 0; i < 100000; i++)
            file << line;
    }
    UINT started = WinExec(("NOTEPAD " + path("huge.ERR")).c_str(), SW_SHOWNORMAL);
    ASSERT_GE(started, 32u);
    HWND shown = GetWindow(FindWindow("notepad", nullptr), GW_CHILD);
    ASSERT_NE(shown, nullptr);
    std::string got(8 << 20, '\0');
    got.resize((size_t)GetWindowText(shown, got.data(), (int)got.size()));
    const std::string said = "[The file is 10000000 bytes long: only its first ";
    size_t at = got.rfind(said);
    ASSERT_NE(at, std::string::npos) << got.substr(got.size() - 200);
    EXPECT_EQ(at % 100, 0u) << "whole lines before it";
    EXPECT_LT(at, 10000000u);
    EXPECT_EQ(got.compare(0, 100, std::string(99, 'y') + "\n"), 0);
    StopProgram(started);
}

/* List boxes ------------------------------------------------------------------ */

TEST_F(Controls, ListBoxSortedFindAndNotify)
{
    HWND lb =
        make("listbox", "", LBS_SORT | LBS_NOTIFY | WS_BORDER | WS_VSCROLL, 50, 10, 10, 150, 100);
    for (const char *s : {"beta", "Alpha", "gamma", "ALPHA2", "delta"})
        SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)s);
    const char *order[] = {"Alpha", "ALPHA2", "beta", "delta", "gamma"};
    char buf[32];
    for (int i = 0; i < 5; i++) {
        SendMessage(lb, LB_GETTEXT, i, (LPARAM)buf);
        EXPECT_STREQ(buf, order[i]) << i;
    }
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, (WPARAM)-1, (LPARAM) "alp"), 0);
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, 0, (LPARAM) "alp"), 1) << "searching after item 0";
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "DELTA"), 3);
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, (WPARAM)-1, (LPARAM) "zz"), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    SendMessage(lb, LB_SETITEMDATA, 2, 77);
    EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 2, 0), 77);
    SendMessage(lb, LB_SETCURSEL, 2, 0);
    EXPECT_EQ(count(50, LBN_SELCHANGE), 0) << "setting the selection does not notify";
    // A click on the second row selects it and tells the parent.
    RECT ir;
    SendMessage(lb, LB_GETITEMRECT, 1, (LPARAM)&ir);
    click(lb, 5, (ir.top + ir.bottom) / 2);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(count(50, LBN_SELCHANGE), 1);
    click(lb, 5, (ir.top + ir.bottom) / 2, true);
    EXPECT_EQ(count(50, LBN_DBLCLK), 1);
    key(VK_DOWN);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
    key('D', 'd'); // typing selects the next item with that letter
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 0, 0), 4);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2) << "the selection moves with its item";
    EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 9, 0), LB_ERR);
    int stops[3] = {35, 195, 230};
    EXPECT_TRUE(SendMessage(lb, LB_SETTABSTOPS, 3, (LPARAM)stops));
    SendMessage(lb, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(Controls, ListBoxKeyboardGoesToTheParentFirst)
{
    HWND lb =
        make("listbox", "", LBS_NOTIFY | LBS_WANTKEYBOARDINPUT | WS_BORDER, 51, 10, 10, 150, 100);
    for (const char *s : {"00", "01", "02", "03"})
        SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)s);
    SendMessage(lb, LB_SETCURSEL, 0, 0);
    SetFocus(lb);
    g_vkeyAnswer = -2; // the parent handled the key
    key(VK_DOWN);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 0);
    ASSERT_FALSE(g_notes.empty());
    EXPECT_EQ(g_notes.back().msg, (UINT)WM_VKEYTOITEM);
    EXPECT_EQ(g_notes.back().code, VK_DOWN);
    EXPECT_EQ(g_notes.back().id, 0) << "the caret index";
    EXPECT_EQ(g_notes.back().ctl, lb);
    g_vkeyAnswer = 3; // the parent chose an item
    key('7', '7');
    key(VK_DOWN);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 3);
    g_vkeyAnswer = -1; // the list box does its own work
    key(VK_UP);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
    g_vkeyAnswer = -1000; // a parent leaving it to the default procedure
    key(VK_UP);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1) << "the default is the list's own work";
}

/* Combo boxes ---------------------------------------------------------------- */

TEST_F(Controls, ComboBoxesMapOntoTheirList)
{
    HWND simple = make("combobox", "", CBS_SIMPLE | CBS_SORT, 60, 10, 10, 120, 100);
    for (const char *s : {"Times New Roman", "Arial", "Courier New"})
        SendMessage(simple, CB_ADDSTRING, 0, (LPARAM)s);
    EXPECT_EQ(SendMessage(simple, CB_GETCOUNT, 0, 0), 3);
    char buf[32];
    SendMessage(simple, CB_GETLBTEXT, 0, (LPARAM)buf);
    EXPECT_STREQ(buf, "Arial");
    SendMessage(simple, CB_SETCURSEL, 1, 0);
    GetWindowText(simple, buf, sizeof buf);
    EXPECT_STREQ(buf, "Courier New") << "the selection shows in the edit field";
    EXPECT_EQ(SendMessage(simple, CB_SELECTSTRING, (WPARAM)-1, (LPARAM) "tim"), 2);
    GetWindowText(simple, buf, sizeof buf);
    EXPECT_STREQ(buf, "Times New Roman");

    HWND list = make("combobox", "", CBS_DROPDOWNLIST, 61, 200, 10, 120, 100);
    for (const char *s : {"Letter", "A4", "Legal"})
        SendMessage(list, CB_ADDSTRING, 0, (LPARAM)s);
    RECT rc;
    GetWindowRect(list, &rc);
    EXPECT_LT(rc.bottom - rc.top, 40) << "only the field shows until dropped";
    click(list, 110, 5);
    EXPECT_TRUE(SendMessage(list, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(count(61, CBN_DROPDOWN), 1);
    RECT lr;
    SendMessage(list, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&lr);
    plat_input_click(lr.left + 5, lr.top + 3); // the first row of the dropped list
    plat_run_until_idle();
    EXPECT_FALSE(SendMessage(list, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(count(61, CBN_SELCHANGE), 1);
    GetWindowText(list, buf, sizeof buf);
    EXPECT_STREQ(buf, "Letter");
    SetFocus(list);
    key(VK_DOWN);
    EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(count(61, CBN_SELCHANGE), 2);
}

// A list box, and a drop-down list's field, grey their text when disabled
// and show it black again when enabled (they used not to repaint, so they
// kept looking enabled).
TEST_F(Controls, ListsRepaintWhenDisabledAndEnabled)
{
    HWND lb = make("listbox", "", WS_BORDER, 52, 10, 10, 150, 100);
    SendMessage(lb, LB_ADDSTRING, 0, (LPARAM) "Resistor");
    HWND cb = make("combobox", "", CBS_DROPDOWNLIST, 62, 200, 10, 120, 100);
    SendMessage(cb, CB_ADDSTRING, 0, (LPARAM) "Capacitor");
    SendMessage(cb, CB_SETCURSEL, 0, 0);
    plat_run_until_idle();
    // The first item's text; the field's, inside its frame.
    struct {
        HWND c;
        RECT text;
        const char *what;
    } cases[] = {{lb, {0, 0, 80, 12}, "list box"}, {cb, {2, 2, 60, 14}, "combo box"}};
    for (const auto &[c, text, what] : cases) {
        EXPECT_GT(darkPixels(c, text), 10) << what;
        EnableWindow(c, FALSE);
        plat_run_until_idle();
        EXPECT_EQ(darkPixels(c, text), 0) << what;
        EnableWindow(c, TRUE);
        plat_run_until_idle();
        EXPECT_GT(darkPixels(c, text), 10) << what;
    }
}

/* Scroll bars ------------------------------------------------------------------ */

TEST_F(Controls, ScrollBarTellsItsParentWithItsHandle)
{
    HWND sb = make("scrollbar", "", SBS_VERT, 70, 400, 10, 16, 200);
    SetScrollRange(sb, SB_CTL, 0, 100, FALSE);
    SetScrollPos(sb, SB_CTL, 50, TRUE);
    click(sb, 8, 195); // the lower arrow
    ASSERT_GE(g_notes.size(), 2u);
    EXPECT_EQ(g_notes[0].msg, (UINT)WM_VSCROLL);
    EXPECT_EQ(g_notes[0].code, SB_LINEDOWN);
    EXPECT_EQ(g_notes[0].ctl, sb);
    EXPECT_EQ(g_notes.back().code, SB_ENDSCROLL);
    g_notes.clear();
    click(sb, 8, 30); // above the thumb
    EXPECT_EQ(g_notes[0].code, SB_PAGEUP);
    g_notes.clear();
    // Dragging the thumb reports positions while it moves and where it ends.
    POINT a{8, 100}, b{8, 180};
    ClientToScreen(sb, &a);
    ClientToScreen(sb, &b);
    plat_input_mouse_move(a.x, a.y);
    plat_input_mouse_button(0, TRUE);
    plat_input_mouse_move(b.x, b.y);
    plat_input_mouse_button(0, FALSE);
    plat_run_until_idle();
    bool tracked = false, ended = false;
    for (const Note &n : g_notes) {
        tracked |= n.code == SB_THUMBTRACK;
        if (n.code == SB_THUMBPOSITION) {
            ended = true;
            EXPECT_GT(n.id, 50) << "moved down the range";
        }
    }
    EXPECT_TRUE(tracked);
    EXPECT_TRUE(ended);
    HWND hz = make("scrollbar", "", SBS_HORZ, 71, 10, 300, 200, 16);
    SetScrollRange(hz, SB_CTL, 0, 10, FALSE);
    g_notes.clear();
    click(hz, 3, 8);
    EXPECT_EQ(g_notes[0].msg, (UINT)WM_HSCROLL);
    EXPECT_EQ(g_notes[0].code, SB_LINEUP);
}

TEST_F(Controls, StaticTextAndDialogCodes)
{
    HWND st = make("static", "&Name:", SS_LEFT, 80, 10, 10, 100, 16);
    SetWindowText(st, "Value");
    char buf[16];
    GetWindowText(st, buf, sizeof buf);
    EXPECT_STREQ(buf, "Value");
    EXPECT_EQ(SendMessage(st, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    HWND e = make("edit", "", 0, 81, 10, 30, 100, 16);
    EXPECT_TRUE(SendMessage(e, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL);
    EXPECT_EQ(GetDlgCtrlID(e), 81);
    EXPECT_EQ(GetDlgItem(parent, 81), e);
}

TEST_F(Controls, StaticTextExpandsTabs)
{
    // A tab goes to the next stop of eight characters: both texts look alike.
    HWND tabbed = make("static", "\t- A\nxy\tB", SS_LEFT, 82, 10, 60, 200, 40);
    HWND blanks = make("static", "        - A\nxy      B", SS_LEFT, 83, 10, 110, 200, 40);
    plat_run_until_idle();
    POINT a{0, 0}, b{0, 0};
    ClientToScreen(tabbed, &a);
    ClientToScreen(blanks, &b);
    int inked = 0;
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 200; x++) {
            uint32_t pa = plat_screen_pixel(a.x + x, a.y + y);
            ASSERT_EQ(pa, plat_screen_pixel(b.x + x, b.y + y)) << x << "," << y;
            inked += pa == 0x000000u;
        }
    EXPECT_GT(inked, 0) << "the texts were drawn";
}

TEST_F(Controls, ListBoxDirectoryListing)
{
    std::string d = path("lbdir");
    std::filesystem::create_directories(d + "/models");
    for (const char *f : {"b.cir", "A.CIR", "notes.txt"})
        std::ofstream(d + "/" + f) << "x";
    HWND lb = make("listbox", "", LBS_SORT | WS_BORDER, 52, 10, 10, 150, 100);
    std::string spec = d + "/*.cir";
    EXPECT_GE(SendMessage(lb, LB_DIR, DDL_DIRECTORY, (LPARAM)spec.c_str()), 0);
    std::vector<std::string> got;
    char buf[64];
    for (int i = 0; i < SendMessage(lb, LB_GETCOUNT, 0, 0); i++) {
        SendMessage(lb, LB_GETTEXT, i, (LPARAM)buf);
        got.push_back(buf);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"[..]", "[models]", "A.CIR", "b.cir"}));
    SendMessage(lb, LB_RESETCONTENT, 0, 0);
    SendMessage(lb, LB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE, (LPARAM)spec.c_str());
    EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 2) << "directories only";
    std::string missing = d + "/nowhere/*.cir";
    EXPECT_EQ(SendMessage(lb, LB_DIR, 0, (LPARAM)missing.c_str()), LB_ERR);
}
