// The layer's text viewer: a window that shows a text file read-only in a
// scrolling edit control, opened where a program starts "NOTEPAD file".
#include "ctl_int.h"
#include "plat_kernel.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace {

constexpr int kTextId = 1;
constexpr int kWidth = 600, kHeight = 420;

// The whole file; false with errno set when it is no regular file or cannot
// be read (a FIFO is refused, never waited on).
bool readFile(const std::string &path, std::string *text)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text->append(buffer, n);
    bool read = !std::ferror(f);
    std::fclose(f);
    if (!read) errno = EIO;
    return read;
}

HWND textOf(HWND viewer)
{
    return GetDlgItem(viewer, kTextId);
}

bool isViewer(uintptr_t window)
{
    HWND w = (HWND)window;
    return IsWindow(w) && ctl_ClassName(w) == ctl_ViewerClass;
}

uintptr_t openViewer(const std::string &path, int showCmd)
{
    std::string text;
    if (!path.empty() && !readFile(path, &text)) return 0;
    size_t slash = path.rfind('/');
    std::string title = "NOTEPAD";
    if (!path.empty()) title += " - " + path.substr(slash == std::string::npos ? 0 : slash + 1);
    // Each viewer a little below and right of the one before.
    static int opened = 0;
    int step = 24 * (opened++ % 8);
    HWND w = CreateWindow(ctl_ViewerClass, title.c_str(), WS_OVERLAPPEDWINDOW, 120 + step,
                          80 + step, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    if (!w) {
        errno = ENOMEM;
        return 0;
    }
    SetWindowText(textOf(w), text.c_str());
    ShowWindow(w, showCmd);
    UpdateWindow(w);
    return (uintptr_t)w;
}

void waitClosed(uintptr_t window)
{
    MSG m;
    while (isViewer(window)) {
        if (!GetMessage(&m, nullptr, 0, 0)) {
            // The program is told to end: so is the wait, and the loop that
            // called it hears it too.
            PostQuitMessage((int)m.wParam);
            return;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

void closeViewer(uintptr_t window)
{
    if (isViewer(window)) DestroyWindow((HWND)window);
}

bool layerRuns()
{
    return GetDesktopWindow() != nullptr;
}

const PexViewer kViewer = {layerRuns, openViewer, isViewer, waitClosed, closeViewer};

} // namespace

const char *const ctl_ViewerClass = "notepad";

LRESULT ctl_ViewerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE: {
        HWND text = CreateWindow("edit", "",
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                                     ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_READONLY,
                                 0, 0, 0, 0, w, (HMENU)(UINT_PTR)kTextId, nullptr, nullptr);
        if (!text) return -1;
        SendMessage(text, WM_SETFONT, (WPARAM)GetStockObject(ANSI_FIXED_FONT), FALSE);
        return 0;
    }
    case WM_SIZE: MoveWindow(textOf(w), 0, 0, LOWORD(lp), HIWORD(lp), TRUE); return 0;
    case WM_SETFOCUS: SetFocus(textOf(w)); return 0;
    default: return DefWindowProc(w, msg, wp, lp);
    }
}

void ctl_StartViewer()
{
    pex_SetViewer(&kViewer);
}
