// Start-up of the whole window layer: the core first, then the libraries
// built on it, so every standard class exists when plat_init returns.
#include "plat_objects.h"
#include "plat_start.h"

BOOL plat_init(PlatBackendKind kind)
{
    int started = plat_core_init(kind);
    if (started < 0) return FALSE;
    if (started > 0) {
        ctl_Start();
        clip_Start();
        pic_Start();
    }
    return TRUE;
}
