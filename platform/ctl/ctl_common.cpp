// Controls: what every control class shares (notifications, fonts, colours,
// frames, text lines with mnemonics).
#include "ctl_int.h"

#include <cctype>
#include <unordered_map>

namespace {

// Holds what the controls have in common: a font for each window, a redirection table for
// notifications, one shared dialog font, and helpers for frames and text. A control class hands
// the messages it does not finish to ctl_DefProc, which paints through the class's own function
// and keeps the font table up to date. ctl_Notify looks in the redirection table before it falls
// back on the parent. The tables are keyed by window handle, so entries must be removed when a
// window goes, and ctl_Reset empties them at the start of the layer.
std::unordered_map<HWND, HFONT> g_fonts;
std::unordered_map<HWND, HWND> g_forward;
HFONT g_dialogFont = nullptr;

HPEN solidPen(COLORREF c)
{
    return CreatePen(PS_SOLID, 1, c);
}

void line(HDC dc, int x0, int y0, int x1, int y1, COLORREF c)
{
    // LineTo leaves out the end point, so a line from x = 1 to x = 15 covers 1 to 14; the frame
    // code below counts on that. The pen is deselected before it is deleted.
    HPEN pen = solidPen(c);
    HPEN old = SelectObject(dc, pen);
    MoveTo(dc, x0, y0);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject((HGDIOBJ)pen);
}

} // namespace

void ctl_Reset()
{
    g_fonts.clear();
    g_forward.clear();
    g_dialogFont = nullptr; // its handle went with the layer's objects
}

/* ---------------------------------------------------------------------
 * Notifications, fonts, names
 * ------------------------------------------------------------------- */

void ctl_Forward(HWND ctl, HWND target)
{
    if (target)
        g_forward[ctl] = target;
    else
        g_forward.erase(ctl);
}

bool ctl_IsForwarded(HWND ctl)
{
    return g_forward.count(ctl) != 0;
}

void ctl_Notify(HWND ctl, int code)
{
    // The id goes in wParam, the control's word and the code in lParam. SendMessage returns only
    // after the target has handled it, so state the handler may ask for must be set before the
    // call.
    auto f = g_forward.find(ctl);
    HWND parent = f != g_forward.end() ? f->second : GetParent(ctl);
    if (parent)
        SendMessage(parent, WM_COMMAND, (WPARAM)GetDlgCtrlID(ctl),
                    MAKELPARAM(ctl_Word(ctl), (WORD)code));
}

HFONT ctl_DialogFont()
{
    // Made on first use and then shared by the controls without a font of their own, so no control
    // may delete it. The negative height asks for a character height of 11 without internal
    // leading.
    if (!g_dialogFont)
        g_dialogFont = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    return g_dialogFont;
}

HFONT ctl_Font(HWND ctl)
{
    auto it = g_fonts.find(ctl);
    // A stored null counts as no font, so WM_SETFONT with 0 brings the dialog font back.
    return it != g_fonts.end() && it->second ? it->second : ctl_DialogFont();
}

void ctl_SetFont(HWND ctl, HFONT font)
{
    // Only the handle is kept: the font stays the sender's and must outlive its use by the
    // control.
    g_fonts[ctl] = font;
}
void ctl_ForgetFont(HWND ctl)
{
    // Windows can reuse handle values, and a leftover entry would give a later window this one's
    // font.
    g_fonts.erase(ctl);
}

std::string ctl_WindowText(HWND w)
{
    int n = GetWindowTextLength(w);
    std::string s(size_t(n) + 1, '\0');
    int got = GetWindowText(w, s.data(), n + 1);
    // Cut to what was really copied, which may be less than the length announced; a failure gives
    // an empty string.
    s.resize(got > 0 ? size_t(got) : 0);
    return s;
}

std::string ctl_ClassName(HWND w)
{
    char buf[64] = "";
    // Names longer than 63 characters are cut to fit the buffer.
    GetClassName(w, buf, sizeof buf);
    std::string s(buf);
    for (char &c : s)
        c = (char)std::tolower((unsigned char)c);
    return s;
}

/* ---------------------------------------------------------------------
 * Colours and frames
 * ------------------------------------------------------------------- */

COLORREF ctl_Face()
{
    return RGB(192, 192, 192);
}
COLORREF ctl_Shadow()
{
    return RGB(128, 128, 128);
}
COLORREF ctl_Light()
{
    return RGB(255, 255, 255);
}
COLORREF ctl_Text(bool enabled)
{
    return enabled ? RGB(0, 0, 0) : RGB(128, 128, 128);
}

void ctl_FillRect(HDC dc, const RECT &rc, COLORREF c)
{
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &rc, b);
    DeleteObject((HGDIOBJ)b);
}

void ctl_FrameRect(HDC dc, const RECT &rc, COLORREF c)
{
    HBRUSH b = CreateSolidBrush(c);
    FrameRect(dc, &rc, b);
    DeleteObject((HGDIOBJ)b);
}

void ctl_ButtonFrame(HDC dc, RECT rc, bool pushed, bool thickOutline)
{
    ctl_FillRect(dc, rc, ctl_Face());
    // The outline, with its corners left out as the period's buttons had.
    COLORREF black = RGB(0, 0, 0);
    // Each side stops one pixel short of both corners: a button 16 wide gets its top line from x =
    // 1 to 14.
    line(dc, rc.left + 1, rc.top, rc.right - 1, rc.top, black);
    line(dc, rc.left + 1, rc.bottom - 1, rc.right - 1, rc.bottom - 1, black);
    line(dc, rc.left, rc.top + 1, rc.left, rc.bottom - 1, black);
    line(dc, rc.right - 1, rc.top + 1, rc.right - 1, rc.bottom - 1, black);
    // rc is a copy, so shrinking it step by step does not reach the caller.
    InflateRect(&rc, -1, -1);
    if (thickOutline) {
        ctl_FrameRect(dc, rc, black);
        InflateRect(&rc, -1, -1);
    }
    // A pushed button gets one line of shadow at the top and left and no light edge.
    if (pushed) {
        line(dc, rc.left, rc.top, rc.right, rc.top, ctl_Shadow());
        line(dc, rc.left, rc.top, rc.left, rc.bottom, ctl_Shadow());
        return;
    }
    // Two nested rings make the raised edge. The light lines end a pixel early and the shadow
    // lines run full length, so shadow owns the top right and bottom left corners.
    for (int i = 0; i < 2; i++) {
        line(dc, rc.left + i, rc.top + i, rc.right - 1 - i, rc.top + i, ctl_Light());
        line(dc, rc.left + i, rc.top + i, rc.left + i, rc.bottom - 1 - i, ctl_Light());
        line(dc, rc.left + i, rc.bottom - 1 - i, rc.right - i, rc.bottom - 1 - i, ctl_Shadow());
        line(dc, rc.right - 1 - i, rc.top + i, rc.right - 1 - i, rc.bottom - i, ctl_Shadow());
    }
}

void ctl_FocusRect(HDC dc, const RECT &rc)
{
    COLORREF black = RGB(0, 0, 0);
    // Every second pixel, counted from the left edge: a width of 5 sets x = 0, 2 and 4.
    for (int x = rc.left; x < rc.right; x += 2) {
        SetPixel(dc, x, rc.top, black);
        SetPixel(dc, x, rc.bottom - 1, black);
    }
    for (int y = rc.top; y < rc.bottom; y += 2) {
        SetPixel(dc, rc.left, y, black);
        SetPixel(dc, rc.right - 1, y, black);
    }
}

/* ---------------------------------------------------------------------
 * Text
 * ------------------------------------------------------------------- */

int ctl_TextWidth(HDC dc, const std::string &s, bool prefix)
{
    std::string plain;
    for (size_t i = 0; i < s.size(); i++) {
        // Skips the mark and keeps the character after it: "&File" measures as "File", "&&" as one
        // "&". A lone "&" at the end has nothing to mark and is measured.
        if (prefix && s[i] == '&' && i + 1 < s.size()) i++;
        plain += s[i];
    }
    return LOWORD(GetTextExtent(dc, plain.c_str(), (int)plain.size()));
}

std::vector<std::string> ctl_SplitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(cur);
            cur.clear();
            // Takes CR LF as one break; otherwise it would give an extra empty line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') i++;
            continue;
        }
        cur += c;
    }
    // Runs even when cur is empty, so the result has at least one line, and a text ending in a
    // break ends with an empty one.
    lines.push_back(cur);
    return lines;
}

std::vector<std::string> ctl_Lines(HDC dc, const std::string &text, int width)
{
    std::vector<std::string> hard;
    for (const std::string &line : ctl_SplitLines(text)) {
        // Tabs are expanded, to a stop every eight characters.
        std::string cur;
        for (char c : line) {
            // Stops count characters, not pixels: after 3 characters a tab adds 5 blanks, after 8
            // it adds 8.
            if (c == '\t')
                cur.append(8 - cur.size() % 8, ' ');
            else
                cur += c;
        }
        hard.push_back(cur);
    }
    if (width <= 0) return hard;
    std::vector<std::string> out;
    for (const std::string &h : hard) {
        std::string rest = h;
        while (!rest.empty() && ctl_TextWidth(dc, rest, true) > width) {
            // The longest prefix that fits, cut after a blank if there is one.
            size_t fit = 1;
            // fit starts at 1, so each pass removes at least one character and the loop ends even
            // when width is less than a single character.
            while (fit < rest.size() && ctl_TextWidth(dc, rest.substr(0, fit + 1), true) <= width)
                fit++;
            // The search includes the position just past the fitting part: in "one two three" with
            // fit = 7 the blank at 7 is found and "one two" stays whole. A blank at 0 is not used,
            // as that cut would remove nothing.
            size_t blank = rest.rfind(' ', fit);
            size_t cut = blank != std::string::npos && blank > 0 ? blank : fit;
            out.push_back(rest.substr(0, cut));
            rest.erase(0, cut);
            // The blanks at the break belong to neither line, so the next one starts with a word.
            while (!rest.empty() && rest[0] == ' ')
                rest.erase(0, 1);
        }
        // An empty source line skips the loop and arrives here, so blank lines are kept.
        out.push_back(rest);
    }
    return out;
}

int ctl_DrawMnemonic(HDC dc, int x, int y, const std::string &s, bool prefix)
{
    std::string plain;
    int underlineAt = -1;
    for (size_t i = 0; i < s.size(); i++) {
        if (prefix && s[i] == '&' && i + 1 < s.size()) {
            i++;
            // Records the position in the stripped text, first mark only: "Save &As" becomes "Save
            // As" with the underline at 5. "&&" sets none.
            if (s[i] != '&' && underlineAt < 0) underlineAt = (int)plain.size();
        }
        plain += s[i];
    }
    TextOut(dc, x, y, plain.c_str(), (int)plain.size());
    if (underlineAt >= 0) {
        TEXTMETRIC tm;
        GetTextMetrics(dc, &tm);
        // The widths up to and past the marked character give the line's ends, so it fits
        // proportional fonts. It takes the text colour, so it matches greyed text too.
        int x0 = x + LOWORD(GetTextExtent(dc, plain.c_str(), underlineAt));
        int x1 = x + LOWORD(GetTextExtent(dc, plain.c_str(), underlineAt + 1));
        line(dc, x0, y + tm.tmAscent + 1, x1, y + tm.tmAscent + 1, GetTextColor(dc));
    }
    return LOWORD(GetTextExtent(dc, plain.c_str(), (int)plain.size()));
}

/* ---------------------------------------------------------------------
 * The procedure every control falls through to
 * ------------------------------------------------------------------- */

LRESULT ctl_DefProc(const CtlClass &c, HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    // Leaves the switch instead of returning, because DefWindowProc must see this message as well.
    case WM_NCDESTROY: ctl_ForgetFont(w); break;
    case WM_SETFONT:
        ctl_SetFont(w, (HFONT)wp);
        // The low word of lParam says whether the sender wants a redraw now.
        if (LOWORD(lp)) InvalidateRect(w, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return (LRESULT)ctl_Font(w);
    case WM_SETTEXT: {
        // The new text is stored first, then the repaint is requested, so paint finds it.
        LRESULT r = DefWindowProc(w, msg, wp, lp);
        InvalidateRect(w, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE: InvalidateRect(w, nullptr, TRUE); return 0;
    // A control paints its own background where it has one: nothing is
    // erased before it paints.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        if (dc) c.paint(w, dc);
        // Called even without a dc: BeginPaint and EndPaint must be paired.
        EndPaint(w, &ps);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // Without a flag the message goes on to DefWindowProc; kCombo is such a class.
        if (!c.focusFlag) break;
        *c.focusFlag(w) = msg == WM_SETFOCUS;
        InvalidateRect(w, nullptr, TRUE);
        // Comes after the flag is set, so a handler in the parent finds the control's focus state
        // up to date.
        if (c.notify) c.notify(w, msg == WM_SETFOCUS ? c.setFocus : c.killFocus);
        return 0;
    }
    return DefWindowProc(w, msg, wp, lp);
}
