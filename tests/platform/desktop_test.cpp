// The real window backend on a private virtual X server: SetCursorPos moves
// the X pointer (read back from the X server), MessageBeep sounds a tone
// (through SDL's disk audio driver, read back from its file), a bitmap put on
// the clipboard reaches other X clients as a PNG or BMP image; the beep asks
// the sound library only where the host has somewhere to play it.
#include <gtest/gtest.h>

#include "core_int.h"
#include "plat.h"
#include "scratch.h"
#include "win_services.h"
#include "xserver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

LRESULT CALLBACK plainProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    return DefWindowProc(w, m, wp, lp);
}

class Desktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!XServer::installed()) GTEST_SKIP() << "no virtual X server";
        ASSERT_TRUE(x.start()) << x.failure;
        setenv("DISPLAY", x.display.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", audioFile.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);
        ASSERT_TRUE(plat_init(PLAT_BACKEND_WINDOW));
        WNDCLASS wc{};
        wc.lpfnWndProc = plainProc;
        wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = "Plain";
        RegisterClass(&wc);
        CreateWindow("Plain", "Plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                     nullptr, plat_instance(), nullptr);
        plat_run_until_idle();
    }
    void TearDown() override
    {
        if (plat_backend() == PLAT_BACKEND_WINDOW) plat_shutdown();
    }
    XServer x;
    ScratchDir scratch{"desktop"};
    std::string audioFile = scratch.file("beep.raw");
};

// Where the X server has its pointer, on its root window.
POINT x_pointer(Display *d)
{
    Window root, child;
    int rx = -1, ry = -1, wx, wy;
    unsigned mask;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask);
    return POINT{rx, ry};
}

} // namespace

TEST_F(Desktop, SetCursorPosMovesTheXPointer)
{
    Display *d = XOpenDisplay(x.display.c_str());
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(SetCursorPos(100, 100));
    POINT a = x_pointer(d);
    ASSERT_TRUE(SetCursorPos(400, 250));
    POINT b = x_pointer(d);
    // The host window shows the screen at its own size: one pixel each.
    EXPECT_EQ(b.x - a.x, 300);
    EXPECT_EQ(b.y - a.y, 150);
    // The program sees the pointer there, also after the host's own motion
    // report of the warp has come in.
    plat_run_until_idle();
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 400);
    EXPECT_EQ(p.y, 250);
    XCloseDisplay(d);
}

TEST_F(Desktop, MessageBeepSoundsATone)
{
    MessageBeep(0);
    EXPECT_EQ(plat_beep_count(), 1);
    // The disk driver writes what it plays to its file at about real speed.
    int loudest = 0;
    for (int i = 0; i < 100 && loudest < 4000; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        FILE *f = fopen(audioFile.c_str(), "rb");
        if (!f) continue;
        int16_t s;
        while (fread(&s, 2, 1, f) == 1)
            loudest = std::max(loudest, std::abs((int)s));
        fclose(f);
    }
    EXPECT_GE(loudest, 4000) << "no tone in " << audioFile;
}

namespace {
// Makes a listening Unix socket at path, as a sound server does.
void makeSocket(const std::string &path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof a.sun_path);
    strcpy(a.sun_path, path.c_str());
    ASSERT_EQ(bind(fd, (sockaddr *)&a, sizeof a), 0) << path;
    close(fd);
}

void makeFile(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    fclose(f);
}
} // namespace

// Where the host has something to play on, the beep asks the sound library
// for a device; elsewhere (no server, no card's playback device, no driver
// named) it stays silent without asking, since the library's search would
// only print its complaints on standard error.
TEST(SoundHost, OutputIsPresentOnlyWhereSomethingCanPlay)
{
    ScratchDir scratch("soundhost");
    std::string run = scratch.file("run"), pulseRun = scratch.file("prun"),
                wireRun = scratch.file("wrun"), noCard = scratch.file("snd0"),
                card = scratch.file("snd1"), captureOnly = scratch.file("snd2");
    for (const std::string &d :
         {run, pulseRun, pulseRun + "/pulse", wireRun, noCard, card, captureOnly})
        ASSERT_EQ(mkdir(d.c_str(), 0700), 0) << d;
    makeSocket(pulseRun + "/pulse/native");
    makeSocket(wireRun + "/pipewire-0");
    for (const char *f : {"controlC0", "timer", "seq"})
        makeFile(noCard + "/" + f);
    makeFile(card + "/controlC0");
    makeFile(card + "/pcmC0D0p");
    makeFile(captureOnly + "/pcmC0D0c");
    const char *none = nullptr;
    struct Case {
        const char *what;
        PlatSoundHost host;
        bool present;
    } cases[] = {
        {"nothing at all", {none, none, none, none}, false},
        {"empty names", {"", "", "", ""}, false},
        {"a runtime folder without a server, no card",
         {none, none, run.c_str(), noCard.c_str()},
         false},
        {"a card that only records", {none, none, run.c_str(), captureOnly.c_str()}, false},
        {"no device folder", {none, none, run.c_str(), "/nonexistent/snd"}, false},
        {"a card's playback device", {none, none, none, card.c_str()}, true},
        {"a PulseAudio socket", {none, none, pulseRun.c_str(), noCard.c_str()}, true},
        {"a PipeWire socket", {none, none, wireRun.c_str(), noCard.c_str()}, true},
        {"a sound server named", {none, "tcp:localhost", run.c_str(), noCard.c_str()}, true},
        {"a driver named for the library", {"disk", none, none, none}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plat_sound_output_present(c.host), c.present) << c.what;
}

namespace {
// Asks the X server for the clipboard in a target, as another program
// pastes, while the layer runs; the bytes it got, empty when refused.
std::vector<uint8_t> paste(Display *d, const char *target)
{
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    Atom prop = XInternAtom(d, "PASTED", False);
    XConvertSelection(d, XInternAtom(d, "CLIPBOARD", False), XInternAtom(d, target, False), prop, w,
                      CurrentTime);
    XFlush(d);
    std::vector<uint8_t> out;
    XEvent e;
    for (int i = 0; i < 200; i++) {
        plat_run_until_idle(); // the layer answers from its message loop
        if (XCheckTypedWindowEvent(d, w, SelectionNotify, &e)) {
            if (e.xselection.property != None) {
                Atom type;
                int format;
                unsigned long n, left;
                unsigned char *data = nullptr;
                XGetWindowProperty(d, w, prop, 0, 1 << 24, True, AnyPropertyType, &type, &format,
                                   &n, &left, &data);
                size_t bytes = format == 32 ? n * sizeof(long) : n * (format / 8);
                if (data) out.assign(data, data + bytes);
                if (data) XFree(data);
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XDestroyWindow(d, w);
    return out;
}
} // namespace

TEST_F(Desktop, BitmapsOnTheClipboardReachOtherPrograms)
{
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bm = CreateCompatibleBitmap(screen, 5, 3);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bm);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++)
            SetPixel(mem, x, y, RGB(40 * x, 100 * y, 7));
    SelectObject(mem, old);
    DeleteDC(mem);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, bm);
    CloseClipboard();

    Display *d = XOpenDisplay(x.display.c_str());
    ASSERT_NE(d, nullptr);
    std::vector<uint8_t> targets = paste(d, "TARGETS");
    std::vector<std::string> names;
    for (size_t i = 0; i + sizeof(Atom) <= targets.size(); i += sizeof(Atom)) {
        Atom a;
        memcpy(&a, &targets[i], sizeof a);
        char *n = XGetAtomName(d, a);
        names.push_back(n ? n : "");
        if (n) XFree(n);
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "image/png"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "image/bmp"), names.end());

    std::vector<uint8_t> pngBytes = paste(d, "image/png");
    ASSERT_GT(pngBytes.size(), 8u);
    std::string file = scratch.file("pasted.png");
    FILE *f = fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(pngBytes.data(), 1, pngBytes.size(), f);
    fclose(f);
    int w, h;
    std::vector<uint32_t> px;
    ASSERT_TRUE(plat_read_png(file.c_str(), &w, &h, &px));
    ASSERT_EQ(w, 5);
    ASSERT_EQ(h, 3);
    EXPECT_EQ(px[2 * 5 + 4], (uint32_t)(160 << 16 | 200 << 8 | 7));
    std::vector<uint8_t> bmpBytes = paste(d, "image/bmp");
    ASSERT_GE(bmpBytes.size(), 54u + 3 * 16);
    EXPECT_EQ(bmpBytes[0], 'B');
    EXPECT_EQ(bmpBytes[1], 'M');
    EXPECT_TRUE(paste(d, "STRING").empty()) << "no text was put there";
    XCloseDisplay(d);
}

TEST_F(Desktop, MetafilePicturesReachOtherProgramsDrawn)
{
    HDC rec = CreateMetaFile(nullptr);
    SetWindowExt(rec, 100, 50);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all{0, 0, 100, 50};
    FillRect(rec, &all, red);
    DeleteObject(red);
    HMETAFILE mf = CloseMetaFile(rec);
    HGLOBAL pict = GlobalAlloc(GHND, sizeof(METAFILEPICT));
    auto *p = (METAFILEPICT *)GlobalLock(pict);
    *p = METAFILEPICT{MM_ANISOTROPIC, 2540, 1270, mf}; // 1 x 0.5 inch: 96 x 48 pixels
    GlobalUnlock(pict);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_METAFILEPICT, pict);
    CloseClipboard();
    Display *d = XOpenDisplay(x.display.c_str());
    ASSERT_NE(d, nullptr);
    std::vector<uint8_t> bmpBytes = paste(d, "image/bmp");
    XCloseDisplay(d);
    ASSERT_GE(bmpBytes.size(), 54u);
    int32_t w, h;
    memcpy(&w, &bmpBytes[18], 4);
    memcpy(&h, &bmpBytes[22], 4);
    EXPECT_EQ(w, 96);
    EXPECT_EQ(h, 48);
    // The middle pixel (rows bottom up, 24 bits, rows padded to 4 bytes).
    size_t at = 54 + (size_t)(48 - 1 - 24) * ((96 * 3 + 3) & ~3) + 48 * 3;
    ASSERT_LT(at + 2, bmpBytes.size());
    EXPECT_EQ(bmpBytes[at], 0);       // blue
    EXPECT_EQ(bmpBytes[at + 2], 255); // red
}

namespace {
bool menuOpened, menuClosed;
LRESULT CALLBACK menuProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_INITMENUPOPUP) menuOpened = true;
    if (m == WM_MENUSELECT && LOWORD(lp) == 0xFFFF) menuClosed = true;
    return DefWindowProc(w, m, wp, lp);
}

// The layer's window on the X server: the viewable child of the root of the
// virtual screen's size.
Window layerWindow(Display *d)
{
    Window root, parent, *children = nullptr, found = 0;
    unsigned n = 0;
    XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n);
    for (unsigned i = 0; i < n && !found; i++) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
            a.width == PLAT_SCREEN_W && a.height == PLAT_SCREEN_H)
            found = children[i];
    }
    if (children) XFree(children);
    return found;
}

// A click at a point of the layer's window, as the X server reports one.
void xClick(Display *d, Window w, int x, int y)
{
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.display = d;
        e.xbutton.window = w;
        e.xbutton.root = DefaultRootWindow(d);
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.button = Button1;
        e.xbutton.same_screen = True;
        e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        XSendEvent(d, w, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    }
    XFlush(d);
}
} // namespace

TEST_F(Desktop, AMenuWaitsForInputWhileAPictureIsOnTheClipboard)
{
    // With a picture on offer the backend answers the clipboard every 50 ms;
    // a menu opened then still waits until input comes.
    HDC screen = GetDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(nullptr, screen);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, bm);
    CloseClipboard();
    WNDCLASS wc{};
    wc.lpfnWndProc = menuProc;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = "WithMenu";
    RegisterClass(&wc);
    HMENU bar = CreateMenu(), file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 100, "&Open");
    AppendMenu(bar, MF_POPUP, (UINT_PTR)file, "&File");
    HWND w = CreateWindow("WithMenu", "Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400,
                          nullptr, bar, plat_instance(), nullptr);
    SetFocus(w);
    plat_run_until_idle();
    menuOpened = menuClosed = false;
    // Another client clicks far from the menu after 400 ms (and again, should
    // the first click be missed), which closes it.
    std::atomic<bool> done{false};
    std::string display = x.display;
    std::thread clicker([&done, display] {
        Display *d = XOpenDisplay(display.c_str());
        if (!d) return;
        for (int i = 0; i < 50 && !done; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            if (Window lw = layerWindow(d)) xClick(d, lw, 500, 350);
        }
        XCloseDisplay(d);
    });
    auto start = std::chrono::steady_clock::now();
    plat_input_key_stroke('F', 'f', FALSE, FALSE, TRUE); // Alt+F opens the menu
    plat_run_until_idle();
    auto waited = std::chrono::steady_clock::now() - start;
    done = true;
    clicker.join();
    EXPECT_TRUE(menuOpened);
    EXPECT_TRUE(menuClosed);
    EXPECT_GE(waited, std::chrono::milliseconds(350)) << "the menu closed before any input came";
}
