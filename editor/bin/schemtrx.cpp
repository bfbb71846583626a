// SCHEMTRX, the schematic editor: starts the window layer, reads the
// editor's resources from the program's folder and runs the editor.
#include "app/app.h"
#include "bin/start.h"
#include "plat.h"

namespace {

// The editor from the start of the window layer to its stop; the exit code.
int runEditor()
{
    if (!StartEditorProgram("schemtrx")) return 1;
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
