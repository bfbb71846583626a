// Fuzz target of the editor's library files: each input is split into a
// DEVICE.LIB, a USER.LIB and a MODEL.DAT, which are read and rewritten.
#include "analog/modeldlg.h"
#include "analog/modellib.h"
#include "model/fileio.h"
#include "model/library.h"
#include "model/macrolib.h"
#include "model/records.h"
#include "model/shared.h"
#include "scratch.h"

#include <plat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string scratch;

void setUp()
{
    static ScratchDir dir("libraries_fuzz");
    scratch = dir.path();
    // Message boxes come from the window layer: headless, a box ends as
    // cancelled when nothing answers it.
    if (!plat_init(PLAT_BACKEND_HEADLESS)) std::abort();
    InitListHeads();
}

std::vector<uint8_t> bytesOf(const std::string &path)
{
    std::vector<uint8_t> bytes;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::getc(f)) != EOF)
            bytes.push_back((uint8_t)c);
        std::fclose(f);
    }
    return bytes;
}

// The device and macro libraries: a macro library the reader refuses is
// never rewritten.
void libraries(const std::string &dev, const std::string &user)
{
    FileReply devReply, builtReply, userReply;
    SetReplyPath(&devReply, dev.c_str());
    SetReplyPath(&builtReply, PKG_BINARY_DIR "/DEVICE.LIB");
    SetReplyPath(&userReply, user.c_str());
    SetReplyPath(&Files.UserLibReply, user.c_str());
    ReadLibraries(llAll, &devReply, &userReply, Circuit.ObjLibListHead);
    const std::string userErr =
        ReadLibraries(llAll, &builtReply, &userReply, Circuit.ObjLibListHead).error;
    const std::vector<uint8_t> before = bytesOf(user);
    const std::string rewriteErr =
        MacroLibraryText(RewriteMacroLibrary(&userReply, false, true, "NO SUCH MACRO"));
    if (!userErr.empty() && rewriteErr.empty()) {
        std::fprintf(stderr, "a refused macro library (%s) was rewritten\n", userErr.c_str());
        std::abort();
    }
    if (!userErr.empty() && bytesOf(user) != before) {
        std::fprintf(stderr, "a refused macro library (%s) was changed\n", userErr.c_str());
        std::abort();
    }
    DisposeOfObjLibList(Circuit.ObjLibListHead);
}

// The model library: listed, a model added and deleted again. A model added
// that was not there leaves every byte before it as it was.
void models(const std::string &path, const uint8_t *data, size_t size)
{
    SetReplyPath(&Files.ModelLib, path.c_str());
    if (FILE *f = OpenModelLib()) {
        ModelEntries(f, ".MODEL", 'D', 0, false);
        std::fclose(f);
    }
    std::string text((const char *)data, size);
    const char *model = "*fuzz diode\n.MODEL FUZZ D(IS=1n)\n";
    int added = RewriteModelLibrary(Files.ModelLib.path, "DFUZZ", model).problem;
    if (added == 0 && text.find("FUZZ") == std::string::npos) {
        std::vector<uint8_t> after = bytesOf(path);
        if (after.size() < size || std::memcmp(after.data(), data, size) != 0) {
            std::fprintf(stderr, "adding a model changed the lines before it\n");
            std::abort();
        }
    }
    RewriteModelLibrary(Files.ModelLib.path, "DFUZZ", nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (scratch.empty()) setUp();
    // The device library, the macro library and the model library.
    std::vector<FuzzPart> parts = SplitFuzzInput(data, size, 3);
    if (parts.empty()) return 0;
    std::string devPath = scratch + "/DEV.LIB", userPath = scratch + "/USER.LIB",
                modelPath = scratch + "/MODEL.DAT";
    WriteBytes(devPath, parts[0].data, parts[0].size);
    WriteBytes(userPath, parts[1].data, parts[1].size);
    WriteBytes(modelPath, parts[2].data, parts[2].size);

    for (int i = 0; i < 64; i++)
        plat_answer_message_box("", IDCANCEL);
    libraries(devPath, userPath);
    models(modelPath, parts[2].data, parts[2].size);
    plat_clear_message_boxes();
    return 0;
}
