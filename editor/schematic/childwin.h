// The circuit window: its class, creation, painting, scrolling in world
// units, the zoom tool, and the hand-over of clicks and menu commands.
#pragma once

#include "model/winapi.h"

// Registers the class "SchemtrxEdit"; true when registered.
bool CHILDWIN(HINSTANCE instance);
// Creates the circuit window in the frame's client area; IsMainWnd.
int InitChild(HINSTANCE instance);
LRESULT CHILDWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The next zoom in percent from a scale: in (true) or out.
int NextZoom(int scale, bool in);
