// The circuit window: its class, creation, painting, scrolling in world
// units, the zoom tool, the hand-over of clicks and commands, the save prompt.
#pragma once

#include "model/winapi.h"

#include <string>

struct FileReply;

// Registers the class "SchemtrxEdit"; true when registered.
bool CHILDWIN(HINSTANCE instance);
// Creates the circuit window in the frame's client area; IsMainWnd.
int InitChild(HINSTANCE instance);
LRESULT CHILDWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The next zoom in percent from a scale: in (true) or out.
int NextZoom(int scale, bool in);
// Before the circuit or the macro being defined is closed: asks whether to
// save its changes (a macro named by macroName is saved without asking) and
// saves on Yes, asking an untitled circuit's name first. IDYES, IDNO (also
// when there is nothing to save) or IDCANCEL (cancelled, or the save
// failed, which is reported).
int AskSaveChanges(HWND owner, const char *macroName);
// Saves the circuit under its name. A circuit file the save may not replace
// (read-only, an owner or group the new file cannot be given, a folder the
// user may not write) is not replaced: the user is told why and offered
// Save As. True when saved; false
// with *error the reason when the save failed, empty when the user stopped.
// A save that does not land gives the circuit back its name before (the
// name it had before a Save As chose this one), title and all.
bool SaveCircuitOfferingSaveAs(HWND owner, std::string *error, const FileReply &before);
