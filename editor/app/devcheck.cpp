// Device data checks and designations: what a device lacks for an export, the
// whole circuit checked with its faulty devices selected, the problem text,
// and automatic designations.
#include "app/devcheck.h"

#include "analog/analysis.h"
#include "analog/netlist.h"
#include "app/app.h"
#include "model/devdata.h"
#include "model/devtypes.h"
#include "model/message.h"
#include "model/records.h"
#include "model/resids.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/devdraw.h"
#include "schematic/nodenum.h"
#include "schematic/select.h"
#include "schematic/sheet.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

/* ---------------------------------------------------------------------------
 * Checks
 * ------------------------------------------------------------------------- */

namespace {

// The tests see the caller's checks, before ValidObjectData replaces them with those of the
// template. Types with tfCheckOnRequest are passed over just when checks is 0, so asking for a
// single check brings them in.
bool skipped(const ObjListNode *d, int mask, int checks)
{
    if (d->level == -1 && !(checks & dcMacroParts)) return true;
    if ((d->flags & mask) || (d->flags & ifDeleted) || d == Circuit.MacroObjListPtr) return true;
    if (TypeHas(d->type, tfNoCheck)) return true;
    return checks == 0 && TypeHas(d->type, tfCheckOnRequest);
}

// Offset 0 stands for a string the device does not have, and data is tested too because a device
// may hold no string block at all.
bool has(const ObjListNode *d, int16_t offset)
{
    return d->s.data && offset != 0;
}

// The checks a template's % commands call for.
int templateChecks(const char *tpl)
{
    // dcTemplate stays in the result, which makes ValidObjectData apply its stricter label test. A
    // template "%D 1 %V" gives 0x01 | 0x08 | 0x04 = 0x0D.
    int checks = dcTemplate;
    for (const char *p = tpl; *p; p++) {
        // A '%' at the very end has no command letter and is passed over.
        if (*p != '%' || !p[1]) continue;
        switch (std::toupper((unsigned char)p[1])) {
        case 'B': checks |= dcBusData; break;
        case 'D': checks |= dcDesignation; break;
        case 'L':
        case 'M':
        case 'S':
        case 'V': checks |= dcLabel; break;
        case 'P': checks |= dcPackage; break;
        default: break;
        }
    }
    return checks;
}

// The first pin of the library's pin list without a pin number.
bool pinWithoutNumber(const ObjListNode *d)
{
    // Without a library record there is no pin list to compare with, so no missing number is
    // reported.
    if (!d->lib) return false;
    for (int i = 1; i < kPins; i++) {
        char dir = d->lib->pinTable[i].direction;
        // Side pins are expected to fill the table from 1 without gaps: the first entry with
        // another direction ends the search, and the entries after it are not looked at.
        if (dir != 'l' && dir != 'r' && dir != 'u' && dir != 'd') return false;
        if (d->s.pinNumbers[i] == 0) return true;
    }
    return false;
}

} // namespace

int ValidObjectData(const ObjListNode *d, int mask, int checks)
{
    if (skipped(d, mask, checks)) return 0;
    int bits = 0;
    if (checks & dcTemplate) {
        // With dcTemplate the other checks the caller passed are dropped, and the template's own
        // commands decide what the device must have. A device without a template therefore reports
        // ddNoTemplate alone, or nothing when its type has tfDCLine.
        checks = dcTemplate;
        if (has(d, d->s.zirovOffset))
            checks = templateChecks(DeviceString(d->s, d->s.zirovOffset));
        else if (!TypeHas(d->type, tfDCLine))
            bits |= ddNoTemplate;
    }
    if (checks & dcLabel) {
        if (checks & dcTemplate) {
            // A template that uses the label needs the string itself, whether or not the label is
            // shown on the sheet.
            if (!has(d, d->s.labelOffset)) bits |= ddNoLabel;
        } else if (!(d->flags & ifShowLabel) && !has(d, d->s.labelOffset)) {
            bits |= ddNoNameOrLabel;
        }
    }
    if ((checks & dcBusData) && !has(d, d->s.busOffset)) bits |= ddNoBusData;
    if ((checks & dcDesignation) && !has(d, d->s.desigOffset)) bits |= ddBadDesignation;
    if ((checks & dcPackage) && !has(d, d->s.packageOffset)) bits |= ddNoPackage;
    if ((checks & dcPinNumbers) && pinWithoutNumber(d)) bits |= ddBadPin;
    return bits;
}

int ValidCircuitData(int mask, int checks, int select)
{
    // This has to come before the loop, because selObjList adds the faulty devices to the
    // selection one at a time.
    if (select) DeselectActiveItems();
    int bits = 0;
    // The list is circular with ObjListHead as its sentinel, so an empty circuit runs the loop
    // zero times and returns 0.
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
        if ((checks & dcTemplate) && d->lib && d->lib->origin == loCircuitMacro) continue;
        int found = ValidObjectData(d, mask, checks);
        bits |= found;
        if (select && found) selObjList(d);
    }
    return bits;
}

void selObjList(ObjListNode *device)
{
    ObjListNode *chosen = device;
    if (device->level == -1) {
        chosen = nullptr;
        // There is no break on a match, so the last top-level device before the part wins. In a
        // list U1, M1, part, part, with both parts at level -1, either part selects M1.
        for (ObjListNode *d = Circuit.ObjListHead->next; d != device && d != Circuit.ObjListHead;
             d = d->next)
            if (d->level != -1) chosen = d;
    }
    // A device already selected (another faulty part of the same macro) is
    // left so: selecting it again with Shift held would deselect it.
    if (chosen && !(chosen->flags & ifSelected)) SelectObjects(chosen);
}

/* ---------------------------------------------------------------------------
 * Problem text
 * ------------------------------------------------------------------------- */

namespace {

void appendString(std::string &text, int id)
{
    // The buffer starts empty, so a string that cannot be loaded adds nothing; one longer than 255
    // characters is cut.
    char buffer[256] = "";
    LoadString(App.hInst, (UINT)id, buffer, sizeof buffer);
    text += buffer;
}

// Each supply net with +V symbols of different values, named with its values.
void appendSupplyConflicts(std::string &text)
{
    char format[256] = "";
    LoadString(App.hInst, (UINT)msgSupplyValues, format, sizeof format);
    // Each conflict becomes one formatted text. Values "5V" and "12V" are joined as "5V, 12V"
    // before they go into the format.
    for (const SupplyConflict &c : SupplyConflicts()) {
        std::string values;
        for (const std::string &v : c.values)
            values += (values.empty() ? "" : ", ") + v;
        text += FormatMessageText(format, c.net.c_str(), values.c_str());
    }
}

} // namespace

std::string GetDeviceErrors(int bits, int headingId, int closingId)
{
    std::string text;
    if (!bits) return text;
    // The problems of the whole circuit stand alone.
    const struct {
        int bit, id;
    } circuit[] = {{ddNoLibrary, msgLibraryFileNotOpened},
                   {ddTooManyModels, msgTooManyLibraryItems},
                   {ddNoAcSource, msgNoAcSource},
                   {ddBadDcSource, msgBadDcSource}};
    for (const auto &c : circuit)
        if (bits & c.bit) {
            appendString(text, c.id);
            // Clearing each bit as it is reported lets the test further down tell whether device
            // problems remain. Otherwise the heading would appear with no device text under it.
            bits &= ~c.bit;
        }
    if (bits & ddSupplyConflict) {
        appendSupplyConflicts(text);
        bits &= ~ddSupplyConflict;
    }
    if (!bits) return text;
    appendString(text, headingId);
    const struct {
        int bit, id;
    } device[] = {{ddNoTemplate, msgMissingZirovData},
                  {ddNoBusData, msgMissingBusData},
                  {ddNoLabel, msgMissingLabel},
                  {ddBadDesignation, msgMissingDesignation},
                  {ddNoPackage, msgMissingPackage},
                  {ddBadPin, msgMissingPinNumbers},
                  {ddNoNameOrLabel, msgMissingVisibleName},
                  {ddMissingModel, msgMissingModels},
                  {ddMissingSubcircuit, msgMissingSubcircuits}};
    // The texts come in the order of the table, not in the order of the bit values.
    for (const auto &d : device)
        if (bits & d.bit) appendString(text, d.id);
    if (closingId) appendString(text, closingId);
    return text;
}

/* ---------------------------------------------------------------------------
 * Designations
 * ------------------------------------------------------------------------- */

namespace {

// One key's count, in a list that lives for one numbering.
struct DesignationCounter {
    // The size matches the key buffer in SetAutoDesignation, so a key is not cut when it is copied
    // here.
    char key[24];
    int32_t count;
    DesignationCounter *next;
};

// The key's counter, made at 0 when the key is new (case does not count);
// null when it cannot be allocated.
DesignationCounter *counterOf(DesignationCounter **list, const char *key)
{
    for (DesignationCounter *c = *list; c; c = c->next)
        if (strcasecmp(c->key, key) == 0) return c;
    auto *c = static_cast<DesignationCounter *>(SheetCalloc(1, sizeof(DesignationCounter)));
    if (!c) return nullptr;
    std::snprintf(c->key, sizeof c->key, "%s", key);
    // New counters go to the front of the list. The caller owns them, and SetAutoDesignation frees
    // the whole list at its end.
    c->next = *list;
    *list = c;
    return c;
}

// With a null dc, as when there is no circuit window, nothing is drawn and the numbering goes on.
// Subtracting the view offsets turns the sheet position into a window position.
void drawAt(HDC dc, ObjListNode *d, int mode)
{
    if (dc) DrawObj(dc, d->lib, d, d->x - View.XOffset, d->y - View.YOffset, mode);
}

} // namespace

void SetAutoDesignation(int all)
{
    FillPinToNode();
    // The sources the analyses sweep, followed to their new designations.
    const NamedDevices named = DevicesNamed(Trailer.CircuitAnalysis);
    HDC dc = nullptr;
    if (Sheet.IsMainWnd) GetaDC(Sheet.MainWnd, &dc);
    DesignationCounter *counters = nullptr;
    bool changed = false;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next) {
        // A device without a prefix has nothing to build a designation from, and a deleted one
        // must not use up a number.
        if (!d->s.desigPrefix[0] || (d->flags & ifDeleted)) continue;
        // Multimeters are numbered like macro parts, by their macroNumber, and so are done even
        // when all is 0.
        bool inner = d->level == -1 || d->type == dtMultimeter;
        if (!inner && !all) continue;
        char key[24];
        if (inner)
            std::snprintf(key, sizeof key, "%c%dm", d->s.desigPrefix[0], (int)d->macroNumber);
        else
            std::snprintf(key, sizeof key, "%s", d->s.desigPrefix);
        DesignationCounter *counter = counterOf(&counters, key);
        if (!counter) {
            DisplayMessage(msgNoMemory, MB_OK);
            // Leaving the loop rather than the function lets the code below still free the
            // counters and release the dc. The devices after this one keep their old designations.
            break;
        }
        char desig[40];
        // Counting starts at 1 for each key, and designations that named.keeps are stepped over:
        // with "V2" kept, two devices with prefix V become V1 and V3.
        do
            std::snprintf(desig, sizeof desig, "%s%d", key, (int)++counter->count);
        while (named.keeps(desig));
        // These designations are stored without a redraw and do not count as a change to the
        // circuit.
        if (inner) {
            SaveDeviceData(d, nullptr, desig, nullptr, nullptr, nullptr);
            continue;
        }
        // A device that had this designation already, shown, is left
        // unchanged: a run of a designated circuit does not mark it changed.
        const char *old =
            d->s.data && d->s.desigOffset ? DeviceString(d->s, d->s.desigOffset) : nullptr;
        // The comparison has to come before SaveDeviceData stores the new string, while old still
        // gives the previous one.
        if (!(d->flags & ifShowDesig) || !old || std::strcmp(old, desig) != 0) changed = true;
        // The device is erased while its flags and strings are still those it was drawn with;
        // changing them first would leave parts of the old text on the sheet.
        drawAt(dc, d, dmErase);
        d->flags |= ifShowDesig;
        SaveDeviceData(d, nullptr, desig, nullptr, nullptr, nullptr);
        drawAt(dc, d, dmNormal);
    }
    while (counters) {
        DesignationCounter *next = counters->next;
        std::free(counters);
        counters = next;
    }
    // This has to follow the loop, since the analysis fields can take over the new designations
    // only after they have been given out.
    if (FollowNamedDevices(Trailer.CircuitAnalysis, named)) changed = true;
    if (changed) IndicateChange();
    if (dc) ReleaseDC(Sheet.MainWnd, dc);
}
