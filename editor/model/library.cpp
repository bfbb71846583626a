// Device library and user macro library: their readers and the library
// record reader and writer; the application builds the menus from them.
#include "model/library.h"

#include "model/cirfile.h"
#include "model/devtypes.h"
#include "model/hooks.h"
#include "model/resids.h"
#include "model/shared.h"
#include "model/images.h"
#include "model/message.h"
#include "model/model.h"
#include "plat.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

LibraryState Library;
const int16_t MacroOutputFileVersion = kMacroLibPrefixFields;

const char kDeviceLibHeading[] = "SCHEMTRAX LAB DEVICE LIB";
const char kDeviceLibVerHeading[] = "SCHEMTRAX LAB DEVICE VER";
const char kUserLibHeading[] = "SCHEMTRAX LAB USER LIB";

bool ValidZirovObject(int16_t type)
{
    return !TypeHas(type, tfNoNetlist);
}

bool ValidFileHeading(int16_t refNum, const char *heading)
{
    size_t n = std::strlen(heading);
    char buffer[64] = {};
    if (FSRead(refNum, (int32_t)n, buffer) != noErr) {
        FSClose(refNum);
        return false;
    }
    if (std::memcmp(buffer, heading, n) == 0) return true;
    if (std::strcmp(heading, kDeviceLibHeading) == 0 &&
        std::memcmp(buffer, kDeviceLibVerHeading, n) == 0 &&
        ReadF32(refNum, &Library.DeviceLibVersion) == noErr)
        return true;
    FSClose(refNum);
    return false;
}

/* ---------------------------------------------------------------------------
 * Library records
 * ------------------------------------------------------------------------- */

namespace {

int libImageSize(bool fromMacroLib)
{
    constexpr int kSizes[] = {kLibImageV3, kLibImageV4, kLibImage};
    return kSizes[RecordEra(fromMacroLib, Library.MacroInputFileVersion, Library.DeviceLibVersion,
                            kVersionNone)];
}

} // namespace

OSErr FSReadLibNode(int16_t refNum, ObjLibNode *lib, bool fromMacroLib)
{
    int size = libImageSize(fromMacroLib);
    uint8_t image[kLibImage];
    if (OSErr err = FSRead(refNum, size, image)) return err;
    ImageMarks marks;
    DecodeLibNode(image, size, *lib, marks);
    if (size == kLibImageV3) {
        lib->instanceFlags = OldFileDeviceFlags(lib->name);
        if (!ValidZirovObject(lib->type)) lib->instanceFlags |= ifNoNetlist;
    }
    if (!marks.data) return noErr;
    return ReadStringBlock(refNum, lib->s);
}

namespace {

// The start of a user macro library: its version, its macro count and its
// heading.
OSErr ReadUserLibStart(int16_t refNum, int16_t *count)
{
    *count = 0;
    char heading[sizeof kUserLibHeading] = {};
    OSErr err = ReadI16(refNum, &Library.MacroInputFileVersion);
    if (!err) err = ReadI16(refNum, count);
    if (!err) err = FSRead(refNum, 22, heading);
    // A version this program never wrote decides record sizes it cannot
    // know: reading on would lose what the library holds.
    if (err == eofErr || (!err && (std::memcmp(heading, kUserLibHeading, 22) != 0 || *count < 0 ||
                                   Library.MacroInputFileVersion < 1 ||
                                   Library.MacroInputFileVersion > MacroOutputFileVersion)))
        return badFormatErr;
    return err;
}

// The next offset at the start of an entry; length is the file's.
OSErr ReadEntryOffset(int16_t refNum, bool last, int32_t length, int32_t *next)
{
    int32_t start;
    if (OSErr err = GetFPos(refNum, &start)) return err;
    if (OSErr err = ReadI32(refNum, next)) return err;
    if ((*next != 0 && (*next <= start || *next > length)) || (*next == 0 && !last))
        return badFormatErr;
    return noErr;
}

} // namespace

std::string InvalidLibraryText(const char *invalid, const char *path)
{
    return FormatMessageText("%s:\r'%s'", invalid, plat_program_text(path).c_str());
}

OSErr WalkMacroLibrary(int16_t refNum, const std::function<OSErr(MacroEntry &)> &read)
{
    int16_t count = 0;
    int32_t length = 0;
    OSErr err = SetFPos(refNum, 1, 0);
    if (!err) err = GetEOF(refNum, &length);
    if (!err) err = ReadUserLibStart(refNum, &count);
    bool stopped = false;
    for (int j = 1; j <= count && !err && !stopped; j++) {
        int32_t next;
        if ((err = ReadEntryOffset(refNum, j == count, length, &next))) break;
        auto *lib = (ObjLibNode *)std::calloc(1, sizeof(ObjLibNode));
        if (!lib) return libMemErr;
        MacroEntry entry{lib, j == count};
        err = FSReadLibNode(refNum, lib, true);
        if (!err) err = read(entry);
        if (!entry.keep) FreeLibNode(lib);
        stopped = entry.stop;
        // A body may not run into the entry after it.
        int32_t at;
        if (!err && next && !(err = GetFPos(refNum, &at)))
            err = at > next ? badFormatErr : stopped ? noErr : SetFPos(refNum, 1, next);
    }
    // The counted macros end the file: more bytes mean a count that leaves
    // macros out.
    int32_t end;
    if (!err && !stopped && !(err = GetFPos(refNum, &end)) && end != length) err = badFormatErr;
    return err;
}

OSErr FSWriteLibNode(int16_t refNum, const ObjLibNode *lib)
{
    ImageWriter w;
    EncodeLibNode(w, *lib);
    if (OSErr err = WriteImage(refNum, w)) return err;
    return WriteStringBlock(refNum, lib->s);
}

namespace {

// Memory for a shape or a picture could not be had; the readers give their
// allocation texts for these.
constexpr OSErr shapeMemErr = -102;
constexpr OSErr pictureMemErr = -103;

} // namespace

OSErr ReadShapeList(int16_t refNum, ShapeNode **first)
{
    *first = nullptr;
    int16_t count;
    if (OSErr err = ReadI16(refNum, &count)) return err;
    if (count < 0) return badFormatErr;
    if (OSErr err = CheckRoom(refNum, (int64_t)count * kShapeImage)) return err;
    ShapeNode **link = first;
    for (int i = 0; i < count; i++) {
        uint8_t image[kShapeImage];
        if (OSErr err = FSRead(refNum, kShapeImage, image)) return err;
        auto *s = (ShapeNode *)std::calloc(1, sizeof(ShapeNode));
        if (!s) return shapeMemErr;
        DecodeShape(image, *s);
        *link = s;
        link = &s->next;
    }
    return noErr;
}

OSErr WriteShapeList(int16_t refNum, const ShapeNode *first)
{
    int count = 0;
    for (const ShapeNode *s = first; s; s = s->next)
        count++;
    if (count > INT16_MAX) return paramErr;
    ImageWriter w;
    w.i16((int16_t)count);
    for (const ShapeNode *s = first; s; s = s->next)
        EncodeShape(w, *s);
    return WriteImage(refNum, w);
}

OSErr ReadPicture(int16_t refNum, ObjLibNode *lib)
{
    int32_t size;
    if (OSErr err = ReadI32(refNum, &size)) return err;
    if (size < 0) return badFormatErr;
    if (OSErr err = CheckRoom(refNum, size)) return err;
    auto *bytes = (uint8_t *)std::malloc(size ? (size_t)size : 1);
    if (!bytes) return pictureMemErr;
    if (OSErr err = FSRead(refNum, size, bytes)) {
        std::free(bytes);
        return err;
    }
    lib->picture = bytes;
    lib->pictureSize = size;
    return noErr;
}

/* ---------------------------------------------------------------------------
 * Reading the libraries
 * ------------------------------------------------------------------------- */

namespace {

constexpr const char *kDeviceLib = "the device library";
constexpr const char *kMacroLib = "the macro library";

// A library's path as the user is told it: absolute where it can be made so.
std::string shownPath(const FileReply *reply)
{
    std::error_code ec;
    std::string path = std::filesystem::absolute(reply->path, ec).string();
    return ec ? std::string(reply->path) : path;
}

// A library refused: the failure's text for the user, and which library was
// refused and why.
LibraryRead refuse(const char *what, const FileReply *reply, const std::string &why,
                   const std::string &text)
{
    return {text, std::string(what) + " " + shownPath(reply) + ": " + why};
}

// Why a library's contents were refused: the reader's code in words.
std::string damage(OSErr err)
{
    return err == badFormatErr || err == eofErr ? "damaged (cut short or not a library of its kind)"
                                                : OSErrToStr(err);
}

// Opens a library, offering to look for it when it is not where expected;
// *code is why the last try failed.
bool openLibrary(FileReply *reply, int titleId, int16_t *refNum, OSErr *code)
{
    if ((*code = FSOpen(reply->path, refNum)) == noErr) return true;
    std::string q = FormatMessageText("Could not find '%s'.\rWould you like to look for it?",
                                      plat_program_text(reply->path).c_str());
    HWND frame = ModelFrameWindow();
    int answer =
        MessageBox(MessageOwner(frame), q.c_str(), "File Error", MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES &&
        ModelHooks.app.getFile(frame, reply, "Library (*.lib)|*.lib|", titleId, true, true))
        return (*code = FSOpen(reply->path, refNum)) == noErr;
    return false;
}

// The text for a reader's code: the format's invalid-file text for a file
// that breaks its bounds, the allocation texts, else the code's own text.
const char *codeText(OSErr err, const char *invalid)
{
    switch (err) {
    case badFormatErr: return invalid;
    case shapeMemErr: return "malloc SPtr2";
    case pictureMemErr: return "GlobalAlloc(GMEM_MOVEABLE,PicSize);";
    case libMemErr: return "calloc ObjLibPtr";
    default: return OSErrToStr(err);
    }
}

LibraryRead readDeviceLibrary(int flags, FileReply *reply, ObjLibNode *head)
{
    int16_t ref;
    OSErr code;
    if (!openLibrary(reply, msgOpenDeviceLibrary, &ref, &code))
        return refuse(kDeviceLib, reply, OSErrToStr(code), "Can not open 'DEVICE.LIB'");
    Library.DeviceLibVersion = (float)kVersionNone;
    // A damaged library is named in its box, as USER.LIB is.
    const std::string invalid =
        InvalidLibraryText("Invalid DEVICE.LIB file", shownPath(reply).c_str());
    if (!ValidFileHeading(ref, kDeviceLibHeading))
        return refuse(kDeviceLib, reply, damage(badFormatErr), invalid);
    MakePathAbsolute(reply);
    ModelBeginWait();
    int16_t *geometry[6] = {&Library.PinXLength,      &Library.PinYLength,
                            &Library.BubbleXDiameter, &Library.BubbleYDiameter,
                            &Library.BubbleXRadius,   &Library.BubbleYRadius};
    OSErr err = noErr;
    for (int16_t *g : geometry) {
        int16_t v;
        if (!err) err = ReadI16(ref, &v);
        if (!err && (flags & llPinGeometry)) *g = v;
    }
    // A library that ends inside its pin geometry is cut short, not empty.
    if (err == eofErr) err = badFormatErr;
    int size = libImageSize(false);
    while (!err) {
        // The end of the file between two records is the normal end.
        int32_t pos, length;
        if ((err = GetFPos(ref, &pos)) || (err = GetEOF(ref, &length))) break;
        if (pos == length) {
            err = eofErr;
            break;
        }
        if (length - pos < size) {
            err = badFormatErr;
            break;
        }
        auto *lib = (ObjLibNode *)std::calloc(1, sizeof(ObjLibNode));
        if (!lib) {
            FSClose(ref);
            ModelEndWait();
            return {"calloc ObjLibPtr", ""};
        }
        err = FSReadLibNode(ref, lib, false);
        if (!err && lib->type != dtPicture) err = ReadShapeList(ref, &lib->shapes);
        if (!err && lib->type == dtPicture)
            err = badFormatErr; // the device library holds no pictures
        if (err) {
            FreeLibNode(lib);
            break;
        }
        lib->origin = NameEndsWith(lib->name, '-') ? loHidden : loLibrary;
        AppendLibNode(head, lib);
    }
    OSErr closeErr = FSClose(ref);
    ModelEndWait();
    if (err != eofErr)
        return refuse(kDeviceLib, reply, damage(err), codeText(err, invalid.c_str()));
    if (closeErr) return refuse(kDeviceLib, reply, OSErrToStr(closeErr), OSErrToStr(closeErr));
    return {};
}

OSErr readMacroOrigin(int16_t ref, ObjLibNode *lib);

// Reads what follows a macro entry's record into it: the drawing, and the
// origin from the body.
OSErr readMacroEntry(int16_t ref, ObjLibNode *lib)
{
    OSErr err = lib->type == dtPicture ? ReadPicture(ref, lib) : ReadShapeList(ref, &lib->shapes);
    if (err) return err;
    int32_t body;
    if ((err = GetFPos(ref, &body))) return err;
    if ((err = readMacroOrigin(ref, lib))) return err;
    // The whole body is passed over, so that a body that does not read as
    // one is found here and not in a later rewrite.
    if ((err = SetFPos(ref, 1, body))) return err;
    return PassMacroBody(ref);
}

// The origin of a macro from the start of its body: a body with more than
// the symbol device, or with wires, is a circuit.
OSErr readMacroOrigin(int16_t ref, ObjLibNode *lib)
{
    OSErr err;
    lib->origin = loSymbolMacro;
    int16_t devices;
    if ((err = ReadI16(ref, &devices))) return err;
    if (devices < 0) return badFormatErr;
    if (devices > 1) {
        lib->origin = loCircuitMacro;
    } else if (devices == 1) {
        char name[kNameLen];
        if ((err = FSRead(ref, kNameLen, name))) return err;
        auto *scratch = (ObjListNode *)std::calloc(1, sizeof(ObjListNode));
        if (!scratch) return paramErr;
        err = FSReadListNode(ref, scratch, true);
        if (!err && DeviceMemoryStored(scratch->type))
            err = SkipBytes(ref, DeviceMemoryStored(scratch->type));
        FreeListNode(scratch);
        int16_t wires = 0;
        if (!err) err = ReadI16(ref, &wires);
        if (!err && wires > 0) lib->origin = loCircuitMacro;
    }
    return err;
}

LibraryRead readMacroLibrary(FileReply *reply, ObjLibNode *head)
{
    int16_t ref;
    OSErr code;
    if (!openLibrary(reply, msgOpenUserLibrary, &ref, &code))
        return {}; // no macro library is no error
    MakePathAbsolute(reply);
    ObjLibNode *before = head;
    while (before->next != head)
        before = before->next;
    OSErr err = WalkMacroLibrary(ref, [&](MacroEntry &e) {
        OSErr read = readMacroEntry(ref, e.lib);
        if (!read) {
            AppendLibNode(head, e.lib);
            e.keep = true;
        }
        return read;
    });
    OSErr closeErr = FSClose(ref);
    if (err) {
        // A refused library gives the list none of its macros.
        while (before->next != head) {
            ObjLibNode *lib = before->next;
            before->next = lib->next;
            FreeLibNode(lib);
        }
        std::string invalid = InvalidLibraryText("Invalid USER.LIB file", reply->path);
        return refuse(kMacroLib, reply, damage(err),
                      codeText(err == eofErr ? badFormatErr : err, invalid.c_str()));
    }
    if (closeErr) return refuse(kMacroLib, reply, OSErrToStr(closeErr), OSErrToStr(closeErr));
    return {};
}

} // namespace

/* ---------------------------------------------------------------------------
 * Writing a device library
 * ------------------------------------------------------------------------- */

OSErr WriteDeviceLibrary(const char *path, float version, ObjLibNode *head)
{
    // The records go out at their current size, which readers take only
    // from a library whose version lies above the prefix fields' version.
    if (!(VersionOrder(version, kVersionPrefixFields) > 0)) return paramErr;
    int16_t ref;
    if (OSErr err = FSOpenTemp(path, &ref)) return err;
    ImageWriter w;
    w.raw(kDeviceLibVerHeading, 24);
    w.f32(version);
    for (int16_t g : {Library.PinXLength, Library.PinYLength, Library.BubbleXDiameter,
                      Library.BubbleYDiameter, Library.BubbleXRadius, Library.BubbleYRadius})
        w.i16(g);
    OSErr err = WriteImage(ref, w);
    for (ObjLibNode *lib = head->next; lib != head && !err; lib = lib->next) {
        err = FSWriteLibNode(ref, lib);
        if (!err) err = WriteShapeList(ref, lib->shapes);
    }
    return FSCommitTemp(ref, err);
}

LibraryRead ReadLibraries(int flags, FileReply *deviceLib, FileReply *macroLib, ObjLibNode *head)
{
    DisposeOfObjLibList(head);
    SetCircuitScale(100);
    LibraryRead read;
    bool endWait = true; // a device library that failed already restored the cursor
    if (flags & llDeviceLib) {
        read = readDeviceLibrary(flags, deviceLib, head);
        endWait = read.error.empty();
    }
    if (read.error.empty()) read = readMacroLibrary(macroLib, head);
    if (endWait) ModelEndWait();
    if (head == Circuit.ObjLibListHead) ModelHooks.sheet.libraryChanged();
    return read;
}

LibraryRead LoadLib(int flags, FileReply *deviceLib, FileReply *macroLib, ObjLibNode *head)
{
    LibraryRead read = ReadLibraries(flags, deviceLib, macroLib, head);
    // A refused library leaves the list without its records (and a refused
    // macro library the device library's whole): the menus are built from
    // the list all the same, so that none offers a device the list lost.
    const char *menus = flags & llMenus ? ModelHooks.app.buildLibraryMenus(head) : nullptr;
    if (!read.error.empty()) return read;
    ModelEndWait();
    if (menus) read.error = menus;
    return read;
}
