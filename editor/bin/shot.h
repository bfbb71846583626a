// The demonstration driver's headless screenshot of the editor, written as
// the program writes it, with its failures said in one line.
#pragma once

#include "plat.h"

#include <cstdio>
#include <new>

// Writes a screenshot of the editor's screen to the PNG file at path: true
// when it is written, else false after one line on stderr after
// "program: ". It is taken outside every window procedure, where the
// window layer's memory guard does not reach, so a screenshot that runs out
// of memory says so here.
inline bool WriteEditorScreenshot(const char *program, const char *path)
{
    try {
        if (plat_screenshot_png(path)) return true;
        std::fprintf(stderr, "%s: cannot write %s\n", program, path);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "%s: not enough memory to write %s\n", program, path);
    }
    return false;
}
