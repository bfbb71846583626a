// Device drawing: one library device with or without its placed instance,
// from its picture or its shape list with the control shapes that show state.
#pragma once

#include "model/winapi.h"
#include "schematic/sellist.h"

#include <cstdint>

struct ObjLibNode;
struct ObjListNode;

// Draws the device with its origin at (x, y) in the context's coordinates
// (world position less the scroll offsets); no context: the circuit window.
void DrawObj(HDC dc, ObjLibNode *lib, ObjListNode *device, int x, int y, int mode);
// Moves a contact device (switch, push button) to a position of its state
// word and draws the change in the circuit window: the device as it stood is
// erased first, since the shapes of its other position would stay drawn.
void DrawContactMove(ObjListNode *device, int16_t position);
// Modes 1 and 20: the rectangle in the Select pen; 22: erased; others nothing.
void DottedRect(HDC dc, int left, int top, int right, int bottom, int mode);
// A packed device-independent bitmap at (x, y): 1:1 in mode 0, else its box.
void Dibdim_OnPaint(HDC dc, const uint8_t *bitmap, int32_t size, int x, int y, int mode);

// The texts a placed device shows beside its body.
enum DeviceText { dtxPackage, dtxDesignation, dtxLabel };
// Whether the device shows one of its texts, by the options and its flags.
bool DeviceTextShown(const ObjListNode *d, int text);
// The name the device (or, without one, the library device) shows above
// its body; null when it shows none.
const char *ShownDeviceName(const ObjLibNode *lib, const ObjListNode *d);
