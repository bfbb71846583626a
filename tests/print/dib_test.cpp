// Packed bitmap helpers: colour table sizes, the layout check that guards
// every read of a picture block, bitmaps turned into packed bitmaps, and
// pictures pasted from the clipboard and copied.
#include "printfix.h"

#include "app/app.h"
#include "model/binio.h"
#include "model/hooks.h"
#include "plat.h"
#include "plat_kernel.h"
#include "scratch.h"
#include "schematic/devdraw.h"
#include "schematic/dib.h"
#include "schematic/picture.h"

#include <filesystem>
#include <unistd.h>

namespace {

// Feeds hand-built images to the packed bitmap helpers and checks the sizes, pointers, pixels and
// message boxes that come back. Packed and Core build images whose length agrees with their
// header; the tests then change one field, or pass a smaller size, to see the image refused. Block
// puts such an image in global memory, the form the clipboard takes. The fixture starts a headless
// platform for each test and clears the message boxes, so a test can count exactly those its own
// calls raise.
class DibTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetEditorState();
        ASSERT_TRUE(plat_init(PLAT_BACKEND_HEADLESS));
        // The two error strings the paste tests look for. The tests expect only the part after the
        // tab as the text of the box.
        ASSERT_TRUE(plat_parse_resources("strings\n 5014 \"ERROR\\tCan not Copy Bitmap\"\n"
                                         " 5015 \"ERROR\\tUnable to copy DIB\"\nend\n",
                                         ".", nullptr));
        plat_clear_message_boxes();
    }
    void TearDown() override
    {
        ModelResetHooks();
        plat_shutdown();
    }
};

// A packed bitmap image: a 40-byte header, the colour table and the bits.
std::vector<uint8_t> Packed(int width, int height, int bits, uint32_t used = 0)
{
    // A non-zero used count overrides the one the depth implies: 8 bits give 256 colours, but 20
    // when used is 20. Above 8 bits there is no table unless used asks for one.
    uint32_t colours = used ? used : bits <= 8 ? 1u << bits : 0;
    // Rows are padded to whole 32-bit words: 30 pixels of 4 bits are 120 bits, and (120 + 31) / 32
    // * 4 gives 16 bytes.
    uint32_t stride = (uint32_t)((width * bits + 31) / 32 * 4);
    // A negative height marks a top-down image, so the size takes its absolute value. The vector
    // starts zeroed, which leaves the compression field at 0 (uncompressed) and each pixel at 0.
    std::vector<uint8_t> b(40 + 4 * colours + stride * (uint32_t)std::abs(height));
    putI32(&b[0], 40);
    putI32(&b[4], width);
    putI32(&b[8], height);
    putI16(&b[12], 1);
    putI16(&b[14], (int16_t)bits);
    putI32(&b[32], (int32_t)used);
    return b;
}

// The older 12-byte header: width and height are 16-bit fields, and a colour takes 3 bytes instead
// of 4. It has no used count, so the depth alone sets the table size.
std::vector<uint8_t> Core(int width, int height, int bits)
{
    uint32_t colours = bits <= 8 ? 1u << bits : 0;
    std::vector<uint8_t> b(12 + 3 * colours + (size_t)((width * bits + 31) / 32 * 4 * height));
    putI32(&b[0], 12);
    putI16(&b[4], (int16_t)width);
    putI16(&b[6], (int16_t)height);
    putI16(&b[8], 1);
    putI16(&b[10], (int16_t)bits);
    return b;
}

// Copies the bytes into a new moveable global block. The caller owns it until SetClipboardData
// hands it to the clipboard.
HGLOBAL Block(const std::vector<uint8_t> &bytes)
{
    HGLOBAL h = GlobalAlloc(GHND, (DWORD)bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

} // namespace

TEST_F(DibTest, ColourTablesByHeaderKind)
{
    struct Case {
        std::vector<uint8_t> header;
        WORD colours, bytes;
    } cases[] = {
        {Core(4, 4, 1), 2, 6},        {Core(4, 4, 4), 16, 48},  {Core(4, 4, 8), 256, 768},
        {Core(4, 4, 24), 0, 0},       {Packed(4, 4, 1), 2, 8},  {Packed(4, 4, 4), 16, 64},
        {Packed(4, 4, 8), 256, 1024}, {Packed(4, 4, 32), 0, 0}, {Packed(4, 4, 8, 20), 20, 80},
        {Packed(4, 4, 24, 3), 3, 12},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DIBNUMCOLORS(c.header.data()), c.colours);
        EXPECT_EQ(PALETTESIZE(c.header.data()), c.bytes);
    }
}

TEST_F(DibTest, HeaderFieldsAreCheckedAgainstTheBlockSize)
{
    // Takes the image by value, so a case gets its own damaged copy and `good` stays intact for
    // the next one.
    auto with = [](std::vector<uint8_t> b, size_t at, int32_t value, int size = 4) {
        if (size == 4)
            putI32(&b[at], value);
        else
            putI16(&b[at], (int16_t)value);
        return b;
    };
    std::vector<uint8_t> good = Packed(30, 10, 4);
    // `good` is 40 + 64 + 160 = 264 bytes. Height 11 needs 280 and must fail. The two huge values
    // catch sums done in 32 bits: 16 * 0x7FFFFFFF + 104 wraps to 88, which would seem to fit, and
    // a width of 0x40000000 at 4 bits is 2^32 bits, which wraps to an empty row.
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        size_t size; // 0: the whole image
        bool fits;
    } cases[] = {
        {"whole", good, 0, true},
        {"a core header", Core(30, 10, 4), 0, true},
        {"top-down", Packed(30, -10, 24), 0, true},
        {"colours used within the count", Packed(8, 8, 8, 17), 0, true},
        {"one byte short", good, good.size() - 1, false},
        {"only the header", good, 40, false},
        {"not even a header", good, 39, false},
        {"no block", good, 3, false},
        {"taller than the block", with(good, 8, 11), 0, false},
        {"height far past the block", with(good, 8, 0x7FFFFFFF), 0, false},
        {"a huge width", with(good, 4, 0x40000000), 0, false},
        {"no width", with(good, 4, 0), 0, false},
        {"header size 41", with(good, 0, 41), 0, false},
        {"two planes", with(good, 12, 2, 2), 0, false},
        {"bit count 5", with(good, 14, 5, 2), 0, false},
        {"run-length compressed", with(good, 16, BI_RLE4), 0, false},
        {"more colours than four bits name", with(good, 32, 17), 0, false},
        {"a colour count past the block", with(Packed(8, 8, 24), 32, 1000), 0, false},
    };
    for (const Case &c : cases) {
        size_t size = c.size ? c.size : c.bytes.size();
        EXPECT_EQ(DIBFitsBlock(c.bytes.data(), (uint32_t)size), c.fits) << c.what;
        // The pointer must agree with the layout check: null when the image is refused, otherwise
        // just past header and table, which is byte 104 for `good` and 60 for the core image.
        const uint8_t *bits = GetDIBImagePtr(c.bytes.data(), (uint32_t)size);
        if (c.fits) {
            EXPECT_EQ(bits, c.bytes.data() + getI32(c.bytes.data()) + PALETTESIZE(c.bytes.data()))
                << c.what;
        } else {
            EXPECT_EQ(bits, nullptr) << c.what;
        }
    }
    EXPECT_FALSE(DIBFitsBlock(nullptr, 100));
}

TEST_F(DibTest, ClipboardBitmapsArePastedAsPackedBitmaps)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 12, 7);
    HBITMAP old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, 12, 7, WHITENESS);
    SetPixel(dc, 2, 1, RGB(255, 0, 0));
    SetPixel(dc, 11, 6, RGB(0, 0, 255));
    // The bitmap must be out of the device context before it goes to the clipboard. From
    // SetClipboardData on the clipboard owns it, so the test does not delete it.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, bitmap);
    uint8_t *dib = PasteDDB(nullptr, static_cast<HBITMAP>(GetClipboardData(CF_BITMAP)));
    CloseClipboard();
    ASSERT_NE(dib, nullptr);
    // The helper returns a locked pointer, not a handle; GlobalHandle finds the block behind it,
    // whose size bounds the check.
    HGLOBAL block = GlobalHandle(dib);
    EXPECT_TRUE(DIBFitsBlock(dib, GlobalSize(block)));
    Pixels p = DibPixels(dib);
    ASSERT_EQ(p.width, 12);
    ASSERT_EQ(p.height, 7);
    EXPECT_EQ(p.at(2, 1), 0xFF0000u);
    EXPECT_EQ(p.at(11, 6), 0x0000FFu);
    EXPECT_EQ(Inked(p), 2);
    FreeDIB(dib);
    // A null bitmap must give null and a message. The count of one also shows that the successful
    // paste above raised none.
    EXPECT_EQ(PasteDDB(nullptr, nullptr), nullptr);
    ASSERT_EQ(plat_message_boxes().size(), 1u);
    EXPECT_EQ(plat_message_boxes()[0].text, "Can not Copy Bitmap");
}

TEST_F(DibTest, ClipboardPackedBitmapsAreCopiedOnlyWhenWhole)
{
    std::vector<uint8_t> good = Packed(30, 10, 4);
    good[40 + 4 + 2] = 0xFF; // colour 1 red, the last pixels in it
    good.back() = 0x11;
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_DIB, Block(good));
    auto clip = static_cast<HGLOBAL>(GetClipboardData(CF_DIB));
    // Counted after the clipboard has its block, so only what the paste and duplicate calls
    // allocate can change the number.
    size_t blocks = gmem_LiveCount();
    uint8_t *copy = PasteDIB(nullptr, clip);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GlobalSize(GlobalHandle(copy)), GlobalSize(clip)) << "a block of the same size";
    EXPECT_EQ(std::vector<uint8_t>(copy, copy + good.size()), good);
    uint8_t *again = DuplicateDIB(copy);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(again, again + good.size()), good);
    FreeDIB(again);
    FreeDIB(copy);
    EXPECT_EQ(gmem_LiveCount(), blocks);
    // A block whose header claims more bits than it holds is not read.
    std::vector<uint8_t> lying = good;
    // 4000 rows of 16 bytes need 64000 bytes, while the block holds 160 bytes of pixels.
    putI32(&lying[8], 4000);
    SetClipboardData(CF_DIB, Block(lying));
    EXPECT_EQ(PasteDIB(nullptr, static_cast<HGLOBAL>(GetClipboardData(CF_DIB))), nullptr);
    CloseClipboard();
    ASSERT_EQ(plat_message_boxes().size(), 1u);
    EXPECT_EQ(plat_message_boxes()[0].text, "Unable to copy DIB");
    // The same count as before holds only if the clipboard freed the block that was replaced and
    // the refused paste left none behind.
    EXPECT_EQ(gmem_LiveCount(), blocks);
    EXPECT_EQ(DuplicateDIB(lying.data()), nullptr) << "not a global block";
}

TEST_F(DibTest, SixteenColourBitmapHasItsBitsAt118)
{
    ScratchDir scratch("dib");
    std::string path = scratch.file("sixteen.bmp");
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 30, 10);
    HBITMAP old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, 30, 10, WHITENESS);
    PatBlt(dc, 3, 2, 7, 5, BLACKNESS);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    // Asks for 4 bits per pixel whatever the depth of the screen bitmap. The result holds its own
    // pixels, so the bitmap can go before the file is written.
    HGLOBAL dib = DIBFROMBITMAP(bitmap, 0, 4, nullptr);
    DeleteObject(bitmap);
    ASSERT_NE(dib, nullptr);
    ASSERT_TRUE(WRITEDIB(path.c_str(), dib));
    // Uses the path just written: the refused call must leave that file as it is, since the checks
    // below read it.
    EXPECT_FALSE(WRITEDIB(path.c_str(), nullptr));
    GlobalFree(dib);
    std::vector<uint8_t> b = ReadFileBytes(path);
    ASSERT_EQ(b.size(), 118u + 16u * 10u) << "rows of 30 four-bit pixels take 16 bytes";
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(getI32(&b[2]), (int32_t)b.size());
    EXPECT_EQ(getI32(&b[10]), 14 + 40 + 64);
    std::string seen = PythonReader("bmp", path, path + ".ppm");
    EXPECT_NE(seen.find("filesize_ok=1\noffbits=118\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("bits=4\ncolours=16\n"), std::string::npos) << seen;
    Pixels decoded = ReadPpm(path + ".ppm");
    ASSERT_EQ(decoded.width, 30);
    // The black rectangle is 7 * 5 = 35 pixels, covering x 3 to 9 and y 2 to 6. The points below
    // are its two opposite corners and the first white pixel to its right, so a shifted or flipped
    // picture fails.
    EXPECT_EQ(Inked(decoded), 35);
    EXPECT_EQ(decoded.at(3, 2), 0u);
    EXPECT_EQ(decoded.at(9, 6), 0u);
    EXPECT_EQ(decoded.at(10, 6), 0xFFFFFFu);
}

TEST_F(DibTest, LibraryPicturesAreDrawnOnlyWhenWhole)
{
    // A 4 x 3 picture, all black in 24 bits, as a library record keeps it.
    std::vector<uint8_t> picture = Packed(4, 3, 24);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(20, 20, 1, 32, nullptr);
    HBITMAP old = SelectObject(dc, bitmap);
    // Counts the pixels one draw changes. The canvas is whitened first so that an earlier draw
    // cannot be counted, and the size is passed apart from the bytes so a test can understate it.
    auto drawn = [&](const std::vector<uint8_t> &bytes, size_t size) {
        PatBlt(dc, 0, 0, 20, 20, WHITENESS);
        Dibdim_OnPaint(dc, bytes.data(), (int32_t)size, 5, 5, 0);
        int n = 0;
        for (int y = 0; y < 20; y++)
            for (int x = 0; x < 20; x++)
                n += GetPixel(dc, x, y) != RGB(255, 255, 255);
        return n;
    };
    // 4 * 3 pixels, drawn unscaled at (5, 5), well inside the 20 x 20 canvas.
    EXPECT_EQ(drawn(picture, picture.size()), 12);
    EXPECT_EQ(drawn(picture, picture.size() - 1), 0) << "a block one byte short";
    std::vector<uint8_t> taller = picture;
    // 300 rows of 12 bytes need 3600 bytes; the picture has 36. Nothing may be drawn, not even the
    // three rows that are there.
    putI32(&taller[8], 300);
    EXPECT_EQ(drawn(taller, taller.size()), 0) << "a header claiming more rows";
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}
