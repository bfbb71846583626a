// Stimulus sources, switch nets and the probe tool: the pass that writes the
// circuit's inputs each tick, contacts that join nets by renumbering, probing.
#pragma once

#include "model/winapi.h"

#include <cstdint>

struct ObjListNode;

// The push button held down and the probe tool.
struct StimulusState {
    ObjListNode *PushButtonPtr = nullptr; // push button held down with the mouse; null when none
    HCURSOR IDC_Probe = nullptr;          // probe cursors, loaded at start-up
    HCURSOR IDC_ProbeLo = nullptr;
    HCURSOR IDC_ProbeHi = nullptr;
    int16_t toggleNodeNum = 0; // node the probe tool forces at the end of the next tick
    int16_t toggleState = 0;   // the value forced
};
extern StimulusState Stimulus;

// The stimulus pass, once per tick before the models.
void UpdateStimulus();
// One tick of a pulser's output (its one-shot trigger is a model, logic.h).
void DoPulser(ObjListNode *device);
// One tick of the data sequencer's internal clock and output, and its start
// at a reset (its external clock is a model, logic.h).
void DoDataSeq(ObjListNode *device);
void StartDataSeq(ObjListNode *device);
// Releases a held push button whose rest value is rest.
void CheckPushButton(ObjListNode *device, int rest);
// Joins the nets of all closed contacts; gives every joined wire its own node
// back.
void AdjustNodeNumbersForSwitches();
void RestoreNodeNumbers();
// A probe click: forces the node under the mouse.
void ToggleNodeState();
// The class of the node under the mouse (0 low, 1 high, 2 none or unknown),
// with the probe cursor to match.
int16_t ProbeNodeState();
// The same for a view point of the circuit window.
int16_t ProbeNodeStateAt(POINT view);
// True when a contact device of this type and position joins its nets; c and
// t receive the pins of the common and the joined contact.
bool ContactClosed(const ObjListNode *device, int *c, int *t);
// The delay word of a device, kept to 0..13.
int DelayWord(const ObjListNode *device);
