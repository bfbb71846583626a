// Window layer core: handle table, start-up and shut-down, backend choice,
// the millisecond clock, rectangles, strings and screenshots.
#include "core_int.h"

#include <png.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/mman.h>

// Holds the state the window layer shares and forwards host work to one backend. plat_core_init
// picks and opens the window or headless backend, then starts the graphics, resource, message and
// window parts; plat_shutdown takes them down, closes the backend and wipes the handle table.
// Objects are reached through 16-bit handles checked by kind. Drawing collects in plat_screen,
// which is settled before it is presented, read back or encoded as BMP or PNG. Time comes from a
// real or a virtual clock, and the rectangle and string calls follow the Windows ones, with null
// arguments tolerated.
uint32_t plat_screen[PLAT_SCREEN_W * PLAT_SCREEN_H];
bool plat_two_colour = false;

// ============================================================================
// Handle table
// ============================================================================

namespace {
struct Slot {
    PlatKind kind = PK_FREE;
    void *obj = nullptr;
};
// One entry for each 16-bit value, so a handle is simply an index and a lookup needs no search.
Slot slots[0x10000];
// Search start for the next handle. It moves on past freed values, so a stale handle usually meets
// an empty slot before its number comes round again.
unsigned nextSlot = PLAT_HANDLE_FIRST;
const PlatBackend *backend = nullptr;
PlatBackendKind backendKind = PLAT_BACKEND_HEADLESS;
int beeps = 0;
bool started = false;
} // namespace

// Tries each value from PLAT_HANDLE_FIRST to 0xFFFF at most once, starting at nextSlot, and
// returns 0 when all are taken.
WORD plat_handle_new(PlatKind kind, void *obj)
{
    for (unsigned n = 0; n < 0x10000 - PLAT_HANDLE_FIRST; n++) {
        unsigned v = nextSlot++;
        if (nextSlot > 0xFFFF) nextSlot = PLAT_HANDLE_FIRST;
        if (slots[v].kind == PK_FREE) {
            slots[v].kind = kind;
            slots[v].obj = obj;
            return (WORD)v;
        }
    }
    return 0;
}

// Puts an object at a value the caller chooses, replacing whatever the slot held. Values below
// PLAT_HANDLE_FIRST are passed over by plat_handle_new, plat_handle_free and plat_handle_sweep, so
// they last until plat_shutdown.
void plat_handle_fixed(WORD h, PlatKind kind, void *obj)
{
    slots[h].kind = kind;
    slots[h].obj = obj;
}

void plat_handle_sweep(PlatKind kind, void (*del)(void *))
{
    for (unsigned v = PLAT_HANDLE_FIRST; v <= 0xFFFF; v++)
        if (slots[v].kind == kind) {
            void *o = slots[v].obj;
            // The slot is emptied before del runs, so a del that looks up or frees the same handle
            // finds nothing there and cannot delete twice.
            slots[v] = Slot{};
            if (o) del(o);
        }
}

// Null means zero, out of range, free or of another kind, but also a live handle that was made
// without an object, such as the instance handle.
void *plat_handle_get(UINT_PTR h, PlatKind kind)
{
    if (h == 0 || h > 0xFFFF || slots[h].kind != kind) return nullptr;
    return slots[h].obj;
}

// Forgets the slot only; deleting the object stays with the caller.
void plat_handle_free(UINT_PTR h)
{
    if (h >= PLAT_HANDLE_FIRST && h <= 0xFFFF) {
        slots[h].kind = PK_FREE;
        slots[h].obj = nullptr;
    }
}

// ============================================================================
// Start-up and backends
// ============================================================================

void plat_gdi_init();
void plat_gdi_shutdown();
void plat_wnd_init();
void plat_wnd_shutdown();
void plat_msg_reset();
void plat_menu_shutdown();
void plat_res_init();
void plat_res_shutdown();

static WORD instanceHandle;

static std::string initFailure;

// The pointer leads into initFailure, so it holds only until the next plat_core_init changes that
// text.
const char *plat_init_failure()
{
    return initFailure.c_str();
}

// The display the environment names, or "" for none.
static std::string named_display()
{
    // A variable set to an empty string counts as unset, and DISPLAY wins when both are set.
    for (const char *var : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char *d = getenv(var); d && d[0]) return d;
    return "";
}

// The display libraries do not all survive an allocation that fails while
// they start (the X library's locale set-up reads through the null it got):
// room for them is asked for first, as address space the process may map.
static bool room_for_display()
{
    // 8 MiB. The mapping is given back at once and never written to, so this tests for address
    // space without using memory.
    const size_t room = 8u << 20;
    void *p = mmap(nullptr, room, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    munmap(p, room);
    return true;
}

// Returns 1 when started, 0 when already running and -1 on failure, with the reason in
// plat_init_failure. A failure leaves started false, so another attempt may follow.
int plat_core_init(PlatBackendKind kind)
{
    if (started) return 0;
    initFailure.clear();
    if (kind == PLAT_BACKEND_AUTO) {
        // Headless when asked to be or when no display is named; a display
        // that is named but cannot be opened fails the start, as a program
        // that would run on without a window the user can see never ends.
        const char *env = getenv(PLAT_HEADLESS_ENV);
        // An empty value or "0" does not force headless; any other text does, even "no".
        bool forced = env && env[0] && strcmp(env, "0") != 0;
        kind = (!forced && !named_display().empty()) ? PLAT_BACKEND_WINDOW : PLAT_BACKEND_HEADLESS;
    }
    if (kind == PLAT_BACKEND_WINDOW) {
        if (!room_for_display()) {
            initFailure = "not enough memory to start";
            return -1;
        }
        // The backend pointer is set only after a successful open, so a failed start never makes
        // the window backend the current one.
        if (!plat_sdl_backend.open()) {
            std::string display = named_display();
            initFailure = display.empty() ? "no display is named (DISPLAY is not set)"
                                          : "cannot open display " + display;
            return -1;
        }
        backend = &plat_sdl_backend;
    }
    if (kind == PLAT_BACKEND_HEADLESS) {
        backend = &plat_headless_backend;
        backend->open();
    }
    backendKind = kind;
    started = true;
    beeps = 0;
    plat_two_colour = false;
    instanceHandle = plat_handle_new(PK_INSTANCE, nullptr);
    plat_gdi_init();
    plat_res_init();
    plat_msg_reset();
    plat_wnd_init();
    // Switched on last here and off first in plat_shutdown, so it is in force only while all the
    // parts are up.
    plat_catch_termination(true);
    return 1;
}

// The parts go down while the backend is open and the table intact, because plat_handle_sweep can
// only delete objects whose slots still stand.
void plat_shutdown()
{
    if (!started) return;
    plat_catch_termination(false);
    plat_wnd_shutdown();
    plat_menu_shutdown();
    plat_res_shutdown();
    plat_gdi_shutdown();
    plat_fonts_shutdown();
    plat_msg_reset();
    plat_screen_forget();
    backend->close();
    plat_handle_free(instanceHandle);
    // This also clears the fixed handles below PLAT_HANDLE_FIRST. It deletes no objects, so their
    // owners must have done so by now.
    for (unsigned i = 0; i < 0x10000; i++)
        slots[i] = Slot{};
    nextSlot = PLAT_HANDLE_FIRST;
    started = false;
    plat_clock_real();
}

PlatBackendKind plat_backend()
{
    return backendKind;
}
HINSTANCE plat_instance()
{
    return plat_h<HINSTANCE>(instanceHandle);
}

// In the window backend 0 only drains what is queued and a negative wait lasts until an event or a
// termination signal; the headless one returns false at once.
bool plat_poll_backend(int waitMs)
{
    return backend && backend->poll(waitMs);
}

// The desktop's clipboard holds UTF-8, as the host names files: text
// crosses to and from it through the same two conversions as names do.
void plat_desktop_clip_text_out(const char *text)
{
    // The converted string lives only for this call, so a backend must copy it. Byte 0x80, the
    // euro sign, goes out as the three bytes E2 82 AC.
    if (backend && text) backend->clip_text_out(plat_host_text(text).c_str());
}
void plat_warp_pointer(int x, int y)
{
    if (backend) backend->warp(x, y);
}
bool plat_desktop_clip_bitmap_out(HBITMAP bm)
{
    PlatGdiObj *o = plat_gdi(bm, GT_BITMAP);
    if (!backend || !o || o->bmp.w <= 0 || o->bmp.h <= 0) return false;
    return backend->clip_image_out(o->bmp.px.data(), o->bmp.w, o->bmp.h);
}
// On false, *text keeps its old value. Characters outside the program's code page arrive as '?'.
bool plat_desktop_clip_text_in(std::string *text)
{
    std::string host;
    if (!backend || !text || !backend->clip_text_in(&host)) return false;
    *text = plat_program_text(host.c_str());
    return true;
}

static DWORD lastPresent;
void plat_present()
{
    if (!backend) return;
    lastPresent = plat_now();
    plat_screen_settle();
    // A negative count hides the cursor, as with ShowCursor. The cursor is handed over separately
    // and never drawn into plat_screen, so read-backs stay free of it.
    PlatCursor *c = plat_cursor_count >= 0 ? plat_cursor(plat_current_cursor) : nullptr;
    backend->present(plat_screen, PLAT_SCREEN_W, PLAT_SCREEN_H, c, plat_pointer_pos.x,
                     plat_pointer_pos.y);
}
void plat_present_soon()
{
    // A call within 15 ms of the last present is dropped, not postponed, so the final state of a
    // drawing needs a later plat_present. The unsigned difference stays right when the clock
    // wraps.
    if (backendKind == PLAT_BACKEND_WINDOW && plat_now() - lastPresent >= 15) plat_present();
}

BOOL plat_read_shown(std::vector<uint32_t> *px)
{
    if (!backend || !px) return FALSE;
    // Presenting first makes the host show the current screen. The read still fails on the
    // headless backend, or when the window's output size differs from the virtual screen's.
    plat_present();
    px->assign(PLAT_SCREEN_W * PLAT_SCREEN_H, 0);
    return backend->read_shown(px->data(), PLAT_SCREEN_W, PLAT_SCREEN_H);
}

void MessageBeep(UINT)
{
    // Counted even where the backend makes no sound, so headless runs can check for beeps.
    beeps++;
    if (backend) backend->beep();
}
int plat_beep_count()
{
    return beeps;
}
void plat_set_two_colour(BOOL on)
{
    plat_two_colour = on != 0;
}

uint32_t plat_map_colour(COLORREF c)
{
    uint32_t p = plat_px(c & 0xFFFFFF);
    if (!plat_two_colour) return p;
    // Weighted brightness from 0 to 255, split at 128: pure green gives 255 * 59 / 100 = 150 and
    // turns white, while pure red gives 76 and turns black.
    int lum = (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
    return lum >= 128 ? 0xFFFFFF : 0;
}

// ============================================================================
// Clock
// ============================================================================

namespace {
bool clockVirtual = false;
DWORD virtualNow = 0, virtualStep = 0;
// A headless program reading a still virtual clock this many times in a row
// waits on it in a loop: from then on each read moves it on by 1 ms, so the
// wait ends after the time it waits for.
const int kStillReads = 100000;
int stillReads = 0;
auto clockStart = std::chrono::steady_clock::now();
} // namespace

// A step of 0 keeps the clock still between plat_clock_advance calls; any other step is added
// after each GetTickCount.
void plat_clock_virtual(DWORD start, DWORD step)
{
    stillReads = 0;
    clockVirtual = true;
    virtualNow = start;
    virtualStep = step;
}
void plat_clock_real()
{
    clockVirtual = false;
}
bool plat_clock_is_virtual()
{
    return clockVirtual;
}
void plat_clock_advance(DWORD ms)
{
    // Moving the clock by hand restarts the count, so a waiting loop needs another kStillReads
    // reads before time moves by itself.
    stillReads = 0;
    virtualNow += ms;
}

// Reads the clock without moving it, so the layer's own timing does not use up virtual time; only
// GetTickCount does that.
DWORD plat_now()
{
    if (clockVirtual) return virtualNow;
    auto d = std::chrono::steady_clock::now() - clockStart;
    return (DWORD)std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

DWORD GetTickCount()
{
    // The time is taken before the step: with start 1000 and step 10, successive reads give 1000,
    // 1010 and 1020.
    DWORD t = plat_now();
    if (clockVirtual && virtualStep)
        virtualNow += virtualStep;
    else if (clockVirtual && backendKind == PLAT_BACKEND_HEADLESS) {
        // The first 100000 reads and the one after them return the same time; a loop waiting for
        // 50 ms therefore ends on read 100051.
        if (stillReads < kStillReads)
            stillReads++;
        else
            virtualNow++;
    }
    return t;
}
DWORD GetCurrentTime()
{
    return GetTickCount();
}
UINT GetDoubleClickTime()
{
    return 500;
}

// ============================================================================
// Rectangles
// ============================================================================

BOOL SetRect(LPRECT rc, int l, int t, int r, int b)
{
    if (!rc) return FALSE;
    *rc = RECT{l, t, r, b};
    return TRUE;
}
BOOL SetRectEmpty(LPRECT rc)
{
    return SetRect(rc, 0, 0, 0, 0);
}
BOOL CopyRect(LPRECT d, LPCRECT s)
{
    if (!d || !s) return FALSE;
    *d = *s;
    return TRUE;
}
// Each side moves, so the width changes by twice dx. A negative dx can push left past right, which
// IsRectEmpty then reports as empty.
BOOL InflateRect(LPRECT rc, int dx, int dy)
{
    if (!rc) return FALSE;
    rc->left -= dx;
    rc->right += dx;
    rc->top -= dy;
    rc->bottom += dy;
    return TRUE;
}
BOOL OffsetRect(LPRECT rc, int dx, int dy)
{
    if (!rc) return FALSE;
    rc->left += dx;
    rc->right += dx;
    rc->top += dy;
    rc->bottom += dy;
    return TRUE;
}
BOOL IsRectEmpty(LPCRECT rc)
{
    return !rc || rc->right <= rc->left || rc->bottom <= rc->top;
}
BOOL IntersectRect(LPRECT d, LPCRECT a, LPCRECT b)
{
    if (!d || !a || !b) return FALSE;
    // Built apart from *d, so d may be the same rectangle as a or b. Rectangles that only touch,
    // such as 0-10 and 10-20, give left = right = 10 and count as not meeting.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) r = RECT{0, 0, 0, 0};
    *d = r;
    return !IsRectEmpty(&r);
}
BOOL UnionRect(LPRECT d, LPCRECT a, LPCRECT b)
{
    if (!d || !a || !b) return FALSE;
    // Empty rectangles are left out rather than merged; otherwise joining an all-zero one with
    // 50-60 would stretch the result to 0-60.
    if (IsRectEmpty(a)) {
        *d = IsRectEmpty(b) ? RECT{0, 0, 0, 0} : *b;
        return !IsRectEmpty(d);
    }
    if (IsRectEmpty(b)) {
        *d = *a;
        return TRUE;
    }
    *d = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
    return TRUE;
}
BOOL PtInRect(LPCRECT rc, POINT p)
{
    // Right and bottom lie outside: a rectangle from 0 to 10 holds 9 but not 10.
    return rc && p.x >= rc->left && p.x < rc->right && p.y >= rc->top && p.y < rc->bottom;
}
BOOL EqualRect(LPCRECT a, LPCRECT b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}

// ============================================================================
// Strings
// ============================================================================

int lstrlen(LPCSTR s)
{
    return s ? (int)strlen(s) : 0;
}
int lstrcmp(LPCSTR a, LPCSTR b)
{
    return strcmp(a ? a : "", b ? b : "");
}
int lstrcmpi(LPCSTR a, LPCSTR b)
{
    return strcasecmp(a ? a : "", b ? b : "");
}
// The target must have room for the text and its NUL; a null source copies as an empty string.
LPSTR lstrcpy(LPSTR d, LPCSTR s)
{
    if (!d) return d;
    return strcpy(d, s ? s : "");
}
LPSTR lstrcat(LPSTR d, LPCSTR s)
{
    if (!d) return d;
    return strcat(d, s ? s : "");
}

// One conversion of wsprintf: its text (from '%' to the type letter) applied
// to the next argument; false for a type it does not know.
static bool format_one(std::string &spec, char type, bool isLong, va_list *args, char *buf,
                       size_t size)
{
    switch (type) {
    case 'd':
    case 'i':
        spec.back() = 'd';
        // The caller leaves the length letter out of spec, so a LONG is narrowed to the int that
        // the format now asks for.
        snprintf(buf, size, spec.c_str(), isLong ? (int)va_arg(*args, LONG) : va_arg(*args, int));
        return true;
    case 'u':
    case 'x':
    case 'X':
        snprintf(buf, size, spec.c_str(),
                 isLong ? (unsigned)va_arg(*args, DWORD) : va_arg(*args, unsigned));
        return true;
    case 'c': snprintf(buf, size, spec.c_str(), va_arg(*args, int)); return true;
    case 's': {
        const char *t = va_arg(*args, const char *);
        snprintf(buf, size, spec.c_str(), t ? t : "(null)");
        return true;
    }
    default: return false;
    }
}

// Writes at most 1023 characters and a NUL, and returns the length without the NUL. The caller's
// buffer must hold whatever the format yields.
int wvsprintf(LPSTR out, LPCSTR fmt, va_list args)
{
    const size_t kMax = 1024; // characters and the NUL
    if (!out) return 0;
    std::string res;
    va_list ap;
    // format_one gets a pointer to this copy, so each conversion continues where the last one
    // stopped and the caller's args stay where they were.
    va_copy(ap, args);
    for (const char *f = fmt ? fmt : ""; *f && res.size() < kMax - 1;) {
        if (*f != '%') {
            res += *f++;
            continue;
        }
        if (f[1] == '%') {
            res += '%';
            f += 2;
            continue;
        }
        // %[-0#][width][.precision][l|h]type
        const char *start = f++;
        // The test for *f is needed because strchr also finds the terminating NUL.
        while (*f && strchr("-0# +", *f))
            f++;
        while (isdigit((unsigned char)*f))
            f++;
        if (*f == '.') {
            f++;
            while (isdigit((unsigned char)*f))
                f++;
        }
        // Taken before the length letter: "%5ld" leaves "%5" here and becomes "%5d" with isLong
        // set.
        std::string spec(start, f);
        bool isLong = *f == 'l' || *f == 'L';
        if (isLong || *f == 'h') f++;
        // A conversion cut off by the end of the format is dropped, so "50%" prints "50".
        if (!*f) break;
        spec += *f;
        char buf[kMax];
        // An unknown type takes no argument and is copied as it was written.
        if (format_one(spec, *f, isLong, &ap, buf, sizeof buf))
            res += buf;
        else
            res.append(start, f + 1);
        f++;
    }
    va_end(ap);
    // The loop checks the length only between steps, and one conversion can add up to 1023
    // characters, so the excess is cut here.
    if (res.size() > kMax - 1) res.resize(kMax - 1);
    memcpy(out, res.c_str(), res.size() + 1);
    return (int)res.size();
}

int wsprintf(LPSTR out, LPCSTR fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int n = wvsprintf(out, fmt, ap);
    va_end(ap);
    return n;
}

// ============================================================================
// Screen read-back and screenshots
// ============================================================================

uint32_t plat_screen_pixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= PLAT_SCREEN_W || y >= PLAT_SCREEN_H) return 0;
    plat_screen_settle();
    return plat_screen[y * PLAT_SCREEN_W + x];
}
COLORREF plat_screen_color(int x, int y)
{
    return plat_cr(plat_screen_pixel(x, y));
}
// Gives the live screen, not a copy: later drawing shows through the pointer, and pending drawing
// is settled only at the moment of the call.
const uint32_t *plat_screen_pixels()
{
    plat_screen_settle();
    return plat_screen;
}

// The screen with the cursor drawn over it when asked.
static std::vector<uint32_t> shot_pixels(BOOL withCursor)
{
    plat_screen_settle();
    // A copy, so that the cursor never ends up in plat_screen.
    std::vector<uint32_t> px(plat_screen, plat_screen + PLAT_SCREEN_W * PLAT_SCREEN_H);
    PlatCursor *c = plat_cursor(plat_current_cursor);
    if (withCursor && c && plat_cursor_count >= 0) {
        for (int y = 0; y < c->h; y++)
            for (int x = 0; x < c->w; x++) {
                // The hot spot lies on the pointer: with the pointer at 100 and hotX 4, the
                // cursor's first column lands at 96.
                int sx = plat_pointer_pos.x - c->hotX + x, sy = plat_pointer_pos.y - c->hotY + y;
                uint32_t p = c->px[y * c->w + x];
                if ((p >> 24) && sx >= 0 && sy >= 0 && sx < PLAT_SCREEN_W && sy < PLAT_SCREEN_H)
                    px[sy * PLAT_SCREEN_W + sx] = p & 0xFFFFFF;
            }
    }
    return px;
}

static void put16(std::vector<uint8_t> &o, unsigned v)
{
    o.push_back(v & 0xFF);
    o.push_back((v >> 8) & 0xFF);
}
static void put32(std::vector<uint8_t> &o, unsigned v)
{
    put16(o, v & 0xFFFF);
    put16(o, v >> 16);
}

void plat_bmp_encode(const uint32_t *px, int w, int h, std::vector<uint8_t> *out)
{
    std::vector<uint8_t> &o = *out;
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3
    // gives 16.
    const unsigned row = (unsigned)(w * 3 + 3) & ~3u, image = row * (unsigned)h;
    o.clear();
    o.reserve(54 + image);
    o.push_back('B');
    o.push_back('M');
    put32(o, 14 + 40 + image);
    put16(o, 0);
    put16(o, 0);
    put32(o, 14 + 40);
    put32(o, 40);
    put32(o, w);
    put32(o, h);
    put16(o, 1);
    put16(o, 24);
    put32(o, 0);
    put32(o, image);
    put32(o, 3780);
    put32(o, 3780);
    put32(o, 0);
    put32(o, 0);
    // A positive height in the header means the rows are stored bottom up, each pixel as blue,
    // green, red.
    for (int y = h - 1; y >= 0; y--) {
        for (int x = 0; x < w; x++) {
            uint32_t p = px[(size_t)y * w + x];
            o.push_back(p & 0xFF);
            o.push_back((p >> 8) & 0xFF);
            o.push_back((p >> 16) & 0xFF);
        }
        for (unsigned pad = w * 3; pad < row; pad++)
            o.push_back(0);
    }
}

static void png_append(png_structp png, png_bytep data, png_size_t n)
{
    auto *o = (std::vector<uint8_t> *)png_get_io_ptr(png);
    o->insert(o->end(), data, data + n);
}

bool plat_png_encode(const uint32_t *px, int w, int h, std::vector<uint8_t> *out)
{
    out->clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, which then returns non-zero. What
    // was already written stays in *out, so callers must go by the result.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, png_append, nullptr);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row((size_t)w * 3);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            uint32_t p = px[(size_t)y * w + x];
            // PNG wants red first and the top row first, both the reverse of the BMP above.
            row[x * 3] = (p >> 16) & 0xFF;
            row[x * 3 + 1] = (p >> 8) & 0xFF;
            row[x * 3 + 2] = p & 0xFF;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

BOOL plat_screenshot_bytes(BOOL png, BOOL withCursor, std::vector<uint8_t> *bytes)
{
    bytes->clear();
    std::vector<uint32_t> px = shot_pixels(withCursor);
    if (png) return plat_png_encode(px.data(), PLAT_SCREEN_W, PLAT_SCREEN_H, bytes);
    plat_bmp_encode(px.data(), PLAT_SCREEN_W, PLAT_SCREEN_H, bytes);
    return TRUE;
}

// w, h and px are written only after the whole image has been decoded, so a failed read leaves
// them alone.
BOOL plat_read_png(const char *path, int *w, int *h, std::vector<uint32_t> *px)
{
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path)) return FALSE;
    // Asking for RGB makes libpng convert palette, grey and other files to three bytes a pixel,
    // which the unpacking below relies on.
    img.format = PNG_FORMAT_RGB;
    std::vector<png_byte> buf(PNG_IMAGE_SIZE(img));
    // A row stride of 0 means rows without padding, so pixel i starts at byte i * 3.
    if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) {
        png_image_free(&img);
        return FALSE;
    }
    *w = img.width;
    *h = img.height;
    px->resize((size_t)img.width * img.height);
    for (size_t i = 0; i < px->size(); i++)
        (*px)[i] = (buf[i * 3] << 16) | (buf[i * 3 + 1] << 8) | buf[i * 3 + 2];
    return TRUE;
}
