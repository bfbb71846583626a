// Kernel services that the layer's other libraries use: the virtual printer's
// names, program start, directory listings, the count of live global blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/* Profile ------------------------------------------------------------- */

// The virtual printer that every machine has, as WIN.INI names it.
#define PRF_PDF_PRINTER "PDF Printer"
#define PRF_PDF_DRIVER "pdf"
#define PRF_PDF_PORT "FILE:"
#define PRF_DEFAULT_DEVICE PRF_PDF_PRINTER "," PRF_PDF_DRIVER "," PRF_PDF_PORT

/* Program start --------------------------------------------------------- */

// Runs a program from an argument vector (never through a shell); the
// result is an id of 32 or more, else an error code below 32.
uintptr_t pex_Start(const std::vector<std::string> &argv, int showCmd);
// Waits for a started program to end; false when id names none.
bool pex_Wait(uintptr_t id, int *exitCode);
bool pex_HaveProgram(const char *name); // found beside us or along PATH

// The layer's own text viewer: a window that shows a text file, opened where
// a program asks for the system's viewer ("notepad", also with ".exe").
// The controls library registers it at start; without it the desktop's
// opener stands in. A window counts as a started program until it closes.
struct PexViewer {
    // Whether it can open a window now (the layer runs).
    bool (*ready)();
    // Opens a window on the file (none: an empty one), shown by showCmd;
    // the window as a number, or 0 with errno set when the file cannot be
    // read.
    uintptr_t (*open)(const std::string &path, int showCmd);
    bool (*isOpen)(uintptr_t window);
    // Runs the layer's messages until the window is closed.
    void (*waitClosed)(uintptr_t window);
    void (*close)(uintptr_t window);
};
void pex_SetViewer(const PexViewer *viewer); // null: none

/* Directory listings ---------------------------------------------------- */

// DOS-style patterns (* and ?) matched without regard to case; "*.*"
// matches names without an extension too.
bool dir_Match(const std::string &name, const std::vector<std::string> &patterns);
bool dir_HasWildcards(const std::string &s);
// Sub-directories (with ".." first unless at the root) and the files that
// match, each sorted without regard to case; false when dir cannot be read.
bool dir_List(const std::string &dir, const std::vector<std::string> &patterns,
              std::vector<std::string> *dirs, std::vector<std::string> *files);

/* Global memory --------------------------------------------------------- */

size_t gmem_LiveCount(); // blocks allocated and not yet freed
