// SCHEMTRX, the schematic editor: starts the window layer, reads the
// editor's resources from the program's folder and runs the editor.
#include "app/app.h"
#include "plat.h"

#include <cstdio>
#include <string>

int main()
{
    if (!plat_init(PLAT_BACKEND_AUTO)) {
        std::fprintf(stderr, "schemtrx: the window layer cannot start\n");
        return 1;
    }
    char err[512] = "";
    std::string dir = plat_module_dir((const void *)&main);
    if (!StartSchemtrx(dir.c_str(), err, sizeof err)) {
        // A refused start fails, also when the editor has told the user why
        // in a message box of its own (a damaged DEVICE.LIB, for one).
        std::fprintf(stderr, "schemtrx: %s\n", err[0] ? err : "the editor cannot start");
        plat_shutdown();
        return 1;
    }
    int code = EditorMessageLoop();
    plat_shutdown();
    return code;
}
