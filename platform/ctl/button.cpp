// Button controls: push and default push buttons, check boxes (two and three
// states), radio buttons, group boxes and owner-drawn buttons.
#include "ctl_int.h"

#include <unordered_map>

namespace {

// One record per button window, created afresh by WM_CREATE and erased by WM_NCDESTROY. The window
// procedure changes it first and asks for drawing afterwards, because paint and drawItem read the
// button's appearance from here.
struct BtnState {
    // 0 clear, 1 checked, 2 indeterminate; BM_SETCHECK keeps it in this range and lets 2 through
    // only for the three-state kinds.
    int check = 0;
    bool pushed = false;   // drawn pressed
    // Set from button down to button up. It stays set while the pointer is dragged off the button,
    // when pushed turns false.
    bool tracking = false; // the mouse holds it
    bool focus = false;
};

std::unordered_map<HWND, BtnState> g_btn;

// The kind sits in the low four style bits, so flags above them, such as BS_LEFTTEXT, don't
// disturb the comparison. It is read anew each time, which lets BM_SETSTYLE change a live button's
// kind.
int kind(HWND w)
{
    return int(GetWindowLong(w, GWL_STYLE) & 0x0F);
}

bool isCheck(int k)
{
    return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE;
}
bool isRadio(int k)
{
    return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON;
}
// Owner-drawn buttons are not counted here; paint and the window procedure test for them
// separately.
bool isPush(int k)
{
    return k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON || k == BS_USERBUTTON;
}

void redraw(HWND w)
{
    InvalidateRect(w, nullptr, TRUE);
}

// Clears the other automatic radio buttons of this one's group.
void clearGroup(HWND w)
{
    // The class test comes before the kind test because another control class may use the same low
    // style bits for something else.
    for (HWND o : dlg_GroupOf(w))
        if (o != w && ctl_ClassName(o) == "button" && kind(o) == BS_AUTORADIOBUTTON)
            SendMessage(o, BM_SETCHECK, 0, 0);
}

// Carries out a completed click from mouse or Space. Automatic kinds update their own mark through
// BM_SETCHECK; the others only notify, leaving the mark to the parent. The notification goes last,
// so a parent that queries the button in its handler finds the new state.
void click(HWND w)
{
    BtnState &s = g_btn[w];
    int k = kind(w);
    if (k == BS_AUTOCHECKBOX)
        SendMessage(w, BM_SETCHECK, s.check ? 0 : 1, 0);
    else if (k == BS_AUTO3STATE)
        SendMessage(w, BM_SETCHECK, (s.check + 1) % 3, 0);
    else if (k == BS_AUTORADIOBUTTON) {
        clearGroup(w);
        SendMessage(w, BM_SETCHECK, 1, 0);
    }
    ctl_Notify(w, BN_CLICKED);
}

/* ---------------------------------------------------------------------
 * Painting
 * ------------------------------------------------------------------- */

void drawMark(HDC dc, const RECT &box, int k, int check, bool pushed)
{
    COLORREF black = RGB(0, 0, 0);
    if (isRadio(k)) {
        HBRUSH fill = CreateSolidBrush(pushed ? ctl_Face() : RGB(255, 255, 255));
        HBRUSH ob = SelectObject(dc, fill);
        HPEN op = SelectObject(dc, (HPEN)GetStockObject(BLACK_PEN));
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
        // The dot is inset 3 on each side, so a box of 12 gets a dot 6 across.
        if (check) {
            HBRUSH dot = (HBRUSH)GetStockObject(BLACK_BRUSH);
            SelectObject(dc, dot);
            Ellipse(dc, box.left + 3, box.top + 3, box.right - 3, box.bottom - 3);
        }
        // The original brush must go back before the delete, as a GDI object may not be deleted
        // while selected. The stock brush and pen need no deleting.
        SelectObject(dc, ob);
        SelectObject(dc, op);
        DeleteObject((HGDIOBJ)fill);
        return;
    }
    ctl_FillRect(dc, box, pushed ? ctl_Face() : RGB(255, 255, 255));
    ctl_FrameRect(dc, box, black);
    if (check == 1) { // a cross, as the period drew it
        // LineTo leaves out its end point, hence the uneven offsets. With a box from 0 to 12 the
        // strokes run from (1,1) to (10,10) and from (10,1) to (1,10), just filling the inside of
        // the frame.
        HPEN op = SelectObject(dc, (HPEN)GetStockObject(BLACK_PEN));
        MoveTo(dc, box.left + 1, box.top + 1);
        LineTo(dc, box.right - 1, box.bottom - 1);
        MoveTo(dc, box.right - 2, box.top + 1);
        LineTo(dc, box.left, box.bottom - 1);
        SelectObject(dc, op);
    } else if (check == 2) { // indeterminate: greyed inside
        RECT in = box;
        InflateRect(&in, -2, -2);
        ctl_FillRect(dc, in, ctl_Shadow());
    }
}

// Asks the parent of an owner-drawn button to draw it: the whole button, or
// only the change of its focus (ODA_FOCUS) or pressed state (ODA_SELECT).
void drawItem(HWND w, HDC dc, UINT action)
{
    BtnState &s = g_btn[w];
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = (UINT)GetDlgCtrlID(w);
    dis.itemAction = action;
    // The full state is sent whatever the action, so the parent can also draw the button from
    // scratch.
    dis.itemState = (s.pushed ? ODS_SELECTED : 0) | (s.focus ? ODS_FOCUS : 0) |
                    (IsWindowEnabled(w) ? 0 : ODS_DISABLED);
    dis.hwndItem = w;
    dis.hDC = dc;
    GetClientRect(w, &dis.rcItem);
    SendMessage(GetParent(w), WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
}

// Shows a change of focus or pressed state: an owner-drawn button has its
// parent draw just that change now, any other button is painted again.
void showChange(HWND w, UINT action)
{
    // Here the repaint is only queued and will show whatever the state is by then; the owner-drawn
    // path below draws at once. Either way the caller must have updated the state already.
    if (kind(w) != BS_OWNERDRAW) {
        redraw(w);
        return;
    }
    if (!IsWindowVisible(w)) return;
    HDC dc = GetDC(w);
    drawItem(w, dc, action);
    ReleaseDC(w, dc);
}

void paint(HWND w, HDC dc)
{
    BtnState &s = g_btn[w];
    RECT rc;
    GetClientRect(w, &rc);
    int k = kind(w);
    bool enabled = IsWindowEnabled(w);
    std::string text = ctl_WindowText(w);
    // The font is selected before measuring, so that tm and the text widths belong to the font the
    // text is drawn in.
    HFONT of = SelectObject(dc, ctl_Font(w));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ctl_Text(enabled));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);

    if (k == BS_OWNERDRAW) {
        drawItem(w, dc, ODA_DRAWENTIRE);
    } else if (isPush(k)) {
        bool isDefault = k == BS_DEFPUSHBUTTON;
        ctl_ButtonFrame(dc, rc, s.pushed, isDefault);
        int tw = ctl_TextWidth(dc, text, true);
        // Centres the label and shifts it one pixel right and down while pressed: a width of 100
        // and a text of 40 give x = 30, or 31 when pushed.
        int x = (rc.left + rc.right - tw) / 2 + (s.pushed ? 1 : 0);
        int y = (rc.top + rc.bottom - tm.tmHeight) / 2 + (s.pushed ? 1 : 0);
        ctl_DrawMnemonic(dc, x, y, text, true);
        if (s.focus) {
            RECT f{x - 2, y - 1, x + tw + 2, y + tm.tmHeight + 1};
            ctl_FocusRect(dc, f);
        }
    } else if (k == BS_GROUPBOX) {
        ctl_FillRect(dc, rc, ctl_Face());
        // The frame's top edge runs through the middle of the caption line; the gap filled below
        // breaks it there, with 2 pixels to spare on either side of the text.
        RECT frame{rc.left, rc.top + tm.tmHeight / 2, rc.right, rc.bottom};
        ctl_FrameRect(dc, frame, RGB(0, 0, 0));
        if (!text.empty()) {
            int tw = ctl_TextWidth(dc, text, true);
            RECT gap{rc.left + 6, rc.top, rc.left + 10 + tw, rc.top + tm.tmHeight};
            ctl_FillRect(dc, gap, ctl_Face());
            ctl_DrawMnemonic(dc, rc.left + 8, rc.top, text, true);
        }
    } else { // check boxes and radio buttons
        ctl_FillRect(dc, rc, ctl_Face());
        int size = 12;
        bool leftText = GetWindowLong(w, GWL_STYLE) & BS_LEFTTEXT;
        int by = (rc.top + rc.bottom - size) / 2;
        // With BS_LEFTTEXT the box moves to the right edge and the text starts at the left;
        // otherwise the text starts 17 pixels in, after the box of 12 and a space of 5.
        int bx = leftText ? rc.right - size : rc.left;
        RECT box{bx, by, bx + size, by + size};
        drawMark(dc, box, k, s.check, s.pushed);
        int tx = leftText ? rc.left : rc.left + size + 5;
        int ty = (rc.top + rc.bottom - tm.tmHeight) / 2;
        int tw = ctl_DrawMnemonic(dc, tx, ty, text, true);
        if (s.focus && !text.empty()) {
            RECT f{tx - 1, ty - 1, tx + tw + 1, ty + tm.tmHeight + 1};
            ctl_FocusRect(dc, f);
        }
    }
    SelectObject(dc, of);
}

// A button keeps its focus itself: an owner-drawn one draws just that change.
const CtlClass kButton = {.paint = paint};

} // namespace

/* ---------------------------------------------------------------------
 * The button window procedure
 * ------------------------------------------------------------------- */

LRESULT ctl_ButtonProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE: g_btn[w] = BtnState{}; return 0;
    case WM_NCDESTROY: g_btn.erase(w); break;
    case WM_GETDLGCODE: {
        int k = kind(w);
        if (k == BS_GROUPBOX) return DLGC_STATIC;
        if (isRadio(k)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        // Must precede the isPush test, which accepts default push buttons too.
        if (k == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (isPush(k)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        return DLGC_BUTTON;
    }
    case WM_SETFOCUS:
        g_btn[w].focus = true;
        showChange(w, ODA_FOCUS);
        return 0;
    case WM_KILLFOCUS: {
        BtnState &s = g_btn[w];
        // Losing the focus cancels a press: with pushed cleared, a later release of Space finds
        // nothing to click. The old value is kept so that ODA_SELECT is sent only if the pressed
        // look really changed.
        bool wasPushed = s.pushed;
        s.focus = false;
        s.pushed = false;
        if (wasPushed) showChange(w, ODA_SELECT);
        showChange(w, ODA_FOCUS);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        // These kinds report the double click and start no press, so the button up that follows is
        // ignored. Other kinds treat it as a second press, so quick clicks on a check box each
        // count.
        if (isRadio(kind(w)) || kind(w) == BS_OWNERDRAW) {
            ctl_Notify(w, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN: {
        if (kind(w) == BS_GROUPBOX) return 0;
        BtnState &s = g_btn[w];
        s.tracking = true;
        s.pushed = true;
        // Capture keeps mouse moves and the release coming here even when the pointer leaves the
        // button.
        SetCapture(w);
        if (GetFocus() != w) SetFocus(w);
        showChange(w, ODA_SELECT);
        return 0;
    }
    case WM_MOUSEMOVE: {
        BtnState &s = g_btn[w];
        if (!s.tracking) return 0;
        RECT rc;
        GetClientRect(w, &rc);
        bool inside = PtInRect(&rc, MAKEPOINT(lp));
        // Dragging off lifts the button and dragging back presses it again; redrawing happens only
        // when the edge is crossed.
        if (inside != s.pushed) {
            s.pushed = inside;
            showChange(w, ODA_SELECT);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        BtnState &s = g_btn[w];
        if (!s.tracking) return 0;
        s.tracking = false;
        ReleaseCapture();
        // Releasing outside the button clicks nothing, as the last move has cleared pushed. The
        // click comes last because the parent may destroy the button in its handler, which erases
        // the record s refers to.
        bool fire = s.pushed;
        s.pushed = false;
        if (fire) showChange(w, ODA_SELECT);
        if (fire) click(w);
        return 0;
    }
    case WM_KEYDOWN:
        if (wp == VK_SPACE && kind(w) != BS_GROUPBOX) {
            g_btn[w].pushed = true;
            showChange(w, ODA_SELECT);
        }
        return 0;
    case WM_KEYUP:
        if (wp == VK_SPACE && g_btn[w].pushed) {
            g_btn[w].pushed = false;
            showChange(w, ODA_SELECT);
            click(w);
        }
        return 0;
    case BM_GETCHECK: return isCheck(kind(w)) || isRadio(kind(w)) ? g_btn[w].check : 0;
    case BM_SETCHECK: {
        int k = kind(w);
        int v = (int)wp;
        // Two-state kinds turn anything above 1 into 1, so 2 becomes 1. For three-state kinds 2
        // stands, while 3 falls to 0 on the next line.
        if (k != BS_3STATE && k != BS_AUTO3STATE && v > 1) v = 1;
        if (v < 0 || v > 2) v = 0;
        if (g_btn[w].check != v) {
            g_btn[w].check = v;
            redraw(w);
        }
        return 0;
    }
    case BM_GETSTATE: {
        BtnState &s = g_btn[w];
        // The check value, at most 2, fits in the low two bits, below the pushed and focus flags.
        return s.check | (s.pushed ? BST_PUSHED : 0) | (s.focus ? BST_FOCUS : 0);
    }
    // Changes only the pressed look; no click is sent.
    case BM_SETSTATE:
        if (g_btn[w].pushed != (wp != 0)) {
            g_btn[w].pushed = wp != 0;
            showChange(w, ODA_SELECT);
        }
        return 0;
    case BM_SETSTYLE: {
        DWORD style = (DWORD)GetWindowLong(w, GWL_STYLE);
        // Replaces the four kind bits and keeps the rest of the style. The button's record is
        // untouched, so check and focus carry over to the new kind.
        SetWindowLong(w, GWL_STYLE, (LONG_PTR)((style & ~0x0FUL) | (wp & 0x0F)));
        if (LOWORD(lp)) redraw(w);
        return 0;
    }
    }
    return ctl_DefProc(kButton, w, msg, wp, lp);
}
