// Window skeleton: the frame's class and window, the menu shortcuts, the
// default window procedure and the bitmap helper of owner-drawn buttons.
#include "app/app.h"
#include "dialog/dlgskel.h"
#include "model/resids.h"

#include <cstdio>
#include <cstring>

namespace {

// Registers the frame's class, creates its window and loads its accelerators, with one name
// serving as window class, icon, menu and accelerator table. The class must be registered before
// the window is created, and key translation has nothing to match until the accelerators are
// loaded. The bitmap helper stands apart from that sequence and works on the item it is handed.
constexpr char kFrameClass[] = "SCHEMTRX";

} // namespace

int BLDInitApplication(HINSTANCE, HINSTANCE, int, const char *)
{
    return 1;
}

bool BLDRegisterClass(HINSTANCE instance)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = BLDMAINWNDPROC;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, kFrameClass);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(UINT_PTR)(COLOR_WINDOW + 1);
    wc.lpszMenuName = kFrameClass;
    wc.lpszClassName = kFrameClass;
    return RegisterClass(&wc) != 0;
}

HWND BLDCreateWindow(HINSTANCE instance)
{
    return CreateWindow(kFrameClass, ProductCaption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, -4, -4,
                        1032, 776, nullptr, nullptr, instance, nullptr);
}

int BLDInitMainMenu(HWND)
{
    App.hAccel = LoadAccelerators(App.hInst, kFrameClass);
    return 1;
}

int BLDKeyTranslation(MSG *msg)
{
    return TranslateAccelerator(App.MainhWnd, App.hAccel, msg);
}

int BLDExitApplication()
{
    return 1;
}

LRESULT BLDDEFWINDOWPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_NCDESTROY ends here; every other message goes on to DefWindowProc.
    if (message == WM_NCDESTROY) return 0;
    return DefWindowProc(window, message, wParam, lParam);
}

int16_t BLDDrawBitmap(const DRAWITEMSTRUCT *item, const char *bitmapName, int16_t stretch)
{
    if (!(GetDeviceCaps(item->hDC, RASTERCAPS) & RC_BITBLT)) return 0;
    HBITMAP bitmap = LoadBitmap(App.hInst, bitmapName);
    if (!bitmap) {
        BLDDisplayMessage(GetActiveWindow(), msgNoBitmap, bitmapName, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    BITMAP info;
    HDC memory = nullptr;
    HGDIOBJ old = nullptr;
    int16_t drawn = 0;
    // The steps run left to right and stop at the first failure, so memory stays null unless a
    // context was made and the cleanup below frees just what exists.
    if (GetObject(bitmap, sizeof info, &info) && (memory = CreateCompatibleDC(item->hDC)) &&
        (old = SelectObject(memory, bitmap))) {
        const RECT &r = item->rcItem;
        int w = r.right - r.left, h = r.bottom - r.top;
        if (stretch)
            StretchBlt(item->hDC, r.left, r.top, w, h, memory, 0, 0, info.bmWidth, info.bmHeight,
                       SRCCOPY);
        else
            BitBlt(item->hDC, r.left, r.top, w, h, memory, 0, 0, SRCCOPY);
        // The bitmap has to leave the memory context first, as DeleteObject fails on one that is
        // still selected.
        SelectObject(memory, old);
        drawn = 1;
    }
    if (memory) DeleteDC(memory);
    DeleteObject(bitmap);
    return drawn;
}
