// List box controls: sorted or unsorted items with data, single or multiple
// selection, tab stops, owner drawing, keyboard hooks for the parent, and
// directory listings.
#include "ctl_int.h"
#include "plat_kernel.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

// Keeps the rows, selection and scroll position of each list box in a state of its own and answers
// messages and input from it. ctl_ListBoxProc makes the state at WM_CREATE, looks it up for later
// messages and passes item and selection messages to two helpers; what it leaves goes to
// ctl_DefProc with the callbacks in kListBox. Keys, typed characters and single-selection clicks
// end in selectOne, which moves cur, scrolls the row into view and may tell the parent. Inserting,
// deleting and scrolling end in updateScroll, which brings top back into range and repaints.
struct LbItem {
    std::string text;
    // In a list without strings this holds the LPARAM given when the item was added; with strings
    // it is 0 until LB_SETITEMDATA.
    DWORD_PTR data = 0;
    // Counts in multiple-selection lists alone; a single selection is read from LbState::cur.
    bool sel = false;
};

// cur and top are indices into items, so code that adds or removes items must adjust them too. cur
// is -1 when there is no current item.
struct LbState {
    std::vector<LbItem> items;
    int cur = -1; // single selection, or the caret of a multiple one
    int top = 0;
    int itemHeight = 13;
    std::vector<int> tabs; // pixels
    // tracking is set by a button press in a single-selection list and cleared on release; while
    // it is set, mouse moves select rows.
    bool focus = false, tracking = false;
};

// Owns the states from WM_CREATE to WM_NCDESTROY. A state keeps its address while other list boxes
// come and go.
std::unordered_map<HWND, std::unique_ptr<LbState>> g_lb;

DWORD style(HWND w)
{
    return (DWORD)GetWindowLong(w, GWL_STYLE);
}
bool multi(HWND w)
{
    return style(w) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
}
// Decides whether an item's LPARAM is read as a text pointer or kept as a plain number. Only an
// owner-drawn list without LBS_HASSTRINGS has no strings.
bool hasStrings(HWND w)
{
    DWORD s = style(w);
    return !(s & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (s & LBS_HASSTRINGS);
}

// Counts whole rows, and at least 1: a client height of 100 with rows of 13 gives 7. paint still
// draws the cut-off eighth row.
int visibleRows(HWND w, const LbState &s)
{
    RECT rc;
    GetClientRect(w, &rc);
    return std::max<int>(1, rc.bottom / std::max(1, s.itemHeight));
}

// Callers may leave top out of range and rely on the clamp here. With 20 items and 7 visible rows
// maxTop is 13, so a top of 15 becomes 13; with fewer items than rows it becomes 0.
void updateScroll(HWND w, LbState &s)
{
    int rows = visibleRows(w, s);
    int maxTop = std::max<int>(0, (int)s.items.size() - rows);
    s.top = std::clamp(s.top, 0, maxTop);
    if (style(w) & WS_VSCROLL) {
        SetScrollRange(w, SB_VERT, 0, maxTop, FALSE);
        SetScrollPos(w, SB_VERT, s.top, TRUE);
    }
    InvalidateRect(w, nullptr, TRUE);
}

// Scrolls by the least that brings row i into view: with 7 rows and top 0, item 9 gives top 3, so
// that rows 3 to 9 show. The repaint in updateScroll happens even if top stays, and selectOne
// needs it to redraw the highlight.
void showItem(HWND w, LbState &s, int i)
{
    int rows = visibleRows(w, s);
    if (i < s.top)
        s.top = i;
    else if (i >= s.top + rows)
        s.top = i - rows + 1;
    updateScroll(w, s);
}

void notify(HWND w, int code)
{
    if (style(w) & LBS_NOTIFY) ctl_Notify(w, code);
}

// Looks at each item once, in a circle that begins after start and ends with start itself,
// ignoring case. A null text or an empty list gives LB_ERR; an empty prefix matches the first item
// tried.
int findPrefix(const LbState &s, int start, const char *text, bool exact)
{
    int n = (int)s.items.size();
    if (!text || n == 0) return LB_ERR;
    size_t len = strlen(text);
    for (int k = 1; k <= n; k++) {
        // With 5 items, start 2 tries 3, 4, 0, 1, 2. A negative start counts as -1, so the search
        // begins at item 0.
        int i = ((start < 0 ? -1 : start) + k) % n;
        const std::string &t = s.items[i].text;
        bool ok = exact ? lstrcmpi(t.c_str(), text) == 0
                        : t.size() >= len && strncasecmp(t.c_str(), text, len) == 0;
        if (ok) return i;
    }
    return LB_ERR;
}

// Selects item i alone (single selection) and tells the parent.
void selectOne(HWND w, LbState &s, int i, bool tell)
{
    // The index may come straight from the parent's answer to a key message, so one out of range
    // is ignored.
    if (i < 0 || i >= (int)s.items.size()) return;
    // Compared before cur is overwritten; dragging within one row therefore sends no further
    // LBN_SELCHANGE.
    bool changed = s.cur != i;
    if (multi(w)) {
        for (LbItem &it : s.items)
            it.sel = false;
        s.items[i].sel = true;
    }
    s.cur = i;
    showItem(w, s, i);
    // Comes last, so that a parent asking for the selection from its handler gets the new one.
    if (changed && tell) notify(w, LBN_SELCHANGE);
}

// Copies the text, or stores lp as data in a list without strings, and returns the new item's
// index. An index that is negative or past the end appends; a sorted list with strings ignores the
// index.
int insertAt(HWND w, LbState &s, int index, LPARAM lp, bool sorted)
{
    LbItem it;
    if (hasStrings(w))
        it.text = lp ? (const char *)lp : "";
    else
        it.data = (DWORD_PTR)lp;
    int n = (int)s.items.size();
    if (sorted && hasStrings(w)) {
        index = 0;
        // Stops at the first greater item, so a new text goes behind equal ones and duplicates
        // stay in the order they were added.
        while (index < n && lstrcmpi(s.items[index].text.c_str(), it.text.c_str()) <= 0)
            index++;
    } else if (index < 0 || index > n)
        index = n;
    s.items.insert(s.items.begin() + index, it);
    // Keeps cur on the same item: with cur 2, inserting at 1 makes it 3. A cur of -1 stays, as
    // index is at least 0.
    if (s.cur >= index) s.cur++;
    updateScroll(w, s);
    return index;
}

// Adds the files and, when asked, the sub-directories ("[name]") of a pattern.
int listDir(HWND w, LbState &s, UINT attrs, const char *spec)
{
    std::string pat = spec && *spec ? spec : "*.*";
    std::string dir = ".";
    size_t slash = pat.rfind('/');
    if (slash != std::string::npos) {
        dir = slash ? pat.substr(0, slash) : "/";
        pat = pat.substr(slash + 1);
    }
    std::vector<std::string> dirs, files;
    if (!dir_List(dir, {pat}, &dirs, &files)) return LB_ERR;
    // Stays LB_ERR when nothing is added. Otherwise it is the index of the item inserted last,
    // which in a sorted list need not be the bottom row.
    int last = LB_ERR;
    if (!(attrs & DDL_EXCLUSIVE))
        for (const std::string &f : files)
            last = insertAt(w, s, -1, (LPARAM)f.c_str(), style(w) & LBS_SORT);
    // DDL_EXCLUSIVE leaves out the files and not the directories. In an unsorted list the
    // directories follow the files.
    if (attrs & DDL_DIRECTORY)
        for (const std::string &d : dirs) {
            std::string b = "[" + d + "]";
            last = insertAt(w, s, -1, (LPARAM)b.c_str(), style(w) & LBS_SORT);
        }
    return last;
}

// Draws from top down to the first row that would start below the client area. For an owner-drawn
// list the parent gets one WM_DRAWITEM for each row, and neither highlight, text nor focus
// rectangle is drawn here.
void paint(HWND w, HDC dc)
{
    LbState &s = *ctl_StateOf(g_lb, w);
    RECT rc;
    GetClientRect(w, &rc);
    ctl_FillRect(dc, rc, RGB(255, 255, 255));
    // The previous font is kept and selected again at the end, so the DC goes back with the font
    // it came with.
    HFONT of = SelectObject(dc, ctl_Font(w));
    SetBkMode(dc, TRANSPARENT);
    bool owner = style(w) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
    bool useTabs = style(w) & LBS_USETABSTOPS;
    for (int i = s.top; i < (int)s.items.size(); i++) {
        int y = (i - s.top) * s.itemHeight;
        if (y >= rc.bottom) break;
        RECT ir{0, y, rc.right, y + s.itemHeight};
        bool sel = multi(w) ? s.items[i].sel : i == s.cur;
        if (owner) {
            DRAWITEMSTRUCT dis{
                ODT_LISTBOX,
                (UINT)GetDlgCtrlID(w),
                (UINT)i,
                ODA_DRAWENTIRE,
                UINT((sel ? ODS_SELECTED : 0) | (s.focus && i == s.cur ? ODS_FOCUS : 0)),
                w,
                dc,
                ir,
                hasStrings(w) ? 0 : s.items[i].data};
            SendMessage(GetParent(w), WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
            continue;
        }
        if (sel) ctl_FillRect(dc, ir, RGB(0, 0, 128));
        SetTextColor(dc, sel ? RGB(255, 255, 255) : ctl_Text(IsWindowEnabled(w)));
        const std::string &t = s.items[i].text;
        if (useTabs)
            TabbedTextOut(dc, 2, y, t.c_str(), (int)t.size(), (int)s.tabs.size(), s.tabs.data(), 2);
        else
            TextOut(dc, 2, y, t.c_str(), (int)t.size());
        if (s.focus && i == s.cur) ctl_FocusRect(dc, ir);
    }
    SelectObject(dc, of);
}

// Points into the window's own state, at the flag paint checks before it marks the current row.
bool *focusOf(HWND w)
{
    return &ctl_StateOf(g_lb, w)->focus;
}

// Carries notify rather than ctl_Notify, so codes sent through it pass the LBS_NOTIFY check.
const CtlClass kListBox = {.paint = paint,
                           .focusFlag = focusOf,
                           .notify = notify,
                           .setFocus = LBN_SETFOCUS,
                           .killFocus = LBN_KILLFOCUS};

// Turns stops given in quarters of the average character width into pixels. With n of 0 or 1 it
// makes 32 even stops, du[0] units apart or 32 by default: an average width of 6 gives 48, 96 and
// so on up to 1536.
void setTabs(HWND w, LbState &s, int n, const int *du)
{
    HDC dc = GetDC(w);
    HFONT of = SelectObject(dc, ctl_Font(w));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SelectObject(dc, of);
    ReleaseDC(w, dc);
    int ave = std::max<int>(1, tm.tmAveCharWidth);
    s.tabs.clear();
    if (n <= 1) {
        int every = n == 1 && du ? du[0] : 32;
        // Multiplying before dividing keeps rounding from adding up: a spacing of 5 at width 6
        // gives 7, 15, 22 and not 7, 14, 21.
        for (int i = 1; i <= 32; i++)
            s.tabs.push_back(i * every * ave / 4);
    } else
        for (int i = 0; i < n; i++)
            s.tabs.push_back(du[i] * ave / 4);
}

// Makes a row as high as the list's font, and at least 1 pixel.
void measureFont(HWND w, LbState &s)
{
    HDC dc = GetDC(w);
    HFONT of = SelectObject(dc, ctl_Font(w));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SelectObject(dc, of);
    ReleaseDC(w, dc);
    s.itemHeight = std::max<int>(1, tm.tmHeight);
}

// y is in client pixels: with top 3 and rows of 13, y 30 hits item 5. A click below the last item
// does nothing.
void clickAt(HWND w, LbState &s, int y, bool dbl)
{
    int i = s.top + y / std::max(1, s.itemHeight);
    if (i < 0 || i >= (int)s.items.size()) return;
    // A single click in a multiple-selection list flips its row, leaves the others and reports
    // each time. A double click goes on to selectOne, which leaves that row selected alone.
    if (multi(w) && !dbl) {
        s.items[i].sel = !s.items[i].sel;
        s.cur = i;
        InvalidateRect(w, nullptr, TRUE);
        notify(w, LBN_SELCHANGE);
        return;
    }
    selectOne(w, s, i, true);
    if (dbl) notify(w, LBN_DBLCLK);
}

void keyDown(HWND w, LbState &s, WPARAM vk)
{
    // The parent sees the key first. -2 means it has dealt with it, 0 or more names the item to
    // select, and another negative answer lets the key act as usual.
    if (style(w) & LBS_WANTKEYBOARDINPUT) {
        LRESULT r =
            SendMessage(GetParent(w), WM_VKEYTOITEM, vk, MAKELPARAM(ctl_Word(w), (WORD)s.cur));
        if (r == -2) return;
        if (r >= 0) {
            selectOne(w, s, (int)r, true);
            return;
        }
    }
    int n = (int)s.items.size();
    if (n == 0) return;
    int rows = visibleRows(w, s);
    int i = s.cur < 0 ? 0 : s.cur;
    switch (vk) {
    case VK_UP: i--; break;
    // With no current item, Down picks item 0; adding 1 to the assumed 0 would skip it.
    case VK_DOWN: i = s.cur < 0 ? 0 : i + 1; break;
    // A page keeps one row in common with the last: with 7 visible rows it moves by 6.
    case VK_PRIOR: i -= rows - 1; break;
    case VK_NEXT: i += rows - 1; break;
    case VK_HOME: i = 0; break;
    case VK_END: i = n - 1; break;
    case VK_SPACE:
        if (multi(w) && s.cur >= 0) {
            s.items[s.cur].sel = !s.items[s.cur].sel;
            InvalidateRect(w, nullptr, TRUE);
            notify(w, LBN_SELCHANGE);
        }
        // Leaves before selectOne, which would clear the other selected rows.
        return;
    default: return;
    }
    // The clamp stops moves at both ends. In a multiple-selection list, too, a move leaves the row
    // it reaches as the only selected one.
    selectOne(w, s, std::clamp(i, 0, n - 1), true);
}

// A list without strings has nothing to search, so the parent is asked for the item. Other lists
// look for the next text beginning with the character; as the search starts after cur, typing a
// letter again steps through its matches.
void typed(HWND w, LbState &s, WPARAM ch)
{
    if ((style(w) & LBS_WANTKEYBOARDINPUT) && !hasStrings(w)) {
        LRESULT r =
            SendMessage(GetParent(w), WM_CHARTOITEM, ch, MAKELPARAM(ctl_Word(w), (WORD)s.cur));
        if (r >= 0) selectOne(w, s, (int)r, true);
        return;
    }
    char prefix[2] = {(char)ch, 0};
    int i = findPrefix(s, s.cur, prefix, false);
    if (i != LB_ERR) selectOne(w, s, i, true);
}

LRESULT itemMessages(HWND w, LbState &s, UINT msg, WPARAM wp, LPARAM lp)
{
    int n = (int)s.items.size();
    // Read as a signed 16-bit value, so 0xFFFF becomes -1: LB_INSERTSTRING then appends, and the
    // find messages start at item 0.
    int i = (int)(int16_t)wp;
    bool valid = i >= 0 && i < n;
    switch (msg) {
    // LBS_SORT counts here; LB_INSERTSTRING keeps to the place it is given.
    case LB_ADDSTRING: return insertAt(w, s, -1, lp, style(w) & LBS_SORT);
    case LB_INSERTSTRING: return insertAt(w, s, i, lp, false);
    case LB_DELETESTRING:
        if (!valid) return LB_ERR;
        s.items.erase(s.items.begin() + i);
        // Deleting the current item leaves none. Deleting one before it shifts cur: with cur 5,
        // deleting item 2 gives 4.
        if (s.cur == i)
            s.cur = -1;
        else if (s.cur > i)
            s.cur--;
        updateScroll(w, s);
        return (LRESULT)s.items.size();
    case LB_RESETCONTENT:
        s.items.clear();
        s.cur = -1;
        s.top = 0;
        updateScroll(w, s);
        return 0;
    case LB_GETCOUNT: return n;
    case LB_GETTEXT:
        if (!valid || !lp) return LB_ERR;
        if (!hasStrings(w)) {
            memcpy((void *)lp, &s.items[i].data, sizeof(DWORD_PTR));
            return sizeof(DWORD_PTR);
        }
        // The caller's buffer must hold the text and its terminating zero, one more than
        // LB_GETTEXTLEN gives.
        strcpy((char *)lp, s.items[i].text.c_str());
        return (LRESULT)s.items[i].text.size();
    case LB_GETTEXTLEN: return valid ? (LRESULT)s.items[i].text.size() : LB_ERR;
    case LB_GETITEMDATA: return valid ? (LRESULT)s.items[i].data : LB_ERR;
    case LB_SETITEMDATA:
        if (!valid) return LB_ERR;
        s.items[i].data = (DWORD_PTR)lp;
        return 0;
    case LB_FINDSTRING: return findPrefix(s, i, (const char *)lp, false);
    case LB_FINDSTRINGEXACT: return findPrefix(s, i, (const char *)lp, true);
    case LB_SELECTSTRING: {
        int k = findPrefix(s, i, (const char *)lp, false);
        // Selections made by message do not send LBN_SELCHANGE; those made by mouse or keyboard
        // do.
        if (k != LB_ERR) selectOne(w, s, k, false);
        return k;
    }
    case LB_GETITEMRECT: {
        if (!valid || !lp) return LB_ERR;
        RECT rc;
        GetClientRect(w, &rc);
        // Rows scrolled out of view get a rectangle outside the client area: item 1 with top 3 and
        // rows of 13 starts at -26.
        int y = (i - s.top) * s.itemHeight;
        *(RECT *)lp = RECT{0, y, rc.right, y + s.itemHeight};
        return 0;
    }
    }
    return LB_ERR;
}

LRESULT selectionMessages(HWND w, LbState &s, UINT msg, WPARAM wp, LPARAM lp)
{
    int n = (int)s.items.size();
    switch (msg) {
    case LB_SETCURSEL: {
        int i = (int)(int16_t)wp;
        if (multi(w)) return LB_ERR;
        // An index of -1 is the way to clear the selection; it too returns LB_ERR.
        if (i < 0 || i >= n) {
            s.cur = -1;
            InvalidateRect(w, nullptr, TRUE);
            return LB_ERR;
        }
        selectOne(w, s, i, false);
        return i;
    }
    case LB_GETCURSEL: return multi(w) ? s.cur : (s.cur >= 0 ? s.cur : LB_ERR);
    case LB_SETSEL: {
        // Here the index is in lp and the new state in wp. -1 sets or clears every row.
        int i = (int)(int16_t)LOWORD(lp);
        if (!multi(w)) return LB_ERR;
        if (i == -1)
            for (LbItem &it : s.items)
                it.sel = wp != 0;
        else if (i >= 0 && i < n)
            s.items[i].sel = wp != 0;
        else
            return LB_ERR;
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    }
    case LB_GETSEL: {
        int i = (int)(int16_t)wp;
        if (i < 0 || i >= n) return LB_ERR;
        return multi(w) ? s.items[i].sel : i == s.cur;
    }
    case LB_GETSELCOUNT: {
        if (!multi(w)) return LB_ERR;
        return std::count_if(s.items.begin(), s.items.end(),
                             [](const LbItem &it) { return it.sel; });
    }
    case LB_GETSELITEMS: {
        if (!multi(w) || !lp) return LB_ERR;
        // Writes indices in ascending order, at most wp of them, and returns how many it wrote.
        int *out = (int *)lp, k = 0;
        for (int i = 0; i < n && k < (int)wp; i++)
            if (s.items[i].sel) out[k++] = i;
        return k;
    }
    case LB_SELITEMRANGE:
        if (!multi(w)) return LB_ERR;
        // Both ends belong to the range, which is cut off at the last item. The caret stays where
        // it is.
        for (int i = LOWORD(lp); i <= HIWORD(lp) && i < n; i++)
            s.items[i].sel = wp != 0;
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    case LB_SETCARETINDEX:
        if ((int)wp < 0 || (int)wp >= n) return LB_ERR;
        // In a single-selection list cur is the selection as well, so this moves both.
        s.cur = (int)wp;
        showItem(w, s, s.cur);
        return 0;
    case LB_GETCARETINDEX: return s.cur;
    }
    return LB_ERR;
}

} // namespace

/* ---------------------------------------------------------------------
 * The list box window procedure
 * ------------------------------------------------------------------- */

LRESULT ctl_ListBoxProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    LbState *sp = ctl_StateOf(g_lb, w);
    // Messages that come before WM_CREATE or after WM_NCDESTROY find no state.
    if (!sp && msg != WM_CREATE) return DefWindowProc(w, msg, wp, lp);
    switch (msg) {
    case WM_CREATE:
        g_lb[w] = std::make_unique<LbState>();
        measureFont(w, *g_lb[w]);
        setTabs(w, *g_lb[w], 0, nullptr);
        if (style(w) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
            // The height of the font is filled in beforehand, so a parent that leaves the
            // structure alone, or sets 0, keeps it.
            MEASUREITEMSTRUCT mis{ODT_LISTBOX, (UINT)GetDlgCtrlID(w),     0,
                                  0,           (UINT)g_lb[w]->itemHeight, 0};
            SendMessage(GetParent(w), WM_MEASUREITEM, mis.CtlID, (LPARAM)&mis);
            if (mis.itemHeight > 0) g_lb[w]->itemHeight = (int)mis.itemHeight;
        }
        return 0;
    // sp points to freed memory from here on.
    case WM_NCDESTROY: g_lb.erase(w); break;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        ctl_SetFont(w, (HFONT)wp);
        // An owner-drawn list keeps the row height its parent chose.
        if (!(style(w) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) measureFont(w, *sp);
        // Stops are stored in pixels and depend on the font, so they are made anew at the default
        // spacing.
        setTabs(w, *sp, 0, nullptr);
        if (LOWORD(lp)) updateScroll(w, *sp);
        return 0;
    case WM_SIZE: updateScroll(w, *sp); return 0;
    // A list box does not show its window text.
    case WM_SETTEXT: return DefWindowProc(w, msg, wp, lp);
    case WM_LBUTTONDOWN:
        if (GetFocus() != w) SetFocus(w);
        // Only a single selection follows the mouse; in a multiple one each move would flip the
        // row under it again.
        sp->tracking = !multi(w);
        if (sp->tracking) SetCapture(w);
        clickAt(w, *sp, MAKEPOINT(lp).y, false);
        return 0;
    case WM_MOUSEMOVE:
        if (sp->tracking) {
            RECT rc;
            GetClientRect(w, &rc);
            // With the mouse captured, y can lie outside the client area; it is then taken as the
            // nearest edge.
            int y = std::clamp<int>(MAKEPOINT(lp).y, 0, std::max<int>(0, rc.bottom - 1));
            clickAt(w, *sp, y, false);
        }
        return 0;
    case WM_LBUTTONUP:
        if (sp->tracking) {
            sp->tracking = false;
            ReleaseCapture();
            if (ctl_IsForwarded(w)) ctl_Notify(w, CTL_LBN_RELEASED);
        }
        return 0;
    case WM_LBUTTONDBLCLK: clickAt(w, *sp, MAKEPOINT(lp).y, true); return 0;
    case WM_KEYDOWN: keyDown(w, *sp, wp); return 0;
    case WM_CHAR: typed(w, *sp, wp); return 0;
    case WM_VSCROLL: {
        int rows = visibleRows(w, *sp);
        switch (LOWORD(wp)) {
        case SB_LINEUP: sp->top--; break;
        case SB_LINEDOWN: sp->top++; break;
        case SB_PAGEUP: sp->top -= rows; break;
        case SB_PAGEDOWN: sp->top += rows; break;
        case SB_THUMBPOSITION:
        // The thumb position comes in the low word of lp, where the scroll bar control's tell puts
        // it.
        case SB_THUMBTRACK: sp->top = (int)(int16_t)LOWORD(lp); break;
        case SB_TOP: sp->top = 0; break;
        // One past the last item; updateScroll brings it back to the last full page.
        case SB_BOTTOM: sp->top = (int)sp->items.size(); break;
        default: return 0;
        }
        updateScroll(w, *sp);
        return 0;
    }
    case LB_SETTABSTOPS: setTabs(w, *sp, (int)wp, (const int *)lp); return TRUE;
    case LB_GETTOPINDEX: return sp->top;
    case LB_SETTOPINDEX:
        if ((int)wp < 0 || (int)wp >= (int)sp->items.size()) return LB_ERR;
        sp->top = (int)wp;
        // Can lower top again: with 20 items and 7 rows, asking for 18 gives 13.
        updateScroll(w, *sp);
        return 0;
    case LB_SETITEMHEIGHT:
        sp->itemHeight = std::max(1, (int)LOWORD(lp));
        updateScroll(w, *sp);
        return 0;
    case LB_GETITEMHEIGHT: return sp->itemHeight;
    case LB_SETHORIZONTALEXTENT:
    case LB_SETCOLUMNWIDTH: return 0;
    case LB_GETHORIZONTALEXTENT: return 0;
    case LB_DIR: return listDir(w, *sp, (UINT)wp, (const char *)lp);
    case LB_SETCURSEL:
    case LB_GETCURSEL:
    case LB_SETSEL:
    case LB_GETSEL:
    case LB_GETSELCOUNT:
    case LB_GETSELITEMS:
    case LB_SELITEMRANGE:
    case LB_SETCARETINDEX:
    case LB_GETCARETINDEX: return selectionMessages(w, *sp, msg, wp, lp);
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
    case LB_GETCOUNT:
    case LB_GETTEXT:
    case LB_GETTEXTLEN:
    case LB_GETITEMDATA:
    case LB_SETITEMDATA:
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING:
    case LB_GETITEMRECT: return itemMessages(w, *sp, msg, wp, lp);
    }
    return ctl_DefProc(kListBox, w, msg, wp, lp);
}
