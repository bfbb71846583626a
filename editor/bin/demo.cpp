// Demonstration driver of the editor: starts SCHEMTRX as the program does
// and opens a circuit in it. With a display the editor then runs as usual;
// headless it writes a screenshot of the opened circuit and ends.
//
// Usage: schemtrx_demo CIRCUIT [SCREENSHOT.png]
#include "app/app.h"
#include "model/cirfile.h"
#include "plat.h"
#include "schematic/sheet.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: schemtrx_demo CIRCUIT [SCREENSHOT.png]\n");
        return 2;
    }
    if (!plat_init(PLAT_BACKEND_AUTO)) {
        std::fprintf(stderr, "schemtrx_demo: the window layer cannot start\n");
        return 1;
    }
    char err[512] = "";
    std::string dir = plat_module_dir((const void *)&main);
    if (!StartSchemtrx(dir.c_str(), err, sizeof err)) {
        std::fprintf(stderr, "schemtrx_demo: %s\n", err[0] ? err : "the editor cannot start");
        plat_shutdown();
        return 1;
    }
    if (const char *failed = LoadCircuitFile(Sheet.MainWnd, lcOpen, argv[1]))
        std::fprintf(stderr, "schemtrx_demo: %s: %s\n", argv[1], failed);
    int code = 0;
    if (plat_backend() == PLAT_BACKEND_HEADLESS) {
        std::string shot = argc > 2 ? argv[2] : "schemtrx.png";
        plat_run_until_idle();
        if (!plat_screenshot_png(shot.c_str())) {
            std::fprintf(stderr, "schemtrx_demo: cannot write %s\n", shot.c_str());
            code = 1;
        } else {
            std::printf("No display: the editor ran headless; its screen is in %s\n", shot.c_str());
        }
    } else {
        code = EditorMessageLoop();
    }
    plat_shutdown();
    return code;
}
