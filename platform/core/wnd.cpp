// Windows: classes, creation and destruction, geometry, z-order, visibility,
// focus, activation, window words, invalidation and painting.
#include "core_int.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

// Keeps a tree of windows under a full-screen desktop window and offers the classic window calls
// on it. A window is reached through its handle, and its parent's children list doubles as the
// z-order, front first. Rectangles are stored relative to the parent's client area and turned into
// screen coordinates on demand. Changes only mark update areas and frame flags, which
// plat_next_paint and UpdateWindow later turn into paint messages. A message may run a procedure
// that destroys windows, so handles are often looked up again after sending. plat_wnd_init must
// make the desktop before other windows are created.
HWND plat_desktop = nullptr;
// Raised after changes to geometry, z-order, visibility or style, so that something worked out
// from an earlier layout can be told from a current one.
unsigned plat_layout_gen = 0;
// Handles rather than pointers, each null when no window has the role. free_tree clears those that
// name the window it frees.
HWND plat_focus = nullptr, plat_active = nullptr, plat_capture = nullptr;

namespace {
// Held by pointer because windows keep a PlatClass pointer: the classes themselves must not move
// when the vector grows.
std::vector<std::unique_ptr<PlatClass>> classes;
// Kept out of the list above, so find_class never returns it and programs can neither create
// windows of it nor unregister it.
PlatClass desktopClass;
const int ICON_SLOT_W = 76, ICON_SLOT_H = 64; // places of minimised windows
} // namespace

// Null means the handle names no window. Callers depend on this to notice that a window was
// destroyed while a message was being handled.
PlatWnd *plat_wnd(HWND h)
{
    return (PlatWnd *)plat_handle_get((UINT_PTR)h, PK_WINDOW);
}

// ============================================================================
// Classes
// ============================================================================

// Name of a class: its text, or "#n" for a numbered one.
static std::string class_key(LPCSTR name)
{
    // A small integer passed in place of a pointer must not be read as text: the number 5 gives
    // the name "#5". Null counts as such an integer too, so callers test for it first.
    if (!IS_INTRESOURCE(name)) return name;
    char buf[16];
    snprintf(buf, sizeof buf, "#%u", (unsigned)(UINT_PTR)name);
    return buf;
}

// Compares without regard to case. As numbers are turned into text first, the number 5 and the
// string "#5" find the same class.
static PlatClass *find_class(LPCSTR cls)
{
    if (!cls) return nullptr;
    std::string key = class_key(cls);
    const char *name = key.c_str();
    for (auto &c : classes)
        if (!strcasecmp(c->name.c_str(), name)) return c.get();
    return nullptr;
}

// Takes its own copy of the names, so the caller's strings may go away afterwards. Returns 0 for a
// missing name or procedure and for a name already registered.
ATOM RegisterClass(const WNDCLASS *wc)
{
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
    if (find_class(wc->lpszClassName)) return 0;
    auto c = std::make_unique<PlatClass>();
    c->wc = *wc;
    c->name = class_key(wc->lpszClassName);
    // This pointer belongs to the caller and may not outlive the call. GetClassInfo fills it in
    // again from the stored name.
    c->wc.lpszClassName = nullptr;
    if (wc->lpszMenuName) {
        if (IS_INTRESOURCE(wc->lpszMenuName))
            c->menuId = (UINT_PTR)wc->lpszMenuName;
        else
            c->menuName = wc->lpszMenuName;
    }
    c->wc.lpszMenuName = nullptr;
    // Eight spare bytes follow the declared size, and a negative size counts as zero: cbClsExtra
    // of 4 gives 12 zeroed bytes.
    c->extra.assign(std::max(0, wc->cbClsExtra) + 8, 0);
    classes.push_back(std::move(c));
    // The class is already in the list here, so the first one registered gets 0xC001.
    return (ATOM)(0xC000 + classes.size());
}

// Refuses while a window of the class exists, because that window's cls pointer would be left
// dangling.
BOOL UnregisterClass(LPCSTR name, HINSTANCE)
{
    PlatClass *c = find_class(name);
    if (!c) return FALSE;
    // Tries every handle value up to the 16-bit limit. The counter is wider than 16 bits,
    // otherwise it would wrap after 0xFFFF and the loop would not end.
    for (unsigned v = PLAT_HANDLE_FIRST; v <= 0xFFFF; v++) {
        PlatWnd *w = (PlatWnd *)plat_handle_get(v, PK_WINDOW);
        if (w && w->cls == c) return FALSE;
    }
    classes.erase(
        std::remove_if(classes.begin(), classes.end(), [&](auto &p) { return p.get() == c; }),
        classes.end());
    return TRUE;
}

// The strings handed back point into the class itself and hold only until it is unregistered.
BOOL GetClassInfo(HINSTANCE, LPCSTR name, WNDCLASS *wc)
{
    PlatClass *c = find_class(name);
    if (!c || !wc) return FALSE;
    *wc = c->wc;
    wc->lpszClassName = c->name.c_str();
    // A text menu name comes before a number. With neither, menuId is expected to be zero and the
    // result is a null name.
    wc->lpszMenuName = c->menuName.empty() ? MAKEINTRESOURCE(c->menuId) : c->menuName.c_str();
    return TRUE;
}

// ============================================================================
// Geometry
// ============================================================================

RECT plat_client_screen_rect(PlatWnd *w)
{
    // The desktop has no frame and no parent, so its client area is the screen. This also ends the
    // recursion between this function and plat_window_screen_rect.
    if (w->h == plat_desktop) return RECT{0, 0, PLAT_SCREEN_W, PLAT_SCREEN_H};
    return plat_layout(w, plat_window_screen_rect(w)).client;
}

// Adds the origin of the parent's client area, which is itself found by climbing to the desktop. A
// child at (10, 10) in a client area that starts at (100, 120) on the screen gives (110, 130).
RECT plat_window_screen_rect(PlatWnd *w)
{
    RECT r = w->rc;
    if (PlatWnd *p = plat_wnd(w->parent)) {
        RECT pc = plat_client_screen_rect(p);
        OffsetRect(&r, pc.left, pc.top);
    }
    return r;
}

// The client area measured from the window's own top left corner, frame included, as needed when
// drawing in window coordinates.
RECT plat_client_in_window(PlatWnd *w)
{
    RECT win = plat_window_screen_rect(w), c = plat_client_screen_rect(w);
    OffsetRect(&c, -win.left, -win.top);
    return c;
}

// ============================================================================
// Visibility and regions
// ============================================================================

// Shown, with every ancestor shown and none of them minimised (a minimised
// window itself shows as its icon).
bool plat_is_visible_chain(PlatWnd *w)
{
    // The test p != w lets the window itself be minimised while a minimised ancestor hides it.
    for (PlatWnd *p = w; p; p = plat_wnd(p->parent))
        if (!p->visible || (p != w && p->iconic)) return false;
    return true;
}

// Gives the parts of the window that show, as rectangles in screen coordinates. It starts with one
// rectangle, cuts it to the screen and to each ancestor's client area, then takes away what lies
// in front. With whole set, the frame is included.
void plat_visible_region(PlatWnd *w, bool whole, std::vector<RECT> *out)
{
    // Cleared before the early returns, so a hidden or wholly clipped window yields an empty list
    // instead of the caller's old contents.
    out->clear();
    if (!plat_is_visible_chain(w)) return;
    RECT r = whole ? plat_window_screen_rect(w) : plat_client_screen_rect(w);
    RECT scr{0, 0, PLAT_SCREEN_W, PLAT_SCREEN_H};
    if (!IntersectRect(&r, &r, &scr)) return;
    for (PlatWnd *p = plat_wnd(w->parent); p; p = plat_wnd(p->parent)) {
        RECT pc = plat_client_screen_rect(p);
        if (!IntersectRect(&r, &r, &pc)) return;
    }
    out->push_back(r);
    // Client drawing passes over the children unless the style forbids it, but for the whole
    // window they are cut out regardless of style.
    if ((w->style & WS_CLIPCHILDREN) || whole) {
        for (HWND ch : w->children) {
            PlatWnd *c = plat_wnd(ch);
            if (c && c->visible) plat_region_subtract(*out, plat_window_screen_rect(c));
        }
    }
    // Siblings above, at every level up to the top-level window.
    for (PlatWnd *cur = w; cur && cur->parent; cur = plat_wnd(cur->parent)) {
        PlatWnd *p = plat_wnd(cur->parent);
        if (!p) break;
        for (HWND sib : p->children) {
            // The list runs front to back, so the walk stops at the window itself: with children
            // A, B, C, the region of B loses A but not C. The outer loop then does the same for
            // the parent among its own siblings.
            if (sib == cur->h) break;
            PlatWnd *s = plat_wnd(sib);
            if (s && s->visible) plat_region_subtract(*out, plat_window_screen_rect(s));
        }
    }
}

// Goes down from the desktop, taking the frontmost visible child that holds the point, until no
// child does. The desktop itself is the answer when no window is hit.
HWND plat_window_at(POINT pt)
{
    PlatWnd *cur = plat_wnd(plat_desktop);
    for (;;) {
        PlatWnd *hit = nullptr;
        RECT cl = plat_client_screen_rect(cur);
        // Children show only inside the client area, so a point on the frame belongs to this
        // window. The desktop is exempt, which lets a point off the screen still get an answer.
        if (cur->h != plat_desktop && !PtInRect(&cl, pt)) break;
        for (HWND ch : cur->children) {
            PlatWnd *c = plat_wnd(ch);
            if (!c || !c->visible) continue;
            RECT r = plat_window_screen_rect(c);
            if (PtInRect(&r, pt)) {
                hit = c;
                break;
            }
        }
        if (!hit) break;
        cur = hit;
        // A minimised window shows only its icon, so its children cannot be hit.
        if (cur->iconic) break;
    }
    return cur->h;
}

// ============================================================================
// Invalidation
// ============================================================================

static void mark_all_dirty(PlatWnd *w)
{
    // Hidden windows are marked as well. find_paint passes over them, so the marks wait until the
    // window is shown.
    RECT c = plat_client_screen_rect(w);
    w->upd = RECT{0, 0, c.right - c.left, c.bottom - c.top};
    w->updErase = true;
    w->ncDirty = true;
    for (HWND ch : w->children)
        if (PlatWnd *c2 = plat_wnd(ch)) mark_all_dirty(c2);
}

// Takes r in client coordinates of w and cuts it to the client area; an empty result marks
// nothing, not even the erase flag.
static void invalidate_client(PlatWnd *w, RECT r, bool erase)
{
    RECT c = plat_client_screen_rect(w);
    RECT local{0, 0, c.right - c.left, c.bottom - c.top};
    if (!IntersectRect(&r, &r, &local)) return;
    // The update area is one rectangle, so two distant marks grow it to the box around both.
    UnionRect(&w->upd, &w->upd, &r);
    if (erase) w->updErase = true;
    // Without this style the parent's drawing runs over its children, so they have to be painted
    // again after it.
    if (!(w->style & WS_CLIPCHILDREN)) {
        for (HWND ch : w->children) {
            PlatWnd *k = plat_wnd(ch);
            if (!k || !k->visible) continue;
            RECT kr = plat_client_screen_rect(k);
            RECT sr = r;
            // From the parent's client coordinates to the child's: with client areas starting at
            // 100 and 110 on the screen, a left edge of 30 becomes 20.
            OffsetRect(&sr, c.left - kr.left, c.top - kr.top);
            invalidate_client(k, sr, erase);
            // The child's frame lies outside its client area, so it is tested separately against
            // the whole window rectangle.
            RECT kw = plat_window_screen_rect(k), rs = r;
            OffsetRect(&rs, c.left, c.top);
            if (IntersectRect(&rs, &rs, &kw)) k->ncDirty = true;
        }
    }
}

// Takes r in screen coordinates and marks every shown window it touches, whether or not another
// window covers that part. Cutting to what really shows is left to the drawing.
static void invalidate_screen(PlatWnd *w, const RECT &r)
{
    if (!w->visible) return;
    RECT win = plat_window_screen_rect(w), i;
    if (w->h != plat_desktop && !IntersectRect(&i, &win, &r)) return;
    // An icon is drawn as part of the frame and has no client area to update, so the children are
    // left alone too.
    if (w->iconic) {
        w->ncDirty = true;
        return;
    }
    RECT c = plat_client_screen_rect(w);
    RECT cr;
    if (IntersectRect(&cr, &c, &r)) {
        OffsetRect(&cr, -c.left, -c.top);
        UnionRect(&w->upd, &w->upd, &cr);
        w->updErase = true;
    }
    // The frame is touched only if r reaches beyond the client area on some side. A rectangle
    // wholly inside leaves the frame as it is.
    if (w->h != plat_desktop &&
        !(r.left >= c.left && r.right <= c.right && r.top >= c.top && r.bottom <= c.bottom))
        w->ncDirty = true;
    for (HWND ch : w->children)
        if (PlatWnd *k = plat_wnd(ch)) invalidate_screen(k, r);
}

// Used after a window was moved, hidden or reordered, hence the new layout number along with the
// marks.
void plat_invalidate_screen_rect(const RECT &r)
{
    plat_layout_gen++;
    if (PlatWnd *d = plat_wnd(plat_desktop)) invalidate_screen(d, r);
}

BOOL InvalidateRect(HWND hwnd, LPCRECT rc, BOOL erase)
{
    // A null handle stands for all windows: the whole screen is marked, frames included.
    if (!hwnd) {
        plat_invalidate_screen_rect(RECT{0, 0, PLAT_SCREEN_W, PLAT_SCREEN_H});
        return TRUE;
    }
    PlatWnd *w = plat_wnd(hwnd);
    if (!w) return FALSE;
    // Larger than a client area can be; invalidate_client cuts it to the real size.
    RECT all{-0x4000000, -0x4000000, 0x4000000, 0x4000000};
    invalidate_client(w, rc ? *rc : all, erase != 0);
    return TRUE;
}

// Takes an area off the update area so that no WM_PAINT is sent for it; a null rectangle takes off
// everything.
BOOL ValidateRect(HWND hwnd, LPCRECT rc)
{
    PlatWnd *w = plat_wnd(hwnd);
    if (!w) return FALSE;
    if (!rc) {
        w->upd = RECT{0, 0, 0, 0};
        w->updErase = false;
        return TRUE;
    }
    // The update area is kept as a rectangle: what stays of it is the
    // bounding box of the part outside rc.
    std::vector<RECT> rest{w->upd};
    // From (0,0,100,100), taking off (0,0,100,40) leaves (0,40,100,100). Taking off (20,20,80,80)
    // leaves a ring whose bounding box is the old rectangle, so nothing is gained.
    plat_region_subtract(rest, *rc);
    RECT b{0, 0, 0, 0};
    for (const RECT &r : rest)
        UnionRect(&b, &b, &r);
    w->upd = b;
    // A pending erase is still owed for the part that remains, so the flag goes only when nothing
    // is left.
    if (IsRectEmpty(&b)) w->updErase = false;
    return TRUE;
}

// Only reports: the update area stays pending. The result tells whether there is one, even when rc
// is null.
BOOL GetUpdateRect(HWND hwnd, LPRECT rc, BOOL erase)
{
    PlatWnd *w = plat_wnd(hwnd);
    if (!w) return FALSE;
    if (rc) *rc = IsRectEmpty(&w->upd) ? RECT{0, 0, 0, 0} : w->upd;
    return !IsRectEmpty(&w->upd);
}

// ============================================================================
// Painting
// ============================================================================

static PlatWnd *find_paint(PlatWnd *w, HWND filter, bool inFilter)
{
    // Finds the next window to paint, a parent before its children and the children from back to
    // front, so that what lies in front is drawn later. Hidden windows end the search of their
    // branch.
    if (!w || !w->visible) return nullptr;
    // Once the filter window is met on the way down, everything below it qualifies. A null filter
    // accepts all windows.
    inFilter = inFilter || !filter || w->h == filter;
    if (w->iconic) {
        w->upd = RECT{0, 0, 0, 0}; // the icon is drawn with the frame
        return inFilter && w->ncDirty ? w : nullptr;
    }
    if (inFilter && (w->ncDirty || !IsRectEmpty(&w->upd))) return w;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (PlatWnd *f = find_paint(plat_wnd(*it), filter, inFilter)) return f;
    return nullptr;
}

bool plat_paint_pending()
{
    return find_paint(plat_wnd(plat_desktop), nullptr, true) != nullptr;
}

// Returns the next WM_PAINT to deliver, doing frames and the desktop itself along the way. The
// window's update area is not cleared here, so the same window comes up again until BeginPaint or
// ValidateRect clears it.
bool plat_next_paint(HWND filter, MSG *msg)
{
    for (;;) {
        PlatWnd *w = find_paint(plat_wnd(plat_desktop), filter, false);
        if (!w) return false;
        if (w->ncDirty) {
            // Cleared before the message: otherwise this loop would find the same window for ever,
            // and a mark made by the handler would be lost.
            w->ncDirty = false;
            if (w->h == plat_desktop) continue;
            HWND h = w->h;
            SendMessage(h, WM_NCPAINT, 0, 0);
            // The search starts again from the desktop, as the handler may have destroyed or
            // reordered windows.
            continue;
        }
        if (w->h == plat_desktop) {
            // The desktop paints itself.
            RECT r = w->upd;
            w->upd = RECT{0, 0, 0, 0};
            std::vector<RECT> vis;
            // The desktop has WS_CLIPCHILDREN, so the region leaves out the visible top-level
            // windows and the fill does not run over them.
            plat_visible_region(w, false, &vis);
            uint32_t bg = plat_map_colour(GetSysColor(COLOR_BACKGROUND));
            // The loops below write to the screen memory directly, so pixels kept aside by a
            // scroll have to be back in place first.
            plat_screen_settle();
            for (RECT v : vis) {
                RECT i;
                if (!IntersectRect(&i, &v, &r)) continue;
                for (int y = i.top; y < i.bottom; y++)
                    std::fill(plat_screen + y * PLAT_SCREEN_W + i.left,
                              plat_screen + y * PLAT_SCREEN_W + i.right, bg);
            }
            continue;
        }
        *msg = MSG{w->h, WM_PAINT, 0, 0, plat_now(), plat_cursor_pos};
        return true;
    }
}

// Takes over the update area and hands out a DC clipped to it. Whatever is marked while the
// program paints counts towards the next WM_PAINT.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
    PlatWnd *w = plat_wnd(hwnd);
    if (!w || !ps) return nullptr;
    *ps = PAINTSTRUCT{};
    RECT c = plat_client_screen_rect(w);
    RECT upd = w->upd;
    // An empty rectangle may still hold coordinates, such as (5,5,5,9); the program is given plain
    // zeros instead.
    if (IsRectEmpty(&upd)) upd = RECT{0, 0, 0, 0};
    bool erase = w->updErase;
    // Cleared before any message goes out, so an invalidation made by the handlers below is kept.
    w->upd = RECT{0, 0, 0, 0};
    w->updErase = false;
    // A frame still waiting is drawn before the client area, the same order as in plat_next_paint.
    if (w->ncDirty) {
        w->ncDirty = false;
        SendMessage(hwnd, WM_NCPAINT, 0, 0);
    }
    HDC hdc = GetDC(hwnd);
    PlatDC *dc = plat_dc(hdc);
    if (!dc) return nullptr;
    dc->fromPaint = true;
    // Keeps drawing inside the update area, in client coordinates, even if the program draws its
    // whole window.
    dc->hasPaintClip = true;
    dc->paintClip = upd;
    (void)c;
    ps->hdc = hdc;
    ps->rcPaint = upd;
    ps->fErase = TRUE;
    // The handler returns nonzero if it erased the background. fErase then becomes FALSE; TRUE
    // tells the program that the erasing is left to it.
    if (erase && !IsRectEmpty(&upd))
        ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, (WPARAM)hdc, 0) ? FALSE : TRUE;
    else
        ps->fErase = FALSE;
    return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT *ps)
{
    if (!ps) return FALSE;
    // Only the DC is given back here; the update area was already taken by BeginPaint.
    ReleaseDC(hwnd, ps->hdc);
    plat_present_soon();
    return TRUE;
}

// Paints a window and everything below it at once, in the same order as find_paint but by sending
// the messages directly.
static void update_tree(PlatWnd *w)
{
    if (!w || !w->visible) return;
    if (w->iconic) {
        if (w->ncDirty) {
            w->ncDirty = false;
            SendMessage(w->h, WM_NCPAINT, 0, 0);
        }
        return;
    }
    HWND h = w->h;
    if (w->ncDirty) {
        w->ncDirty = false;
        SendMessage(h, WM_NCPAINT, 0, 0);
    }
    // The frame handler may have destroyed the window, so the pointer is fetched anew before its
    // update area is read.
    if ((w = plat_wnd(h)) && !IsRectEmpty(&w->upd)) SendMessage(h, WM_PAINT, 0, 0);
    if (!(w = plat_wnd(h))) return;
    // A copy of the list, back to front, because the handlers may add, remove or reorder children.
    // Those destroyed meanwhile look up as null and are skipped.
    std::vector<HWND> kids(w->children.rbegin(), w->children.rend());
    for (HWND k : kids)
        update_tree(plat_wnd(k));
}

void UpdateWindow(HWND hwnd)
{
    PlatWnd *w = plat_wnd(hwnd);
    if (!w) return;
    // Whatever lies under the window and needs paint is done first.
    MSG m;
    PlatWnd *d = plat_wnd(plat_desktop);
    // Fills the desktop and draws waiting frames. The message it may return is dropped without
    // harm: that window keeps its update area and is found again later.
    if (d && (!IsRectEmpty(&d->upd))) plat_next_paint(plat_desktop, &m);
    update_tree(w);
    plat_present_soon();
}

// ============================================================================
// Creation and destruction
// ============================================================================

static LRESULT desktop_proc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    return DefWindowProc(h, m, wp, lp);
}

// Builds the desktop by hand, since CreateWindowEx needs a registered class and an existing parent
// to link into.
void plat_wnd_init()
{
    desktopClass = PlatClass{};
    desktopClass.name = "#desktop";
    desktopClass.wc.lpfnWndProc = desktop_proc;
    auto *d = new PlatWnd;
    d->h = plat_h<HWND>(plat_handle_new(PK_WINDOW, d));
    d->cls = &desktopClass;
    d->proc = desktop_proc;
    // WS_CLIPCHILDREN keeps the desktop's background fill off the windows in front of it.
    d->style = WS_VISIBLE | WS_CLIPCHILDREN;
    d->rc = RECT{0, 0, PLAT_SCREEN_W, PLAT_SCREEN_H};
    d->visible = true;
    plat_desktop = d->h;
    plat_focus = plat_active = plat_capture = nullptr;
    d->upd = RECT{0, 0, PLAT_SCREEN_W, PLAT_SCREEN_H};
    MSG m;
    // No other window exists yet, so this just fills the screen with the background colour and
    // returns.
    plat_next_paint(plat_desktop, &m);
}

void plat_wnd_shutdown()
{
    PlatWnd *d = plat_wnd(plat_desktop);
    if (d) {
        // A copy, because DestroyWindow takes windows out of the desktop's list. One that already
        // went along with its owner is simply refused.
        std::vector<HWND> tops = d->children;
        for (HWND t : tops)
            DestroyWindow(t);
        plat_handle_free((UINT_PTR)plat_desktop);
        delete d;
    }
    plat_desktop = nullptr;
    // Comes after the windows are gone, as they point into the classes.
    classes.clear();
}

static HMENU load_class_menu(PlatClass *c, HINSTANCE inst)
{
    if (!c->menuName.empty()) return LoadMenu(inst, c->menuName.c_str());
    if (c->menuId) return LoadMenu(inst, MAKEINTRESOURCE(c->menuId));
    return nullptr;
}

// Tells a window where its client area now lies, relative to the parent's, and how large it is.
// Both values are measured before WM_MOVE is sent, so a move made by that handler does not change
// the WM_SIZE that follows.
static void send_size_move(PlatWnd *w)
{
    HWND h = w->h;
    RECT c = plat_client_screen_rect(w);
    RECT pc{0, 0, 0, 0};
    if (PlatWnd *p = plat_wnd(w->parent)) pc = plat_client_screen_rect(p);
    SendMessage(h, WM_MOVE, 0, MAKELPARAM(c.left - pc.left, c.top - pc.top));
    if (!(w = plat_wnd(h))) return;
    WPARAM kind = w->zoomed ? SIZE_MAXIMIZED : w->iconic ? SIZE_MINIMIZED : SIZE_RESTORED;
    SendMessage(h, WM_SIZE, kind, MAKELPARAM(c.right - c.left, c.bottom - c.top));
}

// Sends WM_NCCREATE, WM_CREATE, WM_MOVE and WM_SIZE in that order while the window is still
// hidden, and shows it last. Returns null if the class or a child's parent is unknown, if a
// handler refuses, or if the window is gone by the end.
HWND CreateWindowEx(DWORD ex, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int cx,
                    int cy, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param)
{
    PlatClass *cls = find_class(className);
    if (!cls) return nullptr;
    PlatWnd *pw = plat_wnd(parent);
    if ((style & WS_CHILD) && !pw) return nullptr;
    auto *w = new PlatWnd;
    WORD hv = plat_handle_new(PK_WINDOW, w);
    // Zero means no handle could be given; the object is not yet linked anywhere and can just be
    // deleted.
    if (!hv) {
        delete w;
        return nullptr;
    }
    HWND h = plat_h<HWND>(hv);
    w->h = h;
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    // Shown, minimised and maximised are kept as flags of their own, so these bits are taken out
    // here. ShowWindow sets the flags below and GetWindowLong puts the bits back.
    w->style = style & ~(DWORD)(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    w->ex = ex;
    if (style & WS_CHILD) {
        w->parent = parent;
        // For a child the menu argument carries its numeric id, which is why free_tree must not
        // destroy it as a menu.
        w->id = (UINT)(UINT_PTR)menu;
    } else {
        w->parent = plat_desktop;
        // The owner is the top-level window of the parent given.
        while (pw && (pw->style & WS_CHILD))
            pw = plat_wnd(pw->parent);
        w->owner = pw ? pw->h : nullptr;
        // A menu passed in wins over the one named by the class.
        w->menu = menu ? menu : load_class_menu(cls, inst);
    }
    if (title) w->text = title;
    w->extra.assign(std::max(0, cls->wc.cbWndExtra) + 8, 0);
    w->enabled = !(style & WS_DISABLED);
    w->sb[SB_VERT].shown = (style & WS_VSCROLL) != 0;
    w->sb[SB_HORZ].shown = (style & WS_HSCROLL) != 0;
    // A default x sets y as well. Successive windows start at 20, 40 and so on up to 160, then at
    // 20 again.
    if (x == CW_USEDEFAULT) {
        static int cascade = 0;
        x = y = 20 + (cascade++ % 8) * 20;
    }
    // A default width sets the height too, whatever cy holds.
    if (cx == CW_USEDEFAULT) {
        cx = 640;
        cy = 400;
    }
    w->rc = RECT{x, y, x + cx, y + cy};
    PlatWnd *p = plat_wnd(w->parent);
    // The front of the list: a new window starts above its siblings. It is linked before the first
    // message, so handlers can already measure it and find its parent.
    p->children.insert(p->children.begin(), h);
    // The structure lists cy before cx and y before x. The style passed is the caller's, with the
    // bits that were taken out above.
    CREATESTRUCT cs{param, inst, menu, parent, cy, cx, y, x, (LONG)style, title, className, ex};
    // A handler may refuse the window or destroy it itself; in the second case DestroyWindow finds
    // no window and does nothing.
    if (!SendMessage(h, WM_NCCREATE, 0, (LPARAM)&cs) || !plat_wnd(h)) {
        DestroyWindow(h);
        return nullptr;
    }
    if (SendMessage(h, WM_CREATE, 0, (LPARAM)&cs) == -1 || !plat_wnd(h)) {
        DestroyWindow(h);
        return nullptr;
    }
    send_size_move(w);
    if (!plat_wnd(h)) return nullptr;
    // Maximised wins if both bits are set. Either one also makes the window visible.
    if (style & WS_MAXIMIZE)
        ShowWindow(h, SW_SHOWMAXIMIZED);
    else if (style & WS_MINIMIZE)
        ShowWindow(h, SW_SHOWMINIMIZED);
    else if (style & WS_VISIBLE)
        ShowWindow(h, SW_SHOW);
    return plat_wnd(h) ? h : nullptr;
}

HWND CreateWindow(LPCSTR cls, LPCSTR title, DWORD style, int x, int y, int cx, int cy, HWND parent,
                  HMENU menu, HINSTANCE inst, LPVOID param)
{
    return CreateWindowEx(0, cls, title, style, x, y, cx, cy, parent, menu, inst, param);
}

// Sends WM_DESTROY to the parent first and then down the tree. Nothing is freed yet, so a handler
// can still reach its children.
static void send_destroy(HWND h)
{
    SendMessage(h, WM_DESTROY, 0, 0);
    PlatWnd *w = plat_wnd(h);
    if (!w) return;
    // A copy, since a handler may change the list while it is being walked.
    std::vector<HWND> kids = w->children;
    for (HWND k : kids)
        if (PlatWnd *kw = plat_wnd(k)) {
            // Makes a DestroyWindow call on this child from inside a handler return at once, as
            // the child is already on its way out.
            kw->destroying = true;
            send_destroy(k);
        }
}

// Second pass of destruction: frees the children first, so a window gets WM_NCDESTROY after all of
// them are gone.
static void free_tree(HWND h)
{
    PlatWnd *w = plat_wnd(h);
    if (!w) return;
    std::vector<HWND> kids = w->children;
    for (HWND k : kids)
        free_tree(k);
    SendMessage(h, WM_NCDESTROY, 0, 0);
    w = plat_wnd(h);
    if (!w) return;
    // Unlinked before it is freed, so the parent's list holds no dead handle.
    if (PlatWnd *p = plat_wnd(w->parent)) {
        auto &v = p->children;
        v.erase(std::remove(v.begin(), v.end(), h), v.end());
    }
    if (plat_focus == h) plat_focus = nullptr;
    if (plat_capture == h) plat_capture = nullptr;
    if (plat_active == h) plat_active = nullptr;
    // Timers and queued messages go while the handle is still valid, so none remains that names a
    // freed window.
    plat_destroy_window_timers(h);
    plat_purge_window_messages(h);
    // A child's id was stored elsewhere, so only a top-level window's menu is destroyed with it.
    if (!(w->style & WS_CHILD) && w->menu) DestroyMenu(w->menu);
    if (w->sysMenu) DestroyMenu(w->sysMenu);
    // The handle is given up before the object, so a lookup never yields a deleted window.
    plat_handle_free((UINT_PTR)h);
    delete w;
}

// Destroys the windows owned by h, hides h, sends WM_DESTROY through the tree, frees the tree and
// then finds a window to activate. The desktop and a window already being destroyed are refused.
BOOL DestroyWindow(HWND h)
{
    PlatWnd *w = plat_wnd(h);
    if (!w || h == plat_desktop || w->destroying) return FALSE;
    // Set before any message, so a handler that destroys the same window again does not start a
    // second run.
    w->destroying = true;
    // Owned top-level windows go first.
    if (!(w->style & WS_CHILD)) {
        // Collected first, because each destruction changes the list being walked.
        std::vector<HWND> owned;
        for (HWND t : plat_wnd(plat_desktop)->children)
            if (PlatWnd *o = plat_wnd(t); o && o->owner == h) owned.push_back(t);
        for (HWND o : owned)
            DestroyWindow(o);
    }
    bool wasActive = false;
    if ((w = plat_wnd(h))) {
        if (w->visible) {
            RECT r = plat_window_screen_rect(w);
            // Hidden before its place is marked, so the marks go to what lies beneath and not to
            // the window itself.
            w->visible = false;
            plat_invalidate_screen_rect(r);
        }
        wasActive = plat_active == h;
    }
    // Remembered now, as w is freed before the owner is needed.
    HWND owner = w ? w->owner : nullptr;
    send_destroy(h);
    free_tree(h);
    plat_layout_gen++;
    // Also taken when no live window is active, even if h was not the active one.
    if (wasActive || !plat_wnd(plat_active)) {
        // Activation goes back to the owner (a dialog's), else passes to the
        // next visible top-level window.
        plat_active = nullptr;
        // Minimised, hidden and disabled windows are passed over.
        auto takes = [](PlatWnd *o) { return o && o->visible && !o->iconic && o->enabled; };
        if (takes(plat_wnd(owner))) {
            plat_activate(owner, false);
        } else {
            for (HWND t : plat_wnd(plat_desktop)->children)
                if (takes(plat_wnd(t))) {
                    plat_activate(t, false);
                    break;
                }
        }
    }
    if (!plat_wnd(plat_focus)) plat_focus = nullptr;
    return TRUE;
}

BOOL IsWindow(HWND h)
{
    // The desktop's handle is valid inside this code but does not count as a window to programs.
    return plat_wnd(h) != nullptr && h != plat_desktop;
}
// Visible: shown, and every ancestor shown (an iconic window counts).
BOOL IsWindowVisible(HWND h)
{
    // Unlike plat_is_visible_chain, a minimised ancestor does not make this false.
    for (PlatWnd *w = plat_wnd(h); w; w = plat_wnd(w->parent))
        if (!w->visible) return FALSE;
    // With a dead handle the loop never runs, so the handle is tested once more.
    return plat_wnd(h) != nullptr;
}
BOOL IsWindowEnabled(HWND h)
{
    PlatWnd *w = plat_wnd(h);
    return w && w->enabled;
}
// Returns nonzero if the window was disabled before the call. WM_ENABLE is sent only on a real
// change.
BOOL EnableWindow(HWND h, BOOL enable)
{
    PlatWnd *w = plat_wnd(h);
    if (!w) return FALSE;
    bool was = !w->enabled;
    if (w->enabled != (enable != 0)) {
        w->enabled = enable != 0;
        if (w->enabled)
            w->style &= ~(DWORD)WS_DISABLED;
        else
            w->style |= WS_DISABLED;
        // A disabled window may not keep the keyboard, and neither may a child of it.
        if (!w->enabled && (plat_focus == h || IsChild(h, plat_focus))) SetFocus(nullptr);
        SendMessage(h, WM_ENABLE, enable, 0);
    }
    return was;
}
BOOL IsIconic(HWND h)
{
    PlatWnd *w = plat_wnd(h);
    return w && w->iconic;
}
BOOL IsZoomed(HWND h)
{
    PlatWnd *w = plat_wnd(h);
    return w && w->zoomed;
}
// True at any depth below parent. The climb follows WS_CHILD only, so owned top-level windows do
// not count, nor does a window count as its own child.
BOOL IsChild(HWND parent, HWND h)
{
    PlatWnd *w = plat_wnd(h);
    if (!plat_wnd(parent)) return FALSE;
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent) return TRUE;
        w = plat_wnd(w->parent);
    }
    return FALSE;
}
HWND GetParent(HWND h)
{
    PlatWnd *w = plat_wnd(h);
    if (!w) return nullptr;
    // A top-level window reports its owner, which may be null, and not the desktop it is linked
    // under.
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}
// GA_PARENT gives the link in the tree, the desktop included. GA_ROOT climbs to the top-level
// window, and GA_ROOTOWNER goes on from there along the owners.
HWND GetAncestor(HWND h, UINT flags)
{
    PlatWnd *w = plat_wnd(h);
    if (!w || h == plat_desktop) return nullptr;
    if (flags == GA_PARENT) return w->parent;
    if (flags != GA_ROOT && flags != GA_ROOTOWNER) return nullptr;
    while ((w->style & WS_CHILD) && plat_wnd(w->parent) && w->parent != plat_desktop)
        w = plat_wnd(w->parent);
    if (flags == GA_ROOTOWNER)
        while (plat_wnd(w->owner))
            w = plat_wnd(w->owner);
    return w->h;
}
HWND SetParent(HWND h, HWND parent)
{
    PlatWnd *w = plat_wnd(h);
    PlatWnd *np = plat_wnd(parent ? parent : plat_desktop);
    // A window put under itself or under one of its descendants would make the tree a loop, and
    // each climb to the desktop would run for ever.
    if (!w || !np || h == parent || IsChild(h, parent)) return nullptr;
    HWND old = w->parent;
    // Measured before relinking, as the screen position depends on the parent. The stored
    // rectangle keeps its numbers, which then count from the new parent.
    RECT before = plat_window_screen_rect(w);
    if (PlatWnd *p = plat_wnd(old)) {
        auto &v = p->children;
        v.erase(std::remove(v.begin(), v.end(), h), v.end());
    }
    w->parent = np->h;
    np->children.insert(np->children.begin(), h);
    plat_invalidate_screen_rect(before);
    if (w->visible) mark_all_dirty(w);
    // The desktop as old parent is reported as null, which is also the result of a refusal.
    return old == plat_desktop ? nullptr : old;
}

HWND GetDesktopWindow()
{
    return plat_desktop;
}

// Steps through the z-order: the list runs front to back, so GW_HWNDNEXT is the window just behind
// and GW_HWNDPREV the one just in front. The ends give null.
HWND GetWindow(HWND h, UINT cmd)
{
    PlatWnd *w = plat_wnd(h);
    if (!w) return nullptr;
    if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (cmd == GW_OWNER) return w->owner;
    PlatWnd *p = plat_wnd(w->parent);
    if (!p) return nullptr;
    auto &v = p->children;
    auto it = std::find(v.begin(), v.end(), h);
    switch (cmd) {
    case GW_HWNDFIRST: return v.front();
    case GW_HWNDLAST: return v.back();
    case GW_HWNDNEXT: return (it == v.end() || it + 1 == v.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == v.begin() || it == v.end()) ? nullptr : *(it - 1);
    default: return nullptr;
    }
}
HWND GetTopWindow(HWND h)
{
    // With a null handle the result is the frontmost top-level window.
    return GetWindow(h ? h : plat_desktop, GW_CHILD);
}
HWND GetNextWindow(HWND h, UINT cmd)
{
    return GetWindow(h, cmd);
}

// Looks at top-level windows from the front; a null class or title matches anything. The title
// must match exactly, case included.
HWND FindWindow(LPCSTR cls, LPCSTR title)
{
    PlatClass *c = cls ? find_class(cls) : nullptr;
    // An unknown class cannot match, whereas a null c further down means any class.
    if (cls && !c) return nullptr;
    for (HWND t : plat_wnd(plat_desktop)->children) {
        PlatWnd *w = plat_wnd(t);
        if (w && (!c || w->cls == c) && (!title || w->text == title)) return t;
    }
    return nullptr;
}

HWND WindowFromPoint(POINT pt)
{
    HWND h = plat_window_at(pt);
    return h == plat_desktop ? nullptr : h;
}
// Takes pt in client coordinates and looks at direct children only. A point outside the client
// area gives null, one on no visible child gives the parent.
HWND ChildWindowFromPoint(HWND parent, POINT pt)
{
    PlatWnd *p = plat_wnd(parent);
    if (!p) return nullptr;
    RECT c = plat_client_screen_rect(p);
    POINT s{pt.x + c.left, pt.y + c.top};
    if (!PtInRect(&c, s)) return nullptr;
    for (HWND ch : p->children) {
        PlatWnd *k = plat_wnd(ch);
        RECT r = k ? plat_window_screen_rect(k) : RECT{};
        if (k && k->visible && PtInRect(&r, s)) return ch;
    }
    return parent;
}

// ============================================================================
// Position, size, z-order and showing
// ============================================================================

static void place(PlatWnd *w, RECT nr, bool repaint)
{
    // Shared way to move and size for MoveWindow, SetWindowPos and ShowWindow. nr is relative to
    // the parent's client area.
    HWND h = w->h;
    // Both are computed from w->rc, so they must be taken before it changes.
    RECT oldScreen = plat_window_screen_rect(w);
    RECT oldClient = plat_client_screen_rect(w);
    // An unchanged rectangle brings no marks and no messages; callers that need them anyway see to
    // it themselves.
    if (EqualRect(&nr, &w->rc)) return;
    w->rc = nr;
    plat_layout_gen++;
    if (w->visible && plat_is_visible_chain(w)) {
        // The old place is marked for the windows it uncovers, the new one through the window's
        // own marks.
        plat_invalidate_screen_rect(oldScreen);
        if (repaint)
            mark_all_dirty(w);
        else
            w->ncDirty = true;
    }
    RECT nc = plat_client_screen_rect(w);
    bool moved = nc.left != oldClient.left || nc.top != oldClient.top;
    bool sized = nc.right - nc.left != oldClient.right - oldClient.left ||
                 nc.bottom - nc.top != oldClient.bottom - oldClient.top;
    // Either style flag redraws everything on a size change in any direction.
    if (sized && (w->cls->wc.style & (CS_HREDRAW | CS_VREDRAW))) mark_all_dirty(w);
    // Comes last, because the handlers may destroy the window and w with it.
    if (moved || sized) send_size_move(w);
    (void)h;
}

BOOL MoveWindow(HWND h, int x, int y, int cx, int cy, BOOL repaint)
{
    PlatWnd *w = plat_wnd(h);
    if (!w || h == plat_desktop) return FALSE;
    // Negative sizes count as zero, so the rectangle never turns inside out.
    place(w, RECT{x, y, x + std::max(0, cx), y + std::max(0, cy)}, repaint != 0);
    return TRUE;
}

// A top-level window's owned windows, in their z-order.
static std::vector<HWND> owned_windows(HWND h)
{
    std::vector<HWND> owned;
    for (HWND t : plat_wnd(plat_desktop)->children)
        if (PlatWnd *o = plat_wnd(t); o && o->owner == h) owned.push_back(t);
    return owned;
}

BOOL BringWindowToTop(HWND h)
{
    PlatWnd *w = plat_wnd(h);
    if (!w || h == plat_desktop) return FALSE;
    PlatWnd *p = plat_wnd(w->parent);
    auto &v = p->children;
    // Owned windows stay above their owner: they come to the top with it.
    std::vector<HWND> top = w->parent == plat_desktop ? owned_windows(h) : std::vector<HWND>{};
    // The new front of the list is the owned windows, then h: from A, H, O, with O owned by H, it
    // becomes O, H, A.
    top.push_back(h);
    // Already in front in this order, so nothing is redrawn.
    if (v.size() >= top.size() && std::equal(top.begin(), top.end(), v.begin())) return TRUE;
    for (HWND t : top)
        v.erase(std::remove(v.begin(), v.end(), t), v.end());
    v.insert(v.begin(), top.begin(), top.end());
    for (HWND t : top)
        if (PlatWnd *o = plat_wnd(t); t != h && o->visible) mark_all_dirty(o);
    plat_layout_gen++;
    if (w->visible) {
        // What was hidden under siblings shows now.
        RECT r = plat_window_screen_rect(w);
        RECT c = plat_client_screen_rect(w);
        w->ncDirty = true;
        // Moves the rectangle to the origin, because invalidate_client expects client coordinates.
        OffsetRect(&c, -c.left, -c.top);
        invalidate_client(w, c, true);
        for (HWND ch : w->children)
            if (PlatWnd *k = plat_wnd(ch)) mark_all_dirty(k);
        (void)r;
    }
    return TRUE;
}

// Works in a fixed order: z-order, place and size, frame, then showing or hiding. Each part is
// left out by its own flag or needs one.
BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags)
{
    PlatWnd *w = plat_wnd(h);
    if (!w || h == plat_desktop) return FALSE;
    if (!(flags & SWP_NOZORDER)) {
        if (after == HWND_BOTTOM) {
            PlatWnd *p = plat_wnd(w->parent);
            auto &v = p->children;
            v.erase(std::remove(v.begin(), v.end(), h), v.end());
            // An owned window goes no lower than just above its owner.
            auto owner = w->owner && w->parent == plat_desktop
                             ? std::find(v.begin(), v.end(), w->owner)
                             : v.end();
            // Put just in front of the owner, or at the very end if there is none in the list.
            v.insert(owner, h);
            plat_invalidate_screen_rect(plat_window_screen_rect(w));
        } else if (!after) {
            BringWindowToTop(h);
        } else if (PlatWnd *a = plat_wnd(after); a && a->parent == w->parent && after != h) {
            PlatWnd *p = plat_wnd(w->parent);
            auto &v = p->children;
            v.erase(std::remove(v.begin(), v.end(), h), v.end());
            // Looked up after the erase, which shifts positions. Moving C behind A turns A, B, C
            // into A, C, B.
            v.insert(std::find(v.begin(), v.end(), after) + 1, h);
            plat_invalidate_screen_rect(plat_window_screen_rect(w));
        }
    }
    RECT r = w->rc;
    if (!(flags & SWP_NOMOVE)) OffsetRect(&r, x - r.left, y - r.top);
    // Counted from the new corner, so the move has to be applied first.
    if (!(flags & SWP_NOSIZE)) r.right = r.left + cx, r.bottom = r.top + cy;
    place(w, r, !(flags & SWP_NOREDRAW));
    if (flags & SWP_DRAWFRAME) {
        // The frame is drawn anew from the current style and menu, and the
        // client area, which a style change may have moved or resized, with it.
        plat_layout_gen++;
        if (w->visible && plat_is_visible_chain(w)) {
            plat_invalidate_screen_rect(plat_window_screen_rect(w));
            mark_all_dirty(w);
        }
        // Sent even if place already did so, since the client area may have changed with the style
        // alone.
        send_size_move(w);
        if (!plat_wnd(h)) return TRUE;
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(h, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(h, SW_HIDE);
    return TRUE;
}

// Place of a minimised window's icon: the next free slot along the bottom
// of its parent's client area.
static RECT icon_slot(PlatWnd *w)
{
    // The result is relative to the parent's client area, as w->rc requires. In a parent of 800 by
    // 600 there are 10 places per row: with no other icon it starts at (2, 536), with 12 others at
    // (154, 472), one row up.
    RECT pc = plat_client_screen_rect(plat_wnd(w->parent));
    int n = 0;
    for (HWND s : plat_wnd(w->parent)->children)
        if (PlatWnd *o = plat_wnd(s); o && o != w && o->iconic && o->visible) n++;
    // At least one per row, so a very narrow parent does not lead to a division by zero.
    int perRow = std::max<int>(1, (pc.right - pc.left) / ICON_SLOT_W);
    int x = 2 + (n % perRow) * ICON_SLOT_W, y = pc.bottom - pc.top - (n / perRow + 1) * ICON_SLOT_H;
    // Four pixels less than a place each way, which leaves a gap between neighbours.
    return RECT{x, y, x + ICON_SLOT_W - 4, y + ICON_SLOT_H - 4};
}

// Rectangle a maximised window takes: its parent's client area with the
// frame pushed outside.
static RECT maximised_rect(PlatWnd *w)
{
    RECT pc = plat_client_screen_rect(plat_wnd(w->parent));
    RECT r{0, 0, pc.right - pc.left, pc.bottom - pc.top};
    // Only the frame width is wanted, so any rectangle of ample size will do. With a frame of 4 in
    // an 800 by 600 client area the result is (-4, -4, 804, 604).
    PlatLayout L = plat_layout(w, RECT{0, 0, 1000, 1000});
    InflateRect(&r, L.frame, L.frame);
    return r;
}

// Returns whether the window was visible before, not whether the command worked.
BOOL ShowWindow(HWND h, int cmd)
{
    PlatWnd *w = plat_wnd(h);
    if (!w || h == plat_desktop) return FALSE;
    BOOL was = w->visible;
    switch (cmd) {
    case SW_HIDE:
        if (!w->visible) return was;
        SendMessage(h, WM_SHOWWINDOW, FALSE, 0);
        if (!(w = plat_wnd(h))) return was;
        w->visible = false;
        // Runs after the flag is cleared, so the marks go to what was underneath.
        plat_invalidate_screen_rect(plat_window_screen_rect(w));
        if (plat_focus == h || IsChild(h, plat_focus)) plat_focus = nullptr;
        if (plat_active == h) {
            plat_active = nullptr;
            // Activation passes to the frontmost other visible window; if there is none, no window
            // stays active.
            for (HWND t : plat_wnd(plat_desktop)->children)
                if (PlatWnd *o = plat_wnd(t); o && o->visible && t != h) {
                    plat_activate(t, false);
                    break;
                }
        }
        return was;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        if (!w->iconic) {
            // A maximised window already saved its normal rectangle, and the maximised one must
            // not overwrite it.
            if (!w->zoomed) w->restoreRc = w->rc;
            RECT old = plat_window_screen_rect(w);
            w->iconic = true;
            w->zoomed = false;
            w->visible = true;
            w->rc = icon_slot(w);
            plat_invalidate_screen_rect(old);
            w->ncDirty = true;
            if (plat_focus == h || IsChild(h, plat_focus)) plat_focus = nullptr;
            send_size_move(w);
        }
        // Returns before the common end, so minimising never activates the window.
        return was;
    case SW_MAXIMIZE:
        if (!w->zoomed && !w->iconic) w->restoreRc = w->rc;
        w->iconic = false;
        // The flags are set first because maximised_rect asks plat_layout about the window in its
        // new state.
        w->zoomed = true;
        w->visible = true;
        plat_layout_gen++;
        place(w, maximised_rect(w), true);
        // place does nothing if the rectangle happens to be the same, so the redraw and the size
        // messages are given here in any case.
        mark_all_dirty(w);
        send_size_move(w);
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        if (w->iconic || w->zoomed) {
            bool wasZoomed = w->zoomed;
            w->iconic = false;
            w->zoomed = false;
            w->visible = true;
            plat_layout_gen++;
            // Still the rectangle of the icon or the maximised window; it is marked below once the
            // window has left it.
            RECT old = plat_window_screen_rect(w);
            if (wasZoomed || cmd == SW_RESTORE || cmd == SW_SHOWNORMAL)
                place(w, w->restoreRc, true);
            plat_invalidate_screen_rect(old);
            mark_all_dirty(w);
            send_size_move(w);
        }
        [[fallthrough]];
    // A restore of a window in its normal state ends up here too and merely shows it if it was
    // hidden.
    default:
        if (!w->visible) {
            SendMessage(h, WM_SHOWWINDOW, TRUE, 0);
            if (!(w = plat_wnd(h))) return was;
            w->visible = true;
            plat_layout_gen++;
            mark_all_dirty(w);
        }
        break;
    }
    // Children are never activated themselves, and two of the commands ask for showing without
    // activation.
    if (!(w->style & WS_CHILD) && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE)
        plat_activate(h, false);
    return was;
}

// ============================================================================
// Focus, activation and capture
// ============================================================================

static HWND top_level(HWND h)
{
    PlatWnd *w = plat_wnd(h);
    while (w && (w->style & WS_CHILD))
        w = plat_wnd(w->parent);
    return w ? w->h : nullptr;
}

// Draws again the frames of the windows that keep an active caption of
// their own: they show it only inside the active window. They are drawn as
// WM_NCACTIVATE draws, without asking the program to paint.
static void redraw_kept_captions(PlatWnd *w, int depth = 0)
{
    // The depth limit bounds the recursion.
    if (!w || depth > 64) return;
    // WS_CAPTION consists of two bits, so both have to be present; a border alone is not a
    // caption.
    if (w->activeCaption && (w->style & WS_CAPTION) == WS_CAPTION && w->h != plat_active)
        plat_draw_nonclient(w);
    for (HWND c : w->children)
        redraw_kept_captions(plat_wnd(c), depth + 1);
}

// Tells whether the caption is to be drawn as active: its own flag must be set and, for a child or
// owned window, the active window must be found among its parents and owners.
bool plat_drawn_active(PlatWnd *w)
{
    if (!w->activeCaption) return false;
    // A top-level window of its own shows the state it is given.
    if (!(w->style & WS_CHILD) && !plat_wnd(w->owner)) return true;
    // A child climbs to its parent, a top-level window to its owner. The limit ends the walk even
    // if owners form a loop.
    int depth = 0;
    for (PlatWnd *a = w; a && depth < 64;
         a = plat_wnd((a->style & WS_CHILD) ? a->parent : a->owner), depth++)
        if (a->h == plat_active) return true;
    return false;
}

// Deactivates the old window, raises the new one and then activates it. A child handle stands for
// its top-level window.
void plat_activate(HWND h, bool byMouse)
{
    h = top_level(h);
    if (!h || h == plat_active) return;
    HWND old = plat_active;
    // Set before the messages, so handlers see the new state and a nested call for the same window
    // returns at once.
    plat_active = h;
    redraw_kept_captions(plat_wnd(plat_desktop));
    if (plat_wnd(old)) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(h, 0));
    }
    // The old window's handlers may have destroyed the new one.
    if (!plat_wnd(h)) return;
    BringWindowToTop(h);
    SendMessage(h, WM_NCACTIVATE, TRUE, 0);
    SendMessage(h, WM_ACTIVATE, byMouse ? WA_CLICKACTIVE : WA_ACTIVE, MAKELPARAM(old, 0));
}

HWND SetActiveWindow(HWND h)
{
    HWND old = plat_active;
    if (plat_wnd(h)) plat_activate(h, false);
    return old;
}
HWND GetActiveWindow()
{
    return plat_active;
}

// Activates the window's top-level window first if need be, then moves the focus. Null takes the
// focus away from all windows, and a dead handle changes nothing.
HWND SetFocus(HWND h)
{
    HWND old = plat_focus;
    if (h && !plat_wnd(h)) return nullptr;
    if (h == old) return old;
    if (h) {
        HWND top = top_level(h);
        if (top != plat_active) plat_activate(top, false);
        // The activation messages may already have given h the focus, and it must not get
        // WM_SETFOCUS twice.
        if (h == plat_focus) return old;
    }
    plat_focus = h;
    if (plat_wnd(old)) SendMessage(old, WM_KILLFOCUS, (WPARAM)h, 0);
    // The WM_KILLFOCUS handler may have moved the focus on or destroyed h, and then this message
    // would be wrong.
    if (h && plat_wnd(h) && plat_focus == h) SendMessage(h, WM_SETFOCUS, (WPARAM)old, 0);
    return old;
}
HWND GetFocus()
{
    return plat_focus;
}

HWND SetCapture(HWND h)
{
    HWND old = plat_capture;
    // A dead or null handle leaves the present capture in force; ReleaseCapture ends it.
    if (plat_wnd(h)) plat_capture = h;
    return old;
}
void ReleaseCapture()
{
    plat_capture = nullptr;
}
HWND GetCapture()
{
    return plat_capture;
}

// ============================================================================
// Window and class words, text, rectangles
// ============================================================================

// Window and class words: little-endian pairs of bytes in the extra space
// (which has 8 bytes beyond the declared size, so a pointer-sized long
// stored at the last declared offset still fits).
static WORD read_word(const std::vector<uint8_t> &v, int i)
{
    if (i < 0 || (size_t)i + 2 > v.size()) return 0;
    // The bytes 0x34, 0x12 give 0x1234.
    return (WORD)(v[i] | (v[i + 1] << 8));
}
static void write_word(std::vector<uint8_t> &v, int i, WORD x)
{
    // Does no range check of its own: callers must make sure that i and i + 1 lie inside.
    v[i] = x & 0xFF;
    v[i + 1] = x >> 8;
}

WORD GetWindowWord(HWND h, int i)
{
    PlatWnd *w = plat_wnd(h);
    if (!w) return 0;
    // Offsets from zero up address the extra bytes, negative ones the named words below.
    if (i >= 0) return i + 2 <= (int)w->extra.size() ? read_word(w->extra, i) : 0;
    switch (i) {
    case GWW_ID: return (WORD)w->id;
    case GWW_HWNDPARENT: return LOWORD(GetParent(h));
    case GWW_HINSTANCE: return LOWORD(plat_instance());
    default: return 0;
    }
}
// Returns the former value. An offset outside the extra bytes is ignored, and of the named words
// only the id can be set.
WORD SetWindowWord(HWND h, int i, UINT_PTR v)
{
    PlatWnd *w = plat_wnd(h);
    if (!w) return 0;
    WORD old = GetWindowWord(h, i);
    if (i >= 0 && i + 2 <= (int)w->extra.size())
        write_word(w->extra, i, (WORD)v);
    else if (i == GWW_ID)
        w->id = (WORD)v;
    return old;
}

LONG_PTR GetWindowLong(HWND h, int i)
{
    PlatWnd *w = plat_wnd(h);
    if (!w) return 0;
    if (i >= 0) {
        // With 8-byte longs and 4 declared bytes the space is 12 bytes, so offset 4 still fits and
        // 5 does not.
        if (i + (int)sizeof(LONG_PTR) > (int)w->extra.size()) return 0;
        LONG_PTR v;
        // Copied bytewise because the offset need not be aligned for a long.
        memcpy(&v, &w->extra[i], sizeof v);
        return v;
    }
    switch (i) {
    case GWL_WNDPROC: return (LONG_PTR)w->proc;
    case GWL_STYLE:
        // Puts the three state bits back from the flags, as w->style is stored without them.
        return (LONG_PTR)(LONG)(w->style | (w->visible ? WS_VISIBLE : 0) |
                                (w->iconic ? WS_MINIMIZE : 0) | (w->zoomed ? WS_MAXIMIZE : 0));
    case GWL_EXSTYLE: return w->ex;
    case GWW_ID: return w->id;
    default: return 0;
    }
}
LONG_PTR SetWindowLong(HWND h, int i, LONG_PTR v)
{
    PlatWnd *w = plat_wnd(h);
    if (!w) return 0;
    LONG_PTR old = GetWindowLong(h, i);
    if (i >= 0) {
        if (i + (int)sizeof(LONG_PTR) <= (int)w->extra.size()) memcpy(&w->extra[i], &v, sizeof v);
        return old;
    }
    switch (i) {
    case GWL_WNDPROC:
        // Null is ignored, so a window always keeps a procedure to call.
        if (v) w->proc = (WNDPROC)v;
        break;
    case GWL_STYLE:
        // The state bits are dropped: a window is shown, minimised or maximised through ShowWindow
        // and not by writing its style.
        w->style = (DWORD)v & ~(DWORD)(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
        w->ncDirty = true;
        plat_layout_gen++;
        break;
    case GWL_EXSTYLE:
        w->ex = (DWORD)v;
        plat_layout_gen++;
        break;
    default: break;
    }
    return old;
}

UINT_PTR GetClassHandle(HWND h, int i)
{
    PlatWnd *w = plat_wnd(h);
    if (!w) return 0;
    switch (i) {
    case GCW_HCURSOR: return (UINT_PTR)w->cls->wc.hCursor;
    case GCW_HBRBACKGROUND: return (UINT_PTR)w->cls->wc.hbrBackground;
    case GCW_HICON: return (UINT_PTR)w->cls->wc.hIcon;
    case GCW_STYLE: return w->cls->wc.style;
    case GCW_CBWNDEXTRA: return w->cls->wc.cbWndExtra;
    case GCW_CBCLSEXTRA: return w->cls->wc.cbClsExtra;
    // Any other index is an offset into the class's extra bytes; read_word gives 0 if it lies
    // outside, as for an unknown negative index.
    default: return read_word(w->cls->extra, i);
    }
}
WORD GetClassWord(HWND h, int i)
{
    return (WORD)GetClassHandle(h, i);
}
// The class is shared, so a change here reaches all its windows, existing ones included.
UINT_PTR SetClassWord(HWND h, int i, UINT_PTR v)
{
    PlatWnd *w = plat_wnd(h);
    if (!w) return 0;
    UINT_PTR old = GetClassHandle(h, i);
    switch (i) {
    case GCW_HCURSOR: w->cls->wc.hCursor = (HCURSOR)v; break;
    case GCW_HBRBACKGROUND: w->cls->wc.hbrBackground = (HBRUSH)v; break;
    case GCW_HICON: w->cls->wc.hIcon = (HICON)v; break;
    case GCW_STYLE: w->cls->wc.style = (UINT)v; break;
    default:
        if (i >= 0 && i + 2 <= (int)w->cls->extra.size()) write_word(w->cls->extra, i, (WORD)v);
        break;
    }
    return old;
}
LONG_PTR GetClassLong(HWND h, int i)
{
    PlatWnd *w = plat_wnd(h);
    if (!w) return 0;
    if (i == GCL_WNDPROC) return (LONG_PTR)w->cls->wc.lpfnWndProc;
    return (LONG_PTR)GetClassHandle(h, i);
}
LONG_PTR SetClassLong(HWND h, int i, LONG_PTR v)
{
    PlatWnd *w = plat_wnd(h);
    if (!w) return 0;
    if (i == GCL_WNDPROC) {
        LONG_PTR old = (LONG_PTR)w->cls->wc.lpfnWndProc;
        // Existing windows took their procedure when they were created, so only windows created
        // later use the new one.
        if (v) w->cls->wc.lpfnWndProc = (WNDPROC)v;
        return old;
    }
    return (LONG_PTR)SetClassWord(h, i, (UINT_PTR)v);
}
int GetClassName(HWND h, LPSTR buf, int size)
{
    PlatWnd *w = plat_wnd(h);
    if (!w || !buf || size <= 0) return 0;
    // Cuts a long name to size - 1 characters and still ends it with a zero; the length returned
    // is what was stored.
    snprintf(buf, size, "%s", w->cls->name.c_str());
    return (int)strlen(buf);
}
int GetDlgCtrlID(HWND h)
{
    PlatWnd *w = plat_wnd(h);
    return w ? (int)w->id : 0;
}

int GetWindowText(HWND h, LPSTR buf, int size)
{
    if (!plat_wnd(h) || !buf || size <= 0) return 0;
    // Leaves an empty string if the window's procedure does not answer the message.
    buf[0] = 0;
    return (int)SendMessage(h, WM_GETTEXT, size, (LPARAM)buf);
}
int GetWindowTextLength(HWND h)
{
    return plat_wnd(h) ? (int)SendMessage(h, WM_GETTEXTLENGTH, 0, 0) : 0;
}
BOOL SetWindowText(HWND h, LPCSTR text)
{
    return plat_wnd(h) ? (BOOL)SendMessage(h, WM_SETTEXT, 0, (LPARAM)(text ? text : "")) : FALSE;
}

BOOL GetClientRect(HWND h, LPRECT rc)
{
    PlatWnd *w = plat_wnd(h);
    if (!w || !rc) return FALSE;
    RECT c = plat_client_screen_rect(w);
    *rc = RECT{0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}
BOOL GetWindowRect(HWND h, LPRECT rc)
{
    PlatWnd *w = plat_wnd(h);
    if (!w || !rc) return FALSE;
    *rc = plat_window_screen_rect(w);
    return TRUE;
}
BOOL ClientToScreen(HWND h, LPPOINT p)
{
    PlatWnd *w = plat_wnd(h);
    if (!w || !p) return FALSE;
    RECT c = plat_client_screen_rect(w);
    p->x += c.left;
    p->y += c.top;
    return TRUE;
}
BOOL ScreenToClient(HWND h, LPPOINT p)
{
    PlatWnd *w = plat_wnd(h);
    if (!w || !p) return FALSE;
    RECT c = plat_client_screen_rect(w);
    p->x -= c.left;
    p->y -= c.top;
    return TRUE;
}
BOOL FlashWindow(HWND h, BOOL invert)
{
    PlatWnd *w = plat_wnd(h);
    if (!w) return FALSE;
    BOOL was = w->activeCaption;
    // With invert the caption switches its look; without, it goes back to whether the window is
    // really active.
    w->activeCaption = invert ? !w->activeCaption : (plat_active == h);
    w->ncDirty = true;
    return was;
}

// ============================================================================
// Scrolling
// ============================================================================

static PlatScroll *bar_of(PlatWnd *w, int bar)
{
    if (bar == SB_HORZ) return &w->sb[SB_HORZ];
    if (bar == SB_VERT) return &w->sb[SB_VERT];
    // For a control that is itself a scroll bar, the lowest style bit tells a vertical one from a
    // horizontal one.
    if (bar == SB_CTL) return &w->sb[(w->style & 1) ? SB_VERT : SB_HORZ];
    return nullptr;
}

// A scroll bar that comes or goes changes the client area, so the window is redrawn and told its
// new size.
static void relayout(PlatWnd *w)
{
    HWND h = w->h;
    plat_layout_gen++;
    if (w->visible) mark_all_dirty(w);
    send_size_move(w);
    (void)h;
}

int SetScrollPos(HWND h, int bar, int pos, BOOL redraw)
{
    PlatWnd *w = plat_wnd(h);
    PlatScroll *s = w ? bar_of(w, bar) : nullptr;
    if (!s) return 0;
    int old = s->pos;
    // The range may be given backwards, while std::clamp needs its bounds in order.
    int lo = std::min(s->min, s->max), hi = std::max(s->min, s->max);
    s->pos = std::clamp(pos, lo, hi);
    if (redraw) {
        // A control draws its bar in its client area, a window has it in the frame.
        if (bar == SB_CTL)
            InvalidateRect(h, nullptr, TRUE);
        else
            w->ncDirty = true;
    }
    return old;
}
int GetScrollPos(HWND h, int bar)
{
    PlatWnd *w = plat_wnd(h);
    PlatScroll *s = w ? bar_of(w, bar) : nullptr;
    return s ? s->pos : 0;
}
BOOL SetScrollRange(HWND h, int bar, int lo, int hi, BOOL redraw)
{
    PlatWnd *w = plat_wnd(h);
    PlatScroll *s = w ? bar_of(w, bar) : nullptr;
    if (!s) return FALSE;
    s->min = lo;
    s->max = hi;
    // A position outside the new range moves to the nearer end: 80 becomes 50 when the range
    // shrinks to 0 to 50.
    s->pos = std::clamp(s->pos, std::min(lo, hi), std::max(lo, hi));
    if (bar == SB_CTL) {
        if (redraw) InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    // An empty range hides a window's scroll bar; a range shows it again.
    bool show = lo != hi;
    if (show != s->shown) {
        // Stored before relayout, whose WM_SIZE handler may set the same range again; it then
        // finds no change and the calls do not nest further.
        s->shown = show;
        relayout(w);
    } else if (redraw) {
        w->ncDirty = true;
    }
    return TRUE;
}
BOOL GetScrollRange(HWND h, int bar, LPINT lo, LPINT hi)
{
    PlatWnd *w = plat_wnd(h);
    PlatScroll *s = w ? bar_of(w, bar) : nullptr;
    if (!s) return FALSE;
    if (lo) *lo = s->min;
    if (hi) *hi = s->max;
    return TRUE;
}
BOOL ShowScrollBar(HWND h, int bar, BOOL show)
{
    PlatWnd *w = plat_wnd(h);
    if (!w) return FALSE;
    bool changed = false;
    // SB_BOTH takes both bars. Other values, such as SB_CTL, match neither and change nothing.
    for (int b : {SB_HORZ, SB_VERT})
        if ((bar == b || bar == SB_BOTH) && w->sb[b].shown != (show != 0)) {
            w->sb[b].shown = show != 0;
            changed = true;
        }
    if (changed) relayout(w);
    return TRUE;
}

// Moves the pixels of a surface rectangle by (dx, dy) within clip.
// A scroll inside one visible rectangle moves its rows in place, each read
// before any row written over it (the waveform window scrolls every tick).
static void move_rows(RECT v, int dx, int dy)
{
    RECT scr{0, 0, PLAT_SCREEN_W, PLAT_SCREEN_H}, dst, i;
    if (!IntersectRect(&v, &v, &scr)) return;
    dst = v;
    OffsetRect(&dst, dx, dy);
    // The pixels whose source lies in the rectangle too. For columns 0 to 100 and dx of -5,
    // columns 0 to 95 are written from 5 to 100.
    if (!IntersectRect(&i, &dst, &v)) return;
    int width = i.right - i.left;
    for (int k = 0; k < i.bottom - i.top; k++) {
        // Moving down starts at the bottom row, moving up at the top one, so no row is overwritten
        // before it is read. Overlap within a row is left to memmove.
        int y = dy > 0 ? i.bottom - 1 - k : i.top + k;
        std::memmove(plat_screen + y * PLAT_SCREEN_W + i.left,
                     plat_screen + (y - dy) * PLAT_SCREEN_W + i.left - dx,
                     (size_t)width * sizeof(uint32_t));
    }
}

static void move_pixels(const std::vector<RECT> &vis, RECT src, int dx, int dy)
{
    // The screen is read from here on, so pixels kept aside by an earlier scroll must be put back
    // first.
    plat_screen_settle();
    if (vis.size() == 1) {
        move_rows(vis[0], dx, dy);
        return;
    }
    // With several rectangles no single order is right for all of them, so the source is copied
    // first and read from the copy.
    PlatScreenSave copy;
    copy.save(src);
    RECT dst = src;
    OffsetRect(&dst, dx, dy);
    for (const RECT &v : vis) {
        RECT i;
        if (!IntersectRect(&i, &dst, &v)) continue;
        for (int y = i.top; y < i.bottom; y++)
            for (int x = i.left; x < i.right; x++) {
                int sx = x - dx, sy = y - dy;
                // A source pixel under another window shows that window's content and must not be
                // carried along; its target is left as it is.
                bool inside = false;
                for (const RECT &s : vis)
                    if (sx >= s.left && sx < s.right && sy >= s.top && sy < s.bottom) inside = true;
                if (inside && copy.has(sx, sy))
                    plat_screen[y * PLAT_SCREEN_W + x] = copy.at(sx, sy);
            }
    }
}

// Moves the visible pixels, then marks what could not be moved: the uncovered strips and the parts
// that were hidden. scroll and clip are in client coordinates, and a null scroll means the whole
// client area.
BOOL ScrollWindow(HWND h, int dx, int dy, LPCRECT scroll, LPCRECT clip)
{
    PlatWnd *w = plat_wnd(h);
    if (!w) return FALSE;
    RECT c = plat_client_screen_rect(w);
    RECT local{0, 0, c.right - c.left, c.bottom - c.top};
    RECT area = scroll ? *scroll : local;
    if (clip) IntersectRect(&area, &area, clip);
    IntersectRect(&area, &area, &local);
    std::vector<RECT> vis;
    plat_visible_region(w, false, &vis);
    RECT sa = area;
    OffsetRect(&sa, c.left, c.top);
    std::vector<RECT> clipVis;
    for (RECT v : vis) {
        RECT i;
        if (IntersectRect(&i, &v, &sa)) clipVis.push_back(i);
    }
    move_pixels(clipVis, sa, dx, dy);
    // Uncovered strips, and whatever was pending paint, move or repaint.
    if (!IsRectEmpty(&w->upd)) OffsetRect(&w->upd, dx, dy);
    // For an area of columns 0 to 200 and dx of -5, the strip is 195 to 200. A diagonal scroll
    // uses both entries.
    RECT strips[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    if (dx > 0) strips[0] = RECT{area.left, area.top, area.left + dx, area.bottom};
    if (dx < 0) strips[0] = RECT{area.right + dx, area.top, area.right, area.bottom};
    if (dy > 0) strips[1] = RECT{area.left, area.top, area.right, area.top + dy};
    if (dy < 0) strips[1] = RECT{area.left, area.bottom + dy, area.right, area.bottom};
    for (RECT s : strips)
        if (!IsRectEmpty(&s)) invalidate_client(w, s, true);
    // Parts hidden by other windows could not be moved: paint them again.
    std::vector<RECT> hidden{sa};
    for (const RECT &v : clipVis)
        plat_region_subtract(hidden, v);
    for (RECT r : hidden) {
        // It is the target of a hidden part that lacks pixels, hence the shift by the scroll on
        // top of the change to client coordinates.
        OffsetRect(&r, -c.left + dx, -c.top + dy);
        invalidate_client(w, r, true);
    }
    // The children move only when the whole client area scrolls, and are painted anew at their new
    // places.
    if (!scroll) {
        for (HWND ch : w->children)
            if (PlatWnd *k = plat_wnd(ch)) {
                OffsetRect(&k->rc, dx, dy);
                mark_all_dirty(k);
            }
        plat_layout_gen++;
    }
    return TRUE;
}

BOOL ScrollDC(HDC hdc, int dx, int dy, LPCRECT scroll, LPCRECT clip, HRGN updateRgn,
              LPRECT updateRect)
{
    PlatDC *dc = plat_dc(hdc);
    if (!dc) return FALSE;
    PlatCanvas cv;
    if (!plat_canvas(dc, &cv, true)) return FALSE;
    // The surface bounds less the DC's origin, which makes the default area relative to the DC.
    RECT area = scroll ? *scroll
                       : RECT{cv.bound.left - cv.ox, cv.bound.top - cv.oy, cv.bound.right - cv.ox,
                              cv.bound.bottom - cv.oy};
    if (clip) IntersectRect(&area, &area, clip);
    POINT a = plat_lp_to_dp(dc->s, POINT{area.left, area.top});
    POINT b = plat_lp_to_dp(dc->s, POINT{area.right, area.bottom});
    // A mapping may turn an axis round, so the corners are put in order before use.
    RECT sa{std::min(a.x, b.x) + cv.ox, std::min(a.y, b.y) + cv.oy, std::max(a.x, b.x) + cv.ox,
            std::max(a.y, b.y) + cv.oy};
    std::vector<RECT> vis;
    for (RECT v : cv.clip) {
        RECT i;
        if (IntersectRect(&i, &v, &sa)) vis.push_back(i);
    }
    // The cheap way is tried first. It takes only short scrolls to the left of an area that shows
    // as one piece; if it declines, the pixels are moved on the screen at once.
    if (cv.px == plat_screen && !plat_scroll_keep(sa, dx, dy, vis)) move_pixels(vis, sa, dx, dy);
    // The strips the scroll uncovered: the caller repaints them.
    if (updateRect || updateRgn) {
        RECT u{0, 0, 0, 0};
        if (dx > 0) u = RECT{sa.left, sa.top, sa.left + dx, sa.bottom};
        if (dx < 0) u = RECT{sa.right + dx, sa.top, sa.right, sa.bottom};
        RECT v{0, 0, 0, 0};
        if (dy > 0) v = RECT{sa.left, sa.top, sa.right, sa.top + dy};
        if (dy < 0) v = RECT{sa.left, sa.bottom + dy, sa.right, sa.bottom};
        // One box around both strips. With a scroll in both directions it covers the whole area,
        // since the strips meet in a corner.
        UnionRect(&u, &u, &v);
        OffsetRect(&u, -cv.ox, -cv.oy);
        // The region stays in device units, while the rectangle below is turned back into logical
        // ones.
        if (updateRgn) SetRectRgn(updateRgn, u.left, u.top, u.right, u.bottom);
        if (!updateRect) return TRUE;
        // The corners may come back swapped under a turned axis, so they are ordered again.
        POINT p0 = plat_dp_to_lp(dc->s, POINT{u.left, u.top});
        POINT p1 = plat_dp_to_lp(dc->s, POINT{u.right, u.bottom});
        *updateRect = RECT{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::max(p0.x, p1.x),
                           std::max(p0.y, p1.y)};
    }
    return TRUE;
}
