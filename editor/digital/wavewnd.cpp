// Waveform window: every scope probe's history as a trace scrolling one
// column per tick, with names, break boxes, grid and tick numbers.
#include "digital/wave.h"

#include "digital/drawdev.h"
#include "digital/scope.h"
#include "digital/simctl.h"
#include "digital/simshell.h"
#include "model/devdata.h"
#include "model/hooks.h"
#include "model/message.h"
#include "model/records.h"
#include "model/resids.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/sheet.h"
#include "schematic/tracking.h"

#include <cstdio>
#include <cstring>

// Draws the scope records' sampled histories as traces in a child window of the frame, and lets
// the user set break modes and reorder the traces. Each tick DoWaveDisplay shifts the picture one
// column left and adds the newest samples; painting and resizing go through DoCompleteWaveDisplay,
// which rebuilds everything from the histories. Both take their levels from one set of helpers
// that include the scroll offset. LabelWaveWindow stores the label boxes that clicks are later
// tested against, so it must run before a click can find a trace. Traces pair scope devices with
// scope records by order alone, so the two lists must stay in step.
WaveState Wave;

namespace {

// The names take the left nine characters of the window.
int namesWidth()
{
    // With the default width of 7 this is 63 pixels; DoWaveDisplay keeps this strip out of its
    // scrolling, so the names stay put.
    return 9 * Wave.CCWidth;
}

// The window's height for n traces: caption, margin and 26 pixels a trace.
int windowHeight(int traces)
{
    return GetSystemMetrics(SM_CYCAPTION) + 15 + 26 * traces;
}

HWND frameWindow()
{
    return ModelHooks.app.frameWindow();
}

// The window list: the fifth popup of the frame's menu.
HMENU windowList()
{
    // GetSubMenu counts from 0, so 4 is the fifth popup. The result is null without a frame or a
    // menu bar, and callers must test for that.
    HWND frame = frameWindow();
    HMENU bar = frame ? GetMenu(frame) : nullptr;
    return bar ? GetSubMenu(bar, 4) : nullptr;
}

// Used both to append the item and to find it again for removal, so both places must keep the same
// text, tab and ampersand included.
constexpr const char *kItemText = "&2 WaveForms\tALT+2";

void checkWaveformsItem(bool on)
{
    if (HWND frame = frameWindow())
        if (HMENU bar = GetMenu(frame))
            CheckMenuItem(bar, cmdWaveforms, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

// Removes the window's own item from the window list. Plot windows number
// their items from cmdWaveWindow too, so the item is found by its text as well.
void removeWindowItem()
{
    HMENU list = windowList();
    if (!list) return;
    // Positions are walked from the end, and the walk stops at the first match, so a single item
    // is removed per closed window.
    for (int i = GetMenuItemCount(list) - 1; i >= 0; i--) {
        char text[40] = "";
        GetMenuString(list, (UINT)i, text, sizeof text, MF_BYPOSITION);
        if (GetMenuItemID(list, i) == cmdWaveWindow && std::strcmp(text, kItemText) == 0) {
            DeleteMenu(list, (UINT)i, MF_BYPOSITION);
            DrawMenuBar(frameWindow());
            return;
        }
    }
}

COLORREF itemColor(int item)
{
    return RGBColor(Drawing.DefinedColors[item]);
}

// The number of scope records: the traces.
int traceCount()
{
    return (int)ScopeRecordCount();
}

// A history position wrapped into 1..255.
int position(int p)
{
    // Only positions below 1 are wrapped, which is enough for callers that step backwards: 0
    // becomes 255 and -1 becomes 254. Slot 0 is never read through here, and a position above the
    // range would pass unchanged.
    while (p < 1)
        p += kScopeHistory - 1;
    return p;
}

// The low level of trace k (from 1), scrolled.
int lowLevel(int k)
{
    // Each trace owns a band two height units tall. With a height of 11 and no scrolling, trace 1
    // has its low level at 22 and trace 2 at 44.
    return 2 * k * Wave.waveHeight - View.ScopeYOffset;
}

int levelOf(int k, NodeState s)
{
    // Smaller y is higher on the screen. For trace 1 at the default height, Low lies at 22, High
    // at 11 and every other state, the Off forms included, at 17.
    int y = lowLevel(k);
    if (s == Low) return y;
    if (s == High) return y - Wave.waveHeight;
    return y - Wave.waveHeight / 2;
}

NodeState sample(const ScopeListNode *r, int p)
{
    return r->history[position(p)];
}

bool clientOf(RECT *client)
{
    // On false the rectangle is left unwritten, so callers must return without using it.
    if (!Wave.WaveWindow || !IsWindow(Wave.WaveWindow)) return false;
    GetClientRect(Wave.WaveWindow, client);
    return true;
}

void fillBackground(HDC dc, const RECT *r)
{
    HBRUSH brush = CreateSolidBrush(itemColor(ciWaveBkgnd));
    FillRect(dc, r, brush);
    DeleteObject(brush);
}

// A font from a logical font record, selected; the previous one comes back.
HFONT selectFont(HDC dc, const LOGFONT &record, HFONT *made)
{
    *made = CreateFontIndirect(&record);
    // The caller must hand both fonts to restoreFont, or the created font leaks.
    return (HFONT)SelectObject(dc, *made);
}

void restoreFont(HDC dc, HFONT previous, HFONT made)
{
    // The old font goes back first, because a font must not be deleted while it is selected into a
    // context.
    SelectObject(dc, previous);
    DeleteObject(made);
}

void drawTickNumber(HDC dc, int x, int y, long count)
{
    char text[16];
    std::snprintf(text, sizeof text, "%ld", count);
    TextOut(dc, x, y, text, (int)std::strlen(text));
}

/* Moving a trace */

// The n-th scope device with a record, in list order, and its predecessor.
ObjListNode *nthScopeDevice(int n, ObjListNode **before)
{
    // The list is circular with its head as a sentinel, so the first item's predecessor is the
    // head itself. Devices without a record are passed over without counting down n. When n is too
    // large the result is null and before stays unwritten.
    ObjListNode *prev = Circuit.ObjListHead;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead;
         prev = d, d = d->next)
        if (ScopeHasRecord(d) && --n == 0) {
            if (before) *before = prev;
            return d;
        }
    return nullptr;
}

ScopeListNode *nthRecord(int n, ScopeListNode **before)
{
    ScopeListNode *prev = Scopes.ScopeListHead;
    for (ScopeListNode *r = Scopes.ScopeListHead->next; r != Scopes.ScopeListHead;
         prev = r, r = r->next)
        if (--n == 0) {
            if (before) *before = prev;
            return r;
        }
    return nullptr;
}

// Moves item n of a circular list after item t (n < t) or before it; the
// list is walked by `nth`, which also gives an item's predecessor.
template <typename Node, typename Nth> void moveItem(int n, int t, Nth nth)
{
    // n and t must differ, or the item would be linked to itself. In A B C D, moving 1 to 3 gives
    // B C A D, and moving 4 to 2 gives A D B C; in both cases the item ends up at place t.
    Node *beforeN = nullptr, *beforeT = nullptr;
    Node *moved = nth(n, &beforeN);
    Node *target = nth(t, &beforeT);
    // Both items are looked up before any link changes, so a number out of range leaves the list
    // as it was.
    if (!moved || !target) return;
    beforeN->next = moved->next;
    if (n < t) {
        moved->next = target->next;
        target->next = moved;
    } else {
        nth(t, &beforeT); // the target's predecessor once n is out
        moved->next = target;
        beforeT->next = moved;
    }
}

/* Window procedure parts */

// Keeps a moved window inside the frame's client area, below the toolbar.
void keepInsideFrame(HWND w)
{
    HWND frame = frameWindow();
    if (!frame) return;
    RECT wr, fr;
    GetWindowRect(w, &wr);
    GetClientRect(frame, &fr);
    // The frame's client rectangle is relative to the frame while the window's is in screen
    // coordinates, so the frame's corners are converted before comparing.
    POINT tl{fr.left, fr.top}, br{fr.right, fr.bottom};
    ClientToScreen(frame, &tl);
    ClientToScreen(frame, &br);
    fr = RECT{tl.x, tl.y, br.x, br.y};
    int top = fr.top;
    HWND bar = ModelHooks.app.toolBar();
    if (bar && IsWindowVisible(bar)) {
        RECT tb;
        GetWindowRect(bar, &tb);
        top = tb.bottom;
    }
    int width = wr.right - wr.left, height = wr.bottom - wr.top;
    // A window within 5 pixels of the frame's size, or larger, is left where it is, since there is
    // no useful room to shift it.
    if (width >= fr.right - fr.left - 5 || height >= fr.bottom - fr.top - 5) return;
    if (wr.left >= fr.left && wr.right <= fr.right && wr.top >= top && wr.bottom <= fr.bottom)
        return;
    int x = wr.left, y = wr.top;
    // The later test wins on each axis: the left edge counts more than the right, and the bottom
    // of the frame more than the toolbar. With a frame from 0 to 600, a toolbar down to 40 and a
    // height of 580, y becomes 40 and then 20.
    if (wr.right > fr.right) x = fr.right - width;
    if (x < fr.left) x = fr.left;
    if (y < top) y = top;
    if (y + height > fr.bottom) y = fr.bottom - height;
    // Where it cannot lie wholly inside, it stays where it was put once.
    if (x == wr.left && y == wr.top) return;
    // A child window is positioned in its parent's client coordinates. The move brings another
    // WM_MOVE here, which ends at the tests above once the position is settled.
    POINT at{x, y};
    ScreenToClient(frame, &at);
    MoveWindow(w, at.x, at.y, width, height, TRUE);
    MessageBeep(0);
}

void paint(HWND w)
{
    // WM_SIZE comes here too, perhaps with nothing marked for repainting. Invalidating everything
    // first keeps BeginPaint from clipping the drawing to a part of the window.
    InvalidateRect(w, nullptr, TRUE);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    SetBkColor(dc, itemColor(ciWaveBkgnd));
    DoCompleteWaveDisplay(dc);
    EndPaint(w, &ps);
}

void scroll(HWND w, int code, int thumb)
{
    SetActiveWindow(w);
    HDC screen = GetDC(nullptr);
    // The range is two logical inches, for example 192 pixels at 96 dots per inch.
    int range = 2 * GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    SetScrollRange(w, SB_VERT, 0, range, FALSE);
    RECT client;
    GetClientRect(w, &client);
    int height = client.bottom - client.top;
    // A line is a hundredth of the window's height and a page a quarter, each at least 1 pixel so
    // that a tiny window still scrolls. A height of 300 gives 3 and 75.
    int line = height / 100 > 0 ? height / 100 : 1;
    int page = height / 4 > 0 ? height / 4 : 1;
    int old = GetScrollPos(w, SB_VERT), pos = old;
    switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        pos = thumb;
        View.ScopeYOffset = thumb;
        break;
    default: break;
    }
    // Clamped before it is compared, so scrolling on at either end changes nothing and causes no
    // repaint.
    pos = pos < 0 ? 0 : pos > range ? range : pos;
    if (pos != old) {
        ScrollWindow(w, 0, old - pos, nullptr, nullptr);
        SetScrollPos(w, SB_VERT, pos, TRUE);
        // Must be set before UpdateWindow, because the paint it triggers reads the offset through
        // lowLevel.
        View.ScopeYOffset = pos;
        InvalidateRect(w, nullptr, TRUE);
        UpdateWindow(w);
    }
    SendMessage(w, WM_NCPAINT, 0, 0);
}

void maximize(HWND w, UINT message, WPARAM wp, LPARAM lp)
{
    // Scrolls back to the top first: lp is 0, so scroll receives a thumb position of 0 and clears
    // the offset.
    SendMessage(w, WM_VSCROLL, SB_THUMBPOSITION, 0);
    SheetHooks.app.defWindowProc(w, message, wp, lp);
    HWND frame = frameWindow();
    if (!frame) return;
    RECT fr;
    GetClientRect(frame, &fr);
    // After the default handling has maximized it, the window is laid along the bottom of the
    // frame, at full width but only as tall as its traces need.
    int height = windowHeight(traceCount());
    MoveWindow(w, 0, fr.bottom - height, fr.right, height, TRUE);
}

void destroyed(HWND w)
{
    // The class gets a stock brush before ours is deleted, so it never refers to a deleted one.
    // WaveWindowMake recognises the stock brush and does not delete it.
    SetClassWord(w, GCW_HBRBACKGROUND, (UINT_PTR)GetStockObject(WHITE_BRUSH));
    if (Wave.waveBrush) DeleteObject(Wave.waveBrush);
    Wave.waveBrush = nullptr;
    checkWaveformsItem(false);
    Settings.Waves = 0;
    simShell.CheckToolButton(cmdWaveforms, FALSE);
}

} // namespace

/* ---------------------------------------------------------------------------
 * Class, window and procedure
 * ------------------------------------------------------------------------- */

void MeasureWaveFont()
{
    HDC dc;
    GetaDC(nullptr, &dc);
    SheetMapping(dc, 100);
    TEXTMETRIC tm = FontMetrics(dc, Drawing.hFontWaves);
    ReleaseDC(nullptr, dc);
    // The fallbacks 11 and 7 keep the measures positive if the font reports nothing usable; the
    // trace geometry is built from them.
    Wave.CCHeight = (int16_t)(tm.tmAscent > 0 ? tm.tmAscent : 11);
    Wave.CCWidth = (int16_t)(tm.tmMaxCharWidth > 0 ? tm.tmMaxCharWidth : 7);
    // Equal to the ascent, so a name's box is exactly as tall as the step between its trace's low
    // and high levels.
    Wave.waveHeight = Wave.CCHeight;
    Wave.waveWidth = 8;
}

bool WaveWindowInit(HINSTANCE instance)
{
    MeasureWaveFont();
    WNDCLASS wc{};
    wc.lpfnWndProc = WAVEWNDPROC;
    wc.hInstance = instance;
    wc.hbrBackground = CreateSolidBrush(itemColor(ciWaveBkgnd));
    wc.lpszClassName = "WaveWindow";
    return RegisterClass(&wc) != 0;
}

int16_t WaveWindowMake(HINSTANCE instance)
{
    HWND frame = frameWindow();
    // Zero width means never placed. The first place is along the bottom edge of the main window,
    // or else of the frame's client area, tall enough for the current traces. Later openings reuse
    // the stored rectangle.
    if (Wave.WaveWindowRect.right == Wave.WaveWindowRect.left) {
        RECT r{};
        if (Sheet.IsMainWnd) {
            GetWindowRect(Sheet.MainWnd, &r);
        } else if (frame) {
            GetClientRect(frame, &r);
            POINT tl{r.left, r.top}, br{r.right, r.bottom};
            ClientToScreen(frame, &tl);
            ClientToScreen(frame, &br);
            r = RECT{tl.x, tl.y, br.x, br.y};
        }
        r.top = r.bottom - windowHeight(traceCount());
        Wave.WaveWindowRect = r;
    }
    // The stored rectangle is in screen coordinates, but a child window is created in the frame's
    // client coordinates.
    POINT at{Wave.WaveWindowRect.left, Wave.WaveWindowRect.top};
    if (frame) ScreenToClient(frame, &at);
    DWORD style = WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_VSCROLL |
                  WS_CLIPSIBLINGS;
    HWND w = CreateWindow("WaveWindow", "Waveforms", style, at.x, at.y,
                          Wave.WaveWindowRect.right - Wave.WaveWindowRect.left,
                          Wave.WaveWindowRect.bottom - Wave.WaveWindowRect.top, frame, nullptr,
                          instance, nullptr);
    if (!w) {
        DisplayMessage(msgNoWaveWindowMade, MB_OK | MB_ICONEXCLAMATION);
        Settings.Waves = 0;
        return 0;
    }
    // Set only after creation, so a paint during CreateWindow finds no window in clientOf and
    // draws nothing.
    Wave.WaveWindow = w;
    // The class brush is replaced at every opening, so the background follows the current colour.
    // The brush taken out is deleted unless it is the stock one that destroyed left there.
    HBRUSH old =
        (HBRUSH)SetClassWord(w, GCW_HBRBACKGROUND,
                             (UINT_PTR)(Wave.waveBrush = CreateSolidBrush(itemColor(ciWaveBkgnd))));
    if (old && old != (HBRUSH)GetStockObject(WHITE_BRUSH)) DeleteObject(old);
    ShowWindow(w, SW_SHOW);
    BringWindowToTop(w);
    SendMessage(w, WM_NCACTIVATE, 1, 0);
    if (HMENU list = windowList()) {
        AppendMenu(list, MF_STRING, cmdWaveWindow, kItemText);
        DrawMenuBar(frame);
    } else {
        MessageBox(MessageOwner(frame), "Can't find popup", nullptr, MB_OK);
    }
    char title[40] = "";
    // Reads at most 30 characters, so the three added ones and the terminator fit in the 40. The
    // title becomes "Waveforms(2)".
    GetWindowText(w, title, 31);
    std::strncat(title, "(2)", sizeof title - std::strlen(title) - 1);
    SetWindowText(w, title);
    Settings.Waves = 1;
    return 1;
}

LRESULT CALLBACK WAVEWNDPROC(HWND w, UINT message, WPARAM wp, LPARAM lp)
{
    switch (message) {
    case WM_CREATE: {
        // A new window starts with its scroll bar at 0, so an offset left from an earlier window
        // must not survive.
        View.ScopeYOffset = 0;
        LRESULT r = SheetHooks.app.defWindowProc(w, message, wp, lp);
        HDC screen = GetDC(nullptr);
        SetScrollRange(w, SB_VERT, 0, 2 * GetDeviceCaps(screen, LOGPIXELSY), FALSE);
        ReleaseDC(nullptr, screen);
        checkWaveformsItem(true);
        return r;
    }
    case WM_DESTROY: {
        destroyed(w);
        LRESULT r = SheetHooks.app.defWindowProc(w, message, wp, lp);
        removeWindowItem();
        // Cleared last, and only if it still names this window, so that closing an old window
        // cannot drop the handle of a newer one.
        if (Wave.WaveWindow == w) Wave.WaveWindow = nullptr;
        return r;
    }
    case WM_MOVE:
        keepInsideFrame(w);
        // Read after the correction, so the remembered place is the one the window really ended up
        // in.
        GetWindowRect(w, &Wave.WaveWindowRect);
        return 0;
    case WM_SIZE:
    case WM_PAINT:
        if (IsWindow(w)) paint(w);
        GetWindowRect(w, &Wave.WaveWindowRect);
        return 0;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of the command internally, so they are masked off
        // before comparing.
        if ((wp & 0xFFF0) == SC_MAXIMIZE) {
            maximize(w, message, wp, lp);
            return 0;
        }
        return SheetHooks.app.defWindowProc(w, message, wp, lp);
    case WM_VSCROLL: scroll(w, LOWORD(wp), (int16_t)LOWORD(lp)); return 0;
    case WM_MOUSEMOVE: SetCursor(LoadCursor(nullptr, IDC_ARROW)); return 0;
    case WM_LBUTTONDOWN:
        View.shiftClick = (wp & MK_SHIFT) != 0;
        BringWindowToTop(w);
        WaveWindowClick(POINT{(int16_t)LOWORD(lp), (int16_t)HIWORD(lp)});
        return 0;
    default: return SheetHooks.app.defWindowProc(w, message, wp, lp);
    }
}

/* ---------------------------------------------------------------------------
 * Drawing
 * ------------------------------------------------------------------------- */

void DoCompleteWaveDisplay(HDC dc)
{
    RECT client;
    if (!clientOf(&client)) return;
    fillBackground(dc, &client);
    HFONT made, previous = selectFont(dc, Drawing.hFontDevices, &made);
    SetTextAlign(dc, TA_BOTTOM | TA_LEFT);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, itemColor(ciWaveText));
    LabelWaveWindow(dc);
    // The number of columns right of the names: a client 463 wide gives (463 - 63) / 8 = 50. The
    // loops below start at 1 and so draw one fewer.
    int n = (client.right - client.left - namesWidth()) / Wave.waveWidth;
    int16_t flag;
    HPEN pen = PenPat(dc, Drawing.DefinedColors[ciWaveform], &flag);
    int k = 0;
    for (ScopeListNode *r = Scopes.ScopeListHead->next; r != Scopes.ScopeListHead; r = r->next) {
        k++;
        // Each trace is drawn from the right edge back in time. The first LineTo makes the
        // vertical edge between two neighbouring samples, the second the level across one column.
        int p = Scopes.ScopeStatesXInd - 2, x = client.right - Wave.waveWidth;
        MoveTo(dc, x, levelOf(k, sample(r, p)));
        for (int i = 1; i < n; i++) {
            LineTo(dc, x, levelOf(k, sample(r, p)));
            LineTo(dc, x - Wave.waveWidth, levelOf(k, sample(r, p)));
            x -= Wave.waveWidth;
            p = position(p - 1);
        }
    }
    RestorePen(dc, pen, flag);
    pen = PenPat(dc, Drawing.DefinedColors[ciWaveGrid], &flag);
    int bottom = 2 * k * Wave.waveHeight;
    // The grid also runs backwards, with t counting the ticks 10 to 1 from the last one drawn.
    // With lastTick 3 and SimCount 30, the third mark has t = 1, so it becomes the full-height
    // line and carries the number 26.
    int x = client.right - Wave.waveWidth, t = DigitalRun.lastTick;
    long c = (long)Session.SimCount - 2;
    for (int i = 1; i < n; i++) {
        MoveTo(dc, x - Wave.waveWidth, 0);
        LineTo(dc, x - Wave.waveWidth, t == 1 ? bottom : 5);
        // Columns from before the start of the simulation have a negative count and get no number.
        if (t == 1 && c >= 0) drawTickNumber(dc, x - Wave.waveWidth, 10, c);
        c--;
        t = t == 1 ? 10 : t - 1;
        x -= Wave.waveWidth;
    }
    RestorePen(dc, pen, flag);
    restoreFont(dc, previous, made);
}

void DoWaveDisplay(int tick, HWND window)
{
    RECT area;
    if (Scopes.ScopeListHead->next == Scopes.ScopeListHead || !window || !clientOf(&area)) return;
    // Kept so that a full redraw can place its grid lines where the scrolled picture had them.
    DigitalRun.lastTick = (int16_t)tick;
    HDC dc = GetDC(window);
    area.left += namesWidth();
    // The newest column starts two columns from the right edge, and the last column stays empty.
    // With a right edge of 463, the line goes down or up at 447 and runs on to 455.
    int x = area.right - 2 * Wave.waveWidth;
    ScrollDC(dc, -Wave.waveWidth, 0, &area, &area, nullptr, nullptr);
    // ScrollDC leaves the old pixels in the uncovered column, so it must be cleared before
    // drawing.
    RECT strip{area.right - Wave.waveWidth, area.top, area.right, area.bottom};
    fillBackground(dc, &strip);
    int16_t flag;
    HPEN pen = PenPat(dc, Drawing.DefinedColors[ciWaveform], &flag);
    int k = 0;
    for (ScopeListNode *r = Scopes.ScopeListHead->next; r != Scopes.ScopeListHead; r = r->next) {
        k++;
        int y = levelOf(k, sample(r, Scopes.ScopeStatesXInd - 1));
        POINT column[3] = {{x, levelOf(k, sample(r, Scopes.ScopeStatesXInd - 2))},
                           {x, y},
                           {x + Wave.waveWidth, y}};
        Polyline(dc, column, 3);
    }
    RestorePen(dc, pen, flag);
    pen = PenPat(dc, Drawing.DefinedColors[ciWaveGrid], &flag);
    MoveTo(dc, x - Wave.waveWidth, 0);
    // The mark lies one column behind the newest and belongs to the tick before. The long line is
    // therefore drawn at tick 2 and matches the t == 1 line of DoCompleteWaveDisplay.
    LineTo(dc, x - Wave.waveWidth, tick == 2 ? 2 * k * Wave.waveHeight : 5);
    RestorePen(dc, pen, flag);
    // The number waits until its line has moved three more columns, which leaves room for the
    // digits. The 24 is those three columns of 8 pixels, and SimCount - 6 is the count the full
    // redraw gives the same line. A change of column width must change the 24 too.
    if (tick == 5) {
        HFONT made, previous = selectFont(dc, Drawing.hFontDevices, &made);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, itemColor(ciWaveText));
        SetTextAlign(dc, TA_TOP | TA_LEFT);
        drawTickNumber(dc, x - Wave.waveWidth - 24, -1, (long)Session.SimCount - 6);
        restoreFont(dc, previous, made);
    }
    ReleaseDC(window, dc);
}

void UpdateWaveWindow()
{
    // The list is rebuilt even while the window is closed. Record pointers obtained before this
    // call must not be used afterwards.
    DisposeOfScopeList();
    BuildScopeList();
    RECT client;
    if (!Settings.Waves || !clientOf(&client)) return;
    HDC dc = GetDC(Wave.WaveWindow);
    fillBackground(dc, &client);
    LabelWaveWindow(dc);
    ReleaseDC(Wave.WaveWindow, dc);
}

void LabelWaveWindow(HDC dc)
{
    if (!Wave.WaveWindow || !Settings.Waves) return;
    HFONT made, previous = selectFont(dc, Drawing.hFontWaves, &made);
    SetTextColor(dc, itemColor(ciWaveText));
    SetBkColor(dc, itemColor(ciWaveBkgnd));
    SetBkMode(dc, TRANSPARENT);
    // Devices and records are walked side by side: the k-th device with a record supplies the name
    // for the k-th record. A different order in the two lists would put names on the wrong traces.
    ScopeListNode *r = Scopes.ScopeListHead->next;
    int k = 0;
    for (ObjListNode *d = Circuit.ObjListHead->next;
         d != Circuit.ObjListHead && r != Scopes.ScopeListHead; d = d->next) {
        if (!ScopeHasRecord(d)) continue;
        int y = lowLevel(++k);
        // Holds client coordinates with the scroll offset included, so clicks match what is on the
        // screen. With the default font, trace 1 unscrolled gets 13, 11, 55, 22.
        r->labelBox = RECT{13, y - Wave.CCHeight, 6 * Wave.CCWidth + 13, y};
        RECT box = BreakControlRect(r);
        DrawBreakRect(dc, &box, r->breakMode);
        SetTextAlign(dc, TA_BASELINE | TA_LEFT);
        const char *label = GetDeviceLabel(d);
        if (label && *label) TextOut(dc, 13, y, label, (int)std::strlen(label));
        // Two short marks at the low and high levels, from 55 to 62 with the default font, just
        // inside the names' 63 pixels.
        MoveTo(dc, 6 * Wave.CCWidth + 13, y);
        LineTo(dc, 7 * Wave.CCWidth + 13, y);
        MoveTo(dc, 6 * Wave.CCWidth + 13, y - Wave.CCHeight);
        LineTo(dc, 7 * Wave.CCWidth + 13, y - Wave.CCHeight);
        r = r->next;
    }
    restoreFont(dc, previous, made);
}

// Derived from the label box, so it is valid only once LabelWaveWindow has stored that. Drawing
// and click testing both use it and therefore agree. The box 13, 11, 55, 22 gives 2, 12, 10, 23.
RECT BreakControlRect(const ScopeListNode *r)
{
    const RECT &l = r->labelBox;
    return RECT{l.left - 11, l.top + 1, l.left - 3, l.bottom + 1};
}

void DrawBreakRect(HDC dc, const RECT *rect, int mode)
{
    int16_t penFlag, brushFlag;
    int color = Drawing.DefinedColors[ciBreakBox];
    HPEN pen = PenPat(dc, color, &penFlag);
    HBRUSH brush = (HBRUSH)SelectObject(dc, GetStockObject(WHITE_BRUSH));
    // The whole box is painted white first, which wipes the mark of the previous mode. Low then
    // fills the lower half and high the upper; the remaining mode leaves it empty.
    Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
    SelectObject(dc, brush);
    int middle = rect->top + (rect->bottom - rect->top) / 2;
    if (mode == bmLow || mode == bmHigh) {
        brush = BrushPat(dc, color, &brushFlag);
        if (mode == bmLow)
            Rectangle(dc, rect->left, middle, rect->right, rect->bottom);
        else
            Rectangle(dc, rect->left, rect->top, rect->right, middle);
        RestoreBrush(dc, brush, brushFlag);
    }
    RestorePen(dc, pen, penFlag);
}

/* ---------------------------------------------------------------------------
 * Clicks and dragging
 * ------------------------------------------------------------------------- */

void WaveWindowClick(POINT point)
{
    // Break modes and trace order can be changed only while the simulation stands still; a click
    // during a run just beeps.
    if (SimulationRunning()) {
        MessageBeep(0);
        return;
    }
    int n = 0;
    for (ScopeListNode *r = Scopes.ScopeListHead->next; r != Scopes.ScopeListHead; r = r->next) {
        RECT box = BreakControlRect(r);
        if (!PtInRect(&box, point)) continue;
        // Steps through the three modes 0, 1, 2 and back to 0. Only this box is redrawn, as
        // nothing else on the screen depends on the mode.
        r->breakMode = (int16_t)((r->breakMode + 1) % 3);
        HDC dc = GetDC(Wave.WaveWindow);
        DrawBreakRect(dc, &box, r->breakMode);
        ReleaseDC(Wave.WaveWindow, dc);
        return;
    }
    for (ScopeListNode *r = Scopes.ScopeListHead->next; r != Scopes.ScopeListHead; r = r->next) {
        n++;
        if (!PtInRect(&r->labelBox, point)) continue;
        HDC dc = GetDC(Wave.WaveWindow);
        // The label box is passed by value, since the drag ends by relabelling the window, which
        // rewrites the stored boxes.
        DragWaveRect(dc, n, r->labelBox);
        ReleaseDC(Wave.WaveWindow, dc);
        InvalidateRect(Wave.WaveWindow, nullptr, TRUE);
        return;
    }
}

void DragWaveRect(HDC dc, int n, RECT label)
{
    int16_t flag;
    HPEN pen = PenPat(dc, Drawing.DefinedColors[ciWaveText], &flag);
    HBRUSH brush = (HBRUSH)SelectObject(dc, GetStockObject(NULL_BRUSH));
    // In this mode, drawing the same outline twice restores the pixels beneath. Every Rectangle
    // must therefore be paired with a second one at the same place before the frame moves or the
    // drag ends.
    int rop = SetROP2(dc, R2_NOTXORPEN);
    RECT frame = label;
    int height = Wave.CCHeight;
    int state = 1, x = 0, y = frame.bottom;
    Rectangle(dc, frame.left, frame.top, frame.right, frame.bottom);
    while (state == 1) {
        WaitMoveOrButtonUp(Wave.WaveWindow, &state, &x, &y, false);
        Rectangle(dc, frame.left, frame.top, frame.right, frame.bottom);
        // Only the vertical position follows the mouse; x is ignored, because traces are ordered
        // from top to bottom.
        frame.bottom = y;
        frame.top = y - height;
        Rectangle(dc, frame.left, frame.top, frame.right, frame.bottom);
    }
    Rectangle(dc, frame.left, frame.top, frame.right, frame.bottom);
    SetROP2(dc, rop);
    SelectObject(dc, brush);
    RestorePen(dc, pen, flag);

    // Finds the first trace whose middle is not above the top of the dropped outline. With default
    // sizes the middles lie at 17, 39 and 61; trace 1 released at y = 60 has its top at 49, so t
    // is 3.
    int drop = y - Wave.CCHeight, t = 1;
    for (ScopeListNode *r = Scopes.ScopeListHead->next; r != Scopes.ScopeListHead; r = r->next) {
        const RECT &b = r->labelBox;
        if (b.bottom - (b.bottom - b.top) / 2 >= drop) break;
        t++;
    }
    // Taking the trace out moves those after it up one place, so the 3 above becomes 2. A drop
    // below the last trace gives count + 1, which this brings back to the last place.
    if (n < t) t--;
    if (t == n) return;
    // Both lists get the same move, because names and histories are matched by order alone.
    moveItem<ObjListNode>(n, t, nthScopeDevice);
    moveItem<ScopeListNode>(n, t, nthRecord);
    LabelWaveWindow(dc);
    DoCompleteWaveDisplay(dc);
}
