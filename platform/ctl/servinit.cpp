// Start-up of the dialog, control and picture half of the layer: the
// standard window classes exist as soon as the layer runs, and caches of a
// previous start (whose handles are gone) are forgotten.
#include "ctl_int.h"
#include "plat_internal.h"

void clip_Reset();
void gdi2_Reset();

void plat_services_init()
{
    ctl_Reset();
    dlg_Reset();
    clip_Reset();
    gdi2_Reset();
    ctl_RegisterClasses();
}
