// The editor's own clipboard of devices, wires and text fields (the copy
// lists): copying into them, their duplicates with the links kept, and pasting.
#include "schematic/copypaste.h"

#include "model/bodyread.h"
#include "model/devdata.h"
#include "model/hooks.h"
#include "model/message.h"
#include "model/records.h"
#include "model/resids.h"
#include "model/shared.h"
#include "schematic/colors.h"
#include "schematic/devdraw.h"
#include "schematic/devgeom.h"
#include "schematic/sellist.h"
#include "schematic/sheet.h"
#include "schematic/wiredraw.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Copies selected wires, devices and texts into three circular lists with head nodes, and pastes
// by duplicating those lists and splicing the duplicates into the circuit's own lists. While a
// list is being duplicated each source's clone field points at its copy; the connect functions
// then turn links to sources into links to copies, after which the clones are cleared. CopyWires
// has to run before CopyObjects, because the latter redirects the device links of the wires
// already copied. Devices whose library record goes away wait by name in Clipboard.unbound until
// they are bound again or dropped.
ClipboardState Clipboard;

namespace {

constexpr int kLabelNumberLimit = 9999; // "TP" numbers above this start again from the bottom
constexpr int kNoMacroNumber = 32700;   // the smallest pasted number when nothing is pasted
// The only flags a copied wire keeps; whatever else was set on the sheet wire is masked off.
constexpr int16_t kCopiedWireFlags = ifBusOrDigital | ifTapOrAnalog;

// A null head counts as an empty list, and so does a head that links to itself.
template <typename Node> bool empty(const Node *head)
{
    return !head || head->next == head;
}

// The view offset a list copy moves by, in one axis.
int shift(int at, int offset, int ref)
{
    // at plus offset turns a window position into a sheet position, so ref must be a sheet
    // position too: at 120, offset 300 and ref 400 move the copy by 20.
    return at + offset - ref;
}

template <typename Node> int16_t largestMacroNumber(Node *head, int16_t largest)
{
    // The passed value is the floor of the search, which lets callers chain calls to get one
    // maximum over several lists.
    for (Node *n = head->next; n != head; n = n->next)
        largest = std::max(largest, n->macroNumber);
    return largest;
}

// A duplicate's device memory block, when the type keeps one.
bool copyMemory(ObjListNode *d, const ObjListNode *source)
{
    int size = DeviceMemorySize(source->type);
    // A source without a block is no failure: the duplicate simply keeps its null memory.
    if (!size || !source->memory) return true;
    d->memory = static_cast<uint8_t *>(SheetCalloc(1, static_cast<size_t>(size)));
    if (!d->memory) return false;
    std::memcpy(d->memory, source->memory, static_cast<size_t>(size));
    return true;
}

// The labels and macro numbers one list contributes to GetUniqueLabel.
void collectLabels(ObjListNode *head, std::vector<int> *numbers)
{
    // The paste list head is null except while DuplicateObjectList builds a list, so null has to
    // be accepted here.
    if (!head) return;
    for (ObjListNode *d = head->next; d != head; d = d->next)
        if (int n = GetLabelNum(d)) numbers->push_back(n);
}

} // namespace

bool CopyListsEmpty()
{
    return empty(Clipboard.copyObjectListHead) && empty(Clipboard.copyWireListHead) &&
           empty(Clipboard.copyTextListHead);
}

/* ---------------------------------------------------------------------------
 * Copying
 * ------------------------------------------------------------------------- */

bool CopyWires()
{
    // Copies land at the front of the list, so they end up in reverse order of the selection.
    // Returns false when memory ran out; the wires copied until then stay in the list, with their
    // links already set.
    int16_t lastSource = 0, fresh = 0;
    bool full = false;
    for (SelNode *n = Selection.selWireList; n && !full; n = n->next) {
        auto *w = static_cast<WireListNode *>(n->item);
        auto *c = static_cast<WireListNode *>(SheetCalloc(1, sizeof(WireListNode)));
        if (!c || !CopyXYList(w, c, 0, 0)) {
            std::free(c);
            full = true;
            break;
        }
        // The structure assignment overwrites the vertices pointer with the source's. Without
        // saving and restoring the new chain, both wires would share one chain and the copy's own
        // would be lost.
        XYPair *vertices = c->vertices;
        *c = *w;
        c->vertices = vertices;
        c->flags = static_cast<int16_t>(w->flags & kCopiedWireFlags);
        c->clone = nullptr;
        w->clone = c;
        c->next = Clipboard.copyWireListHead->next;
        Clipboard.copyWireListHead->next = c;
        // The copy is already in the list that NextAvailableMacroNumberW searches, so the number
        // inherited from the source is cleared before a fresh one is asked for.
        c->macroNumber = 0;
        if (w->macroNumber != 0) {
            // A run of wires with the same source number shares one fresh number. With 9 the
            // largest number on the sheet and an empty copy list, sources 3, 3, 7 become 10, 10,
            // 11.
            if (w->macroNumber != lastSource) fresh = NextAvailableMacroNumberW();
            lastSource = w->macroNumber;
            c->macroNumber = fresh;
        }
    }
    // Needs the clones of the whole selection, hence after the loop. A link to a wire that was not
    // copied becomes null, because that wire's clone is null.
    ConnectWiresToWires(Clipboard.copyWireListHead);
    // Runs after a failed copy as well, so that no sheet wire keeps pointing into the copy list.
    for (SelNode *n = Selection.selWireList; n; n = n->next)
        static_cast<WireListNode *>(n->item)->clone = nullptr;
    return !full;
}

// Copies the selected devices and then points the copied wires at them, so the wires must be in
// the copy list by now. Returns false when memory ran out, keeping the devices copied so far.
bool CopyObjects()
{
    int16_t lastSource = 0, fresh = 0;
    bool full = false;
    for (SelNode *n = Selection.selObjectList; n && !full; n = n->next) {
        auto *source = static_cast<ObjListNode *>(n->item);
        // The package being edited is skipped with a message and gets no clone, so copied wires
        // that ended on it lose that link.
        if (source == Circuit.MacroObjListPtr) {
            DisplayMessage(msgPackageNotCopied, MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        if (source->flags & ifDeleted) continue;
        ObjListNode *d = DuplicateObject(source, 0, false);
        if (!d) {
            full = true;
            break;
        }
        source->clone = d;
        // Appending keeps the selection's order, which matters for macros: drop expects the
        // insides directly behind their package. Linking at once also lets the next probe's label
        // search see this one.
        ListTail(Clipboard.copyObjectListHead)->next = d;
        d->next = Clipboard.copyObjectListHead;
        if (source->macroNumber != 0) {
            // Numbering follows the same scheme as in CopyWires and starts from the same sheet
            // maximum, so wires and devices get matching numbers when both selections meet the
            // same macros in the same order.
            if (source->macroNumber != lastSource) fresh = NextAvailableMacroNumberO();
            lastSource = source->macroNumber;
            d->macroNumber = fresh;
        }
    }
    ConnectWiresToObjects(Clipboard.copyWireListHead);
    for (SelNode *n = Selection.selObjectList; n; n = n->next)
        static_cast<ObjListNode *>(n->item)->clone = nullptr;
    return !full;
}

namespace {

bool CopyTextNodeContents(const TextNode *source, TextNode *destination)
{
    // The extra byte leaves room for the terminator, and a null source text still gives the copy a
    // buffer of its own.
    auto *text = static_cast<char *>(SheetCalloc(1, static_cast<size_t>(source->textLength) + 1));
    if (!text) return false;
    if (source->text) std::memcpy(text, source->text, static_cast<size_t>(source->textLength));
    destination->text = text;
    destination->font = source->font;
    // Level and flags start from zero instead of following the source, so a hidden or deleted
    // state is not carried over.
    destination->level = 0;
    destination->flags = 0;
    destination->macroNumber = source->macroNumber;
    destination->textLength = source->textLength;
    destination->editBox = source->editBox;
    destination->textBox = source->textBox;
    return true;
}

} // namespace

// Inserts a copy of the text right behind head and returns it. On failure the list is unchanged,
// the user is told and null comes back, so callers need no message of their own.
TextNode *CopyTextAfter(TextNode *head, const TextNode *source)
{
    auto *t = static_cast<TextNode *>(SheetCalloc(1, sizeof(TextNode)));
    if (!t || !CopyTextNodeContents(source, t)) {
        std::free(t);
        SheetOutOfMemory();
        return nullptr;
    }
    t->next = head->next;
    head->next = t;
    return t;
}

// Each copy goes in directly behind the head, so texts 1, 2, 3 arrive as 3, 2, 1. After a failure
// the copies already made remain in the target list.
bool CopyTextList(TextNode *from, TextNode *to)
{
    for (TextNode *t = from->next; t != from; t = t->next)
        if (!CopyTextAfter(to, t)) return false;
    return true;
}

bool CopyTextFields(SelNode *first, TextNode *head)
{
    for (SelNode *n = first; n; n = n->next)
        if (!CopyTextAfter(head, static_cast<TextNode *>(n->item))) return false;
    return true;
}

void PasteTextFields(TextNode *copyHead, TextNode *circuitHead, POINT drop, int refX, int refY)
{
    int dx = shift(drop.x, View.XOffset, refX), dy = shift(drop.y, View.YOffset, refY);
    for (TextNode *t = copyHead->next; t != copyHead; t = t->next) {
        TextNode *n = CopyTextAfter(circuitHead, t);
        // Running out of memory ends the paste, but the texts already inserted stay on the sheet,
        // which is why the change is still indicated below.
        if (!n) break;
        n->flags = ifRestored;
        OffsetRect(&n->editBox, dx, dy);
        OffsetRect(&n->textBox, dx, dy);
    }
    IndicateChange();
}

/* ---------------------------------------------------------------------------
 * Duplicating
 * ------------------------------------------------------------------------- */

bool CopyXYList(const WireListNode *source, WireListNode *destination, int dx, int dy)
{
    // link always addresses the pointer that the next vertex goes into, first or a next field,
    // which keeps the vertex order without a special case. On failure the partial chain is freed
    // and destination stays untouched.
    XYPair *first = nullptr, **link = &first;
    for (const XYPair *v = source->vertices; v; v = v->next) {
        auto *c = static_cast<XYPair *>(SheetCalloc(1, sizeof(XYPair)));
        if (!c) {
            DisposeOfXYList(first);
            return false;
        }
        c->x = static_cast<int16_t>(v->x + dx);
        c->y = static_cast<int16_t>(v->y + dy);
        *link = c;
        link = &c->next;
    }
    destination->vertices = first;
    return true;
}

// Returns a copy that is in no list yet, or null with nothing left behind. The caller links it,
// and must do so before duplicating the next device if probe labels are to stay distinct.
ObjListNode *DuplicateObject(ObjListNode *device, int16_t macroNumber, bool pasting)
{
    auto *d = static_cast<ObjListNode *>(SheetCalloc(1, sizeof(ObjListNode)));
    if (!d) return nullptr;
    *d = *device;
    d->flags = static_cast<int16_t>(device->flags & ~0x1F);
    // The structure assignment left the source's pointers in the copy. They are cleared before
    // anything can fail, so that freeing the copy cannot reach the source's data or memory.
    d->s.data = nullptr;
    d->memory = nullptr;
    d->clone = nullptr;
    d->next = nullptr;
    d->macroNumber = macroNumber;
    CopyListDeviceData(d, device);
    if (!copyMemory(d, device)) {
        FreeListNode(d);
        return nullptr;
    }
    // The copy is not yet linked, so the label it brought from the source does not count as taken
    // by itself.
    if (TypeHas(d->type, tfProbeLabel)) GetUniqueLabel(pasting, d);
    // Only a scope going onto the sheet needs a scope record; a negative result means there is
    // none to be had and the duplicate is given up.
    if (d->type == dtScope && pasting && SheetHooks.digital.addScopeRecord(d, false) < 0) {
        FreeListNode(d);
        return nullptr;
    }
    return d;
}

// On success the sources' clones stay set, because the caller still needs them to connect the
// wires; the caller clears them afterwards. On failure they are cleared here and the partial list
// is freed.
ObjListNode *DuplicateObjectList(ObjListNode *head, int x, int y, int refX, int refY, bool draw,
                                 bool pasting)
{
    ObjListNode *list = static_cast<ObjListNode *>(SheetCalloc(1, sizeof(ObjListNode)));
    if (!list) return nullptr;
    list->next = list;
    // Publishes the unfinished list to GetUniqueLabel. With TP3 the highest on the sheet, two
    // pasted probes become TP4 and TP5; without this both would become TP4.
    Clipboard.pasteObjectListHead = list;
    int dx = shift(x, View.XOffset, refX), dy = shift(y, View.YOffset, refY);
    HDC dc = draw ? CircuitDC() : nullptr;
    ObjListNode *last = list;
    for (ObjListNode *source = head->next; source != head; source = source->next) {
        ObjListNode *d = DuplicateObject(source, source->macroNumber, pasting);
        if (!d) {
            NilCopyObjectClonePtrs(head);
            DisposeOfList(list);
            list = nullptr;
            break;
        }
        source->clone = d;
        if (pasting) d->flags = static_cast<int16_t>(d->flags | ifRestored);
        d->x = static_cast<int16_t>(d->x + dx);
        d->y = static_cast<int16_t>(d->y + dy);
        last->next = d;
        d->next = list;
        last = d;
        if (dc && d->level != -1)
            DrawObj(dc, d->lib, d, d->x - View.XOffset, d->y - View.YOffset, dmNormal);
    }
    ReleaseCircuitDC(dc);
    Clipboard.pasteObjectListHead = nullptr;
    if (!list) SheetOutOfMemory();
    return list;
}

// Returns wires whose links still lead to the source wires and devices; the connect functions must
// follow while the clones are set. The new list is in reverse order, and on failure clones and
// partial list are cleaned up here.
WireListNode *DuplicateWireList(WireListNode *head, int x, int y, int refX, int refY, bool draw,
                                bool pasting)
{
    auto *list = static_cast<WireListNode *>(SheetCalloc(1, sizeof(WireListNode)));
    if (!list) {
        SheetOutOfMemory();
        return nullptr;
    }
    list->next = list;
    int dx = shift(x, View.XOffset, refX), dy = shift(y, View.YOffset, refY);
    HDC dc = draw ? CircuitDC() : nullptr;
    for (WireListNode *source = head->next; source != head; source = source->next) {
        auto *c = static_cast<WireListNode *>(SheetCalloc(1, sizeof(WireListNode)));
        if (!c || !CopyXYList(source, c, dx, dy)) {
            std::free(c);
            NilCopyWireClonePtrs(head);
            DisposeOfList(list);
            ReleaseCircuitDC(dc);
            SheetOutOfMemory();
            return nullptr;
        }
        XYPair *vertices = c->vertices;
        *c = *source;
        c->vertices = vertices;
        // The assignment also copied the source's clone field, which may hold a value from this
        // very pass or an earlier one.
        c->clone = nullptr;
        source->clone = c;
        if (pasting) c->flags = static_cast<int16_t>(c->flags | ifRestored);
        c->next = list->next;
        list->next = c;
        if (dc && c->level != -1) DrawWire(dc, c, dmNormal, 0, 0);
    }
    ReleaseCircuitDC(dc);
    return list;
}

/* ---------------------------------------------------------------------------
 * Devices of the copy lists waiting for their library record
 * ------------------------------------------------------------------------- */

namespace {

// A copy list freed before the library came back (the editor shut down
// between the two) takes its devices out of the waiting list.
void forgetUnbound(const ObjListNode *head)
{
    for (const ObjListNode *d = head->next; d != head; d = d->next)
        std::erase_if(Clipboard.unbound, [d](const Unbound &u) { return u.device == d; });
}

} // namespace

/* ---------------------------------------------------------------------------
 * Links and lists
 * ------------------------------------------------------------------------- */

void ConnectWiresToWires(WireListNode *head)
{
    // To be run once per duplicated list, while the sources' clones are set. A second run would
    // look at the copies' own clones, which are null, and so cut every link.
    for (WireListNode *w = head->next; w != head; w = w->next) {
        if (w->startWire) w->startWire = static_cast<WireListNode *>(w->startWire->clone);
        if (w->endWire) w->endWire = static_cast<WireListNode *>(w->endWire->clone);
    }
}

void ConnectWiresToObjects(WireListNode *head)
{
    // Follows the same rule as the wire links: a device without a clone leaves that end of the
    // wire unconnected.
    for (WireListNode *w = head->next; w != head; w = w->next) {
        if (w->startDev) w->startDev = static_cast<ObjListNode *>(w->startDev->clone);
        if (w->endDev) w->endDev = static_cast<ObjListNode *>(w->endDev->clone);
    }
}

void NilCopyWireClonePtrs(WireListNode *head)
{
    for (WireListNode *w = head->next; w != head; w = w->next)
        w->clone = nullptr;
}

void NilCopyObjectClonePtrs(ObjListNode *head)
{
    for (ObjListNode *d = head->next; d != head; d = d->next)
        d->clone = nullptr;
}

void LinkAndDisposePasteWireList(WireListNode *head)
{
    // Splices the nodes in front of the circuit's own: A, B pasted into C, D gives A, B, C, D.
    // Only the head node is freed; the rest now belongs to the circuit, and the caller's head
    // pointer is no longer valid.
    if (!empty(head)) {
        ListTail(head)->next = Circuit.WireListHead->next;
        Circuit.WireListHead->next = head->next;
    }
    std::free(head);
}

void LinkAndDisposePasteObjectList(ObjListNode *head)
{
    if (!empty(head)) {
        ListTail(head)->next = Circuit.ObjListHead->next;
        Circuit.ObjListHead->next = head->next;
    }
    std::free(head);
}

void ClearWireList(WireListNode *head)
{
    if (head) FreeListAfter(head, head);
}

void ClearObjectList(ObjListNode *head)
{
    if (!head) return;
    // Has to come before the nodes are freed, since it walks them to find their waiting entries.
    forgetUnbound(head);
    FreeListAfter(head, head);
}

// Empties the lists but keeps their head nodes for further use; null heads are accepted.
void ClearLists(WireListNode *wireHead, ObjListNode *objHead, TextNode *textHead)
{
    if (!empty(wireHead)) ClearWireList(wireHead);
    if (!empty(objHead)) ClearObjectList(objHead);
    if (!empty(textHead)) ClearTextList(textHead);
}

void DisposeOfLists(ObjListNode **objHead, WireListNode **wireHead, TextNode **textHead)
{
    // The contents go first because they are reached through the heads, which are freed next.
    ClearLists(*wireHead, *objHead, *textHead);
    std::free(*objHead);
    std::free(*wireHead);
    std::free(*textHead);
    *objHead = nullptr;
    *wireHead = nullptr;
    *textHead = nullptr;
}

void DisposeOfList(WireListNode *head)
{
    ClearWireList(head);
    std::free(head);
}

void DisposeOfList(ObjListNode *head)
{
    ClearObjectList(head);
    std::free(head);
}

// Pastes all or nothing: either both duplicates reach the sheet or neither does. The copy lists
// themselves stay as they are and can be pasted again.
void PasteWiresAndObjects(WireListNode *wireCopyHead, ObjListNode *objCopyHead, POINT drop,
                          int refX, int refY)
{
    WireListNode *wires = DuplicateWireList(wireCopyHead, drop.x, drop.y, refX, refY, true, true);
    if (!wires) return;
    ObjListNode *devices = DuplicateObjectList(objCopyHead, drop.x, drop.y, refX, refY, true, true);
    if (!devices) {
        // The failed device duplication cleaned up its own list and clones, so only the wires are
        // left to undo.
        NilCopyWireClonePtrs(wireCopyHead);
        DisposeOfList(wires);
        return;
    }
    // Must precede the splicing below, otherwise the pasted numbers would count as numbers of the
    // sheet. The links are also connected first, while the clones are still set.
    MakeMacroNumbersInPasteListsUnique(wires, devices);
    ConnectWiresToWires(wires);
    ConnectWiresToObjects(wires);
    // Macros placed later take numbers above the pasted ones.
    Circuit.MacroNumber = std::max<int32_t>(
        Circuit.MacroNumber, largestMacroNumber(wires, largestMacroNumber(devices, 0)));
    LinkAndDisposePasteObjectList(devices);
    LinkAndDisposePasteWireList(wires);
    NilCopyObjectClonePtrs(objCopyHead);
    NilCopyWireClonePtrs(wireCopyHead);
}

/* ---------------------------------------------------------------------------
 * Macro numbers and probe labels
 * ------------------------------------------------------------------------- */

int16_t NextAvailableMacroNumberW()
{
    // Looks at the sheet's devices and the wires copied so far, so a number just handed out is
    // seen by the next call once its wire is in the list.
    int16_t m = largestMacroNumber(Circuit.ObjListHead, 0);
    return static_cast<int16_t>(largestMacroNumber(Clipboard.copyWireListHead, m) + 1);
}

int16_t NextAvailableMacroNumberO()
{
    int16_t m = largestMacroNumber(Circuit.ObjListHead, 0);
    return static_cast<int16_t>(largestMacroNumber(Clipboard.copyObjectListHead, m) + 1);
}

// Raises the numbers of both lists by one common amount, so devices and wires of a macro still
// match. With 5 the largest on the sheet, pasted 3 and 4 are raised by 3 to 6 and 7.
void MakeMacroNumbersInPasteListsUnique(WireListNode *wires, ObjListNode *devices)
{
    int16_t largest =
        largestMacroNumber(Circuit.WireListHead, largestMacroNumber(Circuit.ObjListHead, 0));
    int smallest = kNoMacroNumber;
    // Zeros of parts outside macros count here too: with sheet maximum 5 and pasted 0, 1, 2 the
    // smallest is 0, the raise is 6, and the result is 0, 7, 8.
    for (ObjListNode *d = devices->next; d != devices; d = d->next)
        smallest = std::min<int>(smallest, d->macroNumber);
    for (WireListNode *w = wires->next; w != wires; w = w->next)
        smallest = std::min<int>(smallest, w->macroNumber);
    if (largest < smallest) return;
    int add = largest - smallest + 1;
    for (ObjListNode *d = devices->next; d != devices; d = d->next)
        if (d->macroNumber) d->macroNumber = static_cast<int16_t>(d->macroNumber + add);
    for (WireListNode *w = wires->next; w != wires; w = w->next)
        if (w->macroNumber) w->macroNumber = static_cast<int16_t>(w->macroNumber + add);
}

// Returns the number of a label made of TP and digits only, else 0: TP12 gives 12, while TP, TP1a
// and R5 give 0. The limit in the loop also keeps a long digit string from overflowing.
int GetLabelNum(const ObjListNode *device)
{
    if (!TypeHas(device->type, tfProbeLabel) || !device->s.data) return 0;
    const char *label = GetDeviceLabel(device);
    if (std::strlen(label) <= 2 || std::strncmp(label, "TP", 2) != 0) return 0;
    int n = 0;
    for (const char *c = label + 2; *c; c++) {
        if (*c < '0' || *c > '9') return 0;
        // Any number past the limit counts as just past it.
        n = std::min(n * 10 + (*c - '0'), kLabelNumberLimit + 1);
    }
    return n;
}

// Gives the device one more than the highest number in use on the sheet and in the list being
// built. Types without a probe label are left alone.
void GetUniqueLabel(bool pasting, ObjListNode *device)
{
    if (!TypeHas(device->type, tfProbeLabel)) return;
    std::vector<int> numbers;
    collectLabels(Circuit.ObjListHead, &numbers);
    collectLabels(pasting ? Clipboard.pasteObjectListHead : Clipboard.copyObjectListHead, &numbers);
    int next = 1 + (numbers.empty() ? 0 : *std::max_element(numbers.begin(), numbers.end()));
    if (next > kLabelNumberLimit) {
        // n labels can fill at most n of the slots 1 to n + 1, so the search below finds a free
        // slot inside the array. For 1, 2 and 9999 there are five slots, 1 and 2 are taken, and
        // the result is TP3.
        std::vector<bool> taken(numbers.size() + 2, false);
        for (int n : numbers)
            if (n < static_cast<int>(taken.size())) taken[static_cast<size_t>(n)] = true;
        next = 1;
        while (taken[static_cast<size_t>(next)])
            next++;
    }
    char label[16];
    std::snprintf(label, sizeof label, "TP%d", next);
    SaveDeviceData(device, label, nullptr, nullptr, nullptr, nullptr);
}

/* ---------------------------------------------------------------------------
 * The paste outline
 * ------------------------------------------------------------------------- */

void GetPasteMinMax(TextNode *texts, ObjListNode *devices, WireListNode *wires, int *minX,
                    int *minY, int *maxX, int *maxY)
{
    // The minimums start high and the maximums at 0, so right and bottom never come out below 0.
    // If nothing is shown, the result is 32767, 32767, 0, 0.
    int l = 32767, t = 32767, r = 0, b = 0;
    auto take = [&](int x1, int y1, int x2, int y2) {
        l = std::min(l, x1);
        t = std::min(t, y1);
        r = std::max(r, x2);
        b = std::max(b, y2);
    };
    auto shown = [](int16_t level, int16_t flags) { return level != -1 && !(flags & ifDeleted); };
    for (TextNode *x = texts->next; x != texts; x = x->next)
        if (shown(x->level, x->flags))
            take(x->textBox.left, x->textBox.top, x->textBox.right, x->textBox.bottom);
    // A device counts with its body and the labels it shows, so that a paste
    // held inside the window keeps them on the sheet.
    for (ObjListNode *d = devices->next; d != devices; d = d->next) {
        if (!shown(d->level, d->flags)) continue;
        take(d->x, d->y, d->x, d->y);
        // A device waiting for its library record has no body to measure and counts with its
        // position alone.
        if (!d->lib) continue;
        RECT r;
        // The rectangle is asked for in window coordinates, so the view offset is taken off before
        // and put back after.
        DetermineObjectsRect(d, d->x - View.XOffset, d->y - View.YOffset, &r, true);
        take(r.left + View.XOffset, r.top + View.YOffset, r.right + View.XOffset,
             r.bottom + View.YOffset);
    }
    for (WireListNode *w = wires->next; w != wires; w = w->next)
        if (shown(w->level, w->flags))
            for (XYPair *v = w->vertices; v; v = v->next)
                take(v->x, v->y, v->x, v->y);
    *minX = l;
    *minY = t;
    *maxX = r;
    *maxY = b;
}

// The box is in sheet coordinates and is left untouched when false is returned.
bool GetPasteBox(RECT *box)
{
    if (empty(Clipboard.copyObjectListHead) && empty(Clipboard.copyWireListHead) &&
        empty(Clipboard.copyTextListHead))
        return false;
    int l, t, r, b;
    GetPasteMinMax(Clipboard.copyTextListHead, Clipboard.copyObjectListHead,
                   Clipboard.copyWireListHead, &l, &t, &r, &b);
    *box = RECT{l, t, r, b};
    return true;
}

void DrawCopyObjectList(HDC dc, ObjListNode *head, int x, int y, int refX, int refY)
{
    // The move is x - refX without the view offset, so both must be in the same coordinates,
    // unlike in a paste. A device at 500 with offset 300, x 150 and refX 120 is drawn at 230.
    for (ObjListNode *d = head->next; d != head; d = d->next)
        if (d->level != -1 && !(d->flags & ifDeleted))
            DrawObj(dc, d->lib, d, d->x - View.XOffset + x - refX, d->y - View.YOffset + y - refY,
                    dmOutline);
}

void DrawCopyWireList(HDC dc, WireListNode *head, int x, int y, int refX, int refY)
{
    for (WireListNode *w = head->next; w != head; w = w->next)
        if (w->level != -1 && !(w->flags & ifDeleted))
            DrawWire(dc, w, dmOutline, x - refX, y - refY);
}

void DrawCopyTextListOutline(HDC dc, TextNode *head, int x, int y, int refX, int refY)
{
    // With the not-XOR pen a second drawing at the same place removes the first, which is how the
    // outline can follow the mouse. Copy mode is set again at the end for whatever is drawn next.
    PenMode(dc, 7);
    int16_t flag;
    HPEN old = PenPat(dc, Drawing.DefinedColors[ciSelect], &flag);
    for (TextNode *t = head->next; t != head; t = t->next) {
        if (t->level == -1 || (t->flags & ifDeleted)) continue;
        RECT r = t->editBox;
        OffsetRect(&r, x - refX - View.XOffset, y - refY - View.YOffset);
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
    }
    RestorePen(dc, old, flag);
    PenMode(dc, 13);
}

// Draws nothing unless all three heads exist, since the routines below go through them unchecked.
void DrawPasteOutline(HDC dc, int x, int y, int refX, int refY)
{
    if (!Clipboard.copyObjectListHead || !Clipboard.copyWireListHead || !Clipboard.copyTextListHead)
        return;
    DrawCopyTextListOutline(dc, Clipboard.copyTextListHead, x, y, refX, refY);
    DrawCopyWireList(dc, Clipboard.copyWireListHead, x, y, refX, refY);
    DrawCopyObjectList(dc, Clipboard.copyObjectListHead, x, y, refX, refY);
}

/* ---------------------------------------------------------------------------
 * Library records of the copy lists
 * ------------------------------------------------------------------------- */

namespace {

// A null lib takes the record from every device of the list, otherwise only devices using that
// record lose it. Devices already without one are skipped, so none is entered twice.
void letGo(ObjListNode *head, const ObjLibNode *lib)
{
    if (!head) return;
    for (ObjListNode *d = head->next; d != head; d = d->next) {
        if (!d->lib || (lib && d->lib != lib)) continue;
        // The name is read before the pointer is cleared, as it is the only way to find the record
        // again.
        Clipboard.unbound.push_back(Unbound{d, d->lib->name});
        d->lib = nullptr;
    }
}

ObjLibNode *libraryRecord(const std::string &name)
{
    for (ObjLibNode *l = Circuit.ObjLibListHead->next; l != Circuit.ObjLibListHead; l = l->next)
        if (name == l->name) return l;
    return nullptr;
}

void unlink(WireListNode *wireHead, const ObjListNode *device)
{
    for (WireListNode *w = wireHead->next; w != wireHead; w = w->next) {
        // The pin goes back to 0 together with the link, so no pin number remains for a device
        // that is gone.
        if (w->startDev == device) w->startDev = nullptr, w->startPin = 0;
        if (w->endDev == device) w->endDev = nullptr, w->endPin = 0;
    }
}

// Drops a device of a copy list whose record has gone, with the insides of a
// macro, and the links of the list's wires to them; the dropped devices
// leave the waiting list too.
void drop(ObjListNode *objHead, WireListNode *wireHead, ObjListNode *device,
          std::vector<Unbound> *waiting)
{
    ObjListNode *p = objHead;
    while (p->next != objHead && p->next != device)
        p = p->next;
    // A device in another list is no error: the caller tries each list in turn.
    if (p->next != device) return;
    int16_t macro = IsMacroType(device->type) ? device->macroNumber : 0;
    do {
        ObjListNode *d = p->next;
        p->next = d->next;
        unlink(wireHead, d);
        std::erase_if(*waiting, [d](const Unbound &u) { return u.device == d; });
        // Freed last, because the links and the waiting entry are found by comparing this pointer.
        // The loop then goes on with the new p->next, taking hidden devices of the same macro for
        // as long as they follow without a gap.
        FreeListNode(d);
    } while (macro && p->next != objHead && p->next->level == -1 && p->next->macroNumber == macro);
    if (!macro) return;
    // w moves on only when its successor stays, so several inner wires in a row are all caught.
    // Links from the remaining wires to a removed one are cleared before it is freed.
    for (WireListNode *w = wireHead; w->next != wireHead;) {
        WireListNode *x = w->next;
        if (x->level == -1 && x->macroNumber == macro) {
            w->next = x->next;
            for (WireListNode *v = wireHead->next; v != wireHead; v = v->next) {
                if (v->startWire == x) v->startWire = nullptr;
                if (v->endWire == x) v->endWire = nullptr;
            }
            FreeWireNode(x);
        } else {
            w = x;
        }
    }
}

} // namespace

void LetGoOfLibrary(ObjListNode *head, ObjLibNode *lib)
{
    letGo(head, lib);
}

// objHeads[i] and wireHeads[i] must belong together, as dropping a device also cuts the wires of
// its own list.
void TakeLibraryAgain(ObjListNode *const objHeads[], WireListNode *const wireHeads[], int lists)
{
    // Without a library list the waiting devices are kept for a later call.
    if (!Circuit.ObjLibListHead) return;
    std::vector<Unbound> pending;
    pending.swap(Clipboard.unbound);
    while (!pending.empty()) {
        Unbound u = pending.front();
        // The entry leaves the list before it is handled, and drop removes those of macro insides
        // it frees, so the loop never picks up a freed device.
        pending.erase(pending.begin());
        if (ObjLibNode *l = libraryRecord(u.name)) {
            u.device->lib = l;
            continue;
        }
        for (int i = 0; i < lists; i++)
            if (objHeads[i]) drop(objHeads[i], wireHeads[i], u.device, &pending);
    }
}
