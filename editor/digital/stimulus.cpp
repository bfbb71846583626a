// Stimulus sources, switch nets and the probe tool: the pass that writes the
// circuit's inputs each tick, contacts that join nets by renumbering, probing.
#include "digital/stimulus.h"

#include "digital/logic.h"
#include "digital/pinio.h"
#include "schematic/hittest.h"
#include "model/devtypes.h"
#include "model/hooks.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/devdraw.h"
#include "schematic/nodenum.h"
#include "schematic/sheet.h"
#include "schematic/tracking.h"
#include "schematic/wiredraw.h"
#include "model/records.h"
#include "model/words.h"

StimulusState Stimulus;

namespace {

// Addresses of the data sequencer: 0..1024, the bytes of its block; a word
// outside them (a circuit file can hold anything) reads as 0.
constexpr int kLastSeqAddress = 1024;

int seqWord(const ObjListNode *d, int word)
{
    return Word(d, word, 0, kLastSeqAddress);
}

// Writes a source's output into the row the stimulus pass set as OldState.
void drive(const ObjListNode *d, int pin, NodeState value)
{
    int node = PinNode(d, pin);
    if (node != 0) NodeRing.NodeStates[NodeRing.OldState][node] = value;
}

// Bits 0.. of a number onto pins first, first + 1, ... (count of them).
void driveBits(const ObjListNode *d, int first, int count, int number)
{
    for (int i = 0; i < count; i++)
        drive(d, first + i, Level((number >> i) & 1));
}

// The pulser's Q and not-Q (pins 3 and 4).
void drivePulser(const ObjListNode *d, NodeState q)
{
    drive(d, 3, q);
    drive(d, 4, Inv[q]);
}

// The byte at a data sequencer's address (0 when it has no block).
int seqByte(const ObjListNode *d, int address)
{
    return d->memory ? d->memory[address] : 0;
}

// The next address of a data sequencer: past the last it starts again at the
// first.
int seqNext(const ObjListNode *d, int address)
{
    address++;
    return address > seqWord(d, 13) ? seqWord(d, 12) : address;
}

void redrawDevice(ObjListNode *d)
{
    if (d->level != -1 && Sheet.IsMainWnd)
        DrawObj(nullptr, d->lib, d, d->x - View.XOffset, d->y - View.YOffset, 0);
}

// Moves a contact by itself: nets apart, the new position, nets joined again.
void moveContact(ObjListNode *d, int position)
{
    RestoreNodeNumbers();
    d->pins[pwContact] = (int16_t)position;
    redrawDevice(d);
    AdjustNodeNumbersForSwitches();
}

// Contacts that move by themselves: the relay's switching countdown and the
// window device arriving at an end.
void movingContacts()
{
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
        if (d->type == dtRelay && d->pins[pwRelayCount] > 0) {
            if (--d->pins[pwRelayCount] == 0) moveContact(d, d->pins[pwRelayTarget]);
        } else if (d->type == dtWindow) {
            SimWindow(d);
            if (d->pins[11] != 0 && d->pins[13] != 0) {
                d->pins[13] = 0;
                RestoreNodeNumbers();
                AdjustNodeNumbersForSwitches();
            }
        }
    }
}

// One source's output for this tick.
void source(ObjListNode *d)
{
    switch (d->type) {
    case dtPulser: DoPulser(d); break;
    case dtLogicSwitch: drive(d, 1, Level(Word(d, pwContact, 0, 1))); break;
    case dtHexKeypad: driveBits(d, 1, 4, d->pins[pwKeypadValue]); break;
    case dtSupply: drive(d, 1, High); break;
    case dtGround: drive(d, 1, Low); break;
    case dtKeyboard:
        driveBits(d, 1, 7, d->pins[pwKeyChar]);
        drive(d, 8, Level(Word(d, pwKeyWaiting, 0, 1)));
        d->pins[pwKeyWaiting] = 0;
        break;
    case dtSequencer: DoDataSeq(d); break;
    case dtElevator:
        for (int k = 0; k < 4; k++) {
            int16_t &calls = d->pins[15 + k];
            drive(d, 1 + k, Level(calls > 0));
            if (calls > 0) calls--;
        }
        break;
    case dtButtonOpen: CheckPushButton(d, 0); break;
    case dtButtonClosed: CheckPushButton(d, 1); break;
    default: break;
    }
}

// The wire's end pins on devices take a node.
void renumberWireEnds(WireListNode *w, int16_t node)
{
    if (w->startDev && w->startPin >= 1 && w->startPin < kPins)
        w->startDev->pins[w->startPin] = node;
    if (w->endDev && w->endPin >= 1 && w->endPin < kPins) w->endDev->pins[w->endPin] = node;
}

// Gives every wire of net t (and the device pins at its ends) the node c,
// remembering each wire's own node.
void joinNets(int16_t c, int16_t t)
{
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        if (w->node != t) continue;
        if (w->savedNode == 0) w->savedNode = t;
        w->node = c;
        renumberWireEnds(w, c);
    }
}

} // namespace

int DelayWord(const ObjListNode *d)
{
    return d->delay < 0 ? 0 : d->delay > 13 ? 13 : d->delay;
}

/* ---------------------------------------------------------------------------
 * Stimulus pass
 * ------------------------------------------------------------------------- */

void UpdateStimulus()
{
    movingContacts();
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
        if (!TypeHas(d->type, tfDrivesNodes)) continue;
        NodeRing.OldState = RingRow(NodeRing.NodeStatesInd + DelayWord(d) - 1);
        NodeRing.PrevOldState = RingRow(NodeRing.NodeStatesInd - 2);
        source(d);
    }
}

/* ---------------------------------------------------------------------------
 * Pulser
 * ------------------------------------------------------------------------- */

// The pulser's words are pwPulserInverted .. pwPulserTrigger.
void DoPulser(ObjListNode *d)
{
    int16_t &count = d->pins[pwPulserCount];
    if (d->pins[pwPulserTrigger] == 1) {
        // The countdown rests at -1 once a pulse is over, so it never wraps
        // round into a pulse nobody triggered.
        if (count >= 0) count--;
        if (count < -1) count = -1;
        NodeState pulse = Level(d->pins[pwPulserInverted] == 0);
        drivePulser(d, count < 0 ? Inv[pulse] : pulse);
        return;
    }
    count--;
    if (count > 0) {
        drive(d, 3, PinValue(NodeRing.PrevOldState, d, 3));
        drive(d, 4, PinValue(NodeRing.PrevOldState, d, 4));
        return;
    }
    NodeState start = Level(d->pins[pwPulserInverted] != 0);
    if (d->pins[pwPulserPhase] == pwPulserHigh) {
        d->pins[pwPulserPhase] = pwPulserLow;
        count = d->pins[pwPulserLow];
        drivePulser(d, start);
    } else {
        d->pins[pwPulserPhase] = pwPulserHigh;
        count = d->pins[pwPulserHigh];
        drivePulser(d, Inv[start]);
    }
}

void SimPulser(ObjListNode *d)
{
    if (d->pins[pwPulserTrigger] == 1 && (SetClocked(d, 1) || SetHLClocked(d, 2)))
        d->pins[pwPulserCount] = d->pins[pwPulserHigh];
}

/* ---------------------------------------------------------------------------
 * Data sequencer
 * ------------------------------------------------------------------------- */

// Words: 11 address, 12 first, 13 last, 14 rate, 15 countdown, 16 clock mode
// (1 external).
void DoDataSeq(ObjListNode *d)
{
    int address = seqWord(d, 11);
    if (d->pins[16] == 0) {
        d->pins[15]--;
        if (d->pins[15] <= 0) {
            d->pins[15] = d->pins[14];
            address = seqNext(d, address);
        }
    }
    d->pins[11] = (int16_t)address;
    int byte = seqByte(d, address);
    for (int bit = 0; bit < 8; bit++)
        drive(d, 8 - bit, Level((byte >> bit) & 1));
}

void SimDataSeq(ObjListNode *d)
{
    if (d->pins[16] != 1 || !(SetClocked(d, 9) || SetHLClocked(d, 10))) return;
    d->pins[15] = d->pins[14];
    int address = seqNext(d, seqWord(d, 11));
    d->pins[11] = (int16_t)address;
    StoreData(d, 8, 1, seqByte(d, address));
}

void StartDataSeq(ObjListNode *d)
{
    for (int pass = 0; pass < 2; pass++) {
        d->pins[15] = (int16_t)(d->pins[14] + 1);
        d->pins[11] = (int16_t)seqWord(d, 12);
        if (pass == 0) DoDataSeq(d);
    }
}

/* ---------------------------------------------------------------------------
 * Push buttons
 * ------------------------------------------------------------------------- */

void CheckPushButton(ObjListNode *d, int rest)
{
    if (d != Stimulus.PushButtonPtr || d->level == -1 || d->pins[pwContact] == rest) return;
    POINT mouse;
    if (!Sheet.ClearPushButton && MouseOnSheet(&mouse) && ShapeRectAtXY(mouse, d)) return;
    DrawContactMove(d, (int16_t)rest);
    Sheet.ClearPushButton = 0;
    Stimulus.PushButtonPtr = nullptr;
    RestoreNodeNumbers();
    AdjustNodeNumbersForSwitches();
}

/* ---------------------------------------------------------------------------
 * Switch nets
 * ------------------------------------------------------------------------- */

bool ContactClosed(const ObjListNode *d, int *c, int *t)
{
    int position = d->pins[pwContact];
    switch (d->type) {
    case dtSwitch1:
    case dtRelay:
    case dtWindow:
        *c = 1;
        *t = position == 1 ? 2 : 3;
        return true;
    case dtSwitch2:
    case dtButtonOpen:
    case dtButtonClosed:
        *c = 1;
        *t = 2;
        return position == 1;
    case dtRotary:
        // A negative position (only a damaged file holds one) is open.
        if (position <= 0) return false;
        *c = position % 4 + 5;
        *t = position <= 4 ? 1 : position <= 8 ? 2 : position <= 12 ? 3 : 4;
        return true;
    default: return false;
    }
}

void AdjustNodeNumbersForSwitches()
{
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
        int c, t;
        if (!ContactClosed(d, &c, &t)) continue;
        Sheet.nodesSwitched = 1;
        int16_t nodeC = d->pins[c], nodeT = d->pins[t];
        if (nodeC > 0 && nodeT > 0 && nodeC != nodeT) joinNets(nodeC, nodeT);
    }
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        SetFlag(&d->flags, ifRedraw);
    if (Settings.Trace) {
        ForceNodeState(Sheet.GndNode, Low);
        ForceNodeState(Sheet.VccNode, High);
        if (Sheet.IsMainWnd) {
            HDC dc;
            GetaDC(Sheet.MainWnd, &dc);
            DrawAllWires(dc);
            ReleaseDC(Sheet.MainWnd, dc);
        }
    }
}

void RestoreNodeNumbers()
{
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        if (w->savedNode == 0) continue;
        w->node = w->savedNode;
        renumberWireEnds(w, w->savedNode);
        w->savedNode = 0;
    }
}

/* ---------------------------------------------------------------------------
 * Probe tool
 * ------------------------------------------------------------------------- */

namespace {

// The node under the mouse; 0 when there is none.
int16_t nodeUnderMouse()
{
    POINT mouse;
    return MouseOnSheet(&mouse) ? NodeAtXY(mouse) : 0;
}

} // namespace

void ToggleNodeState()
{
    int16_t node = nodeUnderMouse();
    if (node == 0 || node > kMaxNode) {
        MessageBeep(0);
        return;
    }
    NodeState value;
    HCURSOR cursor;
    NodeState now = NodeRing.NodeStates[NodeRing.NewState][node];
    if (View.shiftClick) {
        value = Unknown;
        cursor = Stimulus.IDC_Probe;
    } else if (now == High || now == OffHigh) {
        value = Low;
        cursor = Stimulus.IDC_ProbeLo;
    } else {
        value = High;
        cursor = Stimulus.IDC_ProbeHi;
    }
    NodeRing.NodeStates[NodeRing.NewState][node] = value;
    Stimulus.toggleNodeNum = node;
    Stimulus.toggleState = value;
    if (Settings.Trace) DrawNodeWires(node, 2);
    SetCursor(cursor);
}

int16_t ProbeNodeState()
{
    POINT mouse;
    if (!Sheet.IsMainWnd || Settings.fAnalogMode || !MouseInCircuitWindow() ||
        !MouseOnSheet(&mouse))
        return 2;
    return ProbeNodeStateAt(mouse);
}

int16_t ProbeNodeStateAt(POINT view)
{
    if (!Sheet.IsMainWnd || Settings.fAnalogMode) return 2;
    Drawing.hMainCursor = Stimulus.IDC_Probe;
    int16_t node = NodeAtXY(view);
    if (node <= 0 || node > kMaxNode) return 2;
    int16_t result = 2;
    switch (NodeRing.NodeStates[NodeRing.OldState][node]) {
    case Low:
    case OffLow:
        result = 0;
        Drawing.hMainCursor = Stimulus.IDC_ProbeLo;
        break;
    case High:
    case OffHigh:
        result = 1;
        Drawing.hMainCursor = Stimulus.IDC_ProbeHi;
        break;
    default: break;
    }
    if (Drawing.hMainCursor != Stimulus.IDC_Probe) SetCursor(Drawing.hMainCursor);
    return result;
}
