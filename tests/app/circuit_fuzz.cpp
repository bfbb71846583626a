// Fuzz target of a loaded circuit: the editor started headless as the program
// starts it; each input is loaded as a circuit, then numbered, drawn and ticked.
#include "app/app.h"
#include "btndeck.h"
#include "digital/simctl.h"
#include "model/cirfile.h"
#include "model/fileio.h"
#include "model/records.h"
#include "model/shared.h"
#include "schematic/sheet.h"
#include "scratch.h"

#include <plat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string scratch;

// The working folder holds the built libraries, as the program's own does.
void setUp()
{
    static ScratchDir dir("circuit_fuzz");
    scratch = dir.path();
    const std::string program = PKG_BINARY_DIR "/bin";
    for (const char *file : {"DEVICE.LIB", "USER.LIB"})
        fs::copy_file(program + "/" + file, scratch + "/" + file,
                      fs::copy_options::overwrite_existing);
    if (chdir(scratch.c_str()) != 0) std::abort();
    setenv("XDG_CONFIG_HOME", scratch.c_str(), 1);
    if (!plat_init(PLAT_BACKEND_HEADLESS)) std::abort();
    plat_clock_virtual(1000, 1);
    char err[512];
    if (!LoadEditorResources(program.c_str(), err, sizeof err) || !BTNDECKINIT() ||
        !StartEditor(plat_instance(), nullptr, SW_SHOWNORMAL)) {
        std::fprintf(stderr, "circuit_fuzz: the editor did not start: %s\n", err);
        std::abort();
    }
}

// Lets the editor handle what it posted (painting among it), with every
// message box it shows answered at once.
void pump()
{
    MSG msg;
    for (int i = 0; i < 10000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); i++) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (scratch.empty()) setUp();
    // The circuit, then the macro library its macros are read from.
    std::vector<FuzzPart> parts = SplitFuzzInput(data, size, 2);
    if (parts.empty()) return 0;
    std::string cir = scratch + "/fuzz.cir", user = scratch + "/FUZZ.LIB";
    WriteBytes(cir, parts[0].data, parts[0].size);
    WriteBytes(user, parts[1].data, parts[1].size);
    SetReplyPath(&UserLibReply, user.c_str());

    for (int i = 0; i < 64; i++)
        plat_answer_message_box("", IDCANCEL);
    // Loading numbers the nodes; the window is then drawn, and the digital
    // simulation reset and run for a few ticks.
    LoadCircuitFile(MainhWnd, lcOpen, cir.c_str());
    if (IsMainWnd) {
        InvalidateRect(MainWnd, nullptr, TRUE);
        UpdateWindow(MainWnd);
    }
    pump();
    InitializeSimulation();
    for (int i = 0; i < 25; i++)
        DoSimulationTick();
    if (IsMainWnd) {
        InvalidateRect(MainWnd, nullptr, TRUE);
        UpdateWindow(MainWnd);
    }
    pump();
    SetSimVarsToStopped();
    Changes = 0;
    DisposeOfCircuit();
    plat_clear_message_boxes();
    return 0;
}
