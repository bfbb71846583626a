// Common dialogs: the extended error of the last call and the printers the
// print dialogs offer.
#include "cdlg_int.h"
#include "plat_kernel.h"

#include <string>

namespace {
DWORD g_error = 0;
}

void cdlg_SetError(DWORD code)
{
    g_error = code;
}
DWORD CommDlgExtendedError()
{
    return g_error;
}

bool cdlg_HaveLp()
{
    return pex_HaveProgram("lp");
}

std::vector<std::string> cdlg_Printers()
{
    std::vector<std::string> out{"PDF Printer"};
    if (cdlg_HaveLp()) out.push_back("System Printer");
    return out;
}
