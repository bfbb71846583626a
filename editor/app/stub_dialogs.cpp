// Stand-in for the multimeter dialog of the analog front end until it is
// built: it reports that its dialog cannot be created, as a runner without
// its template does.
#include "app/app.h"
#include "app/dialogs.h"

int BLD_EditMultiMeterDlgFunc(HWND owner, UINT, UINT, UINT, UINT)
{
    BLDDisplayMessage(owner, 4001, "MULTIMETERSELECTION", MB_ICONERROR);
    return -1;
}
