// Placeholder definitions of the window layer calls, replaced module by module.
// Every call answers as if nothing happened.
#include "windows.h"
#include "plat.h"

// Gives the window layer's calls, and the plat_ calls that drive and inspect it, bodies that do no
// work: a call with a result returns its type's value-initialised {} (FALSE, 0 or a null handle or
// pointer), and a void call just returns. No body reads a parameter, writes through a pointer or
// keeps state, so calls may come in any order and none affects another. A caller's output buffers
// therefore keep what they held before. These are ordinary external definitions, so one that
// another linked source also defines, as start.cpp does plat_init, has to leave this file first or
// the link fails on a duplicate symbol.
ATOM RegisterClass(const WNDCLASS* wc) { return {}; }
BOOL UnregisterClass(LPCSTR className, HINSTANCE inst) { return {}; }
BOOL GetClassInfo(HINSTANCE inst, LPCSTR className, WNDCLASS* wc) { return {}; }
// The null handle is the Win32 sign of failed creation. The window procedure is not called either,
// so param reaches no WM_CREATE handler.
HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int cx, int cy, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) { return {}; }
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int cx, int cy, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) { return {}; }
BOOL DestroyWindow(HWND hwnd) { return {}; }
BOOL ShowWindow(HWND hwnd, int cmd) { return {}; }
void UpdateWindow(HWND hwnd) {}
BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) { return {}; }
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) { return {}; }
BOOL BringWindowToTop(HWND hwnd) { return {}; }
// FALSE holds for any handle, null or not, so code that guards its work with this test skips that
// work.
BOOL IsWindow(HWND hwnd) { return {}; }
BOOL IsWindowVisible(HWND hwnd) { return {}; }
BOOL IsWindowEnabled(HWND hwnd) { return {}; }
BOOL EnableWindow(HWND hwnd, BOOL enable) { return {}; }
BOOL IsIconic(HWND hwnd) { return {}; }
BOOL IsZoomed(HWND hwnd) { return {}; }
BOOL IsChild(HWND parent, HWND hwnd) { return {}; }
HWND GetParent(HWND hwnd) { return {}; }
HWND SetParent(HWND hwnd, HWND parent) { return {}; }
HWND GetWindow(HWND hwnd, UINT cmd) { return {}; }
HWND GetTopWindow(HWND hwnd) { return {}; }
HWND GetNextWindow(HWND hwnd, UINT cmd) { return {}; }
HWND GetDesktopWindow() { return {}; }
HWND FindWindow(LPCSTR className, LPCSTR title) { return {}; }
HWND WindowFromPoint(POINT pt) { return {}; }
HWND ChildWindowFromPoint(HWND parent, POINT pt) { return {}; }
// Null is also the regular answer when no window had the focus before, so a caller cannot read it
// as an error by itself.
HWND SetFocus(HWND hwnd) { return {}; }
HWND GetFocus() { return {}; }
HWND SetActiveWindow(HWND hwnd) { return {}; }
HWND GetActiveWindow() { return {}; }
HWND SetCapture(HWND hwnd) { return {}; }
void ReleaseCapture() {}
HWND GetCapture() { return {}; }
WORD GetWindowWord(HWND hwnd, int index) { return {}; }
WORD SetWindowWord(HWND hwnd, int index, UINT_PTR value) { return {}; }
// A value stored with SetWindowLong is not kept: code that parks an object pointer in a window's
// extra bytes reads back 0 and has to test it before use.
LONG_PTR GetWindowLong(HWND hwnd, int index) { return {}; }
LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value) { return {}; }
WORD GetClassWord(HWND hwnd, int index) { return {}; }
UINT_PTR SetClassWord(HWND hwnd, int index, UINT_PTR value) { return {}; }
UINT_PTR GetClassHandle(HWND hwnd, int index) { return {}; }
LONG_PTR GetClassLong(HWND hwnd, int index) { return {}; }
LONG_PTR SetClassLong(HWND hwnd, int index, LONG_PTR value) { return {}; }
int GetClassName(HWND hwnd, LPSTR buf, int size) { return {}; }
int GetDlgCtrlID(HWND hwnd) { return {}; }
// The length 0 comes without a terminator in buf, so a caller that prints buf without looking at
// the result reads its earlier contents.
int GetWindowText(HWND hwnd, LPSTR buf, int size) { return {}; }
int GetWindowTextLength(HWND hwnd) { return {}; }
BOOL SetWindowText(HWND hwnd, LPCSTR text) { return {}; }
// The rectangle is left as the caller had it; an uninitialised RECT stays uninitialised, and only
// the FALSE result tells.
BOOL GetClientRect(HWND hwnd, LPRECT rc) { return {}; }
BOOL GetWindowRect(HWND hwnd, LPRECT rc) { return {}; }
BOOL ClientToScreen(HWND hwnd, LPPOINT pt) { return {}; }
BOOL ScreenToClient(HWND hwnd, LPPOINT pt) { return {}; }
BOOL FlashWindow(HWND hwnd, BOOL invert) { return {}; }
BOOL InvalidateRect(HWND hwnd, LPCRECT rc, BOOL erase) { return {}; }
BOOL ValidateRect(HWND hwnd, LPCRECT rc) { return {}; }
BOOL GetUpdateRect(HWND hwnd, LPRECT rc, BOOL erase) { return {}; }
// Returns a null device context and leaves ps unfilled, so its rcPaint holds no update area for
// the paint code to rely on.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) { return {}; }
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) { return {}; }
BOOL ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT scroll, LPCRECT clip) { return {}; }
BOOL ScrollDC(HDC hdc, int dx, int dy, LPCRECT scroll, LPCRECT clip, HRGN update, LPRECT updateRect) { return {}; }
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) { return {}; }
int GetScrollPos(HWND hwnd, int bar) { return {}; }
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) { return {}; }
// Neither minPos nor maxPos is written, so a caller needs values of its own in them before the
// call.
BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) { return {}; }
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) { return {}; }
// Zero applies to any index, screen size included, so layout arithmetic built on it collapses to 0
// and a division by it must be guarded.
int GetSystemMetrics(int index) { return {}; }
COLORREF GetSysColor(int index) { return {}; }
// Zero is what Win32 returns for WM_QUIT, so the usual loop while (GetMessage(...)) ends before
// its first pass. As msg is not written, a program that then returns msg.wParam returns whatever
// the structure held before.
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last) { return {}; }
// FALSE means that no message is waiting, so a loop that drains the queue stops at once.
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT flags) { return {}; }
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return {}; }
// No window procedure runs, and the 0 cannot be told apart from a handler that answered 0.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return {}; }
BOOL TranslateMessage(const MSG* msg) { return {}; }
LRESULT DispatchMessage(const MSG* msg) { return {}; }
void PostQuitMessage(int exitCode) {}
// Returns at once instead of blocking, so an idle loop that alternates PeekMessage and WaitMessage
// spins without a pause.
BOOL WaitMessage() { return {}; }
DWORD GetMessageTime() { return {}; }
DWORD GetMessagePos() { return {}; }
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return {}; }
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return {}; }
BOOL InSendMessage() { return {}; }
void Yield() {}
// Zero is the Win32 failure value: no timer exists, proc is not called and no WM_TIMER arrives.
UINT SetTimer(HWND hwnd, UINT id, UINT ms, TIMERPROC proc) { return {}; }
BOOL KillTimer(HWND hwnd, UINT id) { return {}; }
// The count stands still at 0, whatever plat_clock_advance is given. An elapsed time computed as
// now minus start is 0 - 0 = 0, so a loop that waits for 100 ms to pass this way does not end.
DWORD GetTickCount() { return {}; }
DWORD GetCurrentTime() { return {}; }
UINT GetDoubleClickTime() { return {}; }
int GetKeyState(int vk) { return {}; }
int GetAsyncKeyState(int vk) { return {}; }
void MessageBeep(UINT type) {}
HCURSOR SetCursor(HCURSOR cursor) { return {}; }
HCURSOR GetCursor() { return {}; }
int ShowCursor(BOOL show) { return {}; }
BOOL GetCursorPos(LPPOINT pt) { return {}; }
BOOL SetCursorPos(int x, int y) { return {}; }
HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name) { return {}; }
HICON LoadIcon(HINSTANCE inst, LPCSTR name) { return {}; }
BOOL DestroyCursor(HCURSOR cursor) { return {}; }
BOOL DestroyIcon(HICON icon) { return {}; }
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return {}; }
HMENU LoadMenu(HINSTANCE inst, LPCSTR name) { return {}; }
HMENU CreateMenu() { return {}; }
HMENU CreatePopupMenu() { return {}; }
BOOL DestroyMenu(HMENU menu) { return {}; }
HMENU GetMenu(HWND hwnd) { return {}; }
BOOL SetMenu(HWND hwnd, HMENU menu) { return {}; }
HMENU GetSubMenu(HMENU menu, int pos) { return {}; }
HMENU GetSystemMenu(HWND hwnd, BOOL revert) { return {}; }
// Zero reads as an empty menu, whereas Win32 reports an invalid menu with -1, so a loop over the
// items runs no pass.
int GetMenuItemCount(HMENU menu) { return {}; }
UINT GetMenuItemID(HMENU menu, int pos) { return {}; }
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR newItem, LPCSTR text) { return {}; }
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text) { return {}; }
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text) { return {}; }
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return {}; }
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return {}; }
BOOL ChangeMenu(HMENU menu, UINT cmd, LPCSTR text, UINT_PTR newItem, UINT flags) { return {}; }
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) { return {}; }
UINT CheckMenuItem(HMENU menu, UINT item, UINT flags) { return {}; }
// Zero equals MF_ENABLED with MF_UNCHECKED, so an item looks present, enabled and unchecked; Win32
// marks a missing item with -1 instead.
UINT GetMenuState(HMENU menu, UINT item, UINT flags) { return {}; }
int GetMenuString(HMENU menu, UINT item, LPSTR buf, int size, UINT flags) { return {}; }
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT flags) { return {}; }
void DrawMenuBar(HWND hwnd) {}
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND hwnd, LPCRECT rc) { return {}; }
HACCEL LoadAccelerators(HINSTANCE inst, LPCSTR name) { return {}; }
// Zero means that the key was not an accelerator, so a message loop goes on to TranslateMessage
// and DispatchMessage.
int TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg) { return {}; }
// Zero characters are reported and buf gets no terminator, so it is not an empty string unless the
// caller made it one.
int LoadString(HINSTANCE inst, UINT id, LPSTR buf, int size) { return {}; }
HBITMAP LoadBitmap(HINSTANCE inst, LPCSTR name) { return {}; }
// Zero matches none of the button identifiers (IDOK is 1), so a test for IDOK or IDYES fails here,
// unlike in the two message box files above, where the first button of the style answers.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) { return {}; }
// Even the pure rectangle arithmetic is inert: after SetRect(&rc, 0, 0, 10, 10) rc still has its
// old four values.
BOOL SetRect(LPRECT rc, int left, int top, int right, int bottom) { return {}; }
BOOL SetRectEmpty(LPRECT rc) { return {}; }
BOOL CopyRect(LPRECT dst, LPCRECT src) { return {}; }
BOOL InflateRect(LPRECT rc, int dx, int dy) { return {}; }
BOOL OffsetRect(LPRECT rc, int dx, int dy) { return {}; }
// FALSE is also the regular answer for rectangles that do not overlap, but in that case Win32
// empties dst, while here dst keeps its contents.
BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b) { return {}; }
BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b) { return {}; }
BOOL PtInRect(LPCRECT rc, POINT pt) { return {}; }
BOOL IsRectEmpty(LPCRECT rc) { return {}; }
// Equality is not tested: a rectangle compared with itself gives FALSE too, and IsRectEmpty
// likewise answers FALSE for an empty one.
BOOL EqualRect(LPCRECT a, LPCRECT b) { return {}; }
HDC GetDC(HWND hwnd) { return {}; }
HDC GetWindowDC(HWND hwnd) { return {}; }
int ReleaseDC(HWND hwnd, HDC hdc) { return {}; }
HDC CreateCompatibleDC(HDC hdc) { return {}; }
BOOL DeleteDC(HDC hdc) { return {}; }
int SaveDC(HDC hdc) { return {}; }
BOOL RestoreDC(HDC hdc, int saved) { return {}; }
// A font height worked out from LOGPIXELSY comes to 0: for 10 points, 10 * 0 / 72 = 0.
int GetDeviceCaps(HDC hdc, int index) { return {}; }
int SetMapMode(HDC hdc, int mode) { return {}; }
int GetMapMode(HDC hdc) { return {}; }
DWORD SetWindowExt(HDC hdc, int x, int y) { return {}; }
DWORD SetViewportExt(HDC hdc, int x, int y) { return {}; }
DWORD SetWindowOrg(HDC hdc, int x, int y) { return {}; }
DWORD SetViewportOrg(HDC hdc, int x, int y) { return {}; }
DWORD GetWindowExt(HDC hdc) { return {}; }
DWORD GetViewportExt(HDC hdc) { return {}; }
DWORD GetWindowOrg(HDC hdc) { return {}; }
DWORD GetViewportOrg(HDC hdc) { return {}; }
DWORD OffsetViewportOrg(HDC hdc, int dx, int dy) { return {}; }
DWORD OffsetWindowOrg(HDC hdc, int dx, int dy) { return {}; }
// The points are converted in place in Win32; here they stay as given, which looks like a
// one-to-one mapping apart from the FALSE result.
BOOL LPtoDP(HDC hdc, LPPOINT pts, int count) { return {}; }
BOOL DPtoLP(HDC hdc, LPPOINT pts, int count) { return {}; }
HPEN CreatePen(int style, int width, COLORREF color) { return {}; }
HPEN CreatePenIndirect(const LOGPEN* lp) { return {}; }
HBRUSH CreateSolidBrush(COLORREF color) { return {}; }
HBRUSH CreateHatchBrush(int style, COLORREF color) { return {}; }
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) { return {}; }
HBRUSH CreatePatternBrush(HBITMAP bitmap) { return {}; }
HFONT CreateFontIndirect(const LOGFONT* lf) { return {}; }
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face) { return {}; }
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) { return {}; }
HBITMAP CreateBitmap(int cx, int cy, UINT planes, UINT bitsPerPixel, const void* bits) { return {}; }
HRGN CreateRectRgn(int left, int top, int right, int bottom) { return {}; }
HGDIOBJ GetStockObject(int index) { return {}; }
// The common pattern keeps the returned object to select it again later; what it keeps here is
// null.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) { return {}; }
BOOL DeleteObject(HGDIOBJ obj) { return {}; }
int GetObject(HGDIOBJ obj, int size, LPVOID out) { return {}; }
COLORREF GetNearestColor(HDC hdc, COLORREF color) { return {}; }
int SetROP2(HDC hdc, int rop) { return {}; }
int GetROP2(HDC hdc) { return {}; }
int SetBkMode(HDC hdc, int mode) { return {}; }
int GetBkMode(HDC hdc) { return {}; }
COLORREF SetBkColor(HDC hdc, COLORREF color) { return {}; }
COLORREF GetBkColor(HDC hdc) { return {}; }
COLORREF SetTextColor(HDC hdc, COLORREF color) { return {}; }
COLORREF GetTextColor(HDC hdc) { return {}; }
int SetPolyFillMode(HDC hdc, int mode) { return {}; }
int SetStretchBltMode(HDC hdc, int mode) { return {}; }
DWORD MoveTo(HDC hdc, int x, int y) { return {}; }
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) { return {}; }
DWORD GetCurrentPosition(HDC hdc) { return {}; }
BOOL LineTo(HDC hdc, int x, int y) { return {}; }
BOOL Polyline(HDC hdc, const POINT* pts, int count) { return {}; }
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) { return {}; }
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) { return {}; }
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int ew, int eh) { return {}; }
BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) { return {}; }
BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) { return {}; }
BOOL Chord(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) { return {}; }
BOOL Polygon(HDC hdc, const POINT* pts, int count) { return {}; }
BOOL FloodFill(HDC hdc, int x, int y, COLORREF border) { return {}; }
BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type) { return {}; }
// Zero is also the COLORREF of black, so this result and that of GetPixel cannot be told from a
// black pixel; Win32 signals failure with CLR_INVALID.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) { return {}; }
COLORREF GetPixel(HDC hdc, int x, int y) { return {}; }
int FillRect(HDC hdc, LPCRECT rc, HBRUSH brush) { return {}; }
int FrameRect(HDC hdc, LPCRECT rc, HBRUSH brush) { return {}; }
void InvertRect(HDC hdc, LPCRECT rc) {}
BOOL PatBlt(HDC hdc, int x, int y, int cx, int cy, DWORD rop) { return {}; }
BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, DWORD rop) { return {}; }
BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy, DWORD rop) { return {}; }
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) { return {}; }
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) { return {}; }
int SelectClipRgn(HDC hdc, HRGN rgn) { return {}; }
int GetClipBox(HDC hdc, LPRECT rc) { return {}; }
UINT SetTextAlign(HDC hdc, UINT align) { return {}; }
UINT GetTextAlign(HDC hdc) { return {}; }
BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) { return {}; }
// Width sits in the low word and height in the high word of the result, so 0 means a text of no
// width and no height, whatever its length.
DWORD GetTextExtent(HDC hdc, LPCSTR text, int count) { return {}; }
BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, LPSIZE size) { return {}; }
// Fields such as tmHeight stay unset, so line spacing computed from tm is only as good as what the
// caller put there.
BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm) { return {}; }
int GetTextFace(HDC hdc, int size, LPSTR face) { return {}; }
LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR text, int count, int nTabs, const int* tabs, int tabOrigin) { return {}; }
DWORD GetTabbedTextExtent(HDC hdc, LPCSTR text, int count, int nTabs, const int* tabs) { return {}; }
int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rc, UINT format) { return {}; }
// The text is not scanned: "abc" has length 0 here, so a buffer sized as lstrlen(s) + 1 has room
// for the terminator alone.
int lstrlen(LPCSTR s) { return {}; }
// Zero means equal, so any two strings match, "a" and "b" included; in a chain of name comparisons
// the first branch wins.
int lstrcmp(LPCSTR a, LPCSTR b) { return {}; }
int lstrcmpi(LPCSTR a, LPCSTR b) { return {}; }
// Returns null rather than dst, so in lstrcat(lstrcpy(buf, a), b) the outer call receives null; it
// does not read it, and buf is unchanged.
LPSTR lstrcpy(LPSTR dst, LPCSTR src) { return {}; }
LPSTR lstrcat(LPSTR dst, LPCSTR src) { return {}; }
// FALSE reports that start-up failed, the same answer start.cpp gives when plat_core_init returns
// a negative number.
BOOL plat_init(PlatBackendKind kind) { return {}; }
void plat_shutdown() {}
PlatBackendKind plat_backend() { return {}; }
HINSTANCE plat_instance() { return {}; }
void plat_clock_virtual(DWORD start, DWORD step) {}
void plat_clock_real() {}
void plat_clock_advance(DWORD ms) {}
// Input given here is dropped: no message is queued, and GetCursorPos, GetKeyState and GetCapture
// answer as before.
void plat_input_mouse_move(int x, int y) {}
void plat_input_mouse_button(int button, BOOL down) {}
void plat_input_click(int x, int y) {}
void plat_input_key(int vk, BOOL down, char ch) {}
void plat_input_key_stroke(int vk, char ch, BOOL ctrl, BOOL shift, BOOL alt) {}
BOOL plat_run_until_idle() { return {}; }
uint32_t plat_screen_pixel(int x, int y) { return {}; }
// Null, not a blank picture: a caller has to test the pointer before it indexes a pixel.
const uint32_t* plat_screen_pixels() { return {}; }
COLORREF plat_screen_color(int x, int y) { return {}; }
// No file is created at path, so one already there from an earlier run stays and must not be taken
// for a new picture.
BOOL plat_screenshot_bmp(const char* path, BOOL withCursor) { return {}; }
BOOL plat_screenshot_png(const char* path, BOOL withCursor) { return {}; }
// The sizes and the pixel vector keep their old contents, so they are meaningful only after a TRUE
// result.
BOOL plat_read_png(const char* path, int* w, int* h, std::vector<uint32_t>* px) { return {}; }
int plat_beep_count() { return {}; }
void plat_set_two_colour(BOOL on) {}
// FALSE comes without a text in err, so a caller that prints err on failure shows whatever it held
// before.
BOOL plat_load_resources(const char* path, std::string* err) { return {}; }
BOOL plat_parse_resources(const char* text, const char* base, std::string* err) { return {}; }
// Null stands for a resource that was not found, whichever kind and name are asked for.
const PlatResBlock* plat_find_resource(const char* kind, LPCSTR name) { return {}; }
