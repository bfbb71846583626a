// Macro definition and expansion: a new macro symbol from a package template
// or a clipboard picture, the inside circuit of a macro opened for editing,
// and the deep copy of library records.
#include "schematic/macrodef.h"

#include "model/binio.h"
#include "model/cirfile.h"
#include "model/engnum.h"
#include "model/fileio.h"
#include "model/hooks.h"
#include "model/macrolib.h"
#include "model/message.h"
#include "model/records.h"
#include "model/resids.h"
#include "model/shared.h"
#include "schematic/childwin.h"
#include "schematic/colors.h"
#include "schematic/dib.h"
#include "schematic/picture.h"
#include "schematic/pinmove.h"
#include "schematic/place.h"
#include "schematic/sheet.h"
#include "schematic/tracking.h"
#include "win_clip.h"
#include "win_picture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kPictureLimit = 65000; // bytes of a picture used as a symbol

const char kExcede[] =
    "The Clipboard contents excede the maximum\rsize allowed for user defined symbols.";

const char *templateName(int style)
{
    static const char *const kNames[] = {"DIP4-",  "DIP8-",  "DIP14-", "DIP16-",
                                         "DIP20-", "DIP24-", "DIP40-"};
    return style >= psDIP4 && style <= psDIP40 ? kNames[style - psDIP4] : nullptr;
}

void linkFirst(ObjLibNode *lib)
{
    lib->next = Circuit.ObjLibListHead->next;
    Circuit.ObjLibListHead->next = lib;
}

// Unlinks a record from the library list and frees it.
void abandon(ObjLibNode *lib)
{
    DisposeOfObjLibNode(lib);
}

void setName(ObjLibNode *lib, const char *name)
{
    std::snprintf(lib->name, sizeof lib->name, "%s", name);
}

// A copy of bytes in a block of its own; null when none could be had.
uint8_t *copyBytes(const void *bytes, size_t size)
{
    auto *copy = static_cast<uint8_t *>(SheetCalloc(1, size ? size : 1));
    if (copy && size) std::memcpy(copy, bytes, size);
    return copy;
}

const char *takeMetafile(ObjLibNode *lib)
{
    auto h = static_cast<HGLOBAL>(GetClipboardData(CF_METAFILEPICT));
    if (!h) return nullptr;
    auto *mfp = static_cast<METAFILEPICT *>(GlobalLock(h));
    if (!mfp) return "Unable to get MetaFile from clipboard.";
    HMETAFILE copy = CopyMetaFile(mfp->hMF, nullptr);
    HGLOBAL bits = copy ? GetMetaFileBits(copy) : nullptr;
    const char *err = nullptr;
    if (!bits) {
        err = "Unable to get MetaFile from clipboard.";
    } else if (GlobalSize(bits) > static_cast<DWORD>(kPictureLimit)) {
        err = "The Clipboard contents exceed the maximum\rsize allowed for user defined symbols.";
    } else {
        lib->pictureSize = static_cast<int32_t>(GlobalSize(bits));
        lib->picture = copyBytes(GlobalLock(bits), static_cast<size_t>(lib->pictureSize));
        GlobalUnlock(bits);
        if (!lib->picture) err = "Not enough memory to add Macro";
        putI16(lib->pictureField, mfp->mm);
        putI16(lib->pictureField + 2, mfp->xExt);
        putI16(lib->pictureField + 4, mfp->yExt);
        lib->pictureKind = 1;
    }
    if (bits) GlobalFree(bits);
    GlobalUnlock(h);
    return err;
}

// Keeps a packed bitmap of a global block as the record's picture, within
// the size limit; the block is freed.
const char *keepDIB(ObjLibNode *lib, uint8_t *dib, int16_t kind)
{
    int32_t size = GetDIBSize(dib);
    const char *err = nullptr;
    if (size > kPictureLimit)
        err = kExcede;
    else if (!(lib->picture = copyBytes(dib, static_cast<size_t>(size))))
        err = "Not enough memory to add Macro";
    FreeDIB(dib);
    if (err) return err;
    lib->pictureSize = size;
    lib->pictureKind = kind;
    return nullptr;
}

const char *takeBitmap(ObjLibNode *lib)
{
    auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    if (!bitmap) return nullptr;
    uint8_t *dib = PasteDDB(Sheet.MainWnd, bitmap);
    if (!dib)
        return "Unable to copy the contents of the Clipboard.\rCheck Clipboard to insure that it "
               "is\rcompatible with the current Import/Export format.";
    return keepDIB(lib, dib, 2);
}

const char *takeDIB(ObjLibNode *lib)
{
    auto clip = static_cast<HGLOBAL>(GetClipboardData(CF_DIB));
    if (!clip) return nullptr;
    uint8_t *dib = PasteDIB(Sheet.MainWnd, clip);
    if (!dib)
        return "Unable to copy the contents of the Clipboard.\rCheck the Clipboard format to "
               "insure that it is\rcompatible with the current Import/Export format.";
    return keepDIB(lib, dib, 0);
}

// Step 2 and 4 of a picture symbol: the picture of the chosen format.
const char *takePicture(ObjLibNode *lib)
{
    UINT format = Print.DesiredClipType == 1   ? CF_METAFILEPICT
                  : Print.DesiredClipType == 2 ? CF_BITMAP
                                               : CF_DIB;
    if (!IsClipboardFormatAvailable(format))
        return "The Clipboard does not contain the\rspecified Import/Export format.";
    const char *err = format == CF_METAFILEPICT ? takeMetafile(lib)
                      : format == CF_BITMAP     ? takeBitmap(lib)
                                                : takeDIB(lib);
    if (!err && !lib->picture)
        err = "The Clipboard does not contain the\rspecified Import/Export format.";
    return err;
}

// A new library record holding the clipboard picture, linked first; null
// with the error text set when it could not be made.
ObjLibNode *pictureSymbol(const char **error)
{
    if (!OpenClipboard(Sheet.MainWnd)) {
        *error = "The Clipboard is not presently available.";
        return nullptr;
    }
    auto *lib = static_cast<ObjLibNode *>(SheetCalloc(1, sizeof(ObjLibNode)));
    if (!lib) {
        CloseClipboard();
        *error = "Not enough memory to add Macro";
        return nullptr;
    }
    linkFirst(lib);
    for (int i = 1; i < kPins; i++)
        lib->pinTable[i].direction = 'n';
    lib->type = dtPicture;
    if ((*error = takePicture(lib))) {
        abandon(lib);
        CloseClipboard();
        return nullptr;
    }
    CloseClipboard();
    return lib;
}

// A copy of a package template, linked first.
ObjLibNode *packageSymbol(int style, const char **error)
{
    const char *name = templateName(style);
    ObjLibNode *from = nullptr;
    for (ObjLibNode *l = Circuit.ObjLibListHead->next; l != Circuit.ObjLibListHead && name;
         l = l->next)
        if (std::strcmp(l->name, name) == 0) {
            from = l;
            break;
        }
    if (!from) {
        *error = "Macro Package not in library";
        return nullptr;
    }
    auto *lib = static_cast<ObjLibNode *>(SheetCalloc(1, sizeof(ObjLibNode)));
    if (!lib) {
        *error = "Not enough memory to add Macro";
        return nullptr;
    }
    if (!CopyObjLibNode(from, lib, true)) {
        FreeLibNode(lib);
        *error = "Unable to copy Macro shape";
        return nullptr;
    }
    lib->type = dtSymbol;
    linkFirst(lib);
    return lib;
}

bool copyShapes(const ShapeNode *from, ShapeNode **to)
{
    *to = nullptr;
    ShapeNode **link = to;
    for (const ShapeNode *s = from; s; s = s->next) {
        auto *c = static_cast<ShapeNode *>(SheetCalloc(1, sizeof(ShapeNode)));
        if (!c) return false;
        *c = *s;
        c->next = nullptr;
        *link = c;
        link = &c->next;
    }
    return true;
}

} // namespace

/* ---------------------------------------------------------------------------
 * Definition
 * ------------------------------------------------------------------------- */

const char *DefineNewMacroDevice(int style, const char *macroName)
{
    if (!Sheet.IsMainWnd) return nullptr;
    const char *error = nullptr;
    ObjLibNode *lib = style == psPicture ? pictureSymbol(&error) : packageSymbol(style, &error);
    if (!lib) return error;
    setName(lib, macroName);
    int x, y;
    WalkObj(lib, &x, &y, nullptr, nullptr, false, false);
    if (x == 0 && y == 0) {
        abandon(lib);
        return nullptr;
    }
    ObjListNode *d = AddToObjList(lib, x + View.XOffset, y + View.YOffset);
    if (!d) {
        abandon(lib);
        return "Unable to add Macro to the list";
    }
    Library.MacroNotSavedPtr = lib;
    Circuit.MacroObjListPtr = Circuit.ObjListHead->next;
    std::snprintf(Circuit.MacroObjListPtr->name, sizeof Circuit.MacroObjListPtr->name, "%s",
                  macroName);
    Circuit.MacroObjListPtr->type = lib->type;
    IndicateChange();
    return nullptr;
}

/* ---------------------------------------------------------------------------
 * Expansion
 * ------------------------------------------------------------------------- */

namespace {

// Reads the macro's circuit into the lists, its symbol device first; false
// when the read fails or finds nothing.
bool readMacroCircuit(ReadMessages &messages, FileReply *macroLib, const char *name, int x, int y,
                      ObjListNode *objs, WireListNode *wires, TextNode *texts)
{
    FileHeader.InputFileVersion = kCircuitFileVersion;
    return ReadCircuit(messages, macroLib, true, 0, x, y, View.XOffset, View.YOffset, name, objs,
                       wires, texts) &&
           objs->next != objs;
}

// Whether the macro can be read: it is read once into spare lists, which are
// dropped, and the state a read moves (the macro count, the input version)
// is put back, so that the circuit in the work area is left as it was.
bool macroReadable(ReadMessages &messages, FileReply *macroLib, const char *name, int x, int y)
{
    CircuitRecord spare;
    if (const char *what = NewCircuitRecord(spare)) {
        messages.push_back({what});
        return false;
    }
    const int32_t macroNumber = Circuit.MacroNumber;
    const float version = FileHeader.InputFileVersion;
    ModelBeginWait();
    bool read =
        readMacroCircuit(messages, macroLib, name, x, y, spare.objs, spare.wires, spare.texts);
    ModelEndWait();
    FreeCircuitRecord(spare);
    Circuit.MacroNumber = macroNumber;
    FileHeader.InputFileVersion = version;
    return read;
}

// One box: the failure, and below it what the read met.
void expansionFailed(const ReadMessages &messages)
{
    DisplayMessageWith(msgExpandFailed, MB_OK | MB_ICONEXCLAMATION, messages);
}

} // namespace

bool ExpandMacroDevice(HWND window, FileReply *macroLib, const char *macroName, ObjListNode *device)
{
    char name[kNameLen + 1];
    int x = 0, y = 0;
    if (macroName && macroName[0]) {
        std::snprintf(name, sizeof name, "%s", macroName);
    } else {
        if (!device || !IsMacroType(device->type) || !device->lib) return false;
        std::snprintf(name, sizeof name, "%s", device->lib->name);
        x = device->x;
        y = device->y;
    }
    if (!EmptyCircuit()) {
        // A macro that cannot be read (not in the library, a damaged
        // library) is reported before anything is asked or cleared: the
        // circuit and its file name stay.
        if (ReadMessages trial; !macroReadable(trial, macroLib, name, x, y)) {
            expansionFailed(trial);
            return false;
        }
        if (DisplayMessage(msgExpandQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
        // The circuit goes: its unsaved changes are offered for saving first,
        // as New and Open do; Cancel leaves it as it is.
        if (AskSaveChanges(Sheet.IsMainWnd ? Sheet.MainWnd : window, nullptr) == IDCANCEL)
            return false;
    }
    DisposeOfCircuit();
    // Once cleared, the work area no longer holds the circuit of the file it
    // was read from: a failure from here on (an emptied work area is cleared
    // without the trial read; memory may run out) leaves it untitled, so that
    // what is drawn next is not saved over that file.
    auto untitled = [] {
        SetReplyPath(&Files.FileName, "UNTITLED.CIR");
        UpdateCircuitTitle();
    };
    ModelBeginWait();
    ReadMessages messages;
    if (!readMacroCircuit(messages, macroLib, name, x, y, Circuit.ObjListHead, Circuit.WireListHead,
                          Circuit.TextListHead)) {
        ModelEndWait();
        untitled();
        expansionFailed(messages);
        return false;
    }
    ShowMessages(window, messages);
    ObjListNode *symbol = Circuit.ObjListHead->next;
    auto *keep = static_cast<ObjLibNode *>(SheetCalloc(1, sizeof(ObjLibNode)));
    if (!keep || !symbol->lib || !CopyObjLibNode(symbol->lib, keep, false)) {
        FreeLibNode(keep);
        ModelEndWait();
        untitled();
        return false;
    }
    MovePinEnds(Circuit.ObjListHead, Circuit.WireListHead);
    Circuit.MacroObjListPtr = symbol;
    std::snprintf(symbol->name, sizeof symbol->name, "%s", symbol->lib->name);
    // The untouched copy stands before the record being edited, and takes its
    // place when the editing is abandoned.
    ObjLibNode *p = Circuit.ObjLibListHead;
    while (p->next != Circuit.ObjLibListHead && p->next != symbol->lib)
        p = p->next;
    keep->next = p->next;
    p->next = keep;
    ModelHooks.digital.buildScopeList();
    ModelEndWait();
    SetReplyPath(&Files.FileName, StrMinusTildeAndMinus(symbol->lib->name));
    UpdateCircuitTitle();
    if (Sheet.IsMainWnd) SendMessage(Sheet.MainWnd, WM_PAINT, 0, 0);
    ModelHooks.digital.setSimVarsToStopped();
    if (Settings.Waves)
        if (HWND wave = ModelHooks.digital.waveWindow()) SendMessage(wave, WM_PAINT, 0, 0);
    return true;
}

/* ---------------------------------------------------------------------------
 * Library records
 * ------------------------------------------------------------------------- */

bool CopyObjLibNode(const ObjLibNode *source, ObjLibNode *destination, bool asSymbol)
{
    *destination = *source;
    destination->next = nullptr;
    destination->s.data = nullptr;
    destination->shapes = nullptr;
    destination->picture = nullptr;
    if (source->s.data) {
        size_t size = static_cast<size_t>(source->s.dataLen > 0 ? source->s.dataLen : 0);
        destination->s.data = static_cast<DeviceData *>(SheetCalloc(1, size + 1));
        if (!destination->s.data) return false;
        std::memcpy(destination->s.data, source->s.data, size);
    }
    if (source->type == dtPicture && !asSymbol) {
        if (!source->picture) return true;
        destination->picture = copyBytes(source->picture, static_cast<size_t>(source->pictureSize));
        return destination->picture != nullptr;
    }
    // A template of another type is taken as a drawn symbol.
    destination->pictureSize = 0;
    return copyShapes(source->shapes, &destination->shapes);
}
