// Node numbering: every net of the circuit gets a number, written into its
// wires and into the pin entries of the devices on it.
#include "schematic/nodenum.h"

#include "nodestate/nodestate.h"
#include "model/devdata.h"
#include "model/devtypes.h"
#include "model/message.h"
#include "model/records.h"
#include "model/resids.h"
#include "schematic/undo.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kNameListLimit = 1024; // a name list holds at most 1023 characters
constexpr int kPowerNameLimit = 30;  // longer supply names are not joined by name
constexpr int kEndOfPins = -99;

bool isPower(int type)
{
    return type == dtSupply || type == dtGround;
}
bool isConnector(int type)
{
    return TypeHas(type, tfMacroPin);
}
bool pinDirection(char d)
{
    return d == 'l' || d == 'r' || d == 'u' || d == 'd';
}

// The name a supply or ground device joins by; empty for none.
std::string powerName(const ObjListNode *d)
{
    if (!d->s.data || d->s.busOffset == 0) return {};
    return DeviceString(d->s, d->s.busOffset);
}

std::string connectorName(const ObjListNode *d)
{
    std::string name;
    for (int i = 10; i <= 17; i++) {
        char c = static_cast<char>(d->pins[i] & 0xFF);
        if (!c) break;
        name += c;
    }
    return name;
}

// The copy of a macro body a device belongs to. The parts of the circuit
// itself are all in one; an inner part of a placed macro is told apart by its
// copy's macro number and by the body it was read in, which tells apart the
// copies of a macro nested in another. Connectors join by name only within
// one of these, so that copies of a macro do not short each other.
struct Scope {
    int16_t macro = 0;
    int32_t body = 0;
    bool operator==(const Scope &) const = default;
};

Scope scopeOf(const ObjListNode *d)
{
    if (d->level != -1) return {};
    return {d->macroNumber, d->body};
}

// A name that joins nets, with the body it joins them in (supply and ground
// names join across the whole circuit and keep the circuit's own).
struct Named {
    Scope scope;
    std::string name;
};

// The names of a run in order of first appearance. Each body's names keep to
// the limit of one name list, each name counted with its separator.
struct NameList {
    std::vector<Named> names;
    std::vector<std::pair<Scope, size_t>> lengths;

    void add(const Scope &scope, const std::string &name)
    {
        if (name.empty()) return;
        for (const Named &n : names)
            if (n.scope == scope && n.name == name) return;
        auto used = std::find_if(lengths.begin(), lengths.end(),
                                 [&](const auto &l) { return l.first == scope; });
        if (used == lengths.end()) used = lengths.insert(used, {scope, 0});
        if (used->second + name.size() + 1 >= kNameListLimit) return;
        used->second += name.size() + 1;
        names.push_back({scope, name});
    }
};

/* ---- Flood fill ---------------------------------------------------------- */

struct Fill {
    WireListNode *wire;
    int16_t arrivalBus;
};

bool joins(const WireListNode *w, const ObjListNode *device, int16_t pin)
{
    return (w->startDev == device && w->startPin == pin) ||
           (w->endDev == device && w->endPin == pin);
}

void onPin(ObjListNode *device, int16_t pin, std::vector<Fill> &work)
{
    if (pin >= 1 && pin < kPins) device->pins[pin] = static_cast<int16_t>(Sheet.NextNodeNumber);
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
        if (w->node == 0 && joins(w, device, pin)) work.push_back({w, 0});
}

// Taps with that line number on bus wires of that number, from the scan start.
void busTaps(WireListNode *scanStart, int16_t bus, int16_t line, std::vector<Fill> &work)
{
    for (WireListNode *w = scanStart; w != Circuit.WireListHead; w = w->next) {
        if (w->node != 0) continue;
        const WireListNode *s = w->startWire, *e = w->endWire;
        bool atStart =
            s && (s->flags & ifBusOrDigital) && s->startPin == bus && w->startPin == line;
        bool atEnd = e && (e->flags & ifBusOrDigital) && e->startPin == bus && w->endPin == line;
        if (atStart || atEnd) work.push_back({w, bus});
    }
}

void onWire(WireListNode *other, int16_t line, int16_t arrivalBus, WireListNode *scanStart,
            std::vector<Fill> &work)
{
    if (!(other->flags & ifBusOrDigital))
        work.push_back({other, 0});
    else if (other->startPin != arrivalBus)
        busTaps(scanStart, other->startPin, line, work);
}

// Gives the wire and everything joined to it the number NextNodeNumber. The
// work list stands in for recursion, so a long net cannot exhaust the stack.
void ConnectWire(WireListNode *scanStart, WireListNode *wire, int16_t arrivalBus)
{
    if (Sheet.NextNodeNumber > kMaxNode) {
        Sheet.tooLarge = true;
        return;
    }
    std::vector<Fill> work{{wire, arrivalBus}};
    while (!work.empty()) {
        Fill f = work.back();
        work.pop_back();
        WireListNode *w = f.wire;
        if (w->node != 0) continue;
        w->node = static_cast<int16_t>(Sheet.NextNodeNumber);
        if (w->startDev) onPin(w->startDev, w->startPin, work);
        if (w->endDev) onPin(w->endDev, w->endPin, work);
        if (w->startWire) onWire(w->startWire, w->startPin, f.arrivalBus, scanStart, work);
        if (w->endWire) onWire(w->endWire, w->endPin, f.arrivalBus, scanStart, work);
        for (WireListNode *t = Circuit.WireListHead->next; t != Circuit.WireListHead; t = t->next)
            if (t->node == 0 && (t->startWire == w || t->endWire == w)) work.push_back({t, 0});
    }
}

/* ---- Passes -------------------------------------------------------------- */

void devicePass(NameList &powerNames, NameList &connectorNames)
{
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
        if (d->type == dtSymbol && d->lib && IsMacroOrigin(d->lib->origin))
            d->lib->analogKind = UserDeviceType(d);
        if (isPower(d->type)) {
            std::string name = powerName(d);
            if (name.size() <= kPowerNameLimit && name.find(' ') == std::string::npos)
                powerNames.add({}, name);
        }
        if (isConnector(d->type)) {
            std::string name = connectorName(d);
            if (name.find(';') == std::string::npos) connectorNames.add(scopeOf(d), name);
        }
        int pins = PinListLength(d);
        for (int i = 1; i <= pins; i++)
            d->pins[i] = 0;
    }
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
        w->node = (w->flags & ifBusOrDigital) ? 1 : 0;
}

// The device of a wire's end that seeds a named net, or null.
ObjListNode *namedSeed(const WireListNode *w, const Named &named, bool power)
{
    ObjListNode *ends[2] = {w->startDev, w->endDev};
    for (ObjListNode *d : ends) {
        if (!d) continue;
        if (power && isPower(d->type) && powerName(d) == named.name) return d;
        if (!power && isConnector(d->type) && connectorName(d) == named.name &&
            scopeOf(d) == named.scope)
            return d;
    }
    return nullptr;
}

// Joins the nets of every device of one name (a connector's: of one name in
// its body); the taps are searched over the whole list, so a tap ahead of the
// seed wire joins the net too.
void namedNets(const NameList &list, bool power)
{
    for (const Named &named : list.names) {
        const std::string &name = named.name;
        bool filled = false;
        for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
            if (w->node != 0) continue;
            ObjListNode *seed = namedSeed(w, named, power);
            if (!seed) continue;
            ConnectWire(Circuit.WireListHead->next, w, 0);
            filled = true;
            if (power && Sheet.VccNode == 0 && seed->type == dtSupply && name == "VCC;")
                Sheet.VccNode = static_cast<int16_t>(Sheet.NextNodeNumber);
            else if (power && Sheet.GndNode == 0 && seed->type == dtGround && name == "GND;")
                Sheet.GndNode = static_cast<int16_t>(Sheet.NextNodeNumber);
        }
        if (filled) Sheet.NextNodeNumber++;
    }
}

void otherNets()
{
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead && !Sheet.tooLarge;
         w = w->next) {
        if (w->node != 0) continue;
        ConnectWire(w->next, w, 0);
        Sheet.NextNodeNumber++;
    }
}

// A pin on no wire gets a net of its own; with setStates its node starts
// unknown to the digital simulator.
void unconnectedPins(bool setStates)
{
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead && !Sheet.tooLarge;
         d = d->next) {
        if (TypeHas(d->type, tfNoFreeNodes)) continue;
        int pins = PinListLength(d);
        for (int i = 1; i <= pins; i++) {
            if (d->pins[i] != 0) continue;
            if (Sheet.NextNodeNumber > kMaxNode) {
                Sheet.tooLarge = true;
                return;
            }
            d->pins[i] = static_cast<int16_t>(Sheet.NextNodeNumber);
            if (setStates) ForceNodeState(Sheet.NextNodeNumber, Unknown);
            Sheet.NextNodeNumber++;
        }
    }
}

// Leaves every number 0 (bus wires 1) after a circuit that did not fit.
void clearNumbers()
{
    NameList none;
    devicePass(none, none);
    Sheet.VccNode = Sheet.GndNode = 0;
}

// Every net numbered: the named ones first, then the rest, then the pins on
// no wire. Sheet.tooLarge tells when the numbers ran out.
void numberNets(bool setStates)
{
    NameList powerNames, connectorNames;
    devicePass(powerNames, connectorNames);
    Sheet.NextNodeNumber = 2;
    Sheet.VccNode = Sheet.GndNode = 0;
    Sheet.tooLarge = false;
    namedNets(powerNames, true);
    namedNets(connectorNames, false);
    otherNets();
    unconnectedPins(setStates);
}

} // namespace

int PinListLength(const ObjListNode *d)
{
    if (!d->lib) return 0;
    int n = 0;
    while (n + 1 < kPins && pinDirection(d->lib->pinTable[n + 1].direction) &&
           d->pins[n + 1] != kEndOfPins)
        n++;
    return n;
}

int16_t UserDeviceType(const ObjListNode *device)
{
    static const char kLetters[] = "RCLDQJMZBEFGHIKOSTUVWX";
    static const int16_t kUpper[] = {1,  2,  3,  4,  5,  7,  9,  11, 15, 16, 17,
                                     18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};
    static const int16_t kLower[] = {1,  2,  3,  13, 6,  8,  10, 12, 14, 16, 17,
                                     18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};
    if (!device || device->type != dtSymbol || !device->lib || !IsMacroOrigin(device->lib->origin))
        return 0;
    char c = device->s.zirovPrefix;
    const char *at =
        c ? std::strchr(kLetters, std::toupper(static_cast<unsigned char>(c))) : nullptr;
    if (!at) return 0;
    size_t i = static_cast<size_t>(at - kLetters);
    return std::islower(static_cast<unsigned char>(c)) ? kLower[i] : kUpper[i];
}

void maxSegLenNum(const XYPair *vertices, int *maxLength, int *segment)
{
    *maxLength = *segment = 0;
    int number = 1;
    for (const XYPair *v = vertices; v && v->next; v = v->next, number++) {
        int len = std::max(std::abs(v->next->x - v->x), std::abs(v->next->y - v->y));
        if (len > *maxLength) {
            *maxLength = len;
            *segment = number;
        }
    }
}

bool SetWireNodes(int count)
{
    if (count <= 0) return true;
    WireListNode **wires = new (std::nothrow) WireListNode *[count]();
    int *lengths = new (std::nothrow) int[count]();
    if (!wires || !lengths) {
        delete[] wires;
        delete[] lengths;
        return false;
    }
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
        w->flags &= static_cast<int16_t>(~ifShowName);
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        if (w->level == -1 || (w->flags & ifDeleted) || !w->vertices || w->node < 0 ||
            w->node >= count)
            continue;
        int length, segment;
        maxSegLenNum(w->vertices, &length, &segment);
        if (length > lengths[w->node]) {
            lengths[w->node] = length;
            wires[w->node] = w;
            w->flags = static_cast<int16_t>((w->flags & 0x7F) | (segment & 0xF) << 12);
        }
    }
    for (int n = 0; n < count; n++)
        if (wires[n]) wires[n]->flags |= ifShowName;
    delete[] wires;
    delete[] lengths;
    return true;
}

int FillPinToNode()
{
    ChangeUndo(usNothing);
    numberNets(true);
    if (Sheet.tooLarge) {
        clearNumbers();
        DisplayMessage(msgTooManyNodes, MB_ICONEXCLAMATION, kMaxNode);
        return -1;
    }
    if (!SetWireNodes(Sheet.NextNodeNumber + 1))
        DisplayMessage(msgNodesNotUpdated, MB_ICONEXCLAMATION);
    return Sheet.NextNodeNumber - 2;
}

bool WithNetsNumberedNow(const std::function<void()> &look)
{
    if (!Circuit.ObjListHead || !Circuit.WireListHead) return false;
    // What a numbering writes, kept to be put back.
    std::vector<int16_t> pins;
    std::vector<int16_t> wireNodes;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        pins.insert(pins.end(), d->pins + 1, d->pins + kPins);
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
        wireNodes.push_back(w->node);
    const int next = Sheet.NextNodeNumber;
    const int16_t vcc = Sheet.VccNode, gnd = Sheet.GndNode;
    const bool tooLarge = Sheet.tooLarge;
    numberNets(false);
    bool numbered = !Sheet.tooLarge;
    if (numbered) look();
    auto pin = pins.begin();
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead;
         d = d->next, pin += kPins - 1)
        std::copy(pin, pin + (kPins - 1), d->pins + 1);
    auto node = wireNodes.begin();
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
        w->node = *node++;
    Sheet.NextNodeNumber = next;
    Sheet.VccNode = vcc;
    Sheet.GndNode = gnd;
    Sheet.tooLarge = tooLarge;
    return numbered;
}
