// Circuit file reader: open, revert and merge, the body of devices, wires and
// texts with the conversion of older records, and the analog trailer.
#include "model/bodyread.h"

#include "model/binio.h"
#include "model/devdata.h"
#include "model/devtypes.h"
#include "model/heldnames.h"
#include "model/hooks.h"
#include "model/shared.h"
#include "model/library.h"
#include "model/message.h"
#include "model/words.h"
#include "plat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

bool KnownCircuitVersion(float version)
{
    // Versions are compared as the record conversions compare them; the
    // version written is the newest there is.
    return version > 0 && VersionOrder(version, kCircuitFileVersion) <= 0;
}

namespace {

// What the reader says of a circuit file whose records do not read as a
// circuit, and of one that ends inside a record.
const char *const kInvalidCircuit = "Invalid circuit file";
const char *const kCutShort = "The file ends before the circuit does:\rit may have been cut short.";

// Records one outermost read may create. Macro bodies are read again for
// every instance, so macros nested many deep and wide could otherwise make a
// small file expand without practical end.
constexpr int64_t kReadBudget = 2000000;

// Takes n records from the budget; false when it is spent.
bool spend(int64_t n)
{
    Circuit.readBudget -= n;
    return Circuit.readBudget >= 0;
}

} // namespace

const char *const kNoMemoryToRead = "Not enough memory to read the circuit.";

OSErr RoomFor(int16_t refNum, int64_t bytes)
{
    OSErr err = CheckRoom(refNum, bytes);
    return err == badFormatErr && refNum != Library.UserLibRefNum ? eofErr : err;
}

/* ---------------------------------------------------------------------------
 * Device records
 * ------------------------------------------------------------------------- */

namespace {

int deviceImageSize(bool fromMacroLib)
{
    constexpr int kSizes[] = {kDevImageV3, kDevImageV4, kDevImage};
    return kSizes[RecordEra(fromMacroLib, Library.MacroInputFileVersion,
                            FileHeader.InputFileVersion, kVersionDeviceStrings)];
}

// Library names of old analog parts that were renamed.
void renameOldPart(char *name)
{
    static const char *const renames[][2] = {
        {"NFET~", "N-JFET~"},
        {"PFET~", "P-JFET~"},
        {"N MOSFET~", "N-MOSFET 3T~"},
        {"P MOSFET~", "P-MOSFET 3T~"},
    };
    for (const auto &r : renames)
        if (std::strcmp(name, r[0]) == 0) {
            std::memset(name, 0, kNameLen);
            std::strcpy(name, r[1]);
            return;
        }
}

// A scope probe of old files holds its label one character per pin word.
void convertOldProbe(ObjListNode *device)
{
    int count = device->pins[8];
    char label[kLabelLimit + 1] = {};
    int n = 0;
    for (int i = 0; i < count && n < kLabelLimit && 3 + i < kPins; i++)
        if ((char)device->pins[3 + i]) label[n++] = (char)device->pins[3 + i];
    device->lib = nullptr;
    for (ObjLibNode *l = Circuit.ObjLibListHead->next; l != Circuit.ObjLibListHead; l = l->next)
        if (l->type == dtScope) {
            device->lib = l;
            break;
        }
    device->flags |= 0x2060;
    std::memset(device->s.desigPrefix, 0, sizeof device->s.desigPrefix);
    device->s.desigPrefix[0] = 'V';
    device->s.zirovPrefix = 'V';
    SaveDeviceData(device, label, nullptr, nullptr, nullptr, ".PLOT V(%1)");
    device->pins[8] = 0;
}

} // namespace

OSErr FSReadListNode(int16_t refNum, ObjListNode *device, bool fromMacroLib)
{
    int size = deviceImageSize(fromMacroLib);
    uint8_t image[kDevImage];
    if (OSErr err = FSRead(refNum, size, image)) return err;
    ImageMarks marks;
    DecodeListNode(image, size, *device, marks);
    if (size == kDevImageV3) {
        device->flags |= ifShowPinNames | ifShowName;
        if (device->type == dtSymbol) renameOldPart(device->name);
    }
    if (marks.data)
        if (OSErr err = ReadStringBlock(refNum, device->s, fromMacroLib ? badFormatErr : eofErr))
            return err;
    if (device->type == dtScope && device->pins[8] != 0) convertOldProbe(device);
    // A meter measures through its netlist cards: left out, an ammeter opens
    // the branch it stands in and reads nothing. A meter read takes part in
    // the netlist whatever its file says.
    if (device->type == dtMultimeter) device->flags &= (int16_t)~ifNoNetlist;
    return noErr;
}

void FindObjLibPosition(const char *name, ObjListNode *device, bool fromMacroLib)
{
    device->lib = nullptr;
    for (ObjLibNode *l = Circuit.ObjLibListHead->next; l != Circuit.ObjLibListHead; l = l->next) {
        if (device->type == dtScope ? l->type == dtScope : std::strcmp(l->name, name) == 0) {
            device->lib = l;
            break;
        }
    }
    if (!device->lib) return;
    bool old = fromMacroLib ? Library.MacroInputFileVersion < kMacroLibDeviceStrings
                            : VersionOrder(FileHeader.InputFileVersion, kVersionDeviceStrings) < 0;
    if (old) {
        CopyLibDeviceData(device, device->lib);
        device->flags = OldFileDeviceFlags(device->lib->name);
    }
}

/* ---------------------------------------------------------------------------
 * Texts
 * ------------------------------------------------------------------------- */

OSErr ReadText(int16_t refNum, TextNode *head, int16_t macroNumber)
{
    ClearTextList(head);
    int16_t count;
    if (OSErr err = ReadI16(refNum, &count)) return err;
    if (count < 0) return badFormatErr;
    if (OSErr err = RoomFor(refNum, (int64_t)count * kTextImage)) return err;
    // Texts keep their file order, so a saved circuit reads back unchanged.
    // Each joins the list once its characters are read.
    TextNode *last = head;
    for (int i = 0; i < count; i++) {
        uint8_t image[kTextImage];
        if (OSErr err = FSRead(refNum, kTextImage, image)) return err;
        auto *t = (TextNode *)std::calloc(1, sizeof(TextNode));
        if (!t) return libMemErr;
        DecodeText(image, *t);
        OSErr err = t->textLength < 0 ? badFormatErr : RoomFor(refNum, t->textLength);
        if (!err) {
            t->text = (char *)std::calloc(1, (size_t)t->textLength + 1);
            err = t->text ? FSRead(refNum, t->textLength, t->text) : libMemErr;
        }
        if (err) {
            FreeTextNode(t);
            return err;
        }
        t->next = head;
        last->next = t;
        last = t;
        t->level = (int16_t)Circuit.MacroLevel;
        t->macroNumber = macroNumber;
        if (VersionOrder(FileHeader.InputFileVersion, kVersionTextWrap) < 0)
            ModelHooks.sheet.reflowText(t);
    }
    return noErr;
}

bool CleanUp(ReadMessages &messages, const char *message, ObjListNode *objHead,
             WireListNode *wireHead, TextNode *textHead)
{
    messages.push_back({message});
    std::free(objHead);
    std::free(wireHead);
    std::free(textHead);
    return false;
}

/* ---------------------------------------------------------------------------
 * Reading a body
 * ------------------------------------------------------------------------- */

namespace {

ObjListNode *mapped(const std::vector<ObjListNode *> &v, int position)
{
    return position >= 1 && position <= (int)v.size() ? v[position - 1] : nullptr;
}

WireListNode *mapped(const std::vector<WireListNode *> &v, int position)
{
    return position >= 1 && position <= (int)v.size() ? v[position - 1] : nullptr;
}

std::string missingText(const char *name)
{
    return FormatMessageText("Device: %s\nnot in present library.", name);
}

// A record of that name (a trailing '~' aside) in the library list.
bool inLibrary(const char *name, size_t size)
{
    std::string bounded(name, strnlen(name, size));
    for (ObjLibNode *l = Circuit.ObjLibListHead->next; l != Circuit.ObjLibListHead; l = l->next)
        if (StrMinusTildeCmp(l->name, bounded.c_str()) == 0) return true;
    return false;
}

// A macro left out of the body of the macro holding it: one message names
// every such pair a read meets, once.
void noteMacroLeftOut(ReadMessages &messages, const char *holder, const char *macro)
{
    static const char *const kHead =
        "Macros that are not in the present library were left out of the macros holding them:";
    std::string pair = StrMinusTildeAndMinus(macro);
    pair = FormatMessageText("\r'%s' in '%s'.", pair.c_str(), StrMinusTildeAndMinus(holder));
    for (ModelMessage &m : messages)
        if (m.text.rfind(kHead, 0) == 0) {
            if (m.text.find(pair) == std::string::npos) m.text += pair;
            return;
        }
    messages.push_back({kHead + pair});
}

// Body step: the devices.
void readDevices(BodyRead &b, const char *macroName, BodyMap &map)
{
    int16_t count;
    if ((b.err = ReadI16(b.ref, &count))) return;
    if (count < 0) {
        b.err = badFormatErr;
        return;
    }
    if ((b.err = RoomFor(b.ref, (int64_t)count * (kNameLen + kDevImageV3)))) return;
    bool fromLib = b.ref == Library.UserLibRefNum;
    bool macroBody = macroName && *macroName;
    if (!spend(count)) {
        b.text = "The circuit's macros hold too many parts to be read.";
        return;
    }
    // Room for every device's place at once: a device read is never lost
    // between its list and the map.
    map.devices.reserve(map.devices.size() + (size_t)count);
    for (int i = 1; i <= count && !b.failed(); i++) {
        auto *d = (ObjListNode *)std::calloc(1, sizeof(ObjListNode));
        if (!d) {
            b.lackMemory("calloc ObjListPtr1");
            return;
        }
        char name[kNameLen + 1] = {};
        b.err = FSRead(b.ref, kNameLen, name);
        if (!b.err) b.err = FSReadListNode(b.ref, d, fromLib);
        if (!b.err && deviceImageSize(fromLib) == kDevImageV3 && d->type == dtSymbol)
            renameOldPart(name);
        if (b.err) {
            FreeListNode(d);
            return;
        }
        d->macroNumber = (int16_t)Circuit.MacroNumber;
        d->clone = nullptr;
        d->flags &= ~0x001F;
        bool symbol = macroBody && i == 1;
        if (IsMacroType(d->type) && d->name[0] && !symbol) {
            if (!inLibrary(d->name, sizeof d->name)) {
                // A macro that the library no longer holds is left out as
                // any device the library lacks, and the rest of the circuit,
                // or of the macro holding it, is read.
                char macro[sizeof d->name + 1] = {};
                std::memcpy(macro, d->name, strnlen(d->name, sizeof d->name));
                FreeListNode(d);
                map.devices.push_back(nullptr);
                if (macroBody)
                    noteMacroLeftOut(*b.messages, macroName, macro);
                else
                    b.messages->push_back({missingText(macro), nullptr, true, macro});
                continue;
            }
            if (!MacroExpandDevice(b, d)) {
                FreeListNode(d);
                return;
            }
            map.devices.push_back(d);
            continue;
        }
        d->level = (int16_t)Circuit.MacroLevel;
        d->macroNumber = Circuit.MacroLevel == 1 ? 0 : (int16_t)Circuit.MacroNumber;
        if (symbol && !b.place) {
            d->x = (int16_t)(b.x + b.xOffset);
            d->y = (int16_t)(b.y + b.yOffset);
        } else {
            d->x = (int16_t)(d->x + b.xOffset);
            d->y = (int16_t)(d->y + b.yOffset);
        }
        FindObjLibPosition(name, d, fromLib);
        if (int size = DeviceMemorySize(d->type)) {
            d->memory = (uint8_t *)std::calloc(1, (size_t)size);
            if (!d->memory) {
                FreeListNode(d);
                b.lackMemory("calloc dataPtr");
                return;
            }
            if (int stored = DeviceMemoryStored(d->type))
                if ((b.err = FSRead(b.ref, stored, d->memory))) {
                    FreeListNode(d);
                    return;
                }
        }
        if (!d->lib) {
            FreeListNode(d);
            b.messages->push_back({missingText(name), nullptr, true, name});
            map.devices.push_back(nullptr);
            continue;
        }
        d->next = b.objs;
        b.objsTail->next = d;
        b.objsTail = d;
        map.devices.push_back(d);
    }
}

// Reads one wire's vertex list, offset by the read's offsets.
void readVertices(BodyRead &b, WireListNode *w)
{
    int16_t k;
    if ((b.err = ReadI16(b.ref, &k))) return;
    if (k < 1) {
        b.err = badFormatErr;
        return;
    }
    if ((b.err = RoomFor(b.ref, (int64_t)k * kVertexImage))) return;
    XYPair **link = &w->vertices;
    for (int j = 0; j < k; j++) {
        uint8_t image[kVertexImage];
        if ((b.err = FSRead(b.ref, kVertexImage, image))) return;
        auto *v = (XYPair *)std::calloc(1, sizeof(XYPair));
        if (!v) {
            b.lackMemory("malloc XYPairPtr1");
            return;
        }
        DecodeVertex(image, *v);
        v->x = (int16_t)(v->x + b.xOffset);
        v->y = (int16_t)(v->y + b.yOffset);
        *link = v;
        link = &v->next;
    }
}

// Links the wires that were read whole, in file order ahead of any macro
// internal wires; the others are freed, and whole wires that named them
// name no wire there.
void linkWholeWires(BodyRead &b, std::vector<WireListNode *> &read, size_t whole)
{
    for (size_t i = whole; i < read.size(); i++) {
        for (size_t j = 0; j < whole; j++) {
            if (read[j]->startWire == read[i]) read[j]->startWire = nullptr;
            if (read[j]->endWire == read[i]) read[j]->endWire = nullptr;
        }
        FreeWireNode(read[i]);
        read[i] = nullptr;
    }
    WireListNode *last = b.wires;
    for (size_t i = 0; i < whole; i++) {
        read[i]->next = last->next;
        last->next = read[i];
        last = read[i];
    }
}

// Body steps: the wires with their positions, then their vertices. A wire
// joins the list only once its vertices are read.
void readWires(BodyRead &b, int16_t macroNumber, BodyMap &map)
{
    int16_t count;
    if ((b.err = ReadI16(b.ref, &count))) return;
    if (count < 0) {
        b.err = badFormatErr;
        return;
    }
    if ((b.err = RoomFor(b.ref, (int64_t)count * (kWireImage + 8)))) return;
    if (!spend(count)) {
        b.text = "The circuit's macros hold too many parts to be read.";
        return;
    }
    std::vector<int16_t> wirePositions;
    std::vector<WireListNode *> &read = map.wires;
    // Room for every wire at once: a wire read is never lost before it is
    // in read, whence the wires not read whole are freed.
    read.reserve(read.size() + (size_t)count);
    wirePositions.reserve(2 * (size_t)count);
    for (int i = 0; i < count; i++) {
        uint8_t image[kWireImage + 8];
        if ((b.err = FSRead(b.ref, kWireImage + 8, image))) break;
        auto *w = (WireListNode *)std::calloc(1, sizeof(WireListNode));
        if (!w) {
            b.lackMemory("malloc WireListPtr1");
            break;
        }
        DecodeWire(image, *w);
        w->macroNumber = macroNumber;
        w->flags &= 0x0060;
        w->level = (int16_t)Circuit.MacroLevel;
        w->node = 0;
        w->startDev = mapped(map.devices, getI16(image + kWireImage));
        w->endDev = mapped(map.devices, getI16(image + kWireImage + 2));
        wirePositions.push_back(getI16(image + kWireImage + 4));
        wirePositions.push_back(getI16(image + kWireImage + 6));
        read.push_back(w);
    }
    if (!b.failed())
        for (size_t i = 0; i < read.size(); i++) {
            WireListNode *w = read[i];
            if (w->node == 0) {
                w->startWire = mapped(read, wirePositions[2 * i]);
                w->endWire = mapped(read, wirePositions[2 * i + 1]);
                w->node = -1;
            }
        }
    size_t whole = 0;
    while (!b.failed() && whole < read.size()) {
        readVertices(b, read[whole]);
        if (!b.failed()) whole++;
    }
    linkWholeWires(b, read, whole);
}

template <typename Node> void relevel(Node *head)
{
    for (Node *n = head->next; n != head; n = n->next) {
        if (n->level == 1)
            n->level = 0;
        else if (n->level >= 2)
            n->level = -1;
    }
}

} // namespace

bool ReadCircuit(ReadMessages &messages, FileReply *macroLib, bool place, int16_t refNum, int x,
                 int y, int xOffset, int yOffset, const char *macroName, ObjListNode *objHead,
                 WireListNode *wireHead, TextNode *textHead, BodyMap *map, bool *outOfMemory)
{
    auto ranOut = [outOfMemory] {
        if (outOfMemory) *outOfMemory = true;
    };
    BodyRead b{&messages, macroLib, place, refNum, x, y, xOffset, yOffset};
    b.invalid = kInvalidCircuit;
    const char *lacking = nullptr;
    b.objs = NewObjHead();
    if (!b.objs) lacking = "calloc OLHead";
    b.objsTail = b.objs;
    if (!lacking && !(b.wires = NewWireHead())) lacking = "malloc WLHead";
    if (!lacking && !(b.texts = NewTextHead())) lacking = "malloc TLHead";
    if (lacking) {
        ranOut();
        return CleanUp(messages, lacking, b.objs, b.wires, b.texts);
    }
    int32_t levelOnEntry = Circuit.MacroLevel;
    if (Circuit.MacroLevel == 0) {
        Library.UserLibRefNum = -999;
        Circuit.readBudget = kReadBudget;
    }
    Circuit.MacroLevel++;
    bool macroBody = macroName && *macroName;
    bool bodyOpen = true;
    if (macroBody) {
        try {
            bodyOpen = MacroOpenBody(b, macroName);
        } catch (const std::bad_alloc &) {
            b.lackMemory(kNoMemoryToRead);
            bodyOpen = false;
        }
    }
    if (!bodyOpen) {
        Circuit.MacroLevel = levelOnEntry;
        if (b.openedLibrary) MacroCloseLibrary();
        if (b.outOfMemory) ranOut();
        std::string message = b.text;
        return CleanUp(messages, message.c_str(), b.objs, b.wires, b.texts);
    }
    BodyMap localMap;
    BodyMap &m = map ? *map : localMap;
    m.devices.clear();
    m.wires.clear();
    int16_t macroNumber = (int16_t)Circuit.MacroNumber;
    // Memory that runs out stops the read as a record that cannot be had
    // does: what was read so far joins the lists below, whose owner frees it.
    try {
        readDevices(b, macroName, m);
        if (b.objs->next != b.objs) macroNumber = b.objs->next->macroNumber;
        if (!b.failed()) readWires(b, macroNumber, m);
        if (!b.failed()) b.err = ReadText(b.ref, b.texts, macroNumber);
    } catch (const std::bad_alloc &) {
        b.lackMemory(kNoMemoryToRead);
    }
    if (b.err == libMemErr) b.lackMemory(kNoMemoryToRead);
    if (b.outOfMemory) ranOut();
    if (macroBody) MacroEndBody();
    // A circuit file older than the strings its macros' parts keep takes
    // them from the library. A macro placed from the library is no circuit
    // file's: its parts keep the strings it was saved with, whatever the
    // version of the circuit it is placed on.
    if (!b.failed() && !macroBody &&
        VersionOrder(FileHeader.InputFileVersion, kVersionDeviceStrings) < 0 &&
        Circuit.MacroLevel == 1 && Library.MacroInputFileVersion >= kMacroLibDeviceStrings)
        for (ObjListNode *o = b.objs->next; o != b.objs; o = o->next)
            if (o->lib) CopyLibDeviceData(o, o->lib);
    AppendLists(objHead, wireHead, textHead, b.objs, b.wires, b.texts);
    std::free(b.objs);
    std::free(b.wires);
    std::free(b.texts);
    Circuit.MacroLevel--;
    if (Circuit.MacroLevel == 0) {
        MacroCloseLibrary();
        relevel(objHead);
        relevel(wireHead);
        relevel(textHead);
    } else if (b.openedLibrary && b.failed()) {
        MacroCloseLibrary();
    }
    if (!b.failed()) return true;
    if (b.err == kReportedErr) return false;
    // The end of a circuit file met inside a record: the file was cut
    // short. In the macro library it breaks the library's format.
    std::string message = !b.text.empty()                                   ? b.text
                          : b.err == eofErr && b.invalid == kInvalidCircuit ? kCutShort
                          : b.err == badFormatErr || b.err == eofErr
                              ? std::string(b.invalid)
                              : std::string(OSErrToStr(b.err));
    messages.push_back({message});
    return false;
}

/* ---------------------------------------------------------------------------
 * Trailer
 * ------------------------------------------------------------------------- */

namespace {

// The number fields of the analysis record, named as the analyses dialog
// names them.
const struct {
    AnalysisField field;
    const char *name;
} kAnalysisNumbers[] = {
    {afDcStart1, "DC Start Value"},        {afDcStop1, "DC Stop Value"},
    {afDcStep1, "DC Step Value"},          {afDcStart2, "second DC Start Value"},
    {afDcStop2, "second DC Stop Value"},   {afDcStep2, "second DC Step Value"},
    {afAcStart, "AC Start Frequency"},     {afAcStop, "AC Stop Frequency"},
    {afTranStart, "Transient Start Time"}, {afTranStop, "Transient Stop Time"},
    {afTranStep, "Transient Step Time"},   {afTranMaxStep, "Transient Max. Step"},
};

} // namespace

OSErr ReadTrailer(int16_t refNum, const BodyMap &map, std::vector<const char *> *defaulted)
{
    uint8_t analysis[kAnalysisSize];
    if (OSErr err = FSRead(refNum, kAnalysisSize, analysis)) return err;
    // A number that is not finite (a damaged file, a writer's fault) would
    // go onto a card the simulator refuses without naming it: the field
    // takes 0, as in a new circuit, and is named.
    for (const auto &number : kAnalysisNumbers)
        if (!std::isfinite(getF32(analysis + number.field))) {
            putF32(analysis + number.field, 0);
            defaulted->push_back(number.name);
        }
    std::memcpy(Trailer.CircuitAnalysis.image, analysis, kAnalysisSize);
    std::free(Trailer.CircuitAnalysis.optionsText);
    Trailer.CircuitAnalysis.optionsText = nullptr;
    int16_t length;
    if (OSErr err = ReadI16(refNum, &length)) return err;
    if (length < 0) return badFormatErr;
    if (OSErr err = RoomFor(refNum, length)) return err;
    if (length > 0) {
        Trailer.CircuitAnalysis.optionsText = (char *)std::calloc(1, (size_t)length + 1);
        if (!Trailer.CircuitAnalysis.optionsText) return libMemErr;
        if (OSErr err = FSRead(refNum, length, Trailer.CircuitAnalysis.optionsText)) return err;
    }
    int16_t windows;
    if (OSErr err = ReadI16(refNum, &windows)) return err;
    if (windows < 0) return badFormatErr;
    for (int i = 0; i < windows; i++) {
        uint8_t image[kPlotWindowSize];
        if (OSErr err = FSRead(refNum, kPlotWindowSize, image)) return err;
        int16_t probes;
        if (OSErr err = ReadI16(refNum, &probes)) return err;
        if (probes < 0) return badFormatErr;
        if (OSErr err = RoomFor(refNum, (int64_t)probes * kProbeSize)) return err;
        if (i >= kPlotWindows) {
            // Records past the six windows are read over and dropped.
            if (OSErr err = SkipBytes(refNum, (int64_t)probes * kProbeSize)) return err;
            continue;
        }
        FreeShadowProbes(i);
        std::memcpy(Trailer.WindowListShadow[i].image, image, kPlotWindowSize);
        ProbeNode **link = &Trailer.WindowListShadow[i].probes;
        for (int j = 0; j < probes; j++) {
            auto *p = (ProbeNode *)std::calloc(1, sizeof(ProbeNode));
            if (!p) return libMemErr;
            if (OSErr err = FSRead(refNum, kProbeSize, p->image)) {
                std::free(p);
                return err;
            }
            p->device = mapped(map.devices, getI32(p->image + 16));
            p->wire = mapped(map.wires, getI32(p->image + 20));
            *link = p;
            link = &p->next;
        }
    }
    return noErr;
}

/* ---------------------------------------------------------------------------
 * Circuit records
 * ------------------------------------------------------------------------- */

CircuitRecord MainCircuit()
{
    return {Circuit.ObjListHead, Circuit.WireListHead, Circuit.TextListHead};
}

const char *NewCircuitRecord(CircuitRecord &record)
{
    record.objs = NewObjHead();
    record.wires = record.objs ? NewWireHead() : nullptr;
    record.texts = record.wires ? NewTextHead() : nullptr;
    if (record.texts) return nullptr;
    const char *what = !record.objs    ? "calloc ObjListHead"
                       : !record.wires ? "calloc WireListHead"
                                       : "malloc TextListHead";
    std::free(record.objs);
    std::free(record.wires);
    record = {};
    return what;
}

void FreeCircuitRecord(CircuitRecord &record)
{
    if (record.objs) FreeCircuitLists(record.objs, record.wires, record.texts);
    std::free(record.objs);
    std::free(record.wires);
    std::free(record.texts);
    record = {};
}

/* ---------------------------------------------------------------------------
 * Reading a circuit file
 * ------------------------------------------------------------------------- */

namespace {

// Header after the version: scroll positions, speed, zoom, header items,
// the two window rectangles, the display flags and the title block length.
constexpr int kHeaderRest = 2 + 2 + 2 + 2 + 2 + 8 + 8 + 4 + 2;

// After a body read whole: the items of the circuit's own level keep no
// macro number, and an LED's colour moves from pin word 10 to word 0.
void settleReadItems(const CircuitRecord &r)
{
    for (ObjListNode *o = r.objs->next; o != r.objs; o = o->next) {
        if (o->level != -1 && !IsMacroType(o->type)) o->macroNumber = 0;
        if (DevTypeOf(o->type).colour == tcLED && o->pins[10] != 0) {
            o->pins[pwColour] = o->pins[10];
            o->pins[10] = 0;
        }
    }
    for (WireListNode *w = r.wires->next; w != r.wires; w = w->next)
        if (w->level != -1) w->macroNumber = 0;
    for (TextNode *t = r.texts->next; t != r.texts; t = t->next)
        if (t->level != -1) t->macroNumber = 0;
}

// What a load that failed left on the sheet, for its message.
std::string keptSummary(bool trailerOk)
{
    int devices = 0, wires = 0, texts = 0;
    for (ObjListNode *o = Circuit.ObjListHead->next; o != Circuit.ObjListHead; o = o->next)
        devices += o->level == 0;
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
        wires += w->level == 0;
    for (TextNode *t = Circuit.TextListHead->next; t != Circuit.TextListHead; t = t->next)
        texts += t->level == 0;
    char text[200];
    std::snprintf(text, sizeof text,
                  "What could be read is shown: %d device(s), %d wire(s) and %d text(s)%s.\r"
                  "Save asks for a file name.",
                  devices, wires, texts, trailerOk ? "" : ", without all of the analysis settings");
    return text;
}

} // namespace

namespace {

// A version field as the programs write it: a small positive number in
// hundredths (3.5, 3.45). The first bytes of a text or of another kind of
// file make some other number.
bool versionLike(float version)
{
    double hundredths = (double)version * 100;
    return std::isfinite(hundredths) && version > 0 && version < 100 &&
           std::fabs(hundredths - std::round(hundredths)) < 1e-3;
}

// Display flags as a writer leaves them: the bits that are always 0 are
// clear, and no text is both shown and hidden on every device. Files of the
// versions without a trailer are taken as they are.
bool flagsLikeWritten(uint32_t flags)
{
    if (VersionOrder(FileHeader.InputFileVersion, kVersionAnalogTrailer) <= 0) return true;
    if (flags & (0x1Cu | 1u << 22)) return false;
    for (int show = 5; show <= 15; show += 2)
        if (((flags >> show) & 3) == 3) return false;
    return true;
}

// The names of the devices the messages say are missing, joined, a few at
// most; the messages go.
std::string takeMissingNames(ReadMessages &messages)
{
    constexpr int kNamesShown = 8;
    std::string names;
    int count = 0;
    for (const ModelMessage &m : messages) {
        if (!m.missingDevice) continue;
        if (count < kNamesShown) names += (count ? ", " : "") + m.device;
        count++;
    }
    if (count > kNamesShown) names += ", ...";
    std::erase_if(messages, [](const ModelMessage &m) { return m.missingDevice; });
    return names;
}

} // namespace

bool OpenCircuitFile(const char *path, int16_t *ref, CircuitFileRead &read)
{
    if (OSErr err = FSOpen(path, ref)) {
        read.error = OSErrToStr(err);
        read.messages.push_back({read.error, "Load Error"});
        return false;
    }
    // The version opened, before anything of it is read: a change that
    // comes during the read then makes a later save ask rather than pass.
    FSStampOpen(*ref, &read.stamp);
    // A file that is no circuit file, or too short to hold the header, or of
    // a version this reader does not know (it would be misread record by
    // record) is refused before anything of the present circuit goes.
    int32_t length = 0;
    GetEOF(*ref, &length);
    float version = 0;
    bool versionRead = ReadF32(*ref, &version) == noErr;
    const char *problem = nullptr;
    char number[32];
    std::snprintf(number, sizeof number, "%g", (double)version);
    if (length == 0)
        problem = "'%s' is empty: it holds no circuit.";
    else if (!versionRead || !versionLike(version))
        problem = "'%s' is not a circuit file.";
    else if (length < 4 + kHeaderRest)
        problem = "'%s' is too short to be a circuit file:\rit may have been cut short.";
    else if (!KnownCircuitVersion(version))
        problem = "'%s' is a circuit file of version %s,\rwhich this program cannot read.";
    if (problem) {
        FSClose(*ref);
        read.error = FormatMessageText(problem, plat_program_text(path).c_str(), number);
        read.messages.push_back({read.error});
        return false;
    }
    SetFPos(*ref, 1, 0);
    read.opened = true;
    return true;
}

namespace {

// ReadCircuitFile up to the file's close.
void readOpenedFile(int16_t ref, int xOffset, int yOffset, CircuitRecord &record,
                    CircuitFileRead &read)
{
    // Header.
    uint8_t header[4 + kHeaderRest];
    OSErr err = FSRead(ref, sizeof header, header);
    bool invalid = false;
    int16_t titleLength = 0;
    if (!err) {
        ImageReader r(header, sizeof header);
        FileHeader.InputFileVersion = r.f32();
        read.windows.scrollH = r.i16();
        read.windows.scrollV = r.i16();
        Settings.SimulationSpeed = r.i16();
        int16_t scale = r.i16();
        SetCircuitScale(scale < kMinCircuitScale || scale > kMaxCircuitScale ? 100 : scale);
        FileHeader.HeaderItems = r.i16();
        read.windows.circuitRect = ReadRect(r);
        read.windows.waveRect = ReadRect(r);
        read.flags = (uint32_t)r.i32();
        titleLength = r.i16();
        read.headerRead = true;
        invalid = titleLength < 0;
    }
    // Title block: 177 bytes are kept, any surplus is passed over.
    if (!err && !invalid) {
        uint8_t title[kTitleSize] = {};
        int keep = titleLength < (int)kTitleSize ? titleLength : (int)kTitleSize;
        err = FSRead(ref, keep, title);
        if (!err && titleLength > kTitleSize)
            err = SkipBytes(ref, titleLength - kTitleSize) ? eofErr : noErr;
        if (!err) DecodeTitle(title, FileHeader.TitleBox);
    }
    // Body.
    BodyMap map;
    if (!err && !invalid)
        read.bodyRead =
            ReadCircuit(read.messages, &Files.UserLibReply, false, ref, 0, 0, xOffset, yOffset, "",
                        record.objs, record.wires, record.texts, &map, &read.outOfMemory);
    if (invalid) {
        read.error = kInvalidCircuit;
    } else if (err == eofErr) {
        read.error = kCutShort;
    } else if (err) {
        read.error = OSErrToStr(err);
    } else if (!read.bodyRead) {
        // The body's own message, the last one it returned, says what
        // stopped it: it becomes the load's error, shown once.
        read.error = "Unable to ReadCircuit";
        if (!read.messages.empty() && !read.messages.back().missingDevice) {
            read.error = read.messages.back().text;
            read.messages.pop_back();
        }
    }
    for (const ObjListNode *d : map.devices)
        read.devicesLeftOut += d == nullptr;
    if (read.bodyRead) {
        settleReadItems(record);
        ModelHooks.sheet.movePinEnds(record.objs, record.wires);
    }
    // Trailer: read whole, and the file ends with it; anything else means
    // the file was not understood (a trailer cut short, or a record of
    // another size earlier on). A file of a version without a trailer ends
    // with its body: bytes after it are a trailer its version field denies,
    // or records of other sizes.
    if (read.bodyRead) {
        OSErr trailerErr = VersionOrder(FileHeader.InputFileVersion, kVersionAnalogTrailer) > 0
                               ? ReadTrailer(ref, map, &read.analysisDefaulted)
                               : noErr;
        read.trailerRead = !trailerErr;
        if (!trailerErr && CheckRoom(ref, 1) == noErr) trailerErr = badFormatErr;
        if (trailerErr == libMemErr) read.outOfMemory = true;
        if (trailerErr) {
            read.error = trailerErr == badFormatErr || trailerErr == eofErr ? kInvalidCircuit
                         : trailerErr == libMemErr                          ? kNoMemoryToRead
                                                   : OSErrToStr(trailerErr);
        }
    }
}

} // namespace

void ReadCircuitFile(int16_t ref, int xOffset, int yOffset, CircuitRecord &record,
                     CircuitFileRead &read)
{
    // Memory that runs out anywhere in the read ends it as a failed
    // allocation of the reader's own does: the file is closed all the same.
    read.outOfMemory = false;
    try {
        readOpenedFile(ref, xOffset, yOffset, record, read);
    } catch (const std::bad_alloc &) {
        read.outOfMemory = true;
    }
    OSErr closeErr = FSClose(ref);
    if (read.error.empty() && closeErr) read.error = OSErrToStr(closeErr);
}

/* ---------------------------------------------------------------------------
 * Loading
 * ------------------------------------------------------------------------- */

// What reading a circuit file sets in the model's state besides the lists:
// the header (version, title block), the speed, the zoom, the count of
// macros and the trailer.
struct CircuitLoad::File {
    FileHeaderState header;
    int16_t speed;
    int16_t scale;
    int32_t macroNumber;
    TrailerState trailer;
};

namespace {

using FileState = CircuitLoad::File;

// The model's file state, moved out: the trailer's options text and probes
// go with it.
FileState takeFileState()
{
    FileState s{FileHeader, Settings.SimulationSpeed, View.CircuitScale, Circuit.MacroNumber,
                Trailer};
    Trailer = {};
    return s;
}

// Moves a file state into the model, whose own trailer is freed.
void putFileState(FileState &s)
{
    FileHeader = s.header;
    Settings.SimulationSpeed = s.speed;
    SetCircuitScale(s.scale);
    Circuit.MacroNumber = s.macroNumber;
    ResetTrailer();
    Trailer = s.trailer;
    s.trailer = {};
}

// Frees what a file state's trailer holds.
void freeFileState(FileState &s)
{
    std::swap(Trailer, s.trailer);
    ResetTrailer();
    std::swap(Trailer, s.trailer);
}

std::string outOfMemoryText(const char *path)
{
    return FormatMessageText("Not enough memory to read '%s':\rthe circuit is as it was.",
                             plat_program_text(path).c_str());
}

// Refuses a load for want of memory before anything changed.
bool refuseForMemory(const std::string &text, CircuitFileRead &read)
{
    read.messages.push_back({text, "Out of Memory"});
    read.opened = false; // nothing was read, nothing changed
    read.error = text;
    return false;
}

// The data side of a load once its file is read and its circuit in place
// (a merge's items joined on): the settings, the change count, the file name
// and the messages follow the file. The error text, or null.
const char *settleLoad(int mode, const char *path, CircuitFileRead &read)
{
    bool merge = mode == lcMerge;
    const std::string shownPath = plat_program_text(path);
    const char *shown = shownPath.c_str();
    Session.SimCount = 0;
    bool flagsDamaged = read.headerRead && !flagsLikeWritten(read.flags);
    if (!merge && read.headerRead) {
        FileHeader.SavedWindows = read.windows;
        if (!flagsDamaged) {
            Settings.Waves = (read.flags >> 24) & 1 ? TRUE : FALSE;
            ApplyDisplayFlags(read.flags);
        }
    }
    if (read.bodyRead) ModelHooks.digital.buildScopeList();
    // A merge that failed added nothing, so the count of changes stays.
    if (!merge || read.bodyRead) {
        Circuit.Changes = 0;
        Circuit.Edits++;
    }
    if (merge && read.bodyRead) IndicateChange();
    if (mode == lcOpen) SetReplyPath(&Files.FileName, path);
    if (!merge) {
        Files.FileNameStamp = read.stamp;
        Files.FileNameStamp.name = Files.FileName.path;
    }
    View.shiftClick = FALSE;
    SetPlotWindowIndex(0);
    const std::string &error = read.error;
    // A file that was not understood has no devices to name: its message
    // alone says what happened.
    if (!error.empty())
        std::erase_if(read.messages, [](const ModelMessage &m) { return m.missingDevice; });
    if (!error.empty()) {
        // The box names the file it is about, then says what stopped the read.
        std::string text = FormatMessageText("'%s' could not be read whole:\r", shown) + error;
        read.messages.push_back({merge ? text : text + "\r\r" + keptSummary(read.trailerRead)});
    }
    // Devices left out make the circuit shown less than the file as surely
    // as a read that stopped does. One message names them all.
    bool leftOut = error.empty() && read.devicesLeftOut > 0;
    if (leftOut) {
        std::string text = FormatMessageText("%d device(s) of '%s' are not in the present "
                                             "library and were left out:\r",
                                             read.devicesLeftOut, shown) +
                           takeMissingNames(read.messages) + ".";
        if (!merge) text += "\rSave asks for a file name.";
        read.messages.push_back({text});
    }
    if (!read.analysisDefaulted.empty()) {
        std::string names;
        for (const char *name : read.analysisDefaulted)
            names += std::string(names.empty() ? "" : ", ") + name;
        read.messages.push_back(
            {FormatMessageText("The analysis settings saved in '%s' hold values that are not "
                               "numbers or are infinite:\r",
                               shown) +
             names + " set to 0."});
    }
    if (!merge && error.empty() && flagsDamaged)
        read.messages.push_back(
            {FormatMessageText("The display settings saved in '%s' are damaged:\r"
                               "the circuit is shown with the present settings.",
                               shown)});
    // The circuit on the sheet is not what the file holds: saving it over
    // the file needs the user to choose the file again.
    if (!merge)
        SetReplyPath(&FileHeader.DamagedFile, error.empty() && !leftOut ? "" : Files.FileName.path);
    return error.empty() ? nullptr : error.c_str();
}

} // namespace

void FreeCircuitLoad(CircuitLoad &load)
{
    FreeCircuitRecord(load.record);
    if (load.file) freeFileState(*load.file);
    delete load.file;
    load.file = nullptr;
}

bool ReadCircuitLoad(const char *path, CircuitLoad &load, CircuitFileRead &read)
{
    // An opened circuit's path is kept whole, for its saves and the names of
    // its results: one longer than the file reference holds is refused
    // before anything of the present circuit goes.
    if (std::strlen(path) >= sizeof Files.FileName.path) {
        read.error = OSErrToStr(pathLenErr);
        read.messages.push_back({PathTooLongText(path, "a circuit's"), "Load Error"});
        return false;
    }
    int16_t ref;
    if (!OpenCircuitFile(path, &ref, read)) return false;
    // The file is read beside the circuit, which stays as it is: its
    // header, settings and trailer are swapped out of the model while the
    // read fills the model's afresh, and back in when it is over. A file
    // of a version without a trailer keeps the analysis and the plot window
    // records the circuit had (not its probes).
    const char *options = Trailer.CircuitAnalysis.optionsText;
    char *optionsCopy = options ? strdup(options) : nullptr;
    load.file = new (std::nothrow) CircuitLoad::File;
    if (NewCircuitRecord(load.record) || !load.file || (options && !optionsCopy)) {
        std::free(optionsCopy);
        FreeCircuitLoad(load);
        FSClose(ref);
        return refuseForMemory(outOfMemoryText(path), read);
    }
    FileState circuit = takeFileState();
    Trailer = circuit.trailer; // the records, without the probes of the circuit
    Trailer.CircuitAnalysis.optionsText = optionsCopy;
    for (PlotWindowRec &r : Trailer.WindowListShadow)
        r.probes = nullptr;
    Circuit.MacroNumber = 0;
    ModelBeginWait();
    ReadCircuitFile(ref, 0, 0, load.record, read);
    *load.file = takeFileState();
    putFileState(circuit);
    if (read.outOfMemory) {
        // What was read goes again.
        ModelEndWait();
        FreeCircuitLoad(load);
        read.messages.clear();
        return refuseForMemory(outOfMemoryText(path), read);
    }
    return true;
}

const char *PlaceCircuitLoad(int mode, const char *path, CircuitLoad &load, CircuitFileRead &read)
{
    // The circuit goes, with the saved probes that name its devices and
    // wires, and the file's circuit takes its place.
    DisposeOfCircuit();
    putFileState(*load.file);
    // The analyses are the file's now: no name of theirs is foreign.
    SetForeignNames({});
    AppendLists(Circuit.ObjListHead, Circuit.WireListHead, Circuit.TextListHead, load.record.objs,
                load.record.wires, load.record.texts);
    FreeCircuitLoad(load);
    return settleLoad(mode, path, read);
}

const char *LoadCircuitRecords(int mode, const char *path, CircuitFileRead &read)
{
    if (mode != lcMerge) {
        CircuitLoad load;
        if (!ReadCircuitLoad(path, load, read)) return read.error.c_str();
        return PlaceCircuitLoad(mode, path, load, read);
    }
    int16_t ref;
    if (!OpenCircuitFile(path, &ref, read)) return read.error.c_str();
    // A merge reads into a record of its own: the circuit stays whole
    // whatever the file holds, and takes the items only when they were read
    // whole.
    SetCircuitScale(100);
    CircuitRecord record;
    if (const char *what = NewCircuitRecord(record)) {
        FSClose(ref);
        refuseForMemory(what, read);
        return read.error.c_str();
    }
    ModelBeginWait();
    ReadCircuitFile(ref, View.XOffset, View.YOffset, record, read);
    if (read.outOfMemory) {
        read.bodyRead = false;
        if (read.error.empty()) read.error = kNoMemoryToRead;
    }
    if (read.bodyRead)
        AppendLists(Circuit.ObjListHead, Circuit.WireListHead, Circuit.TextListHead, record.objs,
                    record.wires, record.texts);
    FreeCircuitRecord(record);
    return settleLoad(mode, path, read);
}

void RestorePlotState()
{
    PlotWindowRec &first = Trailer.WindowListShadow[0];
    int32_t flags = PlotWindowFlags(first);
    flags &= ~KindInFlags(akRestorePending);
    bool anyWindow = false;
    for (const PlotWindowRec &r : Trailer.WindowListShadow)
        anyWindow = anyWindow || PlotWindowHandleWord(r) != 0;
    if (Settings.AnalogWaves || anyWindow) flags |= KindInFlags(akRestorePending);
    if (Settings.AnalogWaves)
        flags |= KindInFlags(akShownAtSaving);
    else
        flags &= ~KindInFlags(akShownAtSaving);
    SetPlotWindowFlags(first, flags);
    Settings.AnalogWaves = FALSE;
    SetPlotWindowIndex(PlotWindowHandleWord(first) == 0 ? -2 : 0);
}
