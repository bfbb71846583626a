// The palette library: a toolbar and a tool box, button windows built from
// one bitmap strip, that post their commands to the window that owns them.
#pragma once

#include "windows.h"

#include <cstdint>

// The exports keep their plain names in the library's symbol table.
#define BTNDECK_API extern "C" __attribute__((visibility("default")))

// ============================================================================
// What the caller gives
// ============================================================================

// One tool, eight 16-bit words; the caller owns the array (one record per
// tool, in the order of the bitmap's image columns) and the library reads it
// only while it creates the window.
struct ToolButtonSpec {
    int16_t id;       // command id posted when the tool is used
    int16_t zero;     // reserved, 0
    int16_t style;    // TOOLSTYLE_GAP: a gap before this toolbar button
    int16_t spare[5]; // reserved, 0
};
// The style value that puts a gap of TOOLBAR_GAP pixels before a toolbar
// button (and so before every button after it); other values are ignored.
#define TOOLSTYLE_GAP 2
#define TOOLBAR_GAP 10

// Bitmap strip: image column i (0-based) of a window of n tools starts at
// x = i * (width / n). Its rows are the button states, each height / 4 high
// for a toolbar (normal, pressed, checked, disabled) and height / 3 for a
// tool box (normal, selected, disabled). The bitmap stays the caller's.

// ============================================================================
// What the library posts to the parent (lParam 0 in each)
// ============================================================================

// WM_COMMAND, wParam the command id: a toolbar button released over itself,
// or a tool box tool newly selected.
// WM_TOOLHINT, wParam the id of the held toolbar button, or 0 once the mouse
// leaves it or lets it go.
#define WM_TOOLHINT (WM_USER + 100)
// WM_TOOLBOXCLOSED, wParam the tool box: its Close command hid it.
#define WM_TOOLBOXCLOSED (WM_USER + 1)

// Window classes of the two kinds of palette window.
#define TOOLBAR_CLASS "ToolBar"
#define TOOLBOX_CLASS "ToolBox"

// ============================================================================
// Exported calls
// ============================================================================

// Registers the two window classes with the library's own instance and its
// own resources (the hand cursor), read from btndeck.res beside the library.
// Call once the window layer runs (again after the layer was restarted);
// TRUE when both classes are registered.
BTNDECK_API BOOL BTNDECKINIT();

// A toolbar: a child window across the top of parent, as wide as the screen
// and button height + 6 high, with count push buttons. Null when parent is
// not a window, count is not positive, the bitmap cannot be read, or the
// window or its button table cannot be made.
BTNDECK_API HWND CREATETOOLBAR(HWND parent, HBITMAP bitmap, int count, BOOL visible,
                               const ToolButtonSpec *specs);
// A tool box: a pop-up window owned by parent at (x, y) on the screen, with a
// caption, columns x rows tools filled column by column and behaving as one
// radio group; the same failures as CREATETOOLBAR give null.
BTNDECK_API HWND CREATETOOLBOX(HWND parent, HBITMAP bitmap, int count, int x, int y, int columns,
                               int rows, BOOL visible, const ToolButtonSpec *specs);

// The state calls work on both kinds of window and do nothing for a window
// that is not a live palette window or an id that no tool has.
// Enables or disables the first tool with the id.
BTNDECK_API void ENABLETOOL(HWND palette, UINT id, BOOL enable);
// Checks or unchecks the first tool with the id.
BTNDECK_API void CHECKTOOL(HWND palette, UINT id, BOOL check);
// Among the tools whose ids lie from first to last (as unsigned 16-bit
// numbers), checks the one with the selected id, which becomes the window's
// pressed or selected tool, and unchecks the others.
BTNDECK_API void TOGGLETOOLS(HWND palette, UINT first, UINT last, UINT selected);
// 1 when the first tool with the id is checked, 0 when not; for an id no
// tool has, the id of the window's last tool. 0 when palette is not a
// palette window.
BTNDECK_API int ISTOOLSELECTED(HWND palette, UINT id);

// The window procedures of the two classes.
BTNDECK_API LRESULT TOOLBARWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BTNDECK_API LRESULT TOOLBOXWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
