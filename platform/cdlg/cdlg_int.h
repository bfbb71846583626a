// Common dialogs, internal side: the extended error and the virtual printers
// the print dialogs offer.
#pragma once

#include "win_services.h"

#include <string>
#include <vector>

void cdlg_SetError(DWORD code);
// The printers this machine offers: "PDF Printer" always, "System Printer"
// where the lp command exists.
std::vector<std::string> cdlg_Printers();
bool cdlg_HaveLp();
