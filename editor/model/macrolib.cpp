// User macro library writer: the library rewritten whole with a macro saved,
// replaced or deleted, and the macros that use a macro.
#include "model/macrolib.h"

#include "model/cirfile.h"
#include "model/devdata.h"
#include "model/hooks.h"
#include "model/images.h"
#include "model/library.h"
#include "model/message.h"
#include "model/model.h"
#include "model/resids.h"
#include "plat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The new library being put together in memory: its slot, where each entry
// written starts (their next offsets are filled in once all are written),
// and why the new macro's circuit could not be written, which is shown once
// the library's lock is let go.
struct LibOut {
    int16_t ref;
    std::vector<int32_t> entries;
    OSErr err = noErr;
    std::string bodyError;
};

// Starts a new entry with a 0 for its next offset.
void startEntry(LibOut &out)
{
    int32_t here;
    if (out.err || (out.err = GetFPos(out.ref, &here))) return;
    out.err = WriteI32(out.ref, 0);
    out.entries.push_back(here);
}

// Chains the entries of a library put together in memory, each next offset
// the start of the entry after it (the last one's 0), and counts them in the
// heading.
void chainEntries(std::string &bytes, const std::vector<int32_t> &entries)
{
    auto *p = (uint8_t *)bytes.data();
    putI16(p + 2, (int16_t)entries.size());
    for (size_t i = 0; i + 1 < entries.size(); i++)
        putI32(p + entries[i], entries[i + 1]);
}

// Copies (out non-null) or passes over (out null) n bytes of the old library.
OSErr copyBytes(int16_t in, LibOut *out, int64_t n)
{
    if (OSErr err = CheckRoom(in, n)) return err;
    if (!out) return SetFPos(in, 3, (int32_t)n);
    std::vector<uint8_t> buffer((size_t)n);
    if (OSErr err = FSRead(in, (int32_t)n, buffer.data())) return err;
    return out->err ? out->err : (out->err = FSWrite(out->ref, (int32_t)n, buffer.data()));
}

OSErr copyCounted(int16_t in, LibOut *out, int16_t *count)
{
    if (OSErr err = ReadI16(in, count)) return err;
    if (*count < 0) return badFormatErr;
    if (out && !out->err) out->err = WriteI16(out->ref, *count);
    return out ? out->err : noErr;
}

// The macro a device record places (its name), or "" for another device.
std::string macroPlaced(const ObjListNode &d)
{
    return IsMacroType(d.type) ? std::string(d.name, strnlen(d.name, sizeof d.name)) : "";
}

// A device record of the current format, copied as it is with its string
// block; stored is the device memory that follows it, macro the macro it
// places.
OSErr copyDevice(int16_t in, LibOut *out, int *stored, std::string *macro)
{
    uint8_t image[kDevImage];
    if (OSErr err = FSRead(in, kDevImage, image)) return err;
    ObjListNode d{};
    ImageMarks marks;
    DecodeListNode(image, kDevImage, d, marks);
    *stored = DeviceMemoryStored(d.type);
    *macro = macroPlaced(d);
    if (out && !out->err) out->err = FSWrite(out->ref, kDevImage, image);
    if (!marks.data) return noErr;
    int16_t length;
    if (OSErr err = copyCounted(in, out, &length)) return err;
    return length < 1 ? badFormatErr : copyBytes(in, out, length);
}

// A device record of an older format, converted to the current one; its
// strings come from the library, as reading the old entry gives them.
OSErr convertDevice(int16_t in, LibOut *out, const char *name, int *stored, std::string *macro)
{
    auto *d = (ObjListNode *)std::calloc(1, sizeof(ObjListNode));
    if (!d) return paramErr;
    OSErr err = FSReadListNode(in, d, true);
    if (!err && out && Library.MacroInputFileVersion < kMacroLibDeviceStrings)
        FindObjLibPosition(name, d, true);
    if (!err && out && !out->err) out->err = FSWriteListNode(out->ref, d);
    *stored = DeviceMemoryStored(d->type);
    *macro = macroPlaced(*d);
    FreeListNode(d);
    return err;
}

// The body of one old entry: its devices are converted to the current record
// size; an entry of an old version takes its devices' strings from the
// library, as reading it would. With held, the names of the macros the body
// places (its own symbol aside) are added to it.
OSErr copyBody(int16_t in, LibOut *out, std::vector<std::string> *held = nullptr)
{
    int16_t devices;
    if (OSErr err = copyCounted(in, out, &devices)) return err;
    for (int i = 0; i < devices; i++) {
        char name[kNameLen + 1] = {};
        if (OSErr err = FSRead(in, kNameLen, name)) return err;
        if (out && !out->err) out->err = FSWrite(out->ref, kNameLen, name);
        int stored;
        std::string macro;
        if (OSErr err = Library.MacroInputFileVersion >= kMacroLibPrefixFields
                            ? copyDevice(in, out, &stored, &macro)
                            : convertDevice(in, out, name, &stored, &macro))
            return err;
        if (held && i > 0 && !macro.empty()) held->push_back(macro);
        if (stored)
            if (OSErr err = copyBytes(in, out, stored)) return err;
    }
    int16_t wires;
    if (OSErr err = copyCounted(in, out, &wires)) return err;
    if (OSErr err = copyBytes(in, out, (int64_t)wires * (kWireImage + 8))) return err;
    for (int i = 0; i < wires; i++) {
        int16_t k;
        if (OSErr err = copyCounted(in, out, &k)) return err;
        if (OSErr err = copyBytes(in, out, (int64_t)k * kVertexImage)) return err;
    }
    int16_t texts;
    if (OSErr err = copyCounted(in, out, &texts)) return err;
    for (int i = 0; i < texts; i++) {
        uint8_t image[kTextImage];
        if (OSErr err = FSRead(in, kTextImage, image)) return err;
        int16_t length = getI16(image + 56);
        if (length < 0) return badFormatErr;
        if (out && !out->err) out->err = FSWrite(out->ref, kTextImage, image);
        if (OSErr err = copyBytes(in, out, length)) return err;
    }
    return out ? out->err : noErr;
}

} // namespace

OSErr PassMacroBody(int16_t in)
{
    return copyBody(in, nullptr);
}

namespace {

// The drawing of one old entry: a picture or the shapes.
OSErr copyDrawing(int16_t in, LibOut *out, const ObjLibNode &lib)
{
    if (lib.type == dtPicture) {
        int32_t size;
        if (OSErr err = ReadI32(in, &size)) return err;
        if (size < 0) return badFormatErr;
        if (out && !out->err) out->err = WriteI32(out->ref, size);
        return copyBytes(in, out, size);
    }
    int16_t shapes;
    if (OSErr err = copyCounted(in, out, &shapes)) return err;
    return copyBytes(in, out, (int64_t)shapes * kShapeImage);
}

} // namespace

OSErr PassMacroDrawing(int16_t in, const ObjLibNode &lib)
{
    return copyDrawing(in, nullptr, lib);
}

OSErr PassMacroEntry(int16_t in, const ObjLibNode &lib)
{
    OSErr err = copyDrawing(in, nullptr, lib);
    return err ? err : copyBody(in, nullptr);
}

namespace {

// Writes the macro under definition as a new entry.
void writeNewMacro(LibOut &out)
{
    ObjListNode *device = Circuit.MacroObjListPtr;
    ObjLibNode *lib = device->lib;
    startEntry(out);
    SaveLibDeviceData(lib, device);
    lib->menuId = -2;
    if (!out.err) out.err = FSWriteLibNode(out.ref, lib);
    if (out.err) return;
    if (lib->type == dtPicture) {
        out.err = WriteI32(out.ref, lib->picture ? lib->pictureSize : 0);
        if (!out.err && lib->picture) out.err = FSWrite(out.ref, lib->pictureSize, lib->picture);
    } else {
        out.err = WriteShapeList(out.ref, lib->shapes);
    }
    if (out.err) return;
    if (const char *error = SaveCircuitOnly(out.ref)) {
        out.bodyError = error;
        out.err = ioErr;
    }
}

// Moves a device to the front of the device list.
void moveToFront(ObjListNode *device)
{
    for (ObjListNode *p = Circuit.ObjListHead; p->next != Circuit.ObjListHead; p = p->next)
        if (p->next == device) {
            p->next = device->next;
            break;
        }
    device->next = Circuit.ObjListHead->next;
    Circuit.ObjListHead->next = device;
}

int64_t fileSize(const char *path)
{
    int16_t ref;
    if (FSOpen(path, &ref) != noErr) return -1;
    int32_t size = 0;
    GetEOF(ref, &size);
    FSClose(ref);
    return size;
}

} // namespace

ObjListNode *MacroUser(ObjListNode *first, const char *name, const ObjListNode *skip)
{
    // A macro's inside follows its device in the list, one level down.
    ObjListNode *outer = nullptr;
    for (ObjListNode *d = first; d != Circuit.ObjListHead; d = d->next) {
        if (d->level != -1) outer = d;
        if (d == skip || !IsMacroType(d->type)) continue;
        std::string own(d->name, strnlen(d->name, sizeof d->name));
        if (StrMinusTildeCmp(own.c_str(), name) == 0) return outer ? outer : d;
    }
    return nullptr;
}

std::vector<std::string> LibraryMacroUsers(const FileReply *macroLib, const char *name)
{
    // Each entry's name and the macros its body places, in library order.
    struct Entry {
        std::string name;
        std::vector<std::string> held;
        bool user = false;
    };
    std::vector<Entry> entries;
    int16_t in;
    if (FSOpen(macroLib->path, &in) != noErr) return {};
    WalkMacroLibrary(in, [&](MacroEntry &e) {
        Entry entry{e.lib->name};
        OSErr err = copyDrawing(in, nullptr, *e.lib);
        if (!err) err = copyBody(in, nullptr, &entry.held);
        if (!err) entries.push_back(std::move(entry));
        return err;
    });
    FSClose(in);
    // A macro that holds a user uses the macro too, however deep.
    auto holds = [](const Entry &e, const std::string &macro) {
        for (const std::string &h : e.held)
            if (StrMinusTildeCmp(h.c_str(), macro.c_str()) == 0) return true;
        return false;
    };
    for (bool found = true; found;) {
        found = false;
        for (Entry &e : entries) {
            if (e.user || StrMinusTildeCmp(e.name.c_str(), name) == 0) continue;
            bool uses = holds(e, name);
            for (const Entry &u : entries)
                uses = uses || (u.user && holds(e, u.name));
            if (uses) e.user = found = true;
        }
    }
    std::vector<std::string> users;
    for (const Entry &e : entries)
        if (e.user) users.push_back(StrMinusTildeAndMinus(e.name.c_str()));
    return users;
}

std::string MacroLibraryText(const LibraryRewrite &rewrite)
{
    const std::string shown = plat_program_text(rewrite.library.c_str());
    const char *path = shown.c_str();
    switch (rewrite.problem) {
    case 0: return "";
    case mlNotOpened:
        return FormatMessageText("Could not open '%s': %s. ", path, rewrite.reason.c_str());
    case mlNotCreated:
        return FormatMessageText("Could not create/open '%s': %s. ", path, rewrite.reason.c_str());
    case mlNoRoom:
    case mlNotSaved:
    case mlFailed:
        return FormatMessageText("Could not save '%s': %s. ", path, rewrite.reason.c_str());
    case mlNameTaken:
        return FormatMessageText("The macro '%s' is not saved: another program saved a macro of "
                                 "that name\rinto '%s' since the library was read.\rRename the "
                                 "macro and save it again.",
                                 rewrite.reason.c_str(), path);
    case mlInvalid: return InvalidLibraryText("Invalid MACRO LIBRARY file", path);
    default: return rewrite.reason;
    }
}

std::string SaveMacroCircuit(HWND, bool reload, FileReply *macroLib, bool deleteMode,
                             const char *macroName)
{
    Library.MacroNotSavedPtr = nullptr;
    if (deleteMode && DisplayMessage(msgWorkAreaCleared, MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
        return "";
    return MacroLibraryText(RewriteMacroLibrary(macroLib, reload, deleteMode, macroName));
}

namespace {

// Whether the editor's library holds a record of that name other than skip:
// a macro the editor read from its library, or the untouched copy of one
// being edited.
bool listHolds(const std::string &name, const ObjLibNode *skip)
{
    for (ObjLibNode *l = Circuit.ObjLibListHead->next; l != Circuit.ObjLibListHead; l = l->next)
        if (l != skip && name == l->name) return true;
    return false;
}

// What a rewrite does with the library's entries: the entry it leaves out
// (deleted, or replaced by the macro under definition), the entry after
// which the new macro goes, and whether a macro of the replaced name in the
// library is another program's (a name the editor did not read there).
struct MacroChange {
    bool deleteMode;
    std::string name, insertName, replaceName;
    bool newName;
};

// Puts the new library together in memory from the library at path as it is
// now and saves it in the library's place, all under the library's lock.
// Nothing is shown to the user here: why the new macro's circuit could not
// be written goes into *bodyError.
LibraryRewrite rewriteLocked(const char *path, const MacroChange &change, std::string *bodyError)
{
    // The library is read and replaced under its lock, from what it holds
    // now: a macro another program saved or deleted meanwhile stays saved or
    // deleted, and nothing it writes comes between the read and the
    // replacement.
    FSLock lock;
    std::string why;
    if (OSErr err = FSLockFile(path, &lock, &why))
        return {mlNotSaved, path, FSFailureReason(err, why)};
    const bool deleteMode = change.deleteMode;
    ModelHooks.sheet.changeUndo();
    int64_t size = fileSize(path);
    if (size > 0) {
        int64_t need = size + (deleteMode ? 0 : CircuitInfo(nullptr, 0));
        int64_t room = AvailableDiskSpace(path);
        if (need > room)
            return {mlNoRoom, path,
                    "the disk is full (" + std::to_string(need) + " bytes needed, " +
                        std::to_string(room) + " free)"};
    }
    // The new library is written whole beside the old one and replaces it in
    // one step, so there is no moment without a library. Its temporary file
    // is made first: a library that may not be replaced is refused before
    // anything is read.
    int16_t temp;
    if (OSErr err = FSOpenTemp(path, &temp, &why))
        return LibraryRewrite{err == notFileErr ? mlNotCreated : mlNotSaved, path,
                              FSFailureReason(err, why)};
    LibOut out;
    if (OSErr err = FSOpenBytes(&out.ref)) {
        FSClose(temp); // the temporary file goes with it
        return {mlFailed, path, OSErrToStr(err)};
    }
    int16_t in = -1;
    auto abandon = [&](const LibraryRewrite &problem) {
        if (in >= 0) FSClose(in);
        FSClose(out.ref);
        FSClose(temp);
        return problem;
    };
    if (OSErr err = FSOpen(path, &in)) {
        in = -1;
        if (deleteMode) return abandon({mlNotOpened, path, OSErrToStr(err)});
    }
    // The count is put right once the entries are written.
    out.err = WriteI16(out.ref, MacroOutputFileVersion);
    if (!out.err) out.err = WriteI16(out.ref, 0);
    if (!out.err) out.err = FSWrite(out.ref, 22, kUserLibHeading);
    ModelBeginWait();
    bool newWritten = false, taken = false;
    OSErr readErr = noErr;
    if (in >= 0)
        readErr = WalkMacroLibrary(in, [&](MacroEntry &e) {
            ObjLibNode &lib = *e.lib;
            bool keep = deleteMode ? lib.name != change.name : lib.name != change.replaceName;
            if (!keep && change.newName) {
                taken = e.stop = true;
                return noErr;
            }
            LibOut *target = keep ? &out : nullptr;
            if (keep) {
                startEntry(out);
                if (!out.err) out.err = FSWriteLibNode(out.ref, &lib);
            }
            OSErr err = copyDrawing(in, target, lib);
            if (!err) err = copyBody(in, target);
            if (!err && !deleteMode && !newWritten &&
                (StrMinusTildeCmp(lib.name, change.insertName.c_str()) == 0 || e.last)) {
                writeNewMacro(out);
                newWritten = true;
            }
            e.stop = out.err != noErr;
            return err;
        });
    if (!readErr && !out.err && !deleteMode && !newWritten && !taken) writeNewMacro(out);
    ModelEndWait();
    *bodyError = out.bodyError;
    if (taken)
        return abandon({mlNameTaken, path, StrMinusTildeAndMinus(change.replaceName.c_str())});
    if (readErr)
        return abandon(readErr == badFormatErr || readErr == eofErr
                           ? LibraryRewrite{mlInvalid, path}
                           : LibraryRewrite{mlFailed, path, OSErrToStr(readErr)});
    if (out.err) return abandon({mlFailed, path, OSErrToStr(out.err)});
    const bool newLibrary = in < 0;
    if (in >= 0) FSClose(in);
    std::string bytes;
    if (OSErr err = FSCloseBytes(out.ref, &bytes)) {
        FSClose(temp);
        return {mlFailed, path, OSErrToStr(err)};
    }
    // The last macro deleted, the library goes.
    if (out.entries.empty()) {
        FSClose(temp);
        FSDelete(path);
        return {};
    }
    chainEntries(bytes, out.entries);
    // A library that did not exist yet is made by this last step.
    if (OSErr err = FSCommitBytes(temp, bytes.data(), bytes.size(), &why))
        return LibraryRewrite{newLibrary ? mlNotCreated : mlNotSaved, path,
                              FSFailureReason(err, why)};
    return {};
}

} // namespace

LibraryRewrite RewriteMacroLibrary(FileReply *macroLib, bool reload, bool deleteMode,
                                   const char *macroName)
{
    MacroChange change{deleteMode, macroName ? macroName : ""};
    // The macro deleted leaves the editor's library only once the file is
    // written without it: a refused or failed write keeps both.
    ObjLibNode *deleted = nullptr;
    if (deleteMode) {
        for (ObjLibNode *l = Circuit.ObjLibListHead->next; l != Circuit.ObjLibListHead; l = l->next)
            if (StrMinusTildeCmp(l->name, change.name.c_str()) == 0) {
                change.name = l->name;
                deleted = l;
                break;
            }
        DisposeOfCircuit();
    } else {
        if (!Circuit.MacroObjListPtr || !Circuit.MacroObjListPtr->lib)
            return {mlNoMacro, macroLib->path,
                    "Before a macro can be saved you must\rdo a 'Define New Macro' command."};
        // A macro whose circuit uses it, itself or inside another macro,
        // would contain itself and could never be read back.
        const char *own = Circuit.MacroObjListPtr->lib->name;
        if (ObjListNode *user =
                MacroUser(Circuit.ObjListHead->next, own, Circuit.MacroObjListPtr)) {
            std::string bare = StrMinusTildeAndMinus(own);
            std::string holder(user->name, strnlen(user->name, sizeof user->name));
            return {mlHoldsItself, macroLib->path,
                    FormatMessageText("The macro '%s' cannot be saved: its circuit holds '%s',",
                                      bare.c_str(), StrMinusTildeAndMinus(holder.c_str())) +
                        FormatMessageText("\rwhich uses '%s', so the macro would contain itself.",
                                          bare.c_str())};
        }
        moveToFront(Circuit.MacroObjListPtr);
        change.replaceName = Circuit.MacroObjListPtr->lib->name;
        change.insertName = !change.name.empty() ? change.name
                            : Circuit.MacroObjListPtr->name[0]
                                ? std::string(Circuit.MacroObjListPtr->name)
                                : change.replaceName;
        // A macro saved into the library in use under a name the editor did
        // not read there (a new macro, or one renamed) replaces no macro of
        // that name another program saved since.
        change.newName = reload && !listHolds(change.replaceName, Circuit.MacroObjListPtr->lib);
    }
    std::string bodyError;
    LibraryRewrite rewrite = rewriteLocked(macroLib->path, change, &bodyError);
    // The lock is let go: other editors go on while the user reads why the
    // new macro's circuit could not be written.
    if (!bodyError.empty()) ShowWarning(bodyError.c_str());
    if (rewrite.problem) return rewrite;
    if (deleted) DisposeOfObjLibNode(deleted);
    Circuit.Changes = 0;
    DisposeOfCircuit();
    if (reload) {
        std::string reread =
            LoadLib(llAll, &Files.DeviceLibReply, macroLib, Circuit.ObjLibListHead).error;
        if (!reread.empty()) rewrite = {mlReread, macroLib->path, reread};
        SetReplyPath(&Files.FileName, "UNTITLED.CIR");
    }
    UpdateCircuitTitle();
    ModelRepaintCircuit();
    ModelEndWait();
    return rewrite;
}
