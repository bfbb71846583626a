// Demonstration driver of the editor: starts SCHEMTRX as the program does
// and opens a circuit in it. With a display the editor then runs as usual;
// headless it writes a screenshot of the opened circuit and ends.
//
// Usage: schemtrx_demo CIRCUIT [SCREENSHOT.png]
#include "app/app.h"
#include "bin/shot.h"
#include "bin/start.h"
#include "model/cirfile.h"
#include "plat.h"
#include "schematic/sheet.h"

#include <cstdio>
#include <new>

namespace {

// Opens the circuit as File > Open does. The driver calls this outside any
// window procedure, where the window layer's guard does not reach, so a load
// that runs out of memory is turned into the failure it is here.
std::string openCircuit(const char *circuit)
{
    try {
        return LoadCircuitFile(Sheet.MainWnd, lcOpen, circuit);
    } catch (const std::bad_alloc &) {
        return "not enough memory to open it";
    }
}

// The editor on the circuit, from the start of the window layer to its
// stop; the exit code.
int runDemo(const char *circuit, const char *screenshot)
{
    if (!StartEditorProgram("schemtrx_demo")) return 1;
    if (std::string failed = openCircuit(circuit); !failed.empty())
        std::fprintf(stderr, "schemtrx_demo: %s: %s\n", circuit, failed.c_str());
    int code = 0;
    if (plat_termination_signal()) {
        // Told to end while it started: no screenshot, no loop.
    } else if (plat_backend() == PLAT_BACKEND_HEADLESS) {
        const char *shot = screenshot ? screenshot : "schemtrx.png";
        plat_run_until_idle();
        if (plat_termination_signal()) {
            // Told to end: the screenshot is not taken.
        } else if (!WriteEditorScreenshot("schemtrx_demo", shot)) {
            code = 1;
        } else {
            std::printf("No display: the editor ran headless; its screen is in %s\n", shot);
        }
    } else {
        code = EditorMessageLoop();
    }
    plat_shutdown();
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    // As the editor: a signal at any moment ends the demo with 128 + it.
    plat_catch_signals();
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: schemtrx_demo CIRCUIT [SCREENSHOT.png]\n");
        return plat_exit_code(2);
    }
    return plat_exit_code(runDemo(argv[1], argc > 2 ? argv[2] : nullptr));
}
