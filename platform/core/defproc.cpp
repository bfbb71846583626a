// Default window procedure: frame painting and hit tests, caption buttons,
// window scroll bars tracked with the mouse, the keyboard menu keys.
#include "core_int.h"

#include <algorithm>
#include <cstring>

bool plat_scroll_geometry(PlatWnd *w, int bar, RECT *lineUp, RECT *lineDown, RECT *track,
                          RECT *thumb);
bool plat_next_raw(PlatRawInput *in);

void (*plat_task_list)(HWND owner) = nullptr;

static HWND top_level(HWND h)
{
    PlatWnd *w = plat_wnd(h);
    while (w && (w->style & WS_CHILD))
        w = plat_wnd(w->parent);
    return w ? w->h : nullptr;
}

// The window Ctrl+F4 closes from h: the nearest child window (h or one
// holding it) with a system menu, whose Close item names that key; typed in
// a top-level window, its child with a system menu drawn active (the
// document window the frame shows as the current one). None past a
// top-level window.
static HWND closable_child(HWND h)
{
    PlatWnd *w = plat_wnd(h);
    for (; w && (w->style & WS_CHILD); w = plat_wnd(w->parent))
        if (w->style & WS_SYSMENU) return w->h;
    if (!w) return nullptr;
    for (HWND c : w->children)
        if (PlatWnd *k = plat_wnd(c);
            k && k->visible && k->activeCaption &&
            (k->style & (WS_CHILD | WS_SYSMENU)) == (WS_CHILD | WS_SYSMENU))
            return c;
    return nullptr;
}

// ============================================================================
// Mouse tracking in the frame
// ============================================================================

// A press in a window scroll bar: line and page steps, or the thumb dragged
// with SB_THUMBTRACK and dropped with SB_THUMBPOSITION; SB_ENDSCROLL at the end.
static void track_scroll(HWND h, int bar, POINT pt)
{
    PlatWnd *w = plat_wnd(h);
    RECT up, down, track, thumb;
    if (!w || !plat_scroll_geometry(w, bar, &up, &down, &track, &thumb)) return;
    UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    bool vert = bar == SB_VERT;
    bool drag = PtInRect(&thumb, pt);
    int code = -1;
    if (PtInRect(&up, pt))
        code = SB_LINEUP;
    else if (PtInRect(&down, pt))
        code = SB_LINEDOWN;
    else if (!drag && PtInRect(&track, pt))
        code = (vert ? pt.y < thumb.top : pt.x < thumb.left) ? SB_PAGEUP : SB_PAGEDOWN;
    if (code >= 0) SendMessage(h, msg, code, 0);
    int grab = vert ? pt.y - thumb.top : pt.x - thumb.left;
    int lo = w->sb[bar].min, hi = w->sb[bar].max, pos = w->sb[bar].pos;
    int span =
        (vert ? track.bottom - track.top : track.right - track.left) - (thumb.right - thumb.left);
    PlatRawInput in;
    while (plat_next_raw(&in)) {
        if (in.type == PlatRawInput::BUTTON && in.button == 0 && !in.down) break;
        if (drag && in.type == PlatRawInput::MOVE && span > 0) {
            int off = (vert ? in.y - track.top : in.x - track.left) - grab;
            off = std::clamp(off, 0, span);
            int np = lo + (int)((long long)off * (hi - lo) / span);
            if (np != pos) {
                pos = np;
                SendMessage(h, msg, SB_THUMBTRACK, MAKELPARAM(pos, 0));
            }
        }
    }
    if (!plat_wnd(h)) return;
    if (drag) SendMessage(h, msg, SB_THUMBPOSITION, MAKELPARAM(pos, 0));
    SendMessage(h, msg, SB_ENDSCROLL, 0);
}

// Paints what a move or resize uncovered and shows it, inside a loop that
// does not return to the program's message loop.
static void repaint_now()
{
    MSG m;
    while (plat_next_paint(nullptr, &m))
        DispatchMessage(&m);
    plat_present();
}

// A press on the caption moves the window with the mouse.
static void track_move(HWND h, POINT pt)
{
    PlatWnd *w = plat_wnd(h);
    if (!w || w->zoomed) return;
    RECT start = w->rc;
    PlatRawInput in;
    while (plat_next_raw(&in)) {
        if (in.type == PlatRawInput::BUTTON && in.button == 0 && !in.down) break;
        if (in.type == PlatRawInput::MOVE && plat_wnd(h)) {
            MoveWindow(h, start.left + in.x - pt.x, start.top + in.y - pt.y,
                       start.right - start.left, start.bottom - start.top, TRUE);
            repaint_now();
        }
    }
}

// A press on a sizing border moves the edges it names with the mouse.
static void track_size(HWND h, int hit, POINT pt)
{
    PlatWnd *w = plat_wnd(h);
    if (!w || w->zoomed || w->iconic) return;
    RECT start = w->rc;
    bool left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
    bool right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT;
    bool top = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
    bool bottom = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
    int minW = GetSystemMetrics(SM_CXMINTRACK), minH = GetSystemMetrics(SM_CYMINTRACK);
    PlatRawInput in;
    while (plat_next_raw(&in)) {
        if (in.type == PlatRawInput::BUTTON && in.button == 0 && !in.down) break;
        if (in.type != PlatRawInput::MOVE || !plat_wnd(h)) continue;
        RECT r = start;
        int dx = in.x - pt.x, dy = in.y - pt.y;
        if (left) r.left = std::min(start.left + dx, start.right - minW);
        if (right) r.right = std::max(start.right + dx, start.left + minW);
        if (top) r.top = std::min(start.top + dy, start.bottom - minH);
        if (bottom) r.bottom = std::max(start.bottom + dy, start.top + minH);
        MoveWindow(h, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        repaint_now();
    }
}

// Move and Size from the system menu: the arrow keys move the window (for
// Size the first arrow picks the edge, later ones move it) eight pixels a
// step and mouse moves carry it along; Enter or a click keeps the new place,
// Escape puts the window back.
static void key_move_size(HWND h, bool sizing)
{
    PlatWnd *w = plat_wnd(h);
    if (!w || w->zoomed || (sizing && (w->iconic || !(w->style & WS_THICKFRAME)))) return;
    const RECT start = w->rc;
    RECT r = start;
    int ex = 0, ey = 0; // Size: the edges moved, -1 left or top, 1 right or bottom
    int minW = GetSystemMetrics(SM_CXMINTRACK), minH = GetSystemMetrics(SM_CYMINTRACK);
    POINT last = plat_cursor_pos;
    auto shift = [&](int dx, int dy) {
        if (!sizing) {
            OffsetRect(&r, dx, dy);
        } else {
            if (ex < 0) r.left = std::min(r.left + dx, r.right - minW);
            if (ex > 0) r.right = std::max(r.right + dx, r.left + minW);
            if (ey < 0) r.top = std::min(r.top + dy, r.bottom - minH);
            if (ey > 0) r.bottom = std::max(r.bottom + dy, r.top + minH);
        }
        MoveWindow(h, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        repaint_now();
    };
    PlatRawInput in;
    while (plat_next_raw(&in) && plat_wnd(h)) {
        if (in.type == PlatRawInput::BUTTON) {
            if (!in.down) return;
            continue;
        }
        if (in.type == PlatRawInput::MOVE) {
            shift(in.x - last.x, in.y - last.y);
            last = POINT{in.x, in.y};
            continue;
        }
        if (!in.down) continue;
        int dx = 0, dy = 0;
        switch (in.vk) {
        case VK_LEFT: dx = -8; break;
        case VK_RIGHT: dx = 8; break;
        case VK_UP: dy = -8; break;
        case VK_DOWN: dy = 8; break;
        case VK_RETURN: return;
        case VK_ESCAPE:
            MoveWindow(h, start.left, start.top, start.right - start.left, start.bottom - start.top,
                       TRUE);
            return;
        default: continue;
        }
        if (sizing && dx && !ex) {
            ex = dx < 0 ? -1 : 1;
            continue;
        }
        if (sizing && dy && !ey) {
            ey = dy < 0 ? -1 : 1;
            continue;
        }
        shift(dx, dy);
    }
}

// The system menu below the window's menu box; opened by a click (byClick),
// a second click on the box closes the window, as a double click there does.
static void system_menu(HWND h, bool byClick)
{
    PlatWnd *w = plat_wnd(h);
    if (!w || !(w->style & WS_SYSMENU)) return;
    GetSystemMenu(h, FALSE);
    plat_sysmenu_states(w);
    RECT r = plat_window_screen_rect(w);
    int frame = (w->style & WS_THICKFRAME) ? 4 : 1;
    RECT box = plat_layout(w, r).sysBox;
    int id = plat_track_popup(GetSystemMenu(h, FALSE), r.left + frame, r.top + frame + 19, h, true,
                              byClick ? &box : nullptr, GetMessageTime());
    if (id && plat_wnd(h)) SendMessage(h, WM_SYSCOMMAND, id, 0);
}

// The windows inside one parent show one active caption at a time, as the
// windows of a document area do: the one drawn active last.
static void inactive_siblings(PlatWnd *w)
{
    HWND self = w->h;
    PlatWnd *parent = plat_wnd(w->parent);
    if (!parent) return;
    std::vector<HWND> siblings = parent->children;
    for (HWND s : siblings) {
        PlatWnd *sw = plat_wnd(s);
        if (s != self && sw && sw->activeCaption) SendMessage(s, WM_NCACTIVATE, FALSE, 0);
    }
}

// ============================================================================
// The default procedure
// ============================================================================

namespace {
bool altAlone = false;
// The key presses counted when Alt or F10 went down here. Alt alone, or
// F10, opens the menu bar on its release only when no key was pressed in
// between: an accelerator such as Alt+1 or F10 takes its key from the queue
// before this procedure sees it, and must not open the menu as well.
unsigned altDownAt, f10DownAt;
bool f10Down = false;
} // namespace

LRESULT DefWindowProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    PlatWnd *w = plat_wnd(h);
    if (!w) return 0;
    switch (m) {
    case WM_NCCREATE: return TRUE;
    // A list box that reports its keys does its own work unless told otherwise.
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: return -1;
    case WM_NCHITTEST: return plat_nc_hittest(w, MAKEPOINT(lp));
    case WM_NCPAINT: plat_draw_nonclient(w); return 0;
    case WM_NCACTIVATE:
        w->activeCaption = wp != 0;
        plat_draw_nonclient(w);
        if (wp && (w->style & WS_CHILD)) inactive_siblings(w);
        return TRUE;
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE && !w->iconic && !IsChild(h, plat_focus)) SetFocus(h);
        return 0;
    case WM_SETTEXT:
        w->text = lp ? (const char *)lp : "";
        if (w->visible) plat_draw_nonclient(w);
        return TRUE;
    case WM_GETTEXT: {
        if (!lp || wp == 0) return 0;
        size_t n = std::min(w->text.size(), (size_t)wp - 1);
        memcpy((char *)lp, w->text.data(), n);
        ((char *)lp)[n] = 0;
        return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH: return (LRESULT)w->text.size();
    case WM_CLOSE: DestroyWindow(h); return 0;
    case WM_ERASEBKGND: {
        HBRUSH b = w->cls->wc.hbrBackground;
        if (!b || !wp) return 0;
        RECT r;
        GetClientRect(h, &r);
        HDC dc = (HDC)wp;
        PlatDC *d = plat_dc(dc);
        if (!d) return 0;
        PlatDcState saved = d->s;
        d->s.mapMode = MM_TEXT;
        d->s.wOrg = d->s.vOrg = POINT{0, 0};
        d->s.wExt = d->s.vExt = POINT{1, 1};
        FillRect(dc, &r, b);
        d->s = saved;
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_SETCURSOR: {
        if ((w->style & WS_CHILD) && SendMessage(w->parent, WM_SETCURSOR, wp, lp)) return TRUE;
        if ((w = plat_wnd(h)) && (short)LOWORD(lp) == HTCLIENT && w->cls->wc.hCursor) {
            SetCursor(w->cls->wc.hCursor);
            return TRUE;
        }
        if ((short)LOWORD(lp) != HTCLIENT) SetCursor(LoadCursor(nullptr, IDC_ARROW));
        return FALSE;
    }
    case WM_MOUSEACTIVATE: return 1;
    case WM_NCLBUTTONDOWN: {
        POINT pt = MAKEPOINT(lp);
        switch (wp) {
        case HTMENU: plat_track_menubar(h, plat_menubar_item_at(w, pt), false, 0); break;
        case HTSYSMENU: system_menu(h, true); break;
        case HTVSCROLL: track_scroll(h, SB_VERT, pt); break;
        case HTHSCROLL: track_scroll(h, SB_HORZ, pt); break;
        case HTMINBUTTON: SendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, lp); break;
        case HTMAXBUTTON:
            SendMessage(h, WM_SYSCOMMAND, w->zoomed ? SC_RESTORE : SC_MAXIMIZE, lp);
            break;
        case HTCAPTION:
            if (w->style & WS_CHILD) BringWindowToTop(h);
            track_move(h, pt);
            break;
        case HTLEFT:
        case HTRIGHT:
        case HTTOP:
        case HTBOTTOM:
        case HTTOPLEFT:
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
        case HTBOTTOMRIGHT: track_size(h, (int)wp, pt); break;
        default: break;
        }
        return 0;
    }
    case WM_NCLBUTTONDBLCLK:
        if (wp == HTCAPTION && w->iconic)
            SendMessage(h, WM_SYSCOMMAND, SC_RESTORE, lp);
        else if (wp == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
            SendMessage(h, WM_SYSCOMMAND, w->zoomed ? SC_RESTORE : SC_MAXIMIZE, lp);
        else if (wp == HTSYSMENU)
            SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, lp);
        return 0;
    case WM_SYSCOMMAND:
        switch (wp & 0xFFF0) {
        case SC_CLOSE: SendMessage(h, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(h, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(h, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(h, SW_RESTORE); break;
        case SC_MOVE: key_move_size(h, false); break;
        case SC_SIZE: key_move_size(h, true); break;
        case SC_TASKLIST:
            if (plat_task_list) plat_task_list(top_level(h));
            break;
        case SC_KEYMENU:
            if ((char)lp == ' ')
                system_menu(h, false);
            else
                plat_track_menubar(h, -1, true, (char)lp);
            break;
        default: break;
        }
        return 0;
    case WM_SYSKEYDOWN:
        if (wp == VK_MENU) {
            altAlone = true;
            altDownAt = plat_key_downs;
        } else {
            altAlone = false;
            if (wp == VK_F10) {
                f10Down = true;
                f10DownAt = plat_key_downs;
            }
            if (wp == VK_F4 && (lp & (1 << 29)))
                SendMessage(top_level(h), WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_KEYDOWN:
        altAlone = false;
        if (wp == VK_F4 && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0)
            if (HWND child = closable_child(h)) SendMessage(child, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSKEYUP: {
        bool menu = (wp == VK_MENU && altAlone && plat_key_downs == altDownAt) ||
                    (wp == VK_F10 && f10Down && plat_key_downs == f10DownAt);
        if (wp == VK_F10) f10Down = false;
        if (menu) {
            altAlone = false;
            SendMessage(top_level(h), WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    }
    case WM_SYSCHAR:
        altAlone = false;
        if (lp & (1 << 29))
            SendMessage(top_level(h), WM_SYSCOMMAND, SC_KEYMENU, (LPARAM)wp);
        else
            MessageBeep(0);
        return 0;
    case WM_PLAT_CHARREFUSED: plat_char_refused(h, (uint32_t)wp); return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_SETFONT: w->font = (HFONT)wp; return 0;
    case WM_GETFONT: return (LRESULT)w->font;
    default: return 0;
    }
}
