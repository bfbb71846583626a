// Fuzz target of the circuit file and library readers: each input is split
// into a first file (read as a device library and as a circuit file) and a
// second (read as the user macro library, from which the circuit's macros are
// expanded and which the macro library writer copies).
#include "model/cirfile.h"
#include "model/shared.h"
#include "model/library.h"
#include "model/macrolib.h"
#include "model/records.h"
#include "scratch.h"

#include <plat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The files of every input go into one scratch folder, removed when the
// process ends.
std::string scratch;

void setUp()
{
    static ScratchDir dir("readers_fuzz");
    scratch = dir.path();
    // Message boxes come from the window layer: headless, a box ends as
    // cancelled when nothing answers it.
    if (!plat_init(PLAT_BACKEND_HEADLESS)) std::abort();
    InitListHeads();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (scratch.empty()) setUp();
    std::vector<FuzzPart> parts = SplitFuzzInput(data, size, 2);
    if (parts.empty()) return 0;
    std::string dev = scratch + "/DEV.LIB", user = scratch + "/USER.LIB",
                cir = scratch + "/fuzz.cir";
    WriteBytes(dev, parts[0].data, parts[0].size);
    WriteBytes(cir, parts[0].data, parts[0].size);
    WriteBytes(user, parts[1].data, parts[1].size);

    // Every message box of this input is answered at once.
    for (int i = 0; i < 64; i++)
        plat_answer_message_box("", IDCANCEL);
    FileReply devReply, builtReply, userReply;
    SetReplyPath(&devReply, dev.c_str());
    SetReplyPath(&builtReply, PKG_BINARY_DIR "/DEVICE.LIB");
    SetReplyPath(&userReply, user.c_str());
    SetReplyPath(&Files.UserLibReply, user.c_str());
    ReadLibraries(llAll, &devReply, &userReply, Circuit.ObjLibListHead);
    ReadLibraries(llAll, &builtReply, &userReply, Circuit.ObjLibListHead);
    CircuitFileRead read;
    LoadCircuitRecords(lcOpen, cir.c_str(), read);
    DisposeOfCircuit();
    MacroLibraryText(RewriteMacroLibrary(&userReply, false, true, "NO SUCH MACRO"));
    DisposeOfObjLibList(Circuit.ObjLibListHead);
    std::free(Trailer.CircuitAnalysis.optionsText);
    Trailer.CircuitAnalysis.optionsText = nullptr;
    for (int i = 0; i < kPlotWindows; i++)
        FreeShadowProbes(i);
    plat_clear_message_boxes();
    return 0;
}
