// Macro expansion while a circuit is read: finding a macro's body in the user
// macro library and reading it in place of the placed macro device.
#include "model/bodyread.h"

#include "model/hooks.h"
#include "model/library.h"
#include "model/message.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Names of the macros whose bodies are being read, outermost first; a macro
// met again inside itself is refused instead of expanded without end.
std::vector<std::string> expanding;

// Finds a macro's entry in the opened macro library and moves past its
// drawing, so that its body follows.
bool findMacro(BodyRead &b, const char *macroName)
{
    int16_t count = 0;
    OSErr err = SetFPos(Library.UserLibRefNum, 1, 0);
    if (!err) err = ReadUserLibStart(Library.UserLibRefNum, &count);
    if (err) {
        b.text = "Invalid USER.LIB file";
        return false;
    }
    int32_t length = 0;
    GetEOF(Library.UserLibRefNum, &length);
    auto *lib = (ObjLibNode *)std::calloc(1, sizeof(ObjLibNode));
    if (!lib) {
        b.text = "calloc ObjLibPtr";
        return false;
    }
    bool found = false;
    for (int j = 0; j < count && !err; j++) {
        // The search may stop at any entry, so every entry may end the chain.
        int32_t next;
        if ((err = ReadEntryOffset(Library.UserLibRefNum, true, length, &next))) break;
        std::free(lib->s.data);
        std::memset(lib, 0, sizeof *lib);
        if ((err = FSReadLibNode(Library.UserLibRefNum, lib, true))) break;
        if (StrMinusTildeCmp(lib->name, macroName) == 0) {
            found = true;
            break;
        }
        if (next == 0) break;
        err = SetFPos(Library.UserLibRefNum, 1, next);
    }
    if (found) {
        if (lib->type == dtPicture) {
            int32_t size;
            err = ReadI32(Library.UserLibRefNum, &size);
            if (!err) err = size < 0 ? badFormatErr : SkipBytes(Library.UserLibRefNum, size);
        } else {
            int16_t shapes;
            err = ReadI16(Library.UserLibRefNum, &shapes);
            if (!err)
                err = shapes < 0 ? badFormatErr
                                 : SkipBytes(Library.UserLibRefNum, (int64_t)shapes * kShapeImage);
        }
    }
    std::free(lib->s.data);
    std::free(lib);
    if (found && !err) return true;
    if (err == badFormatErr || (found && err)) {
        b.text = "Invalid USER.LIB file";
        return false;
    }
    b.text = FormatMessageText("Macro device read error:\rCannot find '%s' in:\r'%s'", macroName,
                               b.macroLib->path);
    ModelRepaintCircuit();
    return false;
}

} // namespace

bool MacroOpenBody(BodyRead &b, const char *macroName)
{
    for (const std::string &outer : expanding)
        if (StrMinusTildeCmp(outer.c_str(), macroName) == 0) {
            b.text = FormatMessageText("Macro '%s' contains itself and cannot be read.", macroName);
            return false;
        }
    if (!Library.MacroLibOpen) {
        int16_t ref;
        if (FSOpen(b.macroLib->path, &ref) != noErr) {
            b.text = FormatMessageText("Could not open:\r'%s'", b.macroLib->path);
            return false;
        }
        Library.MacroLibOpen = true;
        Library.UserLibRefNum = ref;
        b.openedLibrary = true;
    }
    b.ref = Library.UserLibRefNum;
    b.invalid = "Invalid USER.LIB file";
    if (!findMacro(b, macroName)) return false;
    expanding.push_back(macroName);
    return true;
}

void MacroEndBody()
{
    expanding.pop_back();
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
                          device->y, b.xOffset, b.yOffset, device->name, b.objs, b.wires, b.texts);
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
