// Pin reading and writing shared by the logic models: raw, current and sampled
// values, the two hold rules, state words with their range check, and codes.
#pragma once

#include "digital/runstate.h"
#include "nodestate/nodestate.h"
#include "model/records.h"

#include <initializer_list>

// The value of a pin's node in a row of the table.
inline NodeState PinValue(int row, const ObjListNode *d, int pin)
{
    return NodeRing.NodeStates[row][PinNode(d, pin)];
}

// Raw value: the pin's node as it stands in this tick.
inline NodeState Raw(const ObjListNode *d, int pin)
{
    return PinValue(NodeRing.OldState, d, pin);
}

// Current value: false only for Low; Unknown and the Off states read High.
inline bool Cur(const ObjListNode *d, int pin)
{
    return Raw(d, pin) != Low;
}

// Current value one tick earlier.
inline bool PrevCur(const ObjListNode *d, int pin)
{
    return PinValue(NodeRing.PrevOldState, d, pin) != Low;
}

// Sampled value tests: exactly Low or exactly High one tick before this one.
inline bool SampledLow(const ObjListNode *d, int pin)
{
    return GetWithSetup(d, pin) == Low;
}
inline bool SampledHigh(const ObjListNode *d, int pin)
{
    return GetWithSetup(d, pin) == High;
}

inline NodeState Level(bool high)
{
    return high ? High : Low;
}

// Writes one output into the row this device writes.
inline void Out(const ObjListNode *d, int pin, NodeState value)
{
    int node = PinNode(d, pin);
    if (node != 0) NodeRing.NodeStates[NodeRing.NewState][node] = value;
}

inline void OutLevel(const ObjListNode *d, int pin, bool high)
{
    Out(d, pin, Level(high));
}

// Plain hold: what this device wrote to the pin in the previous tick.
inline NodeState Held(const ObjListNode *d, int pin)
{
    return PinValue(NodeRing.PrevNewState, d, pin);
}

// The first tick after a reset: every output is Unknown, no device has an
// output of its own yet, and what a model keeps in its state words is from
// before the reset.
inline bool FirstTickAfterReset()
{
    return DigitalRun.Tick == 0;
}

// Hold with Low start: the device's previous output, Low where it has none
// yet: in the first tick after a reset. A flip-flop, a register or a counter
// stage so keeps the state its last edge gave it, an Unknown stored from an
// input included. (Never the pin's entry in the row being written: that row
// holds what was written sixteen ticks before.)
inline NodeState HeldLow(const ObjListNode *d, int pin)
{
    NodeState held = Held(d, pin);
    return held == Unknown && FirstTickAfterReset() ? Low : held;
}

// Gives count outputs (pins first, first + step, ...) their held values with
// Low start; held[i] receives the value of output i, all read before any is
// written.
inline void TakeHeldLow(const ObjListNode *d, int first, int count, int step, NodeState *held)
{
    for (int i = 0; i < count; i++)
        held[i] = HeldLow(d, first + i * step);
    for (int i = 0; i < count; i++)
        Out(d, first + i * step, held[i]);
}

// A state word of the model, read as 0 when it is outside lo..hi (a value a
// circuit file or an older model left there).
inline int Word(const ObjListNode *d, int word, int lo, int hi)
{
    int v = d->pins[word];
    return v < lo || v > hi ? 0 : v;
}

inline void SetWord(ObjListNode *d, int word, int value)
{
    d->pins[word] = (int16_t)value;
}

// A stored NodeState in a state word; anything outside 0..4 reads Low.
inline NodeState StateWord(const ObjListNode *d, int word)
{
    return (NodeState)Word(d, word, Low, OffHigh);
}

// A stage a model keeps in a state word as a NodeState, held as an output is:
// Low in the first tick after a reset, else its stored value.
inline NodeState HeldLowWord(const ObjListNode *d, int word)
{
    return FirstTickAfterReset() ? Low : StateWord(d, word);
}

// A number from current values of pins given bit 0 first.
inline int CurCode(const ObjListNode *d, std::initializer_list<int> pins)
{
    int code = 0, bit = 0;
    for (int pin : pins)
        code |= (Cur(d, pin) ? 1 : 0) << bit++;
    return code;
}

// A number from sampled values of pins given bit 0 first; a bit is set only
// when its pin was exactly High.
inline int SampledCode(const ObjListNode *d, std::initializer_list<int> pins)
{
    int code = 0, bit = 0;
    for (int pin : pins)
        code |= (SampledHigh(d, pin) ? 1 : 0) << bit++;
    return code;
}
