// The layer's calls above its core, one header per library: kernel services,
// dialogs and controls, clipboard, pictures and printing, common dialogs.
#pragma once

#include "win_kernel.h"
#include "win_dlg.h"
#include "win_clip.h"
#include "win_picture.h"
#include "win_cdlg.h"
