// Start of the editor's programs: the window layer and the editor brought up
// alike for SCHEMTRX and its demonstration driver.
#pragma once

#include "app/app.h"
#include "plat.h"

#include <cstdio>
#include <new>
#include <string>

// The start proper: a refusal says why on stderr and stops the layer.
inline bool startEditorProgram(const char *program, const std::string &dir)
{
    if (!plat_init(PLAT_BACKEND_AUTO)) {
        const char *why = plat_init_failure();
        std::fprintf(stderr, "%s: %s\n", program, *why ? why : "the window layer cannot start");
        return false;
    }
    char err[512] = "";
    if (!StartSchemtrx(dir.c_str(), err, sizeof err)) {
        // A refused start fails, also when the editor has told the user why
        // in a message box of its own (a damaged DEVICE.LIB, for one); a
        // start ended by a signal is no refusal.
        if (!plat_termination_signal())
            std::fprintf(stderr, "%s: %s\n", program, err[0] ? err : "the editor cannot start");
        plat_shutdown();
        return false;
    }
    return true;
}

// Starts the window layer and the editor on the resources in the folder
// given, by default the program's own. A refused start says why on stderr
// after "program: ", stops what was started and gives false. A start that
// runs out of memory says so in one line and gives false at once: nothing of
// it is worth stopping in order, and the stop would need memory too.
inline bool StartEditorProgram(const char *program, const char *dir = nullptr)
{
    try {
        return startEditorProgram(
            program, dir ? std::string(dir) : plat_module_dir((const void *)&startEditorProgram));
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "%s: not enough memory to start\n", program);
        return false;
    }
}
