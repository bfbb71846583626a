// Device data checks, automatic designations and the parts list: what a
// device lacks for the netlist or the parts list, the problem texts, the
// numbering of designations and the parts list file.
#include "app/partslist.h"

#include "app/app.h"
#include "model/devdata.h"
#include "model/message.h"
#include "model/records.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/devdraw.h"
#include "schematic/editing.h"
#include "schematic/nodenum.h"
#include "schematic/select.h"
#include "schematic/sheet.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

constexpr int16_t dtPower = 194;
constexpr int16_t kListMark = 0x0010;  // scratch bit of the parts list pass
constexpr size_t kLineWrap = 60;

bool hasString(const ObjListNode *d, int16_t offset) { return d->s.data && offset != 0; }

bool sidePin(const ObjLibNode *lib, int pin)
{
    char c = lib ? lib->pinTable[pin].direction : 0;
    return c == 'l' || c == 'r' || c == 'u' || c == 'd';
}

// Devices no check looks at: probes, grounds, macro connectors and power
// symbols; the supply only when nothing is checked.
bool neverChecked(const ObjListNode *d, int16_t checks)
{
    switch (d->type) {
    case dtScope: case dtNamedScope: case dtGround: case dtMacroIn: case dtMacroOut: case dtPower:
        return true;
    case dtSupply:
        return checks == 0;
    default:
        return false;
    }
}

// The checks a netlist template asks for through its % commands.
int16_t templateChecks(const char *text)
{
    int16_t checks = 0;
    for (const char *p = std::strchr(text, '%'); p; p = std::strchr(p + 1, '%')) {
        switch (std::toupper((unsigned char)p[1])) {
        case 'B': checks |= dcBusData; break;
        case 'D': checks |= dcDesignation; break;
        case 'L': case 'M': case 'S': case 'V': checks |= dcLabel; break;
        case 'P': checks |= dcPackage; break;
        }
    }
    return checks;
}

} // namespace

int16_t ValidObjectData(const ObjListNode *d, int16_t mask, int16_t checks)
{
    if ((d->level == -1 && !(checks & dcInternals)) || (d->flags & mask) ||
        (d->flags & ifDeleted) || d == MacroObjListPtr || neverChecked(d, checks))
        return 0;
    int16_t problems = 0;
    if (checks & dcZirov) {
        checks = dcZirov;
        if (!hasString(d, d->s.zirovOffset)) {
            if (d->type != dtSupply)
                problems |= deZirov;
        } else {
            checks |= templateChecks(DeviceString(d->s, d->s.zirovOffset));
        }
    }
    if (checks & dcLabel) {
        if (checks & dcZirov) {
            if (!hasString(d, d->s.labelOffset))
                problems |= deLabel;
        } else if (!(d->flags & ifShowLabel) && !hasString(d, d->s.labelOffset)) {
            problems |= deNameAndLabel;
        }
    }
    if ((checks & dcBusData) && !hasString(d, d->s.busOffset))
        problems |= deBusData;
    if ((checks & dcDesignation) && !hasString(d, d->s.desigOffset))
        problems |= deDesignation;
    if ((checks & dcPackage) && !hasString(d, d->s.packageOffset))
        problems |= dePackage;
    if (checks & dcPinNumbers) {
        for (int pin = 1; pin < kPins && sidePin(d->lib, pin); pin++)
            if (d->s.pinNumbers[pin] == 0) {
                problems |= dePinNumbers;
                break;
            }
    }
    return problems;
}

void selObjList(ObjListNode *device)
{
    ObjListNode *target = device;
    if (device->level == -1) {
        target = nullptr;
        for (ObjListNode *d = ObjListHead->next; d != device && d != ObjListHead; d = d->next)
            if (d->level != -1)
                target = d;
    }
    if (target && !(target->flags & ifSelected))
        SelectObjects(target);
}

int16_t ValidCircuitData(int16_t mask, int16_t checks, int16_t select)
{
    if (select)
        DeselectActiveItems();
    int16_t problems = 0;
    for (ObjListNode *d = ObjListHead->next; d != ObjListHead; d = d->next) {
        if ((checks & dcZirov) && d->lib && d->lib->origin == 3)
            continue;
        int16_t bits = ValidObjectData(d, mask, checks);
        problems |= bits;
        if (select && bits)
            selObjList(d);
    }
    return problems;
}

/* ---------------------------------------------------------------------------
 * Problem texts
 * ------------------------------------------------------------------------- */

void GetDeviceErrors(char *buffer, int size, int bits, int16_t headingId, int16_t closingId)
{
    if (size <= 0)
        return;
    std::string text;
    auto add = [&](int id) {
        char piece[256] = "";
        LoadString(hInst, (UINT)id, piece, sizeof piece);
        text += piece;
    };
    // Problems of the whole netlist come first, without the heading.
    const std::pair<int, int> whole[] = {
        {deModelFile, 5111}, {deTooManyModels, 5110}, {deNoAcSource, 5112}, {deBadDcSource, 5113}};
    for (auto [bit, id] : whole)
        if (bits & bit) {
            add(id);
            bits &= ~bit;
        }
    if (bits) {
        add(headingId);
        const std::pair<int, int> device[] = {
            {deZirov, 5101},       {deBusData, 5104},      {deLabel, 5103},
            {deDesignation, 5105}, {dePackage, 5106},      {dePinNumbers, 5107},
            {deNameAndLabel, 5102}, {deModels, 5108},      {deSubcircuits, 5109}};
        for (auto [bit, id] : device)
            if (bits & bit)
                add(id);
        if (closingId)
            add(closingId);
    }
    std::snprintf(buffer, (size_t)size, "%s", text.c_str());
}

/* ---------------------------------------------------------------------------
 * Automatic designations
 * ------------------------------------------------------------------------- */

namespace {

// One key's count, in a list that lives for one numbering.
struct DesignationCounter {
    char key[16];
    int16_t count;
    DesignationCounter *next;
};

// The key's counter, made at 0 when the key is new (case does not count);
// null when it cannot be allocated.
DesignationCounter *counterOf(DesignationCounter **list, const char *key)
{
    for (DesignationCounter *c = *list; c; c = c->next)
        if (strcasecmp(c->key, key) == 0)
            return c;
    auto *c = static_cast<DesignationCounter *>(SheetCalloc(1, sizeof(DesignationCounter)));
    if (!c)
        return nullptr;
    std::snprintf(c->key, sizeof c->key, "%s", key);
    c->next = *list;
    *list = c;
    return c;
}

void drawDevice(HDC dc, ObjListNode *d, int mode)
{
    if (dc)
        DrawObj(dc, d->lib, d, d->x - XOffset, d->y - YOffset, mode);
}

} // namespace

void SetAutoDesignation(int all)
{
    FillPinToNode();
    HDC dc = nullptr;
    if (IsMainWnd)
        GetaDC(MainWnd, &dc);
    DesignationCounter *counters = nullptr;
    bool changed = false;
    for (ObjListNode *d = ObjListHead->next; d != ObjListHead; d = d->next) {
        if (!d->s.desigPrefix[0] || (d->flags & ifDeleted))
            continue;
        bool inner = d->level == -1 || d->type == dtMultimeter;
        if (!inner && !all)
            continue;
        char key[16];
        if (inner)
            std::snprintf(key, sizeof key, "%c%dm", d->s.desigPrefix[0], (int)d->macroNumber);
        else
            std::snprintf(key, sizeof key, "%s", d->s.desigPrefix);
        DesignationCounter *counter = counterOf(&counters, key);
        if (!counter) {
            DisplayMessage(5023, MB_OK);
            break;
        }
        counter->count++;
        char designation[32];
        std::snprintf(designation, sizeof designation, "%s%d", key, (int)counter->count);
        if (inner) {
            SaveDeviceData(d, nullptr, designation, nullptr, nullptr, nullptr);
            continue;
        }
        drawDevice(dc, d, dmErase);
        d->flags |= ifShowDesig;
        SaveDeviceData(d, nullptr, designation, nullptr, nullptr, nullptr);
        drawDevice(dc, d, dmNormal);
        changed = true;
    }
    while (counters) {
        DesignationCounter *next = counters->next;
        std::free(counters);
        counters = next;
    }
    if (changed)
        IndicateChange();
    if (dc)
        ReleaseDC(MainWnd, dc);
}

/* ---------------------------------------------------------------------------
 * Parts list
 * ------------------------------------------------------------------------- */

OSErr SaveCircuitTitle(int16_t refNum)
{
    std::string line = std::string(MacroObjListPtr ? "Macro " : "") + "Circuit: " + FileName.path +
                       "\r\n";
    return FSWrite(refNum, (int32_t)line.size(), line.data());
}

namespace {

// The name a device is listed under: its label-value when the label stands
// for its name or the name is not shown, else its library name.
std::string partName(const ObjListNode *d)
{
    if (hasString(d, d->s.labelOffset) && ((d->flags & ifLabelAsName) || !(d->flags & ifShowName)))
        return DeviceString(d->s, d->s.labelOffset);
    return d->lib ? d->lib->name : "";
}

std::string partDesignation(const ObjListNode *d)
{
    return hasString(d, d->s.desigOffset) ? DeviceString(d->s, d->s.desigOffset)
                                          : "(NO DESIGNATION)";
}

// Devices the list leaves out. A device excluded from the parts list is left
// out too (the check before the list passes over it as well).
bool notListed(const ObjListNode *d)
{
    switch (d->type) {
    case dtScope: case dtSupply: case dtGround: case dtMacroIn: case dtMacroOut: case dtPower:
        return true;
    default:
        return d->level == -1 || d == MacroObjListPtr || (d->flags & (ifDeleted | ifNoPartsList));
    }
}

OSErr writeText(int16_t ref, const std::string &text)
{
    return FSWrite(ref, (int32_t)text.size(), text.data());
}

// One group: the device's designation and those of every later device of
// the same name, lines ended once they reached 60 characters, then the count
// and the name.
OSErr writeGroup(int16_t ref, ObjListNode *d)
{
    std::string name = partName(d), line = partDesignation(d);
    int count = 1;
    for (ObjListNode *e = d->next; e != ObjListHead; e = e->next) {
        if (!(e->flags & kListMark) || (e->flags & (ifDeleted | ifNoPartsList)) ||
            partName(e) != name)
            continue;
        count++;
        e->flags &= ~kListMark;
        if (line.size() < kLineWrap) {
            line += "," + partDesignation(e);
            continue;
        }
        if (OSErr err = writeText(ref, line + "\r\n"))
            return err;
        line = partDesignation(e);
    }
    char tail[64];
    std::snprintf(tail, sizeof tail, " (%d) %s\r\n", count, StrMinusTildeAndMinus(name.c_str()));
    return writeText(ref, line + tail);
}

OSErr writePartsList(int16_t ref)
{
    OSErr err = writeText(ref, "Parts list for ");
    if (!err)
        err = SaveCircuitTitle(ref);
    for (ObjListNode *d = ObjListHead->next; d != ObjListHead; d = d->next)
        d->flags |= kListMark;
    for (ObjListNode *d = ObjListHead->next; d != ObjListHead && !err; d = d->next) {
        if (!(d->flags & kListMark))
            continue;
        d->flags &= ~kListMark;
        if (!notListed(d))
            err = writeGroup(ref, d);
    }
    // After a failed write the marks of the devices not reached go too.
    for (ObjListNode *d = ObjListHead->next; d != ObjListHead; d = d->next)
        d->flags &= ~kListMark;
    return err;
}

} // namespace

void SavePartsList(HWND owner)
{
    int16_t problems = ValidCircuitData(ifNoPartsList, dcLabel | dcDesignation, 1);
    char text[256];
    GetDeviceErrors(text, sizeof text, problems, 5099, 5118);
    if (text[0] && MessageBox(nullptr, text, nullptr, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    FileReply file;
    GetFileWithNewExt(file.path, ".PRT");
    if (!GetFile(owner, &file, "Text (*.txt)|*.txt|", 5075, false, false))
        return;
    EndTextEdit();
    int16_t ref = -1;
    OSErr err = Create(file.path);
    if (!err)
        err = FSOpen(file.path, &ref);
    if (!err)
        err = writePartsList(ref);
    if (ref >= 0 && FSClose(ref) && !err)
        err = ioErr;
    if (err)
        DisplayMessage(5036, MB_OK);
}
