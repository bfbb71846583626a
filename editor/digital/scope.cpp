// Scope probes: one record per simulated scope device with its history of
// samples and its break mode, the scope model and the AND and OR breakpoints.
#include "digital/scope.h"

#include "digital/logic.h"
#include "digital/pinio.h"
#include "digital/stimulus.h"
#include "model/devdata.h"
#include "model/hooks.h"
#include "model/message.h"
#include "model/records.h"
#include "model/shared.h"
#include "schematic/sheet.h"

#include <cstdlib>
#include <cstring>

// The records form a circular list behind a head that holds no samples. ScopeListYPtr is the
// walk's current record, and ScopeStatesXInd the history position that the scopes write in a tick.
ScopeState Scopes;

namespace {

void checkScopeProbeItem()
{
    HWND frame = ModelFrameWindow();
    HMENU menu = frame ? GetMenu(frame) : nullptr;
    if (menu) CheckMenuItem(menu, cmdScopeProbe, Scopes.ScopeProbePtr ? MF_CHECKED : MF_UNCHECKED);
}

// The previous history position: 0 stands for 255.
int previousPosition(int position)
{
    // Positions run from 1 to 255 and entry 0 is not part of the ring: 7 gives 6, and 1 wraps to
    // 255.
    return position <= 1 ? kScopeHistory - 1 : position - 1;
}

// Whether a sample meets a record's break condition; with AND combination an
// edge is a change between exactly High and exactly Low, with OR any arrival
// at the level.
bool breakMet(int mode, NodeState now, NodeState before)
{
    NodeState level = mode == bmLow ? Low : High;
    NodeState other = mode == bmLow ? High : Low;
    if (now != level) return false;
    // With a level break the present value alone decides, so the condition stays met for as long
    // as the level lasts.
    if (Scopes.levelBreak) return true;
    // For a High break, Unknown followed by High is met with OR but not with AND, which wants Low
    // before it. High followed by High is met with neither.
    return Scopes.andBreak ? before == other : before != level;
}

} // namespace

void *ScopeZeroAlloc(size_t size)
{
    return std::calloc(1, size);
}

// The records are freed before the state is replaced, while the head can still reach them. The
// head itself is carried over, since the fresh state would otherwise lose its only pointer.
void ResetScopes()
{
    DisposeOfScopeList();
    ScopeListNode *head = Scopes.ScopeListHead;
    Scopes = ScopeState{};
    Scopes.ScopeListHead = head;
}

bool InitScopeList()
{
    if (!Scopes.ScopeListHead) {
        Scopes.ScopeListHead = (ScopeListNode *)std::calloc(1, sizeof(ScopeListNode));
        // An empty list is a head linked to itself, which lets the walks stop on reaching the head
        // without testing for null.
        if (Scopes.ScopeListHead) Scopes.ScopeListHead->next = Scopes.ScopeListHead;
    }
    return Scopes.ScopeListHead != nullptr;
}

bool ScopeHasRecord(const ObjListNode *d)
{
    return d->type == dtScope && !(d->flags & ifDeleted) && (d->level != -1 || d->pins[10] != 0);
}

// Appends records in the order of the object list, because SimOScope matches devices to records by
// position alone. Records already present stay in front, so a list that is to match the circuit
// must be emptied first.
void BuildScopeList()
{
    Scopes.ScopeProbePtr = nullptr;
    if (!InitScopeList()) return;
    ScopeListNode *last = Scopes.ScopeListHead;
    while (last->next != Scopes.ScopeListHead)
        last = last->next;
    // Marks the end of the list as it was found, so that a failed allocation can drop the new
    // records and keep the older ones.
    ScopeListNode *const before = last;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
        if (!ScopeHasRecord(d)) continue;
        // Records are released with std::free, so whatever function is set here must return memory
        // that std::free accepts.
        auto *rec = (ScopeListNode *)Scopes.ScopeRecordAlloc(sizeof(ScopeListNode));
        if (!rec) {
            // Every scope device needs its record for the tick's walk, so a
            // list that cannot hold them all holds none of the new ones.
            while (before->next != Scopes.ScopeListHead) {
                ScopeListNode *gone = before->next;
                before->next = gone->next;
                std::free(gone);
            }
            // The probe's record may be among those just freed.
            Scopes.ScopeProbePtr = nullptr;
            ShowWarning("Unable to record the scope probes", "OUT OF MEMORY");
            break;
        }
        std::memset(rec, 0, sizeof *rec);
        // The match is exact, including case; if several scopes carry this label, the last one in
        // the object list wins.
        if (std::strcmp(GetDeviceLabel(d), "Probe") == 0) Scopes.ScopeProbePtr = rec;
        rec->next = Scopes.ScopeListHead;
        last->next = rec;
        last = rec;
    }
    checkScopeProbeItem();
}

void DisposeOfScopeList()
{
    if (!Scopes.ScopeListHead) return;
    ScopeListNode *rec = Scopes.ScopeListHead->next;
    while (rec != Scopes.ScopeListHead) {
        ScopeListNode *next = rec->next;
        std::free(rec);
        rec = next;
    }
    Scopes.ScopeListHead->next = Scopes.ScopeListHead;
}

// Returns 1 when a record was added, 0 when the device needs none and -1 when memory ran out.
// Without atEnd the record goes directly behind the head and becomes the first.
int AddScopeRecord(ObjListNode *device, bool atEnd)
{
    if (!ScopeHasRecord(device)) return 0;
    if (!InitScopeList()) return -1;
    auto *rec = (ScopeListNode *)Scopes.ScopeRecordAlloc(sizeof(ScopeListNode));
    if (!rec) return -1;
    std::memset(rec, 0, sizeof *rec);
    ScopeListNode *after = Scopes.ScopeListHead;
    while (atEnd && after->next != Scopes.ScopeListHead)
        after = after->next;
    rec->next = after->next;
    after->next = rec;
    return 1;
}

// Takes off the last record with atEnd, otherwise the first, and so undoes an AddScopeRecord made
// with the same argument.
void RemoveScopeRecord(bool atEnd)
{
    // An empty list must stop here, as the code below would otherwise unlink and free the head.
    if (!Scopes.ScopeListHead || Scopes.ScopeListHead->next == Scopes.ScopeListHead) return;
    ScopeListNode *before = Scopes.ScopeListHead;
    while (atEnd && before->next->next != Scopes.ScopeListHead)
        before = before->next;
    ScopeListNode *gone = before->next;
    if (gone == Scopes.ScopeProbePtr) Scopes.ScopeProbePtr = nullptr;
    before->next = gone->next;
    std::free(gone);
}

int32_t ScopeRecordCount()
{
    int32_t count = 0;
    if (Scopes.ScopeListHead)
        for (ScopeListNode *rec = Scopes.ScopeListHead->next; rec != Scopes.ScopeListHead;
             rec = rec->next)
            count++;
    return count;
}

void ClearScopeHistories()
{
    if (!Scopes.ScopeListHead) return;
    for (ScopeListNode *rec = Scopes.ScopeListHead->next; rec != Scopes.ScopeListHead;
         rec = rec->next)
        std::memset(rec->history, 0, sizeof rec->history);
}

bool BreakPointIsSet()
{
    if (!Scopes.ScopeListHead) return false;
    for (ScopeListNode *rec = Scopes.ScopeListHead->next; rec != Scopes.ScopeListHead;
         rec = rec->next)
        if (rec->breakMode != bmNone) return true;
    return false;
}

// Relies on being called in record order, with ScopeListYPtr at this device's record; the device
// itself is not checked against it.
void SimOScope(ObjListNode *d)
{
    ScopeListNode *rec = Scopes.ScopeListYPtr;
    // No record for this device (the list could not be built): nothing to
    // write into, and the walk stays where it is.
    if (!rec || rec == Scopes.ScopeListHead) return;
    NodeState b;
    // The probe's record takes its sample from the probe tool instead of pin 1, and stores Unknown
    // while another tool is active.
    if (rec == Scopes.ScopeProbePtr)
        b = Sheet.ActiveTool == toolProbe ? ProbeNodeState() : Unknown;
    else
        b = Raw(d, 1);
    // An index outside 1 to 255 falls back to 1, which keeps the write inside the history and off
    // entry 0.
    int x = Scopes.ScopeStatesXInd >= 1 && Scopes.ScopeStatesXInd < kScopeHistory
                ? Scopes.ScopeStatesXInd
                : 1;
    rec->history[x] = b;
    NodeState c = rec->history[previousPosition(x)];
    if (rec->breakMode == bmLow || rec->breakMode == bmHigh) {
        bool met = breakMet(rec->breakMode, b, c);
        // With AND one unmet scope clears the flag, so it has to be 1 before the walk begins; with
        // OR one met scope sets it. Scopes without a break mode have no say.
        if (Scopes.andBreak && !met) Scopes.breakPointReached = 0;
        if (!Scopes.andBreak && met) Scopes.breakPointReached = 1;
    }
    // The step is taken for scopes without a break mode too, or the next device would overwrite
    // this record.
    Scopes.ScopeListYPtr = rec->next;
}
