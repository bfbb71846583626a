// Window frames: the layout of borders, caption, menu bar and scroll bars,
// their drawing in the plain style of the period, hit tests and metrics.
#include "core_int.h"

#include <algorithm>

namespace {
// Layout and GetSystemMetrics both use these sizes, so reported metrics match what is drawn.
// CAPTION_H and MENU_H each include one row for the separator line: the strip itself is 19 pixels
// high and the line takes the twentieth.
const int CAPTION_H = 20, MENU_H = 20, SCROLL_W = 17, FRAME_W = 4;
} // namespace

// ============================================================================
// Layout
// ============================================================================

static bool has_caption(PlatWnd *w)
{
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the whole mask must match. A plain
    // non-zero test would give a caption to a window that has only a border.
    return (w->style & WS_CAPTION) == WS_CAPTION;
}

// Works inwards from win: r starts as the whole window and loses the frame, caption, menu and
// scroll bars in that order, and what remains is the client area. For a 200 by 100 window at 0,0
// with thick frame and caption, inner is 4,4,196,96, the caption covers rows 4 to 22, and the
// client is 4,24,196,96.
PlatLayout plat_layout(PlatWnd *w, RECT win)
{
    PlatLayout L;
    L.win = win;
    // An empty rectangle means the part is absent. Drawing and hit testing rely on this, since
    // PtInRect never matches an empty rectangle.
    L.caption = L.sysBox = L.minBox = L.maxBox = L.menu = L.vs = L.hs = L.corner = RECT{0, 0, 0, 0};
    if (w->iconic) {
        // A minimised window is its icon and title: no frame, no client area.
        L.inner = win;
        L.client = RECT{win.left, win.top, win.left, win.top};
        return L;
    }
    DWORD st = w->style;
    // The order matters: a captioned window has both WS_BORDER and WS_DLGFRAME set, so without a
    // thick or modal frame it falls through to the one-pixel case. Only WS_THICKFRAME sets thick,
    // which turns on the sizing codes in plat_nc_hittest.
    if (st & WS_THICKFRAME)
        L.frame = FRAME_W, L.thick = true;
    else if ((w->ex & WS_EX_DLGMODALFRAME) || ((st & WS_DLGFRAME) && !(st & WS_BORDER)))
        L.frame = FRAME_W;
    else if (st & WS_BORDER)
        L.frame = 1;
    RECT r = win;
    InflateRect(&r, -L.frame, -L.frame);
    L.inner = r;
    if (has_caption(w)) {
        L.hasCaption = true;
        L.caption = RECT{r.left, r.top, r.right, r.top + CAPTION_H - 1};
        int x0 = r.left, x1 = r.right;
        if (st & WS_SYSMENU) {
            L.sysBox = RECT{x0, r.top, x0 + CAPTION_H - 1, r.top + CAPTION_H - 1};
            x0 += CAPTION_H - 1;
        }
        // Boxes are placed from the right edge, and x1 moves only if a maximise box exists, so a
        // lone minimise box takes the outer place. With r.right at 196, the maximise box spans 177
        // to 196 and the minimise box 158 to 177.
        if (st & WS_MAXIMIZEBOX) {
            L.maxBox = RECT{x1 - CAPTION_H + 1, r.top, x1, r.top + CAPTION_H - 1};
            x1 -= CAPTION_H - 1;
        }
        if (st & WS_MINIMIZEBOX)
            L.minBox = RECT{x1 - CAPTION_H + 1, r.top, x1, r.top + CAPTION_H - 1};
        r.top += CAPTION_H;
    }
    // Child windows get no menu bar whatever their menu field holds; in Win32 that creation
    // argument carries a control id for a child.
    if (!(st & WS_CHILD) && plat_menu(w->menu)) {
        L.hasMenu = true;
        L.menu = RECT{r.left, r.top, r.right, r.top + MENU_H - 1};
        r.top += MENU_H;
    }
    bool v = w->sb[SB_VERT].shown, h = w->sb[SB_HORZ].shown;
    if (v && r.right - SCROLL_W >= r.left) {
        // With a horizontal bar also shown, the vertical one stops 17 pixels short, which leaves
        // the square for the corner.
        L.vs = RECT{r.right - SCROLL_W, r.top, r.right, r.bottom - (h ? SCROLL_W : 0)};
        r.right -= SCROLL_W;
    }
    if (h && r.bottom - SCROLL_W >= r.top) {
        L.hs = RECT{r.left, r.bottom - SCROLL_W, r.right, r.bottom};
        r.bottom -= SCROLL_W;
    }
    // Both trims have been made by now, so r's right and bottom are the inner edges of the two
    // bars. This must run before the clamps below, which may move them.
    if (v && h) L.corner = RECT{r.right, r.bottom, L.vs.right, L.hs.bottom};
    // In a window smaller than its frame and strips the edges would cross; clamping gives an empty
    // client instead of one with negative size.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    L.client = r;
    return L;
}

// ============================================================================
// Metrics
// ============================================================================

int GetSystemMetrics(int i)
{
    switch (i) {
    case SM_CXSCREEN: return PLAT_SCREEN_W;
    case SM_CYSCREEN: return PLAT_SCREEN_H;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return SCROLL_W;
    // The thumb has a fixed size, equal to the one scroll_parts uses, and does not vary with the
    // scroll range.
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return SCROLL_W;
    case SM_CYCAPTION: return CAPTION_H;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return FRAME_W;
    case SM_CXFRAME:
    case SM_CYFRAME: return FRAME_W;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    // The menu strip without its separator row, which is the height of the menu rectangle in
    // plat_layout.
    case SM_CYMENU: return MENU_H - 1;
    case SM_CXFULLSCREEN: return PLAT_SCREEN_W;
    case SM_CYFULLSCREEN: return PLAT_SCREEN_H - CAPTION_H;
    case SM_MOUSEPRESENT: return 1;
    case SM_CXMIN: return 100;
    case SM_CYMIN: return 27;
    case SM_CXSIZE:
    case SM_CYSIZE: return CAPTION_H - 1;
    case SM_CXMINTRACK: return 100;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 64;
    // Any index not listed reports zero.
    default: return 0;
    }
}

// ============================================================================
// Frame drawing
// ============================================================================

static void bevel(const RECT &r, bool pressed)
{
    // The face is filled first and the one-pixel edges go over it. The light strips stop one pixel
    // short, so the shadow owns the top right and bottom left corners.
    plat_screen_fill(r, GetSysColor(COLOR_BTNFACE));
    COLORREF hi = GetSysColor(COLOR_BTNHIGHLIGHT), sh = GetSysColor(COLOR_BTNSHADOW);
    // Swapping the two edge colours is all that makes the button look pushed in.
    if (pressed) std::swap(hi, sh);
    plat_screen_fill(RECT{r.left, r.top, r.right - 1, r.top + 1}, hi);
    plat_screen_fill(RECT{r.left, r.top, r.left + 1, r.bottom - 1}, hi);
    plat_screen_fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, sh);
    plat_screen_fill(RECT{r.right - 1, r.top, r.right, r.bottom}, sh);
}

// A small solid triangle pointing in direction d (0 up, 1 down, 2 left, 3 right).
static void arrow(const RECT &r, int d, COLORREF c)
{
    // Builds the triangle from four strips 1, 3, 5 and 7 pixels wide, with i = 0 as the tip.
    // Pointing up, the tip is on row cy - 2 and the base on row cy + 1.
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    for (int i = 0; i < 4; i++) {
        switch (d) {
        case 0: plat_screen_fill(RECT{cx - i, cy - 2 + i, cx + i + 1, cy - 1 + i}, c); break;
        case 1: plat_screen_fill(RECT{cx - i, cy + 1 - i, cx + i + 1, cy + 2 - i}, c); break;
        case 2: plat_screen_fill(RECT{cx - 2 + i, cy - i, cx - 1 + i, cy + i + 1}, c); break;
        default: plat_screen_fill(RECT{cx + 1 - i, cy - i, cx + 2 - i, cy + i + 1}, c); break;
        }
    }
}

namespace {
struct ScrollParts {
    RECT lineUp, lineDown, track, thumb;
    bool vertical;
};
// Both drawing and plat_scroll_geometry use this split, so mouse tracking sees the same parts that
// are on screen.
ScrollParts scroll_parts(const RECT &r, const PlatScroll &s, bool vertical)
{
    ScrollParts p;
    p.vertical = vertical;
    int len = vertical ? r.bottom - r.top : r.right - r.left;
    // On a short bar the buttons shrink to half its length so that they cannot overlap: a length
    // of 20 gives two buttons of 10 and an empty track.
    int btn = std::min(SCROLL_W, len / 2);
    if (vertical) {
        p.lineUp = RECT{r.left, r.top, r.right, r.top + btn};
        p.lineDown = RECT{r.left, r.bottom - btn, r.right, r.bottom};
        p.track = RECT{r.left, r.top + btn, r.right, r.bottom - btn};
    } else {
        p.lineUp = RECT{r.left, r.top, r.left + btn, r.bottom};
        p.lineDown = RECT{r.right - btn, r.top, r.right, r.bottom};
        p.track = RECT{r.left + btn, r.top, r.right - btn, r.bottom};
    }
    int tl = vertical ? p.track.bottom - p.track.top : p.track.right - p.track.left;
    p.thumb = RECT{0, 0, 0, 0};
    // The thumb stays empty when the range is empty, which also avoids dividing by zero, or when
    // the track is too short to hold it.
    if (s.max != s.min && tl >= SCROLL_W) {
        // The thumb's leading edge travels over the track length less its own size. With a track
        // of 117 and position 50 in 0 to 200, off is 50 * 100 / 200 = 25. The product is taken in
        // 64 bits so large ranges do not overflow.
        int off = (int)((long long)(s.pos - s.min) * (tl - SCROLL_W) / (s.max - s.min));
        // A position outside the range would otherwise put the thumb over a button or beyond the
        // bar.
        off = std::clamp(off, 0, tl - SCROLL_W);
        if (vertical)
            p.thumb = RECT{r.left, p.track.top + off, r.right, p.track.top + off + SCROLL_W};
        else
            p.thumb = RECT{p.track.left + off, r.top, p.track.left + off + SCROLL_W, r.bottom};
    }
    return p;
}

void draw_scrollbar(const RECT &r, const PlatScroll &s, bool vertical)
{
    // plat_draw_nonclient calls this for both bars without checking, so an absent bar ends here.
    if (IsRectEmpty(&r)) return;
    ScrollParts p = scroll_parts(r, s, vertical);
    plat_screen_fill(p.track, GetSysColor(COLOR_SCROLLBAR));
    plat_screen_frame(r, GetSysColor(COLOR_WINDOWFRAME));
    RECT a = p.lineUp, b = p.lineDown;
    bevel(a, false);
    bevel(b, false);
    plat_screen_frame(a, 0);
    plat_screen_frame(b, 0);
    arrow(a, vertical ? 0 : 2, 0);
    arrow(b, vertical ? 1 : 3, 0);
    if (!IsRectEmpty(&p.thumb)) {
        bevel(p.thumb, false);
        plat_screen_frame(p.thumb, 0);
    }
}
} // namespace

// A minimised window: its class icon with the title below it.
static void draw_icon_title(PlatWnd *w, const RECT &r)
{
    HICON icon = w->cls->wc.hIcon ? w->cls->wc.hIcon : LoadIcon(nullptr, IDI_APPLICATION);
    // The fill imitates what lies behind the icon: the workspace colour for a child window, the
    // desktop background for others.
    COLORREF bg =
        (w->style & WS_CHILD) ? GetSysColor(COLOR_APPWORKSPACE) : GetSysColor(COLOR_BACKGROUND);
    plat_screen_fill(r, bg);
    if (PlatCursor *c = plat_cursor(icon)) {
        int x0 = (r.left + r.right - c->w) / 2, y0 = r.top + 2;
        for (int y = 0; y < c->h; y++)
            for (int x = 0; x < c->w; x++) {
                // The top byte only decides whether a pixel is drawn: zero leaves the background,
                // anything else paints it solid, with no blending.
                uint32_t p = c->px[y * c->w + x];
                if (p >> 24)
                    plat_screen_fill(RECT{x0 + x, y0 + y, x0 + x + 1, y0 + y + 1},
                                     plat_cr(p & 0xFFFFFF));
            }
    }
    int tw = plat_screen_text_width(w->text.c_str(), false);
    int ty = r.bottom - plat_screen_text_height() - 1;
    RECT band{r.left, ty, r.right, r.bottom};
    bool active = plat_drawn_active(w);
    if (active) plat_screen_fill(band, GetSysColor(COLOR_ACTIVECAPTION));
    // The title is centred, but one wider than the band starts at the left edge, so its beginning
    // stays readable and the band clips the end.
    plat_screen_text(std::max(r.left + 1, (r.left + r.right - tw) / 2), ty, w->text.c_str(),
                     active ? GetSysColor(COLOR_CAPTIONTEXT) : RGB(0, 0, 0), false, &band);
}

// Paints the whole frame as if nothing covered it, then restores from the saved copy the pixels
// that should not have changed. The painting code therefore needs no clipping against other
// windows.
void plat_draw_nonclient(PlatWnd *w)
{
    if (!plat_is_visible_chain(w) || w->h == plat_desktop) return;
    PlatLayout L = plat_layout(w, plat_window_screen_rect(w));
    // Draw only where the window shows: clip against windows above it by
    // drawing into a scratch copy and putting back the visible parts.
    std::vector<RECT> vis;
    plat_visible_region(w, true, &vis);
    if (vis.empty()) return;
    PlatScreenSave saved;
    // Must come before the first drawing call, because the restore at the end can only bring back
    // what was captured here.
    saved.save(L.win);
    COLORREF frameC = GetSysColor(COLOR_WINDOWFRAME);
    bool active = plat_drawn_active(w);
    if (w->iconic) draw_icon_title(w, L.win);
    if (L.frame > 0) {
        plat_screen_frame(L.win, frameC);
        if (L.frame > 1) {
            RECT in = L.win;
            InflateRect(&in, -1, -1);
            // For a frame of 4 the rings from outside in are one dark, two in the border colour (i
            // = 1 and 2), and one dark, drawn after the loop.
            for (int i = 1; i < L.frame - 1; i++, InflateRect(&in, -1, -1))
                plat_screen_frame(in,
                                  GetSysColor(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
            plat_screen_frame(in, frameC);
        }
    }
    if (L.hasCaption) {
        RECT cap = L.caption;
        plat_screen_fill(cap, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        // This line falls on the row plat_layout reserved under the caption, so it does not cover
        // the client area or menu.
        plat_screen_fill(RECT{cap.left, cap.bottom, cap.right, cap.bottom + 1}, frameC);
        if (!IsRectEmpty(&L.sysBox)) {
            RECT b = L.sysBox;
            plat_screen_fill(b, GetSysColor(COLOR_BTNFACE));
            plat_screen_fill(RECT{b.right, b.top, b.right + 1, b.bottom}, frameC);
            int cy = (b.top + b.bottom) / 2;
            plat_screen_fill(RECT{b.left + 4, cy - 1, b.right - 3, cy + 2}, RGB(255, 255, 255));
            plat_screen_frame(RECT{b.left + 3, cy - 2, b.right - 2, cy + 3}, 0);
        }
        if (!IsRectEmpty(&L.minBox)) {
            bevel(L.minBox, false);
            plat_screen_fill(RECT{L.minBox.left - 1, L.minBox.top, L.minBox.left, L.minBox.bottom},
                             frameC);
            arrow(L.minBox, 1, 0);
        }
        if (!IsRectEmpty(&L.maxBox)) {
            bevel(L.maxBox, false);
            // This divider lies on the last column of a neighbouring minimise box, so the maximise
            // box has to be drawn second.
            plat_screen_fill(RECT{L.maxBox.left - 1, L.maxBox.top, L.maxBox.left, L.maxBox.bottom},
                             frameC);
            arrow(L.maxBox, w->zoomed ? 1 : 0, 0);
            // A maximised window shows a pair of arrows, up above down. The shift of 4 equals the
            // arrow's height, so the two touch without overlapping.
            if (w->zoomed) {
                RECT up = L.maxBox;
                OffsetRect(&up, 0, -4);
                arrow(up, 0, 0);
            }
        }
        int tw = plat_screen_text_width(w->text.c_str(), true);
        int left = IsRectEmpty(&L.sysBox) ? cap.left : L.sysBox.right + 1;
        // The title ends at the divider of the leftmost box present, or at the caption's edge if
        // there is none.
        int right = !IsRectEmpty(&L.minBox)   ? L.minBox.left - 1
                    : !IsRectEmpty(&L.maxBox) ? L.maxBox.left - 1
                                              : cap.right;
        int tx = std::max(left + 2, (left + right - tw) / 2);
        int ty = cap.top + (cap.bottom - cap.top - plat_screen_text_height()) / 2;
        RECT tclip{left, cap.top, right, cap.bottom};
        plat_screen_text(tx, ty, w->text.c_str(),
                         GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT), true,
                         &tclip);
    }
    if (L.hasMenu) {
        plat_draw_menubar(w, L.menu);
        plat_screen_fill(RECT{L.menu.left, L.menu.bottom, L.menu.right, L.menu.bottom + 1}, frameC);
    }
    draw_scrollbar(L.vs, w->sb[SB_VERT], true);
    draw_scrollbar(L.hs, w->sb[SB_HORZ], false);
    if (!IsRectEmpty(&L.corner)) plat_screen_fill(L.corner, GetSysColor(COLOR_BTNFACE));
    // Put back what lies outside the visible frame parts or inside the client.
    std::vector<RECT> keep{L.win};
    // Cutting each visible piece out of the window rectangle leaves the covered parts in keep.
    for (const RECT &v : vis)
        plat_region_subtract(keep, v);
    // The client area is restored too, even where visible, so redrawing the frame never disturbs
    // the window's contents.
    keep.push_back(L.client);
    for (const RECT &k : keep)
        saved.restore(k);
}

int plat_nc_hittest(PlatWnd *w, POINT p)
{
    RECT win = plat_window_screen_rect(w);
    if (!PtInRect(&win, p)) return HTNOWHERE;
    // The whole icon, title included, acts as a caption.
    if (w->iconic) return HTCAPTION;
    PlatLayout L = plat_layout(w, win);
    if (PtInRect(&L.client, p)) return HTCLIENT;
    if (PtInRect(&L.sysBox, p)) return HTSYSMENU;
    if (PtInRect(&L.minBox, p)) return HTMINBUTTON;
    if (PtInRect(&L.maxBox, p)) return HTMAXBUTTON;
    if (PtInRect(&L.caption, p)) return HTCAPTION;
    if (PtInRect(&L.menu, p)) return HTMENU;
    if (PtInRect(&L.vs, p)) return HTVSCROLL;
    if (PtInRect(&L.hs, p)) return HTHSCROLL;
    // The square between the bars works as a sizing grip only if the window has a thick frame.
    if (PtInRect(&L.corner, p)) return L.thick ? HTBOTTOMRIGHT : HTBORDER;
    if (!L.thick) return HTBORDER;
    // What is left is the frame and the separator rows. Comparing with inner tells which frame
    // side was hit, and two sides at once make a corner; a separator row is inside inner, so it
    // ends as HTBORDER.
    bool left = p.x < L.inner.left, right = p.x >= L.inner.right;
    bool top = p.y < L.inner.top, bottom = p.y >= L.inner.bottom;
    if (top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    return left ? HTLEFT : right ? HTRIGHT : HTBORDER;
}

// Scroll bar geometry in screen coordinates, for tracking.
bool plat_scroll_geometry(PlatWnd *w, int bar, RECT *lineUp, RECT *lineDown, RECT *track,
                          RECT *thumb)
{
    PlatLayout L = plat_layout(w, plat_window_screen_rect(w));
    RECT r = bar == SB_VERT ? L.vs : L.hs;
    // When the bar is absent the outputs are left untouched, so callers must check the result. On
    // success the thumb can still be empty, as scroll_parts explains.
    if (IsRectEmpty(&r)) return false;
    ScrollParts p = scroll_parts(r, w->sb[bar], bar == SB_VERT);
    *lineUp = p.lineUp;
    *lineDown = p.lineDown;
    *track = p.track;
    *thumb = p.thumb;
    return true;
}

// Menu bar rectangle in screen coordinates (empty when none).
RECT plat_menubar_rect(PlatWnd *w)
{
    // Computed afresh from the window's current position on each call, so the result goes stale
    // once the window moves or changes style.
    return plat_layout(w, plat_window_screen_rect(w)).menu;
}
