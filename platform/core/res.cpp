// Resources: our own text format for menus, accelerator tables, string
// tables, bitmaps, cursors and icons (images from BMP files or drawn in
// the file as rows of characters), and blocks kept for other readers.
#include "core_int.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/auxv.h>

// An entry holds a virtual key code in key when flags has FVIRTKEY, otherwise a character code.
// The parser fills it and plat_accel_new takes the whole list.
struct PlatAccelEntry {
    BYTE flags;
    WORD key;
    WORD cmd;
};
HACCEL plat_accel_new(const std::vector<PlatAccelEntry> &entries);

namespace {
// One line of a menu, as a tree: kids is filled only for nodes with MF_POPUP, and id only for
// plain items. build_menu walks the tree to make the real menu.
struct MenuNode {
    UINT flags = 0;
    UINT id = 0;
    std::string text;
    std::vector<MenuNode> kids;
};
// A decoded image with pixels as 0x00RRGGBB, top row first. The hot spot is read only for cursors
// and stays 0,0 for bitmaps and icons.
struct Image {
    PlatBitmap bmp;
    int hotX = 0, hotY = 0;
    bool transparent = false; // magenta or '.' pixels are see-through
};
// The resources of one instance: the program's, or a library's own.
struct ResTable {
    std::map<std::string, std::vector<MenuNode>> menus;
    std::map<std::string, std::vector<PlatAccelEntry>> accels;
    // One shared handle per table name. An entry is dropped when its table is parsed again, so the
    // next load builds from the new keys.
    std::map<std::string, HACCEL> accelHandles;
    std::map<UINT, std::string> strings;
    std::map<std::string, Image> bitmaps, cursors, icons;
    std::map<std::string, PlatResBlock> blocks;
    // Named numbers, looked up by Parser::number before it tries digits. They live in the table,
    // so a later text parsed into the same table can still use them.
    std::map<std::string, long> defines;
    // Empty for the program. A library with handle 5 has "@5/", so its cursor OPEN is cached as
    // "@5/cursor:OPEN" and the program's as "cursor:OPEN".
    std::string tag; // keeps its cursors apart in the handle cache
};
ResTable program;
std::map<UINT_PTR, ResTable> libraries;            // by instance handle
// Keyed by the path exactly as the caller spelled it, so two spellings of one file give two
// instances.
std::map<std::string, HINSTANCE> libraryInstances; // by resource file
// One cache for cursors and icons of the program, the libraries and the system. Only the prefix of
// the key keeps them apart: "#sys", "#icon", or tag, kind and colon.
std::map<std::string, HCURSOR> cursorHandles;

// A library's instance finds its own resources; any other the program's.
ResTable &table_of(HINSTANCE inst)
{
    // A null or unknown instance is no error here: it falls back to the program's table.
    auto it = libraries.find((UINT_PTR)inst);
    return it == libraries.end() ? program : it->second;
}

// Makes the map key of a resource name: integer 5 gives "#5" and "MainMenu" gives "MAINMENU", so
// names match in any case. Null is tested first, since it would otherwise pass as the integer 0.
std::string key_of(LPCSTR name)
{
    if (!name) return "";
    if (IS_INTRESOURCE(name)) return "#" + std::to_string((unsigned)(UINT_PTR)name);
    std::string s = name;
    // toupper is undefined for negative values, so bytes above 127 must go through unsigned char.
    for (char &c : s)
        c = (char)toupper((unsigned char)c);
    return s;
}
} // namespace

// Icons are stored under the same handle kind as cursors, so this resolves both. Callers test the
// result for null to find out whether a handle is still usable.
PlatCursor *plat_cursor(HCURSOR h)
{
    return (PlatCursor *)plat_handle_get((UINT_PTR)h, PK_CURSOR);
}

// ============================================================================
// Images
// ============================================================================

static uint32_t le(const std::vector<uint8_t> &d, size_t at, int n)
{
    // Joins n bytes, lowest first: 36 00 00 00 in hex gives 54. There is no range check, so the
    // caller must know that at + n lies inside d.
    uint32_t v = 0;
    for (int i = 0; i < n; i++)
        v |= (uint32_t)d[at + i] << (8 * i);
    return v;
}

// Checks and loads the whole file, then leaves the format to plat_decode_bmp, whose message gets
// the path in front. err may be null.
bool plat_read_bmp_file(const char *path, PlatBitmap *out, std::string *err)
{
    // Only plain files: a name of a device or a pipe must not hang the reader.
    std::error_code ec;
    std::uintmax_t size = 0;
    // file_size returns the largest possible value when it fails, so the test against 64 MiB also
    // catches that error.
    if (!std::filesystem::is_regular_file(path, ec) ||
        (size = std::filesystem::file_size(path, ec)) > (64u << 20)) {
        if (err) *err = std::string("cannot open ") + path + " as an image file";
        return false;
    }
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (err) *err = std::string("cannot open ") + path;
        return false;
    }
    // Read at once, not a byte at a time: the bitmaps of every start.
    std::vector<uint8_t> d((size_t)size);
    f.read((char *)d.data(), (std::streamsize)d.size());
    // If fewer bytes arrive than the size promised, the buffer shrinks to what was read and the
    // decoder judges the real length.
    d.resize((size_t)f.gcount());
    std::string why;
    if (plat_decode_bmp(d.data(), d.size(), out, &why)) return true;
    if (err) *err = std::string(path) + ": " + why;
    return false;
}

// Turns an uncompressed BMP of 1, 4, 8, 24 or 32 bits into 32 bit pixels, 0x00RRGGBB, top row
// first. The checks all come before the first write to out, so a refused image leaves out as it
// was.
bool plat_decode_bmp(const uint8_t *data, size_t size, PlatBitmap *out, std::string *err)
{
    std::vector<uint8_t> d(data, data + size);
    auto fail = [&](const char *why) {
        if (err) *err = why;
        return false;
    };
    // 14 bytes of file header and 40 of info header make 54. Past this test the fixed header reads
    // below, which end at byte 50, are in range.
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return fail("not a BMP file");
    uint32_t off = le(d, 10, 4), hsize = le(d, 14, 4);
    if (hsize < 40) return fail("unsupported BMP header");
    int32_t w = (int32_t)le(d, 18, 4), h = (int32_t)le(d, 22, 4);
    int bpp = (int)le(d, 28, 2);
    uint32_t comp = le(d, 30, 4), used = le(d, 46, 4);
    // This value has no positive counterpart in 32 bits, so it must go before the negation below.
    if (h == INT32_MIN) return fail("bad size");
    // A negative height marks rows stored from the top down; a positive one means the bottom row
    // comes first.
    bool topDown = h < 0;
    if (h < 0) h = -h;
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return fail("bad size");
    if (comp != 0 && !(comp == 3 && bpp == 32)) return fail("compressed BMP");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return fail("bad depth");
    std::vector<uint32_t> pal;
    if (bpp <= 8) {
        // A count of zero means the full table for the depth, so 4 bits give 16 entries. The limit
        // of 256 also keeps n * 4 small.
        uint32_t n = used ? used : (1u << bpp);
        size_t at = 14 + hsize;
        if (n > 256 || at + n * 4 > d.size()) return fail("bad colour table");
        // Entries are four bytes: blue, green, red and one that is not used.
        for (uint32_t i = 0; i < n; i++)
            pal.push_back((d[at + i * 4 + 2] << 16) | (d[at + i * 4 + 1] << 8) | d[at + i * 4]);
    }
    // Rows are padded to a multiple of four bytes. With w = 3 and 24 bits, (72 + 31) / 32 = 3
    // words, so 12 bytes for 9 bytes of pixels.
    size_t stride = (((size_t)w * bpp + 31) / 32) * 4;
    // The offset is tested first so that the subtraction cannot wrap, and dividing by the stride
    // avoids a product that might overflow. The last row must be there with its padding too.
    if (off > d.size() || (d.size() - off) / stride < (size_t)h) return fail("truncated");
    out->w = w;
    out->h = h;
    out->bpp = 32;
    out->px.assign((size_t)w * h, 0);
    for (int y = 0; y < h; y++) {
        // For a bottom-up image of three rows, y = 0 reads stored row 2 and y = 2 reads stored row
        // 0.
        size_t row = off + (size_t)(topDown ? y : h - 1 - y) * stride;
        for (int x = 0; x < w; x++) {
            uint32_t p = 0;
            if (bpp == 24 || bpp == 32) {
                size_t at = row + (size_t)x * (bpp / 8);
                p = (d[at + 2] << 16) | (d[at + 1] << 8) | d[at];
            } else {
                // Small depths pack pixels from the high bits down. With 4 bits and x = 3, bit is
                // 12, so byte 1 is shifted by 8 - 4 - 4 = 0 and its low half is the index.
                size_t bit = (size_t)x * bpp;
                unsigned v = (d[row + bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                // A colour table may be shorter than the depth allows; an index past its end
                // becomes black.
                p = v < pal.size() ? pal[v] : 0;
            }
            out->px[(size_t)y * w + x] = p;
        }
    }
    return true;
}

// Characters of the drawn images: '.' see-through (white in bitmaps).
static bool pixel_of(char c, uint32_t *p)
{
    // An unknown character returns false and leaves *p alone. art() ignores the result and keeps
    // its see-through fill, while the parser reports an error.
    switch (c) {
    case '.': *p = 0xFF00FF; return true;
    case '#': *p = 0x000000; return true;
    case 'o': *p = 0xFFFFFF; return true;
    case '+': *p = 0x808080; return true;
    case '-': *p = 0xC0C0C0; return true;
    case 'r': *p = 0xFF0000; return true;
    case 'g': *p = 0x00FF00; return true;
    case 'b': *p = 0x0000FF; return true;
    case 'y': *p = 0xFFFF00; return true;
    case 'c': *p = 0x00FFFF; return true;
    // One step off pure magenta, because 0xFF00FF is the see-through value and a drawn magenta
    // pixel would vanish.
    case 'm': *p = 0xFF00FE; return true;
    case 'R': *p = 0x800000; return true;
    case 'G': *p = 0x008000; return true;
    case 'B': *p = 0x000080; return true;
    case 'Y': *p = 0x808000; return true;
    case 'C': *p = 0x008080; return true;
    case 'M': *p = 0x800080; return true;
    default: return false;
    }
}

static HCURSOR cursor_from(const Image &im)
{
    // The handle table takes over this object; plat_res_shutdown deletes it.
    auto *c = new PlatCursor;
    c->w = im.bmp.w;
    c->h = im.bmp.h;
    c->hotX = im.hotX;
    c->hotY = im.hotY;
    c->px.resize(im.bmp.px.size());
    for (size_t i = 0; i < c->px.size(); i++) {
        uint32_t p = im.bmp.px[i];
        // The top byte now tells drawn from see-through: black becomes 0xFF000000 and a
        // see-through pixel 0. DrawIcon relies on that byte.
        c->px[i] = (im.transparent && p == 0xFF00FF) ? 0 : (0xFF000000u | p);
    }
    return plat_adopt<HCURSOR>(PK_CURSOR, c);
}

// ============================================================================
// System cursors and icons
// ============================================================================

namespace {
// Each drawing ends with nullptr, which art() needs to count the rows. The first row sets the
// width.
const char *const arrowArt[] = {
    "#...........", "##..........", "#o#.........", "#oo#........", "#ooo#.......", "#oooo#......",
    "#ooooo#.....", "#oooooo#....", "#ooooooo#...", "#oooooooo#..", "#ooooo#####.", "#oo#oo#.....",
    "#o#.#oo#....", "##..#oo#....", "#....#oo#...", ".....#oo#...", "......##....", nullptr};
// The middle pixel is left see-through; the hot spot 7,7 lies on it, so the pixel pointed at stays
// visible.
const char *const crossArt[] = {
    ".......#.......", ".......#.......", ".......#.......", ".......#.......",
    ".......#.......", ".......#.......", ".......#.......", "#######.#######",
    ".......#.......", ".......#.......", ".......#.......", ".......#.......",
    ".......#.......", ".......#.......", ".......#.......", nullptr};
const char *const ibeamArt[] = {"###.###", "...#...", "...#...", "...#...", "...#...",
                                "...#...", "...#...", "...#...", "...#...", "...#...",
                                "...#...", "...#...", "...#...", "###.###", nullptr};
const char *const waitArt[] = {"#############", "#ooooooooooo#", ".#ooooooooo#.", ".#o#o#o#o#o#.",
                               "..#o#o#o#o#..", "...#o#o#o#...", "....#o#o#....", ".....#o#.....",
                               ".....#o#.....", "....#ooo#....", "...#ooooo#...", "..#ooo#ooo#..",
                               ".#oo#o#o#oo#.", ".#o#o#o#o#o#.", "#ooooooooooo#", "#############",
                               nullptr};
const char *const upArt[] = {"....#....", "...#o#...", "..#ooo#..", ".#ooooo#.", "#ooooooo#",
                             "###ooo###", "..#ooo#..", "..#ooo#..", "..#ooo#..", "..#ooo#..",
                             "..#ooo#..", "..#####..", nullptr};
} // namespace

static Image art(const char *const *rows, int hx, int hy)
{
    // Builds an image from a drawing. The list needs at least one row before its nullptr, since
    // the width is taken from rows[0].
    Image im;
    int h = 0;
    while (rows[h])
        h++;
    int w = (int)strlen(rows[0]);
    im.bmp.w = w;
    im.bmp.h = h;
    // The see-through fill comes first so that a row shorter than the first one leaves its right
    // end see-through.
    im.bmp.px.assign((size_t)w * h, 0xFF00FF);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w && rows[y][x]; x++)
            pixel_of(rows[y][x], &im.bmp.px[(size_t)y * w + x]);
    im.hotX = hx;
    im.hotY = hy;
    im.transparent = true;
    return im;
}

// A generated 32 x 32 icon: a framed square with a mark of its own colour.
static Image system_icon(uint32_t colour, char mark)
{
    Image im;
    im.bmp.w = im.bmp.h = 32;
    im.bmp.px.assign(32 * 32, 0xFF00FF);
    im.transparent = true;
    // Draws a disc of radius 14 around 16,16, and leaves the corners see-through. Squared
    // distances from 169 to 196 form the black rim: 14 to the right gives 196, rim; 12 gives 144,
    // fill colour.
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            int dx = x - 16, dy = y - 16;
            if (dx * dx + dy * dy <= 14 * 14)
                im.bmp.px[y * 32 + x] = dx * dx + dy * dy >= 13 * 13 ? 0 : colour;
        }
    // A mark other than zero adds a white bar of 4 by 12 pixels with a 4 by 4 dot below it; zero
    // leaves the disc plain.
    if (mark) {
        for (int y = 8; y < 20; y++)
            for (int x = 14; x < 18; x++)
                im.bmp.px[y * 32 + x] = 0xFFFFFF;
        for (int y = 22; y < 26; y++)
            for (int x = 14; x < 18; x++)
                im.bmp.px[y * 32 + x] = 0xFFFFFF;
    }
    return im;
}

// One shared handle per image: made on first use, then looked up.
template <class F> static HCURSOR cached(const std::string &key, F make)
{
    // make runs only when the key is new or its handle no longer resolves to a cursor, in which
    // case the entry is replaced. The key must therefore name the image completely, including
    // whose table it came from.
    auto it = cursorHandles.find(key);
    if (it != cursorHandles.end() && plat_cursor(it->second)) return it->second;
    HCURSOR h = cursor_from(make());
    cursorHandles[key] = h;
    return h;
}

static Image system_cursor_image(UINT id)
{
    switch (id) {
    case 32513: return art(ibeamArt, 3, 7); // IDC_IBEAM
    case 32514: return art(waitArt, 6, 8);  // IDC_WAIT
    // These ids share one drawing, with the hot spot at its open centre.
    case 32515:
    case 32640:
    case 32642:
    case 32643:
    case 32644:
    case 32645: return art(crossArt, 7, 7);
    case 32516: return art(upArt, 4, 0); // IDC_UPARROW
    // Other ids get the arrow instead of a failure, with the tip as hot spot. The start-up cursor
    // 32512 comes this way too.
    default: return art(arrowArt, 0, 0);
    }
}
// The same numbers mean other images here than in system_cursor_image: 32513 is the I-beam there
// and the red disc here.
static Image system_icon_image(UINT id)
{
    switch (id) {
    case 32513: return system_icon(0xFF0000, '!'); // hand (stop)
    case 32514: return system_icon(0x0000FF, '?'); // question
    case 32515: return system_icon(0xFFFF00, '!'); // exclamation
    case 32516: return system_icon(0x0000FF, 'i'); // asterisk
    default: return system_icon(0x00C0C0, 0);      // application
    }
}
static HCURSOR system_cursor(UINT id)
{
    return cached("#sys" + std::to_string(id), [&] { return system_cursor_image(id); });
}
static HICON system_icon_handle(UINT id)
{
    // The prefix must differ from the "#sys" of system_cursor, because both functions share one
    // cache and overlapping ids.
    return cached("#icon" + std::to_string(id), [&] { return system_icon_image(id); });
}

// Empties the cache before asking for the arrow, so the start-up cursor is newly made and not a
// handle left from an earlier run. It creates a handle, so the handle table must be usable by now.
void plat_res_init()
{
    cursorHandles.clear();
    plat_current_cursor = system_cursor(32512);
    plat_cursor_count = 0;
}

// Deletes the cursor and icon objects and forgets the handles that named them, along with the
// parsed tables. Pointers from plat_find_resource end here as well.
void plat_res_shutdown()
{
    plat_handle_sweep(PK_CURSOR, [](void *o) { delete (PlatCursor *)o; });
    program = ResTable{};
    libraries.clear();
    libraryInstances.clear();
    cursorHandles.clear();
}

// ============================================================================
// Parser
// ============================================================================

namespace {
// Reads the text once from top to bottom. run() picks a method by the first word of a line, and
// that method consumes lines up to its own "end". Results go into *t as they are completed, so an
// error further down leaves the earlier resources in the table.
struct Parser {
    std::vector<std::string> lines;
    // Index of the next line to read. Since it has already moved on, it equals the number, counted
    // from 1, of the line just read, which is what fail() prints.
    size_t at = 0;
    // Folder in front of relative image paths.
    std::string base;
    std::string error;
    ResTable *t = &program;

    // Words of a line; quoted strings keep their blanks, with C escapes.
    static std::vector<std::string> words(const std::string &s, std::vector<bool> *quoted)
    {
        // Blanks and commas both separate words. The optional quoted list runs parallel to the
        // result: "^C", 5 control gives three words with true, false, false.
        std::vector<std::string> out;
        size_t i = 0;
        while (i < s.size()) {
            if (isspace((unsigned char)s[i]) || s[i] == ',') {
                i++;
                continue;
            }
            // A comment starts only where a word could start, so a path such as img//a.bmp stays
            // whole.
            if (s[i] == ';') break;
            if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '/') break;
            std::string w;
            if (s[i] == '"') {
                i++;
                // A string without a closing quote runs to the end of the line.
                while (i < s.size() && s[i] != '"') {
                    char c = s[i++];
                    if (c == '\\' && i < s.size()) {
                        char e = s[i++];
                        switch (e) {
                        case 't': c = '\t'; break;
                        case 'n': c = '\n'; break;
                        case 'r': c = '\r'; break;
                        case '0': c = 0; break;
                        case 'x': {
                            int v = 0, n = 0;
                            // At most two hex digits are taken: \x41BC is 'A' (4 * 16 + 1 = 65)
                            // followed by the letters BC.
                            while (n < 2 && i < s.size() && isxdigit((unsigned char)s[i])) {
                                v = v * 16 + (isdigit((unsigned char)s[i])
                                                  ? s[i] - '0'
                                                  : (tolower(s[i]) - 'a' + 10));
                                i++, n++;
                            }
                            c = (char)v;
                            break;
                        }
                        default: c = e; break;
                        }
                    }
                    w += c;
                }
                i++;
                // An empty quoted string still counts as a word, so a later word keeps its
                // position.
                out.push_back(w);
                if (quoted) quoted->push_back(true);
            } else {
                while (i < s.size() && !isspace((unsigned char)s[i]) && s[i] != ',')
                    w += s[i++];
                out.push_back(w);
                if (quoted) quoted->push_back(false);
            }
        }
        return out;
    }

    // Keeps the first message only: an error deep in a popup is more exact than the "bad popup"
    // its callers add on the way out. It returns false so that callers can return it directly.
    bool fail(const std::string &why)
    {
        if (error.empty()) error = "line " + std::to_string(at) + ": " + why;
        return false;
    }

    // Takes a defined name, in its exact case, or a number; the whole word has to be used up. A
    // name must be defined above the line that uses it.
    bool number(const std::string &w, long *v)
    {
        if (w.empty()) return false;
        auto d = t->defines.find(w);
        if (d != t->defines.end()) {
            *v = d->second;
            return true;
        }
        char *end;
        // Base 0 follows the C prefixes: 0x10 is 16 and 010 is 8.
        long n = strtol(w.c_str(), &end, 0);
        if (*end) return false;
        *v = n;
        return true;
    }

    // Next non-empty line's words; false at the end of the text.
    bool next(std::vector<std::string> *w, std::vector<bool> *q = nullptr)
    {
        // Lines holding only blanks or a comment yield no words and are skipped. q is cleared for
        // each line so that it keeps matching w.
        while (at < lines.size()) {
            if (q) q->clear();
            *w = words(lines[at++], q);
            if (!w->empty()) return true;
        }
        return false;
    }

    // Collects the option words from index from on, in any case. Unlike accelerator options,
    // unknown words are passed over without an error.
    static UINT item_flags(const std::vector<std::string> &w, size_t from)
    {
        UINT f = 0;
        for (size_t i = from; i < w.size(); i++) {
            std::string k = w[i];
            for (char &c : k)
                c = (char)tolower((unsigned char)c);
            if (k == "grayed" || k == "greyed")
                f |= MF_GRAYED;
            else if (k == "disabled")
                f |= MF_DISABLED;
            else if (k == "checked")
                f |= MF_CHECKED;
            else if (k == "help")
                f |= MF_HELP;
            else if (k == "menubreak")
                f |= MF_MENUBREAK;
            else if (k == "menubarbreak")
                f |= MF_MENUBARBREAK;
        }
        return f;
    }

    // Reads items until "end" and calls itself for each popup, whose own "end" closes it. A node
    // is added only once it is complete.
    bool menu_body(std::vector<MenuNode> *items, int depth)
    {
        std::vector<std::string> w;
        while (next(&w)) {
            std::string k = w[0];
            if (k == "end") return true;
            MenuNode n;
            if (k == "separator") {
                n.flags = MF_SEPARATOR;
            } else if (k == "popup") {
                if (w.size() < 2) return fail("popup needs a text");
                // A popup has no id, so its options start at word 2; those of an item start at
                // word 3.
                n.flags = MF_POPUP | item_flags(w, 2);
                n.text = w[1];
                // The limit bounds the recursion here and later in build_menu. The outermost body
                // has depth 0, so nine popups can be nested and a tenth fails.
                if (depth > 8 || !menu_body(&n.kids, depth + 1)) return fail("bad popup");
            } else if (k == "item") {
                long id;
                if (w.size() < 3 || !number(w[2], &id)) return fail("item needs a text and an id");
                n.text = w[1];
                n.id = (UINT)id;
                n.flags = item_flags(w, 3);
            } else {
                return fail("unknown menu line '" + k + "'");
            }
            items->push_back(n);
        }
        return fail("menu without end");
    }

    // Returns the key code of a VK_ name in its exact case, or -1, which lets accel_body try the
    // word as a number.
    static int vk_named(const std::string &s)
    {
        static const std::pair<const char *, int> names[] = {
            {"VK_BACK", VK_BACK},         {"VK_TAB", VK_TAB},           {"VK_RETURN", VK_RETURN},
            {"VK_SHIFT", VK_SHIFT},       {"VK_CONTROL", VK_CONTROL},   {"VK_MENU", VK_MENU},
            {"VK_PAUSE", VK_PAUSE},       {"VK_ESCAPE", VK_ESCAPE},     {"VK_SPACE", VK_SPACE},
            {"VK_PRIOR", VK_PRIOR},       {"VK_NEXT", VK_NEXT},         {"VK_END", VK_END},
            {"VK_HOME", VK_HOME},         {"VK_LEFT", VK_LEFT},         {"VK_UP", VK_UP},
            {"VK_RIGHT", VK_RIGHT},       {"VK_DOWN", VK_DOWN},         {"VK_INSERT", VK_INSERT},
            {"VK_DELETE", VK_DELETE},     {"VK_HELP", VK_HELP},         {"VK_ADD", VK_ADD},
            {"VK_SUBTRACT", VK_SUBTRACT}, {"VK_MULTIPLY", VK_MULTIPLY}, {"VK_DIVIDE", VK_DIVIDE},
            {"VK_DECIMAL", VK_DECIMAL}};
        for (auto &n : names)
            if (s == n.first) return n.second;
        // VK_F5 gives VK_F1 + 4. VK_F13 is out of the range 1 to 12 and ends as -1.
        if (s.size() >= 5 && s.compare(0, 4, "VK_F") == 0 && isdigit((unsigned char)s[4])) {
            int n = atoi(s.c_str() + 4);
            if (n >= 1 && n <= 12) return VK_F1 + n - 1;
        }
        if (s.size() == 10 && s.compare(0, 9, "VK_NUMPAD") == 0 && isdigit((unsigned char)s[9]))
            return VK_NUMPAD0 + (s[9] - '0');
        return -1;
    }

    // Reads lines of key, command id and options until "end". An unknown option is an error.
    bool accel_body(std::vector<PlatAccelEntry> *out)
    {
        std::vector<std::string> w;
        std::vector<bool> q;
        while (next(&w, &q)) {
            if (w[0] == "end") return true;
            long cmd;
            if (w.size() < 2 || !number(w[1], &cmd))
                return fail("accelerator needs a key and an id");
            // Only the low 16 bits of the id are kept.
            PlatAccelEntry e{0, 0, (WORD)cmd};
            // Options come before the key, because FVIRTKEY decides how a quoted letter is stored.
            for (size_t i = 2; i < w.size(); i++) {
                std::string k = w[i];
                for (char &c : k)
                    c = (char)tolower((unsigned char)c);
                if (k == "virtkey")
                    e.flags |= FVIRTKEY;
                else if (k == "shift")
                    e.flags |= FSHIFT;
                else if (k == "control")
                    e.flags |= FCONTROL;
                else if (k == "alt")
                    e.flags |= FALT;
                else if (k == "noinvert")
                    e.flags |= FNOINVERT;
                else if (k != "ascii")
                    return fail("unknown accelerator option '" + w[i] + "'");
            }
            const std::string &key = w[0];
            long v;
            int named = vk_named(key);
            // A caret form is a control character: "^C" is 0x43 & 0x1F = 3. Quoted forms are tried
            // first, so "5" in quotes is the character code 53, while a bare 5 is the number 5.
            if (q[0] && key.size() == 2 && key[0] == '^') {
                e.key = (WORD)(toupper((unsigned char)key[1]) & 0x1F);
            } else if (q[0] && key.size() == 1) {
                // With virtkey a letter names its key, which is the upper case code.
                e.key = (e.flags & FVIRTKEY) ? (WORD)toupper((unsigned char)key[0])
                                             : (WORD)(unsigned char)key[0];
            } else if (named >= 0) {
                e.key = (WORD)named;
                // A VK_ name is a virtual key even if the line does not say virtkey.
                e.flags |= FVIRTKEY;
            } else if (number(key, &v)) {
                e.key = (WORD)v;
            } else {
                return fail("bad accelerator key '" + key + "'");
            }
            out->push_back(e);
        }
        return fail("accelerators without end");
    }

    // String blocks have no name: they all fill the one map of the table, and a repeated id
    // replaces the earlier text.
    bool strings_body()
    {
        std::vector<std::string> w;
        while (next(&w)) {
            if (w[0] == "end") return true;
            long id;
            if (w.size() < 2 || !number(w[0], &id)) return fail("string needs an id and a text");
            t->strings[(UINT)id] = w[1];
        }
        return fail("strings without end");
    }

    // An image: "file.bmp" or "pixels W H" with H quoted rows and end.
    bool image(const std::vector<std::string> &w, size_t from, Image *im, bool hot)
    {
        if (w.size() <= from) return fail("image needs a file or pixels");
        // Index of the first word after the image, where a hot spot may follow. For "cursor HAND
        // pixels 16 16 3 4", from is 2 and this becomes 5, so the hot spot is 3,4.
        size_t next_word;
        if (w[from] == "pixels") {
            long iw, ih;
            if (w.size() < from + 3 || !number(w[from + 1], &iw) || !number(w[from + 2], &ih) ||
                iw <= 0 || ih <= 0 || iw > 1024 || ih > 1024)
                return fail("pixels needs a width and a height");
            im->bmp.w = (int)iw;
            im->bmp.h = (int)ih;
            im->bmp.px.assign((size_t)iw * ih, 0xFF00FF);
            im->transparent = true;
            std::vector<std::string> row;
            for (long y = 0; y < ih; y++) {
                // Rows come through next(), so blank lines and comments may stand between them,
                // but each row must have exactly iw characters.
                if (!next(&row) || row[0].size() != (size_t)iw)
                    return fail("pixel row of the wrong width");
                for (long x = 0; x < iw; x++)
                    if (!pixel_of(row[0][x], &im->bmp.px[y * iw + x]))
                        return fail("unknown pixel character");
            }
            if (!next(&row) || row[0] != "end") return fail("pixels without end");
            next_word = from + 3;
        } else {
            // Relative names are looked up beside the resource file, not in the current folder.
            std::string path = w[from][0] == '/' ? w[from] : base + "/" + w[from];
            std::string err;
            if (!plat_read_bmp_file(path.c_str(), &im->bmp, &err)) return fail(err);
            im->transparent = true;
            next_word = from + 1;
        }
        if (hot) {
            long hx = 0, hy = 0;
            // The hot spot is optional: with fewer than two words left it stays 0,0.
            if (w.size() >= next_word + 2 &&
                (!number(w[next_word], &hx) || !number(w[next_word + 1], &hy)))
                return fail("bad hot spot");
            im->hotX = (int)hx;
            im->hotY = (int)hy;
        }
        return true;
    }

    // Keeps a resource of another kind unparsed for plat_find_resource. Words after the name
    // become the header.
    bool block(const std::vector<std::string> &w)
    {
        PlatResBlock b;
        b.kind = w[0];
        b.name = w.size() > 1 ? key_of(w[1].c_str()) : "";
        for (size_t i = 2; i < w.size(); i++)
            b.header.push_back(w[i]);
        // Reads the raw lines instead of using next(), so quotes and comments reach the later
        // reader unchanged. Lines are only trimmed, and empty ones dropped.
        while (at < lines.size()) {
            std::string l = lines[at++];
            size_t s = l.find_first_not_of(" \t\r");
            size_t e = l.find_last_not_of(" \t\r");
            l = s == std::string::npos ? "" : l.substr(s, e - s + 1);
            if (l == "end") {
                // The kind keeps its case and the name is in upper case: "data Intro" is stored as
                // "data:INTRO".
                t->blocks[b.kind + ":" + b.name] = b;
                return true;
            }
            if (!l.empty()) b.lines.push_back(l);
        }
        return fail(b.kind + " without end");
    }

    // Handles one top-level line per turn. The bodies read into word lists of their own, so k
    // stays valid while they run.
    bool run()
    {
        std::vector<std::string> w;
        while (next(&w)) {
            const std::string &k = w[0];
            std::string name = w.size() > 1 ? key_of(w[1].c_str()) : "";
            if (k == "define") {
                long v;
                if (w.size() < 3 || !number(w[2], &v))
                    return fail("define needs a name and a value");
                // Uses the word as written, not the upper case name, to match the exact lookup in
                // number().
                t->defines[w[1]] = v;
            } else if (k == "menu") {
                if (w.size() < 2) return fail("menu needs a name");
                std::vector<MenuNode> items;
                if (!menu_body(&items, 0)) return false;
                t->menus[name] = items;
            } else if (k == "accelerators") {
                if (w.size() < 2) return fail("accelerators need a name");
                std::vector<PlatAccelEntry> e;
                if (!accel_body(&e)) return false;
                t->accels[name] = e;
                // Without this, LoadAccelerators would go on returning the handle made from the
                // old table.
                t->accelHandles.erase(name);
            } else if (k == "strings") {
                if (!strings_body()) return false;
            } else if (k == "bitmap" || k == "cursor" || k == "icon") {
                if (w.size() < 3) return fail(k + " needs a name and an image");
                Image im;
                if (!image(w, 2, &im, k == "cursor")) return false;
                if (k == "bitmap") {
                    // In bitmaps the see-through character stands for white.
                    for (auto &p : im.bmp.px)
                        if (p == 0xFF00FF && w[2] == "pixels") p = 0xFFFFFF;
                    t->bitmaps[name] = im;
                } else {
                    (k == "cursor" ? t->cursors : t->icons)[name] = im;
                    // This must be the key that load_image builds, or a replaced image would keep
                    // showing its old cached handle.
                    cursorHandles.erase(t->tag + k + ":" + name);
                }
            } else if (!block(w)) {
                return false;
            }
        }
        return true;
    }
};

// Numeric names also match "#n" written in the file as a number.
std::string lookup_key(LPCSTR name)
{
    std::string k = key_of(name);
    return k;
}

// An integer name is tried as "#5" and then as "5", since "menu 5" in the text is stored under
// "5". Returns the end of the map when neither is there.
template <class M> auto find_named(M &m, LPCSTR name) -> decltype(m.find(""))
{
    std::string k = lookup_key(name);
    auto it = m.find(k);
    if (it == m.end() && IS_INTRESOURCE(name))
        it = m.find(std::to_string((unsigned)(UINT_PTR)name));
    return it;
}
} // namespace

static bool parse_into(ResTable *t, const char *text, const char *base, std::string *err)
{
    Parser p;
    p.t = t;
    // A null text counts as empty and succeeds. Carriage returns left by getline do no harm, as
    // the parser treats them as blanks.
    std::istringstream in(text ? text : "");
    std::string line;
    while (std::getline(in, line))
        p.lines.push_back(line);
    p.base = base ? base : ".";
    if (p.run()) return true;
    if (err) *err = p.error;
    return false;
}

// Adds to the program's table without clearing it, so several texts can be combined; a repeated
// name replaces the earlier resource.
BOOL plat_parse_resources(const char *text, const char *base, std::string *err)
{
    return parse_into(&program, text, base, err);
}

// Reads a resource file into a table; images are found beside the file.
static bool load_into(ResTable *t, const char *path, std::string *err)
{
    std::ifstream f(path ? path : "");
    // A null path was opened as "" and ends here, before path is used to build a string below.
    if (!f) {
        if (err) *err = std::string("cannot open ") + (path ? path : "");
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    std::string dir = path;
    size_t slash = dir.rfind('/');
    // "res/app.txt" gives "res" and "app.txt" gives ".". For "/app.txt" the folder is empty, which
    // still works because the parser adds a slash after it.
    dir = slash == std::string::npos ? "." : dir.substr(0, slash);
    bool ok = parse_into(t, ss.str().c_str(), dir.c_str(), err);
    if (!ok && err) *err = std::string(path) + ": " + *err;
    return ok;
}

BOOL plat_load_resources(const char *path, std::string *err)
{
    return load_into(&program, path, err);
}

// Gives a library its own table and handle. Loading the same path again returns the first handle
// without reading the file.
HINSTANCE plat_load_instance(const char *path, std::string *err)
{
    std::string key = path ? path : "";
    auto known = libraryInstances.find(key);
    if (known != libraryInstances.end()) return known->second;
    WORD h = plat_handle_new(PK_INSTANCE, nullptr);
    if (!h) {
        if (err) *err = "no handle left for an instance";
        return nullptr;
    }
    ResTable &t = libraries[h];
    // Set before parsing, because the parser already uses the tag to form cache keys.
    t.tag = "@" + std::to_string(h) + "/";
    if (!load_into(&t, path, err)) {
        // Takes back both the table and the handle, so no half-read library remains and a later
        // call tries the file afresh.
        libraries.erase(h);
        plat_handle_free(h);
        return nullptr;
    }
    return libraryInstances[key] = plat_h<HINSTANCE>(h);
}

std::string plat_module_dir(const void *addr)
{
    Dl_info info{};
    std::string file;
    // Stays empty for a null or unknown address, which leads to the program's own folder below.
    if (addr && dladdr(addr, &info) && info.dli_fname) file = info.dli_fname;
    std::error_code ec;
    // The program itself is named by the argv[0] it was started with, which
    // its starter chooses and which may be relative to a folder it has left:
    // its folder comes from the kernel's link to it instead.
    Dl_info program{};
    // AT_PHDR is the address of the program's own headers in memory, so dladdr on it gives the
    // program's base. Equal bases mean that addr lies in the program and not in a library.
    bool inProgram = dladdr(reinterpret_cast<const void *>(getauxval(AT_PHDR)), &program) &&
                     info.dli_fbase == program.dli_fbase;
    // A file name without a slash says nothing about its folder, so it is replaced as well.
    if (inProgram || file.find('/') == std::string::npos)
        file = std::filesystem::read_symlink("/proc/self/exe", ec);
    return std::filesystem::absolute(file, ec).parent_path().string();
}

// Searches the program's table only. The result points into that table: parsing the same kind and
// name again changes what it shows.
const PlatResBlock *plat_find_resource(const char *kind, LPCSTR name)
{
    std::string k = std::string(kind ? kind : "") + ":" + key_of(name);
    auto it = program.blocks.find(k);
    if (it == program.blocks.end() && IS_INTRESOURCE(name))
        it = program.blocks.find(std::string(kind ? kind : "") + ":" +
                                 std::to_string((unsigned)(UINT_PTR)name));
    return it == program.blocks.end() ? nullptr : &it->second;
}

// ============================================================================
// Loading
// ============================================================================

static HMENU build_menu(const std::vector<MenuNode> &items, bool popup)
{
    // Only the outermost call makes a menu bar; nested ones make popup menus.
    HMENU m = popup ? CreatePopupMenu() : CreateMenu();
    for (const MenuNode &n : items) {
        if (n.flags & MF_POPUP) {
            // With MF_POPUP the third argument of AppendMenu is the submenu's handle instead of an
            // id, so the submenu has to be built first.
            HMENU sub = build_menu(n.kids, true);
            AppendMenu(m, n.flags, (UINT_PTR)sub, n.text.c_str());
        } else if (n.flags & MF_SEPARATOR) {
            AppendMenu(m, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenu(m, n.flags, n.id, n.text.c_str());
        }
    }
    return m;
}

// Builds a new menu on each call, unlike accelerators, cursors and icons, which are shared.
HMENU LoadMenu(HINSTANCE inst, LPCSTR name)
{
    ResTable &t = table_of(inst);
    auto it = find_named(t.menus, name);
    return it == t.menus.end() ? nullptr : build_menu(it->second, false);
}

HACCEL LoadAccelerators(HINSTANCE inst, LPCSTR name)
{
    ResTable &t = table_of(inst);
    auto it = find_named(t.accels, name);
    if (it == t.accels.end()) return nullptr;
    // Indexed by the name that was found, so one table has one handle. A first use inserts a null
    // handle, which the next line replaces, as it does one that no longer resolves.
    HACCEL &h = t.accelHandles[it->first];
    if (!plat_handle_get((UINT_PTR)h, PK_ACCEL)) h = plat_accel_new(it->second);
    return h;
}

// Returns the number of characters copied, without the closing zero; 0 for a missing id or an
// unusable buffer.
int LoadString(HINSTANCE inst, UINT id, LPSTR buf, int size)
{
    if (!buf || size <= 0) return 0;
    // Emptied before the lookup, so a missing id leaves an empty string and not old contents.
    buf[0] = 0;
    ResTable &t = table_of(inst);
    auto it = t.strings.find(id);
    if (it == t.strings.end()) return 0;
    // One place is kept for the closing zero: "Hello" with size 5 copies min(5, 4) = 4 characters
    // and yields "Hell".
    int n = std::min((int)it->second.size(), size - 1);
    memcpy(buf, it->second.data(), n);
    buf[n] = 0;
    return n;
}

HBITMAP LoadBitmap(HINSTANCE inst, LPCSTR name)
{
    ResTable &t = table_of(inst);
    auto it = find_named(t.bitmaps, name);
    if (it == t.bitmaps.end()) return nullptr;
    const PlatBitmap &src = it->second.bmp;
    HBITMAP h = CreateBitmap(src.w, src.h, 1, 32, nullptr);
    // Each call copies the pixels into a new bitmap, so drawing on it does not alter the stored
    // resource.
    if (PlatGdiObj *o = plat_gdi(h, GT_BITMAP)) o->bmp.px = src.px;
    return h;
}

static HCURSOR load_image(const ResTable &t, const std::map<std::string, Image> &from,
                          const char *kind, LPCSTR name)
{
    auto it = find_named(from, name);
    if (it == from.end()) return nullptr;
    // The key uses the name as found in the map, to match the one the parser erases. The image is
    // copied only when the cache has to make a handle.
    return cached(t.tag + kind + ":" + it->first, [&] { return it->second; });
}

HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name)
{
    // Only a null instance with an integer name means a system cursor. A null instance with a text
    // name goes on to the program's table.
    if (!inst && IS_INTRESOURCE(name)) return system_cursor((UINT)(UINT_PTR)name);
    ResTable &t = table_of(inst);
    return load_image(t, t.cursors, "cursor", name);
}
HICON LoadIcon(HINSTANCE inst, LPCSTR name)
{
    if (!inst && IS_INTRESOURCE(name)) return system_icon_handle((UINT)(UINT_PTR)name);
    ResTable &t = table_of(inst);
    return load_image(t, t.icons, "icon", name);
}
// Cursors and icons are shared by every load of a name: freeing is a no-op.
BOOL DestroyCursor(HCURSOR c)
{
    return plat_cursor(c) != nullptr;
}
BOOL DestroyIcon(HICON c)
{
    return plat_cursor(c) != nullptr;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon)
{
    PlatDC *dc = plat_dc(hdc);
    PlatCursor *c = plat_cursor(icon);
    PlatCanvas cv;
    if (!dc || !c || !plat_canvas(dc, &cv)) return FALSE;
    // Only the corner is converted to device units; the icon itself is drawn one pixel to one,
    // whatever the scale.
    POINT p = plat_lp_to_dp(dc->s, POINT{x, y});
    for (int yy = 0; yy < c->h; yy++)
        for (int xx = 0; xx < c->w; xx++) {
            uint32_t v = c->px[yy * c->w + xx];
            int sx = p.x + xx + cv.ox, sy = p.y + yy + cv.oy;
            // A top byte of zero marks a see-through pixel, as set in cursor_from.
            if (!(v >> 24)) continue;
            // This test is also the only bound on the index below, so the clip rectangles must lie
            // inside the canvas. The break stops overlapping rectangles from writing the pixel
            // twice.
            for (const RECT &r : cv.clip)
                if (sx >= r.left && sx < r.right && sy >= r.top && sy < r.bottom) {
                    cv.px[sy * cv.w + sx] = plat_map_colour(plat_cr(v & 0xFFFFFF));
                    break;
                }
        }
    return TRUE;
}
