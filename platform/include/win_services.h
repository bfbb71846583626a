// The second half of the layer's calls: kernel services, dialogs and
// controls, common dialogs, clipboard, metafiles, bitmaps and printing.
#pragma once

#include "win_kernel.h"
#include "win_dlg.h"
#include "win_clip.h"
#include "win_gdi2.h"
#include "win_cdlg.h"
