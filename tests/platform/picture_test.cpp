// Picture formats: packed DIBs and BMP files at every depth, metafile records
// and placeable headers, and PDF pages through the PDF writer.
#include <gtest/gtest.h>

#include "picture_int.h"
#include "scratch.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A small picture with every colour of the four-bit palette in it.
std::vector<uint32_t> testPixels(int w, int h)
{
    // Row y starts 3 * y entries further into the palette, so rows differ and a picture read
    // upside down or shifted doesn't compare equal. At 13 x 5, row 0 uses entries 0 to 12 and row
    // 1 uses 3 to 15, which covers all sixteen.
    std::vector<uint32_t> pal = dib_DefaultPalette(4);
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            px[size_t(y) * w + x] = pal[(x + 3 * y) % 16];
    return px;
}

// Asks the external pdfinfo program, so the count is independent of the writer under test. The
// result is -1 when the pipe can't be opened or no page line is printed, which is also what a
// missing pdfinfo gives.
int pdfPages(const fs::path &p)
{
    std::string cmd = "pdfinfo '" + p.string() + "' 2>/dev/null";
    FILE *f = popen(cmd.c_str(), "r");
    if (!f) return -1;
    char line[256];
    int pages = -1;
    // The literal has to match from the start of the line, so other lines convert nothing. The
    // blank before %d accepts however many spaces pad the column.
    while (fgets(line, sizeof line, f))
        if (sscanf(line, "Pages: %d", &pages) == 1) break;
    pclose(f);
    return pages;
}

} // namespace

/* DIBs ------------------------------------------------------------------ */

TEST(Dib, RoundTripAtEveryDepth)
{
    const int w = 13, h = 5; // odd width: every depth needs row padding
    std::vector<uint32_t> px = testPixels(w, h);
    // One bit is tested apart, further down, because two colours can't hold this picture without
    // loss.
    for (int bpp : {4, 8, 24, 32}) {
        std::vector<uint8_t> packed = dib_FromPixels(px.data(), w, h, bpp, nullptr);
        DibInfo d;
        ASSERT_TRUE(dib_Parse(packed.data(), packed.size(), &d)) << bpp;
        EXPECT_EQ(d.bpp, bpp);
        // Rows are rounded up to whole 32-bit units. For 13 pixels that gives 8 bytes at 4 bits
        // (52 bits of data), 16 at 8 bits, 40 at 24 bits and 52 at 32 bits.
        EXPECT_EQ(d.stride, ((w * bpp + 31) / 32) * 4u);
        std::vector<uint32_t> back;
        int bw, bh;
        ASSERT_TRUE(dib_ToPixels(packed.data(), packed.size(), back, &bw, &bh));
        EXPECT_EQ(bw, w);
        EXPECT_EQ(bh, h);
        EXPECT_EQ(back, px) << bpp;
    }
    // One bit: every colour goes to the nearer of black and white.
    std::vector<uint32_t> bw = {0x000000, 0xFFFFFF, 0x202020, 0xE0E0E0};
    std::vector<uint8_t> packed = dib_FromPixels(bw.data(), 4, 1, 1, nullptr);
    std::vector<uint32_t> back;
    int ow, oh;
    ASSERT_TRUE(dib_ToPixels(packed.data(), packed.size(), back, &ow, &oh));
    EXPECT_EQ(back, (std::vector<uint32_t>{0, 0xFFFFFF, 0, 0xFFFFFF}));
    // The bits follow the 40-byte header and two 4-byte palette entries. The leftmost pixel is the
    // highest bit, and black, white, black, white are indexes 0, 1, 0, 1.
    EXPECT_EQ(packed[40 + 8], 0x50); // first row byte: 0101 then padding
}

TEST(Dib, ReadsCoreHeadersAndTopDownRows)
{
    // 2 x 2, 1 bit, core header: RGB triples, rows bottom-up.
    std::vector<uint8_t> core = {12,   0, 0, 0, 2, 0,   2, 0,   1,
                                 0,    1, 0, 0, 0, 255, 0, 255, 0, // red, green
                                 0x80, 0, 0, 0,                    // bottom row: green, red
                                 0x40, 0, 0, 0};                   // top row: red, green
    std::vector<uint32_t> px;
    int w, h;
    ASSERT_TRUE(dib_ToPixels(core.data(), core.size(), px, &w, &h));
    // The result is top row first, although the block stores the bottom row first. In 0x40 the
    // second-highest bit is set, so the top row is index 0 (red), then index 1 (green).
    EXPECT_EQ(px, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x00FF00, 0xFF0000}));

    std::vector<uint32_t> src = testPixels(3, 2);
    std::vector<uint8_t> p = dib_FromPixels(src.data(), 3, 2, 24, nullptr);
    // Negate the height and reverse the rows: the same picture, top-down.
    int32_t negh = -2;
    // Height is the 32-bit field at offset 8, and a negative value marks top-down rows. Changing
    // the sign without swapping the rows would turn the picture over.
    memcpy(&p[8], &negh, 4);
    // Three 24-bit pixels take 9 bytes, padded to 12. With no palette at this depth, the two rows
    // are bytes 40 to 51 and 52 to 63.
    std::swap_ranges(p.begin() + 40, p.begin() + 52, p.begin() + 52);
    ASSERT_TRUE(dib_ToPixels(p.data(), p.size(), px, &w, &h));
    EXPECT_EQ(px, src);
}

TEST(Dib, RejectsBrokenBlocks)
{
    std::vector<uint32_t> px = testPixels(8, 8);
    std::vector<uint8_t> good = dib_FromPixels(px.data(), 8, 8, 8, nullptr);
    // Each case overwrites one header field of a valid block, in little-endian bytes at the
    // field's offset, so a refusal can be put down to that field. The huge width overflows 32 bits
    // once multiplied by the bit count, and the minimum height has no positive counterpart in 32
    // bits.
    struct Case {
        const char *what;
        size_t offset;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"unknown header size", 0, {20, 0, 0, 0}},
        {"zero width", 4, {0, 0, 0, 0}},
        {"huge width", 4, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"two planes", 12, {2, 0}},
        {"bit count 3", 14, {3, 0}},
        {"run-length compressed", 16, {1, 0, 0, 0}},
        {"minimum height", 8, {0, 0, 0, 0x80}},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> bad = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + c.offset);
        EXPECT_FALSE(dib_Parse(bad.data(), bad.size(), nullptr)) << c.what;
    }
    // One missing byte is enough for refusal: the size must cover the last row in full. The
    // 30-byte call below ends inside the 40-byte header.
    EXPECT_FALSE(dib_Parse(good.data(), good.size() - 1, nullptr)) << "short bits";
    EXPECT_FALSE(dib_Parse(good.data(), 30, nullptr)) << "short header";
    EXPECT_FALSE(dib_Parse(nullptr, 0, nullptr));
}

TEST(Dib, BmpFileWrittenAndReadBack)
{
    // A 16-colour 30 x 10 picture has its bits at 14 + 40 + 64 = 118.
    std::vector<uint32_t> px = testPixels(30, 10);
    std::vector<uint8_t> packed = dib_FromPixels(px.data(), 30, 10, 4, nullptr);
    ScratchDir scratch("picture");
    fs::path f = scratch.file("pic.bmp");
    ASSERT_TRUE(dib_WriteBmp(f.c_str(), packed.data(), packed.size()));
    std::ifstream in(f, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    ASSERT_GE(file.size(), 14u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    // The size field counts the 14-byte file header as well. Here the block is 40 + 64 + 10 rows
    // of 16 bytes = 264, so the file is 278 bytes, stored low byte first.
    EXPECT_EQ(file[2] | file[3] << 8 | file[4] << 16, (int)packed.size() + 14);
    EXPECT_EQ(file[10] | file[11] << 8, 118);
    std::vector<uint8_t> back;
    ASSERT_TRUE(dib_ReadBmp(f.c_str(), back));
    EXPECT_EQ(back, packed);
    // A truncated file is refused, not read past its end.
    fs::resize_file(f, file.size() - 3);
    EXPECT_FALSE(dib_ReadBmp(f.c_str(), back));
}

/* Metafiles ------------------------------------------------------------- */

TEST(Metafile, WriterBuildsStandardRecords)
{
    MfWriter w;
    mf_Begin(w);
    mf_Record(w, META_SETMAPMODE, {7});
    // Slots are booked separately from the create records. The brush and font below get slots
    // without any record, which is why five records are expected later.
    int pen = mf_AddObject(w);
    mf_Record(w, META_CREATEPENINDIRECT, {0, 1, 0, 0xFF, 0});
    int brush = mf_AddObject(w);
    mf_Record(w, META_SELECTOBJECT, {pen});
    mf_Record(w, META_DELETEOBJECT, {pen});
    mf_FreeObject(w, pen);
    int font = mf_AddObject(w);          // takes the freed slot
    mf_Record(w, META_LINETO, {20, 10}); // y first, then x
    std::vector<uint8_t> bits = mf_Finish(w);
    EXPECT_EQ(pen, 0);
    EXPECT_EQ(brush, 1);
    EXPECT_EQ(font, 0);

    MfHeader h;
    std::vector<MfRecord> recs;
    ASSERT_TRUE(mf_Parse(bits.data(), bits.size(), &h, &recs));
    EXPECT_EQ(h.type, 1);
    EXPECT_EQ(h.version, 0x0300);
    EXPECT_EQ(h.sizeWords * 2, bits.size());
    // The header holds the most slots in use at once: three objects were added, but the font
    // reused slot 0.
    EXPECT_EQ(h.objects, 2);
    EXPECT_EQ(h.maxRecord, 8u); // the pen record: 3 + 5 words
    // The end record isn't listed. The file is 9 header words, 25 words for these five records and
    // 3 for the end, 37 words in all.
    ASSERT_EQ(recs.size(), 5u);
    EXPECT_EQ(recs[0].func, META_SETMAPMODE);
    EXPECT_EQ(mf_Param(recs[0], 0), 7);
    EXPECT_EQ(recs[4].func, META_LINETO);
    EXPECT_EQ(mf_Param(recs[4], 0), 20);
    EXPECT_EQ(mf_Param(recs[4], 1), 10);
    EXPECT_EQ(mf_Param(recs[4], 2), 0); // past the end reads as 0
    // The last six bytes are the end record.
    EXPECT_EQ(std::vector<uint8_t>(bits.end() - 6, bits.end()),
              (std::vector<uint8_t>{3, 0, 0, 0, 0, 0}));
}

TEST(Metafile, ParserRefusesDamage)
{
    MfWriter w;
    mf_Begin(w);
    mf_Record(w, META_MOVETO, {1, 2});
    std::vector<uint8_t> good = mf_Finish(w);
    std::vector<uint8_t> noEnd(good.begin(), good.end() - 6);
    EXPECT_FALSE(mf_Parse(noEnd.data(), noEnd.size(), nullptr, nullptr));
    std::vector<uint8_t> longRec = good;
    // The first record starts right after the 18-byte header, and byte 18 is the low byte of its
    // size in words. Eight words remain there: five for the move and three for the end record.
    longRec[18] = 200; // record claims more words than there are
    EXPECT_FALSE(mf_Parse(longRec.data(), longRec.size(), nullptr, nullptr));
    std::vector<uint8_t> zeroRec = good;
    zeroRec[18] = 0; // a record of size 0 would never advance
    EXPECT_FALSE(mf_Parse(zeroRec.data(), zeroRec.size(), nullptr, nullptr));
    std::vector<uint8_t> badHdr = good;
    // Byte 2 is the low byte of the header's own size, which is 9 words in a valid file.
    badHdr[2] = 5;
    EXPECT_FALSE(mf_Parse(badHdr.data(), badHdr.size(), nullptr, nullptr));
}

TEST(Metafile, PlaceableHeaderAndFiles)
{
    // 960 x 480 pixels at 96 per inch: 10000 x 5000 thousandths of an inch.
    std::vector<uint8_t> hdr = mf_PlaceableHeader(0, 0, 960 * 1000 / 96, 480 * 1000 / 96, 1000);
    ASSERT_EQ(hdr.size(), 22u);
    auto word = [&](int i) { return hdr[2 * i] | hdr[2 * i + 1] << 8; };
    EXPECT_EQ(word(5), 10000);
    EXPECT_EQ(word(6), 5000);
    EXPECT_EQ(word(7), 1000);
    int x = 0;
    // The eleventh word is the xor of the ten before it, so the xor of all eleven must be 0.
    for (int i = 0; i < 11; i++)
        x ^= word(i);
    EXPECT_EQ(x, 0);

    MfWriter w;
    mf_Begin(w);
    mf_Record(w, META_RECTANGLE, {10, 20, 0, 0});
    std::vector<uint8_t> bits = mf_Finish(w);
    ScratchDir scratch("picture");
    fs::path f = scratch.file("pic.wmf");
    {
        // The inner block closes the stream, which flushes the bytes to disk before the file is
        // read back.
        std::ofstream o(f, std::ios::binary);
        o.write((const char *)hdr.data(), 22);
        o.write((const char *)bits.data(), (std::streamsize)bits.size());
    }
    std::vector<uint8_t> back;
    ASSERT_TRUE(mf_ReadFile(f.c_str(), back));
    EXPECT_EQ(back, bits); // the placeable header is skipped
}

/* PDF ------------------------------------------------------------------- */

TEST(Pdf, TwoPagesAsPdfinfoCountsThem)
{
    ScratchDir scratch("picture");
    fs::path f = scratch.file("two.pdf");
    SfileResult result;
    PdfDoc *d = pdf_Open(f.c_str(), 612, 792, 12, &result);
    ASSERT_NE(d, nullptr);
    // At 85 x 110 pixels the image has the proportions of the 612 x 792 point page, at 10 pixels
    // to the inch. One black pixel keeps it from being blank.
    std::vector<uint32_t> page(85 * 110, 0xFFFFFF);
    page[0] = 0;
    ASSERT_TRUE(pdf_Page(d, page.data(), 85, 110));
    ASSERT_TRUE(pdf_Page(d, page.data(), 85, 110));
    EXPECT_EQ(pdf_PageCount(d), 2);
    // The document has to be closed with true before pdfinfo can count its pages.
    ASSERT_EQ(pdf_Close(d, true), SF_OK);
    EXPECT_EQ(pdfPages(f), 2);
    // Removing the finished file matters for the next part: otherwise the check that no file
    // exists would find this one.
    fs::remove(f);

    // An aborted document leaves no file behind.
    d = pdf_Open(f.c_str(), 612, 792, 12, &result);
    ASSERT_NE(d, nullptr);
    pdf_Page(d, page.data(), 85, 110);
    EXPECT_NE(pdf_Close(d, false), SF_OK);
    EXPECT_FALSE(fs::exists(f));
    EXPECT_EQ(pdf_Open("/no/such/dir/x.pdf", 612, 792, 12, &result), nullptr);
    EXPECT_NE(result, SF_OK);
}
