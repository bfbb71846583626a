// The clipboard, internal side: the desktop's clipboard as the real-window
// backend offers it.
#pragma once

#include <string>

void clip_DesktopTextOut(const char *text);
bool clip_DesktopTextIn(std::string *text);
