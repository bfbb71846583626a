// Edit controls: single-line and multi-line text entry over the edit model,
// with selection, scrolling, clipboard, undo, limits and notifications.
#include "ctl_int.h"
#include "editmodel.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

// Keeps one state per edit window and turns window messages into edits of a text model,
// notifications to the parent and painted lines. ctl_EditProc looks the state up and passes keys,
// mouse and clipboard messages to the helpers. These call the edm_ functions and hand the result
// bits to changed(), which scrolls to the caret, notifies and asks for a repaint. Painting then
// draws from the model's laid-out lines and brings the scroll bars in step. Font, tab stops and
// formatting rectangle feed the line widths, so a change to one of them has to be followed by
// relayout().
struct EditState {
    EditModel m;
    // Created in WM_CREATE and deleted in WM_NCDESTROY. It keeps the control's font selected
    // between messages, so text can be measured without a paint DC.
    HDC measureDc = nullptr;
    std::vector<int> tabs; // pixel tab stops
    RECT fmt{};            // formatting rectangle, client coordinates
    // Set once EM_SETRECT or EM_SETRECTNP has supplied fmt; from then on relayout() no longer
    // replaces it with the default rectangle.
    bool fmtSet = false;
    // firstLine is an index into m.lines, so it counts wrapped lines; xScroll is in pixels.
    int firstLine = 0, xScroll = 0;
    bool focus = false, tracking = false;
    char password = 0;
    bool readOnly = false;
    // Kept at 1 or more by relayout(), because row counts and mouse positions are divided by it.
    int lineHeight = 13;
};

// The map owns the states. They sit behind unique_ptr so that their addresses survive a rehash:
// the measuring callback stored in the model holds a raw pointer to its state.
std::unordered_map<HWND, std::unique_ptr<EditState>> g_edit;

EditState *state(HWND w)
{
    return ctl_StateOf(g_edit, w);
}

DWORD style(HWND w)
{
    return (DWORD)GetWindowLong(w, GWL_STYLE);
}

// The mask has one character per byte of the text, so byte offsets and lengths in the model hold
// for the masked string too.
std::string shown(const EditState &s, std::string_view t)
{
    return s.password ? std::string(t.size(), s.password) : std::string(t);
}

// Takes the real text and masks it itself. The model calls this through m.measure, so wrapping,
// caret placement and hit testing use the same widths as painting.
int measure(const EditState &s, std::string_view t)
{
    std::string v = shown(s, t);
    return plat_tabbed_text_width(s.measureDc, v.c_str(), (int)v.size(), (int)s.tabs.size(),
                                  s.tabs.data());
}

void setTabs(EditState &s, int n, const int *stopsDu)
{
    // Dialog units to pixels: a quarter of the average character width.
    TEXTMETRIC tm;
    GetTextMetrics(s.measureDc, &tm);
    int ave = std::max<int>(1, tm.tmAveCharWidth);
    s.tabs.clear();
    // A single value is a spacing to repeat, no value means a spacing of 32 units, and two or more
    // are separate positions. With an average width of 8, the default puts stops at 32 * 8 / 4 =
    // 64 pixels, then 128, and so on for 64 stops.
    int every = n == 1 && stopsDu ? stopsDu[0] : 32;
    if (n <= 1) {
        for (int i = 1; i <= 64; i++)
            s.tabs.push_back(i * every * ave / 4);
        return;
    }
    for (int i = 0; i < n; i++)
        s.tabs.push_back(stopsDu[i] * ave / 4);
}

// Reads lineHeight, so the font must have been measured first. In a single-line box 24 pixels high
// with 16-pixel lines, the top becomes (24 - 16) / 2 = 4.
void defaultRect(HWND w, EditState &s)
{
    RECT rc;
    GetClientRect(w, &rc);
    s.fmt = rc;
    s.fmt.left += 2;
    s.fmt.right -= 2;
    if (s.m.multiline)
        s.fmt.top += 1;
    else // one line: centred in the box
        s.fmt.top = std::max<LONG>(0, (rc.bottom - s.lineHeight) / 2);
    // Leaves room for at least one line, even when the client area is lower than the font.
    s.fmt.bottom = std::max(s.fmt.top + s.lineHeight, rc.bottom);
    if (s.fmt.right < s.fmt.left) s.fmt.right = s.fmt.left;
}

// The order matters: the font gives the line height, the height shapes the default rectangle, the
// rectangle gives the wrap width, and edm_Layout breaks the lines by that width.
void relayout(HWND w, EditState &s)
{
    SelectObject(s.measureDc, ctl_Font(w));
    TEXTMETRIC tm;
    GetTextMetrics(s.measureDc, &tm);
    s.lineHeight = std::max<int>(1, tm.tmHeight);
    if (!s.fmtSet) defaultRect(w, s);
    s.m.wrapWidth = std::max<int>(1, s.fmt.right - s.fmt.left);
    edm_Layout(s.m);
}

// Scrolls so that the caret is inside the formatting rectangle.
void showCaret(EditState &s)
{
    int line = edm_LineFromChar(s.m, s.m.caret);
    int rows = std::max<int>(1, (s.fmt.bottom - s.fmt.top) / s.lineHeight);
    if (line < s.firstLine)
        s.firstLine = line;
    else if (line >= s.firstLine + rows)
        s.firstLine = line - rows + 1;
    int x = edm_XOfChar(s.m, s.m.caret);
    int width = s.fmt.right - s.fmt.left;
    // Going past an edge leaves a third of the width free beyond the caret, so that typing on does
    // not scroll at each character. With a width of 90 and no scroll, a caret at x 100 sets
    // xScroll to 100 - 90 + 30 = 40 and appears at 60.
    if (s.m.wrap)
        s.xScroll = 0;
    else if (x < s.xScroll)
        s.xScroll = std::max(0, x - width / 3);
    else if (x > s.xScroll + width - 1)
        s.xScroll = x - width + width / 3;
}

/* ---------------------------------------------------------------------
 * Scroll bars (a multi-line control with WS_VSCROLL or WS_HSCROLL)
 * ------------------------------------------------------------------- */

int visibleRows(const EditState &s)
{
    return std::max<int>(1, (s.fmt.bottom - s.fmt.top) / s.lineHeight);
}

// The first line or the horizontal offset that shows the end of the text.
int lastScroll(const EditState &s, bool vertical)
{
    // With 20 lines and 5 visible rows the last first line is 15; text that fits gives 0. The
    // horizontal case has to measure every line to find the widest, which costs time in a long
    // text.
    if (vertical) return std::max(0, (int)s.m.lines.size() - visibleRows(s));
    int widest = 0;
    for (const EdmLine &l : s.m.lines)
        widest = std::max(widest, measure(s, std::string_view(s.m.text).substr(l.start, l.len)));
    return std::max(0, widest - (int)(s.fmt.right - s.fmt.left));
}

// A bar's position travels in 16 bits (the thumb's place in WM_HSCROLL and
// WM_VSCROLL): a view longer than that moves by so many lines or pixels a
// step of the bar.
constexpr int kBarSteps = 32767;

// A view of up to 32766 moves by 1 per step. At 32767 the unit becomes 2, and at 100000 it is 4.
int barUnit(int last)
{
    return last / kBarSteps + 1;
}

// The bars follow the view. Their ranges never empty, so that they stay
// shown and the client area keeps its size; the end of the view is the end
// of the bar.
void syncBar(HWND w, int bar, int last, int pos)
{
    // Steps are rounded up so that the bar reaches the end of the view: last 32767 has unit 2 and
    // 16384 steps. A view at its end is put on the last step outright, since pos / unit would
    // round down to 16383.
    int unit = barUnit(last), steps = (last + unit - 1) / unit;
    SetScrollRange(w, bar, 0, std::max(1, steps), FALSE);
    SetScrollPos(w, bar, pos >= last ? steps : pos / unit, TRUE);
}

void syncBars(HWND w, const EditState &s)
{
    // Called from paint(), so code that moves the view or edits the text needs to do no more than
    // invalidate the window for the bars to follow.
    DWORD st = style(w);
    if (!s.m.multiline) return;
    if (st & WS_VSCROLL) syncBar(w, SB_VERT, lastScroll(s, true), s.firstLine);
    if ((st & WS_HSCROLL) && !s.m.wrap) syncBar(w, SB_HORZ, lastScroll(s, false), s.xScroll);
}

// WM_VSCROLL and WM_HSCROLL: the view moves, the caret stays.
void scrolled(HWND w, EditState &s, bool vertical, int code, int thumb)
{
    TEXTMETRIC tm;
    GetTextMetrics(s.measureDc, &tm);
    int line = vertical ? 1 : std::max<int>(1, tm.tmAveCharWidth);
    // A vertical page is one row less than what is visible, so one line of the old view stays in
    // sight.
    int page = vertical ? std::max(1, visibleRows(s) - 1)
                        : std::max(line, (int)(s.fmt.right - s.fmt.left) * 2 / 3);
    // A reference, so that the one switch below serves both directions. The horizontal codes have
    // the same values as the vertical ones, SB_LINELEFT being equal to SB_LINEUP.
    int &pos = vertical ? s.firstLine : s.xScroll;
    int last = lastScroll(s, vertical);
    int to = pos;
    switch (code) {
    case SB_LINEUP: to -= line; break;
    case SB_LINEDOWN: to += line; break;
    case SB_PAGEUP: to -= page; break;
    case SB_PAGEDOWN: to += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // Undoes the scaling of syncBar(). The product is formed in 64 bits and capped before it
        // is narrowed: step 16384 with unit 2 gives 32768, which is cut to the last position,
        // 32767.
        to = (int)std::min<long long>((long long)thumb * barUnit(last), last);
        break;
    case SB_TOP: to = 0; break;
    case SB_BOTTOM: to = last; break;
    default: return;
    }
    to = std::clamp(to, 0, last);
    if (to == pos) return;
    pos = to;
    InvalidateRect(w, nullptr, FALSE);
}

// Takes the result bits of an edm_ call; 0 stands for a mere caret or selection move, which
// scrolls and repaints without notifying. Cut-off input can carry both bits, and then EN_MAXTEXT
// goes out first. EN_UPDATE precedes the repaint request and EN_CHANGE follows it.
void changed(HWND w, EditState &s, int r)
{
    if (r & EDM_MAXTEXT) ctl_Notify(w, EN_MAXTEXT);
    if (!(r & EDM_CHANGED)) {
        showCaret(s);
        InvalidateRect(w, nullptr, FALSE);
        return;
    }
    showCaret(s);
    ctl_Notify(w, EN_UPDATE);
    InvalidateRect(w, nullptr, FALSE);
    ctl_Notify(w, EN_CHANGE);
}

/* ---------------------------------------------------------------------
 * Clipboard
 * ------------------------------------------------------------------- */

void copySel(HWND w, EditState &s)
{
    int lo = edm_SelMin(s.m), hi = edm_SelMax(s.m);
    // A masked control gives nothing to the clipboard, and an empty selection leaves the
    // clipboard's present contents alone.
    if (lo == hi || s.password || !OpenClipboard(w)) return;
    EmptyClipboard();
    // The extra byte is the terminating zero that CF_TEXT needs; GHND clears the block, so it is
    // not written separately.
    HGLOBAL h = GlobalAlloc(GHND, DWORD(hi - lo + 1));
    if (char *p = (char *)GlobalLock(h)) {
        memcpy(p, s.m.text.data() + lo, size_t(hi - lo));
        GlobalUnlock(h);
        // From here the system owns the block, so it is unlocked beforehand and not freed here.
        SetClipboardData(CF_TEXT, (HANDLE)h);
    }
    CloseClipboard();
}

void paste(HWND w, EditState &s)
{
    if (s.readOnly || !OpenClipboard(w)) return;
    HGLOBAL h = (HGLOBAL)GetClipboardData(CF_TEXT);
    std::string text;
    if (const char *p = (const char *)GlobalLock(h)) {
        // The block belongs to the clipboard, so the text is copied out before closing. The
        // block's size bounds the search for the zero, in case the data has none.
        text.assign(p, strnlen(p, GlobalSize(h)));
        GlobalUnlock(h);
    }
    CloseClipboard();
    // Runs after CloseClipboard(), so a parent that handles the notifications can open the
    // clipboard itself. Without text, the selection stays as it is.
    if (!text.empty()) changed(w, s, edm_ReplaceSel(s.m, text));
}

/* ---------------------------------------------------------------------
 * Painting
 * ------------------------------------------------------------------- */

void paint(HWND w, HDC dc)
{
    EditState &s = *state(w);
    syncBars(w, s);
    RECT rc;
    GetClientRect(w, &rc);
    bool enabled = IsWindowEnabled(w);
    ctl_FillRect(dc, rc, RGB(255, 255, 255));
    HFONT of = SelectObject(dc, ctl_Font(w));
    SetBkMode(dc, TRANSPARENT);
    IntersectClipRect(dc, s.fmt.left, s.fmt.top, s.fmt.right, s.fmt.bottom);
    bool showSel = s.focus || (style(w) & ES_NOHIDESEL);
    int lo = edm_SelMin(s.m), hi = edm_SelMax(s.m);
    int ntabs = (int)s.tabs.size();
    for (int i = s.firstLine; i < (int)s.m.lines.size(); i++) {
        int y = s.fmt.top + (i - s.firstLine) * s.lineHeight;
        // Tests the top of the row, so a last row that fits in part is still drawn and cut by the
        // clip rectangle.
        if (y >= s.fmt.bottom) break;
        const EdmLine &l = s.m.lines[i];
        std::string text = shown(s, std::string_view(s.m.text).substr(l.start, l.len));
        int lineW = measure(s, std::string_view(s.m.text).substr(l.start, l.len));
        int x0 = s.fmt.left - s.xScroll;
        DWORD align = style(w) & 3;
        // Alignment is left out for a multi-line control that scrolls sideways. With 100 pixels of
        // room and a line of 40, centring adds 30 and right alignment adds 60.
        if (!s.m.multiline || s.m.wrap) {
            int room = s.fmt.right - s.fmt.left;
            if (align == ES_CENTER)
                x0 += (room - lineW) / 2;
            else if (align == ES_RIGHT)
                x0 += room - lineW;
        }
        SetTextColor(dc, ctl_Text(enabled));
        TabbedTextOut(dc, x0, y, text.c_str(), (int)text.size(), ntabs, s.tabs.data(), x0);
        // The part of the selection on this line: for a line covering 10 to 20 and a selection
        // from 15 to 40, that is 15 to 20. The bytes of a line break lie outside l.len and get no
        // highlight.
        int a = std::max(lo, l.start), b = std::min(hi, l.start + l.len);
        if (showSel && a < b) {
            int xa = x0 + measure(s, std::string_view(s.m.text).substr(l.start, a - l.start));
            int xb = x0 + measure(s, std::string_view(s.m.text).substr(l.start, b - l.start));
            RECT hl{xa, y, xb, y + s.lineHeight};
            ctl_FillRect(dc, hl, RGB(0, 0, 128));
            SetTextColor(dc, RGB(255, 255, 255));
            std::string part = shown(s, std::string_view(s.m.text).substr(a, b - a));
            // Tabs are counted from x0, not from xa, so the selected part expands them to the same
            // stops as the whole line drawn beneath it.
            TabbedTextOut(dc, xa, y, part.c_str(), (int)part.size(), ntabs, s.tabs.data(), x0);
        }
        if (s.focus && lo == hi && s.m.caret >= l.start && s.m.caret <= l.start + l.len &&
            edm_LineFromChar(s.m, s.m.caret) == i) {
            int xc =
                x0 + measure(s, std::string_view(s.m.text).substr(l.start, s.m.caret - l.start));
            RECT caret{xc, y, xc + 1, y + s.lineHeight};
            ctl_FillRect(dc, caret, RGB(0, 0, 0));
        }
    }
    SelectObject(dc, of);
}

// Points into the state, so the pointer is good until WM_NCDESTROY erases the entry. paint() reads
// this flag to decide on the caret and the highlight.
bool *focusOf(HWND w)
{
    return &state(w)->focus;
}

const CtlClass kEdit = {.paint = paint,
                        .focusFlag = focusOf,
                        .notify = ctl_Notify,
                        .setFocus = EN_SETFOCUS,
                        .killFocus = EN_KILLFOCUS};

/* ---------------------------------------------------------------------
 * Mouse and keys
 * ------------------------------------------------------------------- */

int charAt(EditState &s, POINT p)
{
    int line = s.firstLine + (int)(p.y - s.fmt.top) / s.lineHeight;
    // Division rounds towards zero, so a point 5 pixels above the rectangle would count as the
    // first visible row. Taking the line before it lets a drag past the top scroll upwards.
    if (p.y < s.fmt.top) line = s.firstLine - 1;
    return edm_CharFromPoint(s.m, std::max(0, line), (int)p.x - s.fmt.left + s.xScroll);
}

bool down(int vk)
{
    return GetKeyState(vk) < 0;
}

void keyDown(HWND w, EditState &s, WPARAM vk)
{
    bool shift = down(VK_SHIFT), ctrl = down(VK_CONTROL);
    // Shift+Delete cuts. The copy comes first because the replacement removes the selected text; a
    // read-only control still copies.
    if (vk == VK_DELETE && shift) {
        copySel(w, s);
        if (!s.readOnly) changed(w, s, edm_ReplaceSel(s.m, ""));
        return;
    }
    if (vk == VK_INSERT) {
        if (shift)
            paste(w, s);
        else if (ctrl)
            copySel(w, s);
        return;
    }
    // Delete is the one key by which edm_Key changes text, so the others may go on to move the
    // caret in a read-only control.
    if (vk == VK_DELETE && s.readOnly) return;
    changed(w, s, edm_Key(s.m, (unsigned)vk, shift, ctrl));
}

void typed(HWND w, EditState &s, WPARAM ch)
{
    switch (ch) {
    case 3: copySel(w, s); return; // Ctrl+C
    case 22: paste(w, s); return;  // Ctrl+V
    case 24:                       // Ctrl+X
        copySel(w, s);
        if (!s.readOnly) changed(w, s, edm_ReplaceSel(s.m, ""));
        return;
    // Sent as a message so that the read-only test and the notifications under EM_UNDO apply here
    // too.
    case 26: SendMessage(w, EM_UNDO, 0, 0); return; // Ctrl+Z
    default: break;
    }
    // Comes after the control codes so that Ctrl+C still copies from a read-only control.
    if (s.readOnly) return;
    DWORD st = style(w);
    if (st & ES_UPPERCASE)
        ch = (WPARAM)toupper((int)ch);
    else if (st & ES_LOWERCASE)
        ch = (WPARAM)tolower((int)ch);
    changed(w, s, edm_Char(s.m, (unsigned)ch));
}

// Widens in both directions from pos up to a blank or line break. In "one two", position 5 selects
// 4 to 7; position 3, the blank itself, selects the word before it, 0 to 3. Between two blanks the
// selection is empty.
void selectWord(EditState &s, int pos)
{
    auto isWord = [&](int i) {
        char c = s.m.text[i];
        return c != ' ' && c != '\t' && c != '\r' && c != '\n';
    };
    int a = pos, b = pos;
    while (a > 0 && isWord(a - 1))
        a--;
    while (b < (int)s.m.text.size() && isWord(b))
        b++;
    edm_SetSel(s.m, a, b);
}

LRESULT lineMessages(HWND w, EditState &s, UINT msg, WPARAM wp, LPARAM lp)
{
    // At least 1, because edm_Layout adds a line even for empty text.
    int n = (int)s.m.lines.size();
    switch (msg) {
    case EM_GETLINECOUNT: return n;
    case EM_LINEINDEX: {
        // The 16-bit cast turns 0xFFFF into -1, which asks for the caret's line.
        int line = (int)(int16_t)wp;
        if (line < 0) line = edm_LineFromChar(s.m, s.m.caret);
        return line < n ? s.m.lines[line].start : -1;
    }
    case EM_LINEFROMCHAR: {
        int pos = (int)(int16_t)wp;
        return edm_LineFromChar(s.m, pos < 0 ? edm_SelMin(s.m) : pos);
    }
    case EM_LINELENGTH: {
        int pos = (int)(int16_t)wp;
        if (pos < 0) // the characters not selected on the selection's lines
            return s.m.lines[edm_LineFromChar(s.m, edm_SelMin(s.m))].len -
                   (edm_SelMax(s.m) - edm_SelMin(s.m));
        return s.m.lines[edm_LineFromChar(s.m, pos)].len;
    }
    case EM_GETLINE: {
        int line = (int)wp;
        char *buf = (char *)lp;
        if (!buf || line < 0 || line >= n) return 0;
        // Has to be read before the copy below overwrites it. No terminating zero is added to the
        // line, so the caller must go by the returned count.
        WORD room;
        memcpy(&room, buf, sizeof room); // the buffer's size comes in its first word
        const EdmLine &l = s.m.lines[line];
        int k = std::min<int>(l.len, room);
        memcpy(buf, s.m.text.data() + l.start, size_t(k));
        return k;
    }
    }
    return 0;
}

} // namespace

/* ---------------------------------------------------------------------
 * The edit window procedure
 * ------------------------------------------------------------------- */

LRESULT ctl_EditProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    EditState *sp = state(w);
    // There is no state before WM_CREATE or after WM_NCDESTROY, and messages arrive at both times.
    if (!sp && msg != WM_CREATE) return DefWindowProc(w, msg, wp, lp);
    switch (msg) {
    case WM_CREATE: {
        auto s = std::make_unique<EditState>();
        DWORD st = style(w);
        s->m.multiline = st & ES_MULTILINE;
        s->m.wrap = s->m.multiline && !(st & ES_AUTOHSCROLL);
        s->password = (st & ES_PASSWORD) && !s->m.multiline ? '*' : 0;
        s->readOnly = st & ES_READONLY;
        s->measureDc = CreateCompatibleDC(nullptr);
        EditState *raw = s.get();
        // Captures the raw pointer because s is moved into the map on the next line; the object
        // itself stays where it is.
        s->m.measure = [raw](std::string_view t) { return measure(*raw, t); };
        g_edit[w] = std::move(s);
        SelectObject(raw->measureDc, ctl_Font(w));
        setTabs(*raw, 0, nullptr);
        relayout(w, *raw);
        auto *cs = (CREATESTRUCT *)lp;
        // Comes last because it lays the text out, which needs the callback, the tab stops and the
        // wrap width set above.
        edm_SetText(raw->m, cs && cs->lpszName ? cs->lpszName : "");
        return 0;
    }
    case WM_NCDESTROY:
        if (sp->measureDc) DeleteDC(sp->measureDc);
        // Destroys the state, so sp must not be used after this; the message still goes on to the
        // default handler.
        g_edit.erase(w);
        break;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        auto *m = (MSG *)lp;
        // Claims Return for a multi-line control with ES_WANTRETURN; otherwise a dialog may use it
        // for its default button.
        if (m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN && sp->m.multiline &&
            (style(w) & ES_WANTRETURN))
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETFONT:
        // Runs before ctl_Font is read again. The tab stops depend on the average character width,
        // so they are rebuilt at the default spacing before the new layout.
        ctl_DefProc(kEdit, w, msg, wp, lp);
        SelectObject(sp->measureDc, ctl_Font(w));
        setTabs(*sp, 0, nullptr);
        relayout(w, *sp);
        return 0;
    case WM_SIZE:
        relayout(w, *sp);
        showCaret(*sp);
        return 0;
    case WM_SETTEXT:
        edm_SetText(sp->m, lp ? (const char *)lp : "");
        // edm_SetText puts the caret at 0, so the view returns to the start as well. This path
        // sends no EN_UPDATE or EN_CHANGE.
        sp->firstLine = sp->xScroll = 0;
        relayout(w, *sp);
        InvalidateRect(w, nullptr, TRUE);
        return TRUE;
    case WM_GETTEXT: {
        std::string t = edm_GetText(sp->m);
        char *buf = (char *)lp;
        if (!buf || wp == 0) return 0;
        // wp counts the terminating zero: for 10 bytes of text and a wp of 5, 4 bytes are copied
        // and 4 is returned.
        size_t k = std::min(t.size(), size_t(wp) - 1);
        memcpy(buf, t.data(), k);
        buf[k] = 0;
        return (LRESULT)k;
    }
    case WM_GETTEXTLENGTH: return (LRESULT)edm_GetText(sp->m).size();
    case WM_LBUTTONDOWN: {
        if (GetFocus() != w) SetFocus(w);
        int pos = charAt(*sp, MAKEPOINT(lp));
        // Moving the caret alone leaves the anchor in place, which extends the selection; a plain
        // click puts both at the same position.
        if (wp & MK_SHIFT)
            sp->m.caret = pos;
        else
            edm_SetSel(sp->m, pos, pos);
        sp->tracking = true;
        // Mouse moves outside the window keep arriving during a drag, and changed() scrolls the
        // view after the caret.
        SetCapture(w);
        changed(w, *sp, 0);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        selectWord(*sp, charAt(*sp, MAKEPOINT(lp)));
        changed(w, *sp, 0);
        return 0;
    case WM_MOUSEMOVE:
        if (sp->tracking) {
            sp->m.caret = charAt(*sp, MAKEPOINT(lp));
            changed(w, *sp, 0);
        }
        return 0;
    case WM_LBUTTONUP:
        if (sp->tracking) {
            sp->tracking = false;
            ReleaseCapture();
        }
        return 0;
    case WM_KEYDOWN: keyDown(w, *sp, wp); return 0;
    case WM_CHAR: typed(w, *sp, wp); return 0;
    case WM_CUT:
        copySel(w, *sp);
        if (!sp->readOnly) changed(w, *sp, edm_ReplaceSel(sp->m, ""));
        return 0;
    case WM_COPY: copySel(w, *sp); return 0;
    case WM_PASTE: paste(w, *sp); return 0;
    case WM_CLEAR:
        if (!sp->readOnly) changed(w, *sp, edm_ReplaceSel(sp->m, ""));
        return 0;
    case EM_GETSEL: return MAKELONG(edm_SelMin(sp->m), edm_SelMax(sp->m));
    case EM_SETSEL: {
        int start = (int)(int16_t)LOWORD(lp), end = (int)(int16_t)HIWORD(lp);
        // An end of -1 means the end of the text, so start 0 with end -1 selects everything. A
        // negative start makes edm_SetSel drop the selection and leave the caret at the end given.
        if (HIWORD(lp) == 0xFFFF || end < 0) end = -1;
        edm_SetSel(sp->m, start, end);
        if (!wp) showCaret(*sp);
        InvalidateRect(w, nullptr, FALSE);
        return 0;
    }
    case EM_GETRECT:
        if (lp) *(RECT *)lp = sp->fmt;
        return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
        if (lp) {
            sp->fmt = *(const RECT *)lp;
            sp->fmtSet = true;
            relayout(w, *sp);
            showCaret(*sp);
            if (msg == EM_SETRECT) InvalidateRect(w, nullptr, TRUE);
        }
        return 0;
    case EM_LINESCROLL: {
        int lines = (int)(int16_t)LOWORD(lp), cols = (int)(int16_t)HIWORD(lp);
        // The limit is the last line, not the last full page as in scrolled(). The layout holds at
        // least one line, so the upper bound does not fall below 0.
        sp->firstLine = std::clamp(sp->firstLine + lines, 0, (int)sp->m.lines.size() - 1);
        TEXTMETRIC tm;
        GetTextMetrics(sp->measureDc, &tm);
        sp->xScroll = std::max(0, sp->xScroll + cols * (int)tm.tmAveCharWidth);
        InvalidateRect(w, nullptr, FALSE);
        return TRUE;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
        scrolled(w, *sp, msg == WM_VSCROLL, (int)wp, (int)(int16_t)LOWORD(lp));
        return 0;
    case EM_GETFIRSTVISIBLELINE: return sp->firstLine;
    case EM_GETMODIFY: return sp->m.modified;
    case EM_SETMODIFY: sp->m.modified = wp != 0; return 0;
    case EM_GETLINECOUNT:
    case EM_LINEINDEX:
    case EM_LINEFROMCHAR:
    case EM_LINELENGTH:
    case EM_GETLINE: return lineMessages(w, *sp, msg, wp, lp);
    case EM_REPLACESEL:
        // Has no read-only test, so a program can still change the text of a control that the user
        // cannot edit.
        changed(w, *sp, edm_ReplaceSel(sp->m, lp ? (const char *)lp : ""));
        return 0;
    case EM_LIMITTEXT: sp->m.limit = wp ? (int)wp : 65535; return 0;
    case EM_CANUNDO: return sp->m.undoable;
    case WM_UNDO:
    case EM_UNDO:
        if (sp->readOnly || !edm_Undo(sp->m)) return FALSE;
        // edm_Undo swaps the text with the saved state and reports a bool, so the change bit is
        // supplied here to send the notifications. A second undo brings the edit back.
        changed(w, *sp, EDM_CHANGED);
        return TRUE;
    case EM_EMPTYUNDOBUFFER: sp->m.undoable = false; return 0;
    case EM_FMTLINES: edm_FmtLines(sp->m, wp != 0); return wp != 0;
    case EM_SETTABSTOPS:
        setTabs(*sp, (int)wp, (const int *)lp);
        // New stops change the width of lines with tabs, and with it where they wrap.
        relayout(w, *sp);
        InvalidateRect(w, nullptr, FALSE);
        return TRUE;
    case EM_SETPASSWORDCHAR:
        // A character of 0 turns masking off.
        if (!sp->m.multiline) sp->password = (char)wp;
        InvalidateRect(w, nullptr, FALSE);
        return 0;
    case EM_SETREADONLY: sp->readOnly = wp != 0; return TRUE;
    }
    return ctl_DefProc(kEdit, w, msg, wp, lp);
}
