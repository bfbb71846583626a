// Menus and accelerators: menu objects and their items, the menu bar and
// pop-ups drawn and tracked by the layer (mouse and keyboard), system menus,
// and accelerator tables translated into commands.
#include "core_int.h"

#include <algorithm>
#include <cctype>
#include <cstring>

// Keeps menus as trees of items behind handles, paints them straight onto the screen and turns
// mouse and key input into command ids. Handles are looked up again after messages go out, and a
// null result means the menu has gone, because a window procedure may edit or destroy menus
// meanwhile. To show a bar or a pop-up, a Tracker runs its own input loop over a stack of open
// pop-ups; its result is posted as WM_COMMAND or returned. Accelerator tables use the same handle
// store and send their command directly, once the menu item is known not to be greyed.
PlatMenu *plat_menu(HMENU h)
{
    return (PlatMenu *)plat_handle_get((UINT_PTR)h, PK_MENU);
}
bool plat_next_raw(PlatRawInput *in);
void plat_unread_raw(const PlatRawInput &in);
RECT plat_menubar_rect(PlatWnd *w);

// ============================================================================
// Menu objects
// ============================================================================

static HMENU new_menu(bool popup)
{
    auto *m = new PlatMenu;
    m->popup = popup;
    plat_layout_gen++; // a window may hold a dead menu's handle, which this takes
    return plat_adopt<HMENU>(PK_MENU, m);
}
HMENU CreateMenu()
{
    return new_menu(false);
}
HMENU CreatePopupMenu()
{
    return new_menu(true);
}

// Owns the whole tree: sub-menus still attached as items are destroyed too. A caller that wants to
// keep one must detach it with RemoveMenu first.
BOOL DestroyMenu(HMENU h)
{
    PlatMenu *m = plat_menu(h);
    if (!m) return FALSE;
    // The handle is released before the children are visited, so if the recursion comes back to
    // this menu the lookup fails and the object is not deleted twice.
    plat_handle_free((UINT_PTR)h);
    plat_layout_gen++; // a window whose bar it was loses the bar's room
    for (auto &it : m->items)
        if (it.flags & MF_POPUP) DestroyMenu(it.sub);
    delete m;
    return TRUE;
}

struct PlatAccel;
// Declared ahead because PlatAccel is still incomplete here. The delete has to happen where the
// struct is defined, or the destructor of its vector would not run.
static void delete_accel(void *a);
void plat_menu_shutdown()
{
    // Deletes the objects flat instead of calling DestroyMenu. Sub-menus got handles of their own
    // from new_menu, so recursing as well would delete them a second time.
    plat_handle_sweep(PK_MENU, [](void *o) { delete (PlatMenu *)o; });
    plat_handle_sweep(PK_ACCEL, delete_accel);
}

// Finds an item by command (searching pop-ups too) or by position.
static bool find_item(HMENU h, UINT item, UINT flags, PlatMenu **menu, size_t *index, int depth = 0)
{
    PlatMenu *m = plat_menu(h);
    // The depth limit stops the search when a menu has been attached below itself.
    if (!m || depth > 16) return false;
    // A position refers to this menu alone; pop-ups below it are not searched.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) return false;
        *menu = m;
        *index = item;
        return true;
    }
    // Depth first, in item order, so the first of several items with the same command wins. A
    // pop-up item is entered but never matched itself, and separators are skipped so that their id
    // of 0 is not taken for a command.
    for (size_t i = 0; i < m->items.size(); i++) {
        const PlatMenuItem &it = m->items[i];
        if (it.flags & MF_POPUP) {
            if (find_item(it.sub, item, flags, menu, index, depth + 1)) return true;
        } else if (!(it.flags & MF_SEPARATOR) && it.id == item) {
            *menu = m;
            *index = i;
            return true;
        }
    }
    return false;
}

// The one place where call arguments become a stored item. newItem is a menu handle when MF_POPUP
// is set and a command id otherwise. Flags outside the mask, such as MF_BYPOSITION, only steer the
// call and are dropped.
static PlatMenuItem make_item(UINT flags, UINT_PTR newItem, LPCSTR text)
{
    PlatMenuItem it;
    it.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR |
                        MF_MENUBARBREAK | MF_MENUBREAK | MF_HELP | MF_BITMAP | MF_OWNERDRAW);
    if (flags & MF_POPUP)
        it.sub = (HMENU)newItem;
    else
        it.id = (UINT)newItem;
    // For bitmap and owner-drawn items the text argument is not a string, so it must not be copied
    // as one.
    if (text && !(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW))) it.text = text;
    // A plain item without text turns into a separator, whatever id it was given.
    if (!text && !(flags & (MF_POPUP | MF_BITMAP | MF_OWNERDRAW))) it.flags |= MF_SEPARATOR;
    return it;
}

BOOL AppendMenu(HMENU h, UINT flags, UINT_PTR newItem, LPCSTR text)
{
    PlatMenu *m = plat_menu(h);
    if (!m || ((flags & MF_POPUP) && !plat_menu((HMENU)newItem))) return FALSE;
    m->items.push_back(make_item(flags, newItem, text));
    return TRUE;
}

BOOL InsertMenu(HMENU h, UINT pos, UINT flags, UINT_PTR newItem, LPCSTR text)
{
    PlatMenu *m = plat_menu(h);
    if (!m || ((flags & MF_POPUP) && !plat_menu((HMENU)newItem))) return FALSE;
    PlatMenu *at;
    size_t idx;
    // Position -1 or one past the last item appends. This must come before find_item, which
    // rejects such positions; with 3 items, position 3 appends and position 2 inserts before the
    // last.
    if ((flags & MF_BYPOSITION) && (pos == (UINT)-1 || pos >= m->items.size())) {
        m->items.push_back(make_item(flags, newItem, text));
        return TRUE;
    }
    if (!find_item(h, pos, flags, &at, &idx)) return FALSE;
    // When searching by command the match may lie in a nested pop-up. The new item then goes into
    // that menu, in front of the match, and not into h.
    at->items.insert(at->items.begin() + idx, make_item(flags, newItem, text));
    return TRUE;
}

BOOL ModifyMenu(HMENU h, UINT pos, UINT flags, UINT_PTR newItem, LPCSTR text)
{
    PlatMenu *at;
    size_t idx;
    if (!find_item(h, pos, flags, &at, &idx)) return FALSE;
    PlatMenuItem &it = at->items[idx];
    // The old sub-menu would have no item left pointing to it once a plain item takes its place,
    // so it is destroyed before the overwrite.
    if ((it.flags & MF_POPUP) && !(flags & MF_POPUP)) DestroyMenu(it.sub);
    it = make_item(flags, newItem, text);
    return TRUE;
}

static BOOL remove_item(HMENU h, UINT pos, UINT flags, bool destroy)
{
    PlatMenu *at;
    size_t idx;
    if (!find_item(h, pos, flags, &at, &idx)) return FALSE;
    // Without destroy the sub-menu stays alive and the caller, who must already hold its handle,
    // becomes responsible for it.
    if (destroy && (at->items[idx].flags & MF_POPUP)) DestroyMenu(at->items[idx].sub);
    at->items.erase(at->items.begin() + idx);
    return TRUE;
}
BOOL DeleteMenu(HMENU h, UINT pos, UINT flags)
{
    return remove_item(h, pos, flags, true);
}
BOOL RemoveMenu(HMENU h, UINT pos, UINT flags)
{
    return remove_item(h, pos, flags, false);
}

BOOL ChangeMenu(HMENU h, UINT cmd, LPCSTR text, UINT_PTR newItem, UINT flags)
{
    // The action bit is stripped before the call is passed on, so that it is not read as an item
    // flag. The tests run in this order and the first bit found decides; with none of them set the
    // call is an insertion.
    if (flags & MF_APPEND) return AppendMenu(h, flags & ~MF_APPEND, newItem, text);
    if (flags & MF_DELETE) return DeleteMenu(h, cmd, flags & ~MF_DELETE);
    if (flags & MF_REMOVE) return RemoveMenu(h, cmd, flags & ~MF_REMOVE);
    if (flags & MF_CHANGE) return ModifyMenu(h, cmd, flags & ~MF_CHANGE, newItem, text);
    return InsertMenu(h, cmd, flags, newItem, text);
}

UINT EnableMenuItem(HMENU h, UINT item, UINT flags)
{
    PlatMenu *at;
    size_t idx;
    if (!find_item(h, item, flags, &at, &idx)) return (UINT)-1;
    // Returns the state before the change, with 0 meaning enabled; (UINT)-1 is kept for an item
    // that was not found.
    UINT old = at->items[idx].flags & (MF_GRAYED | MF_DISABLED);
    at->items[idx].flags = (at->items[idx].flags & ~(UINT)(MF_GRAYED | MF_DISABLED)) |
                           (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

UINT CheckMenuItem(HMENU h, UINT item, UINT flags)
{
    PlatMenu *at;
    size_t idx;
    if (!find_item(h, item, flags, &at, &idx)) return (UINT)-1;
    UINT old = at->items[idx].flags & MF_CHECKED;
    at->items[idx].flags = (at->items[idx].flags & ~(UINT)MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

UINT GetMenuState(HMENU h, UINT item, UINT flags)
{
    PlatMenu *at;
    size_t idx;
    if (!find_item(h, item, flags, &at, &idx)) return (UINT)-1;
    const PlatMenuItem &it = at->items[idx];
    if (it.flags & MF_POPUP) {
        PlatMenu *sub = plat_menu(it.sub);
        // A pop-up reports its item count in the bits above the low byte: three items and only
        // MF_POPUP (0x10) set give 0x310. A sub-menu that no longer exists counts as 0.
        return ((sub ? (UINT)sub->items.size() : 0) << 8) | (it.flags & 0xFF);
    }
    return it.flags;
}

int GetMenuString(HMENU h, UINT item, LPSTR buf, int size, UINT flags)
{
    PlatMenu *at;
    size_t idx;
    if (!find_item(h, item, flags, &at, &idx)) return 0;
    const std::string &t = at->items[idx].text;
    // Without a buffer the result is the length needed, not counting the terminator.
    if (!buf || size <= 0) return (int)t.size();
    // One byte is kept for the terminator, so longer text is cut: "&Restore" into a 5-byte buffer
    // gives "&Res" and returns 4.
    int n = std::min((int)t.size(), size - 1);
    memcpy(buf, t.data(), n);
    buf[n] = 0;
    return n;
}

HMENU GetSubMenu(HMENU h, int pos)
{
    PlatMenu *m = plat_menu(h);
    if (!m || pos < 0 || pos >= (int)m->items.size()) return nullptr;
    return (m->items[pos].flags & MF_POPUP) ? m->items[pos].sub : nullptr;
}
int GetMenuItemCount(HMENU h)
{
    PlatMenu *m = plat_menu(h);
    return m ? (int)m->items.size() : -1;
}
UINT GetMenuItemID(HMENU h, int pos)
{
    PlatMenu *m = plat_menu(h);
    if (!m || pos < 0 || pos >= (int)m->items.size()) return (UINT)-1;
    const PlatMenuItem &it = m->items[pos];
    // Pop-ups have no command and give -1, the same as a bad position; separators give 0.
    return (it.flags & MF_POPUP) ? (UINT)-1 : (it.flags & MF_SEPARATOR) ? 0 : it.id;
}

HMENU GetMenu(HWND h)
{
    PlatWnd *w = plat_wnd(h);
    return (w && !(w->style & WS_CHILD)) ? w->menu : nullptr;
}
// The previous menu is only detached, not destroyed, so it still belongs to the caller. Passing
// null removes the bar.
BOOL SetMenu(HWND h, HMENU menu)
{
    PlatWnd *w = plat_wnd(h);
    if (!w || (w->style & WS_CHILD) || (menu && !plat_menu(menu))) return FALSE;
    w->menu = menu;
    // The true rectangle is saved before the stored one is made a pixel wider. MoveWindow then
    // gets a size that differs from the stored one and cannot take the call for a move to the same
    // place.
    RECT r = w->rc;
    // The client area changes height: the window is laid out again.
    w->rc.right++;
    MoveWindow(h, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    return TRUE;
}
void DrawMenuBar(HWND h)
{
    PlatWnd *w = plat_wnd(h);
    if (w && w->visible) plat_draw_nonclient(w);
}

// Greys the system menu's commands the window cannot carry out in its
// present state; items the program removed stay removed.
void plat_sysmenu_states(PlatWnd *w)
{
    HMENU m = w->sysMenu;
    if (!m) return;
    // A maximized window, for example, has Restore enabled and Move, Size and Maximize greyed,
    // while Minimize depends on its style alone.
    bool thick = (w->style & WS_THICKFRAME) != 0, plain = !w->zoomed && !w->iconic;
    auto set = [m](UINT cmd, bool on) {
        EnableMenuItem(m, cmd, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    };
    set(SC_RESTORE, !plain);
    set(SC_MOVE, !w->zoomed);
    set(SC_SIZE, thick && plain);
    set(SC_MINIMIZE, (w->style & WS_MINIMIZEBOX) && !w->iconic);
    set(SC_MAXIMIZE, (w->style & WS_MAXIMIZEBOX) && !w->zoomed);
}

HMENU GetSystemMenu(HWND h, BOOL revert)
{
    PlatWnd *w = plat_wnd(h);
    if (!w) return nullptr;
    // Reverting throws the customised menu away and returns null; the next call without revert
    // builds a fresh standard one.
    if (revert && w->sysMenu) {
        DestroyMenu(w->sysMenu);
        w->sysMenu = nullptr;
        return nullptr;
    }
    if (!w->sysMenu) {
        HMENU m = CreatePopupMenu();
        AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
        AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
        AppendMenu(m, MF_STRING, SC_SIZE, "&Size");
        AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
        AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
        AppendMenu(m, MF_SEPARATOR, 0, nullptr);
        bool child = (w->style & WS_CHILD) != 0;
        AppendMenu(m, MF_STRING, SC_CLOSE, child ? "&Close\tCtrl+F4" : "&Close\tAlt+F4");
        // Switching to another program is a top-level window's matter.
        if (!child) {
            AppendMenu(m, MF_SEPARATOR, 0, nullptr);
            AppendMenu(m, MF_STRING, SC_TASKLIST, "S&witch To...\tCtrl+Esc");
        }
        // Stored before the states are set, because plat_sysmenu_states reads the menu from the
        // window.
        w->sysMenu = m;
        plat_sysmenu_states(w);
    }
    return w->sysMenu;
}

BOOL HiliteMenuItem(HWND h, HMENU menu, UINT item, UINT flags)
{
    PlatMenu *at;
    size_t idx;
    if (!plat_wnd(h) || !find_item(menu, item, flags, &at, &idx)) return FALSE;
    // draw_bar paints an item with this bit as highlighted even when it is not the tracked
    // selection, so the mark stays until a call clears it.
    at->items[idx].flags = (at->items[idx].flags & ~(UINT)MF_HILITE) | (flags & MF_HILITE);
    DrawMenuBar(h);
    return TRUE;
}

// ============================================================================
// Drawing
// ============================================================================

namespace {
const int POPUP_ITEM_H = 18, SEPARATOR_H = 8, BAR_PAD = 8, CHECK_W = 16;

// Text without its '&' marks; the index of the mnemonic in the result.
std::string plain(const std::string &s, int *mnemonic)
{
    std::string out;
    if (mnemonic) *mnemonic = -1;
    for (size_t i = 0; i < s.size(); i++) {
        // A double '&&' yields one literal '&', a single one is dropped and marks the next
        // character, and one at the very end stays as text. "Mi&nimize" becomes "Minimize" with
        // index 2; when several marks occur, the first counts.
        if (s[i] == '&' && i + 1 < s.size()) {
            if (s[i + 1] == '&') {
                out += '&';
                i++;
                continue;
            }
            if (mnemonic && *mnemonic < 0) *mnemonic = (int)out.size();
            continue;
        }
        out += s[i];
    }
    return out;
}

// Upper case, to match the letters key() and plat_track_menubar pass to mnemonic(); 0 means the
// text has no marked letter.
char mnemonic_of(const std::string &s)
{
    int m;
    std::string p = plain(s, &m);
    return m >= 0 ? (char)toupper((unsigned char)p[m]) : 0;
}

void menu_text(int x, int y, const std::string &s, COLORREF c, const RECT *clip)
{
    int m;
    std::string p = plain(s, &m);
    plat_screen_text(x, y, p.c_str(), c, false, clip);
    if (m >= 0) {
        // The underline runs from the width of the text before the letter to the width including
        // it, so it fits proportional fonts. It is one pixel high.
        int x0 = x + plat_screen_text_width(p.substr(0, m).c_str(), false);
        int x1 = x + plat_screen_text_width(p.substr(0, m + 1).c_str(), false);
        int base = y + plat_screen_text_height() - 2;
        plat_screen_fill(RECT{x0, base, x1, base + 1}, c);
    }
}

// Item rectangles of a window's menu bar, screen coordinates.
std::vector<RECT> bar_items(PlatMenu *m, const RECT &bar)
{
    // Drawing, hit testing and GetMenuItemRect share this layout, so what is clicked matches what
    // is seen. Items follow one another on a single line without wrapping: a 30-pixel text takes
    // 30 + 2 * 8 = 46 pixels.
    std::vector<RECT> out;
    int x = bar.left;
    for (auto &it : m->items) {
        // Only the part before a tab counts; draw_bar cuts the text at the same place, and the two
        // must agree.
        std::string p = plain(it.text.substr(0, it.text.find('\t')), nullptr);
        int w = plat_screen_text_width(p.c_str(), false) + 2 * BAR_PAD;
        out.push_back(RECT{x, bar.top, x + w, bar.bottom});
        x += w;
    }
    return out;
}

COLORREF item_colour(const PlatMenuItem &it, bool sel)
{
    // Grey wins over the selection, so a greyed item keeps its grey text on the highlight.
    // MF_DISABLED alone does not change the colour.
    if (it.flags & (MF_GRAYED)) return GetSysColor(COLOR_GRAYTEXT);
    return GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
}
} // namespace

static void draw_bar(PlatWnd *w, const RECT &bar, int sel)
{
    PlatMenu *m = plat_menu(w->menu);
    plat_screen_fill(bar, GetSysColor(COLOR_MENU));
    if (!m) return;
    std::vector<RECT> items = bar_items(m, bar);
    int ty = bar.top + (bar.bottom - bar.top - plat_screen_text_height()) / 2;
    for (size_t i = 0; i < items.size(); i++) {
        const PlatMenuItem &it = m->items[i];
        bool hi = (int)i == sel || (it.flags & MF_HILITE);
        RECT r = items[i];
        // Items run left to right, so once one starts beyond the bar the rest do too.
        if (r.left >= bar.right) break;
        if (hi) plat_screen_fill(r, GetSysColor(COLOR_HIGHLIGHT));
        menu_text(r.left + BAR_PAD, ty, it.text.substr(0, it.text.find('\t')), item_colour(it, hi),
                  &bar);
    }
}

void plat_draw_menubar(PlatWnd *w, const RECT &bar)
{
    draw_bar(w, bar, -1);
}

int plat_menubar_item_at(PlatWnd *w, POINT pt)
{
    PlatMenu *m = plat_menu(w->menu);
    if (!m) return -1;
    std::vector<RECT> items = bar_items(m, plat_menubar_rect(w));
    for (size_t i = 0; i < items.size(); i++)
        if (PtInRect(&items[i], pt)) return (int)i;
    return -1;
}

BOOL GetMenuItemRect(HWND h, HMENU menu, UINT item, LPRECT rc)
{
    PlatWnd *w = plat_wnd(h);
    PlatMenu *m = plat_menu(menu);
    // Only the bar of a top-level window has fixed rectangles to report; pop-ups and menus not
    // attached to this window fail.
    if (!w || !m || !rc || (w->style & WS_CHILD) || w->menu != menu) return FALSE;
    std::vector<RECT> items = bar_items(m, plat_menubar_rect(w));
    if (item >= items.size()) return FALSE;
    *rc = items[item];
    return TRUE;
}

namespace {
// An open pop-up: where it is, what was under it, the selected item.
struct Popup {
    HMENU menu;
    RECT rect;
    // Indexed like the menu's items at the moment of layout. The program may change the menu while
    // it is open, so code using both must check both sizes.
    std::vector<RECT> items;
    PlatScreenSave under;
    int sel = -1;
};

// The menu must exist, since it is not checked here; open() makes sure of that just before the
// call.
void popup_layout(Popup &p, int x, int y)
{
    PlatMenu *m = plat_menu(p.menu);
    // Labels and shortcut texts are measured as separate columns so that the shortcuts line up.
    // The height starts at 2 for the frame: three commands and a separator come to 2 + 3 * 18 + 8
    // = 64.
    int left = 0, right = 0, h = 2;
    for (auto &it : m->items) {
        size_t tab = it.text.find('\t');
        left = std::max(
            left, plat_screen_text_width(plain(it.text.substr(0, tab), nullptr).c_str(), false));
        if (tab != std::string::npos)
            right = std::max(right, plat_screen_text_width(it.text.substr(tab + 1).c_str(), false));
        h += (it.flags & MF_SEPARATOR) ? SEPARATOR_H : POPUP_ITEM_H;
    }
    // With a label column of 60 and a shortcut column of 40 this is 16 + 60 + 56 + 16 + 2 = 150.
    // The gap of 16 appears only when some item has a shortcut.
    int w = CHECK_W + left + (right ? 16 + right : 0) + CHECK_W + 2;
    // Shifts the pop-up back onto the screen. The inner max keeps the upper bound from going
    // negative, which std::clamp does not allow; a pop-up wider than the screen starts at 0.
    x = std::clamp(x, 0, std::max(0, PLAT_SCREEN_W - w));
    y = std::clamp(y, 0, std::max(0, PLAT_SCREEN_H - h));
    p.rect = RECT{x, y, x + w, y + h};
    p.items.clear();
    int yy = y + 1;
    for (auto &it : m->items) {
        int ih = (it.flags & MF_SEPARATOR) ? SEPARATOR_H : POPUP_ITEM_H;
        p.items.push_back(RECT{x + 1, yy, x + w - 1, yy + ih});
        yy += ih;
    }
}

void popup_draw(const Popup &p)
{
    PlatMenu *m = plat_menu(p.menu);
    plat_screen_fill(p.rect, GetSysColor(COLOR_MENU));
    plat_screen_frame(p.rect, 0);
    if (!m) return;
    int th = plat_screen_text_height();
    // Bounded by both lists, as the menu may have grown or shrunk since the layout was made.
    for (size_t i = 0; i < m->items.size() && i < p.items.size(); i++) {
        const PlatMenuItem &it = m->items[i];
        RECT r = p.items[i];
        if (it.flags & MF_SEPARATOR) {
            int cy = (r.top + r.bottom) / 2;
            plat_screen_fill(RECT{r.left, cy, r.right, cy + 1}, 0);
            continue;
        }
        bool sel = (int)i == p.sel;
        if (sel) plat_screen_fill(r, GetSysColor(COLOR_HIGHLIGHT));
        COLORREF c = item_colour(it, sel);
        int ty = r.top + (r.bottom - r.top - th) / 2;
        if (it.flags & MF_CHECKED) {
            // A check mark: two strokes.
            int cx = r.left + 4, cy = ty + th / 2;
            for (int k = 0; k < 3; k++)
                plat_screen_fill(RECT{cx + k, cy + k - 1, cx + k + 1, cy + k + 1}, c);
            for (int k = 0; k < 5; k++)
                plat_screen_fill(RECT{cx + 3 + k, cy + 1 - k, cx + 4 + k, cy + 3 - k}, c);
        }
        size_t tab = it.text.find('\t');
        menu_text(r.left + CHECK_W, ty, it.text.substr(0, tab), c, &r);
        if (tab != std::string::npos) {
            std::string acc = it.text.substr(tab + 1);
            int aw = plat_screen_text_width(acc.c_str(), false);
            plat_screen_text(r.right - CHECK_W - aw, ty, acc.c_str(), c, false, &r);
        }
        if (it.flags & MF_POPUP) {
            int cx = r.right - 8, cy = (r.top + r.bottom) / 2;
            // Four columns of 7, 5, 3 and 1 pixels form the arrow pointing right that marks a
            // cascade.
            for (int k = 0; k < 4; k++)
                plat_screen_fill(RECT{cx + k - 2, cy - 3 + k, cx + k - 1, cy + 4 - k}, c);
        }
    }
}

void save_under(Popup &p)
{
    p.under.save(p.rect);
}
void restore_under(const Popup &p)
{
    p.under.restore(p.rect);
}

bool selectable(const PlatMenuItem &it)
{
    return !(it.flags & MF_SEPARATOR);
}

// An item of a menu, or null when the menu has gone or changed under the
// loop (a program may change its menus while they are shown).
const PlatMenuItem *item_of(HMENU h, int i)
{
    // The pointer leads into the menu's vector, so it holds only until the program gets a chance
    // to change the menu, as in any SendMessage.
    PlatMenu *m = plat_menu(h);
    return (m && i >= 0 && i < (int)m->items.size()) ? &m->items[i] : nullptr;
}

// One run of the menu loop over a bar (or none) and a stack of pop-ups.
struct Tracker {
    HWND owner = nullptr;
    // Set only when a bar is tracked. It may dangle once the owner is destroyed, so the owner's
    // handle must be checked before it is used.
    PlatWnd *w = nullptr;
    HMENU bar = nullptr;
    RECT barRect{};
    std::vector<RECT> barItems;
    int barSel = -1;
    // The root pop-up is at index 0 and the deepest cascade at the back.
    std::vector<Popup> stack;
    bool sys = false;
    // The chosen command; 0 means that the loop ended without one.
    UINT result = 0;
    bool done = false;
    // A system menu opened by a click on its box: a second press on the box
    // within the double-click time closes the window.
    RECT closeBox{0, 0, 0, 0};
    DWORD openedAt = 0;

    PlatMenu *barMenu() { return plat_menu(bar); }

    void select_msg(HMENU in, int idx)
    {
        PlatMenu *m = plat_menu(in);
        if (!m || idx < 0 || idx >= (int)m->items.size()) return;
        const PlatMenuItem &it = m->items[idx];
        // A pop-up item has no id, so its sub-menu's handle is reported in its place.
        WPARAM id = (it.flags & MF_POPUP) ? (WPARAM)(UINT_PTR)it.sub : it.id;
        SendMessage(owner, WM_MENUSELECT, id, MAKELPARAM(it.flags | (sys ? MF_SYSMENU : 0), in));
    }

    void redraw_bar()
    {
        if (w && bar && plat_wnd(owner)) draw_bar(w, barRect, barSel);
    }

    void close_from(size_t level)
    {
        // Closed from the deepest up. A cascade overlaps its parent, so its saved pixels contain
        // part of the parent and have to go back before the parent's own are restored.
        while (stack.size() > level) {
            restore_under(stack.back());
            stack.pop_back();
        }
    }

    void open(HMENU menu, int x, int y, int index)
    {
        if (!plat_menu(menu)) return;
        // The program may fill or alter the menu in answer to this, so layout has to wait until it
        // returns.
        SendMessage(owner, WM_INITMENUPOPUP, (WPARAM)(UINT_PTR)menu,
                    MAKELPARAM(index, sys ? 1 : 0));
        // Looked up again because the handler may have destroyed the menu; an empty one is not
        // shown, and callers see that from the unchanged stack.
        if (!plat_menu(menu) || plat_menu(menu)->items.empty()) return;
        Popup p;
        p.menu = menu;
        popup_layout(p, x, y);
        // The pixels must be saved before the pop-up is painted over them.
        save_under(p);
        popup_draw(p);
        stack.push_back(std::move(p));
    }

    void open_bar_popup()
    {
        // A bar has one drop-down at a time, so the old one and its cascades go first. An item
        // that is no pop-up is merely highlighted and reported.
        close_from(0);
        PlatMenu *m = barMenu();
        if (!m || barSel < 0 || barSel >= (int)m->items.size() || barSel >= (int)barItems.size())
            return;
        const PlatMenuItem &it = m->items[barSel];
        redraw_bar();
        select_msg(bar, barSel);
        if (it.flags & MF_POPUP) open(it.sub, barItems[barSel].left, barRect.bottom + 1, barSel);
    }

    void set_sel(Popup &p, int i)
    {
        // Moves within the same item end here, so the owner is not sent WM_MENUSELECT for every
        // pixel.
        if (p.sel == i) return;
        p.sel = i;
        popup_draw(p);
        select_msg(p.menu, i);
    }

    // Opens the cascade of the selected item of the deepest pop-up.
    void open_sub()
    {
        Popup &p = stack.back();
        const PlatMenuItem *it = item_of(p.menu, p.sel);
        if (!it || p.sel >= (int)p.items.size()) return;
        // The cascade overlaps its parent's right edge by two pixels and lines its first row up
        // with the selected one. A greyed pop-up does not open.
        if ((it->flags & MF_POPUP) && !(it->flags & MF_GRAYED))
            open(it->sub, p.rect.right - 2, p.items[p.sel].top - 1, p.sel);
    }

    void choose(const PlatMenuItem &it)
    {
        // Choosing ends the loop even for a greyed or disabled item; the result then stays 0 and
        // no command follows.
        done = true;
        if (!(it.flags & (MF_GRAYED | MF_DISABLED | MF_POPUP | MF_SEPARATOR))) result = it.id;
    }

    // Where a screen point falls: level (-1 bar) and item, or false.
    bool hit(POINT pt, int *level, int *item)
    {
        // Searched from the deepest pop-up, since it is on top where cascades overlap their
        // parents.
        for (int l = (int)stack.size() - 1; l >= 0; l--)
            if (PtInRect(&stack[l].rect, pt)) {
                *level = l;
                *item = -1;
                // The frame belongs to the pop-up but to no item, so a point there counts as a hit
                // with item -1.
                for (size_t i = 0; i < stack[l].items.size(); i++)
                    if (PtInRect(&stack[l].items[i], pt)) *item = (int)i;
                return true;
            }
        for (size_t i = 0; i < barItems.size(); i++)
            if (PtInRect(&barItems[i], pt)) {
                *level = -1;
                *item = (int)i;
                return true;
            }
        return false;
    }

    void mouse(const PlatRawInput &in)
    {
        POINT pt{in.x, in.y};
        int level = -1, item = -1;
        bool on = hit(pt, &level, &item);
        bool pressed = plat_keys[VK_LBUTTON] & 0x80;
        if (in.type == PlatRawInput::MOVE) {
            if (!on) return;
            if (level < 0) {
                // Merely passing over the bar selects nothing; the pointer switches items only
                // while the button is held or a drop-down is open.
                if (item != barSel && (pressed || !stack.empty())) {
                    barSel = item;
                    open_bar_popup();
                }
                return;
            }
            // Deeper pop-ups close first, which makes this level the back of the stack, where
            // open_sub expects the selection to be.
            close_from(level + 1);
            const PlatMenuItem *it = item_of(stack[level].menu, item);
            if (it && selectable(*it)) {
                set_sel(stack[level], item);
                open_sub();
            }
            return;
        }
        if (in.button != 0) return;
        // A press outside the menu ends it. Inside a pop-up a press does nothing by itself, as the
        // choice is made on release.
        if (in.down) {
            if (!on) {
                done = true;
                // The subtraction is unsigned, so it stays right when the tick counter wraps.
                // Without a close box the rectangle is empty and contains no point.
                if (PtInRect(&closeBox, pt) && in.time - openedAt <= GetDoubleClickTime()) {
                    PlatMenu *m = stack.empty() ? nullptr : plat_menu(stack[0].menu);
                    for (size_t i = 0; m && i < m->items.size(); i++)
                        if (m->items[i].id == SC_CLOSE && selectable(m->items[i]))
                            choose(m->items[i]);
                }
                return;
            }
            if (level < 0) {
                // Pressing the bar item whose drop-down is open closes the menu altogether.
                if (item == barSel && !stack.empty()) {
                    close_from(0);
                    done = true;
                    return;
                }
                barSel = item;
                open_bar_popup();
            }
            return;
        }
        // Release: an item under the pointer is chosen.
        if (!on) return;
        if (level < 0) {
            const PlatMenuItem *it = item_of(bar, item);
            // On release a bar item is chosen only if it is the selected one and a plain command.
            // Releasing over a pop-up item leaves its drop-down open, so a menu can be opened with
            // a click.
            if (it && item == barSel && !(it->flags & MF_POPUP)) choose(*it);
            return;
        }
        if (const PlatMenuItem *it = item_of(stack[level].menu, item))
            if (!(it->flags & MF_POPUP) && selectable(*it)) choose(*it);
    }

    void move_sel(Popup &p, int dir)
    {
        PlatMenu *m = plat_menu(p.menu);
        if (!m) return;
        int n = (int)std::min(m->items.size(), p.items.size());
        if (n == 0) return;
        int i = p.sel;
        for (int k = 0; k < n; k++) {
            // Adding n keeps the remainder from going negative and wraps at both ends: with 4
            // items, up from 0 gives (0 - 1 + 4) % 4 = 3. The loop makes at most n steps, so a
            // menu of nothing but separators leaves the selection alone.
            i = (i + dir + n) % n;
            if (selectable(m->items[i])) {
                set_sel(p, i);
                return;
            }
        }
    }

    void key(const PlatRawInput &in)
    {
        if (!in.down) return;
        int vk = in.vk;
        if (vk == VK_MENU || vk == VK_F10) {
            done = true;
            return;
        }
        // Ctrl with a key is no mnemonic: the menu ends and the key goes to
        // the window as if the menu had not been entered (Ctrl+O is the
        // accelerator, not the O of a bar item; Ctrl+Esc the task list).
        if (plat_keys[VK_CONTROL] & 0x80) {
            // Ctrl and Shift by themselves keep the menu open, since they may be the start of a
            // longer combination.
            if (vk != VK_CONTROL && vk != VK_SHIFT) {
                plat_unread_raw(in);
                done = true;
            }
            return;
        }
        if (vk == VK_ESCAPE) {
            // Escape closes the deepest pop-up. A bar's drop-down closes to
            // the bar, still highlighted: the next Escape leaves the menu.
            if (stack.size() > 1 || (!stack.empty() && bar && barSel >= 0)) {
                close_from(stack.size() - 1);
                redraw_bar();
            } else {
                done = true;
            }
            return;
        }
        PlatMenu *bm = barMenu();
        // While no cascade is open, left and right walk along the bar; with deeper pop-ups, or
        // without a bar, they open and close cascades further down.
        if ((vk == VK_LEFT || vk == VK_RIGHT) && bm && stack.size() <= 1 && !bm->items.empty()) {
            int n = (int)bm->items.size();
            // Going left adds n - 1 in place of subtracting 1, so it wraps: with 4 items, 0 goes
            // to (0 + 3) % 4 = 3.
            barSel = ((barSel < 0 ? 0 : barSel) + (vk == VK_RIGHT ? 1 : n - 1)) % n;
            // Read before the pop-ups close, so that a neighbour drops down only if the previous
            // item was open.
            bool wasOpen = !stack.empty();
            close_from(0);
            redraw_bar();
            if (wasOpen) open_bar_popup();
            return;
        }
        if (vk == VK_RIGHT && !stack.empty()) {
            open_sub();
            return;
        }
        if (vk == VK_LEFT && stack.size() > 1) {
            close_from(stack.size() - 1);
            return;
        }
        if (vk == VK_UP || vk == VK_DOWN) {
            // On a bar with nothing dropped down, either arrow opens the selected item and selects
            // its first usable row.
            if (stack.empty()) {
                open_bar_popup();
                if (!stack.empty()) move_sel(stack.back(), 1);
            } else {
                move_sel(stack.back(), vk == VK_DOWN ? 1 : -1);
            }
            return;
        }
        if (vk == VK_RETURN) {
            if (stack.empty()) {
                const PlatMenuItem *it = item_of(bar, barSel);
                if (it && !(it->flags & MF_POPUP))
                    choose(*it);
                else
                    open_bar_popup();
                return;
            }
            Popup &p = stack.back();
            if (p.sel < 0) return;
            const PlatMenuItem *it = item_of(p.menu, p.sel);
            if (!it) return;
            if (it->flags & MF_POPUP)
                open_sub();
            else
                choose(*it);
            return;
        }
        // A key that brings no character falls back to its key code, which for letters and digits
        // equals the upper-case ASCII character.
        char c = in.ch ? (char)toupper((unsigned char)in.ch) : (char)vk;
        if (!isalnum((unsigned char)c)) return;
        mnemonic(c);
    }

    // A mnemonic letter: in the deepest pop-up, or on the bar.
    bool mnemonic(char c)
    {
        // An open pop-up takes the letter for itself: without a match there it beeps, and the bar
        // is not tried.
        if (!stack.empty()) {
            Popup &p = stack.back();
            PlatMenu *m = plat_menu(p.menu);
            for (size_t i = 0; m && i < m->items.size() && i < p.items.size(); i++)
                if (selectable(m->items[i]) && mnemonic_of(m->items[i].text) == c) {
                    PlatMenuItem it = m->items[i]; // the program may change the menu meanwhile
                    set_sel(p, (int)i);
                    if (it.flags & MF_POPUP)
                        open_sub();
                    else
                        choose(it);
                    return true;
                }
            MessageBeep(0);
            return false;
        }
        PlatMenu *bm = barMenu();
        if (!bm) return false;
        for (size_t i = 0; i < bm->items.size(); i++)
            if (mnemonic_of(bm->items[i].text) == c) {
                barSel = (int)i;
                if (bm->items[i].flags & MF_POPUP) {
                    open_bar_popup();
                    // Opened by keyboard, the drop-down starts with its first usable item
                    // selected, so Enter and the arrows work at once.
                    if (!stack.empty()) move_sel(stack.back(), 1);
                } else {
                    choose(bm->items[i]);
                }
                return true;
            }
        MessageBeep(0);
        return false;
    }

    void run()
    {
        PlatRawInput in;
        while (!done) {
            // Shows what the last input drew before the loop waits for the next one.
            plat_present();
            if (!plat_next_raw(&in)) break;
            // The owner may have been destroyed by a message sent while the previous input was
            // handled.
            if (!plat_wnd(owner)) break;
            // A character typed with no key press of its own is no command
            // of a menu.
            if (in.type == PlatRawInput::KEY)
                key(in);
            else if (in.type != PlatRawInput::CHAR)
                mouse(in);
        }
        // Reached however the loop ended, so the pixels under the pop-ups come back and the bar
        // loses its highlight even if input ran out.
        close_from(0);
        barSel = -1;
        redraw_bar();
        // Flags of 0xFFFF with no menu are the standard sign that the menu has closed; programs
        // use it to clear their help line.
        if (plat_wnd(owner)) SendMessage(owner, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
    }
};
} // namespace

// A child has no bar of its own, so tracking started from one climbs to the top-level window; a
// broken parent chain gives null.
static HWND top_level(HWND h)
{
    PlatWnd *w = plat_wnd(h);
    while (w && (w->style & WS_CHILD))
        w = plat_wnd(w->parent);
    return w ? w->h : nullptr;
}

// There are three ways in, tried in this order: a mnemonic key, a bar item to open at once, or
// keyboard entry that highlights the first item without opening it.
void plat_track_menubar(HWND h, int start, bool byKeyboard, char key)
{
    HWND top = top_level(h);
    PlatWnd *w = plat_wnd(top);
    if (!w || !plat_menu(w->menu) || !w->enabled) return;
    Tracker t;
    t.owner = top;
    t.w = w;
    t.bar = w->menu;
    t.barRect = plat_menubar_rect(w);
    t.barItems = bar_items(plat_menu(t.bar), t.barRect);
    SendMessage(top, WM_INITMENU, (WPARAM)(UINT_PTR)t.bar, 0);
    // The WM_INITMENU handler may have destroyed the window or its menu.
    if (!plat_wnd(top) || !plat_menu(t.bar)) return;
    if (key) {
        // The loop is entered only if the letter opened a drop-down. A letter that matches nothing
        // returns here, and one that names a plain bar command has its result posted without any
        // loop.
        if (!t.mnemonic((char)toupper((unsigned char)key)) || t.done) {
            if (t.done && t.result) PostMessage(top, WM_COMMAND, t.result, 0);
            t.redraw_bar();
            return;
        }
    } else if (start >= 0) {
        t.barSel = start;
        t.open_bar_popup();
    } else if (byKeyboard) {
        t.barSel = 0;
        t.redraw_bar();
        t.select_msg(t.bar, 0);
    }
    t.run();
    // Posted, not sent, so the command runs from the message queue after the menu has been taken
    // down.
    if (t.result && plat_wnd(top)) PostMessage(top, WM_COMMAND, t.result, 0);
}

// Runs a menu without a bar and returns the chosen command, or 0 if there was none; sending it on
// is up to the caller. With a close box, clickTime is the moment of the first click, from which a
// double click is measured.
int plat_track_popup(HMENU menu, int x, int y, HWND owner, bool sys, const RECT *closeBox,
                     DWORD clickTime)
{
    if (!plat_menu(menu) || !plat_wnd(owner)) return 0;
    Tracker t;
    t.owner = owner;
    t.sys = sys;
    if (closeBox) {
        t.closeBox = *closeBox;
        t.openedAt = clickTime;
    }
    SendMessage(owner, WM_INITMENU, (WPARAM)(UINT_PTR)menu, 0);
    t.open(menu, x, y, 0);
    // The owner may have emptied or destroyed the menu while it was being initialised, and then
    // there is nothing to track.
    if (t.stack.empty()) return 0;
    t.run();
    return (int)t.result;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, LPCRECT)
{
    PlatMenu *m = plat_menu(menu);
    if (!m || !plat_wnd(owner)) return FALSE;
    int id = plat_track_popup(menu, x, y, owner, false);
    if (id) PostMessage(owner, WM_COMMAND, id, 0);
    // TRUE says that the menu could be tracked, not that something was chosen.
    return TRUE;
}

// ============================================================================
// Accelerators
// ============================================================================

struct PlatAccelEntry {
    BYTE flags;
    // A virtual-key code when flags has FVIRTKEY, otherwise a character code.
    WORD key;
    WORD cmd;
};
struct PlatAccel {
    std::vector<PlatAccelEntry> entries;
};

static void delete_accel(void *a)
{
    delete (PlatAccel *)a;
}

HACCEL plat_accel_new(const std::vector<PlatAccelEntry> &entries)
{
    return plat_adopt<HACCEL>(PK_ACCEL, new PlatAccel{entries});
}

// Whether a window is h, lies inside it or is owned by it (or by a window
// inside it, and so on).
static bool belongs_to(HWND w, HWND h)
{
    for (; w; w = GetParent(w))
        if (w == h) return true;
    return false;
}

int TranslateAccelerator(HWND h, HACCEL ha, LPMSG msg)
{
    auto *a = (PlatAccel *)plat_handle_get((UINT_PTR)ha, PK_ACCEL);
    if (!a || !msg || !plat_wnd(h)) return 0;
    // Keys typed into a window of another top-level window that h does not
    // own (the layer's text viewer stands for a program of its own) are not
    // h's shortcuts.
    if (plat_wnd(msg->hwnd) && !belongs_to(msg->hwnd, h)) return 0;
    UINT m = msg->message;
    bool keyMsg = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
    bool charMsg = m == WM_CHAR || m == WM_SYSCHAR;
    if (!keyMsg && !charMsg) return 0;
    bool shift = plat_keys[VK_SHIFT] & 0x80, ctrl = plat_keys[VK_CONTROL] & 0x80;
    bool alt = plat_keys[VK_MENU] & 0x80;
    for (const PlatAccelEntry &e : a->entries) {
        if (e.flags & FVIRTKEY) {
            // Virtual-key entries react to key-down messages and character entries to character
            // messages, so one key stroke is not matched twice by the same entry.
            if (!keyMsg || e.key != (WORD)msg->wParam) continue;
            // The modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
            if (((e.flags & FSHIFT) != 0) != shift || ((e.flags & FCONTROL) != 0) != ctrl ||
                ((e.flags & FALT) != 0) != alt)
                continue;
        } else {
            if (!charMsg || e.key != (WORD)(msg->wParam & 0xFF)) continue;
            // Alt shows in the message kind here, as WM_SYSCHAR. Shift is not compared because it
            // is already part of the character.
            if (((e.flags & FALT) != 0) != (m == WM_SYSCHAR)) continue;
        }
        // The command goes to the given window, whichever window has the
        // focus; an item greyed or disabled in its menu sends nothing.
        HMENU menu = GetMenu(h);
        PlatMenu *at;
        size_t idx;
        if (plat_menu(menu)) {
            // Lets the program bring the greying of its items up to date before it is tested, as
            // it would when the menu is opened.
            SendMessage(h, WM_INITMENU, (WPARAM)(UINT_PTR)menu, 0);
            // The handler may have destroyed the window; the key still counts as used. The same
            // holds for a greyed item, whose key must not reach the window as ordinary input.
            if (!plat_wnd(h)) return 1;
            if (find_item(menu, e.cmd, MF_BYCOMMAND, &at, &idx) &&
                (at->items[idx].flags & (MF_GRAYED | MF_DISABLED)))
                return 1;
        }
        // A command that appears in no menu is sent as well. The high word of 1 marks it as coming
        // from an accelerator, and returning at once lets the first matching entry win.
        SendMessage(h, WM_COMMAND, e.cmd, MAKELPARAM(0, 1));
        return 1;
    }
    return 0;
}
