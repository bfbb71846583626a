// SCHEMTRX, the schematic editor: starts the window layer, reads the
// editor's resources from the program's folder and runs the editor.
#include "app/app.h"
#include "plat.h"

#include <cstdio>
#include <string>

namespace {

// The editor from the start of the window layer to its stop; the exit code.
int runEditor()
{
    if (!plat_init(PLAT_BACKEND_AUTO)) {
        const char *why = plat_init_failure();
        std::fprintf(stderr, "schemtrx: %s\n", *why ? why : "the window layer cannot start");
        return 1;
    }
    char err[512] = "";
    std::string dir = plat_module_dir((const void *)&runEditor);
    if (!StartSchemtrx(dir.c_str(), err, sizeof err)) {
        // A refused start fails, also when the editor has told the user why
        // in a message box of its own (a damaged DEVICE.LIB, for one); a
        // start ended by a signal is no refusal.
        if (!plat_termination_signal())
            std::fprintf(stderr, "schemtrx: %s\n", err[0] ? err : "the editor cannot start");
        plat_shutdown();
        return 1;
    }
    int code = EditorMessageLoop();
    plat_shutdown();
    return code;
}

} // namespace

int main()
{
    // From the first instruction on, SIGTERM, SIGINT and SIGHUP end the
    // editor with 128 + the signal, whenever they come.
    plat_catch_signals();
    return plat_exit_code(runEditor());
}
