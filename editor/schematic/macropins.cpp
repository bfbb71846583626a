// Macro pin tools: the pins of the symbol of a macro under definition,
// placed, dragged and selected (deleting.h deletes one).
#include "schematic/macropins.h"

#include "model/devtypes.h"
#include "model/hooks.h"
#include "model/message.h"
#include "model/records.h"
#include "model/resids.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/devgeom.h"
#include "schematic/moving.h"
#include "schematic/nodenum.h"
#include "schematic/schematic.h"
#include "schematic/sheet.h"
#include "schematic/tracking.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kLastPin = kPins - 1;

// A pin of a device other than the given pin that lies on the node.
bool otherPinOnNode(int16_t node, const ObjListNode *device, int pin)
{
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
        int pins = PinListLength(d);
        for (int i = 1; i <= pins; i++)
            if (d->pins[i] == node && !(d == device && i == pin)) return true;
    }
    return false;
}

std::string pinName(const ObjLibNode *lib, int pin)
{
    std::string name(lib->pinTable[pin].name,
                     strnlen(lib->pinTable[pin].name, sizeof lib->pinTable[pin].name));
    return name.empty() ? std::to_string(pin) : name;
}

// A connector's name: the low bytes of words 10 to 17, without the blanks
// that pad it.
std::string connectorName(const ObjListNode *d)
{
    std::string name;
    for (int i = 10; i <= 17 && (d->pins[i] & 0xFF); i++)
        name += static_cast<char>(d->pins[i] & 0xFF);
    size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return "?";
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

} // namespace

void DrawSymbolPin(ObjListNode *device, int pin, int mode)
{
    if (!Sheet.IsMainWnd || !device) return;
    HDC dc;
    GetaDC(Sheet.MainWnd, &dc);
    DrawPin(dc, device, pin, device->x - View.XOffset, device->y - View.YOffset, mode);
    ReleaseDC(Sheet.MainWnd, dc);
}

void PlacePin(char kind, char direction)
{
    ObjListNode *symbol = Circuit.MacroObjListPtr;
    if (!symbol || !IsMacroType(symbol->type) || !symbol->lib) return;
    ModelHooks.digital.setSimVarsToStopped();
    DeselectPin();
    LibPin *table = symbol->lib->pinTable;
    int i = 1;
    while (i <= kLastPin && table[i].direction != 'n')
        i++;
    if (i > kLastPin) {
        DisplayMessage(msgAllPinsPlaced, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    POINT p;
    GetMouse(Sheet.MainWnd, &p);
    table[i].x = static_cast<int16_t>(p.x + View.XOffset - symbol->x);
    table[i].y = static_cast<int16_t>(p.y + View.YOffset - symbol->y);
    table[i].name[0] = 0;
    table[i].kind = kind;
    table[i].direction = direction;
    if (i < kLastPin) table[i + 1].direction = 'n';
    MovePin(static_cast<int16_t>(i), symbol, p);
}

void MovePin(int16_t pin, ObjListNode *device, POINT p)
{
    if (!Sheet.IsMainWnd) return;
    HideTheCursor();
    HDC dc;
    GetaDC(Sheet.MainWnd, &dc);
    POINT screen = p;
    LPtoDP(dc, &screen, 1);
    ReleaseDC(Sheet.MainWnd, dc);
    ClientToScreen(Sheet.MainWnd, &screen);
    SetCursorPos(screen.x, screen.y);
    SelectPin(pin, device);
    // A one-pin device stands in for the symbol, so that the wires at the pin
    // follow it as wires follow a dragged device.
    ObjLibNode lib{};
    lib.type = dtSymbol;
    std::strcpy(lib.name, "-");
    lib.pinTable[1] = device->lib->pinTable[pin];
    lib.pinTable[1].name[0] = 0;
    lib.pinTable[2].direction = 'n';
    lib.next = Circuit.ObjLibListHead;
    // It draws as a symbol (a device of type 0 would be taken for a gate).
    ObjListNode stand{};
    stand.type = dtSymbol;
    stand.lib = &lib;
    stand.x = device->x;
    stand.y = device->y;
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        if (w->level == -1 || (w->flags & ifDeleted)) continue;
        if (w->startDev == device && w->startPin == pin) w->startDev = &stand;
        if (w->endDev == device && w->endPin == pin) w->endDev = &stand;
    }
    MoveObject(&stand, p.x, p.y);
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        if (w->startDev == &stand) w->startDev = device;
        if (w->endDev == &stand) w->endDev = device;
    }
    LibPin &entry = device->lib->pinTable[pin];
    entry.x = static_cast<int16_t>(entry.x + stand.x - device->x);
    entry.y = static_cast<int16_t>(entry.y + stand.y - device->y);
    DrawSymbolPin(device, pin, dmSelected);
    IndicateChange();
    ShowTheCursor();
}

void SelectPin(int16_t pin, ObjListNode *device)
{
    SetSelectedPin(device, pin);
    DrawSymbolPin(device, pin, dmSelected);
}

void DeselectPin()
{
    if (Selection.selPinNum != 0)
        DrawSymbolPin(Selection.selPinObjPtr, Selection.selPinNum, dmNormal);
    SetSelectedPin(nullptr, 0);
}

UntiedMacroEnds FindUntiedMacroEnds()
{
    UntiedMacroEnds untied;
    ObjListNode *symbol = Circuit.MacroObjListPtr;
    if (!symbol || !symbol->lib) return untied;
    // Connectors in placing order (the device list holds the newest first).
    std::vector<ObjListNode *> connectors;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        if (d->level == 0 && !(d->flags & ifDeleted) && TypeHas(d->type, tfMacroPin))
            connectors.insert(connectors.begin(), d);
    // A macro without connectors ties its pins by wires alone or serves as
    // a symbol: nothing to say.
    if (connectors.empty() || FillPinToNode() < 0) return untied;
    int pins = PinListLength(symbol);
    for (int i = 1; i <= pins; i++)
        if (!otherPinOnNode(symbol->pins[i], symbol, i))
            untied.pins.push_back(pinName(symbol->lib, i));
    for (ObjListNode *d : connectors) {
        bool tied = false;
        for (int i = 1; i <= pins && !tied; i++)
            tied = d->pins[1] != 0 && symbol->pins[i] == d->pins[1];
        if (!tied) untied.connectors.push_back(connectorName(d));
    }
    return untied;
}
