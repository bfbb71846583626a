// Palette strip builder: makes the bitmaps of the editor's toolbar and pin
// toolbox, every button in every state, from the button pictures in a text file.
//
// Usage: strips GLYPHS OUTDIR. For each "strip NAME" of the file it writes
// OUTDIR/NAME.bmp (colour) and OUTDIR/NAME2.bmp (two colours): one column
// per button, one row per state (toolbar: normal, pressed, checked,
// disabled; toolbox: normal, selected, disabled).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kGrey = 0x808080, kFace = 0xC0C0C0;
// Marks pixels that drawButton skips, so it must differ from every paintable colour. That is why
// the letter m in colourOf gives 0xFF00FE, one step off.
constexpr uint32_t kClear = 0xFF00FF; // the face shows through

// One button picture: a row is a string with one colour character per pixel. readGlyphs holds the
// rows to equal length. The label appears only in error messages; the glyph's place in the file
// decides its column.
struct Glyph {
    std::string label;
    std::vector<std::string> rows;
};

// w and h are the size of one button cell in pixels, not of the whole bitmap; states is the number
// of rows.
struct Strip {
    std::string name;
    int w = 0, h = 0, states = 0;
    std::vector<Glyph> glyphs;
};

// The two tables run in parallel, so a new character needs its colour at the same index. For an
// unknown character the result is false and *p stays untouched.
bool colourOf(char c, uint32_t *p)
{
    static const char chars[] = ".#o+-rgbycmRGBYCM";
    static const uint32_t colours[] = {kClear,   kBlack,   kWhite,   kGrey,    kFace,    0xFF0000,
                                       0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FE, 0x800000,
                                       0x008000, 0x000080, 0x808000, 0x008080, 0x800080};
    for (int i = 0; chars[i]; i++)
        if (chars[i] == c) {
            *p = colours[i];
            return true;
        }
    return false;
}

// Returns false in every case, so a caller can report and give up in one return statement.
bool fail(const std::string &what)
{
    std::fprintf(stderr, "strips: %s\n", what.c_str());
    return false;
}

// Reads the strips and their glyphs; lines starting with // are comments.
bool readGlyphs(const char *path, std::vector<Strip> *strips)
{
    std::ifstream in(path);
    if (!in) return fail(std::string("cannot open ") + path);
    std::string line;
    Glyph *glyph = nullptr;
    int lineNo = 0;
    while (std::getline(in, line)) {
        lineNo++;
        size_t s = line.find_first_not_of(" \t\r");
        if (s == std::string::npos || line.compare(s, 2, "//") == 0) continue;
        // Trims both ends, so pictures may be indented; the quotes protect a row's own extent.
        line = line.substr(s, line.find_last_not_of(" \t\r") - s + 1);
        std::string at = std::string(path) + ":" + std::to_string(lineNo) + ": ";
        char name[64];
        int w, h, n;
        // The width 63 leaves room for the terminator in name. Fewer than four values make the
        // line fall through to the later branches.
        if (std::sscanf(line.c_str(), "strip %63s %d %d %d", name, &w, &h, &n) == 4) {
            strips->push_back({name, w, h, n, {}});
        } else if (line.compare(0, 6, "glyph ") == 0 && !strips->empty()) {
            strips->back().glyphs.push_back({line.substr(6), {}});
            glyph = &strips->back().glyphs.back();
        } else if (line == "end" && glyph) {
            glyph = nullptr;
        } else if (glyph && line.size() >= 2 && line.front() == '"' && line.back() == '"') {
            glyph->rows.push_back(line.substr(1, line.size() - 2));
            const Strip &st = strips->back();
            // The margin of 4 leaves two pixels for the edge on each side. In a cell 24 wide a
            // glyph may be 20 wide: it starts at column 2, or 3 when sunken, and then ends at 22,
            // just inside the edge at 23.
            if (glyph->rows.back().size() != glyph->rows.front().size() ||
                (int)glyph->rows.front().size() > st.w - 4 || (int)glyph->rows.size() > st.h - 4)
                return fail(at + "row does not fit glyph " + glyph->label);
            uint32_t p;
            for (char c : glyph->rows.back())
                if (!colourOf(c, &p)) return fail(at + "unknown colour character");
        } else {
            return fail(at + "cannot read '" + line + "'");
        }
    }
    return true;
}

struct Image {
    int w, h;
    std::vector<uint32_t> px;
    // Clips to the whole image only; a coordinate beyond a cell but inside the image lands in the
    // neighbouring button.
    void set(int x, int y, uint32_t c)
    {
        if (x >= 0 && y >= 0 && x < w && y < h) px[(size_t)y * w + x] = c;
    }
};

// A raised or sunken button edge around the cell at (x0, y0).
void drawEdge(Image &im, int x0, int y0, int w, int h, bool sunken, bool mono)
{
    uint32_t light = sunken ? kBlack : kWhite, dark = sunken ? kWhite : kBlack;
    uint32_t shade = mono ? kBlack : kGrey;
    for (int x = 0; x < w; x++) {
        im.set(x0 + x, y0, light);
        im.set(x0 + x, y0 + h - 1, dark);
    }
    // Runs after the horizontal lines and so decides the corners: top right ends up dark, bottom
    // left light.
    for (int y = 0; y < h; y++) {
        im.set(x0, y0 + y, light);
        im.set(x0 + w - 1, y0 + y, dark);
    }
    // The inner shadow line: bottom right when raised, top left when sunken.
    for (int x = 1; x < w - 1; x++)
        im.set(x0 + x, sunken ? y0 + 1 : y0 + h - 2, shade);
    for (int y = 1; y < h - 1; y++)
        im.set(sunken ? x0 + 1 : x0 + w - 2, y0 + y, shade);
}

enum State { normal, pressed, checked, disabled };

// One button in one state: face, edge and glyph.
void drawButton(Image &im, const Strip &st, const Glyph &g, int col, int row, State state,
                bool mono)
{
    int x0 = col * st.w, y0 = row * st.h;
    bool sunken = state == pressed || state == checked;
    for (int y = 0; y < st.h; y++)
        for (int x = 0; x < st.w; x++) {
            // Checked buttons get a checkerboard of white and face colour, counted from the cell's
            // own corner so that each cell has the same pattern.
            bool dither = state == checked && (x + y) % 2 == 0;
            im.set(x0 + x, y0 + y, mono ? kWhite : dither ? kWhite : kFace);
        }
    drawEdge(im, x0, y0, st.w, st.h, sunken, mono);
    int gw = (int)g.rows.front().size(), gh = (int)g.rows.size();
    // Centres the glyph and moves it one pixel right and down when sunken, so the picture seems to
    // go in with the button.
    int gx = x0 + (st.w - gw) / 2 + (sunken ? 1 : 0), gy = y0 + (st.h - gh) / 2 + (sunken ? 1 : 0);
    for (int y = 0; y < gh; y++)
        for (int x = 0; x < gw; x++) {
            uint32_t c = kClear;
            colourOf(g.rows[y][x], &c);
            if (c == kClear) continue;
            if (state == disabled) {
                // Greyed: the shape embossed; in two colours every other dot.
                if (mono) {
                    if ((x + y) % 2 == 0) im.set(gx + x, gy + y, kBlack);
                } else {
                    im.set(gx + x + 1, gy + y + 1, kWhite);
                    im.set(gx + x, gy + y, kGrey);
                }
                continue;
            }
            // In two colours white stays white and every other painted colour turns black.
            im.set(gx + x, gy + y, mono ? (c == kWhite ? kWhite : kBlack) : c);
        }
    if (state == disabled && !mono) {
        // The grey pass must not be painted over by a neighbour's highlight.
        for (int y = 0; y < gh; y++)
            for (int x = 0; x < gw; x++) {
                uint32_t c = kClear;
                colourOf(g.rows[y][x], &c);
                if (c != kClear) im.set(gx + x, gy + y, kGrey);
            }
    }
}

// Writes the lowest byte first, as BMP wants; a 0xRRGGBB colour thus comes out as blue, green,
// red.
void put(std::string &out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out += (char)((v >> (8 * i)) & 0xFF);
}

bool writeBmp(const std::string &path, const Image &im)
{
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, stored as 16.
    int stride = (im.w * 3 + 3) / 4 * 4;
    std::string out = "BM";
    put(out, 54 + stride * im.h, 4);
    put(out, 0, 4);
    // Pixel data starts after the 14-byte file header and the 40-byte info header.
    put(out, 54, 4);
    put(out, 40, 4);
    put(out, im.w, 4);
    put(out, im.h, 4);
    put(out, 1, 2);
    // Both variants are stored with 24 bits per pixel, the two-colour one too.
    put(out, 24, 2);
    // Of the last six header fields only the second, the image size, is filled in.
    for (int i = 0; i < 6; i++)
        put(out, i == 1 ? stride * im.h : 0, 4);
    // A positive height means the bottom row comes first.
    for (int y = im.h - 1; y >= 0; y--) {
        std::string row;
        for (int x = 0; x < im.w; x++)
            put(row, im.px[(size_t)y * im.w + x], 3);
        row.resize(stride, '\0');
        out += row;
    }
    std::ofstream f(path, std::ios::binary);
    f << out;
    return f.good() || fail("cannot write " + path);
}

bool writeStrip(const Strip &st, const std::string &dir, bool mono)
{
    static const State toolbar[] = {normal, pressed, checked, disabled};
    // The toolbox's selected row is drawn as checked, sunken with the dithered face.
    static const State toolbox[] = {normal, checked, disabled};
    // Relies on main having admitted only 3 or 4 states; a larger count would read past the table.
    const State *rows = st.states == 4 ? toolbar : toolbox;
    Image im{st.w * (int)st.glyphs.size(), st.h * st.states, {}};
    im.px.assign((size_t)im.w * im.h, kFace);
    for (size_t col = 0; col < st.glyphs.size(); col++)
        for (int row = 0; row < st.states; row++)
            drawButton(im, st, st.glyphs[col], (int)col, row, rows[row], mono);
    return writeBmp(dir + "/" + st.name + (mono ? "2" : "") + ".bmp", im);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: strips GLYPHS OUTDIR\n");
        return 2;
    }
    std::vector<Strip> strips;
    if (!readGlyphs(argv[1], &strips)) return 1;
    for (const Strip &st : strips) {
        // The comma expression discards fail's false, which would be exit code 0, and returns 1.
        // Strips before the faulty one have already been written.
        if ((st.states != 3 && st.states != 4) || st.glyphs.empty())
            return fail("strip " + st.name + " needs 3 or 4 states and a glyph"), 1;
        if (!writeStrip(st, argv[2], false) || !writeStrip(st, argv[2], true)) return 1;
    }
    return 0;
}
