// Palette library internals: a palette window's data and its button table,
// shared by the exported calls and the two window procedures.
#pragma once

#include "btndeck.h"

// ============================================================================
// Button table
// ============================================================================

// Flags of a button; all clear after creation.
#define TOOL_PRESSED 0x0001 // toolbar: the mouse holds it down
#define TOOL_CHECKED 0x0002 // toolbar: shown checked; tool box: the selected tool
#define TOOL_DISABLED 0x0004

// One entry of a window's button table, in the order of the caller's records.
struct ToolButton {
    WORD id;    // command id
    WORD flags; // TOOL_ bits
    RECT rc;    // the button's area in the window's client coordinates
};

// ============================================================================
// Window data
// ============================================================================

// The extra words of every palette window, one pointer-sized slot each (the
// layer's global memory handles are wider than 16 bits).
enum ToolSlot {
    TS_TABLE,  // the button table: a movable, zero-filled global memory block
    TS_BITMAP, // the caller's bitmap strip (never freed here)
    TS_COUNT,  // count of tools
    TS_WIDTH,  // button width in pixels
    TS_HEIGHT, // button height in pixels
    TS_INDEX,  // pressed toolbar button or selected tool box tool; -1 for none
    TS_SLOTS
};
#define TOOL_WND_EXTRA ((int)(TS_SLOTS * sizeof(LONG_PTR)))

LONG_PTR tool_get(HWND hwnd, ToolSlot slot);
void tool_set(HWND hwnd, ToolSlot slot, LONG_PTR value);

// A palette window with its button table locked for as long as this object
// lives, so that every way out of an operation unlocks it. Empty (false) for
// a window that is not a live toolbar or tool box, or that has no table.
struct ToolTable {
    HWND hwnd = nullptr;
    HGLOBAL table = nullptr;
    ToolButton *buttons = nullptr;
    int count = 0;

    explicit ToolTable(HWND h);
    ~ToolTable();
    ToolTable(const ToolTable &) = delete;
    ToolTable &operator=(const ToolTable &) = delete;
    explicit operator bool() const { return buttons != nullptr; }

    // The first tool with the command id (compared as 16-bit), or -1.
    int find(UINT id) const;
    // The pressed or selected index when it names a tool, else -1.
    int index() const;
    void set_index(int i) const { tool_set(hwnd, TS_INDEX, i); }
    // Repaints one button without erasing the background.
    void invalidate(int i) const;
    // Posts a message to the window's parent (the owner of a tool box).
    void post(UINT msg, WPARAM wParam) const;
};
