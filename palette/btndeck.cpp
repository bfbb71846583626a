// Palette library calls: start-up of the two window classes, creation of
// toolbars and tool boxes with their button tables, and the state calls.
#include "btndeck_int.h"

#include "plat.h"

#include <algorithm>
#include <string>
#include <strings.h>

namespace {
// The library's own instance: its resources, apart from the program's.
HINSTANCE deckInstance;
// The library's resource file, found beside the library itself.
const char kResourceFile[] = "btndeck.res";
// The hand cursor's resource number in that file.
const int kHandCursor = 1;
} // namespace

// ============================================================================
// Window data and the locked button table
// ============================================================================

LONG_PTR tool_get(HWND hwnd, ToolSlot slot)
{
    return GetWindowLong(hwnd, (int)(slot * sizeof(LONG_PTR)));
}

void tool_set(HWND hwnd, ToolSlot slot, LONG_PTR value)
{
    SetWindowLong(hwnd, (int)(slot * sizeof(LONG_PTR)), value);
}

// A live window of one of the two classes: nothing else is read as one.
static bool is_palette(HWND hwnd)
{
    char name[16];
    if (!IsWindow(hwnd) || !GetClassName(hwnd, name, sizeof name)) return false;
    return !strcasecmp(name, TOOLBAR_CLASS) || !strcasecmp(name, TOOLBOX_CLASS);
}

ToolTable::ToolTable(HWND h) : hwnd(h)
{
    if (!is_palette(h)) return;
    table = (HGLOBAL)tool_get(h, TS_TABLE);
    LONG_PTR n = tool_get(h, TS_COUNT);
    if (!table || n <= 0) return;
    buttons = (ToolButton *)GlobalLock(table);
    if (buttons) count = (int)n;
}

ToolTable::~ToolTable()
{
    if (buttons) GlobalUnlock(table);
}

int ToolTable::find(UINT id) const
{
    for (int i = 0; i < count; i++)
        if (buttons[i].id == (WORD)id) return i;
    return -1;
}

int ToolTable::index() const
{
    LONG_PTR i = tool_get(hwnd, TS_INDEX);
    return i >= 0 && i < count ? (int)i : -1;
}

void ToolTable::invalidate(int i) const
{
    InvalidateRect(hwnd, &buttons[i].rc, FALSE);
}

void ToolTable::post(UINT msg, WPARAM wParam) const
{
    PostMessage(GetParent(hwnd), msg, wParam, 0);
}

// ============================================================================
// Start-up
// ============================================================================

static bool register_class(LPCSTR name, WNDPROC proc, HBRUSH background, HCURSOR cursor)
{
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = TOOL_WND_EXTRA;
    wc.hInstance = deckInstance;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    return RegisterClass(&wc) != 0;
}

// The hand cursor from the library's own resources; the arrow when the
// library's resource file cannot be read (the palette works without it).
static HCURSOR load_hand_cursor()
{
    std::string path = plat_module_dir((const void *)&BTNDECKINIT) + "/" + kResourceFile;
    deckInstance = plat_load_instance(path.c_str(), nullptr);
    HCURSOR hand = deckInstance ? LoadCursor(deckInstance, MAKEINTRESOURCE(kHandCursor)) : nullptr;
    return hand ? hand : LoadCursor(nullptr, IDC_ARROW);
}

BOOL BTNDECKINIT()
{
    WNDCLASS wc;
    bool bar = GetClassInfo(deckInstance, TOOLBAR_CLASS, &wc);
    bool box = GetClassInfo(deckInstance, TOOLBOX_CLASS, &wc);
    if (bar && box) return TRUE;
    HCURSOR hand = load_hand_cursor();
    if (!bar)
        bar = register_class(TOOLBAR_CLASS, TOOLBARWNDPROC, (HBRUSH)GetStockObject(LTGRAY_BRUSH),
                             hand);
    if (!box) box = register_class(TOOLBOX_CLASS, TOOLBOXWNDPROC, nullptr, hand);
    return bar && box;
}

// ============================================================================
// Creation
// ============================================================================

// The size of a bitmap strip; false when it is not a bitmap.
static bool strip_size(HBITMAP bitmap, BITMAP *bm)
{
    return bitmap && GetObject(bitmap, sizeof *bm, bm) == (int)sizeof *bm && bm->bmWidth > 0 &&
           bm->bmHeight > 0;
}

// What both creating calls ask of their arguments.
static bool can_create(HWND parent, HBITMAP bitmap, int count, const ToolButtonSpec *specs,
                       BITMAP *bm)
{
    return IsWindow(parent) && count > 0 && specs && strip_size(bitmap, bm);
}

// Gives a new window its button table, with the ids of the caller's records,
// and its window data; false when the table cannot be allocated.
static bool attach_table(HWND hwnd, HBITMAP bitmap, int count, int w, int h,
                         const ToolButtonSpec *specs)
{
    unsigned long long bytes = (unsigned long long)count * sizeof(ToolButton);
    HGLOBAL table = bytes <= 0xFFFFFFFFull ? GlobalAlloc(GHND, (DWORD)bytes) : nullptr;
    if (!table) return false;
    tool_set(hwnd, TS_TABLE, (LONG_PTR)table);
    tool_set(hwnd, TS_BITMAP, (LONG_PTR)bitmap);
    tool_set(hwnd, TS_COUNT, count);
    tool_set(hwnd, TS_WIDTH, w);
    tool_set(hwnd, TS_HEIGHT, h);
    tool_set(hwnd, TS_INDEX, -1);
    ToolTable t(hwnd);
    for (int i = 0; i < t.count; i++)
        t.buttons[i].id = (WORD)specs[i].id;
    return t.count == count;
}

HWND CREATETOOLBAR(HWND parent, HBITMAP bitmap, int count, BOOL visible,
                   const ToolButtonSpec *specs)
{
    BITMAP bm;
    if (!can_create(parent, bitmap, count, specs, &bm)) return nullptr;
    int w = bm.bmWidth / count, h = bm.bmHeight / 4;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (visible ? WS_VISIBLE : 0);
    HWND hwnd = CreateWindow(TOOLBAR_CLASS, nullptr, style, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                             h + 6, parent, nullptr, deckInstance, nullptr);
    if (!hwnd) return nullptr;
    if (!attach_table(hwnd, bitmap, count, w, h, specs)) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    ToolTable t(hwnd);
    int gap = 0;
    for (int i = 0; i < count; i++) {
        if (specs[i].style == TOOLSTYLE_GAP) gap += TOOLBAR_GAP;
        int left = gap + i * w;
        t.buttons[i].rc = RECT{left, 2, left + w, 2 + h};
    }
    return hwnd;
}

// Leaves Move and Close in a tool box's system menu.
static void trim_system_menu(HWND hwnd)
{
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    for (UINT cmd : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_TASKLIST})
        DeleteMenu(menu, cmd, MF_BYCOMMAND);
    for (int i = GetMenuItemCount(menu) - 1; i >= 0; i--)
        if (GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR) DeleteMenu(menu, i, MF_BYPOSITION);
    DrawMenuBar(hwnd);
}

// Grows a window whose client area came out smaller than cx x cy: the
// caption metric need not count the border line above the caption.
static void fit_client(HWND hwnd, int cx, int cy)
{
    RECT c, r;
    GetClientRect(hwnd, &c);
    GetWindowRect(hwnd, &r);
    int dx = std::max(0, cx - (int)c.right), dy = std::max(0, cy - (int)c.bottom);
    if (dx || dy)
        MoveWindow(hwnd, r.left, r.top, r.right - r.left + dx, r.bottom - r.top + dy, TRUE);
}

HWND CREATETOOLBOX(HWND parent, HBITMAP bitmap, int count, int x, int y, int columns, int rows,
                   BOOL visible, const ToolButtonSpec *specs)
{
    BITMAP bm;
    if (!can_create(parent, bitmap, count, specs, &bm)) return nullptr;
    columns = std::clamp(columns, 0, 0x7FFF);
    rows = std::clamp(rows, 0, 0x7FFF);
    int w = bm.bmWidth / count, h = bm.bmHeight / 3;
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | (visible ? WS_VISIBLE : 0);
    int cx = columns * w + 2 * GetSystemMetrics(SM_CXBORDER);
    int cy = GetSystemMetrics(SM_CYCAPTION) + rows * h + GetSystemMetrics(SM_CYBORDER);
    HWND hwnd = CreateWindowEx(WS_EX_NOPARENTNOTIFY, TOOLBOX_CLASS, "", style, x, y, cx, cy, parent,
                               nullptr, deckInstance, nullptr);
    if (!hwnd) return nullptr;
    fit_client(hwnd, columns * w, rows * h);
    trim_system_menu(hwnd);
    if (!attach_table(hwnd, bitmap, count, w, h, specs)) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    {
        // Column by column; tools past columns x rows keep an empty rectangle.
        ToolTable t(hwnd);
        long long cells = std::min<long long>(count, (long long)columns * rows);
        for (int k = 0; k < cells; k++) {
            int column = k / rows, row = k % rows;
            t.buttons[k].rc = RECT{column * w, row * h, (column + 1) * w, (row + 1) * h};
        }
    }
    SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    return hwnd;
}

// ============================================================================
// State calls
// ============================================================================

// Sets or clears a flag of the first tool with the id and repaints it.
static void set_flag(HWND palette, UINT id, WORD flag, bool on)
{
    ToolTable t(palette);
    if (!t) return;
    int i = t.find(id);
    if (i < 0) return;
    if (on)
        t.buttons[i].flags |= flag;
    else
        t.buttons[i].flags &= (WORD)~flag;
    t.invalidate(i);
}

void ENABLETOOL(HWND palette, UINT id, BOOL enable)
{
    set_flag(palette, id, TOOL_DISABLED, !enable);
}

void CHECKTOOL(HWND palette, UINT id, BOOL check)
{
    set_flag(palette, id, TOOL_CHECKED, check != 0);
}

void TOGGLETOOLS(HWND palette, UINT first, UINT last, UINT selected)
{
    ToolTable t(palette);
    for (int i = 0; i < t.count; i++) {
        ToolButton &b = t.buttons[i];
        if (b.id < (WORD)first || b.id > (WORD)last) continue;
        if (b.id == (WORD)selected) {
            b.flags |= TOOL_CHECKED;
            t.set_index(i);
        } else {
            b.flags &= (WORD)~TOOL_CHECKED;
        }
        t.invalidate(i);
    }
}

int ISTOOLSELECTED(HWND palette, UINT id)
{
    ToolTable t(palette);
    if (!t) return 0;
    int i = t.find(id);
    if (i >= 0) return (t.buttons[i].flags & TOOL_CHECKED) ? 1 : 0;
    // An id the window lacks answers with its last tool's id: non-zero for
    // every real id, which the editor reads as "leave this group alone".
    return (int16_t)t.buttons[t.count - 1].id;
}
