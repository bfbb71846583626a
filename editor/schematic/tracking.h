// Mouse tracking: the small modal loops that follow the mouse between messages
// (taken off the queue, never dispatched) and the scroll of a drag at an edge.
#pragma once

#include "model/winapi.h"

// Event codes of WaitMoveOrClicks.
enum : int {
    evMoved = 0,       // the mouse only moved
    evClick = 1,       // a click, or a move with the left button held
    evDoubleClick = 2, // a second press followed at once, or a double-click message
    evKey = 3,         // a key other than Shift (also: no input can come any more)
};

// Takes the next message off the queue for a modal loop. Paint requests stay
// queued, so the windows paint once the loop is over. With wait it waits for
// one; false when none is there (no wait) or none can come any more (the
// program is quitting, or headless with nothing queued).
bool TrackMessage(MSG *msg, bool wait);

// The cursor in the window's logical coordinates (sheet mapping).
void GetMouse(HWND window, POINT *point);
// The mouse in the circuit window's logical coordinates; false while there
// is no circuit window.
bool MouseOnSheet(POINT *view);
// Whether the mouse is inside the circuit window's client area.
bool MouseInCircuitWindow();

// Removes a pending left-button-up, waiting for one at most 2000 ms.
void WaitLeftButtonUp();
// Waits under capture of the circuit window for the next event; the point is
// returned in logical coordinates. When no input can come it reports evKey.
void WaitMoveOrClicks(int *event, int *x, int *y);
// The same without waiting: takes what input is queued and returns at once
// (evMoved with the cursor when there is none). The loops that scroll at the
// window's edge use it so that the pointer still reaches them.
void PollMoveOrClicks(int *event, int *x, int *y);
// Waits under capture of the window until the mouse moves or the left button
// goes up; state 1 still held, 0 released (also when no input can come). The
// point is in client coordinates, or logical ones with convert.
void WaitMoveOrButtonUp(HWND window, int *state, int *x, int *y, bool convert);
// The same without waiting: takes what input is queued and returns at once
// (state 1 and the cursor, logical coordinates, when there is none).
void PollMoveOrButtonUp(HWND window, int *state, int *x, int *y);

// The drag test of a click at clickTime: waits ms, then removes up to five
// messages that arrived within that time, stopping at a second left press;
// true when one was a left-button-up.
bool ReleasedWithin(DWORD clickTime, int ms);
// Whether two message times lie at most the double-click time apart.
bool WithinDoubleClick(DWORD earlier, DWORD later);
// The scroll message and code for a drag point at the window's edges; the
// outputs are left alone for a point inside.
void DetermineScroll(POINT point, POINT topLeft, POINT bottomRight, UINT *message, int *code);
