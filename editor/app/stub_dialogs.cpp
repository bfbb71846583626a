// Stand-ins for the analog front end's dialog runners until it builds them:
// each reports that its dialog cannot be created, as a runner without its
// template does.
#include "app/app.h"
#include "app/dialogs.h"

namespace {

int notBuilt(HWND owner, const char *dialog)
{
    BLDDisplayMessage(owner, 4001, dialog, MB_ICONERROR);
    return -1;
}

} // namespace

int BLD_EditMultiMeterDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "MULTIMETERSELECTION"); }
int BLD_EditSignalGeneratoDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "EDITSIGNALGEN"); }
int BLD_AnalogOptionsDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "EDITZIROVOPTINS"); }
int BLD_AnalogAnalysesDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "LIMITEDANALYSIS"); }
int BLD_SelectEditModelDlgFunc(HWND owner, UINT, UINT, UINT, UINT) { return notBuilt(owner, "SELECTMODEL"); }
