// The circuit's extent as the user sees it: its devices, wires and free texts
// together with the texts drawn around them (device names, device texts and
// node numbers), for fitting the view, pictures and printed pages.
#pragma once

// The bounding box, in sheet units with a margin of 5 (never left of or
// above the sheet's origin), of the whole circuit or of its selection.
void CircuitExtent(bool selectedOnly, int *left, int *top, int *right, int *bottom);
