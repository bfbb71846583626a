// Circuit file writer: the header, title block, body and analog trailer,
// saved through a temporary file that replaces the circuit file when complete.
#include "model/cirfile.h"

#include "model/hooks.h"
#include "model/shared.h"
#include "model/message.h"
#include "plat.h"

#include <cstring>
#include <unordered_map>

// Writes the open circuit to disk in the order header with title block, devices, wires, texts,
// analog trailer. SaveHeaderCircuit drives the save: it opens a temporary file, writes the header
// itself, calls SaveCircuitOnly for the body and WriteTrailer for the rest, then commits. List
// pointers cannot be stored, so wire ends and probes are written as 1-based positions from the
// Positions maps, with 0 for no target. The code works on shared globals such as Circuit,
// Settings, Trailer and FileHeader, and the lists must not change while a Positions object is in
// use.
FileHeaderState FileHeader;

/* ---------------------------------------------------------------------------
 * Display flags
 * ------------------------------------------------------------------------- */

namespace {

// Bit number and setting of each display flag that is read back.
struct FlagBit {
    int bit;
    BOOL *setting;
};

// Bits 2, 3, 4 and 22 have no entry and are written as 0. Bit 31 has none either, because it comes
// from the title box and not from a setting.
const FlagBit flagBits[] = {
    {0, &Settings.AnalogWaves},
    {1, &Settings.fAutoDesignation},
    {5, &Settings.fShowDeviceName},
    {6, &Settings.fHideDeviceName},
    {7, &Settings.fShowDeviceLabel},
    {8, &Settings.fHideDeviceLabel},
    {9, &Settings.fShowDesignation},
    {10, &Settings.fHideDesignation},
    {11, &Settings.fShowPackage},
    {12, &Settings.fHidePackage},
    {13, &Settings.fShowPinNames},
    {14, &Settings.fHidePinNames},
    {15, &Settings.fShowPinNumbers},
    {16, &Settings.fHidePinNumbers},
    {17, &Settings.fPropDelays},
    {18, &Settings.fShowNodeNumbers},
    {19, &Settings.fAnalogMode},
    {20, &Settings.BusLabels},
    {21, &Settings.PageBreaks},
    {23, &Settings.AutoRefresh},
    {24, &Settings.Waves},
    {25, &Settings.Trace},
    {26, &Settings.Grid},
    {27, &Settings.PinDots},
    {28, &Settings.RepeatOn},
    {29, &Settings.fToolBar},
    {30, &Settings.fToolBox},
};

} // namespace

// With only fAnalogMode set and a title box mode other than 0, the result is bit 19 plus bit 31,
// 0x80080000.
uint32_t DisplayFlags()
{
    uint32_t flags = 0;
    for (const FlagBit &f : flagBits)
        if (*f.setting) flags |= 1u << f.bit;
    if (FileHeader.TitleBox.mode != 0) flags |= 1u << 31;
    return flags;
}

// A clear bit turns its setting off, so every listed setting except Waves is overwritten. Bit 24
// is written by DisplayFlags but skipped here, which leaves Waves as it was. Bit 31 is ignored
// too.
void ApplyDisplayFlags(uint32_t flags)
{
    for (const FlagBit &f : flagBits)
        if (f.bit != 24) *f.setting = (flags >> f.bit) & 1 ? TRUE : FALSE;
}

/* ---------------------------------------------------------------------------
 * Positions
 * ------------------------------------------------------------------------- */

namespace {

// Decides which records go into the file. It is wider than the test for positions, which also
// demands level 0: with devices at levels 0, 1 and 0, three records are written, but the positions
// are 1, none and 2.
bool saved(int16_t level, int16_t flags)
{
    return level != -1 && !(flags & ifDeleted);
}

// Positions of the saved top-level devices and wires, counted once per save.
struct Positions {
    std::unordered_map<const ObjListNode *, int32_t> devices;
    std::unordered_map<const WireListNode *, int32_t> wires;

    Positions()
    {
        // The increment comes before the store, so numbering starts at 1 and 0 stays free to mean
        // "no position".
        int32_t n = 0;
        for (ObjListNode *o = Circuit.ObjListHead->next; o != Circuit.ObjListHead; o = o->next)
            if (o->level == 0 && !(o->flags & ifDeleted)) devices[o] = ++n;
        n = 0;
        for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
            if (w->level == 0 && !(w->flags & ifDeleted)) wires[w] = ++n;
    }
    // A null pointer, a deleted device or one off level 0 is not in the map and gives 0.
    int32_t of(const ObjListNode *o) const
    {
        auto it = devices.find(o);
        return it == devices.end() ? 0 : it->second;
    }
    int32_t of(const WireListNode *w) const
    {
        auto it = wires.find(w);
        return it == wires.end() ? 0 : it->second;
    }
};

} // namespace

// Gives the same number as Positions::of but walks the list on every call, so it suits single
// lookups, while a save uses the maps.
int16_t FindObjPosition(const ObjListNode *device)
{
    if (!device) return 0;
    int16_t n = 0;
    for (ObjListNode *o = Circuit.ObjListHead->next; o != Circuit.ObjListHead; o = o->next) {
        if (o->level == 0 && !(o->flags & ifDeleted)) n++;
        // The device has already been counted here, so the first match at level 0 returns 1. A
        // deleted or nested device ends the search with 0.
        if (o == device) return o->level == 0 && !(o->flags & ifDeleted) ? n : 0;
    }
    return 0;
}

int16_t FindWirePosition(const WireListNode *wire)
{
    if (!wire) return 0;
    int16_t n = 0;
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        if (w->level == 0 && !(w->flags & ifDeleted)) n++;
        if (w == wire) return w->level == 0 && !(w->flags & ifDeleted) ? n : 0;
    }
    return 0;
}

/* ---------------------------------------------------------------------------
 * Body
 * ------------------------------------------------------------------------- */

OSErr FSWriteListNode(int16_t refNum, const ObjListNode *device)
{
    // The fixed-size image goes out before the string block, and a failure in the first leaves the
    // second unwritten.
    ImageWriter w;
    EncodeListNode(w, *device);
    if (OSErr err = WriteImage(refNum, w)) return err;
    return WriteStringBlock(refNum, device->s);
}

OSErr SaveText(TextNode *head, int16_t refNum)
{
    // The count precedes the records, so the list is walked twice. Both walks must use the same
    // test, or the count would not match the records that follow.
    int32_t count = 0;
    for (TextNode *t = head->next; t != head; t = t->next)
        if (saved(t->level, t->flags)) count++;
    if (count > INT16_MAX) return paramErr;
    OSErr err = WriteI16(refNum, (int16_t)count);
    for (TextNode *t = head->next; t != head && !err; t = t->next) {
        if (!saved(t->level, t->flags)) continue;
        // Checked before the cast to size_t below, where a negative length would become a huge
        // one.
        if (t->textLength < 0 || t->textLength > INT16_MAX) return paramErr;
        ImageWriter w;
        EncodeText(w, *t);
        w.raw(t->text ? t->text : "", t->text ? (size_t)t->textLength : 0);
        err = WriteImage(refNum, w);
    }
    return err;
}

namespace {

// After the count, each device is a library name field, its list node with strings, and then its
// memory if the type stores any.
OSErr writeDevices(int16_t refNum)
{
    int32_t count = 0;
    for (ObjListNode *o = Circuit.ObjListHead->next; o != Circuit.ObjListHead; o = o->next)
        if (saved(o->level, o->flags)) count++;
    if (count > INT16_MAX) return paramErr;
    OSErr err = WriteI16(refNum, (int16_t)count);
    for (ObjListNode *o = Circuit.ObjListHead->next; o != Circuit.ObjListHead && !err;
         o = o->next) {
        if (!saved(o->level, o->flags)) continue;
        // Zero-filled, so a device without a library still writes a name field of full length.
        char name[kNameLen] = {};
        if (o->lib) std::memcpy(name, o->lib->name, kNameLen);
        err = FSWrite(refNum, kNameLen, name);
        if (!err) err = FSWriteListNode(refNum, o);
        int stored = DeviceMemoryStored(o->type);
        if (!err && stored) {
            // A device with no memory of its own writes zeros, so the record length depends on the
            // type alone. A type may not store more than 1025 bytes here.
            static const uint8_t zeros[1025] = {};
            err = FSWrite(refNum, stored, o->memory ? o->memory : zeros);
        }
    }
    return err;
}

// Writes all wire records first and then all vertex lists, in the same order and with the same
// filter, so the nth list belongs to the nth record.
OSErr writeWires(int16_t refNum, const Positions &pos)
{
    int32_t count = 0;
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
        if (saved(w->level, w->flags)) count++;
    if (count > INT16_MAX) return paramErr;
    OSErr err = WriteI16(refNum, (int16_t)count);
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead && !err;
         w = w->next) {
        if (!saved(w->level, w->flags)) continue;
        ImageWriter img;
        EncodeWire(img, *w);
        // The casts to 16 bits hold because positions number a subset of the saved records, whose
        // counts were checked against INT16_MAX. For devices that check is in writeDevices, which
        // must therefore run first.
        img.i16((int16_t)pos.of(w->startDev));
        img.i16((int16_t)pos.of(w->endDev));
        img.i16((int16_t)pos.of(w->startWire));
        img.i16((int16_t)pos.of(w->endWire));
        err = WriteImage(refNum, img);
    }
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead && !err;
         w = w->next) {
        if (!saved(w->level, w->flags)) continue;
        ImageWriter img;
        // A wire without vertices still writes a count of 0, which keeps the lists in step with
        // the records.
        int32_t k = 0;
        for (XYPair *v = w->vertices; v; v = v->next)
            k++;
        if (k > INT16_MAX) return paramErr;
        img.i16((int16_t)k);
        for (XYPair *v = w->vertices; v; v = v->next)
            EncodeVertex(img, *v);
        err = WriteImage(refNum, img);
    }
    return err;
}

} // namespace

// Returns null on success and otherwise the error text, not a code.
const char *SaveCircuitOnly(int16_t refNum)
{
    ModelHooks.sheet.deselectActiveItems();
    ModelBeginWait();
    // Built after the deselect hook, so the numbers match the lists as that hook leaves them.
    Positions pos;
    OSErr err = writeDevices(refNum);
    if (!err) err = writeWires(refNum, pos);
    if (!err) err = SaveText(Circuit.TextListHead, refNum);
    ModelEndWait();
    return err ? OSErrToStr(err) : nullptr;
}

/* ---------------------------------------------------------------------------
 * Trailer
 * ------------------------------------------------------------------------- */

OSErr WriteTrailer(int16_t refNum)
{
    // The whole trailer is gathered in memory and written with one call, so a paramErr return
    // leaves nothing of it in the file.
    Positions pos;
    ImageWriter w;
    uint8_t analysis[kAnalysisSize];
    std::memcpy(analysis, Trailer.CircuitAnalysis.image, kAnalysisSize);
    // Pointer fields are replaced in a local copy, so the live record keeps its real pointers. The
    // same is done for plot windows and probes below.
    putI32(analysis + 6, pointerMark(Trailer.CircuitAnalysis.optionsText));
    w.raw(analysis, kAnalysisSize);
    // The length includes the terminating zero: "abc" gives 4, and a null pointer gives 0.
    size_t optionsLen = Trailer.CircuitAnalysis.optionsText
                            ? std::strlen(Trailer.CircuitAnalysis.optionsText) + 1
                            : 0;
    if (optionsLen > INT16_MAX) return paramErr;
    w.i16((int16_t)optionsLen);
    w.raw(Trailer.CircuitAnalysis.optionsText, optionsLen);
    w.i16(kPlotWindows);
    for (const PlotWindowRec &rec : Trailer.WindowListShadow) {
        uint8_t image[kPlotWindowSize];
        std::memcpy(image, rec.image, kPlotWindowSize);
        putI32(image + 42, pointerMark(rec.probes));
        w.raw(image, kPlotWindowSize);
        int16_t count = 0;
        for (ProbeNode *p = rec.probes; p; p = p->next)
            count++;
        w.i16(count);
        for (ProbeNode *p = rec.probes; p; p = p->next) {
            uint8_t probe[kProbeSize];
            std::memcpy(probe, p->image, kProbeSize);
            // The probe's device and wire become positions, as wire ends do in the body, but in
            // 32-bit fields.
            putI32(probe + 16, pos.of(p->device));
            putI32(probe + 20, pos.of(p->wire));
            putI32(probe + 24, pointerMark(p->next));
            w.raw(probe, kProbeSize);
        }
    }
    return WriteImage(refNum, w);
}

/* ---------------------------------------------------------------------------
 * Saving a circuit
 * ------------------------------------------------------------------------- */

namespace {

// The header's window fields: the windows' own when they exist, else those
// kept from the last file. Without a waveform window its rectangle is the
// circuit window's again.
HeaderWindows currentWindows()
{
    HeaderWindows h = FileHeader.SavedWindows;
    HWND circuit = ModelCircuitWindow();
    if (circuit && IsWindow(circuit)) {
        h.scrollH = (int16_t)GetScrollPos(circuit, SB_HORZ);
        h.scrollV = (int16_t)GetScrollPos(circuit, SB_VERT);
        GetWindowRect(circuit, &h.circuitRect);
        // Set before the waveform window is looked up, so that window's own rectangle, if there is
        // one, replaces this default.
        h.waveRect = h.circuitRect;
    }
    HWND wave = ModelHooks.digital.waveWindow();
    if (wave && IsWindow(wave)) GetWindowRect(wave, &h.waveRect);
    return h;
}

// The text of a failed save: what failed, then the file and the reason
// where there is one beyond that text.
std::string notSaved(const char *what, const std::string &reason)
{
    std::string text =
        std::string(what) + "\r'" + plat_program_text(Files.FileName.path) + "'\rwas not saved";
    // The reason is left out when it equals the first line, so the same text does not appear
    // twice.
    text += reason.empty() || reason == what ? "." : ":\r" + reason + ".";
    return text;
}

} // namespace

// Returns an empty string on success and the message to show on failure. Callers must test that
// text and not the code, which stays noErr when disk space is short or the body fails. All four
// pointers may be null.
std::string SaveHeaderCircuit(OSErr *code, std::string *reason, const FileStamp *expected,
                              FileStamp *found)
{
    OSErr unused;
    if (!code) code = &unused;
    *code = noErr;
    std::string why;
    if (!reason) reason = &why;
    reason->clear();
    ModelHooks.sheet.endTextEdit();
    if (AvailableDiskSpace(Files.FileName.path) < (uint32_t)CircuitInfo(nullptr, 0))
        return notSaved("Insufficient disk space.", "");
    // Everything goes to a temporary file beside the circuit file, which takes
    // the circuit file's place only when every write succeeded.
    int16_t ref;
    if ((*code = FSOpenTemp(Files.FileName.path, &ref, reason)))
        return notSaved(OSErrToStr(*code), FSFailureReason(*code, *reason));
    ModelHooks.sheet.changeUndo();
    // Runs before WriteTrailer, which reads the shadow window list.
    ModelHooks.analog.updateShadowList();
    // Taken once, so the values written to the header are the ones kept in SavedWindows after a
    // successful save.
    HeaderWindows h = currentWindows();
    ImageWriter w;
    w.f32(kCircuitFileVersion);
    w.i16(h.scrollH);
    w.i16(h.scrollV);
    w.i16(Settings.SimulationSpeed);
    w.i16(View.CircuitScale);
    w.i16(FileHeader.HeaderItems);
    WriteRect(w, h.circuitRect);
    WriteRect(w, h.waveRect);
    w.i32((int32_t)DisplayFlags());
    w.i16(kTitleSize);
    EncodeTitle(w, FileHeader.TitleBox);
    OSErr err = WriteImage(ref, w);
    const char *bodyError = nullptr;
    if (!err) bodyError = SaveCircuitOnly(ref);
    if (!err && !bodyError) err = WriteTrailer(ref);
    // A failed body stops the move as a failed header or trailer write does.
    const OSErr failed = err ? err : bodyError ? ioErr : noErr;
    // The commit is called even after a failed write, with the error passed in. The body reports
    // only text, so ioErr stands for its failure.
    FileStamp stamp;
    OSErr done = FSCommitGuarded(ref, failed, expected ? *expected : FileStamp{}, &stamp, reason);
    if (done == changedErr && found) *found = stamp;
    *code = err ? err : bodyError ? noErr : done;
    // The first failure names the message: header or trailer, then body, then commit. For a body
    // failure the reason comes from the commit's code if it has one, else from ioErr.
    if (err || bodyError || done)
        return notSaved(err         ? OSErrToStr(err)
                        : bodyError ? bodyError
                                    : OSErrToStr(done),
                        FSFailureReason(err    ? err
                                        : done ? done
                                               : ioErr,
                                        *reason));
    // Reached only when the commit succeeded. A failed save returns earlier, so the change count,
    // the file stamp and the saved windows keep their old values.
    FileHeader.SavedWindows = h;
    Files.FileNameStamp = stamp;
    Files.FileNameStamp.name = Files.FileName.path;
    Circuit.Changes = 0;
    SetReplyPath(&FileHeader.DamagedFile, "");
    UpdateCircuitTitle();
    return "";
}
