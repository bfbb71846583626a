// Combo boxes: a list box with an edit field (simple, drop-down) or a
// read-only selection field (drop-down list), over the list box and edit
// control classes; CB_ messages map onto theirs.
#include "ctl_int.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace {

// Builds each combo box from a list box window and, unless it is a drop-down list, an edit window,
// and keeps both handles in g_cb under the combo's own handle. Messages from the program enter
// ctl_ComboProc, which passes most of them to the list through toList. What the children report
// comes back as WM_COMMAND to fromChild, which updates the field and tells the parent. Opening and
// closing go through drop, so that the flag, the list's visibility and the notifications stay in
// step. The state exists from the end of WM_CREATE until WM_NCDESTROY.
const int kEditId = 1001, kListId = 1000;

struct CbState {
    // edit stays null for a drop-down list; the window procedure tests that to decide whether text
    // and focus belong to a child or to the combo itself.
    HWND edit = nullptr, list = nullptr;
    int fieldHeight = 18, listHeight = 60;
    // dropped stays false for a simple box, because drop returns early for it; focus is set only
    // where no edit field takes the focus.
    bool dropped = false, focus = false;
};

std::unordered_map<HWND, std::unique_ptr<CbState>> g_cb;

// The low two bits of the style hold the kind as a number (1 simple, 2 drop-down, 3 drop-down
// list), so compare the result with ==, not with a bit test: 3 contains both other bits.
int kind(HWND w)
{
    return int(GetWindowLong(w, GWL_STYLE) & 3);
}
int buttonWidth()
{
    return GetSystemMetrics(SM_CXVSCROLL) > 0 ? GetSystemMetrics(SM_CXVSCROLL) : 16;
}

LRESULT toList(CbState &s, UINT msg, WPARAM wp, LPARAM lp)
{
    // CB_ERR and LB_ERR are both -1, so callers can test for a negative result whether the list
    // refused or was never created.
    return s.list ? SendMessage(s.list, msg, wp, lp) : CB_ERR;
}

std::string itemText(CbState &s, int i)
{
    int n = (int)toList(s, LB_GETTEXTLEN, (WPARAM)i, 0);
    if (n < 0) return "";
    // LB_GETTEXT writes a terminating zero as well, so "Red" (n = 3) needs four bytes; the resize
    // below takes the extra one off again.
    std::string t(size_t(n) + 1, '\0');
    toList(s, LB_GETTEXT, (WPARAM)i, (LPARAM)t.data());
    t.resize(size_t(n));
    return t;
}

// The selection's text goes into the edit field (or the drawn field).
void showSelection(HWND w, CbState &s)
{
    int i = (int)toList(s, LB_GETCURSEL, 0, 0);
    // With nothing selected the edit field keeps its text, so what the user typed survives;
    // callers that want it empty must clear it themselves.
    if (s.edit && i >= 0) {
        std::string t = itemText(s, i);
        SetWindowText(s.edit, t.c_str());
        // Start and end travel packed in lParam; 0 to 0xFFFF selects the whole text.
        SendMessage(s.edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    }
    InvalidateRect(w, nullptr, TRUE);
}

void placeList(HWND w, CbState &s)
{
    RECT rc;
    GetWindowRect(w, &rc);
    // The dropped list is a child of the combo's parent, so the combo's bottom left corner goes
    // from screen to that parent's client coordinates before the move.
    POINT p{rc.left, rc.bottom};
    HWND parent = GetParent(w);
    ScreenToClient(parent, &p);
    MoveWindow(s.list, p.x, p.y, rc.right - rc.left, s.listHeight, TRUE);
}

void drop(HWND w, CbState &s, bool show)
{
    // A request for the state already in force does nothing, so repeated closes, as on a loss of
    // focus after a pick, send no second CBN_CLOSEUP.
    if (kind(w) == CBS_SIMPLE || s.dropped == show) return;
    if (show) {
        // Sent before the list is placed and shown, so the parent can still fill it in its
        // handler.
        ctl_Notify(w, CBN_DROPDOWN);
        placeList(w, s);
        SetWindowPos(s.list, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    } else
        ShowWindow(s.list, SW_HIDE);
    // The flag changes before CBN_CLOSEUP goes out, so a handler that asks CB_GETDROPPEDSTATE gets
    // the new state.
    s.dropped = show;
    if (!show) ctl_Notify(w, CBN_CLOSEUP);
    InvalidateRect(w, nullptr, TRUE);
}

void paint(HWND w, HDC dc)
{
    // Needs an existing state record; ctl_ComboProc ensures this by sending windows without one to
    // DefWindowProc.
    CbState &s = *ctl_StateOf(g_cb, w);
    RECT rc;
    GetClientRect(w, &rc);
    ctl_FillRect(dc, rc, ctl_Face());
    if (kind(w) == CBS_SIMPLE) return;
    int bw = buttonWidth();
    RECT field{0, 0, rc.right - bw, s.fieldHeight};
    // Only this kind draws its selection here; in a drop-down box the edit child covers the field.
    if (kind(w) == CBS_DROPDOWNLIST) {
        ctl_FillRect(dc, field, s.focus ? RGB(0, 0, 128) : RGB(255, 255, 255));
        ctl_FrameRect(dc, field, RGB(0, 0, 0));
        int i = (int)toList(s, LB_GETCURSEL, 0, 0);
        if (i >= 0) {
            std::string t = itemText(s, i);
            HFONT of = SelectObject(dc, ctl_Font(w));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, s.focus ? RGB(255, 255, 255) : ctl_Text(IsWindowEnabled(w)));
            TEXTMETRIC tm;
            GetTextMetrics(dc, &tm);
            // Centres the text in the field: a height of 19 with a 13 pixel font starts it at y =
            // 3.
            TextOut(dc, 3, (s.fieldHeight - tm.tmHeight) / 2, t.c_str(), (int)t.size());
            SelectObject(dc, of);
        }
    }
    RECT btn{rc.right - bw, 0, rc.right, s.fieldHeight};
    ctl_ButtonFrame(dc, btn, s.dropped, false);
    // The arrow: a small filled triangle.
    int cx = (btn.left + btn.right) / 2, cy = s.fieldHeight / 2;
    // The tip points down: with a field 19 high cy is 9, so the base lies at y = 7 and the tip at
    // y = 11.
    POINT tri[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
    HBRUSH ob = SelectObject(dc, (HBRUSH)GetStockObject(BLACK_BRUSH));
    HPEN op = SelectObject(dc, (HPEN)GetStockObject(BLACK_PEN));
    Polygon(dc, tri, 3);
    SelectObject(dc, ob);
    SelectObject(dc, op);
}

// A combo box keeps its focus itself: with an edit field, the field takes it.
const CtlClass kCombo = {.paint = paint};

void create(HWND w)
{
    // The record enters g_cb only at the end, so messages the combo gets while its children are
    // being made find no state and go to DefWindowProc.
    auto s = std::make_unique<CbState>();
    DWORD st = (DWORD)GetWindowLong(w, GWL_STYLE);
    RECT rc;
    GetClientRect(w, &rc);
    HDC dc = GetDC(w);
    HFONT of = SelectObject(dc, ctl_Font(w));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SelectObject(dc, of);
    ReleaseDC(w, dc);
    // Three pixels above and below the font's height.
    s->fieldHeight = tm.tmHeight + 6;
    // The window is created at its full dropped height, and what the field leaves goes to the
    // list. A client height of 100 with a field of 19 gives 81; a height of 20 would leave 1, so
    // the list gets the minimum of 19.
    s->listHeight = std::max<int>(s->fieldHeight, rc.bottom - s->fieldHeight);
    HINSTANCE inst = plat_instance();
    DWORD lbStyle = WS_CHILD | WS_BORDER | WS_VSCROLL | LBS_NOTIFY |
                    (st & CBS_SORT ? LBS_SORT : 0) | (st & CBS_HASSTRINGS ? LBS_HASSTRINGS : 0) |
                    (st & CBS_OWNERDRAWFIXED ? LBS_OWNERDRAWFIXED : 0);
    int k = int(st & 3);
    int editW = k == CBS_SIMPLE ? rc.right : rc.right - buttonWidth();
    if (k != CBS_DROPDOWNLIST) {
        DWORD es = WS_CHILD | WS_VISIBLE | WS_BORDER | (st & CBS_AUTOHSCROLL ? ES_AUTOHSCROLL : 0);
        s->edit = CreateWindow("edit", "", es, 0, 0, editW, s->fieldHeight, w,
                               (HMENU)(UINT_PTR)kEditId, inst, nullptr);
        SendMessage(s->edit, WM_SETFONT, (WPARAM)ctl_Font(w), 0);
    }
    if (k == CBS_SIMPLE)
        s->list = CreateWindow("listbox", "", lbStyle | WS_VISIBLE, 0, s->fieldHeight, rc.right,
                               s->listHeight, w, (HMENU)(UINT_PTR)kListId, inst, nullptr);
    else {
        // The dropped list is a sibling over the dialog, shown below the field.
        s->list = CreateWindow("listbox", "", lbStyle, 0, 0, rc.right, s->listHeight, GetParent(w),
                               (HMENU)(UINT_PTR)kListId, inst, nullptr);
        // Without this the list's notifications would reach the combo's parent, carrying the
        // list's own id.
        ctl_Forward(s->list, w);
        RECT wr;
        GetWindowRect(w, &wr);
        POINT p{wr.left, wr.top};
        ScreenToClient(GetParent(w), &p);
        // Shrinks the combo to its field. This must follow the reading of rc, since the list's
        // height comes from the original size.
        MoveWindow(w, p.x, p.y, wr.right - wr.left, s->fieldHeight, FALSE);
    }
    if (s->list) SendMessage(s->list, WM_SETFONT, (WPARAM)ctl_Font(w), 0);
    g_cb[w] = std::move(s);
}

void fromChild(HWND w, CbState &s, WPARAM wp, LPARAM lp)
{
    // Undoes the packing of ctl_Notify: the id is in wParam, the code in the high word of lParam.
    int code = (int)(int16_t)HIWORD(lp);
    int id = (int)LOWORD(wp);
    if (id == kListId) {
        if (code == LBN_SELCHANGE) {
            // The field is updated first, so a parent that reads the text on CBN_SELCHANGE gets
            // the new selection.
            showSelection(w, s);
            ctl_Notify(w, CBN_SELCHANGE);
        } else if (code == CTL_LBN_RELEASED && s.dropped) {
            ctl_Notify(w, CBN_SELENDOK);
            drop(w, s, false);
            SetFocus(s.edit ? s.edit : w);
        } else if (code == LBN_DBLCLK)
            ctl_Notify(w, CBN_DBLCLK);
    } else if (id == kEditId) {
        if (code == EN_CHANGE)
            ctl_Notify(w, CBN_EDITCHANGE);
        else if (code == EN_UPDATE)
            ctl_Notify(w, CBN_EDITUPDATE);
        else if (code == EN_SETFOCUS)
            ctl_Notify(w, CBN_SETFOCUS);
        else if (code == EN_KILLFOCUS) {
            // A click in the open list takes the focus from the edit field; closing then would
            // hide the list before the pick is made.
            if (GetFocus() != s.list) drop(w, s, false);
            ctl_Notify(w, CBN_KILLFOCUS);
        }
    }
}

} // namespace

/* ---------------------------------------------------------------------
 * The combo box window procedure
 * ------------------------------------------------------------------- */

LRESULT ctl_ComboProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    CbState *sp = ctl_StateOf(g_cb, w);
    // WM_CREATE alone may pass without state; the cases below use sp unchecked.
    if (!sp && msg != WM_CREATE) return DefWindowProc(w, msg, wp, lp);
    switch (msg) {
    case WM_CREATE: create(w); return 0;
    case WM_DESTROY:
        // A dropped list is the combo's sibling and would outlive it, so it is destroyed here; a
        // simple box's list is a child and goes with its parent.
        if (sp->list && GetParent(sp->list) != w) DestroyWindow(sp->list);
        return 0;
    case WM_NCDESTROY:
        // The list's handle serves only as a key here and must be read before erase frees the
        // record. The break then lets ctl_DefProc forget the font.
        ctl_Forward(sp->list, nullptr);
        g_cb.erase(w);
        break;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        ctl_SetFont(w, (HFONT)wp);
        if (sp->edit) SendMessage(sp->edit, WM_SETFONT, wp, lp);
        if (sp->list) SendMessage(sp->list, WM_SETFONT, wp, lp);
        return 0;
    case WM_SETFOCUS:
        if (sp->edit) {
            SetFocus(sp->edit);
            SendMessage(sp->edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        } else {
            sp->focus = true;
            InvalidateRect(w, nullptr, TRUE);
            ctl_Notify(w, CBN_SETFOCUS);
        }
        return 0;
    case WM_KILLFOCUS:
        sp->focus = false;
        // wParam names the window that gets the focus; the list stays open when that is the list
        // itself.
        if ((HWND)wp != sp->list) drop(w, *sp, false);
        InvalidateRect(w, nullptr, TRUE);
        if (!sp->edit) ctl_Notify(w, CBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        if (kind(w) != CBS_SIMPLE) {
            // Focus comes first, so that the list opens from a box that already has it; with an
            // edit field the focus is left alone.
            if (!sp->edit && GetFocus() != w) SetFocus(w);
            drop(w, *sp, !sp->dropped);
        }
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_F4) {
            drop(w, *sp, !sp->dropped);
            return 0;
        }
        if (wp == VK_UP || wp == VK_DOWN || wp == VK_PRIOR || wp == VK_NEXT || wp == VK_HOME ||
            wp == VK_END)
            SendMessage(sp->list, WM_KEYDOWN, wp, lp);
        return 0;
    case WM_CHAR:
        if (!sp->edit) SendMessage(sp->list, WM_CHAR, wp, lp);
        return 0;
    case WM_COMMAND: fromChild(w, *sp, wp, lp); return 0;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: return SendMessage(GetParent(w), msg, (WPARAM)GetDlgCtrlID(w), lp);
    case WM_SETTEXT:
        if (sp->edit) return SendMessage(sp->edit, msg, wp, lp);
        if (lp) {
            // A start of -1 searches from the first item. If nothing matches, the result of -1
            // goes on to LB_SETCURSEL and clears the selection.
            int i = (int)toList(*sp, LB_FINDSTRINGEXACT, (WPARAM)-1, lp);
            toList(*sp, LB_SETCURSEL, (WPARAM)i, 0);
            InvalidateRect(w, nullptr, TRUE);
        }
        return TRUE;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        if (sp->edit) return SendMessage(sp->edit, msg, wp, lp);
        int i = (int)toList(*sp, LB_GETCURSEL, 0, 0);
        std::string t = i >= 0 ? itemText(*sp, i) : "";
        if (msg == WM_GETTEXTLENGTH) return (LRESULT)t.size();
        if (!lp || wp == 0) return 0;
        // wParam counts the terminating zero: with wp = 4, "Green" is copied as "Gre" and 3 is
        // returned. The test above keeps wp - 1 from wrapping at zero.
        size_t k = std::min(t.size(), size_t(wp) - 1);
        t.copy((char *)lp, k);
        ((char *)lp)[k] = 0;
        return (LRESULT)k;
    }
    case CB_ADDSTRING: return toList(*sp, LB_ADDSTRING, wp, lp);
    case CB_INSERTSTRING: return toList(*sp, LB_INSERTSTRING, wp, lp);
    case CB_DELETESTRING: return toList(*sp, LB_DELETESTRING, wp, lp);
    case CB_RESETCONTENT:
        toList(*sp, LB_RESETCONTENT, 0, 0);
        // Cleared by hand, because emptying the list does not touch the edit field's text.
        if (sp->edit) SetWindowText(sp->edit, "");
        InvalidateRect(w, nullptr, TRUE);
        return CB_OKAY;
    case CB_GETCOUNT: return toList(*sp, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL: return toList(*sp, LB_GETCURSEL, 0, 0);
    case CB_SETCURSEL: {
        LRESULT r = toList(*sp, LB_SETCURSEL, wp, 0);
        // Setting -1 removes the selection and returns LB_ERR, so the field is emptied here;
        // showSelection leaves it alone when nothing is selected.
        if (r == LB_ERR && sp->edit) SetWindowText(sp->edit, "");
        showSelection(w, *sp);
        return r;
    }
    case CB_GETLBTEXT: return toList(*sp, LB_GETTEXT, wp, lp);
    case CB_GETLBTEXTLEN: return toList(*sp, LB_GETTEXTLEN, wp, lp);
    case CB_FINDSTRING: return toList(*sp, LB_FINDSTRING, wp, lp);
    case CB_FINDSTRINGEXACT: return toList(*sp, LB_FINDSTRINGEXACT, wp, lp);
    case CB_SELECTSTRING: {
        LRESULT r = toList(*sp, LB_SELECTSTRING, wp, lp);
        showSelection(w, *sp);
        return r;
    }
    case CB_GETITEMDATA: return toList(*sp, LB_GETITEMDATA, wp, lp);
    case CB_SETITEMDATA: return toList(*sp, LB_SETITEMDATA, wp, lp);
    case CB_DIR: return toList(*sp, LB_DIR, wp, lp);
    // This and the next two return CB_ERR for a drop-down list, which has no edit field.
    case CB_LIMITTEXT: return sp->edit ? SendMessage(sp->edit, EM_LIMITTEXT, wp, 0) : CB_ERR;
    case CB_GETEDITSEL: return sp->edit ? SendMessage(sp->edit, EM_GETSEL, 0, 0) : CB_ERR;
    case CB_SETEDITSEL: return sp->edit ? SendMessage(sp->edit, EM_SETSEL, 0, lp) : CB_ERR;
    case CB_SHOWDROPDOWN: drop(w, *sp, wp != 0); return TRUE;
    case CB_GETDROPPEDSTATE: return sp->dropped;
    case CB_GETDROPPEDCONTROLRECT:
        if (lp && sp->list) GetWindowRect(sp->list, (RECT *)lp);
        return CB_OKAY;
    }
    return ctl_DefProc(kCombo, w, msg, wp, lp);
}
