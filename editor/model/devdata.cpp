// Device string blocks: the label-value, designation, package, bus data and
// netlist template of a device, kept in one block addressed by offsets.
#include "model/devdata.h"

#include "model/engnum.h"
#include "model/heldnames.h"
#include "model/hooks.h"
#include "model/message.h"
#include "model/resids.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Packs up to five strings of a device or library entry into one heap block and finds them again
// by offset. Strings start at byte 1, so offset 0 means none, and a missing or out-of-range one
// reads as empty. Copies between devices and library entries go through copyStrings, while
// SaveDeviceData rebuilds a block from new texts and also places the boxes of the first three.
// Both measure first, then allocate and pack. Offsets, data and dataLen belong together: an offset
// means nothing in another block.
const char *DeviceString(const DeviceStrings &s, int16_t offset)
{
    if (!s.data || offset <= 0 || offset >= s.dataLen) return "";
    return s.data + offset;
}

const char *GetDeviceLabel(const ObjListNode *device)
{
    return DeviceString(device->s, device->s.labelOffset);
}

// Walks the circular list from the head, which is only a sentinel, back to it. Deleted devices do
// not reserve their label, but a device that already carries the text counts, even if it is the
// one being named. Case matters.
bool UniqueDeviceLabel(const char *text)
{
    if (std::strcmp(text, "Probe") == 0) return false;
    for (ObjListNode *o = Circuit.ObjListHead->next; o != Circuit.ObjListHead; o = o->next)
        if (TypeHas(o->type, tfProbeLabel) && !(o->flags & ifDeleted) &&
            std::strcmp(GetDeviceLabel(o), text) == 0)
            return false;
    return true;
}

// Adds the bytes a present string needs with its terminator: "ABC" adds 4. Offset 0 adds nothing.
void GetDeviceIndex(const DeviceStrings &s, int16_t offset, int32_t *size)
{
    if (s.data && offset != 0) *size += (int32_t)std::strlen(DeviceString(s, offset)) + 1;
}

namespace {

// The count begins at 1 for the unused byte 0, so a result of 1 means there are no strings at all.
int32_t usedSize(const DeviceStrings &s)
{
    int32_t size = 1;
    GetDeviceIndex(s, s.labelOffset, &size);
    GetDeviceIndex(s, s.desigOffset, &size);
    GetDeviceIndex(s, s.packageOffset, &size);
    GetDeviceIndex(s, s.busOffset, &size);
    GetDeviceIndex(s, s.zirovOffset, &size);
    return size;
}

// The boxes keep their old values; only the zero offsets say that the strings are gone.
void clearStrings(DeviceStrings &d)
{
    d.labelOffset = d.desigOffset = d.packageOffset = d.busOffset = d.zirovOffset = 0;
    std::free(d.data);
    d.data = nullptr;
    d.dataLen = 0;
}

void copyPinsAndPrefixes(DeviceStrings &d, const DeviceStrings &s)
{
    std::memcpy(d.pinNumbers, s.pinNumbers, sizeof d.pinNumbers);
    std::memcpy(d.desigPrefix, s.desigPrefix, sizeof d.desigPrefix);
    d.zirovPrefix = s.zirovPrefix;
}

// The one copying pattern of the three directions; false when the block
// could not be allocated (the destination's strings are then unchanged).
bool copyStrings(DeviceStrings &d, const DeviceStrings &s)
{
    int32_t used = usedSize(s);
    // The measured size can exceed what is packed, because an empty string at a nonzero offset
    // counts one byte here but is skipped by CopyDeviceData. It is never too small.
    if (s.data && used > 1) {
        auto *block = (DeviceData *)std::calloc(1, (size_t)used + 1);
        if (!block) return false;
        // The old block goes only once the new one exists. The source is read after this, so d and
        // s must not share a block.
        std::free(d.data);
        d.data = block;
        d.labelBox = s.labelBox;
        d.desigBox = s.desigBox;
        d.packageBox = s.packageBox;
        int32_t index = 1;
        CopyDeviceData(block, &d.labelOffset, s, s.labelOffset, &index);
        CopyDeviceData(block, &d.desigOffset, s, s.desigOffset, &index);
        CopyDeviceData(block, &d.packageOffset, s, s.packageOffset, &index);
        CopyDeviceData(block, &d.busOffset, s, s.busOffset, &index);
        CopyDeviceData(block, &d.zirovOffset, s, s.zirovOffset, &index);
        // The bytes really packed, not the size measured, become the bound DeviceString checks
        // against.
        d.dataLen = index;
    } else {
        clearStrings(d);
    }
    return true;
}

} // namespace

int32_t GetListIndexSize(const ObjListNode *device)
{
    return usedSize(device->s);
}

// Appends one string at *index and moves the index past its terminator: "ABC" at index 1 gets
// offset 1 and leaves the index at 5. An empty string takes no room and gets offset 0.
void CopyDeviceData(DeviceData *newBlock, int16_t *offset, const DeviceStrings &old,
                    int16_t oldOffset, int32_t *index)
{
    const char *text = DeviceString(old, oldOffset);
    if (!*text) {
        *offset = 0;
        return;
    }
    size_t n = std::strlen(text);
    std::memcpy(newBlock + *index, text, n + 1);
    *offset = (int16_t)*index;
    *index += (int32_t)n + 1;
}

void CopyLibDeviceData(ObjListNode *device, const ObjLibNode *lib)
{
    // A dtScope that already has a label keeps it over the library's. The label needs its own
    // copy, since copyStrings frees the block it lies in; SaveDeviceData then puts it back and
    // keeps the other strings just copied.
    std::string probeLabel;
    bool keepLabel = device->type == dtScope && *GetDeviceLabel(device);
    if (keepLabel) probeLabel = GetDeviceLabel(device);
    device->flags = lib->instanceFlags;
    if (!copyStrings(device->s, lib->s))
        DisplayMessage(msgLibraryDataNotCopied, MB_OK | MB_ICONEXCLAMATION);
    copyPinsAndPrefixes(device->s, lib->s);
    if (keepLabel) SaveDeviceData(device, probeLabel.c_str(), nullptr, nullptr, nullptr, nullptr);
}

void CopyListDeviceData(ObjListNode *device, const ObjListNode *source)
{
    // The low five flag bits are cleared and not carried over from the source.
    device->flags = (int16_t)(source->flags & ~0x001F);
    if (!copyStrings(device->s, source->s))
        DisplayMessage(msgDeviceDataNotCopied, MB_OK | MB_ICONEXCLAMATION);
    copyPinsAndPrefixes(device->s, source->s);
}

void SaveLibDeviceData(ObjLibNode *lib, const ObjListNode *device)
{
    lib->instanceFlags = (int16_t)(device->flags & ~0x001F);
    if (!copyStrings(lib->s, device->s))
        DisplayMessage(msgLibraryDataNotSaved, MB_OK | MB_ICONEXCLAMATION);
    copyPinsAndPrefixes(lib->s, device->s);
}

/* ---------------------------------------------------------------------------
 * Rebuilding a block
 * ------------------------------------------------------------------------- */

char *LimitStringLength(char *text, int limit)
{
    if (!text) return nullptr;
    // Padding goes first, so that it does not use up the limit.
    EliminatePadding(text);
    if ((int)std::strlen(text) > limit) text[limit] = 0;
    return text;
}

void GetDataIndex(const char *text, int32_t *size)
{
    if (text && *text) *size += (int32_t)std::strlen(text) + 1;
}

namespace {

// Allows 7 units per character. With left 0, right 40 and 3 characters, the box runs from 9 to 30;
// a text wider than the span sticks out evenly on both sides.
void centre(RECT *box, int left, int right, int length)
{
    int width = right - left;
    box->left = left + (width - 7 * length) / 2;
    box->right = box->left + 7 * length;
}

} // namespace

void SaveDeviceItem(const char *text, int32_t *index, int16_t *offset, DeviceData *block,
                    RECT *band, RECT *box, bool existed)
{
    int length = (int)std::strlen(text);
    if (length > 0) {
        *offset = (int16_t)*index;
        std::memcpy(block + *index, text, (size_t)length + 1);
        *index += length + 1;
    } else {
        *offset = 0;
    }
    if (!band) return;
    // The band moves up 10 units even for an empty text: a top of 0 gives a band from -10 to -2,
    // and the next call one from -20 to -12.
    int oldTop = band->top;
    band->bottom = oldTop - 2;
    band->top = oldTop - 10;
    if (length == 0) {
        *box = RECT{};
    } else if (existed) {
        // A string that was there before keeps its box's height on the sheet and is only centred
        // anew for its new length.
        centre(box, box->left, box->right, length);
    } else {
        *box = *band;
        centre(box, band->left, band->right, length);
    }
}

void SaveDeviceData(ObjListNode *device, const char *label, const char *desig, const char *package,
                    const char *bus, const char *zirov)
{
    DeviceStrings &s = device->s;
    const char *given[5] = {label, desig, package, bus, zirov};
    // Taken before SaveDeviceItem overwrites the offsets, as they later tell which strings
    // existed.
    const int16_t offsets[5] = {s.labelOffset, s.desigOffset, s.packageOffset, s.busOffset,
                                s.zirovOffset};
    const int limits[5] = {kLabelLimit, kDesigLimit, kPackageLimit, kBusLimit, kZirovLimit};
    std::string items[5];
    int32_t used = 1;
    for (int i = 0; i < 5; i++) {
        // Every text is copied out before the old block is freed, so a caller may pass pointers
        // into that block.
        items[i] = given[i] ? given[i] : DeviceString(s, offsets[i]);
        std::vector<char> buf(items[i].begin(), items[i].end());
        buf.push_back(0);
        LimitStringLength(buf.data(), limits[i]);
        items[i] = buf.data();
        GetDataIndex(items[i].c_str(), &used);
    }
    if (used == 1) {
        clearStrings(s);
        return;
    }
    auto *block = (DeviceData *)std::calloc(1, (size_t)used + 1);
    if (!block) {
        clearStrings(s);
        return;
    }
    bool hadDesig = s.desigOffset != 0;
    RECT band;
    ModelHooks.sheet.objectRect(device, device->x, device->y, &band);
    // Boxes are stored relative to the device's position, so the rectangle is shifted to match.
    band.left -= device->x;
    band.right -= device->x;
    band.top -= device->y;
    band.bottom -= device->y;
    int32_t index = 1;
    SaveDeviceItem(items[0].c_str(), &index, &s.labelOffset, block, &band, &s.labelBox,
                   offsets[0] != 0);
    // A first designation goes right above the label where it now stands, which may not be its
    // default place.
    if (!hadDesig && !items[0].empty()) band = s.labelBox;
    SaveDeviceItem(items[1].c_str(), &index, &s.desigOffset, block, &band, &s.desigBox,
                   offsets[1] != 0);
    SaveDeviceItem(items[2].c_str(), &index, &s.packageOffset, block, &band, &s.packageBox,
                   offsets[2] != 0);
    SaveDeviceItem(items[3].c_str(), &index, &s.busOffset, block, nullptr, nullptr, false);
    SaveDeviceItem(items[4].c_str(), &index, &s.zirovOffset, block, nullptr, nullptr, false);
    // Until here the offsets already fit the new block while s.data is still the old one, so
    // nothing may read strings through s in between.
    std::free(s.data);
    s.data = block;
    s.dataLen = index;
    if (s.desigOffset) NoteNameHeld(DeviceString(s, s.desigOffset));
}
