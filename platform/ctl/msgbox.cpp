// Message boxes: a text, an optional icon and a row of buttons in a modal
// dialog laid out from the text; headless runs can answer them by text.
#include "ctl_int.h"
#include "plat_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <deque>

namespace {

// Shows a text in a modal dialog and returns the id that ended it, or gives a queued answer
// without opening a window. MessageBox searches g_answers first; failing a match it has layout
// measure the text and build a pixel template, then runs it with boxProc. The type flags go
// through all of this: they choose the buttons, the icon, the default button and the result of
// Escape. Both ways leave a record in g_records. ctl_CharRefused warns through the same call and
// then restores focus and selection.
const int kTextId = 0xFFFF, kIconId = 0xFFFE;

// Serves one box: the first whose text contains match, which may be any part of it.
struct Answer {
    std::string match;
    int result;
};
// Searched from the front, and an answer is removed once used; two with the same match thus serve
// two boxes in turn.
std::deque<Answer> g_answers;
std::vector<PlatMessageBoxRecord> g_records;

// text points at string literals, so nothing has to be freed.
struct Button {
    int id;
    const char *text;
};

// The order here is the order on screen from left to right, and the one the default button flag
// counts in. An unlisted type gets a lone OK.
std::vector<Button> buttonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

// What Escape or closing the box gives: Cancel where there is one, else
// the answer that changes nothing.
int cancelResult(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDCANCEL;
    }
}

BOOL boxProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_INITDIALOG) {
        // The creation parameter is the type flags. They are kept with the dialog because later
        // commands need them to tell which buttons it has.
        SetWindowLong(dlg, DWL_USER, (LONG_PTR)lp);
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    UINT type = (UINT)GetWindowLong(dlg, DWL_USER);
    int id = (int)LOWORD(wp);
    // The box's own buttons are tried first, so a real Cancel button returns IDCANCEL. Only when
    // there is none does IDCANCEL go on to cancelResult, which makes it IDNO in a Yes/No box.
    for (const Button &b : buttonsOf(type))
        if (b.id == id) {
            EndDialog(dlg, id);
            return TRUE;
        }
    if (id == IDCANCEL) {
        EndDialog(dlg, cancelResult(type));
        return TRUE;
    }
    return FALSE;
}

/* ---------------------------------------------------------------------
 * The icons, drawn with the layer's shapes
 * ------------------------------------------------------------------- */

void drawIcon(HDC dc, UINT icon)
{
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HPEN op = SelectObject(dc, black);
    HBRUSH fill = nullptr;
    HFONT font = CreateFont(-24, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_ROMAN,
                            "Times New Roman");
    HFONT of = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    // Stays empty for the hand icon, whose cross is made of lines and not of a character.
    const char *mark = "";
    switch (icon) {
    case MB_ICONHAND:
        fill = CreateSolidBrush(RGB(255, 0, 0));
        SelectObject(dc, fill);
        Ellipse(dc, 0, 0, 32, 32);
        break;
    case MB_ICONEXCLAMATION: {
        fill = CreateSolidBrush(RGB(255, 255, 0));
        SelectObject(dc, fill);
        POINT t[3] = {{16, 1}, {31, 30}, {1, 30}};
        Polygon(dc, t, 3);
        mark = "!";
        break;
    }
    case MB_ICONQUESTION:
    case MB_ICONASTERISK:
        fill = CreateSolidBrush(RGB(255, 255, 255));
        SelectObject(dc, fill);
        Ellipse(dc, 0, 0, 32, 32);
        mark = icon == MB_ICONQUESTION ? "?" : "i";
        break;
    }
    if (icon == MB_ICONHAND) { // a white cross on red
        HPEN white = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
        SelectObject(dc, white);
        MoveTo(dc, 10, 10);
        LineTo(dc, 22, 22);
        MoveTo(dc, 22, 10);
        LineTo(dc, 10, 22);
        // The white pen must be out of the DC before it is deleted.
        SelectObject(dc, black);
        DeleteObject((HGDIOBJ)white);
    } else if (*mark) {
        SetTextColor(dc, icon == MB_ICONASTERISK ? RGB(0, 0, 255) : RGB(0, 0, 0));
        SetTextAlign(dc, TA_CENTER | TA_TOP);
        // With centred alignment x is the middle of the 32-pixel icon. The mark sits 3 pixels
        // lower in the triangle, which is wider towards its base.
        TextOut(dc, 16, icon == MB_ICONEXCLAMATION ? 6 : 3, mark, 1);
        SetTextAlign(dc, TA_LEFT | TA_TOP);
    }
    SelectObject(dc, op);
    SelectObject(dc, of);
    DeleteObject((HGDIOBJ)black);
    DeleteObject((HGDIOBJ)font);
    if (fill) DeleteObject((HGDIOBJ)fill);
}

LRESULT iconProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        if (dc) {
            RECT rc;
            GetClientRect(w, &rc);
            ctl_FillRect(dc, rc, ctl_Face());
            // The kind of icon travels in the window's style bits, where layout puts it.
            drawIcon(dc, (UINT)(GetWindowLong(w, GWL_STYLE) & 0xF0));
        }
        EndPaint(w, &ps);
        return 0;
    }
    // Reports the background as done, since WM_PAINT fills the whole client area itself; erasing
    // first would only flicker.
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProc(w, msg, wp, lp);
}

// Runs before each box that is shown; the probe skips the registration when the class is already
// there.
void registerIcon()
{
    WNDCLASS probe;
    if (GetClassInfo(nullptr, "plat_msgicon", &probe)) return;
    WNDCLASS wc{};
    wc.lpfnWndProc = iconProc;
    wc.lpszClassName = "plat_msgicon";
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(&wc);
}

// A text whose every line is a label, tabs and a figure is shown as a
// table: the labels in one column, the figures right-aligned in the next,
// so that they line up whatever the widths of the labels in the font.
bool splitTable(const std::string &text, std::string *labels, std::string *figures)
{
    std::vector<std::string> lines = ctl_SplitLines(text);
    // One line alone has nothing to line up with, so it stays plain text.
    if (lines.size() < 2) return false;
    // Both outputs may be half filled when a later line turns out not to fit, so they count only
    // if the result is true.
    labels->clear();
    figures->clear();
    for (const std::string &l : lines) {
        // Several tabs in a row act as one gap: "Size", two tabs and "12" give the label "Size"
        // and the figure "12". A line with no tab, no label or nothing after its last tab rules
        // out the table.
        size_t first = l.find('\t'), last = l.rfind('\t');
        if (first == std::string::npos || first == 0 || last + 1 >= l.size()) return false;
        *labels += l.substr(0, first) + "\n";
        *figures += l.substr(last + 1) + "\n";
    }
    // Drops the last line break, which would otherwise add an empty line to each column.
    labels->pop_back();
    figures->pop_back();
    return true;
}

// Works from the inside out: text and buttons are measured in the dialog font, the box is sized
// around them, then the controls are placed. All measures are in pixels.
DlgTemplate layout(const std::string &text, const std::string &caption, UINT type)
{
    DlgTemplate t;
    t.pixels = true;
    t.centred = true;
    t.caption = caption;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME |
              ((type & MB_SYSTEMMODAL) ? DS_SYSMODAL : 0);
    // A memory DC is enough for measuring, as there is no window yet.
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT of = SelectObject(dc, ctl_DialogFont());
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    std::string labels, figures;
    bool table = splitTable(text, &labels, &figures);
    auto widest = [dc](const std::vector<std::string> &lines) {
        int w = 0;
        for (const std::string &l : lines)
            w = std::max(w, ctl_TextWidth(dc, l, false));
        return w;
    };
    const int columnGap = 24;
    // Text is broken to at most two thirds of the screen's width. The number of lines that gives
    // sets the text height below.
    std::vector<std::string> lines =
        ctl_Lines(dc, table ? labels : text, GetSystemMetrics(SM_CXSCREEN) * 2 / 3);
    int labelW = widest(lines), figureW = table ? widest(ctl_Lines(dc, figures, 0)) : 0;
    int textW = table ? labelW + columnGap + figureW : labelW;
    int textH = (int)lines.size() * tm.tmHeight;
    std::vector<Button> buttons = buttonsOf(type);
    int bw = 70, bh = tm.tmHeight + 10, gap = 8;
    // All buttons are as wide as the widest needs, and at least 70.
    for (const Button &b : buttons)
        bw = std::max(bw, ctl_TextWidth(dc, b.text, true) + 20);
    int captionW = LOWORD(GetTextExtent(dc, caption.c_str(), (int)caption.size())) + 60;
    SelectObject(dc, of);
    DeleteDC(dc);

    UINT icon = type & MB_ICONMASK;
    int margin = 16, iconW = icon ? 32 + margin : 0;
    int top = std::max(textH, icon ? 32 : 0);
    // Three buttons of 70 with gaps of 8 make a row of 226.
    int rowW = (int)buttons.size() * bw + ((int)buttons.size() - 1) * gap;
    // The widest of text, button row and caption decides. Without an icon, a text of 100, a row of
    // 148 and a caption of 120 give 148 + 32 = 180.
    int width = std::max({iconW + textW, rowW, captionW}) + 2 * margin;
    int height = margin + top + margin + bh + margin;
    t.cx = width;
    t.cy = height;
    if (icon)
        t.items.push_back({"plat_msgicon", "", kIconId, DWORD(WS_CHILD | WS_VISIBLE | icon), margin,
                           margin, 32, 32});
    // A text lower than the icon is centred beside it: one line of 13 starts at 16 + (32 - 13) / 2
    // = 25. A taller text starts level with the icon.
    int ty = margin + (icon && textH < 32 ? (32 - textH) / 2 : 0);
    if (table) {
        t.items.push_back({"static", labels, kTextId,
                           DWORD(WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX), margin + iconW, ty,
                           labelW + 2, textH});
        // The id is kTextId - 2 because kTextId - 1 is kIconId.
        t.items.push_back({"static", figures, kTextId - 2,
                           DWORD(WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_NOPREFIX),
                           margin + iconW + labelW + columnGap, ty, figureW + 2, textH});
    } else {
        // SS_NOPREFIX shows an ampersand in the message as it is, instead of underlining the next
        // letter.
        t.items.push_back({"static", text, kTextId,
                           DWORD(WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX), margin + iconW, ty,
                           textW + 2, textH});
    }
    // The flag bits hold an index from 0, so MB_DEFBUTTON2 gives 1. The cap makes MB_DEFBUTTON3
    // pick the second button of a box with two.
    int defIndex = std::min<int>((int)((type & MB_DEFMASK) >> 8), (int)buttons.size() - 1);
    int x = (width - rowW) / 2, y = margin + top + margin;
    for (size_t i = 0; i < buttons.size(); i++) {
        DWORD st = (DWORD)(WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                           ((int)i == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON));
        // Places are fixed here from left to right; the rotation below changes only the tab order.
        // Yes, No, Cancel with No as default becomes No, Cancel, Yes.
        t.items.push_back({"button", buttons[i].text, buttons[i].id, st, x, y, bw, bh});
        x += bw + gap;
    }
    // The default button comes first in tab order, so that it has the focus.
    if (defIndex > 0)
        std::rotate(t.items.end() - (ptrdiff_t)buttons.size(),
                    t.items.end() - (ptrdiff_t)buttons.size() + defIndex, t.items.end());
    return t;
}

} // namespace

/* ---------------------------------------------------------------------
 * The calls
 * ------------------------------------------------------------------- */

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    // A null text is shown as an empty one, and a null caption becomes "Error".
    std::string t = text ? text : "";
    std::string c = caption ? caption : "Error";
    for (auto it = g_answers.begin(); it != g_answers.end(); ++it)
        if (t.find(it->match) != std::string::npos) {
            // Copied first, since erase destroys the answer and ends the use of the iterator.
            int r = it->result;
            g_answers.erase(it);
            g_records.push_back({t, c, type, r});
            return r;
        }
    // Both registrations must come before the dialog is created, because its template names these
    // classes.
    ctl_RegisterClasses();
    registerIcon();
    DlgTemplate tpl = layout(t, c, type);
    // An owner that has been destroyed is dropped, and the box opens without one.
    if (owner && !IsWindow(owner)) owner = nullptr;
    HWND dlg = dlg_CreateIndirect(tpl, owner, boxProc, (LPARAM)type, true);
    // 0 means that the dialog could not be created. The record is added after the box has closed,
    // so an open box is not yet in the list.
    int r = dlg ? dlg_RunModal(dlg, owner) : 0;
    g_records.push_back({t, c, type, r});
    return r;
}

void ctl_CharRefused(HWND window, uint32_t code)
{
    // The character is named by its code: the box's own text, in the
    // Western set, cannot show it.
    char name[16];
    // At least four digits: 0x416 is shown as U+0416.
    snprintf(name, sizeof name, "U+%04X", (unsigned)code);
    std::string text = std::string("The character ") + name +
                       " cannot be typed here.\nTexts and names hold only the characters of "
                       "the Western European set.";
    // Only a control that says it has a selection is asked for one; others just get the focus
    // back.
    bool field =
        window && IsWindow(window) && (SendMessage(window, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL);
    // Both ends of the selection come packed in this one value, which EM_SETSEL takes back
    // unchanged in lParam.
    LRESULT sel = field ? SendMessage(window, EM_GETSEL, 0, 0) : 0;
    HWND top = window && IsWindow(window) ? GetAncestor(window, GA_ROOT) : nullptr;
    MessageBox(top, text.c_str(), "Keyboard", MB_OK | MB_ICONEXCLAMATION);
    // The focus goes back to the window the character was typed into, and
    // typing goes on where it was (a dialog that takes the focus back
    // selects its first field whole).
    if (!window || !IsWindow(window)) return;
    // The window is tested again above because it can be destroyed while the box runs. Focus comes
    // before selection, as gaining focus may select the whole field.
    SetFocus(window);
    if (field) SendMessage(window, EM_SETSEL, 0, (LPARAM)sel);
}

// A null match becomes an empty one, which is found in every text and so answers the next box that
// no earlier answer fits.
void plat_answer_message_box(const char *match, int result)
{
    g_answers.push_back({match ? match : "", result});
}

// Refers to the live list: later boxes add to it and plat_clear_message_boxes empties it, so copy
// what must last.
const std::vector<PlatMessageBoxRecord> &plat_message_boxes()
{
    return g_records;
}
// Also drops answers not yet used, so none is left to answer a later box.
void plat_clear_message_boxes()
{
    g_records.clear();
    g_answers.clear();
}
