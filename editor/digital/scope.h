// Scope probes: one record per simulated scope device with its history of
// samples and its break mode, the scope model and the AND and OR breakpoints.
#pragma once

#include "nodestate/nodestate.h"
#include "model/winapi.h"

#include <cstddef>
#include <cstdint>

struct ObjListNode;

constexpr int kScopeHistory = 256;

// One scope record; entries 1..255 of the history form a ring.
struct ScopeListNode {
    RECT labelBox; // where the waveform window drew the name
    NodeState history[kScopeHistory];
    int16_t breakMode; // 0 none, 1 break on Low, 2 break on High
    ScopeListNode *next;
};

// Break modes.
enum : int16_t { bmNone = 0, bmLow = 1, bmHigh = 2 };

// Allocates a zero-filled scope record.
void *ScopeZeroAlloc(size_t size);

// The scope list and the breakpoints of the scopes' break modes.
struct ScopeState {
    ScopeListNode *ScopeListHead = nullptr; // sentinel of the circular list
    ScopeListNode *ScopeListYPtr = nullptr; // record of the next scope device this tick
    ScopeListNode *ScopeProbePtr = nullptr; // record of the Scope Probe tool; null when off
    int16_t ScopeStatesXInd = 1;            // history position of this tick, 1..255
    BOOL breakPointReached = FALSE;         // set or cleared by the scopes during a tick
    BOOL andBreak = TRUE;                   // breakpoints combine with AND (else OR)
    BOOL levelBreak = TRUE;                 // breakpoints trigger on a level (else an edge)
    // Allocator of the scope records (zero-filled); tests put in one that fails.
    void *(*ScopeRecordAlloc)(size_t size) = ScopeZeroAlloc;
};
extern ScopeState Scopes;
// Frees every record and puts the scope state back to its start values; the
// sentinel stays.
void ResetScopes();

// Allocates the sentinel once (start-up); true when it exists.
bool InitScopeList();
// Appends one record per qualifying scope device, in device-list order. When a
// record cannot be allocated the list is left empty and the failure reported.
void BuildScopeList();
// Frees every record; the sentinel stays.
void DisposeOfScopeList();
int32_t ScopeRecordCount();
// A new scope device placed on the sheet: its zeroed record linked after the
// head (or at the end, for the probes inside a placed macro) when it keeps
// one. 1 when linked, 0 when the device keeps none, -1 when the record could
// not be allocated.
int AddScopeRecord(ObjListNode *device, bool atEnd);
// Unlinks and frees the first (or the last) record.
void RemoveScopeRecord(bool atEnd);
// Clears the histories of every record; break modes stay.
void ClearScopeHistories();
// True when any scope record has a break mode.
bool BreakPointIsSet();
// True when a scope device of this kind has a record: not deleted, and at top
// level or, inside a macro, with word 10 set.
bool ScopeHasRecord(const ObjListNode *device);
