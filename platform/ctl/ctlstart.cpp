// Start of the controls and dialogs: the standard window classes exist as
// soon as the layer runs, and caches of a previous start are forgotten.
#include "ctl_int.h"
#include "plat_start.h"

void ctl_Start()
{
    ctl_Reset();
    dlg_Reset();
    // Answers queued for the message boxes of a previous start, and the boxes
    // it showed, are its own.
    plat_clear_message_boxes();
    plat_set_char_refused_report(ctl_CharRefused);
    ctl_RegisterClasses();
    ctl_StartViewer();
    ctl_StartTaskList();
}
