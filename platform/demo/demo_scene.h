// Demonstration scene of the window layer: a frame with a menu bar and a
// child window with scroll bars showing every pen style and text direction.
#pragma once

#include "windows.h"

// Loads the demo's resources and creates its windows; returns the frame or
// null (with a message on stderr) when the resources cannot be read.
HWND demo_create(const char *resourceFile);
// Accelerator table of the demo frame.
HACCEL demo_accelerators();
