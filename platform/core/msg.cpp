// Message queue: posted and sent messages, input turned into mouse and key
// messages, paint and timer messages, keyboard state and the cursor.
#include "core_int.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <iterator>
#include <thread>

std::deque<PlatRawInput> plat_input;
POINT plat_cursor_pos{PLAT_SCREEN_W / 2, PLAT_SCREEN_H / 2};
POINT plat_pointer_pos{PLAT_SCREEN_W / 2, PLAT_SCREEN_H / 2};
uint8_t plat_keys[256];
unsigned plat_key_downs;

namespace {
// Posted messages in order: a vector read from a moving head, so posting
// and taking the oldest cost no allocation once it has grown.
struct MsgQueue {
    std::vector<MSG> v;
    size_t head = 0;
    bool empty() const { return head == v.size(); }
    void push_back(const MSG &m) { v.push_back(m); }
    void push_front(const MSG &m)
    {
        if (head > 0)
            v[--head] = m;
        else
            v.insert(v.begin(), m);
    }
    MSG *begin() { return v.data() + head; }
    MSG *end() { return v.data() + v.size(); }
    void erase(MSG *it)
    {
        size_t i = it - v.data();
        if (i == head)
            head++;
        else
            v.erase(v.begin() + i);
        if (head == v.size()) {
            v.clear();
            head = 0;
        } else if (head > 4096 && head * 2 > v.size()) {
            v.erase(v.begin(), v.begin() + head);
            head = 0;
        }
    }
    void clear()
    {
        v.clear();
        head = 0;
    }
    template <class P> void remove_if(P p)
    {
        v.erase(std::remove_if(v.begin() + head, v.end(), p), v.end());
        if (head == v.size()) clear();
    }
};
MsgQueue posted;
bool quitPosted = false;
int emptyPeeks = 0; // empty peeks in a row by the program (see unstick_spin)
int quitCode = 0;
volatile sig_atomic_t terminationSignal = 0; // the signal that asked the program to end
// Signals caught by the program from its start (plat_catch_signals): kept
// caught to its end, and one noted before the layer starts stays noted.
bool caughtFromStart = false;
struct Timer {
    HWND h;
    UINT id;
    UINT ms;
    TIMERPROC proc;
    DWORD due;
};
std::vector<Timer> timers;
UINT nextTimerId = 1;
int sendDepth = 0;
DWORD lastTime = 0;
POINT lastPos{0, 0};
uint8_t asyncKeys[256];
char keyChar[256];
bool lastPressToggled = false; // the key press taken last flipped its toggle bit
// Double-click state: the last button press seen in a client area.
struct Click {
    HWND h = nullptr;
    UINT msg = 0;
    DWORD time = 0;
    POINT pt{0, 0};
    bool armed = false;
} lastClick;
// The program's report of memory running out in its procedures, and
// whether it is shown.
void (*memoryReport)() = nullptr;
bool memoryReporting = false;
// The program's report of a typed character its character set lacks.
void (*charRefusedReport)(HWND, uint32_t) = nullptr;
} // namespace

void plat_msg_reset()
{
    posted.clear();
    plat_input.clear();
    quitPosted = false;
    emptyPeeks = 0;
    quitCode = 0;
    timers.clear();
    nextTimerId = 1;
    sendDepth = 0;
    std::fill(std::begin(plat_keys), std::end(plat_keys), 0);
    std::fill(std::begin(asyncKeys), std::end(asyncKeys), 0);
    std::fill(std::begin(keyChar), std::end(keyChar), 0);
    lastClick = Click{};
    memoryReport = nullptr;
    memoryReporting = false;
    charRefusedReport = nullptr;
    plat_cursor_pos = plat_pointer_pos = POINT{PLAT_SCREEN_W / 2, PLAT_SCREEN_H / 2};
    // A program that catches its signals from its start keeps one that came
    // before or while the layer started, and to its end.
    if (!caughtFromStart) terminationSignal = 0;
}

// ============================================================================
// Termination requests
// ============================================================================

// SIGTERM, SIGINT and SIGHUP ask the program to end: from then on WM_QUIT is
// always pending, so the main loop and every modal loop end (a dialog or
// message box as cancelled) and nothing waits for an answer no one will give.
// The handler only notes the signal: a wait of the desktop backend looks at
// the note between short slices (see plat_termination_signal).
namespace {
const int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction previousActions[std::size(kTerminationSignals)];
bool terminationCaught[std::size(kTerminationSignals)];
void onTermination(int signal)
{
    terminationSignal = signal;
}
// A write past the limit on file sizes fails with EFBIG, as one on a full
// disk does, and goes the failed write's way (the save's message, the old
// file kept): the signal the system sends with it, which would end the
// program at once without a word, is ignored meanwhile.
struct sigaction previousFileSizeAction;
bool fileSizeIgnored = false;
void ignoreFileSizeSignal(bool on)
{
    if (on && !fileSizeIgnored) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        fileSizeIgnored = sigaction(SIGXFSZ, &ignore, &previousFileSizeAction) == 0;
    } else if (!on && fileSizeIgnored) {
        sigaction(SIGXFSZ, &previousFileSizeAction, nullptr);
        fileSizeIgnored = false;
    }
}
} // namespace

void plat_catch_termination(bool on)
{
    if (on || !caughtFromStart) ignoreFileSizeSignal(on);
    for (size_t i = 0; i < std::size(kTerminationSignals); i++) {
        int signal = kTerminationSignals[i];
        if (!on) {
            if (caughtFromStart) continue;
            if (terminationCaught[i]) sigaction(signal, &previousActions[i], nullptr);
            terminationCaught[i] = false;
            continue;
        }
        if (terminationCaught[i] || sigaction(signal, nullptr, &previousActions[i]) != 0) continue;
        // A signal the program was started to ignore stays ignored.
        if (!(previousActions[i].sa_flags & SA_SIGINFO) && previousActions[i].sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = onTermination;
        sigfillset(&action.sa_mask);
        terminationCaught[i] = sigaction(signal, &action, nullptr) == 0;
    }
}

void plat_catch_signals()
{
    plat_catch_termination(true);
    caughtFromStart = true;
}

int plat_exit_code(int code)
{
    // The handlers go first: a signal before is noted and read below, one
    // after ends the program by the system's default action.
    caughtFromStart = false;
    plat_catch_termination(false);
    return terminationSignal ? 128 + terminationSignal : code;
}

int plat_termination_signal()
{
    return terminationSignal;
}

void plat_input_host_window_destroyed()
{
    terminationSignal = SIGHUP;
}

void plat_destroy_window_timers(HWND h)
{
    timers.erase(
        std::remove_if(timers.begin(), timers.end(), [&](const Timer &t) { return t.h == h; }),
        timers.end());
}
void plat_purge_window_messages(HWND h)
{
    posted.remove_if([&](const MSG &m) { return m.hwnd == h; });
}

// ============================================================================
// Memory running out in the program's procedures
// ============================================================================

void plat_set_memory_report(void (*report)())
{
    memoryReport = report;
}

bool plat_memory_guarded()
{
    return memoryReport != nullptr;
}

void plat_memory_failed()
{
    if (memoryReporting || !memoryReport) return;
    memoryReporting = true;
    // The report's own box needs memory too: when even that fails, the
    // call still ends as it would with the box shown.
    try {
        memoryReport();
    } catch (const std::bad_alloc &) {
    }
    memoryReporting = false;
}

// ============================================================================
// Sending and posting
// ============================================================================

LRESULT SendMessage(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    PlatWnd *w = plat_wnd(h);
    if (!w || !w->proc) return 0;
    WNDPROC proc = w->proc;
    sendDepth++;
    // A window whose creation ran out of memory is not made.
    LRESULT failed = m == WM_CREATE ? -1 : 0;
    LRESULT r = plat_call_program([&] { return proc(h, m, wp, lp); }, failed);
    sendDepth--;
    return r;
}
BOOL InSendMessage()
{
    return sendDepth > 0;
}

LRESULT CallWindowProc(WNDPROC proc, HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    return proc ? plat_call_program([&] { return proc(h, m, wp, lp); }, LRESULT(0)) : 0;
}

BOOL PostMessage(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (h && !plat_wnd(h)) return FALSE;
    posted.push_back(MSG{h, m, wp, lp, plat_now(), plat_cursor_pos});
    return TRUE;
}

void PostQuitMessage(int code)
{
    quitPosted = true;
    quitCode = code;
}

DWORD GetMessageTime()
{
    return lastTime;
}
DWORD GetMessagePos()
{
    return (DWORD)MAKELONG(lastPos.x, lastPos.y);
}

// ============================================================================
// Timers
// ============================================================================

UINT SetTimer(HWND h, UINT id, UINT ms, TIMERPROC proc)
{
    if (h && !plat_wnd(h)) return 0;
    if (!h) id = nextTimerId++;
    for (Timer &t : timers)
        if (t.h == h && t.id == id) {
            t.ms = ms;
            t.proc = proc;
            t.due = plat_now() + ms;
            return id;
        }
    timers.push_back(Timer{h, id, ms, proc, plat_now() + ms});
    return h ? (id ? id : 1) : id;
}
BOOL KillTimer(HWND h, UINT id)
{
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const Timer &t) { return t.h == h && t.id == id; });
    if (it == timers.end()) return FALSE;
    timers.erase(it);
    return TRUE;
}

// ============================================================================
// Input
// ============================================================================

void plat_input_mouse_move(int x, int y)
{
    x = std::clamp(x, 0, PLAT_SCREEN_W - 1);
    y = std::clamp(y, 0, PLAT_SCREEN_H - 1);
    if (x == plat_pointer_pos.x && y == plat_pointer_pos.y) return;
    plat_pointer_pos = POINT{x, y};
    // Moves in a row are merged: only the last position matters.
    if (!plat_input.empty() && plat_input.back().type == PlatRawInput::MOVE) {
        plat_input.back().x = x;
        plat_input.back().y = y;
        plat_input.back().time = plat_now();
        return;
    }
    PlatRawInput in{PlatRawInput::MOVE};
    in.x = x;
    in.y = y;
    in.time = plat_now();
    plat_input.push_back(in);
}

void plat_input_mouse_button(int button, BOOL down)
{
    static const int vks[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    if (button < 0 || button > 2) return;
    asyncKeys[vks[button]] = down ? 0x80 : 0;
    PlatRawInput in{PlatRawInput::BUTTON};
    in.x = plat_pointer_pos.x;
    in.y = plat_pointer_pos.y;
    in.button = button;
    in.down = down != 0;
    in.time = plat_now();
    plat_input.push_back(in);
}

void plat_input_click(int x, int y)
{
    plat_input_mouse_move(x, y);
    plat_input_mouse_button(0, TRUE);
    plat_input_mouse_button(0, FALSE);
}

void plat_input_key(int vk, BOOL down, char ch)
{
    vk &= 0xFF;
    asyncKeys[vk] = down ? 0x80 : 0;
    PlatRawInput in{PlatRawInput::KEY};
    in.vk = vk;
    in.down = down != 0;
    in.ch = ch;
    in.time = plat_now();
    in.x = plat_pointer_pos.x;
    in.y = plat_pointer_pos.y;
    plat_input.push_back(in);
}

namespace {
// The keys that type nothing themselves: typed text goes to no press of
// theirs.
bool typesNothing(int vk)
{
    return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_CAPITAL;
}

void typedChar(char ch, uint32_t refused)
{
    PlatRawInput *last = plat_input.empty() ? nullptr : &plat_input.back();
    if (!refused && last && last->type == PlatRawInput::KEY && last->down && !last->typed &&
        !typesNothing(last->vk)) {
        // The layout's character replaces the one the key gave by itself.
        last->ch = ch;
        last->typed = true;
        return;
    }
    PlatRawInput in{PlatRawInput::CHAR};
    in.ch = ch;
    in.refused = refused;
    in.time = plat_now();
    in.x = plat_pointer_pos.x;
    in.y = plat_pointer_pos.y;
    plat_input.push_back(in);
}
} // namespace

void plat_input_text(const char *utf8)
{
    if (!utf8) return;
    int n = (int)strlen(utf8);
    for (int i = 0; i < n;) {
        int len;
        uint32_t code = plat_utf8_char(utf8 + i, n - i, &len);
        i += len;
        // Control characters come with their keys; a byte that starts no
        // character is no text.
        if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0) || code == 0xFFFFFFFFu)
            continue;
        int byte = plat_ansi_byte(code);
        typedChar(byte < 0 ? 0 : (char)byte, byte < 0 ? code : 0);
    }
}

void plat_set_char_refused_report(void (*report)(HWND, uint32_t))
{
    charRefusedReport = report;
}

namespace {
// Reports of refused characters up.
int refusalsShown;

// Whether an input waits for the window a refused character was typed into
// while its report is up: every key and character but Return and Escape,
// which answer the report. Typing goes on as the user typed it, the report
// only in the way of what closes it.
bool heldForTheField(const PlatRawInput &in)
{
    if (!refusalsShown) return false;
    if (in.type == PlatRawInput::CHAR) return true;
    return in.type == PlatRawInput::KEY && in.vk != VK_RETURN && in.vk != VK_ESCAPE;
}
} // namespace

// A character the program's character set lacks, typed into the window:
// a beep and the report, which names it. What was typed after it was meant
// for the window, not for the report: what was queued before the report
// shows waits while it is up, and so does what is typed while it is up
// (see heldForTheField).
void plat_char_refused(HWND h, uint32_t code)
{
    MessageBeep(0);
    if (!charRefusedReport) return;
    std::deque<PlatRawInput> ahead;
    ahead.swap(plat_input);
    refusalsShown++;
    charRefusedReport(h, code);
    refusalsShown--;
    plat_input.insert(plat_input.begin(), ahead.begin(), ahead.end());
}

void plat_input_key_stroke(int vk, char ch, BOOL ctrl, BOOL shift, BOOL alt)
{
    if (ctrl) plat_input_key(VK_CONTROL, TRUE, 0);
    if (shift) plat_input_key(VK_SHIFT, TRUE, 0);
    if (alt) plat_input_key(VK_MENU, TRUE, 0);
    plat_input_key(vk, TRUE, ch);
    plat_input_key(vk, FALSE, ch);
    if (alt) plat_input_key(VK_MENU, FALSE, 0);
    if (shift) plat_input_key(VK_SHIFT, FALSE, 0);
    if (ctrl) plat_input_key(VK_CONTROL, FALSE, 0);
}

int GetKeyState(int vk)
{
    return (plat_keys[vk & 0xFF] & 0x80) ? -32768 | (plat_keys[vk & 0xFF] & 1)
                                         : (plat_keys[vk & 0xFF] & 1);
}
int GetAsyncKeyState(int vk)
{
    return (asyncKeys[vk & 0xFF] & 0x80) ? -32768 : 0;
}

static WPARAM mouse_keys()
{
    WPARAM k = 0;
    if (plat_keys[VK_LBUTTON] & 0x80) k |= MK_LBUTTON;
    if (plat_keys[VK_RBUTTON] & 0x80) k |= MK_RBUTTON;
    if (plat_keys[VK_MBUTTON] & 0x80) k |= MK_MBUTTON;
    if (plat_keys[VK_SHIFT] & 0x80) k |= MK_SHIFT;
    if (plat_keys[VK_CONTROL] & 0x80) k |= MK_CONTROL;
    return k;
}

static bool enabled_chain(HWND h)
{
    for (PlatWnd *w = plat_wnd(h); w; w = plat_wnd(w->parent))
        if (!w->enabled) return false;
    return true;
}

static HWND top_of(HWND h)
{
    PlatWnd *w = plat_wnd(h);
    while (w && (w->style & WS_CHILD))
        w = plat_wnd(w->parent);
    return w ? w->h : nullptr;
}

namespace {
// What the front raw input becomes; state changes wait for commit().
struct Pending {
    MSG msg{};
    bool valid = false; // a message results
    int hit = HTCLIENT;
    bool dblclk = false;
};
} // namespace

static Pending translate(const PlatRawInput &in)
{
    Pending p;
    POINT pt{in.x, in.y};
    p.msg.time = in.time;
    p.msg.pt = pt;
    if (in.type == PlatRawInput::CHAR) {
        // Typed text without its key: a character message to the focus.
        bool alt = plat_keys[VK_MENU] & 0x80, ctrl = plat_keys[VK_CONTROL] & 0x80;
        HWND target = plat_wnd(plat_focus) ? plat_focus : plat_active;
        if (!plat_wnd(target)) return p;
        p.msg.hwnd = target;
        p.msg.message = in.refused ? WM_PLAT_CHARREFUSED : alt && !ctrl ? WM_SYSCHAR : WM_CHAR;
        p.msg.wParam = in.refused ? (WPARAM)in.refused : (WPARAM)(unsigned char)in.ch;
        p.msg.lParam = alt ? (LPARAM)(1 | (1u << 29)) : 1;
        p.valid = true;
        return p;
    }
    if (in.type == PlatRawInput::KEY) {
        bool alt = (plat_keys[VK_MENU] & 0x80) || (in.vk == VK_MENU && in.down);
        bool ctrl = plat_keys[VK_CONTROL] & 0x80;
        HWND target = plat_focus;
        bool sys = (alt && !ctrl) || in.vk == VK_F10 || in.vk == VK_MENU;
        if (!plat_wnd(target)) {
            target = plat_active;
            sys = true;
        }
        if (!plat_wnd(target)) return p;
        p.msg.hwnd = target;
        if (in.vk == VK_ESCAPE && ctrl && !alt) {
            // Ctrl+Esc is the desktop's: it asks the active window for the
            // task list, and is no Escape of the program's.
            if (!in.down || !plat_wnd(plat_active)) return Pending{};
            p.msg.hwnd = plat_active;
            p.msg.message = WM_SYSCOMMAND;
            p.msg.wParam = SC_TASKLIST;
            p.msg.lParam = 0;
            p.valid = true;
            return p;
        }
        p.msg.message =
            in.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        p.msg.wParam = in.vk;
        DWORD lp = 1 | ((DWORD)(in.vk & 0xFF) << 16);
        if (alt) lp |= 1u << 29;
        if (plat_keys[in.vk] & 0x80) lp |= 1u << 30;
        if (!in.down) lp |= 0xC0000000u;
        p.msg.lParam = (LPARAM)(LONG)lp;
        p.valid = true;
        return p;
    }
    HWND target = plat_capture;
    bool captured = plat_wnd(target) != nullptr;
    if (!captured) target = plat_window_at(pt);
    PlatWnd *w = plat_wnd(target);
    if (!w || target == plat_desktop) return p;
    if (!captured && !enabled_chain(target)) return p;
    p.hit = captured ? HTCLIENT : (int)SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    if (!plat_wnd(target)) return p;
    p.msg.hwnd = target;
    bool client = p.hit == HTCLIENT;
    UINT base = client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
    if (in.type == PlatRawInput::MOVE) {
        p.msg.message = base;
    } else {
        UINT off = in.button == 0 ? 1 : in.button == 1 ? 4 : 7;
        if (!in.down) off += 1;
        p.msg.message = (client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE) + off;
        if (in.down && lastClick.armed && lastClick.h == target && lastClick.msg == p.msg.message &&
            in.time - lastClick.time <= GetDoubleClickTime() &&
            std::abs(pt.x - lastClick.pt.x) <= 4 && std::abs(pt.y - lastClick.pt.y) <= 4 &&
            (!client || (w->cls->wc.style & CS_DBLCLKS))) {
            p.msg.message += 2;
            p.dblclk = true;
        }
    }
    if (client) {
        POINT c = pt;
        ScreenToClient(target, &c);
        p.msg.lParam = MAKELPARAM(c.x, c.y);
        WPARAM k = mouse_keys();
        if (in.type == PlatRawInput::BUTTON) {
            WPARAM bit = in.button == 0 ? MK_LBUTTON : in.button == 1 ? MK_RBUTTON : MK_MBUTTON;
            k = in.down ? (k | bit) : (k & ~bit);
        }
        p.msg.wParam = k;
    } else {
        p.msg.wParam = (WPARAM)p.hit;
        p.msg.lParam = MAKELPARAM(pt.x, pt.y);
    }
    p.valid = true;
    return p;
}

// The state changes of taking an input: key and button state, double
// clicks, the cursor shape and activation by the mouse.
static void commit(const PlatRawInput &in, const Pending &p)
{
    if (in.type == PlatRawInput::CHAR) return;
    if (in.type == PlatRawInput::KEY) {
        if (in.down) {
            plat_key_downs++;
            lastPressToggled = !(plat_keys[in.vk] & 0x80);
            if (lastPressToggled) plat_keys[in.vk] ^= 1;
            plat_keys[in.vk] |= 0x80;
            keyChar[in.vk] = in.ch;
        } else {
            plat_keys[in.vk] &= ~0x80;
        }
        return;
    }
    plat_cursor_pos = POINT{in.x, in.y};
    if (in.type == PlatRawInput::BUTTON) {
        static const int vks[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
        if (in.down)
            plat_keys[vks[in.button]] |= 0x80;
        else
            plat_keys[vks[in.button]] &= ~0x80;
    }
    if (!p.valid) return;
    if (in.type == PlatRawInput::BUTTON && in.down) {
        if (p.dblclk) {
            lastClick.armed = false;
        } else {
            lastClick = Click{p.msg.hwnd, p.msg.message, in.time, POINT{in.x, in.y}, true};
        }
        HWND top = top_of(p.msg.hwnd);
        if (top && top != plat_active && !plat_capture) plat_activate(top, true);
    }
    if (!plat_capture && plat_wnd(p.msg.hwnd))
        SendMessage(p.msg.hwnd, WM_SETCURSOR, (WPARAM)p.msg.hwnd, MAKELPARAM(p.hit, p.msg.message));
}

// ============================================================================
// Retrieval
// ============================================================================

bool plat_clock_is_virtual();

static bool matches(const MSG &m, HWND h, UINT first, UINT last)
{
    if (h && m.hwnd != h && !IsChild(h, m.hwnd)) return false;
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}
static bool in_range(UINT m, UINT first, UINT last)
{
    return (first == 0 && last == 0) || (m >= first && m <= last);
}

// The first input that becomes a message the filter wants. Inputs that make
// no message are dropped when they come first; inputs the filter skips stay
// queued (their key and button state counts when they are taken).
static bool take_input(MSG *out, HWND h, UINT first, UINT last, bool remove)
{
    size_t i = 0;
    while (i < plat_input.size()) {
        if (heldForTheField(plat_input[i])) {
            i++;
            continue;
        }
        Pending p = translate(plat_input[i]);
        if (!p.valid) {
            if (i == 0) {
                PlatRawInput in = plat_input.front();
                plat_input.pop_front();
                commit(in, p);
                continue;
            }
            i++;
            continue;
        }
        if (!matches(p.msg, h, first, last)) {
            i++;
            continue;
        }
        if (remove) {
            PlatRawInput in = plat_input[i];
            plat_input.erase(plat_input.begin() + i);
            commit(in, p);
        }
        *out = p.msg;
        return true;
    }
    return false;
}

static bool peek(MSG *out, HWND h, UINT first, UINT last, bool remove)
{
    if (terminationSignal && !quitPosted) PostQuitMessage(128 + terminationSignal);
    for (auto it = posted.begin(); it != posted.end(); ++it) {
        if (!matches(*it, h, first, last)) continue;
        *out = *it;
        if (remove) posted.erase(it);
        return true;
    }
    if (quitPosted && in_range(WM_QUIT, first, last)) {
        *out = MSG{nullptr, WM_QUIT, (WPARAM)quitCode, 0, plat_now(), plat_cursor_pos};
        if (remove) quitPosted = false;
        return true;
    }
    if (plat_input.empty()) plat_poll_backend(0);
    if (take_input(out, h, first, last, remove)) return true;
    MSG m;
    if (in_range(WM_PAINT, first, last) && plat_next_paint(h, &m)) {
        *out = m;
        return true;
    }
    if (in_range(WM_TIMER, first, last)) {
        DWORD now = plat_now();
        for (Timer &t : timers) {
            if ((LONG)(now - t.due) < 0) continue;
            if (h && t.h != h && !IsChild(h, t.h)) continue;
            *out = MSG{t.h, WM_TIMER, t.id, (LPARAM)t.proc, now, plat_cursor_pos};
            if (remove) t.due = now + std::max(1u, t.ms);
            return true;
        }
    }
    return false;
}

static void took(const MSG *m)
{
    lastTime = m->time;
    lastPos = m->pt;
}

static int next_timer_wait();

// ============================================================================
// Programs that spin headless
// ============================================================================

// A headless program that keeps peeking without finding what it looks for
// waits for what only input or time could bring, and neither comes by
// itself. After this many empty peeks in a row the layer lets go of the buttons and keys still
// held, else moves a virtual clock on to the next timer, else (nothing left to wait for) posts
// WM_QUIT, as GetMessage then ends the program.
const int kSpinPeeks = 10000;

static bool release_held()
{
    static const int buttons[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    bool any = false;
    for (int b = 0; b < 3; b++)
        if (asyncKeys[buttons[b]] & 0x80) {
            plat_input_mouse_button(b, FALSE);
            any = true;
        }
    for (int vk = 0; vk < 256; vk++)
        if ((asyncKeys[vk] & 0x80) && vk != VK_LBUTTON && vk != VK_RBUTTON && vk != VK_MBUTTON) {
            plat_input_key(vk, FALSE, 0);
            any = true;
        }
    return any;
}

static void unstick_spin()
{
    if (release_held()) return;
    // A timer due but not taken waits no better than no timer at all.
    int wait = next_timer_wait();
    if (wait <= 0)
        PostQuitMessage(0);
    else if (plat_clock_is_virtual())
        plat_clock_advance((DWORD)wait);
}

static BOOL peek_message(LPMSG msg, HWND h, UINT first, UINT last, UINT flags, bool watchSpin)
{
    if (!msg) return FALSE;
    plat_present_soon();
    if (!peek(msg, h, first, last, (flags & PM_REMOVE) != 0)) {
        if (watchSpin && plat_backend() == PLAT_BACKEND_HEADLESS && ++emptyPeeks >= kSpinPeeks) {
            emptyPeeks = 0;
            unstick_spin();
        }
        return FALSE;
    }
    emptyPeeks = 0;
    took(msg);
    return TRUE;
}

BOOL PeekMessage(LPMSG msg, HWND h, UINT first, UINT last, UINT flags)
{
    return peek_message(msg, h, first, last, flags, true);
}

// Milliseconds until the next timer is due (-1 when none).
static int next_timer_wait()
{
    if (timers.empty()) return -1;
    DWORD now = plat_now();
    LONG best = 0x7FFFFFFF;
    for (const Timer &t : timers)
        best = std::min(best, (LONG)(t.due - now));
    return std::max(0L, (long)best);
}

BOOL GetMessage(LPMSG msg, HWND h, UINT first, UINT last)
{
    if (!msg) return FALSE;
    for (;;) {
        if (peek(msg, h, first, last, true)) {
            took(msg);
            return msg->message != WM_QUIT;
        }
        // Told to end while waiting for messages that leave WM_QUIT out (a
        // loop that follows the mouse): the wait ends as if the quit had
        // come, and the quit stays posted for the loop that takes it.
        if (terminationSignal) {
            WPARAM code = (WPARAM)(128 + terminationSignal);
            *msg = MSG{nullptr, WM_QUIT, code, 0, plat_now(), plat_cursor_pos};
            return FALSE;
        }
        plat_present();
        int wait = next_timer_wait();
        if (plat_poll_backend(wait)) continue;
        if (plat_backend() != PLAT_BACKEND_HEADLESS) continue;
        if (wait < 0) {
            // Headless and nothing can ever come: the program ends.
            *msg = MSG{nullptr, WM_QUIT, 0, 0, plat_now(), plat_cursor_pos};
            return FALSE;
        }
        // A virtual clock jumps to the next timer; a real one is waited on.
        if (plat_clock_is_virtual())
            plat_clock_advance(wait);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
}

BOOL WaitMessage()
{
    MSG m;
    if (peek(&m, nullptr, 0, 0, false)) return TRUE;
    plat_present();
    return plat_poll_backend(next_timer_wait());
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE *, BOOL, DWORD ms, DWORD)
{
    MSG m;
    if (peek(&m, nullptr, 0, 0, false)) return WAIT_OBJECT_0 + count;
    plat_present();
    int wait = (int)std::min<DWORD>(ms, 0x7FFFFFFF);
    int timer = next_timer_wait();
    if (timer >= 0 && timer < wait) wait = timer;
    if (plat_poll_backend(wait)) return WAIT_OBJECT_0 + count;
    // The headless backend returns at once: the time passes here, on a
    // virtual clock too.
    if (plat_backend() == PLAT_BACKEND_HEADLESS && wait > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        if (plat_clock_is_virtual()) plat_clock_advance((DWORD)wait);
    }
    return peek(&m, nullptr, 0, 0, false) ? WAIT_OBJECT_0 + count : WAIT_TIMEOUT;
}

void Yield()
{
    plat_poll_backend(0);
}

BOOL TranslateMessage(const MSG *m)
{
    if (!m || (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN)) return FALSE;
    char ch = keyChar[m->wParam & 0xFF];
    if (!ch) return FALSE;
    // Ctrl with a letter gives the control character.
    if ((plat_keys[VK_CONTROL] & 0x80) && ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')))
        ch = (char)((ch & 0x1F));
    MSG c = *m;
    c.message = m->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    c.wParam = (unsigned char)ch;
    posted.push_front(c);
    return TRUE;
}

LRESULT DispatchMessage(const MSG *m)
{
    if (!m) return 0;
    if (m->message == WM_TIMER && m->lParam) {
        auto proc = (TIMERPROC)m->lParam;
        plat_call_program(
            [&] {
                proc(m->hwnd, WM_TIMER, (UINT)m->wParam, m->time);
                return 0;
            },
            0);
        return 0;
    }
    PlatWnd *w = plat_wnd(m->hwnd);
    if (!w) return 0;
    RECT before = w->upd;
    LRESULT r = SendMessage(m->hwnd, m->message, m->wParam, m->lParam);
    // A paint handler that did not validate would be asked again forever.
    if (m->message == WM_PAINT && (w = plat_wnd(m->hwnd)) && EqualRect(&before, &w->upd))
        ValidateRect(m->hwnd, nullptr);
    return r;
}

BOOL plat_run_until_idle()
{
    MSG m;
    while (peek_message(&m, nullptr, 0, 0, PM_REMOVE, false)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage((int)m.wParam);
            return FALSE;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return TRUE;
}

// ============================================================================
// Cursor
// ============================================================================

HCURSOR plat_current_cursor = nullptr;
int plat_cursor_count = 0;

HCURSOR SetCursor(HCURSOR c)
{
    HCURSOR old = plat_current_cursor;
    if (!c || plat_cursor(c)) plat_current_cursor = c;
    return old;
}
HCURSOR GetCursor()
{
    return plat_current_cursor;
}
// ============================================================================
// Registered names
// ============================================================================

static std::vector<std::string> registeredNames; // number 0xC000 + index

UINT plat_register_name(LPCSTR name)
{
    if (!name || !*name) return 0;
    for (size_t i = 0; i < registeredNames.size(); i++)
        if (lstrcmpi(registeredNames[i].c_str(), name) == 0) return UINT(0xC000 + i);
    if (registeredNames.size() >= 0x4000) return 0;
    registeredNames.push_back(name);
    return UINT(0xC000 + registeredNames.size() - 1);
}

const char *plat_registered_name(UINT id)
{
    if (id < 0xC000 || id - 0xC000 >= registeredNames.size()) return nullptr;
    return registeredNames[id - 0xC000].c_str();
}

UINT RegisterWindowMessage(LPCSTR name)
{
    return plat_register_name(name);
}

int ShowCursor(BOOL show)
{
    return show ? ++plat_cursor_count : --plat_cursor_count;
}
BOOL GetCursorPos(LPPOINT p)
{
    if (!p) return FALSE;
    *p = plat_cursor_pos;
    return TRUE;
}
BOOL SetCursorPos(int x, int y)
{
    plat_input_mouse_move(x, y);
    plat_cursor_pos = plat_pointer_pos;
    // The host's pointer goes there too, or its next real move would put
    // the pointer back where it was.
    plat_warp_pointer(plat_pointer_pos.x, plat_pointer_pos.y);
    return TRUE;
}

// Next raw input for the layer's own modal loops (menus, scroll bars,
// moving windows), with the key and button state kept up to date; false
// when no input can come, or the program has been told to end (the loop
// then ends as cancelled, and WM_QUIT waits for the loop that follows).
bool plat_next_raw(PlatRawInput *in)
{
    for (;;) {
        if (terminationSignal) {
            if (!quitPosted) PostQuitMessage(128 + terminationSignal);
            return false;
        }
        auto next = std::find_if_not(plat_input.begin(), plat_input.end(), heldForTheField);
        if (next != plat_input.end()) {
            *in = *next;
            plat_input.erase(next);
            commit(*in, Pending{});
            return true;
        }
        plat_present();
        size_t queued = plat_input.size();
        if (!plat_poll_backend(-1) && plat_input.size() == queued) return false;
    }
}

// Gives the input plat_next_raw took last back to the front of the queue,
// as not yet taken: a key press's state is undone, so that it is taken
// again as the same press.
void plat_unread_raw(const PlatRawInput &in)
{
    if (in.type == PlatRawInput::KEY && in.down) {
        plat_key_downs--;
        if (lastPressToggled) {
            plat_keys[in.vk] ^= 1;
            plat_keys[in.vk] &= ~0x80;
        }
    }
    plat_input.push_front(in);
}
