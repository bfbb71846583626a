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
#include <vector>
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

// The fuzzer's options that name a file or a folder (or a prefix of one).
const char *const pathOptions[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                   "-merge_control_file=", "-features_dir="};

} // namespace

// The fuzzer reads its corpus, writes what it adds to it and writes what it
// finds by the paths of its command line, relative to the folder it was
// started in; the first input moves this process into its scratch folder.
// So every relative path is made absolute first, and what the fuzzer finds
// goes to the starting folder (not the scratch folder, which goes at the
// end) unless the command line names a place.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static std::vector<std::string> args;
    static std::vector<char *> pointers;
    const std::string here = fs::current_path().string() + "/";
    bool artifacts = false;
    for (int i = 0; i < *argc; i++) {
        std::string arg = (*argv)[i];
        if (i > 0 && !arg.empty() && arg[0] != '-' && arg[0] != '/') arg = here + arg;
        for (const char *option : pathOptions) {
            std::string o = option;
            if (arg.compare(0, o.size(), o) != 0) continue;
            if (o == "-artifact_prefix=") artifacts = true;
            if (arg.size() > o.size() && arg[o.size()] != '/')
                arg = o + here + arg.substr(o.size());
        }
        args.push_back(arg);
    }
    if (!artifacts) args.push_back("-artifact_prefix=" + here);
    for (std::string &arg : args)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(args.size());
    *argv = pointers.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (scratch.empty()) setUp();
    // The circuit, then the macro library its macros are read from.
    std::vector<FuzzPart> parts = SplitFuzzInput(data, size, 2);
    if (parts.empty()) return 0;
    std::string cir = scratch + "/fuzz.cir", user = scratch + "/FUZZ.LIB";
    WriteBytes(cir, parts[0].data, parts[0].size);
    WriteBytes(user, parts[1].data, parts[1].size);
    SetReplyPath(&Files.UserLibReply, user.c_str());

    for (int i = 0; i < 64; i++)
        plat_answer_message_box("", IDCANCEL);
    // Loading numbers the nodes; the window is then drawn, and the digital
    // simulation reset and run for a few ticks.
    LoadCircuitFile(App.MainhWnd, lcOpen, cir.c_str());
    if (Sheet.IsMainWnd) {
        InvalidateRect(Sheet.MainWnd, nullptr, TRUE);
        UpdateWindow(Sheet.MainWnd);
    }
    pump();
    InitializeSimulation();
    for (int i = 0; i < 25; i++)
        DoSimulationTick();
    if (Sheet.IsMainWnd) {
        InvalidateRect(Sheet.MainWnd, nullptr, TRUE);
        UpdateWindow(Sheet.MainWnd);
    }
    pump();
    SetSimVarsToStopped();
    Circuit.Changes = 0;
    DisposeOfCircuit();
    plat_clear_message_boxes();
    return 0;
}
