// Rotated drawing primitives: lines, shapes and texts of a device turned by
// 90, 180 or 270 degrees and mirrored about a pivot held in module state.
#pragma once

#include "model/winapi.h"

#include <cstdint>

// The pivot, in the coordinates being drawn; the angle (0, 90, 180, 270, any
// other value leaves points unchanged) and the mirror after rotating.
struct RotationState {
    int16_t RotationX = 0, RotationY = 0, RotationAngle = 0, Mirror = 0;
};
extern RotationState Rotation;

void RotateXY(int *x, int *y);
void RotateRect(RECT *rect);
void RotateRectPoints(int *x1, int *y1, int *x2, int *y2);
void MirrorX(int *x);
void MirrorXs(int *x1, int *x2);

void rLine(HDC dc, int x1, int y1, int x2, int y2);
void rRectangle(HDC dc, int left, int top, int right, int bottom);
void rRoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
void rEllipse(HDC dc, int left, int top, int right, int bottom);
void rArc(HDC dc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
// Draws at most kMaxPolygonPoints points; further points are left out.
constexpr int kMaxPolygonPoints = 10;
void rPolygon(HDC dc, const POINT *points, int count);
void rFloodFill(HDC dc, int x, int y, COLORREF boundary);
// Text at a rotated and mirrored anchor in the device font of the angle.
void rTextOut(HDC dc, int x, int y, const char *text, int length);
// The device font record for an angle (0 for any other angle).
const LOGFONT &DeviceFontFor(int angle);
