// Metafile records: the writer that builds a standard Windows metafile (header,
// records, end record, object table bookkeeping) and the checked record reader.
#include "picture_int.h"

#include <cstring>
#include <fstream>

namespace {

// Builds a metafile word by word and reads one back as a checked list of records. Writing runs
// from mf_Begin through any number of mf_Record calls to one mf_Finish, which fills in the header
// space left at the start; MfWriter carries the words, the slot table and the largest record size
// between them. Reading starts at mf_Parse, directly or through mf_ReadFile, and mf_Param then
// picks parameters out of the records. Words are stored low byte first, whatever the machine's own
// order.
uint16_t rd16(const uint8_t *p)
{
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t rd32(const uint8_t *p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}

} // namespace

/* ---------------------------------------------------------------------
 * Writing
 * ------------------------------------------------------------------- */

void mf_Begin(MfWriter &w)
{
    // The header's space is reserved now, so that records follow it directly and the vector's size
    // is the file's total in words.
    w.words.assign(MF_HEADER_WORDS, 0);
    w.slots.clear();
    w.maxRecord = 0;
}

// The size counts itself (two words) and the function as well as the parameters: a LineTo with two
// parameters has size 5.
void mf_Record(MfWriter &w, uint16_t func, const uint16_t *params, size_t n)
{
    uint32_t size = uint32_t(3 + n);
    w.words.push_back(uint16_t(size));
    w.words.push_back(uint16_t(size >> 16));
    w.words.push_back(func);
    w.words.insert(w.words.end(), params, params + n);
    if (size > w.maxRecord) w.maxRecord = size;
}

// Negative values keep their low 16 bits: -5 is stored as 0xFFFB, which mf_Param reads back as -5.
void mf_Record(MfWriter &w, uint16_t func, std::initializer_list<int> params)
{
    std::vector<uint16_t> v;
    for (int p : params)
        v.push_back(uint16_t(p));
    mf_Record(w, func, v.data(), v.size());
}

// Object records take the lowest free slot of the player's object table,
// which is how every player numbers them; SelectObject names that slot.
int mf_AddObject(MfWriter &w)
{
    for (size_t i = 0; i < w.slots.size(); i++)
        if (!w.slots[i]) {
            w.slots[i] = true;
            return (int)i;
        }
    w.slots.push_back(true);
    return int(w.slots.size() - 1);
}

// The slot stays in the table as free, so the table's size remains the most slots ever needed at
// once, which mf_Finish writes to the header.
void mf_FreeObject(MfWriter &w, int slot)
{
    if (slot >= 0 && size_t(slot) < w.slots.size()) w.slots[slot] = false;
}

std::vector<uint8_t> mf_Finish(MfWriter &w)
{
    // Comes first because the total must include the end record, and because adding words may move
    // the vector that h points into.
    mf_Record(w, META_EOF, nullptr, 0);
    uint32_t total = (uint32_t)w.words.size();
    uint16_t *h = w.words.data();
    h[0] = 1; // memory metafile
    h[1] = MF_HEADER_WORDS;
    h[2] = 0x0300; // version
    h[3] = uint16_t(total);
    h[4] = uint16_t(total >> 16);
    h[5] = uint16_t(w.slots.size());
    h[6] = uint16_t(w.maxRecord);
    h[7] = uint16_t(w.maxRecord >> 16);
    h[8] = 0;
    std::vector<uint8_t> bytes(total * 2);
    for (size_t i = 0; i < total; i++) {
        bytes[2 * i] = uint8_t(w.words[i]);
        bytes[2 * i + 1] = uint8_t(w.words[i] >> 8);
    }
    return bytes;
}

/* ---------------------------------------------------------------------
 * Reading
 * ------------------------------------------------------------------- */

bool mf_Parse(const uint8_t *p, size_t n, MfHeader *hdr, std::vector<MfRecord> *recs)
{
    // With this many bytes present, the fixed header fields can be read without further checks.
    if (!p || n < MF_HEADER_WORDS * 2) return false;
    MfHeader h;
    h.type = rd16(p);
    h.headerWords = rd16(p + 2);
    h.version = rd16(p + 4);
    h.sizeWords = rd32(p + 6);
    h.objects = rd16(p + 10);
    h.maxRecord = rd32(p + 12);
    if ((h.type != 1 && h.type != 2) || h.headerWords != MF_HEADER_WORDS) return false;
    if (h.version != 0x0300 && h.version != 0x0100) return false;
    // Some writers leave the total size short or long; the records decide.
    size_t pos = MF_HEADER_WORDS * 2;
    bool ended = false;
    std::vector<MfRecord> out;
    // Six bytes are the smallest record: a double-word size and a function.
    while (pos + 6 <= n) {
        uint32_t size = rd32(p + pos);
        uint16_t func = rd16(p + pos + 4);
        // A size below 3 could not cover its own fields, and 0 would keep the loop at the same
        // place forever. Comparing with the bytes left keeps the record inside the buffer.
        if (size < 3 || size_t(size) * 2 > n - pos) return false;
        if (func == META_EOF) {
            ended = true;
            break;
        }
        // Parameters are not copied; each record points into p, so the caller must keep those
        // bytes while it uses the records.
        out.push_back(MfRecord{func, p + pos + 6, size_t(size - 3)});
        pos += size_t(size) * 2;
    }
    // Bytes without an end record are refused. The outputs are set only after this point, so a
    // failure leaves them as they were.
    if (!ended) return false;
    if (hdr) *hdr = h;
    if (recs) *recs = std::move(out);
    return true;
}

// A parameter past the record's end reads as 0.
int16_t mf_Param(const MfRecord &r, size_t i)
{
    return i < r.nParams ? int16_t(rd16(r.params + 2 * i)) : 0;
}

/* ---------------------------------------------------------------------
 * Placeable files
 * ------------------------------------------------------------------- */

std::vector<uint8_t> mf_PlaceableHeader(int16_t left, int16_t top, int16_t right, int16_t bottom,
                                        uint16_t unitsPerInch)
{
    uint16_t w[11] = {uint16_t(MF_PLACEABLE_KEY & 0xFFFF),
                      uint16_t(MF_PLACEABLE_KEY >> 16),
                      0,
                      uint16_t(left),
                      uint16_t(top),
                      uint16_t(right),
                      uint16_t(bottom),
                      unitsPerInch,
                      0,
                      0,
                      0};
    // The last word is the exclusive or of the ten before it.
    for (int i = 0; i < 10; i++)
        w[10] ^= w[i];
    std::vector<uint8_t> b;
    for (uint16_t x : w) {
        b.push_back(uint8_t(x));
        b.push_back(uint8_t(x >> 8));
    }
    return b;
}

bool mf_ReadFile(const char *path, std::vector<uint8_t> &bits)
{
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> all((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    size_t skip = 0;
    // The placeable header is 22 bytes, eleven words, and is dropped so that the result starts at
    // the standard header.
    if (all.size() >= 22 && rd32(all.data()) == MF_PLACEABLE_KEY) skip = 22;
    if (!mf_Parse(all.data() + skip, all.size() - skip, nullptr, nullptr)) return false;
    // Reached only after a good parse, so bits is unchanged when the file is refused.
    bits.assign(all.begin() + (ptrdiff_t)skip, all.end());
    return true;
}
