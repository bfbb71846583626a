// Signal generator dialogs: the waveform selection, the five waveform pages
// and the editing of the selected generator, which writes its netlist
// template from the page's values.
#pragma once

#include "model/winapi.h"

#include <cstdint>
#include <string>

struct ObjListNode;

// Waveform kinds (pin entry 3 of a generator); any other value: none yet.
enum SignalKind { skPulse = 1, skSine = 2, skFM = 3, skExponential = 4, skPieceWise = 5 };

// Pin entries of a generator that its two pins do not use.
enum SignalEntry {
    seKind = 3,      // SignalKind
    seUnit = 4,      // 'V' volts or 'A' amps
    seRiseShape = 5, // pulse symbol: end of the rise, -10..10
    seFallShape = 6, // pulse symbol: start of the fall, -10..10
    sePwlCount = 7,  // piece-wise linear: number of points plus 1
    sePhase = 8,     // AC phase in degrees
};

// Edits the first selected device, which must be a signal generator.
void EditSignalGen();

// Runners: 1 OK, 2 Cancel, 0 another waveform was chosen, -1 when the
// dialog cannot be made.
int BLD_EditSignalGeneratoDlgFunc(HWND owner, UINT message, UINT id, UINT lo, UINT hi);
int BLD_SineWaveDlgFunc(HWND owner, UINT message, UINT id, UINT lo, UINT hi);
int BLD_FMSineDlgFunc(HWND owner, UINT message, UINT id, UINT lo, UINT hi);
int BLD_PulseTriangleSawtoDlgFunc(HWND owner, UINT message, UINT id, UINT lo, UINT hi);
int BLD_ExponentDlgFunc(HWND owner, UINT message, UINT id, UINT lo, UINT hi);
int BLD_PieceWiseDlgFunc(HWND owner, UINT message, UINT id, UINT lo, UINT hi);

/* ---------------------------------------------------------------------------
 * The rules of the pages, apart from their windows
 * ------------------------------------------------------------------------- */

// Sets the 20 values to 0 and then to the defaults of a waveform's page.
void LoadSignalDefaults(int kind, float *values);
// The template a page writes for its values (piece-wise linear: the first
// points values); numbers in compact engineering notation.
std::string SignalTemplate(int kind, const float *values, int points = 8);
// The AC part of a template (" AC magnitude phase"): whether it has one with
// a magnitude that is not 0, with the magnitude and the phase (0 for those
// it lacks).
bool AcPart(const std::string &text, float *magnitude, int *phase);
// A template with its AC part (" AC magnitude phase") cut off and, for a
// magnitude that is not 0, written anew.
std::string WithAcSource(const std::string &text, float magnitude, int phase);
// The pulse symbol's shape from rise, width and fall (values 5, 7 and 6).
void PulseShape(const float *values, int16_t *rise, int16_t *fall);
// The points of a piece-wise linear waveform (times in values 2, 4, .. 16):
// their number, with the largest time; -1 with the 1-based point whose time
// breaks the order.
int PieceWisePoints(const float *values, int *badPoint, float *largest);
