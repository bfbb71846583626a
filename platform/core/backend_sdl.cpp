// Window backend: shows the virtual screen in an SDL2 window scaled to its
// size and feeds the host's mouse and keyboard into the layer's input.
#include "core_int.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {
SDL_Window *window = nullptr;
SDL_Renderer *renderer = nullptr;
SDL_Texture *texture = nullptr;
std::vector<uint32_t> frame;
SDL_AudioDeviceID audio = 0;
bool audioTried = false;

/* ---- The host window destroyed by the desktop -------------------------------
 * A desktop may destroy the X window under SDL's feet (a window manager's
 * "destroy", xdotool windowclose). Xlib's default answer to the errors that
 * drawing into the lost window then raises is to end the process on the
 * spot, which leaves what the program started running and its files half
 * written. The layer instead takes the window's DestroyNotify, or the first
 * error that names the window, as the host window gone: nothing is drawn
 * any more, the errors of the lost window are let pass, and the program is
 * asked to end as on a hang-up, so that it stops what it runs and ends. */
Window hostWindow = 0;
volatile bool hostGone = false;
XErrorHandler previousXErrors = nullptr;
bool xErrorsCaught = false;

void lostHostWindow()
{
    if (hostGone) return;
    hostGone = true;
    plat_input_host_window_destroyed();
}

// SDL talks to the window over more than one connection (its wake-ups go
// over a second one), so an error of any connection may name it.
int onXError(Display *d, XErrorEvent *e)
{
    if (hostWindow && (hostGone || e->resourceid == hostWindow)) {
        lostHostWindow();
        return 0;
    }
    return previousXErrors ? previousXErrors(d, e) : 0;
}

// Watches the X window SDL made, when it runs on X11.
void watchHostWindow()
{
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return;
    hostWindow = wm.info.x11.window;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    hostGone = false;
    if (!xErrorsCaught) previousXErrors = XSetErrorHandler(onXError);
    xErrorsCaught = true;
}

// Gives the X errors back to the handler before ours, unless the window was
// lost: then SDL's last requests on its way out may still fail on it.
void unwatchHostWindow()
{
    if (hostGone) return;
    if (xErrorsCaught) XSetErrorHandler(previousXErrors);
    xErrorsCaught = false;
    previousXErrors = nullptr;
    hostWindow = 0;
    hostGone = false;
}

bool destroyNotice(const SDL_SysWMmsg *m)
{
    return m && m->subsystem == SDL_SYSWM_X11 && m->msg.x11.event.type == DestroyNotify &&
           m->msg.x11.event.xdestroywindow.window == hostWindow;
}

int vk_of(SDL_Keycode k)
{
    if (k >= 'a' && k <= 'z') return k - 'a' + 'A';
    if (k >= '0' && k <= '9') return (int)k;
    if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
    switch (k) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_KP_PLUS:
    case SDLK_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_MINUS: return 0xBD;
    case SDLK_EQUALS: return 0xBB;
    case SDLK_COMMA: return 0xBC;
    case SDLK_PERIOD: return 0xBE;
    case SDLK_SLASH: return 0xBF;
    case SDLK_SEMICOLON: return 0xBA;
    case SDLK_QUOTE: return 0xDE;
    case SDLK_LEFTBRACKET: return 0xDB;
    case SDLK_RIGHTBRACKET: return 0xDD;
    case SDLK_BACKSLASH: return 0xDC;
    case SDLK_BACKQUOTE: return 0xC0;
    default: return 0;
    }
}

// The character a key press gives by itself. The characters the keyboard
// layout types come as text (SDL_TEXTINPUT, see feed); a press gives only
// the control characters, which come as no text: Return, Backspace, Tab,
// Escape, and a letter with Ctrl or Alt held (Ctrl+C is character 3; with
// Alt, the menus' mnemonic). The letter is the layout's: SDL's key codes
// follow the layout for letters.
char char_of(SDL_Keycode k, Uint16 mod)
{
    if (k >= 'a' && k <= 'z' && (mod & (KMOD_CTRL | KMOD_ALT))) return (char)k;
    switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return '\r';
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return '\t';
    case SDLK_ESCAPE: return 27;
    default: return 0;
    }
}

// Screen position of a host window position.
void to_screen(int x, int y, int *sx, int *sy)
{
    int w, h;
    SDL_GetWindowSize(window, &w, &h);
    *sx = w > 0 ? x * PLAT_SCREEN_W / w : x;
    *sy = h > 0 ? y * PLAT_SCREEN_H / h : y;
}

// The video drivers that show a window on a desktop; another (one that
// draws off the screen) shows nothing, so the display counts as not there.
bool showsWindows(const char *driver)
{
    return driver && (!strcmp(driver, "x11") || !strcmp(driver, "wayland"));
}

bool sdl_open()
{
    // The layer catches the termination signals itself (plat_catch_signals);
    // handlers of the display library would turn a signal that comes while
    // the window opens into a request to close it, or lose it.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Without a Wayland display named, only X is tried: a try of Wayland
    // would only add its complaints to standard error.
    const char *wayland = getenv("WAYLAND_DISPLAY");
    if (!(wayland && wayland[0]) && !getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    if (!showsWindows(SDL_GetCurrentVideoDriver())) {
        SDL_Quit();
        return false;
    }
    window = SDL_CreateWindow("Schemtrax", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              PLAT_SCREEN_W, PLAT_SCREEN_H, SDL_WINDOW_RESIZABLE);
    if (!window) {
        SDL_Quit();
        return false;
    }
    // The layer draws every pixel itself: the software renderer only shows
    // them, on the window system's own frame buffer. A graphics driver,
    // where one is tried first, takes much memory to start and some end the
    // process when it cannot be had.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    texture = renderer
                  ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, PLAT_SCREEN_W, PLAT_SCREEN_H)
                  : nullptr;
    if (!texture) {
        if (renderer) SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_Quit();
        window = nullptr;
        renderer = nullptr;
        return false;
    }
    SDL_ShowCursor(SDL_DISABLE);
    // Typed characters come as text, in the host keyboard's layout.
    SDL_StartTextInput();
    frame.assign(PLAT_SCREEN_W * PLAT_SCREEN_H, 0);
    watchHostWindow();
    return true;
}

void sdl_close()
{
    if (hostGone) {
        // The program ends without its window: SDL's farewell to the window
        // would only fail on it, and its way out puts back the error handler
        // that ends the process on such failures.
        texture = nullptr;
        renderer = nullptr;
        window = nullptr;
        plat_x11_close();
        return;
    }
    if (audio) SDL_CloseAudioDevice(audio);
    audio = 0;
    audioTried = false;
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    unwatchHostWindow();
    plat_x11_close();
    SDL_Quit();
}

void sdl_present(const uint32_t *px, int w, int h, const PlatCursor *c, int cx, int cy)
{
    if (!texture || hostGone) return;
    frame.assign(px, px + (size_t)w * h);
    if (c) {
        for (int y = 0; y < c->h; y++)
            for (int x = 0; x < c->w; x++) {
                int sx = cx - c->hotX + x, sy = cy - c->hotY + y;
                uint32_t p = c->px[y * c->w + x];
                if ((p >> 24) && sx >= 0 && sy >= 0 && sx < w && sy < h)
                    frame[sy * w + sx] = p & 0xFFFFFF;
            }
    }
    for (auto &p : frame)
        p |= 0xFF000000u;
    SDL_UpdateTexture(texture, nullptr, frame.data(), w * 4);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

bool sdl_read_shown(uint32_t *px, int w, int h)
{
    if (!texture || hostGone) return false;
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    int ow, oh;
    if (SDL_GetRendererOutputSize(renderer, &ow, &oh) || ow != w || oh != h) return false;
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px, w * 4) == 0;
    SDL_RenderPresent(renderer);
    for (int i = 0; ok && i < w * h; i++)
        px[i] &= 0xFFFFFF;
    return ok;
}

void sdl_clip_text_out(const char *text)
{
    if (window && text) SDL_SetClipboardText(text);
}

bool sdl_clip_text_in(std::string *text)
{
    if (!window || !SDL_HasClipboardText()) return false;
    char *t = SDL_GetClipboardText();
    if (!t) return false;
    *text = t;
    SDL_free(t);
    return !text->empty();
}

// Pictures go to the desktop's clipboard where the window runs on X11.
bool sdl_clip_image_out(const uint32_t *px, int w, int h)
{
    if (!window) return false;
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return false;
    return plat_x11_image_out(px, w, h);
}

void sdl_warp(int x, int y)
{
    if (!window) return;
    int w, h;
    SDL_GetWindowSize(window, &w, &h);
    SDL_WarpMouseInWindow(window, (x * w + w / 2) / PLAT_SCREEN_W, (y * h + h / 2) / PLAT_SCREEN_H);
}

// The beep: 150 ms of a 880 Hz tone, softened at both ends, queued on an
// audio device opened at the first beep. No device: silence. The sound
// library is asked only where the host has something to play on: without
// it, the library's search for a device prints its complaints on standard
// error.

void sdl_beep()
{
    if (!audioTried) {
        audioTried = true;
        if (plat_sound_output_present(plat_sound_host()) &&
            SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            SDL_AudioSpec want{}, got{};
            want.freq = 22050;
            want.format = AUDIO_S16SYS;
            want.channels = 1;
            want.samples = 1024;
            audio = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
        }
    }
    if (!audio) return;
    const int rate = 22050, n = rate * 150 / 1000, edge = rate / 200;
    std::vector<int16_t> tone(n);
    for (int i = 0; i < n; i++) {
        double env = std::min({1.0, i / (double)edge, (n - i) / (double)edge});
        tone[i] = (int16_t)(8000 * env * std::sin(2 * M_PI * 880 * i / rate));
    }
    if (SDL_GetQueuedAudioSize(audio) < (Uint32)(n * 2 * 2))
        SDL_QueueAudio(audio, tone.data(), n * 2);
    SDL_PauseAudioDevice(audio, 0);
}

void feed(const SDL_Event &e)
{
    int x, y;
    switch (e.type) {
    case SDL_MOUSEMOTION:
        to_screen(e.motion.x, e.motion.y, &x, &y);
        plat_input_mouse_move(x, y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        to_screen(e.button.x, e.button.y, &x, &y);
        plat_input_mouse_move(x, y);
        int b = e.button.button == SDL_BUTTON_LEFT    ? 0
                : e.button.button == SDL_BUTTON_RIGHT ? 1
                                                      : 2;
        plat_input_mouse_button(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int vk = vk_of(e.key.keysym.sym);
        if (!vk) break;
        plat_input_key(vk, e.type == SDL_KEYDOWN, char_of(e.key.keysym.sym, e.key.keysym.mod));
        break;
    }
    case SDL_TEXTINPUT:
        // Follows the press of the key that typed it.
        plat_input_text(e.text.text);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) plat_present();
        break;
    case SDL_SYSWMEVENT:
        if (destroyNotice(e.syswm.msg)) lostHostWindow();
        break;
    case SDL_QUIT:
        // Closing the host window closes the active top-level window.
        if (plat_active)
            PostMessage(plat_active, WM_SYSCOMMAND, SC_CLOSE, 0);
        else
            PostQuitMessage(0);
        break;
    default: break;
    }
}

// Waits for an event, at most waitMs (none: until one comes), in slices of
// at most 50 ms. Between them a termination signal ends the wait (the
// layer's handler only notes it, and a wait of the display library goes on
// after the signal), and while a picture of ours is on the clipboard, other
// programs' requests for it are answered.
int wait_event(SDL_Event *e, int waitMs)
{
    Uint32 start = SDL_GetTicks();
    for (;;) {
        if (plat_termination_signal()) return 0;
        int slice = 50;
        if (waitMs > 0) {
            int left = waitMs - (int)(SDL_GetTicks() - start);
            if (left <= 0) return 0;
            slice = std::min(slice, left);
        }
        if (SDL_WaitEventTimeout(e, slice)) return 1;
        if (plat_x11_offering()) plat_x11_pump();
    }
}

bool sdl_poll(int waitMs)
{
    SDL_Event e;
    bool got = false;
    plat_x11_pump();
    if (waitMs != 0 && wait_event(&e, waitMs)) {
        feed(e);
        got = true;
    }
    while (SDL_PollEvent(&e)) {
        feed(e);
        got = true;
    }
    return got;
}
} // namespace

/* ---- Whether the host can play a sound ------------------------------------
 * A sound server the desktop runs (PulseAudio or PipeWire: named in the
 * environment, or its socket in the user's runtime folder), or a sound
 * card's playback device, is somewhere to play; so is an audio driver the
 * user names for the sound library (SDL_AUDIODRIVER). With none of them the
 * library finds no device either, only after printing why. */

namespace {
bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool named(const char *value)
{
    return value && value[0];
}
} // namespace

PlatSoundHost plat_sound_host()
{
    return PlatSoundHost{getenv("SDL_AUDIODRIVER"), getenv("PULSE_SERVER"),
                         getenv("XDG_RUNTIME_DIR"), "/dev/snd"};
}

bool plat_sound_output_present(const PlatSoundHost &host)
{
    if (named(host.audioDriver) || named(host.pulseServer)) return true;
    if (named(host.runtimeDir)) {
        std::string dir = host.runtimeDir;
        if (exists(dir + "/pulse/native") || exists(dir + "/pipewire-0")) return true;
    }
    // A card's playback devices are pcmC<card>D<device>p.
    DIR *d = named(host.soundDevices) ? opendir(host.soundDevices) : nullptr;
    if (!d) return false;
    bool found = false;
    while (dirent *e = readdir(d)) {
        size_t n = strlen(e->d_name);
        if (n > 5 && !strncmp(e->d_name, "pcmC", 4) && e->d_name[n - 1] == 'p') found = true;
    }
    closedir(d);
    return found;
}

const PlatBackend plat_sdl_backend = {
    4,        "sdl2",         sdl_open,          sdl_close,        sdl_present,
    sdl_poll, sdl_read_shown, sdl_clip_text_out, sdl_clip_text_in, sdl_clip_image_out,
    sdl_warp, sdl_beep};
