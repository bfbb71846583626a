// The parts list: the title line of the exported text files and the parts
// list file, one group of designations for each name.
#include "app/partslist.h"

#include "app/devcheck.h"
#include "dialog/dlgskel.h"
#include "model/devdata.h"
#include "model/devtypes.h"
#include "model/message.h"
#include "model/records.h"
#include "model/resids.h"
#include "schematic/textfield.h"

#include <cstdio>
#include <string>

namespace {

constexpr int16_t kListMark = 0x0010; // scratch bit of the parts list pass
constexpr size_t kLineWrap = 60;
constexpr size_t kQuestionMax = 255; // the question's text, as its buffer held

bool hasString(const ObjListNode *d, int16_t offset)
{
    return d->s.data && offset != 0;
}

} // namespace

/* ---------------------------------------------------------------------------
 * Parts list
 * ------------------------------------------------------------------------- */

OSErr SaveCircuitTitle(int16_t refNum)
{
    std::string line = std::string(Circuit.MacroObjListPtr ? "Macro " : "") +
                       "Circuit: " + Files.FileName.path + "\r\n";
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
    if (TypeHas(d->type, tfNotListed)) return true;
    return d->level == -1 || d == Circuit.MacroObjListPtr ||
           (d->flags & (ifDeleted | ifNoPartsList));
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
    for (ObjListNode *e = d->next; e != Circuit.ObjListHead; e = e->next) {
        if (!(e->flags & kListMark) || (e->flags & (ifDeleted | ifNoPartsList)) ||
            partName(e) != name)
            continue;
        count++;
        e->flags &= ~kListMark;
        if (line.size() < kLineWrap) {
            (line += ',') += partDesignation(e);
            continue;
        }
        if (OSErr err = writeText(ref, line + "\r\n")) return err;
        line = partDesignation(e);
    }
    char tail[64];
    std::snprintf(tail, sizeof tail, " (%d) %s\r\n", count, StrMinusTildeAndMinus(name.c_str()));
    return writeText(ref, line + tail);
}

OSErr writePartsList(int16_t ref)
{
    OSErr err = writeText(ref, "Parts list for ");
    if (!err) err = SaveCircuitTitle(ref);
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        d->flags |= kListMark;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead && !err;
         d = d->next) {
        if (!(d->flags & kListMark)) continue;
        d->flags &= ~kListMark;
        if (!notListed(d)) err = writeGroup(ref, d);
    }
    // After a failed write the marks of the devices not reached go too.
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        d->flags &= ~kListMark;
    return err;
}

} // namespace

void SavePartsList(HWND owner)
{
    int problems = ValidCircuitData(ifNoPartsList, dcLabel | dcDesignation, 1);
    std::string text = GetDeviceErrors(problems, msgDevicesMissing, msgSaveIncompleteParts)
                           .substr(0, kQuestionMax);
    if (!text.empty() &&
        MessageBox(nullptr, text.c_str(), nullptr, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    FileReply file{};
    SetReplyPath(&file, GetFileWithNewExt(".PRT").c_str());
    if (!GetFile(owner, &file, "Parts list (*.prt)|*.prt|", msgSavePartsList, false, false)) return;
    EndTextEdit();
    // Written whole through a temporary file: a list kept under the name
    // stays as it was when any write fails.
    int16_t ref = -1;
    std::string why;
    OSErr err = FSOpenTemp(file.path, &ref, &why);
    if (!err) err = FSCommitTemp(ref, writePartsList(ref), &why);
    if (err) DisplayMessage(msgOutputNotSaved, MB_OK, file.path, FSFailureReason(err, why).c_str());
}
