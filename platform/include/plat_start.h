// Start of the layer's libraries above its core, called by plat_init in this
// order: each forgets what a previous start left behind (its handles are gone).
#pragma once

// Controls and dialogs: caches cleared, the standard window classes made.
void ctl_Start();
// The clipboard emptied of the previous start's data.
void clip_Start();
// Pictures and printing: print jobs and palettes of the previous start gone.
void pic_Start();
