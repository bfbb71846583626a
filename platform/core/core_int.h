// Window layer core internals shared between the core's modules: the screen,
// canvases, windows, messages and input, menus, cursors, fonts and backends.
#pragma once

#include "plat_objects.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// The virtual screen, 0x00RRGGBB pixels row by row.
extern uint32_t plat_screen[PLAT_SCREEN_W * PLAT_SCREEN_H];

// ============================================================================
// Colours and pixels: surfaces hold 0x00RRGGBB.
// ============================================================================

inline uint32_t plat_px(COLORREF c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF plat_cr(uint32_t p)
{
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}
// Colour as drawn on the display: palette flags dropped, two-colour mode.
uint32_t plat_map_colour(COLORREF c);
extern bool plat_two_colour;

// A list of rectangles held in place while there are few (every drawing
// call works out its clip), on the heap beyond. Only the rectangles listed
// are set or copied.
struct PlatRects {
    PlatRects() = default;
    PlatRects(const PlatRects &o) { assign(o.begin(), o.end()); }
    PlatRects &operator=(const PlatRects &o)
    {
        if (this != &o) assign(o.begin(), o.end());
        return *this;
    }
    RECT *begin() { return big.empty() ? few : big.data(); }
    RECT *end() { return begin() + n; }
    const RECT *begin() const { return big.empty() ? few : big.data(); }
    const RECT *end() const { return begin() + n; }
    size_t size() const { return n; }
    bool empty() const { return n == 0; }
    RECT &operator[](size_t i) { return begin()[i]; }
    const RECT &operator[](size_t i) const { return begin()[i]; }
    void push_back(const RECT &r)
    {
        if (big.empty() && n < kFew) {
            few[n++] = r;
            return;
        }
        if (big.empty()) big.assign(few, few + n);
        big.push_back(r);
        n++;
    }
    void assign(const RECT *from, const RECT *to)
    {
        clear();
        for (; from != to; ++from)
            push_back(*from);
    }
    void resize(size_t k)
    { // shortens the list
        if (k >= n) return;
        n = k;
        if (!big.empty()) big.resize(k);
    }
    void clear()
    {
        n = 0;
        big.clear();
    }

private:
    static constexpr size_t kFew = 8;
    RECT few[kFew];
    std::vector<RECT> big;
    size_t n = 0;
};

// What a drawing call draws into: pixels, size and the clip in surface
// coordinates; origin maps device coordinates to surface coordinates.
struct PlatCanvas {
    uint32_t *px = nullptr;
    int w = 0, h = 0;
    int ox = 0, oy = 0;
    bool mono = false;
    PlatRects clip;         // disjoint, surface coordinates
    RECT bound{0, 0, 0, 0}; // bounding box of clip
};
// Fills cv for dc; FALSE when nothing can be drawn. Unless boxed, the
// screen is first settled where the canvas reaches (below); a boxed caller
// touches the box it draws in itself.
bool plat_canvas(PlatDC *dc, PlatCanvas *cv, bool boxed = false);

// Kept scrolls (scrollkeep.cpp): a window area scrolled left by a few pixels
// at a time keeps its older part off the screen until the screen is read or
// drawn on there. Whatever reads or writes the screen's pixels directly
// settles it first; drawing touches the box it draws in.
extern bool plat_scroll_kept;
void plat_screen_settle_now();
inline void plat_screen_settle()
{
    if (plat_scroll_kept) plat_screen_settle_now();
}
void plat_screen_touch(const PlatCanvas &cv, const RECT &box);
// Scrolls the area sa (screen coordinates, visible as vis) by keeping it;
// false when the scroll is not one that can be kept.
bool plat_scroll_keep(const RECT &sa, int dx, int dy, const std::vector<RECT> &vis);
// Drops what is kept, as the screen goes (shut-down).
void plat_screen_forget();
// The drawing code takes shortcuts on its common paths (visible regions kept
// between calls, fonts realised once, shapes drawn row by row); false makes
// it take the general paths, so that tests can check both draw alike.
extern bool plat_fast_draw;

// Mapping (integer arithmetic with rounding to nearest).
POINT plat_lp_to_dp(const PlatDcState &s, POINT p);
POINT plat_dp_to_lp(const PlatDcState &s, POINT p);
int plat_scale_x(const PlatDcState &s, int v); // logical length to device
int plat_scale_y(const PlatDcState &s, int v);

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
    PlatClass *cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0, ex = 0;
    HWND parent = nullptr, owner = nullptr;
    std::vector<HWND> children; // z-order: first is topmost
    RECT rc{};                  // relative to the parent's client area
    RECT restoreRc{};
    bool iconic = false, zoomed = false;
    std::string text;
    HMENU menu = nullptr;
    UINT id = 0;
    std::vector<uint8_t> extra;
    bool visible = false, enabled = true, destroying = false;
    bool activeCaption = false;
    RECT upd{}; // client coordinates, empty when valid
    bool updErase = false;
    bool ncDirty = false;
    bool painting = false;
    PlatScroll sb[2]; // SB_HORZ, SB_VERT
    HMENU sysMenu = nullptr;
    HFONT font = nullptr;
};
PlatWnd *plat_wnd(HWND h);
extern HWND plat_desktop;
// Bumped whenever a window moves, shows, hides, changes z-order, style or
// menu bar, or dies (and when a menu is made or destroyed, as a window may
// hold its handle); the visible regions drawing keeps are worked out again
// when it changes.
extern unsigned plat_layout_gen;

// Geometry. The parts of a window in screen coordinates, from its style,
// menu, scroll bars and state; empty rectangles for parts it lacks.
struct PlatLayout {
    RECT win, inner, caption, sysBox, minBox, maxBox, menu, client, vs, hs, corner;
    bool hasCaption = false, hasMenu = false, thick = false;
    int frame = 0;
};
PlatLayout plat_layout(PlatWnd *w, RECT win);
RECT plat_window_screen_rect(PlatWnd *w);
RECT plat_client_screen_rect(PlatWnd *w);
RECT plat_client_in_window(PlatWnd *w); // client rect relative to window rect
bool plat_is_visible_chain(PlatWnd *w);
// Visible parts (screen coordinates) of a window's client area, or of the
// whole window when whole is set.
void plat_visible_region(PlatWnd *w, bool whole, std::vector<RECT> *out);
void plat_invalidate_screen_rect(const RECT &r);
// Removes a rectangle from a list of disjoint rectangles.
void plat_region_subtract(std::vector<RECT> &rs, const RECT &c);
// Draws the frame, caption, menu bar and scroll bars of w now.
void plat_draw_nonclient(PlatWnd *w);
int plat_nc_hittest(PlatWnd *w, POINT screen);
HWND plat_window_at(POINT screen);
bool plat_paint_pending();
// Sends WM_PAINT to one window needing it (filter: window or null); true
// when a message was made; with msg set, only fills it without sending.
bool plat_next_paint(HWND filter, MSG *msg);
void plat_activate(HWND h, bool byMouse);
// Whether a window's caption is drawn active: as the window was told
// (WM_NCACTIVATE), but a window inside another (a child, or a window owned
// by another) only while that one is the active window. A modal dialog's
// owner and the document windows in it so show inactive while the dialog
// is up, and the one that was active shows so again after it.
bool plat_drawn_active(PlatWnd *w);
extern HWND plat_focus, plat_active, plat_capture;

// ============================================================================
// Messages and input
// ============================================================================

// A typed character (CHAR) is one the host typed with no key press of its
// own to go with (the key has no virtual key, or its press was taken
// already); refused is a character the Western code page lacks (ch 0).
struct PlatRawInput {
    enum Type { MOVE, BUTTON, KEY, CHAR } type;
    int x = 0, y = 0, button = 0;
    bool down = false;
    int vk = 0;
    char ch = 0;
    bool typed = false; // a key press whose character came as typed text
    uint32_t refused = 0;
    DWORD time = 0;
};
extern std::deque<PlatRawInput> plat_input;
// A typed character the program's character set lacks reached window h
// (DefWindowProc's answer to WM_PLAT_CHARREFUSED): a beep and the report.
void plat_char_refused(HWND h, uint32_t code);
// The pointer as the program sees it (GetCursorPos): where the last mouse
// input taken from the queue put it, so that a test's queued moves are seen
// in order. The pointer position drawn on screen is the latest input.
extern POINT plat_cursor_pos;
extern POINT plat_pointer_pos;
extern uint8_t plat_keys[256];  // bit 0x80 down, bit 0x01 toggled
extern unsigned plat_key_downs; // key presses taken from the input so far
DWORD plat_now();               // clock without advancing the virtual step
// Takes raw input from the backend; waitMs < 0 waits forever (when the
// backend has a source). Returns FALSE when no input can ever come.
bool plat_poll_backend(int waitMs);
// Catches SIGTERM, SIGINT and SIGHUP and ignores SIGXFSZ (on), or gives them
// back their earlier actions (off; not when the program caught them from its
// start).
void plat_catch_termination(bool on);
void plat_present();
// Image files in memory from 0x00RRGGBB pixels: 24-bit BMP and RGB PNG.
void plat_bmp_encode(const uint32_t *px, int w, int h, std::vector<uint8_t> *out);
bool plat_png_encode(const uint32_t *px, int w, int h, std::vector<uint8_t> *out);
// Moves the host's pointer too, where there is one (the window backend).
void plat_warp_pointer(int x, int y);
void plat_present_soon(); // present when the last one is old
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
PlatMenu *plat_menu(HMENU h);
// Greys the system menu's commands that the window's state rules out.
void plat_sysmenu_states(PlatWnd *w);
void plat_draw_menubar(PlatWnd *w, const RECT &barScreen);
int plat_menubar_item_at(PlatWnd *w, POINT screen);
// Runs the menu loop of a window's bar (start: item index to open, or -1;
// key: mnemonic char or 0); posts the chosen command.
void plat_track_menubar(HWND h, int start, bool byKeyboard, char key);
// Runs a pop-up at a screen point; returns the chosen command or 0. With a
// close box (screen coordinates) and the time of the click that opened the
// pop-up, a press on the box that makes a double click chooses SC_CLOSE.
int plat_track_popup(HMENU menu, int x, int y, HWND owner, bool sys, const RECT *closeBox = nullptr,
                     DWORD clickTime = 0);

struct PlatCursor {
    int w = 0, h = 0, hotX = 0, hotY = 0;
    std::vector<uint32_t> px; // 0xAARRGGBB, alpha 0 transparent
};
PlatCursor *plat_cursor(HCURSOR h);
extern HCURSOR plat_current_cursor;
extern int plat_cursor_count;
// Images of resources: bitmap pixels read from a resource.
bool plat_read_bmp_file(const char *path, PlatBitmap *out, std::string *err);
// Decodes a BMP file image in memory (1, 4, 8, 24 and 32 bits, uncompressed).
bool plat_decode_bmp(const uint8_t *data, size_t size, PlatBitmap *out, std::string *err);

// ============================================================================
// Fonts and text
// ============================================================================

// Character sets (charset.cpp). The character of a byte of the Western
// code page; the byte of a character (-1: the code page lacks it).
uint32_t plat_ansi_code(unsigned char c);
int plat_ansi_byte(uint32_t code);
// The character of a well-formed UTF-8 sequence at the start of text (n
// bytes) and its length; 0xFFFFFFFF (length 1) where none starts there.
uint32_t plat_utf8_char(const char *text, int n, int *len);
std::string plat_utf8_of(uint32_t code);

struct PlatTextRun;
HFONT plat_system_font();
// Metrics of the font selected in dc, in device pixels.
void plat_font_metrics(PlatDC *dc, TEXTMETRIC *tm);
// Width of a text in device pixels with the dc's font.
int plat_text_width(PlatDC *dc, const char *s, int n);
// Direct drawing on the screen, used for the frame and menus.
void plat_screen_text(int x, int y, const char *s, COLORREF c, bool bold, const RECT *clip);
int plat_screen_text_width(const char *s, bool bold);
int plat_screen_text_height();
void plat_screen_fill(const RECT &r, COLORREF c);
// A copy of a rectangle of the screen, to read from or put back. Whole rows
// are copied at once: a frame's clip saves and restores most of the screen
// on every paint of its border.
struct PlatScreenSave {
    RECT r{0, 0, 0, 0};
    std::vector<uint32_t> px;
    void save(RECT want)
    {
        plat_screen_settle();
        RECT scr{0, 0, PLAT_SCREEN_W, PLAT_SCREEN_H};
        if (!IntersectRect(&r, &want, &scr)) r = RECT{0, 0, 0, 0};
        px.clear();
        px.reserve((size_t)(r.right - r.left) * (r.bottom - r.top));
        for (int y = r.top; y < r.bottom; y++)
            px.insert(px.end(), plat_screen + y * PLAT_SCREEN_W + r.left,
                      plat_screen + y * PLAT_SCREEN_W + r.right);
    }
    bool has(int x, int y) const
    {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    }
    uint32_t at(int x, int y) const
    {
        return px[(size_t)(y - r.top) * (r.right - r.left) + (x - r.left)];
    }
    // Puts back the saved pixels of part of the rectangle.
    void restore(RECT part) const
    {
        if (!IntersectRect(&part, &part, &r)) return;
        plat_screen_settle();
        const size_t w = r.right - r.left, n = part.right - part.left;
        for (int y = part.top; y < part.bottom; y++)
            std::copy_n(px.data() + (size_t)(y - r.top) * w + (part.left - r.left), n,
                        plat_screen + y * PLAT_SCREEN_W + part.left);
    }
};
void plat_screen_frame(const RECT &r, COLORREF c);
void plat_fonts_shutdown();

// ============================================================================
// Backends: a table of function pointers per backend.
// ============================================================================

struct PlatBackend {
    int version; // 4
    const char *name;
    // Starts the backend; FALSE when it cannot (no display).
    bool (*open)();
    void (*close)();
    // Shows the screen; the cursor image is drawn at (cx, cy) when visible.
    void (*present)(const uint32_t *px, int w, int h, const PlatCursor *cursor, int cx, int cy);
    // Feeds host input through plat_input_*; waits up to waitMs (< 0 forever)
    // for some. FALSE when this backend has no input source.
    bool (*poll)(int waitMs);
    // Reads back what the host window shows (w x h, 0x00RRGGBB); FALSE when
    // the backend shows nothing.
    bool (*read_shown)(uint32_t *px, int w, int h);
    // The desktop's clipboard: puts text on it; reads the text it holds
    // (FALSE when it holds none).
    void (*clip_text_out)(const char *text);
    bool (*clip_text_in)(std::string *text);
    // Puts a picture (0x00RRGGBB pixels) on the desktop's clipboard; FALSE
    // when the desktop takes none.
    bool (*clip_image_out)(const uint32_t *px, int w, int h);
    // Moves the host's pointer to a point of the virtual screen.
    void (*warp)(int x, int y);
    // Sounds a short tone.
    void (*beep)();
};
// Pictures on the X desktop's clipboard (the window backend under X11):
// offered as image/png and image/bmp until another owner takes the
// clipboard; FALSE when no X display can be opened.
bool plat_x11_image_out(const uint32_t *px, int w, int h);
void plat_x11_pump();     // answers other programs' requests
bool plat_x11_offering(); // a picture of ours is on offer
void plat_x11_close();
// What the window backend looks at to tell whether the host can play a
// sound: the audio driver named for the sound library, a sound server's
// address, the user's runtime folder (where sound servers put their
// sockets) and the folder of the sound card devices; a null or empty field
// is not there.
struct PlatSoundHost {
    const char *audioDriver;
    const char *pulseServer;
    const char *runtimeDir;
    const char *soundDevices;
};
PlatSoundHost plat_sound_host(); // this host's, from the environment
// Whether the host has somewhere to play a sound; where it has none the
// beep is silent and the sound library is never asked.
bool plat_sound_output_present(const PlatSoundHost &host);
extern const PlatBackend plat_headless_backend;
extern const PlatBackend plat_sdl_backend;
