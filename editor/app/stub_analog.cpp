// Stand-ins for the analog front end until it is built: no netlist is
// written and no plot window exists; the window items of the circuit and
// waveform windows and the model file check already work.
#include "app/analoghooks.h"

#include "app/app.h"
#include "app/menustate.h"
#include "digital/wave.h"
#include "model/shared.h"
#include "schematic/sheet.h"

#include <cstdio>
#include <cstring>

namespace {

int noNetlist(HWND, int) { return 0; }
int none() { return 0; }
void nothing() {}
int keyNotUsed(HWND, UINT, WPARAM, LPARAM) { return 0; }
BOOL classReady(HINSTANCE) { return TRUE; }
int noTrace() { return -1; }

// The text of a window menu item up to its tab, from its first letter on.
void itemText(int id, char *text, int size)
{
    char item[80] = "";
    GetMenuString(FrameMenu(), (UINT)id, item, sizeof item, MF_BYCOMMAND);
    const char *p = item;
    while (*p && !((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')))
        p++;
    std::snprintf(text, (size_t)size, "%.*s", (int)std::strcspn(p, "\t"), p);
}

void selectWindow(int id)
{
    char text[80];
    itemText(id, text, sizeof text);
    if (std::strcmp(text, "Circuit") == 0 && IsMainWnd) {
        ShowWindow(MainWnd, SW_SHOW);
        BringWindowToTop(MainWnd);
    } else if (std::strcmp(text, "WaveForms") == 0 && Waves && WaveWindow) {
        BringWindowToTop(WaveWindow);
    }
}

int modelFile(FILE *file)
{
    char line[256];
    while (std::fgets(line, sizeof line, file))
        if (std::strncmp(line, ".MODEL ", 7) == 0) {
            std::rewind(file);
            return 1;
        }
    std::fclose(file);
    return 0;
}

constexpr AppAnalogHooks kStandIns = {
    noNetlist, none,    none,        nothing,    nothing,      nothing,  nothing,
    nothing,   selectWindow, keyNotUsed, classReady, nothing, modelFile, noTrace,
};

} // namespace

AppAnalogHooks AnalogHooks = kStandIns;

void AnalogResetHooks() { AnalogHooks = kStandIns; }
