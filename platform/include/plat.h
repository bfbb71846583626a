// Window layer control: start-up, backend choice, the virtual clock, input
// injection and screen read-back for tests and the headless mode.
#pragma once

#include "windows.h"

#include <string>
#include <vector>

// ============================================================================
// Start-up and backends
// ============================================================================

#define PLAT_SCREEN_W 1024
#define PLAT_SCREEN_H 768

enum PlatBackendKind {
    // A real window when a display is named (DISPLAY, WAYLAND_DISPLAY), else
    // headless; a named display that cannot be opened fails the start.
    PLAT_BACKEND_AUTO = 0,
    PLAT_BACKEND_HEADLESS = 1,
    PLAT_BACKEND_WINDOW = 2,
};

// Environment variable that forces the headless backend when set to 1.
#define PLAT_HEADLESS_ENV "PLATFORM_HEADLESS"

// Starts the layer (idempotent after plat_shutdown); returns FALSE when the
// requested backend cannot start. The screen is cleared to the desktop colour.
BOOL plat_init(PlatBackendKind kind);
// Destroys every window and object and stops the backend.
void plat_shutdown();
// Called first in a program's main: SIGTERM, SIGINT and SIGHUP are caught
// from then on to the program's end, before the layer starts, while it
// starts (the display library installs no handlers of its own) and after it
// stops. A caught signal ends the layer's loops at once, and those that
// start later (see plat_input_host_window_destroyed); the program then ends
// with 128 + plat_termination_signal(). SIGXFSZ is ignored alike, so that a
// write past the limit on file sizes fails (EFBIG) as on a full disk and is
// reported as a failed write, never ending the program. A layer started
// without this call catches and ignores them from plat_init to plat_shutdown.
void plat_catch_signals();
// The signal that asked the program to end (SIGHUP too when the host window
// was destroyed), or 0.
int plat_termination_signal();
// Called last in such a main, after plat_shutdown, as `return
// plat_exit_code(code)`: gives the signals back to the system's default
// action (one that comes later, while the process ends, ends it by the
// signal itself, which a shell sees as the same code) and gives 128 + the
// signal caught, or the code.
int plat_exit_code(int code);
// Memory running out in the program's own procedures. From this call on,
// to plat_shutdown, an allocation that fails (std::bad_alloc) inside a
// window, dialog or timer procedure that the layer calls ends that call
// there: SendMessage, CallWindowProc and DispatchMessage give 0, a dialog
// procedure FALSE; the layer's own state is as after a call that returned,
// and report tells the user, one report at a time (a failure while one is
// shown ends its call quietly). No exception leaves a call into the program.
// Before it (a program starting), or with null, the exception goes on to the
// caller.
void plat_set_memory_report(void (*report)());
// Why the last plat_init failed ("cannot open display :9"), or "".
const char *plat_init_failure();

// ============================================================================
// Files and text
// ============================================================================

// Reads a regular file into text (appended), at most `most` bytes of it;
// *size, when given, is the whole file's size. FALSE with errno set when the
// path is no regular file (EISDIR for a folder, EINVAL for a FIFO, a device
// or a socket; a FIFO is never waited on) or cannot be read.
BOOL plat_read_file(const char *path, std::string *text, size_t most = SIZE_MAX,
                    uint64_t *size = nullptr);
// GetTabbedTextExtent's width, whole: the call gives it cut to 16 bits.
int plat_tabbed_text_width(HDC hdc, const char *text, int count, int nTabs, const int *tabs);
// The program's texts, what is typed and the fonts are in the Windows
// Western code page, one byte a character; the host names files in UTF-8.
// Names cross between the two here, one way each, never guessed from their
// bytes. A text of the program as the host names things: each byte's
// character in UTF-8 (a name typed into the program is handed to the file
// system so).
std::string plat_host_text(const char *text);
// A host's name (UTF-8) as the program shows it: each character in the code
// page, '?' for one the code page lacks and for a byte that starts no UTF-8
// character. *whole, when given, tells whether every character was kept
// (the text then names the same thing again through plat_host_text).
std::string plat_program_text(const char *host, bool *whole = nullptr);
// Bytes the character at the start of text (count bytes long) takes: 1, as
// each byte is a character of the code page; 0 when count < 1.
int plat_char_len(const char *text, int count);
// The backend running: PLAT_BACKEND_HEADLESS or PLAT_BACKEND_WINDOW.
PlatBackendKind plat_backend();
// The instance handle of the program.
HINSTANCE plat_instance();

// Handles: every handle the layer gives (windows, menus, contexts, GDI
// objects, cursors, accelerator tables, instances, global memory blocks and
// metafiles) is a value from 0x100 to 0xFFFF, so a 16-bit field (a window
// word, a 16-bit record field) keeps it whole, and it stays valid there until
// its object is freed. Values are given round-robin: a freed handle is not
// given again until every other value of its table has been, so a stale one
// misses rather than reaching a newer object.

// Headless runs: when the queue is empty, no paint is pending, no timer runs
// and no input can come, GetMessage returns FALSE as if WM_QUIT had arrived.
// A program that keeps calling PeekMessage without getting a message (10,000
// times in a row) has its held mouse buttons and keys let go, else a virtual
// clock moved on to the next timer, else WM_QUIT posted; one that keeps
// reading a still virtual clock (100,000 reads in a row) sees it move 1 ms a
// read from then on. So the program's own waiting loops end too.

// ============================================================================
// Time
// ============================================================================

// Switches the millisecond clock to a virtual one starting at start; each
// GetTickCount call advances it by step (0 keeps it still).
void plat_clock_virtual(DWORD start, DWORD step);
void plat_clock_real();
void plat_clock_advance(DWORD ms);

// ============================================================================
// Input injection (headless tests; the window backend feeds the same calls)
// ============================================================================

// Mouse position in screen coordinates; buttons 0 left, 1 right, 2 middle.
void plat_input_mouse_move(int x, int y);
void plat_input_mouse_button(int button, BOOL down);
// Convenience: move there, press and release the left button.
void plat_input_click(int x, int y);
// A key by virtual key code; ch is the character it types (0 when none).
void plat_input_key(int vk, BOOL down, char ch);
// Press and release a key, with Ctrl, Shift and Alt around it as asked.
void plat_input_key_stroke(int vk, char ch, BOOL ctrl, BOOL shift, BOOL alt);
// A typed character the program's character set lacks: wParam its code
// point (see plat_input_text).
#define WM_PLAT_CHARREFUSED 0x03E0
// Text the keyboard typed (UTF-8), as the host's keyboard layout gives it,
// after the press of the key that typed it. Each character is taken into
// the Western code page and becomes that press's character (WM_CHAR after
// its WM_KEYDOWN) when the press is the last input and has none typed yet,
// else a WM_CHAR of its own. A character the code page lacks is refused:
// the window with the focus gets WM_PLAT_CHARREFUSED with its code point,
// which DefWindowProc answers with a beep and the report below.
void plat_input_text(const char *utf8);
// The report of a refused character (its code point, and the window it
// was typed into), set by the layer's dialog library as it starts.
void plat_set_char_refused_report(void (*report)(HWND window, uint32_t code));
// The host window was destroyed by the desktop: with no screen left to show
// or ask anything on, the program is asked to end as on a hang-up (SIGHUP):
// from then on WM_QUIT with code 128 + SIGHUP is always pending.
void plat_input_host_window_destroyed();
// Dispatches everything pending (messages, input, paints, due timers) until
// the queue is idle; returns FALSE when WM_QUIT was met (it stays posted).
BOOL plat_run_until_idle();

// ============================================================================
// Screen read-back
// ============================================================================

// Pixel of the virtual screen as 0x00RRGGBB.
uint32_t plat_screen_pixel(int x, int y);
const uint32_t *plat_screen_pixels();
COLORREF plat_screen_color(int x, int y);
// Screenshots of the whole screen (the mouse cursor drawn when asked),
// saved whole as every file the layer writes.
BOOL plat_screenshot_bmp(const char *path, BOOL withCursor = FALSE);
BOOL plat_screenshot_png(const char *path, BOOL withCursor = FALSE);
// A screenshot's file bytes, PNG or BMP; FALSE when it cannot be encoded.
BOOL plat_screenshot_bytes(BOOL png, BOOL withCursor, std::vector<uint8_t> *bytes);
// Reads a PNG written by plat_screenshot_png into 0x00RRGGBB pixels.
BOOL plat_read_png(const char *path, int *w, int *h, std::vector<uint32_t> *px);
// What the real window shows, read back from the host (screen size);
// FALSE in headless mode.
BOOL plat_read_shown(std::vector<uint32_t> *px);
// Number of MessageBeep calls since start-up.
int plat_beep_count();
// Two-colour display mode for tests: GetDeviceCaps(NUMCOLORS) gives 2 and
// every colour drawn is mapped to black or white.
void plat_set_two_colour(BOOL on);

// ============================================================================
// Resources
// ============================================================================

// Loads a resource file of our own text format (menus, accelerators, string
// tables, dialogs, bitmaps, cursors, icons); image files named in it are
// relative to its folder. Returns FALSE with a message in err on error.
//
// The format, one statement a line; ';' or '//' start a comment; texts are
// in double quotes with C escapes (\t \n \r \" \\ \xNN); names are matched
// without regard to case, a number names a resource made with
// MAKEINTRESOURCE; ids are numbers or names given by define:
//   define IDM_OPEN 101
//   menu NAME
//     popup "&File" [grayed|disabled|checked|help]
//       item "&Open...\tCtrl+O" IDM_OPEN [grayed] [checked] ...
//       separator
//     end
//     item "&Help" 300            (a command on the bar itself)
//   end
//   accelerators NAME
//     "O" IDM_OPEN virtkey control  (a key by its letter, with shift/control/alt)
//     VK_F1 300                     (a named key is a virtual key)
//     "^C" 200                      (the character Ctrl+C)
//     "x" 102                       (a typed character)
//   end
//   strings
//     4000 "Cannot run "
//   end
//   bitmap NAME file.bmp
//   cursor NAME file.bmp HOTX HOTY   (magenta pixels are see-through)
//   icon NAME pixels W H             (rows of characters, then end; in
//     "..##.."                        cursors and icons '.' is see-through,
//   end                               in bitmaps white: # black, o white,
//                                     + grey, - light grey, r g b y c m
//                                     bright, R G B Y C M dark colours)
// Any other word opens a block kept for other readers (dialog templates):
// its header words and body lines up to a line "end" (so a body has no line
// of its own reading "end").
BOOL plat_load_resources(const char *path, std::string *err);
// Parses resource text already in memory; base is the folder for images.
BOOL plat_parse_resources(const char *text, const char *base, std::string *err);
// A block of a kind this layer does not interpret (for example "dialog"):
// the lines between its header and its end, or null when absent.
struct PlatResBlock {
    std::string kind, name;
    std::vector<std::string> header; // the header's words after the name
    std::vector<std::string> lines;  // body lines, trimmed
};
const PlatResBlock *plat_find_resource(const char *kind, LPCSTR name);

// The instance of a library with a resource file of its own: the file is
// read into resources that LoadCursor, LoadIcon, LoadBitmap, LoadString,
// LoadMenu and LoadAccelerators find through this instance only (and the
// program's are not found through it). The same path gives the same
// instance until plat_shutdown. Null, with a message in err, when the file
// cannot be read.
HINSTANCE plat_load_instance(const char *path, std::string *err);
// The folder of the program or shared library that holds addr (a function
// or variable of its own): where a library finds its resource file.
std::string plat_module_dir(const void *addr);
