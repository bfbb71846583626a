// Scroll bar controls: arrows, page areas and a thumb, reported to the parent
// as WM_HSCROLL or WM_VSCROLL with the control's handle.
#include "ctl_int.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Draws a scroll bar and turns mouse and key input into WM_HSCROLL or WM_VSCROLL messages to its
// parent. It does not move the stored position itself: tell reports what was asked, and the
// position is read back through GetScrollPos. Painting, hit testing and dragging share geometry,
// so they agree on where the parts lie. A press stores its part in the window's SbState until the
// button is released, and a thumb drag keeps a position of its own there meanwhile.
enum Part { NONE, LINE_UP, PAGE_UP, THUMB, PAGE_DOWN, LINE_DOWN };

struct SbState {
    Part pressed = NONE;
    int dragPos = 0; // thumb position while it is dragged
    // Pixels from the start of the thumb to the point where it was grabbed; without it the thumb
    // would jump to the mouse on the first move.
    int grabOffset = 0;
    bool focus = false;
};

std::unordered_map<HWND, SbState> g_sb;

bool vertical(HWND w)
{
    return GetWindowLong(w, GWL_STYLE) & SBS_VERT;
}

// length to thumbLen are pixels along the bar; minPos to pos are scroll units.
struct Geometry {
    int length, arrow, thumbStart, thumbLen, minPos, maxPos, pos;
};

Geometry geometry(HWND w, int pos)
{
    RECT rc;
    GetClientRect(w, &rc);
    Geometry g{};
    bool v = vertical(w);
    g.length = v ? rc.bottom : rc.right;
    int across = v ? rc.right : rc.bottom;
    // On a short bar the arrows shrink to half its length each: 20 long and 16 across gives two of
    // 10 and no track.
    g.arrow = std::min(across, g.length / 2);
    GetScrollRange(w, SB_CTL, &g.minPos, &g.maxPos);
    g.pos = pos;
    int track = g.length - 2 * g.arrow;
    g.thumbLen = std::min(across, track);
    int span = g.maxPos - g.minPos;
    // For a bar 200 long and 16 across with range 0 to 100, position 50 gives a track of 168 and a
    // start of 16 + 152 * 50 / 100 = 92. An empty range skips the division.
    g.thumbStart = g.arrow + (span > 0 ? (track - g.thumbLen) * (pos - g.minPos) / span : 0);
    return g;
}

Part hit(HWND w, POINT p)
{
    Geometry g = geometry(w, GetScrollPos(w, SB_CTL));
    int at = vertical(w) ? p.y : p.x;
    // The parts are tested from the edges inwards and then along the bar, so each test needs only
    // one bound.
    if (at < g.arrow) return LINE_UP;
    if (at >= g.length - g.arrow) return LINE_DOWN;
    // With nothing to scroll, only the arrows respond.
    if (g.maxPos <= g.minPos) return NONE;
    if (at < g.thumbStart) return PAGE_UP;
    if (at < g.thumbStart + g.thumbLen) return THUMB;
    return PAGE_DOWN;
}

// The position goes in the low word of lParam, cut to 16 bits, and the control in the high word.
void tell(HWND w, int code, int pos)
{
    HWND parent = GetParent(w);
    if (parent)
        SendMessage(parent, vertical(w) ? WM_VSCROLL : WM_HSCROLL, (WPARAM)code,
                    MAKELPARAM((WORD)pos, ctl_Word(w)));
}

// Reverses geometry: at is the pixel where the thumb starts. In the example of a 200-pixel bar, 92
// gives 76 * 100 / 152 = 50. Position 0 is passed as the fields used here do not depend on it.
int posFromPixel(HWND w, int at)
{
    Geometry g = geometry(w, 0);
    int track = g.length - 2 * g.arrow - g.thumbLen;
    // The thumb has no room to move, and the division below would be by zero.
    if (track <= 0) return g.minPos;
    int p = g.minPos + (at - g.arrow) * (g.maxPos - g.minPos) / track;
    return std::clamp(p, g.minPos, g.maxPos);
}

// up also stands for left. The sign of d turns the triangle round: the tip lies at +d from the
// centre and the base at -d.
void drawArrow(HDC dc, RECT r, bool v, bool up, bool pushed)
{
    ctl_ButtonFrame(dc, r, pushed, false);
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    POINT t[3];
    if (v) {
        int d = up ? -2 : 2;
        t[0] = {cx - 3, cy - d};
        t[1] = {cx + 3, cy - d};
        t[2] = {cx, cy + d};
    } else {
        int d = up ? -2 : 2;
        t[0] = {cx - d, cy - 3};
        t[1] = {cx - d, cy + 3};
        t[2] = {cx + d, cy};
    }
    // Stock objects need no deleting, but the old brush and pen must still go back into the DC.
    HBRUSH ob = SelectObject(dc, (HBRUSH)GetStockObject(BLACK_BRUSH));
    HPEN op = SelectObject(dc, (HPEN)GetStockObject(BLACK_PEN));
    Polygon(dc, t, 3);
    SelectObject(dc, ob);
    SelectObject(dc, op);
}

void paint(HWND w, HDC dc)
{
    SbState &s = g_sb[w];
    RECT rc;
    GetClientRect(w, &rc);
    bool v = vertical(w);
    // During a drag the thumb follows dragPos, because the stored position may lag behind until
    // the parent sets it.
    Geometry g = geometry(w, s.pressed == THUMB ? s.dragPos : GetScrollPos(w, SB_CTL));
    ctl_FillRect(dc, rc, RGB(224, 224, 224));
    RECT a1 = v ? RECT{0, 0, rc.right, g.arrow} : RECT{0, 0, g.arrow, rc.bottom};
    RECT a2 = v ? RECT{0, rc.bottom - g.arrow, rc.right, rc.bottom}
                : RECT{rc.right - g.arrow, 0, rc.right, rc.bottom};
    drawArrow(dc, a1, v, true, s.pressed == LINE_UP);
    drawArrow(dc, a2, v, false, s.pressed == LINE_DOWN);
    if (g.maxPos > g.minPos && IsWindowEnabled(w)) {
        RECT t = v ? RECT{0, g.thumbStart, rc.right, g.thumbStart + g.thumbLen}
                   : RECT{g.thumbStart, 0, g.thumbStart + g.thumbLen, rc.bottom};
        ctl_ButtonFrame(dc, t, false, false);
        if (s.focus)
            ctl_FillRect(dc, RECT{t.left + 3, t.top + 3, t.right - 3, t.bottom - 3}, ctl_Shadow());
    }
}

bool *focusOf(HWND w)
{
    return &g_sb[w].focus;
}

const CtlClass kScrollBar = {.paint = paint, .focusFlag = focusOf};

// Covers the parts that scroll by steps; the thumb has codes of its own, sent where it is dragged
// and released.
int codeOf(Part p)
{
    switch (p) {
    case LINE_UP: return SB_LINEUP;
    case LINE_DOWN: return SB_LINEDOWN;
    case PAGE_UP: return SB_PAGEUP;
    case PAGE_DOWN: return SB_PAGEDOWN;
    default: return -1;
    }
}

} // namespace

LRESULT ctl_ScrollBarProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE: g_sb[w] = SbState{}; return 0;
    case WM_NCDESTROY: g_sb.erase(w); break;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    // A scroll bar shows no text: its text and font are a plain window's.
    case WM_SETTEXT:
    case WM_SETFONT:
    case WM_GETFONT: return DefWindowProc(w, msg, wp, lp);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SbState &s = g_sb[w];
        if (GetWindowLong(w, GWL_STYLE) & WS_TABSTOP) SetFocus(w);
        POINT p = MAKEPOINT(lp);
        s.pressed = hit(w, p);
        // Leaves before the capture, since the release handler does nothing for NONE.
        if (s.pressed == NONE) return 0;
        SetCapture(w);
        if (s.pressed == THUMB) {
            s.dragPos = GetScrollPos(w, SB_CTL);
            Geometry g = geometry(w, s.dragPos);
            // With the thumb at 92, a press at 97 stores 5; moving to 117 then asks posFromPixel
            // for 112, which gives 63.
            s.grabOffset = (vertical(w) ? p.y : p.x) - g.thumbStart;
        } else
            tell(w, codeOf(s.pressed), 0);
        InvalidateRect(w, nullptr, FALSE);
        return 0;
    }
    case WM_MOUSEMOVE: {
        SbState &s = g_sb[w];
        if (s.pressed != THUMB) return 0;
        POINT p = MAKEPOINT(lp);
        int np = posFromPixel(w, (vertical(w) ? p.y : p.x) - s.grabOffset);
        // Moves too small to change the position are not reported.
        if (np != s.dragPos) {
            s.dragPos = np;
            tell(w, SB_THUMBTRACK, np);
            InvalidateRect(w, nullptr, FALSE);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        SbState &s = g_sb[w];
        if (s.pressed == NONE) return 0;
        ReleaseCapture();
        if (s.pressed == THUMB) tell(w, SB_THUMBPOSITION, s.dragPos);
        // Cleared before SB_ENDSCROLL, so a repaint during the parent's handling already shows the
        // stored position. The final SB_THUMBPOSITION has to go out before it.
        s.pressed = NONE;
        tell(w, SB_ENDSCROLL, 0);
        InvalidateRect(w, nullptr, FALSE);
        return 0;
    }
    case WM_KEYDOWN: {
        int code = -1;
        switch (wp) {
        case VK_UP:
        case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN:
        case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return 0;
        }
        tell(w, code, 0);
        // Each key press is a complete scroll of its own, so the end is reported at once and not
        // on key up.
        tell(w, SB_ENDSCROLL, 0);
        return 0;
    }
    }
    return ctl_DefProc(kScrollBar, w, msg, wp, lp);
}
