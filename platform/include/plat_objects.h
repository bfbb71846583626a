// Window layer objects the layer's libraries above its core build on: the memory
// guard on calls into the program, the handle table, GDI objects, device
// contexts and the desktop's clipboard.
#pragma once

#include "plat.h"

#include <new>
#include <string>
#include <vector>

// ============================================================================
// Calls into the program's procedures (see plat_set_memory_report): call()
// under the guard the program set, else as it is; failed is the call's
// result when memory ran out in it.
// ============================================================================

bool plat_memory_guarded();
// Tells the user through the program's report, unless a report is shown.
void plat_memory_failed();
template <typename Call, typename Result> Result plat_call_program(Call &&call, Result failed)
{
    if (!plat_memory_guarded()) return call();
    try {
        return call();
    } catch (const std::bad_alloc &) {
        plat_memory_failed();
        return failed;
    }
}

// ============================================================================
// Handle table: 16-bit values (they travel in word fields of messages),
// handed out round-robin so a stale value is not reused soon; each slot
// records the kind of object it holds, so a handle of the wrong kind or a
// freed one is recognised and ignored.
// ============================================================================

enum PlatKind : uint8_t {
    PK_FREE = 0,
    PK_WINDOW,
    PK_DC,
    PK_MENU,
    PK_GDI,
    PK_CURSOR,
    PK_ACCEL,
    PK_INSTANCE,
    PK_GLOBAL,
    PK_METAFILE,
    PK_OTHER
};

// Values below this are never handed out: stock objects, system colour
// brushes (COLOR_x + 1) and HWND_BOTTOM live there.
#define PLAT_HANDLE_FIRST 0x100

WORD plat_handle_new(PlatKind kind, void *obj);
void *plat_handle_get(UINT_PTR h, PlatKind kind);
void plat_handle_free(UINT_PTR h);
// Fixed handle below PLAT_HANDLE_FIRST (stock objects).
void plat_handle_fixed(WORD h, PlatKind kind, void *obj);
// Frees every object of a kind (at shut-down) through its deleter.
void plat_handle_sweep(PlatKind kind, void (*del)(void *));

template <class H> inline H plat_h(WORD v)
{
    return (H)(UINT_PTR)v;
}
// Gives a new object a handle; the object is deleted when the table is full.
template <class H, class T> H plat_adopt(PlatKind kind, T *obj)
{
    WORD h = plat_handle_new(kind, obj);
    if (!h) {
        delete obj;
        return nullptr;
    }
    return plat_h<H>(h);
}

// ============================================================================
// GDI objects
// ============================================================================

enum PlatGdiType { GT_PEN = 1, GT_BRUSH, GT_FONT, GT_BITMAP, GT_RGN, GT_PALETTE };

struct PlatBitmap {
    int w = 0, h = 0;
    int bpp = 32; // 1 for monochrome bitmaps (pixels still 0x00RRGGBB)
    std::vector<uint32_t> px;
    HDC selectedIn = nullptr; // a bitmap is selected in at most one context
};

struct PlatGdiObj {
    PlatGdiType type;
    bool stock = false;
    LOGPEN pen{};
    LOGBRUSH brush{};
    uint8_t pattern[8] = {};         // 8 x 8 pattern of hatch and pattern brushes
    std::vector<uint32_t> patternPx; // colour pattern of a pattern brush (64 px)
    LOGFONT font{};
    PlatBitmap bmp;
    RECT rgn{};
};
PlatGdiObj *plat_gdi(HGDIOBJ h, PlatGdiType type);

// ============================================================================
// Device contexts
// ============================================================================

enum PlatDcType { DCT_WINDOW = 1, DCT_SCREEN, DCT_MEMORY, DCT_META, DCT_PRINTER };

struct PlatDcState {
    int mapMode = MM_TEXT;
    POINT wOrg{0, 0}, wExt{1, 1}, vOrg{0, 0}, vExt{1, 1};
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    int rop2 = R2_COPYPEN;
    int bkMode = OPAQUE;
    COLORREF bk = RGB(255, 255, 255), text = RGB(0, 0, 0);
    UINT align = 0;
    POINT cur{0, 0};
    int polyFill = ALTERNATE, stretch = BLACKONWHITE;
    bool hasClip = false;
    std::vector<RECT> clip; // extra clipping, device coordinates
};

struct PlatDC;
// Hook through which a recording context (a metafile) sees every call made
// on it: op is the call's name, args its integer arguments; data carries a
// text or point list. Drawing still happens when the context has a surface.
typedef void (*PlatDcHook)(PlatDC *dc, const char *op, const LONG *args, int nargs,
                           const void *data, size_t ndata);

struct PlatDC {
    HDC h = nullptr;
    PlatDcType type = DCT_SCREEN;
    HWND hwnd = nullptr;
    bool whole = false; // window context including the frame
    bool fromPaint = false;
    RECT paintClip{}; // BeginPaint's update rectangle (device coords)
    bool hasPaintClip = false;
    PlatDcState s;
    std::vector<PlatDcState> saved;
    int logPixels = 96;
    int horzSize = 271, vertSize = 203; // millimetres
    int devW = PLAT_SCREEN_W, devH = PLAT_SCREEN_H;
    PlatDcHook hook = nullptr;
    void *hookData = nullptr;
};
PlatDC *plat_dc(HDC h);
// Creates a context of a given type without a surface (recording, printing).
HDC plat_dc_new(PlatDcType type);

// ============================================================================
// Start-up, and the desktop's clipboard through the running backend
// ============================================================================

// Starts the core of the layer: 1 when it started now, 0 when it was running
// already, -1 when the backend asked for cannot start.
int plat_core_init(PlatBackendKind kind);
// Text to and from the desktop's clipboard, in the program's code page here
// and in UTF-8 on the desktop (a character the code page lacks comes in as
// '?'). Headless, the desktop's clipboard is the layer's own (see
// plat_headless_clip_text).
void plat_desktop_clip_text_out(const char *text);
bool plat_desktop_clip_text_in(std::string *text);
// The headless desktop's clipboard text as the host holds it (UTF-8): what
// the program last put there, and text another program puts there for the
// program to paste (empty: the clipboard holds no text).
std::string plat_headless_clip_text();
void plat_set_headless_clip_text(const char *utf8);
// A bitmap's picture to the desktop's clipboard (other programs paste it);
// false where the desktop takes no pictures (headless, no X11).
bool plat_desktop_clip_bitmap_out(HBITMAP bm);

// ============================================================================
// Registered names: window messages and clipboard formats share one table
// of numbers from 0xC000 up; a name (without regard to case) keeps its number.
// ============================================================================

UINT plat_register_name(LPCSTR name);      // 0 for an empty name
const char *plat_registered_name(UINT id); // null when id names none

// The task list (Switch To... and Ctrl+Esc), made by the controls library at
// start: lists the top-level windows to switch to; owner is the window that
// asked. Null until the controls have started.
extern void (*plat_task_list)(HWND owner);
