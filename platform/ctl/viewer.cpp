// The layer's text viewer: a window that shows a text file read-only in a
// scrolling edit control, opened where a program starts "NOTEPAD file".
#include "ctl_int.h"
#include "plat_kernel.h"

#include <cerrno>
#include <string>

namespace {

constexpr int kTextId = 1;
constexpr int kWidth = 600, kHeight = 420;

// The most of a file the viewer shows: a larger file would keep the window
// frozen while it is read and laid out. What is cut off is said in a last
// line.
constexpr size_t kShownBytes = 4 << 20;

// The file's text as the viewer shows it; false with errno set when it is no
// regular file or cannot be read (a FIFO is refused, never waited on).
bool readShown(const std::string &path, std::string *text)
{
    uint64_t size = 0;
    if (!plat_read_file(path.c_str(), text, kShownBytes, &size)) return false;
    if (size > text->size()) {
        // Cut at the end of the last whole line, where there is one.
        size_t end = text->rfind('\n');
        if (end != std::string::npos)
            text->resize(end + 1);
        else
            text->push_back('\n');
        *text += "[The file is " + std::to_string(size) + " bytes long: only its first " +
                 std::to_string(text->size()) + " bytes are shown.]\r\n";
    }
    return true;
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
    if (!path.empty() && !readShown(path, &text)) return 0;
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
