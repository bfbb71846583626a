// Palette window procedures: painting the buttons from the bitmap strip,
// the toolbar's press-and-release buttons and the tool box's radio group.
#include "btndeck_int.h"

// ============================================================================
// Painting
// ============================================================================

// Strip rows: a toolbar button pressed wins over disabled, disabled over
// checked; a tool box tool disabled wins over selected.
static int toolbar_row(WORD flags)
{
    if (flags & TOOL_PRESSED) return 1;
    if (flags & TOOL_DISABLED) return 3;
    if (flags & TOOL_CHECKED) return 2;
    return 0;
}

static int toolbox_row(WORD flags)
{
    if (flags & TOOL_DISABLED) return 2;
    if (flags & TOOL_CHECKED) return 1;
    return 0;
}

// Copies each button's image for its state from the strip, one transfer a
// button from a memory context holding the strip.
static void paint_buttons(HDC dc, HWND hwnd, int (*row)(WORD))
{
    ToolTable t(hwnd);
    if (!t) return;
    int w = (int)tool_get(hwnd, TS_WIDTH), h = (int)tool_get(hwnd, TS_HEIGHT);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP old = SelectObject(mem, (HBITMAP)tool_get(hwnd, TS_BITMAP));
    for (int i = 0; i < t.count; i++) {
        const ToolButton &b = t.buttons[i];
        if (IsRectEmpty(&b.rc)) continue; // a tool with no place in the grid
        BitBlt(dc, b.rc.left, b.rc.top, w, h, mem, i * w, row(b.flags) * h, SRCCOPY);
    }
    SelectObject(mem, old);
    DeleteDC(mem);
}

static void hline(HDC dc, int y, int width, COLORREF colour)
{
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HPEN old = SelectObject(dc, pen);
    MoveTo(dc, 0, y);
    LineTo(dc, width, y);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// The toolbar: a white line along its top edge, a black one along its
// bottom edge with a shadow line above it, then the buttons.
static void paint_toolbar(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    hline(dc, 0, rc.right, RGB(255, 255, 255));
    hline(dc, rc.bottom - 1, rc.right, RGB(0, 0, 0));
    hline(dc, rc.bottom - 2, rc.right, GetSysColor(COLOR_BTNSHADOW));
    paint_buttons(dc, hwnd, toolbar_row);
    EndPaint(hwnd, &ps);
}

static void paint_toolbox(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    paint_buttons(dc, hwnd, toolbox_row);
    EndPaint(hwnd, &ps);
}

// The button table goes with its window; the bitmap stays the caller's.
static void free_table(HWND hwnd)
{
    if (HGLOBAL table = (HGLOBAL)tool_get(hwnd, TS_TABLE)) GlobalFree(table);
    tool_set(hwnd, TS_TABLE, 0);
    tool_set(hwnd, TS_COUNT, 0);
}

// ============================================================================
// Toolbar
// ============================================================================

// The first tool under the mouse when it is enabled, else -1; a press on a
// disabled tool beeps.
static int enabled_tool_at(const ToolTable &t, POINT pt)
{
    for (int i = 0; i < t.count; i++) {
        if (!PtInRect(&t.buttons[i].rc, pt)) continue;
        if (!(t.buttons[i].flags & TOOL_DISABLED)) return i;
        MessageBeep(0);
        return -1;
    }
    return -1;
}

// A press on an enabled button holds it down and captures the mouse.
static void toolbar_press(HWND hwnd, POINT pt)
{
    ToolTable t(hwnd);
    int i = enabled_tool_at(t, pt);
    if (i < 0) return;
    ToolButton &b = t.buttons[i];
    t.set_index(i);
    b.flags |= TOOL_PRESSED;
    t.invalidate(i);
    t.post(WM_TOOLHINT, b.id);
    SetCapture(hwnd);
}

// While held, the button shows pressed only with the mouse over it.
static void toolbar_drag(HWND hwnd, POINT pt)
{
    ToolTable t(hwnd);
    int i = t.index();
    if (i < 0) return;
    ToolButton &b = t.buttons[i];
    bool inside = PtInRect(&b.rc, pt), pressed = (b.flags & TOOL_PRESSED) != 0;
    if (inside == pressed) return;
    b.flags ^= TOOL_PRESSED;
    t.invalidate(i);
    t.post(WM_TOOLHINT, inside ? b.id : 0);
}

// Letting go over the held button sends its command; elsewhere, nothing.
static void toolbar_release(HWND hwnd, POINT pt)
{
    ReleaseCapture();
    ToolTable t(hwnd);
    if (!t) return;
    t.post(WM_TOOLHINT, 0);
    int i = t.index();
    if (i >= 0) {
        ToolButton &b = t.buttons[i];
        if (PtInRect(&b.rc, pt) && (b.flags & TOOL_PRESSED)) {
            b.flags &= (WORD)~TOOL_PRESSED;
            t.invalidate(i);
            t.post(WM_COMMAND, b.id);
        }
    }
    t.set_index(-1);
}

LRESULT TOOLBARWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: paint_toolbar(hwnd); return 0;
    case WM_LBUTTONDOWN: toolbar_press(hwnd, MAKEPOINT(lParam)); return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == hwnd) toolbar_drag(hwnd, MAKEPOINT(lParam));
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd) toolbar_release(hwnd, MAKEPOINT(lParam));
        return 0;
    case WM_DESTROY: free_table(hwnd); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// ============================================================================
// Tool box
// ============================================================================

// A press on another enabled tool moves the selection to it and sends its
// command; on the selected tool nothing happens, on a disabled one a beep.
static void toolbox_press(HWND hwnd, POINT pt)
{
    ToolTable t(hwnd);
    int k = enabled_tool_at(t, pt), was = t.index();
    if (k < 0 || k == was) return;
    if (was >= 0) {
        t.buttons[was].flags &= (WORD)~TOOL_CHECKED;
        t.invalidate(was);
    }
    t.set_index(k);
    t.buttons[k].flags |= TOOL_CHECKED;
    t.invalidate(k);
    t.post(WM_COMMAND, t.buttons[k].id);
}

// Close only hides the tool box and tells the parent.
static void toolbox_close(HWND hwnd)
{
    ShowWindow(hwnd, SW_HIDE);
    PostMessage(GetParent(hwnd), WM_TOOLBOXCLOSED, (WPARAM)hwnd, 0);
}

LRESULT TOOLBOXWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: paint_toolbox(hwnd); return 0;
    case WM_LBUTTONDOWN: toolbox_press(hwnd, MAKEPOINT(lParam)); return 0;
    case WM_CLOSE: toolbox_close(hwnd); return 0;
    case WM_DESTROY: free_table(hwnd); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}
