// Common dialogs: the extended error of the last call and the printers the
// print dialogs offer.
#include "cdlg_int.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {
DWORD g_error = 0;
}

void cdlg_SetError(DWORD code) { g_error = code; }
DWORD CommDlgExtendedError() { return g_error; }

bool cdlg_HaveLp()
{
    const char *path = std::getenv("PATH");
    std::string ps = path ? path : "";
    size_t start = 0;
    while (start < ps.size()) {
        size_t colon = ps.find(':', start);
        if (colon == std::string::npos)
            colon = ps.size();
        std::string p = ps.substr(start, colon - start) + "/lp";
        struct stat st;
        if (stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111))
            return true;
        start = colon + 1;
    }
    return false;
}

std::vector<std::string> cdlg_Printers()
{
    std::vector<std::string> out{"PDF Printer"};
    if (cdlg_HaveLp())
        out.push_back("System Printer");
    return out;
}
