// Device geometry: the bounding rectangle and rotation pivot of a placed
// device, the drawing of one pin, and device label texts.
#pragma once

#include "model/winapi.h"

#include <cstdint>

struct ObjLibNode;
struct ObjListNode;

// Bounds of the device with its origin at (x, y); sets the rotation state for
// every device but a picture symbol. With labels, the label boxes are added.
void DetermineObjectsRect(ObjListNode *device, int x, int y, RECT *rect, bool labels);
// Sets the rotation state for unturned bounds and a rotation word (degrees in
// bits 0..8, 0x200 mirrored) and turns the bounds: the pivot is the centre of
// the turned bounds.
void TurnBounds(RECT *bounds, int rotation);
// Orders the rectangle's corners and widens the bounds to include it.
void UpdateRect(RECT *rect, RECT *bounds);
// Widens the bounds by a label box placed at the device's position.
void AddLabelRect(const ObjListNode *device, const RECT *box, RECT *bounds);
// Draws pin 1..64 of the device with the origin at (x, y).
void DrawPin(HDC dc, ObjListNode *device, int pin, int x, int y, int mode);
// Text with its bottom-left corner at (x, y) in the device font of the angle;
// with the bus flag and any colour but the background, in the Bus Numbers
// colour.
void DrawLabel(HDC dc, int x, int y, const char *text, int code, int angle, bool busNumber);

// Width of a text in the font selected into the context, or, while a
// metafile is recorded, in that font in a context of the circuit window.
int MeasureText(HDC dc, const LOGFONT &font, const char *text);
// A picture extent in the picture's mapping mode converted to pixels.
void ConvertToPixels(HDC dc, int mapMode, int *extent, int axis);
// Width and height of a picture symbol in pixels; false for no picture.
bool PictureSize(const ObjLibNode *lib, int mapMode, int *width, int *height);
// The mapping mode a metafile picture records (0 for a bitmap).
int PictureMapMode(const ObjLibNode *lib);
// The number of pins of a library device: entries 1.. before the first whose
// direction is 'n' (at most 64).
int LibPinCount(const ObjLibNode *lib);
