// Window layer internals shared between its modules (and the dialog and
// control half of the layer): handle table, objects, windows and contexts.
#pragma once

#include "plat.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// ============================================================================
// Handle table: 16-bit values (they travel in word fields of messages),
// handed out round-robin so a stale value is not reused soon; each slot
// records the kind of object it holds, so a handle of the wrong kind or a
// freed one is recognised and ignored.
// ============================================================================

enum PlatKind : uint8_t {
  PK_FREE = 0, PK_WINDOW, PK_DC, PK_MENU, PK_GDI, PK_CURSOR, PK_ACCEL,
  PK_INSTANCE, PK_GLOBAL, PK_METAFILE, PK_OTHER
};

// Values below this are never handed out: stock objects, system colour
// brushes (COLOR_x + 1) and HWND_BOTTOM live there.
#define PLAT_HANDLE_FIRST 0x100

WORD plat_handle_new(PlatKind kind, void* obj);
void* plat_handle_get(UINT_PTR h, PlatKind kind);
void plat_handle_free(UINT_PTR h);
// Fixed handle below PLAT_HANDLE_FIRST (stock objects).
void plat_handle_fixed(WORD h, PlatKind kind, void* obj);
// Frees every object of a kind (at shut-down) through its deleter.
void plat_handle_sweep(PlatKind kind, void (*del)(void*));

template <class H> inline H plat_h(WORD v) { return (H)(UINT_PTR)v; }
// Gives a new object a handle; the object is deleted when the table is full.
template <class H, class T> H plat_adopt(PlatKind kind, T* obj) {
  WORD h = plat_handle_new(kind, obj);
  if (!h) {
    delete obj;
    return nullptr;
  }
  return plat_h<H>(h);
}

// The virtual screen, 0x00RRGGBB pixels row by row.
extern uint32_t plat_screen[PLAT_SCREEN_W * PLAT_SCREEN_H];

// ============================================================================
// Colours and pixels: surfaces hold 0x00RRGGBB.
// ============================================================================

inline uint32_t plat_px(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF plat_cr(uint32_t p) {
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}
// Colour as drawn on the display: palette flags dropped, two-colour mode.
uint32_t plat_map_colour(COLORREF c);
extern bool plat_two_colour;

// ============================================================================
// GDI objects
// ============================================================================

enum PlatGdiType { GT_PEN = 1, GT_BRUSH, GT_FONT, GT_BITMAP, GT_RGN, GT_PALETTE };

struct PlatBitmap {
  int w = 0, h = 0;
  int bpp = 32;                 // 1 for monochrome bitmaps (pixels still 0x00RRGGBB)
  std::vector<uint32_t> px;
  HDC selectedIn = nullptr;     // a bitmap is selected in at most one context
};

struct PlatGdiObj {
  PlatGdiType type;
  bool stock = false;
  LOGPEN pen{};
  LOGBRUSH brush{};
  uint8_t pattern[8] = {};      // 8 x 8 pattern of hatch and pattern brushes
  std::vector<uint32_t> patternPx;  // colour pattern of a pattern brush (64 px)
  LOGFONT font{};
  PlatBitmap bmp;
  RECT rgn{};
};
PlatGdiObj* plat_gdi(HGDIOBJ h, PlatGdiType type);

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
  std::vector<RECT> clip;        // extra clipping, device coordinates
};

struct PlatDC;
// Hook through which a recording context (a metafile) sees every call made
// on it: op is the call's name, args its integer arguments; data carries a
// text or point list. Drawing still happens when the context has a surface.
typedef void (*PlatDcHook)(PlatDC* dc, const char* op, const LONG* args, int nargs,
                           const void* data, size_t ndata);

struct PlatDC {
  HDC h = nullptr;
  PlatDcType type = DCT_SCREEN;
  HWND hwnd = nullptr;
  bool whole = false;            // window context including the frame
  bool fromPaint = false;
  RECT paintClip{};              // BeginPaint's update rectangle (device coords)
  bool hasPaintClip = false;
  PlatDcState s;
  std::vector<PlatDcState> saved;
  int logPixels = 96;
  int horzSize = 271, vertSize = 203;  // millimetres
  int devW = PLAT_SCREEN_W, devH = PLAT_SCREEN_H;
  PlatDcHook hook = nullptr;
  void* hookData = nullptr;
};
PlatDC* plat_dc(HDC h);
// Start-up of the dialog, control and picture half of the layer (its
// window classes and caches), called by plat_init.
void plat_services_init();
// Creates a context of a given type without a surface (recording, printing).
HDC plat_dc_new(PlatDcType type);

// What a drawing call draws into: pixels, size and the clip in surface
// coordinates; origin maps device coordinates to surface coordinates.
struct PlatCanvas {
  uint32_t* px = nullptr;
  int w = 0, h = 0;
  int ox = 0, oy = 0;
  bool mono = false;
  std::vector<RECT> clip;        // disjoint, surface coordinates
  RECT bound{0, 0, 0, 0};        // bounding box of clip
};
// Fills cv for dc; FALSE when nothing can be drawn.
bool plat_canvas(PlatDC* dc, PlatCanvas* cv);

// Mapping (integer arithmetic with rounding to nearest).
POINT plat_lp_to_dp(const PlatDcState& s, POINT p);
POINT plat_dp_to_lp(const PlatDcState& s, POINT p);
int plat_scale_x(const PlatDcState& s, int v);   // logical length to device
int plat_scale_y(const PlatDcState& s, int v);

// ============================================================================
// Windows
// ============================================================================

struct PlatClass {
  std::string name;
  WNDCLASS wc{};
  std::string menuName;
  UINT_PTR menuId = 0;
  std::vector<uint8_t> extra;
};

struct PlatScroll {
  int min = 0, max = 100, pos = 0;
  bool shown = false;
};

struct PlatWnd {
  HWND h = nullptr;
  PlatClass* cls = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0, ex = 0;
  HWND parent = nullptr, owner = nullptr;
  std::vector<HWND> children;    // z-order: first is topmost
  RECT rc{};                     // relative to the parent's client area
  RECT restoreRc{};
  bool iconic = false, zoomed = false;
  std::string text;
  HMENU menu = nullptr;
  UINT id = 0;
  std::vector<uint8_t> extra;
  bool visible = false, enabled = true, destroying = false;
  bool activeCaption = false;
  RECT upd{};                    // client coordinates, empty when valid
  bool updErase = false;
  bool ncDirty = false;
  bool painting = false;
  PlatScroll sb[2];              // SB_HORZ, SB_VERT
  HMENU sysMenu = nullptr;
  HFONT font = nullptr;
};
PlatWnd* plat_wnd(HWND h);
extern HWND plat_desktop;
// Bumped whenever a window moves, shows, hides, changes z-order or dies;
// visible regions cached by contexts are recomputed when it changes.
extern unsigned plat_layout_gen;

// Geometry. The parts of a window in screen coordinates, from its style,
// menu, scroll bars and state; empty rectangles for parts it lacks.
struct PlatLayout {
  RECT win, inner, caption, sysBox, minBox, maxBox, menu, client, vs, hs, corner;
  bool hasCaption = false, hasMenu = false, thick = false;
  int frame = 0;
};
PlatLayout plat_layout(PlatWnd* w, RECT win);
RECT plat_window_screen_rect(PlatWnd* w);
RECT plat_client_screen_rect(PlatWnd* w);
RECT plat_client_in_window(PlatWnd* w);   // client rect relative to window rect
bool plat_is_visible_chain(PlatWnd* w);
// Visible parts (screen coordinates) of a window's client area, or of the
// whole window when whole is set.
void plat_visible_region(PlatWnd* w, bool whole, std::vector<RECT>* out);
void plat_invalidate_screen_rect(const RECT& r);
// Removes a rectangle from a list of disjoint rectangles.
void plat_region_subtract(std::vector<RECT>& rs, const RECT& c);
// Draws the frame, caption, menu bar and scroll bars of w now.
void plat_draw_nonclient(PlatWnd* w);
int plat_nc_hittest(PlatWnd* w, POINT screen);
HWND plat_window_at(POINT screen);
bool plat_paint_pending();
// Sends WM_PAINT to one window needing it (filter: window or null); true
// when a message was made; with msg set, only fills it without sending.
bool plat_next_paint(HWND filter, MSG* msg);
void plat_activate(HWND h, bool byMouse);
extern HWND plat_focus, plat_active, plat_capture;

// ============================================================================
// Messages and input
// ============================================================================

struct PlatRawInput {
  enum Type { MOVE, BUTTON, KEY } type;
  int x = 0, y = 0, button = 0;
  bool down = false;
  int vk = 0;
  char ch = 0;
  DWORD time = 0;
};
extern std::deque<PlatRawInput> plat_input;
// The pointer as the program sees it (GetCursorPos): where the last mouse
// input taken from the queue put it, so that a test's queued moves are seen
// in order. The pointer position drawn on screen is the latest input.
extern POINT plat_cursor_pos;
extern POINT plat_pointer_pos;
extern uint8_t plat_keys[256];       // bit 0x80 down, bit 0x01 toggled
DWORD plat_now();                    // clock without advancing the virtual step
// Takes raw input from the backend; waitMs < 0 waits forever (when the
// backend has a source). Returns FALSE when no input can ever come.
bool plat_poll_backend(int waitMs);
void plat_present();
void plat_present_soon();            // present when the last one is old
void plat_destroy_window_timers(HWND h);
void plat_purge_window_messages(HWND h);

// ============================================================================
// Menus and cursors
// ============================================================================

struct PlatMenuItem {
  UINT flags = 0;
  UINT id = 0;
  HMENU sub = nullptr;
  std::string text;
};
struct PlatMenu {
  bool popup = false;
  std::vector<PlatMenuItem> items;
};
PlatMenu* plat_menu(HMENU h);
void plat_draw_menubar(PlatWnd* w, const RECT& barScreen);
int plat_menubar_item_at(PlatWnd* w, POINT screen);
// Runs the menu loop of a window's bar (start: item index to open, or -1;
// key: mnemonic char or 0); posts the chosen command.
void plat_track_menubar(HWND h, int start, bool byKeyboard, char key);

struct PlatCursor {
  int w = 0, h = 0, hotX = 0, hotY = 0;
  std::vector<uint32_t> px;      // 0xAARRGGBB, alpha 0 transparent
};
PlatCursor* plat_cursor(HCURSOR h);
extern HCURSOR plat_current_cursor;
extern int plat_cursor_count;
// Images of resources: bitmap pixels read from a resource.
bool plat_read_bmp_file(const char* path, PlatBitmap* out, std::string* err);
// Decodes a BMP file image in memory (1, 4, 8, 24 and 32 bits, uncompressed).
bool plat_decode_bmp(const uint8_t* data, size_t size, PlatBitmap* out, std::string* err);

// ============================================================================
// Fonts and text
// ============================================================================

struct PlatTextRun;
HFONT plat_system_font();
// Metrics of the font selected in dc, in device pixels.
void plat_font_metrics(PlatDC* dc, TEXTMETRIC* tm);
// Width of a text in device pixels with the dc's font.
int plat_text_width(PlatDC* dc, const char* s, int n);
// Draws text at a device point with the dc's alignment rules applied by
// the caller: (x, y) is the top-left of the text cell before rotation.
void plat_draw_text_dev(PlatDC* dc, PlatCanvas* cv, int x, int y, const char* s, int n,
                        int escapement, bool opaque);
// Direct drawing on the screen, used for the frame and menus.
void plat_screen_text(int x, int y, const char* s, COLORREF c, bool bold, const RECT* clip);
int plat_screen_text_width(const char* s, bool bold);
int plat_screen_text_height();
void plat_screen_fill(const RECT& r, COLORREF c);
// A copy of a rectangle of the screen, to read from or put back.
struct PlatScreenSave {
  RECT r{0, 0, 0, 0};
  std::vector<uint32_t> px;
  void save(RECT want) {
    RECT scr{0, 0, PLAT_SCREEN_W, PLAT_SCREEN_H};
    if (!IntersectRect(&r, &want, &scr)) r = RECT{0, 0, 0, 0};
    int w = r.right - r.left;
    px.resize((size_t)w * (r.bottom - r.top));
    for (int y = r.top; y < r.bottom; y++)
      std::copy(plat_screen + y * PLAT_SCREEN_W + r.left, plat_screen + y * PLAT_SCREEN_W + r.right,
                px.begin() + (size_t)(y - r.top) * w);
  }
  bool has(int x, int y) const { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
  uint32_t at(int x, int y) const { return px[(size_t)(y - r.top) * (r.right - r.left) + (x - r.left)]; }
  // Puts back the saved pixels of part of the rectangle.
  void restore(RECT part) const {
    if (!IntersectRect(&part, &part, &r)) return;
    for (int y = part.top; y < part.bottom; y++)
      for (int x = part.left; x < part.right; x++) plat_screen[y * PLAT_SCREEN_W + x] = at(x, y);
  }
};
void plat_screen_frame(const RECT& r, COLORREF c);
void plat_fonts_shutdown();

// ============================================================================
// Backends: a table of function pointers per backend.
// ============================================================================

struct PlatBackend {
  int version;                   // 1
  const char* name;
  // Starts the backend; FALSE when it cannot (no display).
  bool (*open)();
  void (*close)();
  // Shows the screen; the cursor image is drawn at (cx, cy) when visible.
  void (*present)(const uint32_t* px, int w, int h, const PlatCursor* cursor, int cx, int cy);
  // Feeds host input through plat_input_*; waits up to waitMs (< 0 forever)
  // for some. FALSE when this backend has no input source.
  bool (*poll)(int waitMs);
  // Reads back what the host window shows (w x h, 0x00RRGGBB); FALSE when
  // the backend shows nothing.
  bool (*read_shown)(uint32_t* px, int w, int h);
};
extern const PlatBackend plat_headless_backend;
extern const PlatBackend plat_sdl_backend;
