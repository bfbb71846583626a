// The demonstration driver's headless screenshot of the editor, written as
// the program writes it, with its failures said in one line.
#pragma once

#include "plat.h"
#include "plat_kernel.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

// Writes a screenshot of the editor's screen to the PNG file at path: true
// when it is written, else false after one line on stderr after
// "program: " that names the file and why ("File too large" under a limit
// on file sizes). It is taken outside every window procedure, where the
// window layer's memory guard does not reach, so a screenshot that runs out
// of memory says so here.
inline bool WriteEditorScreenshot(const char *program, const char *path)
{
    try {
        std::vector<uint8_t> bytes;
        if (!plat_screenshot_bytes(TRUE, FALSE, &bytes)) {
            std::fprintf(stderr, "%s: cannot write %s: the screen cannot be encoded\n", program,
                         path);
            return false;
        }
        int reason = 0;
        SfileResult result = sfile_Save(path, bytes.data(), bytes.size(), &reason);
        if (result == SF_OK) return true;
        std::fprintf(stderr, "%s: cannot write %s: %s\n", program, path,
                     sfile_Reason(path, result, reason).c_str());
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "%s: not enough memory to write %s\n", program, path);
    }
    return false;
}
