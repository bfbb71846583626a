// Circuit records and lists: placed devices, library devices, wires, vertices,
// free texts and drawing shapes, their type codes, flags, disposal and queries.
#include "model/records.h"

#include "model/devtypes.h"
#include "model/fileio.h"
#include "model/hooks.h"
#include "model/shared.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int DeviceMemorySize(int16_t type)
{
    return DevTypeOf(type).memory;
}

int DeviceMemoryStored(int16_t type)
{
    return TypeHas(type, tfMemoryNotStored) ? 0 : DeviceMemorySize(type);
}

/* ---------------------------------------------------------------------------
 * List heads
 * ------------------------------------------------------------------------- */

namespace {

template <typename Node> Node *newHead()
{
    // The head is a zeroed record linked to itself, so a list is empty when head->next == head,
    // and walks end on coming back to the head, not at null.
    auto *h = (Node *)std::calloc(1, sizeof(Node));
    if (h) h->next = h;
    return h;
}

} // namespace

ObjListNode *NewObjHead()
{
    return newHead<ObjListNode>();
}
WireListNode *NewWireHead()
{
    return newHead<WireListNode>();
}
TextNode *NewTextHead()
{
    return newHead<TextNode>();
}
ObjLibNode *NewLibHead()
{
    return newHead<ObjLibNode>();
}

bool InitListHeads()
{
    // Only missing heads are made, so a call after a failed one retries those alone and keeps the
    // lists in use.
    if (!Circuit.ObjListHead) Circuit.ObjListHead = NewObjHead();
    if (!Circuit.WireListHead) Circuit.WireListHead = NewWireHead();
    if (!Circuit.TextListHead) Circuit.TextListHead = NewTextHead();
    if (!Circuit.ObjLibListHead) Circuit.ObjLibListHead = NewLibHead();
    return Circuit.ObjListHead && Circuit.WireListHead && Circuit.TextListHead &&
           Circuit.ObjLibListHead;
}

/* ---------------------------------------------------------------------------
 * Change counter and title
 * ------------------------------------------------------------------------- */

void IndicateChange()
{
    // The count is raised before the title is built, so UpdateCircuitTitle sees 1 and adds the
    // "*"; later changes skip the redraw.
    if (Circuit.Changes++ == 0) UpdateCircuitTitle();
    IndicateEdit();
}

void IndicateEdit()
{
    Circuit.Edits++;
    ModelHooks.analog.circuitChanged();
}

void UpdateCircuitTitle()
{
    if (!ModelCircuitWindow()) return;
    char shortPath[kPathMax];
    limitFileName(shortPath, Files.FileName.path, 30);
    std::string title = Circuit.MacroObjListPtr ? "Macro Circuit: " : "";
    title += shortPath;
    // With "A.CIR" as the short path, unsaved changes and a scale of 100, the title is "A.CIR*
    // 100%(1)".
    if (Circuit.Changes != 0) title += "*";
    char zoom[32];
    std::snprintf(zoom, sizeof zoom, " %d%%(1)", (int)View.CircuitScale);
    title += zoom;
    ModelSetCircuitTitle(title.c_str());
}

bool EmptyCircuit()
{
    if (!ModelCircuitWindow()) return true;
    // Deleted records stay linked with ifDeleted set, so a circuit can be empty while its lists
    // still hold records.
    for (ObjListNode *o = Circuit.ObjListHead->next; o != Circuit.ObjListHead; o = o->next)
        if (!(o->flags & ifDeleted)) return false;
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
        if (!(w->flags & ifDeleted)) return false;
    for (TextNode *t = Circuit.TextListHead->next; t != Circuit.TextListHead; t = t->next)
        if (!(t->flags & ifDeleted)) return false;
    return true;
}

/* ---------------------------------------------------------------------------
 * Flags and names
 * ------------------------------------------------------------------------- */

void SetFlag(int16_t *flags, int16_t bits)
{
    *flags = (int16_t)(*flags | bits);
}

int16_t ClearFlag(int16_t *flags, int16_t bit)
{
    // The result tells whether anything was cleared, and a nonzero one can be given to SetFlag to
    // set the bit again.
    if (!(*flags & bit)) return 0;
    *flags = (int16_t)(*flags & ~bit);
    return bit;
}

bool NameEndsWith(const char *name, char c)
{
    size_t n = std::strlen(name);
    return n > 0 && name[n - 1] == c;
}
int16_t OldFileDeviceFlags(const char *libName)
{
    return NameEndsWith(libName, '~') ? ifShowPinNames : (int16_t)(ifShowPinNames | ifShowName);
}

void StrMinusTildeCpy(char *dest, const char *name)
{
    size_t n = std::strlen(name);
    if (n > 0 && name[n - 1] == '~') n--;
    // memmove allows dest to be name itself. Only one '~' is dropped: "A~~" becomes "A~".
    std::memmove(dest, name, n);
    dest[n] = 0;
}

char *StrMinusTildeAndMinus(const char *name)
{
    // One buffer serves every call, so a result holds only until the next call and two results
    // cannot be compared with each other. Names longer than 79 characters are cut.
    static char buffer[kNameLen + 1 + 64];
    std::snprintf(buffer, sizeof buffer, "%s", name);
    size_t n = std::strlen(buffer);
    if (n > 0 && (buffer[n - 1] == '~' || buffer[n - 1] == '-')) buffer[n - 1] = 0;
    return buffer;
}

int16_t StrMinusTildeCmp(const char *a, const char *b)
{
    size_t la = std::strlen(a), lb = std::strlen(b);
    if (la > 0 && a[la - 1] == '~') la--;
    if (lb > 0 && b[lb - 1] == '~') lb--;
    // "AB~" and "AB" both count 2 and compare equal; "AB" against "ABC" compares three places, the
    // last one 0 against 'C', and gives -1.
    size_t n = la > lb ? la : lb;
    // Beyond a name's counted length its '~' or terminator takes part, as
    // strncmp over the longer length does; a dropped '~' compares as the end.
    for (size_t i = 0; i < n; i++) {
        unsigned char ca = i < la ? (unsigned char)a[i] : 0;
        unsigned char cb = i < lb ? (unsigned char)b[i] : 0;
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

/* ---------------------------------------------------------------------------
 * Queries
 * ------------------------------------------------------------------------- */

void GetMinMaxCircuitXY(bool selectedOnly, int *left, int *top, int *right, int *bottom)
{
    // The limits start reversed so that the first item taken sets them. With nothing wanted the
    // result is left 32695 and right 5: left beyond right means that no item was found.
    int l = 32700, t = 32700, r = 0, b = 0;
    auto take = [&](int x1, int y1, int x2, int y2) {
        if (x1 < l) l = x1;
        if (y1 < t) t = y1;
        if (x2 > r) r = x2;
        if (y2 > b) b = y2;
    };
    auto wanted = [&](int16_t level, int16_t flags) {
        return level != -1 && !(flags & ifDeleted) && (!selectedOnly || (flags & ifSelected));
    };
    for (ObjListNode *o = Circuit.ObjListHead->next; o != Circuit.ObjListHead; o = o->next) {
        if (!wanted(o->level, o->flags)) continue;
        RECT rc;
        ModelHooks.sheet.objectRect(o, o->x, o->y, &rc);
        take(rc.left, rc.top, rc.right, rc.bottom);
    }
    for (TextNode *tx = Circuit.TextListHead->next; tx != Circuit.TextListHead; tx = tx->next)
        if (wanted(tx->level, tx->flags))
            take(tx->editBox.left, tx->editBox.top, tx->editBox.right, tx->editBox.bottom);
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
        if (wanted(w->level, w->flags))
            for (XYPair *v = w->vertices; v; v = v->next)
                take(v->x, v->y, v->x, v->y);
    // The box gets a margin of 5, but left and top stop at 0: a leftmost x of 3 gives -2, stored
    // as 0. Right and bottom are not limited.
    l -= 5;
    t -= 5;
    r += 5;
    b += 5;
    *left = l < 0 ? 0 : l;
    *top = t < 0 ? 0 : t;
    *right = r;
    *bottom = b;
}

bool DelayDevice(const ObjListNode *device)
{
    if (!device) return false;
    return !TypeHas(device->type, tfNoDelay);
}

int16_t BusWireConnection(const WireListNode *wire)
{
    if (!wire) return 0;
    int16_t r = 0;
    // Bit 1 stands for the start and bit 2 for the end, so 3 means both. The flags read are those
    // of the wires joined, not the wire's own.
    if (wire->startWire && (wire->startWire->flags & ifBusOrDigital)) r |= 1;
    if (wire->endWire && (wire->endWire->flags & ifBusOrDigital)) r |= 2;
    return r;
}

bool ObjListHasScopes()
{
    for (ObjListNode *o = Circuit.ObjListHead->next; o != Circuit.ObjListHead; o = o->next)
        if (o->type == dtScope && !(o->flags & ifDeleted)) return true;
    return false;
}

TextNode *NewTextNode(TextNode *after)
{
    auto *t = (TextNode *)std::calloc(1, sizeof(TextNode));
    if (!t) return nullptr;
    t->flags = 0;
    // The record is linked right behind after: passing the head puts it first, passing the last
    // record puts it last. Its text is still null.
    t->next = after->next;
    after->next = t;
    return t;
}

/* ---------------------------------------------------------------------------
 * Disposal
 * ------------------------------------------------------------------------- */

void FreeListNode(ObjListNode *device)
{
    if (!device) return;
    // The memory block and the strings belong to the device alone; lib is shared by the devices
    // placed from it and stays. Nothing is unlinked here, so the caller must do that.
    std::free(device->memory);
    std::free(device->s.data);
    std::free(device);
}

void DisposeOfShapeList(ShapeNode *shape)
{
    while (shape) {
        // The link is read before the record holding it is freed.
        ShapeNode *next = shape->next;
        std::free(shape);
        shape = next;
    }
}

void DisposeOfXYList(XYPair *vertex)
{
    while (vertex) {
        XYPair *next = vertex->next;
        std::free(vertex);
        vertex = next;
    }
}

void FreeLibNode(ObjLibNode *lib)
{
    if (!lib) return;
    // The type decides which of the two is released, so it must not change while the record holds
    // a picture or shapes.
    if (lib->type == dtPicture)
        std::free(lib->picture);
    else
        DisposeOfShapeList(lib->shapes);
    std::free(lib->s.data);
    std::free(lib);
}

void DisposeOfObjLibNode(ObjLibNode *lib)
{
    if (!lib || !Circuit.ObjLibListHead) return;
    // The sheet is told while the record is still linked and whole, and again once it is gone.
    // Devices placed from it keep their lib pointer, which must not be followed afterwards.
    ModelHooks.sheet.libraryChanging(lib);
    for (ObjLibNode *p = Circuit.ObjLibListHead; p->next != Circuit.ObjLibListHead; p = p->next) {
        if (p->next == lib) {
            p->next = lib->next;
            break;
        }
    }
    FreeLibNode(lib);
    ModelHooks.sheet.libraryChanged();
}

void DisposeOfObjLibList(ObjLibNode *head)
{
    if (!head) return;
    // Null stands for the whole library here; a list other than the circuit's own is freed without
    // notice.
    if (head == Circuit.ObjLibListHead) ModelHooks.sheet.libraryChanging(nullptr);
    ObjLibNode *p = head->next;
    while (p != head) {
        ObjLibNode *next = p->next;
        FreeLibNode(p);
        p = next;
    }
    head->next = head;
}

void AppendLibNode(ObjLibNode *head, ObjLibNode *lib)
{
    ObjLibNode *last = head;
    while (last->next != head)
        last = last->next;
    lib->next = head;
    last->next = lib;
}

bool DeletedDefiningMacroObjLibNode(const ObjLibNode *lib)
{
    // ifDeleted is not tested: a defining device counts whether it is deleted or not.
    for (ObjListNode *o = Circuit.ObjListHead->next; o != Circuit.ObjListHead; o = o->next)
        if ((o->flags & ifDefiningMacro) && o->lib == lib) return true;
    return false;
}

void DisposeOfWireListNode(WireListNode *wire)
{
    if (!wire) return;
    DisposeOfXYList(wire->vertices);
    wire->vertices = nullptr;
    // No head is passed, so the predecessor is found by going round the circle from the wire
    // itself. The wire must therefore be linked in a list; FreeWireNode is for one that is not.
    WireListNode *p = wire->next;
    while (p->next != wire)
        p = p->next;
    p->next = wire->next;
    std::free(wire);
}

void FreeTextNode(TextNode *text)
{
    if (!text) return;
    std::free(text->text);
    std::free(text);
}

namespace {

// Unlinks a device from ObjListHead (its predecessor searched from the head).
void unlinkDevice(ObjListNode *device)
{
    for (ObjListNode *p = Circuit.ObjListHead; p->next != Circuit.ObjListHead; p = p->next) {
        if (p->next == device) {
            p->next = device->next;
            return;
        }
    }
}

} // namespace

void DisposeOfObjListNode(ObjListNode *device)
{
    if (!device) return;
    // Removing the device that defines a macro also ends the macro's editing: its library record
    // goes, MacroObjListPtr is cleared and the file becomes UNTITLED.CIR, for which SaveNeedsName
    // is true. A device matched by MacroObjListPtr alone keeps its library record.
    if ((device->flags & ifDefiningMacro) || device == Circuit.MacroObjListPtr) {
        if (device->flags & ifDefiningMacro) DisposeOfObjLibNode(device->lib);
        Circuit.MacroObjListPtr = nullptr;
        SetReplyPath(&Files.FileName, "UNTITLED.CIR");
    }
    if (!IsMacroType(device->type)) {
        unlinkDevice(device);
        FreeListNode(device);
        return;
    }
    // The number is copied because the device is freed before its inner parts are looked for.
    int16_t m = device->macroNumber;
    for (WireListNode *p = Circuit.WireListHead; p->next != Circuit.WireListHead;) {
        WireListNode *w = p->next;
        if (w->macroNumber == m && w->level == -1) {
            // p stays where it is after a removal, since p->next is then the next record to test;
            // it moves on only past a wire that is kept.
            p->next = w->next;
            FreeWireNode(w);
        } else {
            p = w;
        }
    }
    for (TextNode *p = Circuit.TextListHead; p->next != Circuit.TextListHead;) {
        TextNode *t = p->next;
        if (t->macroNumber == m && t->level == -1) {
            p->next = t->next;
            FreeTextNode(t);
        } else {
            p = t;
        }
    }
    ObjListNode *prev = Circuit.ObjListHead;
    while (prev->next != device && prev->next != Circuit.ObjListHead)
        prev = prev->next;
    if (prev->next != device) return;
    prev->next = device->next;
    FreeListNode(device);
    // The internal parts follow their macro device in the list.
    while (prev->next != Circuit.ObjListHead && prev->next->macroNumber == m) {
        ObjListNode *o = prev->next;
        // The run ends at the first device with another macro number: behind a macro device
        // numbered 5, two inner parts numbered 5 are freed and a device numbered 7 stops the loop.
        // One numbered 5 but not at level -1 is stepped over and kept.
        if (o->level == -1) {
            prev->next = o->next;
            FreeListNode(o);
        } else {
            prev = o;
        }
    }
}

void FreeWireNode(WireListNode *wire)
{
    if (!wire) return;
    DisposeOfXYList(wire->vertices);
    std::free(wire);
}

namespace {

void freeRecord(ObjListNode *o)
{
    FreeListNode(o);
}
void freeRecord(WireListNode *w)
{
    FreeWireNode(w);
}
void freeRecord(TextNode *t)
{
    FreeTextNode(t);
}

template <typename Node> void freeAfter(Node *head, Node *after)
{
    if (!head) return;
    Node *n = after->next;
    // The list is closed before anything is freed, so it does not lead to freed records. For head,
    // A, B, C with after at A, B and C go and A links back to head; with after at head the list is
    // emptied.
    after->next = head;
    while (n != head) {
        Node *next = n->next;
        freeRecord(n);
        n = next;
    }
}

} // namespace

void FreeListAfter(ObjListNode *head, ObjListNode *after)
{
    freeAfter(head, after);
}
void FreeListAfter(WireListNode *head, WireListNode *after)
{
    freeAfter(head, after);
}
void FreeListAfter(TextNode *head, TextNode *after)
{
    freeAfter(head, after);
}

void ClearTextList(TextNode *head)
{
    freeAfter(head, head);
}

void FreeCircuitLists(ObjListNode *objHead, WireListNode *wireHead, TextNode *textHead)
{
    freeAfter(wireHead, wireHead);
    freeAfter(objHead, objHead);
    freeAfter(textHead, textHead);
}

namespace {

template <typename Node> void appendList(Node *dest, Node *src)
{
    // An empty source must stop here: its head would be linked into dest and then to itself by the
    // last line, and a walk of dest would not end.
    if (src->next == src) return;
    Node *last = dest;
    while (last->next != dest)
        last = last->next;
    Node *srcLast = src;
    while (srcLast->next != src)
        srcLast = srcLast->next;
    last->next = src->next;
    srcLast->next = dest;
    src->next = src;
}

} // namespace

void AppendLists(ObjListNode *objDest, WireListNode *wireDest, TextNode *textDest,
                 ObjListNode *objSrc, WireListNode *wireSrc, TextNode *textSrc)
{
    appendList(objDest, objSrc);
    appendList(wireDest, wireSrc);
    appendList(textDest, textSrc);
}

void DisposeOfCircuit()
{
    ModelBeginWait();
    View.ScopeYOffset = 0;
    View.YOffset = 0;
    View.XOffset = 0;
    // These calls come before FreeCircuitLists, so the records they may touch still exist.
    ModelHooks.sheet.endTextEdit();
    ModelHooks.sheet.deselectAllLists();
    ModelHooks.sheet.changeUndo();
    // The macro's library record is reached through its device, so it must go before the device is
    // freed with the lists.
    if (Circuit.MacroObjListPtr) DisposeOfObjLibNode(Circuit.MacroObjListPtr->lib);
    ModelHooks.sheet.clearSelectedPin();
    Circuit.MacroObjListPtr = nullptr;
    FreeCircuitLists(Circuit.ObjListHead, Circuit.WireListHead, Circuit.TextListHead);
    ModelHooks.digital.disposeOfScopeList();
    Circuit.MacroNumber = 0;
    Circuit.MacroLevel = 0;
    Circuit.Changes = 0;
    // Edits goes up even as Changes returns to 0, so a count taken earlier no longer matches.
    Circuit.Edits++;
    ModelEndWait();
}

namespace {

void fillWords(ObjListNode *device, const TypeFill &f)
{
    // A first of 0 means no fill, so word 0 cannot be set this way. Both ends are included: first
    // 3 and last 5 set words 3, 4 and 5.
    for (int word = f.first; f.first != 0 && word <= f.last; word++)
        device->pins[word] = f.value;
}

} // namespace

void FillTypeWords(ObjListNode *device)
{
    for (const TypeFill &f : DevTypeOf(device->type).fill)
        fillWords(device, f);
    // The dark words come last, so they win over a fill that covers the same words.
    DarkenTypeWords(device);
}

void DarkenTypeWords(ObjListNode *device)
{
    fillWords(device, DevTypeOf(device->type).dark);
}
