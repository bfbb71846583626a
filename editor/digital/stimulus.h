// Stimulus sources, switch nets and the probe tool: the pass that writes the
// circuit's inputs each tick, contacts that join nets by renumbering, probing.
#pragma once

#include "model/winapi.h"

#include <cstdint>

struct ObjListNode;

extern ObjListNode *PushButtonPtr; // push button held down with the mouse; null when none
extern HCURSOR IDC_Probe, IDC_ProbeLo, IDC_ProbeHi; // probe cursors, loaded at start-up
extern int16_t toggleNodeNum; // node the probe tool forces at the end of the next tick
extern int16_t toggleState;   // the value forced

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
