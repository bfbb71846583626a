// Macro expansion while a circuit is read: finding a macro's body in the user
// macro library and reading it in place of the placed macro device.
#include "model/bodyread.h"

#include "model/hooks.h"
#include "model/library.h"
#include "model/macrolib.h"
#include "model/message.h"
#include "model/model.h"
#include "plat.h"

#include <cstring>
#include <vector>

namespace {

// Gives the parts of one macro device's body that no nested body claimed a
// number of their own, so that the connectors of each copy of a macro, at any
// depth, join by name only among themselves.
void numberBody(ObjListNode *first, ObjListNode *head)
{
    int32_t body = ++Circuit.bodiesRead;
    for (ObjListNode *d = first; d != head; d = d->next)
        if (d->body == 0) d->body = body;
}

// Finds a macro's entry in the opened macro library and moves to its body.
// The entries up to it are read whole, as every reader of the library reads
// them.
bool findMacro(BodyRead &b, const char *macroName)
{
    int16_t ref = Library.UserLibRefNum;
    int32_t body = -1;
    OSErr err = WalkMacroLibrary(ref, [&](MacroEntry &e) {
        bool found = StrMinusTildeCmp(e.lib->name, macroName) == 0;
        if (!found) return PassMacroEntry(ref, *e.lib);
        e.stop = true;
        OSErr read = PassMacroDrawing(ref, *e.lib);
        if (!read) read = GetFPos(ref, &body);
        return read ? read : PassMacroBody(ref);
    });
    if (!err && body >= 0) err = SetFPos(ref, 1, body);
    if (!err && body >= 0) return true;
    if (err) {
        b.outOfMemory = err == libMemErr;
        b.text = err == badFormatErr || err == eofErr
                     ? InvalidLibraryText("Invalid USER.LIB file", b.macroLib->path)
                 : err == libMemErr ? "calloc ObjLibPtr"
                                    : OSErrToStr(err);
        return false;
    }
    b.text = FormatMessageText("Macro device read error:\rCannot find '%s' in:\r'%s'", macroName,
                               plat_program_text(b.macroLib->path).c_str());
    ModelRepaintCircuit();
    return false;
}

} // namespace

bool MacroOpenBody(BodyRead &b, const char *macroName)
{
    for (const std::string &outer : Circuit.expanding)
        if (StrMinusTildeCmp(outer.c_str(), macroName) == 0) {
            b.text = FormatMessageText("Macro '%s' contains itself and cannot be read.", macroName);
            return false;
        }
    if (!Library.MacroLibOpen) {
        int16_t ref;
        if (FSOpen(b.macroLib->path, &ref) != noErr) {
            b.text = FormatMessageText("Could not open:\r'%s'",
                                       plat_program_text(b.macroLib->path).c_str());
            return false;
        }
        Library.MacroLibOpen = true;
        Library.UserLibRefNum = ref;
        b.openedLibrary = true;
    }
    b.ref = Library.UserLibRefNum;
    b.invalid = "Invalid USER.LIB file";
    if (!findMacro(b, macroName)) return false;
    Circuit.expanding.push_back(macroName);
    return true;
}

void MacroEndBody()
{
    Circuit.expanding.pop_back();
}

bool MacroExpandDevice(BodyRead &b, ObjListNode *device)
{
    int32_t mark;
    if ((b.err = GetFPos(b.ref, &mark))) return false;
    if (Circuit.MacroLevel == 1) device->macroNumber = (int16_t)++Circuit.MacroNumber;
    ObjListNode *objTail = b.objsTail;
    WireListNode *wireTail = ListTail(b.wires);
    TextNode *textTail = ListTail(b.texts);
    bool ok = ReadCircuit(*b.messages, b.macroLib, b.place, Library.UserLibRefNum, device->x,
                          device->y, b.xOffset, b.yOffset, device->name, b.objs, b.wires, b.texts,
                          nullptr, &b.outOfMemory);
    if (!ok) {
        // What the failed read appended goes again.
        FreeListAfter(b.objs, objTail);
        b.objsTail = objTail;
        FreeListAfter(b.wires, wireTail);
        FreeListAfter(b.texts, textTail);
        b.err = kReportedErr;
        return false;
    }
    if ((b.err = SetFPos(b.ref, 1, mark))) return false;
    ObjListNode *symbol = objTail->next;
    device->level = (int16_t)Circuit.MacroLevel;
    device->x = (int16_t)(device->x + b.xOffset);
    device->y = (int16_t)(device->y + b.yOffset);
    if (symbol == b.objs) {
        // An empty macro body: the device stays without a symbol record.
        device->next = b.objs;
        objTail->next = device;
        b.objsTail = device;
        return true;
    }
    device->lib = symbol->lib;
    device->next = symbol->next;
    objTail->next = device;
    numberBody(device->next, b.objs);
    // The body's wires that end on the symbol's pins end on the device now:
    // the symbol record goes.
    for (WireListNode *w = wireTail->next; w != b.wires; w = w->next) {
        if (w->startDev == symbol) w->startDev = device;
        if (w->endDev == symbol) w->endDev = device;
    }
    FreeListNode(symbol);
    b.objsTail = device->next == b.objs ? device : ListTail(b.objs);
    return true;
}

void MacroCloseLibrary()
{
    if (!Library.MacroLibOpen) return;
    FSClose(Library.UserLibRefNum);
    Library.MacroLibOpen = false;
    Library.UserLibRefNum = -999;
}
