// Demonstration program of the window layer: opens the demo frame on the
// desktop (or headless) and runs its message loop; can save a screenshot.
#include "demo_scene.h"

#include "plat.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    const char *shot = nullptr;
    PlatBackendKind kind = PLAT_BACKEND_AUTO;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--headless"))
            kind = PLAT_BACKEND_HEADLESS;
        else if (!strcmp(argv[i], "--window"))
            kind = PLAT_BACKEND_WINDOW;
        else if (!strcmp(argv[i], "--screenshot") && i + 1 < argc)
            shot = argv[++i];
        else {
            fprintf(stderr, "usage: %s [--headless | --window] [--screenshot file.png|file.bmp]\n",
                    argv[0]);
            return 2;
        }
    }
    if (!plat_init(kind)) {
        fprintf(stderr, "%s\n",
                *plat_init_failure() ? plat_init_failure() : "no display for a window");
        return 1;
    }
    HWND frame = demo_create(PLAT_DEMO_DIR "/demo.res");
    if (!frame) return 1;
    HACCEL acc = demo_accelerators();
    MSG m;
    if (shot) {
        // Everything pending is painted, the picture saved, and the demo ends.
        plat_run_until_idle();
        size_t n = strlen(shot);
        bool bmp = n > 4 && !strcmp(shot + n - 4, ".bmp");
        BOOL ok = bmp ? plat_screenshot_bmp(shot) : plat_screenshot_png(shot);
        plat_shutdown();
        return ok ? 0 : 1;
    }
    while (GetMessage(&m, nullptr, 0, 0)) {
        if (!TranslateAccelerator(frame, acc, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    plat_shutdown();
    return (int)m.wParam;
}
