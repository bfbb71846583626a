// File dialog rules apart from the window: filter lists and turning a typed
// name into a full path.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct CdlgFilter {
    std::string name;                  // "Circuits (*.cir)"
    std::vector<std::string> patterns; // "*.cir"
};

// Pairs of NUL-separated texts ended by an empty text; a first text that
// holds '|' is read as "Name|*.ext|Name|*.ext|" instead.
std::vector<CdlgFilter> cdlg_Filters(const char *filter);
// The full path of a typed name: absolute as typed, else under dir, with
// "." and ".." resolved and defExt added when the name has no extension.
std::string cdlg_Resolve(const std::string &dir, const std::string &typed,
                         const std::string &defExt);
// The extension a typed name without one gets: none when the caller asked
// for none (defExt null); else the chosen filter's own when its first
// pattern names one plainly ("*.dib"), else defExt.
std::string cdlg_DefaultExt(const CdlgFilter *chosen, const char *defExt);
// Offsets of the file name and of its extension (0 when none) in a path.
void cdlg_Offsets(const std::string &path, int *fileOffset, int *extOffset);
