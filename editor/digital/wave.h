// Waveform window: every scope probe's history as a trace scrolling one
// column per tick, with names, break boxes, grid and tick numbers.
#pragma once

#include "model/winapi.h"

#include <cstdint>

struct ScopeListNode;

// The waveform window and its measures.
struct WaveState {
    HWND WaveWindow = nullptr; // the waveform window; null while it is closed
    RECT WaveWindowRect{};     // its last place on the screen; empty until first placed
    int16_t waveWidth = 8;     // width of one tick column in pixels
    int16_t waveHeight = 11;   // height unit of a trace
    int16_t CCWidth = 7;       // widest character of the trace names' font
    int16_t CCHeight = 11;     // ascent of the trace names' font
    // The brush the window class paints its background with, made from the
    // Wave Bkgnd colour when the window is made.
    HBRUSH waveBrush = nullptr;
};
extern WaveState Wave;

// Measures the names' font (CCWidth, CCHeight, waveHeight) and sets the
// column width; start-up, before the window is first made.
void MeasureWaveFont();
// Registers the window class "WaveWindow"; true when registered.
bool WaveWindowInit(HINSTANCE instance);
// Creates and shows the waveform window; 1 on success, else 0.
int16_t WaveWindowMake(HINSTANCE instance);
LRESULT CALLBACK WAVEWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Draws the newest samples of every trace; called once per tick while the
// window is open, with the tick's Tick.
void DoWaveDisplay(int tick, HWND window);
// Draws the whole content of the window into a context (painting, export,
// copy, print), with the window's client area as geometry.
void DoCompleteWaveDisplay(HDC dc);
// Rebuilds the scope list (histories and break modes restart) and, while the
// window is open, clears it and draws the names.
void UpdateWaveWindow();
// Draws the names, break boxes and level marks; stores each label box.
void LabelWaveWindow(HDC dc);
RECT BreakControlRect(const ScopeListNode *record);
void DrawBreakRect(HDC dc, const RECT *rect, int mode);
// A left click in the window, client coordinates.
void WaveWindowClick(POINT point);
// Drags the name of trace n (from 1) to a new place among the traces.
void DragWaveRect(HDC dc, int n, RECT label);
