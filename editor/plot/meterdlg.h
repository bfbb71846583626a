// Multimeters: the dialog that makes a meter a voltmeter or an ammeter with
// its measure mode and resistance, and the readings the meters show from
// the results on show.
#pragma once

#include "model/winapi.h"

#include <string>

struct ObjListNode;

// Pin words of a multimeter.
enum MeterWord {
    mwReading = 10,   // words 10 to 17: the eight characters of the reading
    mwMode = 20,      // 0 operating point, 1 DC, 2 AC
    mwResultKind = 21 // the netlist prefix the loaded results were made with
};

int BLD_EditMultiMeterDlgFunc(HWND owner, UINT message, UINT id, UINT lo, UINT hi);

// Refreshes the reading of the multimeter given, or of every one for null;
// with record set the meters first note their kind as the results' kind.
// A meter reads only while the results are of the circuit as it is (the
// application's word on it); otherwise its reading is blank.
void UpdateMultiMeters(ObjListNode *device, int record);
// The frame's message that an edit of the circuit is done: the analog
// results' standing is worked out again (ResultsAfterAnEdit).
constexpr UINT kCircuitEdited = WM_USER + 25;
// After an edit of the circuit (IndicateEdit, which comes before the edit
// itself is made): the results' standing is to be worked out afresh, and the
// frame is sent kCircuitEdited once, to come when the edit is done; nothing
// is read from the circuit meanwhile.
void MetersAfterAChange();
// The reading of a meter from the plot of window index: the value with its
// unit, or "" when the results have no such vector.
std::string MeterReading(const ObjListNode *meter, int index);
