// Mouse tracking: the small modal loops that follow the mouse between messages
// (taken off the queue, never dispatched) and the scroll of a drag at an edge.
#include "schematic/tracking.h"

#include "schematic/colors.h"
#include "schematic/sheet.h"

namespace {

// The message ranges a modal loop takes, in this order: everything but
// WM_PAINT (a paint request is not removed by taking it, so it stays for the
// window) and WM_QUIT (which stays for the main loop).
struct Range {
    UINT first, last;
};
constexpr Range kRanges[] = {{1, WM_PAINT - 1}, {WM_PAINT + 1, WM_QUIT - 1}, {WM_QUIT + 1, ~0u}};

bool peekQueued(MSG *msg, UINT flags)
{
    for (const Range &r : kRanges)
        if (PeekMessage(msg, nullptr, r.first, r.last, flags)) return true;
    return false;
}

bool quitting()
{
    MSG m;
    return PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

// A screen point in the circuit window's logical coordinates.
POINT toLogical(HWND window, POINT p)
{
    ScreenToClient(window, &p);
    HDC dc;
    GetaDC(window, &dc);
    DPtoLP(dc, &p, 1);
    ReleaseDC(window, dc);
    return p;
}

// Waits ms on the millisecond clock while the host's input keeps coming into
// the queue, so that each input carries the time it came at.
void waitTakingInput(DWORD ms)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms)
        Yield();
}

// After a left press: a second press that followed within the wait makes a
// double-click (the circuit window gets no double-click messages itself).
bool secondPress(const MSG &first)
{
    UINT dbl = GetDoubleClickTime();
    DWORD wait = dbl > 500 ? 300 : dbl / 2;
    waitTakingInput(wait);
    MSG m;
    if (!PeekMessage(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE)) return false;
    if (m.time - first.time > wait) return false;
    PeekMessage(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE);
    return true;
}

void moveOrClicks(int *event, int *x, int *y, bool wait)
{
    POINT start;
    GetCursorPos(&start);
    POINT at = start;
    *event = evMoved;
    SetCapture(Sheet.MainWnd);
    MSG m;
    for (;;) {
        if (!TrackMessage(&m, wait)) {
            if (wait) *event = evKey;
            break;
        }
        switch (m.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (m.wParam != VK_SHIFT) *event = evKey;
            break;
        case WM_MOUSEMOVE:
            if (m.wParam & MK_LBUTTON) *event = evClick;
            break;
        case WM_LBUTTONDOWN: *event = secondPress(m) ? evDoubleClick : evClick; break;
        case WM_LBUTTONDBLCLK: *event = evDoubleClick; break;
        default: break;
        }
        if (*event != evMoved || m.pt.x != start.x || m.pt.y != start.y) {
            at = m.pt;
            break;
        }
    }
    ReleaseCapture();
    POINT p = toLogical(Sheet.MainWnd, at);
    *x = p.x;
    *y = p.y;
}

void moveOrButtonUp(HWND window, int *state, int *x, int *y, bool convert, bool wait)
{
    POINT start;
    GetCursorPos(&start);
    POINT at = start;
    *state = 1;
    SetCapture(window);
    MSG m;
    while (*state == 1) {
        if (!TrackMessage(&m, wait)) {
            if (wait) *state = 0;
            break;
        }
        at = m.pt;
        if (m.message == WM_MOUSEMOVE)
            *state = (m.wParam & MK_LBUTTON) ? 1 : 0;
        else if (m.message == WM_LBUTTONUP)
            *state = 0;
        if (m.pt.x != start.x || m.pt.y != start.y) break;
    }
    ReleaseCapture();
    if (convert) {
        at = toLogical(window, at);
    } else {
        ScreenToClient(window, &at);
    }
    *x = at.x;
    *y = at.y;
}

} // namespace

bool TrackMessage(MSG *msg, bool wait)
{
    if (quitting()) return false;
    if (peekQueued(msg, PM_REMOVE)) return true;
    if (!wait) return false;
    // Headless with nothing queued, GetMessage answers at once that no input
    // can come; on a desktop it waits for the next input.
    return GetMessage(msg, nullptr, WM_QUIT + 1, ~0u) != FALSE;
}

void GetMouse(HWND window, POINT *point)
{
    GetCursorPos(point);
    *point = toLogical(window, *point);
}

bool MouseOnSheet(POINT *view)
{
    if (!Sheet.IsMainWnd) return false;
    GetMouse(Sheet.MainWnd, view);
    return true;
}

bool MouseInCircuitWindow()
{
    if (!Sheet.IsMainWnd) return false;
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(Sheet.MainWnd, &p);
    RECT client;
    GetClientRect(Sheet.MainWnd, &client);
    return PtInRect(&client, p) != FALSE;
}

void WaitLeftButtonUp()
{
    DWORD start = GetTickCount();
    MSG m;
    for (;;) {
        Yield(); // the host's input behind what is queued
        if (PeekMessage(&m, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) return;
        if (quitting() || GetTickCount() - start >= 2000) return;
        if (!WaitMessage()) return; // nothing can come
    }
}

void WaitMoveOrClicks(int *event, int *x, int *y)
{
    moveOrClicks(event, x, y, true);
}

void PollMoveOrClicks(int *event, int *x, int *y)
{
    moveOrClicks(event, x, y, false);
}

void WaitMoveOrButtonUp(HWND window, int *state, int *x, int *y, bool convert)
{
    moveOrButtonUp(window, state, x, y, convert, true);
}

void PollMoveOrButtonUp(HWND window, int *state, int *x, int *y)
{
    moveOrButtonUp(window, state, x, y, true, false);
}

bool ReleasedWithin(DWORD clickTime, int ms)
{
    waitTakingInput(static_cast<DWORD>(ms));
    bool released = false;
    MSG m;
    // Only the mouse's messages: keys pressed and characters typed meanwhile
    // stay queued for the window they were typed into.
    for (int i = 0; i < 5 && PeekMessage(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE);
         i++) {
        if (m.time - clickTime > static_cast<DWORD>(ms)) break;
        // A second press is the next click (with this one a double-click):
        // it stays for the window.
        if (m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONDBLCLK) break;
        PeekMessage(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE);
        if (m.message == WM_LBUTTONUP) released = true;
    }
    return released;
}

bool WithinDoubleClick(DWORD earlier, DWORD later)
{
    return later - earlier <= GetDoubleClickTime();
}

void DetermineScroll(POINT point, POINT topLeft, POINT bottomRight, UINT *message, int *code)
{
    if (point.x >= bottomRight.x) {
        *message = WM_HSCROLL;
        *code = SB_LINEDOWN;
    } else if (point.x <= topLeft.x) {
        *message = WM_HSCROLL;
        *code = SB_LINEUP;
    } else if (point.y >= bottomRight.y) {
        *message = WM_VSCROLL;
        *code = SB_LINEDOWN;
    } else if (point.y <= topLeft.y) {
        *message = WM_VSCROLL;
        *code = SB_LINEUP;
    }
}
