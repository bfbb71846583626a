// Pictures and printing through the layer's calls: a metafile recorded,
// written, read back and played to the pixels of direct drawing; DIBs read
// from and drawn into bitmaps; printer contexts printing PDF pages; every
// writer saving its file whole.
#include "services_fixture.h"

#include "children.h"
#include "hangguard.h"
#include "pagerefusal.h"
#include "plat_kernel.h"
#include "win_services.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace {

// A scene using every kind of record the editor makes: mapping, pens,
// brushes, a font, lines, shapes, text, pixels, fills and a DIB.
void drawScene(HDC dc)
{
    SetMapMode(dc, MM_ISOTROPIC);
    SetWindowExt(dc, 200, 160);
    SetViewportExt(dc, 100, 80);
    HPEN red = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
    HPEN oldPen = SelectObject(dc, red);
    MoveTo(dc, 10, 10);
    LineTo(dc, 180, 30);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HBRUSH oldBrush = SelectObject(dc, blue);
    Rectangle(dc, 20, 40, 80, 90);
    Ellipse(dc, 100, 40, 170, 100);
    POINT tri[3] = {{20, 150}, {60, 110}, {100, 150}};
    Polygon(dc, tri, 3);
    Arc(dc, 110, 100, 190, 150, 190, 125, 110, 125);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject((HGDIOBJ)red);
    DeleteObject((HGDIOBJ)blue);
    HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
    RECT r{150, 5, 195, 25};
    FillRect(dc, &r, green);
    DeleteObject((HGDIOBJ)green);
    LOGFONT lf{};
    lf.lfHeight = -24;
    strcpy(lf.lfFaceName, "Arial");
    HFONT font = CreateFontIndirect(&lf);
    HFONT oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(128, 0, 128));
    TextOut(dc, 30, 100, "R1 10k", 6);
    int stops[2] = {40, 90};
    TabbedTextOut(dc, 10, 130, "a\tbb\tc", 7, 2, stops, 10);
    SelectObject(dc, oldFont);
    DeleteObject((HGDIOBJ)font);
    SetPixel(dc, 5, 155, RGB(255, 128, 0));
    // A 4 x 2 DIB of four colours, drawn twice as large.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD c[16];
    } bi{};
    bi.h = BITMAPINFOHEADER{40, 4, 2, 1, 4, BI_RGB, 0, 0, 0, 0, 0};
    bi.c[1] = RGBQUAD{0, 0, 255, 0};
    bi.c[2] = RGBQUAD{0, 255, 0, 0};
    bi.c[3] = RGBQUAD{255, 0, 0, 0};
    uint8_t bits[8] = {0x01, 0x23, 0, 0, 0x32, 0x10, 0, 0};
    StretchDIBits(dc, 120, 110, 16, 8, 0, 0, 4, 2, bits, (BITMAPINFO *)&bi, DIB_RGB_COLORS,
                  SRCCOPY);
}

std::vector<uint8_t> fileBytes(const std::string &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

int pdfPages(const std::string &p)
{
    std::string cmd = "pdfinfo '" + p + "' 2>/dev/null";
    FILE *f = popen(cmd.c_str(), "r");
    if (!f) return -1;
    char line[256];
    int pages = -1;
    while (fgets(line, sizeof line, f))
        if (sscanf(line, "Pages: %d", &pages) == 1) break;
    pclose(f);
    return pages;
}

} // namespace

using PictureCalls = ServicesTest;

/* Metafiles --------------------------------------------------------------- */

TEST_F(PictureCalls, MetafileRecordedWrittenReadAndPlayedMatchesDirectDrawing)
{
    HDC direct = memoryDc(110, 90);
    int saved = SaveDC(direct);
    drawScene(direct);
    RestoreDC(direct, saved);

    HDC rec = CreateMetaFile(nullptr);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(GetDeviceCaps(rec, TECHNOLOGY), DT_RASDISPLAY);
    drawScene(rec);
    HMETAFILE mf = CloseMetaFile(rec);
    ASSERT_NE(mf, nullptr);
    EXPECT_EQ(GetDeviceCaps(rec, TECHNOLOGY), 0) << "the recording context is gone";

    // Written as a placeable file, as the picture export does, and read back.
    HGLOBAL bits = GetMetaFileBits(mf);
    ASSERT_NE(bits, nullptr);
    std::string file = path("scene.wmf");
    {
        std::ofstream o(file, std::ios::binary);
        uint16_t hdr[11] = {0xCDD7, 0x9AC6, 0, 0, 0, 1146, 937, 1000, 0, 0, 0};
        for (int i = 0; i < 10; i++)
            hdr[10] ^= hdr[i];
        o.write((const char *)hdr, sizeof hdr);
        o.write((const char *)GlobalLock(bits), GlobalSize(bits));
        GlobalUnlock(bits);
    }
    HMETAFILE back = GetMetaFile(file.c_str());
    ASSERT_NE(back, nullptr);
    HDC played = memoryDc(110, 90);
    ASSERT_TRUE(PlayMetaFile(played, back));
    EXPECT_EQ(differing(pixels(direct, 110, 90), pixels(played, 110, 90)), 0);
    EXPECT_EQ(GetMapMode(played), MM_TEXT) << "playing leaves the context as it was";
    EXPECT_EQ(GetPixel(direct, 25, 30), RGB(0, 0, 255)) << "the scene drew its rectangle";

    // Get and SetMetaFileBits hand the same block over; a copy is its own.
    HMETAFILE same = SetMetaFileBits(GetMetaFileBits(back));
    EXPECT_EQ(same, back);
    HMETAFILE copy = CopyMetaFile(back, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, back);
    EXPECT_EQ(GlobalSize(GetMetaFileBits(copy)), GlobalSize(GetMetaFileBits(back)));
    EXPECT_TRUE(DeleteMetaFile(copy));
    EXPECT_FALSE(PlayMetaFile(played, copy)) << "a deleted metafile plays nothing";
    EXPECT_TRUE(DeleteMetaFile(back));
    EXPECT_TRUE(DeleteMetaFile(mf));
    DeleteDC(direct);
    DeleteDC(played);
}

TEST_F(PictureCalls, RecordedObjectsAreReusedAndDeleted)
{
    HDC rec = CreateMetaFile(nullptr);
    for (int i = 0; i < 50; i++) { // the editor's habit: a pen made and deleted per element
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(i, 0, 0));
        HPEN old = SelectObject(rec, pen);
        LineTo(rec, i, i);
        SelectObject(rec, old);
        DeleteObject((HGDIOBJ)pen);
    }
    HMETAFILE mf = CloseMetaFile(rec);
    HGLOBAL h = GetMetaFileBits(mf);
    const uint8_t *p = (const uint8_t *)GlobalLock(h);
    ASSERT_NE(p, nullptr);
    int objects = p[10] | p[11] << 8;
    EXPECT_LE(objects, 3) << "dead pens leave the player's table";
    GlobalUnlock(h);
    DeleteMetaFile(mf);
}

TEST_F(PictureCalls, MetafileFileWrittenByCloseAndCopy)
{
    std::string a = path("a.wmf"), b = path("b.wmf");
    HDC rec = CreateMetaFile(a.c_str());
    Rectangle(rec, 1, 2, 30, 40);
    HMETAFILE mf = CloseMetaFile(rec);
    ASSERT_NE(mf, nullptr);
    std::vector<uint8_t> disk = fileBytes(a);
    ASSERT_GE(disk.size(), 18u);
    EXPECT_EQ(disk[0], 2) << "a disk metafile";
    HMETAFILE copy = CopyMetaFile(mf, b.c_str());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(fileBytes(b), disk);
    EXPECT_EQ(GetMetaFile(path("missing.wmf").c_str()), nullptr);
    DeleteMetaFile(copy);
    DeleteMetaFile(mf);
}

/* DIBs ------------------------------------------------------------------- */

TEST_F(PictureCalls, DibFromBitmapWrittenReadAndDrawnBack)
{
    HDC src = memoryDc(30, 10);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{3, 2, 17, 9};
    FillRect(src, &r, red);
    DeleteObject((HGDIOBJ)red);
    SetPixel(src, 29, 0, RGB(0, 0, 255));
    HBITMAP bm = (HBITMAP)SelectObject(src, (HBITMAP)CreateBitmap(1, 1, 1, 32, nullptr));

    for (int bpp : {4, 24}) {
        // The two-call pattern: header and table first, then the bits.
        std::vector<uint8_t> block(40 + 16 * 4);
        auto *info = (BITMAPINFO *)block.data();
        info->bmiHeader = BITMAPINFOHEADER{40, 30, 10, 1, (WORD)bpp, BI_RGB, 0, 0, 0, 0, 0};
        ASSERT_EQ(GetDIBits(nullptr, bm, 0, 10, nullptr, info, DIB_RGB_COLORS), 10);
        DWORD image = info->bmiHeader.biSizeImage;
        EXPECT_EQ(image, ((30 * (DWORD)bpp + 31) / 32) * 4 * 10);
        size_t table = bpp == 4 ? 64 : 0;
        block.resize(40 + table + image);
        info = (BITMAPINFO *)block.data();
        ASSERT_EQ(GetDIBits(nullptr, bm, 0, 10, block.data() + 40 + table, info, DIB_RGB_COLORS),
                  10);

        HGLOBAL h = GlobalAlloc(GHND, (DWORD)block.size());
        memcpy(GlobalLock(h), block.data(), block.size());
        GlobalUnlock(h);
        std::string file = path("pic.bmp");
        ASSERT_TRUE(plat_write_dib_file(file.c_str(), h));
        std::vector<uint8_t> disk = fileBytes(file);
        EXPECT_EQ(disk[10] | disk[11] << 8, int(14 + 40 + table)) << "bits offset";
        HGLOBAL back = plat_read_dib_file(file.c_str());
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(GlobalSize(back), block.size());
        auto *pb = (const uint8_t *)GlobalLock(back);
        EXPECT_EQ(memcmp(pb, block.data(), block.size()), 0);

        HDC dst = memoryDc(30, 10);
        EXPECT_EQ(StretchDIBits(dst, 0, 0, 30, 10, 0, 0, 30, 10, pb + 40 + table,
                                (const BITMAPINFO *)pb, DIB_RGB_COLORS, SRCCOPY),
                  10);
        GlobalUnlock(back);
        HBITMAP tmp = SelectObject(src, bm);
        EXPECT_EQ(differing(pixels(src, 30, 10), pixels(dst, 30, 10)), 0) << bpp << " bits";
        SelectObject(src, tmp);
        DeleteDC(dst);
        GlobalFree(h);
        GlobalFree(back);
    }
    DeleteObject((HGDIOBJ)bm);
    DeleteDC(src);
}

TEST_F(PictureCalls, StretchDibitsCountsSourceRowsFromTheBottom)
{
    // Two rows: the bottom one (stored first) red, the top one blue.
    struct {
        BITMAPINFOHEADER h;
    } bi{{40, 1, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0}};
    uint8_t bits[8] = {0, 0, 255, 0, 255, 0, 0, 0};
    HDC dc = memoryDc(4, 4);
    StretchDIBits(dc, 0, 0, 1, 1, 0, 0, 1, 1, bits, (BITMAPINFO *)&bi, DIB_RGB_COLORS, SRCCOPY);
    StretchDIBits(dc, 1, 0, 1, 1, 0, 1, 1, 1, bits, (BITMAPINFO *)&bi, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 255));
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 1, 1, 0, 0, 1, 1, bits, nullptr, 0, SRCCOPY), 0);
    DeleteDC(dc);
}

TEST_F(PictureCalls, PalettesKeepTheirEntries)
{
    struct {
        LOGPALETTE lp;
        PALETTEENTRY more[1];
    } p{{0x300, 2, {{10, 20, 30, 0}}}, {{40, 50, 60, 0}}};
    HPALETTE pal = CreatePalette(&p.lp);
    ASSERT_NE(pal, nullptr);
    PALETTEENTRY out[4];
    EXPECT_EQ(GetPaletteEntries(pal, 0, 4, out), 2u);
    EXPECT_EQ(out[1].peBlue, 60);
    HDC dc = GetDC(nullptr);
    HPALETTE old = SelectPalette(dc, pal, FALSE);
    EXPECT_EQ(old, (HPALETTE)GetStockObject(DEFAULT_PALETTE));
    RealizePalette(dc);
    EXPECT_EQ(SelectPalette(dc, old, FALSE), pal);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(GetPaletteEntries(old, 0, 0, nullptr), 16u);
    EXPECT_TRUE(DeleteObject((HGDIOBJ)pal));
}

/* Printing ------------------------------------------------------------------ */

namespace {
int g_abortCalls = 0;
bool g_abortAnswer = true;
BOOL abortProc(HDC, int)
{
    g_abortCalls++;
    return g_abortAnswer;
}
} // namespace

TEST_F(PictureCalls, TwoPagesPrintedToAPdf)
{
    HDC prn = CreateDC("pdf", "PDF Printer", nullptr, nullptr);
    ASSERT_NE(prn, nullptr);
    EXPECT_EQ(GetDeviceCaps(prn, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(prn, LOGPIXELSX), 150);
    // Letter paper less a sixth of an inch all round: 8 1/6 x 10 2/3 inches.
    EXPECT_EQ(GetDeviceCaps(prn, HORZSIZE), 207);
    EXPECT_EQ(GetDeviceCaps(prn, VERTSIZE), 270);
    EXPECT_EQ(GetDeviceCaps(prn, HORZRES), 1225);
    EXPECT_EQ(GetDeviceCaps(prn, VERTRES), 1600);
    EXPECT_TRUE(GetDeviceCaps(prn, RASTERCAPS) & RC_BITBLT);
    g_abortCalls = 0;
    g_abortAnswer = true;
    EXPECT_GT(SetAbortProc(prn, abortProc), 0);
    std::string out = path("two pages.pdf");
    DOCINFO di{sizeof(DOCINFO), "Two pages", out.c_str()};
    ASSERT_GT(StartDoc(prn, &di), 0);
    for (int page = 0; page < 2; page++) {
        SetMapMode(prn, MM_ISOTROPIC);
        SetWindowExt(prn, 799, 1047);
        SetViewportExt(prn, 799 * 150 / 100, 1047 * 150 / 100);
        ASSERT_GT(StartPage(prn), 0);
        Rectangle(prn, 10, 10, 400, 300 + 100 * page);
        TextOut(prn, 20, 20, page ? "Page 2" : "Page 1", 6);
        EXPECT_EQ(GetPixel(prn, 10, 100), RGB(0, 0, 0)) << "drawn at the printer's resolution";
        ASSERT_GT(EndPage(prn), 0);
    }
    EXPECT_EQ(plat_printer_pages(prn), 2);
    ASSERT_GT(EndDoc(prn), 0);
    EXPECT_EQ(g_abortCalls, 2);
    EXPECT_EQ(pdfPages(out), 2);
    DeleteDC(prn);
}

TEST_F(PictureCalls, PrintErrorsAndCancelling)
{
    HDC prn = CreateDC("pdf", "PDF Printer", nullptr, nullptr);
    std::string out = path("cancelled.pdf");
    DOCINFO di{sizeof(DOCINFO), "x", out.c_str()};
    EXPECT_EQ(StartPage(prn), SP_ERROR) << "no document started";
    ASSERT_GT(StartDoc(prn, &di), 0);
    StartPage(prn);
    RefuseNextPage(SP_OUTOFDISK);
    EXPECT_EQ(EndPage(prn), SP_OUTOFDISK);
    EXPECT_FALSE(std::filesystem::exists(out)) << "a failed page ends the job, leaving no file";
    EXPECT_EQ(EndDoc(prn), SP_ERROR) << "the job is over";
    ASSERT_GT(StartDoc(prn, &di), 0);
    StartPage(prn);
    g_abortAnswer = false; // the user pressed Cancel while the page spooled
    SetAbortProc(prn, abortProc);
    EXPECT_EQ(EndPage(prn), SP_APPABORT);
    EXPECT_GT(AbortDoc(prn), 0);
    EXPECT_FALSE(std::filesystem::exists(out)) << "an aborted job leaves no file";
    // A context deleted in the middle of a job (the print routine's failure
    // exit) takes its job with it.
    ASSERT_GT(StartDoc(prn, &di), 0);
    StartPage(prn);
    DeleteDC(prn);
    HDC next = CreateDC("pdf", "PDF Printer", nullptr, nullptr);
    EXPECT_FALSE(std::filesystem::exists(out)) << "the deleted context's job was aborted";
    DeleteDC(next);

    EXPECT_EQ(CreateDC("hp", "No Such Printer", "LPT1:", nullptr), nullptr);
    HDC ic = CreateIC("pdf", "PDF Printer", nullptr, nullptr);
    ASSERT_NE(ic, nullptr);
    EXPECT_EQ(StartDoc(ic, &di), SP_ERROR) << "an information context prints nothing";
    DeleteDC(ic);
}

namespace {
// Prints one empty page of the document to the PDF printer, to the output
// given (NULL: none); false when the job does not go through.
bool printOnePage(const char *doc, const char *output)
{
    HDC prn = CreateDC("pdf", "PDF Printer", nullptr, nullptr);
    DOCINFO di{sizeof(DOCINFO), doc, output};
    bool ok =
        prn && StartDoc(prn, &di) > 0 && StartPage(prn) > 0 && EndPage(prn) > 0 && EndDoc(prn) > 0;
    DeleteDC(prn);
    return ok;
}

// The names of the files in a folder, sorted.
std::vector<std::string> filesIn(const std::string &dir)
{
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

// The process that makes the document ends by a fault of its own (as the
// drawing library's does, short of memory) after a page, then after the
// last page before the finish: the page, then the document's end, fails
// as out of memory (a failed finish is not told as a file that could not be
// written), no file is left and the file itself failed in nothing, and the
// program goes on to print the next job.
TEST_F(PictureCalls, AWriterThatFailsEndsThePrintAsOutOfMemory)
{
    std::string out = path("faulted.pdf");
    DOCINFO di{sizeof(DOCINFO), "x", out.c_str()};
    for (int pagesBefore : {1, 2}) {
        SCOPED_TRACE(pagesBefore);
        HDC prn = CreateDC("pdf", "PDF Printer", nullptr, nullptr);
        ASSERT_GT(StartDoc(prn, &di), 0);
        for (int page = 0; page < pagesBefore; page++) {
            ASSERT_GT(StartPage(prn), 0);
            ASSERT_GT(EndPage(prn), 0);
        }
        const std::vector<pid_t> writers = UnwaitedChildren();
        ASSERT_EQ(writers.size(), 1u) << "the document's writer";
        kill(writers[0], SIGSEGV);
        if (pagesBefore == 1) {
            ASSERT_GT(StartPage(prn), 0);
            EXPECT_EQ(EndPage(prn), SP_OUTOFMEMORY);
        } else {
            EXPECT_EQ(EndDoc(prn), SP_OUTOFMEMORY);
        }
        int reason = -1;
        EXPECT_EQ(plat_printer_file(prn, nullptr, &reason), SF_OK);
        EXPECT_EQ(reason, 0);
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_TRUE(UnwaitedChildren().empty()) << "the writer is waited for";
        DeleteDC(prn);
    }
    EXPECT_TRUE(printOnePage("x", out.c_str()));
    EXPECT_EQ(pdfPages(out), 1);
}

// Without a file chosen in the print dialog, the PDF printer names its file
// after the last part of the document's name (a path, as the editor gives
// it), cleaned of what cannot stand in a file name, in the folder of the
// directory key of its WIN.INI section, else beside the document where its
// folder is one, else in the current directory.
TEST_F(PictureCalls, DefaultFileIsTheDocumentsLastPartInThePrintersFolder)
{
    std::string pdfs = path("pdfs");
    std::filesystem::create_directories(pdfs);
    ASSERT_TRUE(WriteProfileString("PDF Printer", "directory", pdfs.c_str()));
    const struct {
        const char *doc, *file;
    } cases[] = {
        {"/tmp/x/counter.cir", "counter.cir.pdf"},
        {"/.../x/counter.cir", "counter.cir.pdf"}, // the editor's shortened path
        {"counter.cir", "counter.cir.pdf"},
        {"Two words", "Two words.pdf"},
        {"/tmp/x/a:b*c?.cir", "a_b_c_.cir.pdf"},
        {"/tmp/x/ .hidden", "hidden.pdf"},
        {"/tmp/x/", "document.pdf"},
        {"/tmp/..", "document.pdf"},
        {"", "document.pdf"},
        {nullptr, "document.pdf"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(printOnePage(c.doc, nullptr)) << (c.doc ? c.doc : "NULL");
        EXPECT_EQ(filesIn(pdfs), std::vector<std::string>{c.file}) << (c.doc ? c.doc : "NULL");
        EXPECT_EQ(pdfPages(pdfs + "/" + c.file), 1);
        std::filesystem::remove(pdfs + "/" + c.file);
    }

    // A file chosen in the print dialog wins over the printer's folder.
    std::string chosen = path("chosen.prn");
    ASSERT_TRUE(printOnePage("/tmp/x/counter.cir", chosen.c_str()));
    EXPECT_EQ(pdfPages(chosen), 1);
    EXPECT_TRUE(filesIn(pdfs).empty());

    // Without the key, the file goes beside the document, or where the
    // document's name has no folder that exists, to the current directory.
    ASSERT_TRUE(WriteProfileString("PDF Printer", "directory", nullptr));
    std::string beside = path("circuits");
    std::filesystem::create_directories(beside);
    std::filesystem::create_directories(pdfs + "/sub");
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(pdfs);
    bool printed = printOnePage((beside + "/amp.cir").c_str(), nullptr) &&
                   printOnePage("sub/rc.cir", nullptr) &&
                   printOnePage("/.../x/counter.cir", nullptr);
    std::filesystem::current_path(before);
    ASSERT_TRUE(printed);
    EXPECT_EQ(filesIn(beside), std::vector<std::string>{"amp.cir.pdf"});
    EXPECT_EQ(filesIn(pdfs + "/sub"), std::vector<std::string>{"rc.cir.pdf"});
    EXPECT_EQ(filesIn(pdfs), (std::vector<std::string>{"counter.cir.pdf", "sub"}));
}

TEST_F(PictureCalls, DevModeChoosesPaperAndResolution)
{
    DEVMODE dm{};
    strcpy(dm.dmDeviceName, "PDF Printer");
    dm.dmSize = sizeof dm;
    dm.dmPaperSize = DMPAPER_A4;
    dm.dmOrientation = DMORIENT_LANDSCAPE;
    dm.dmPrintQuality = 300;
    HDC prn = CreateDC("pdf", "PDF Printer", nullptr, &dm);
    ASSERT_NE(prn, nullptr);
    // A4 across (3507 x 2480 pixels) less 50 pixels all round.
    EXPECT_EQ(GetDeviceCaps(prn, HORZRES), 3407);
    EXPECT_EQ(GetDeviceCaps(prn, VERTRES), 2380);
    EXPECT_EQ(GetDeviceCaps(prn, HORZSIZE), 288);
    EXPECT_EQ(GetDeviceCaps(prn, VERTSIZE), 201);
    EXPECT_EQ(GetDeviceCaps(prn, LOGPIXELSY), 300);
    DeleteDC(prn);
}

/* The clipboard's object formats ----------------------------------------------- */

TEST_F(PictureCalls, ClipboardOwnsBitmapsPalettesAndMetafilePictures)
{
    HBITMAP bm = CreateBitmap(8, 8, 1, 32, nullptr);
    LOGPALETTE lp{0x300, 1, {{1, 2, 3, 0}}};
    HPALETTE pal = CreatePalette(&lp);
    HDC rec = CreateMetaFile(nullptr);
    Ellipse(rec, 0, 0, 10, 10);
    HMETAFILE mf = CloseMetaFile(rec);
    HGLOBAL pict = GlobalAlloc(GHND, sizeof(METAFILEPICT));
    *(METAFILEPICT *)GlobalLock(pict) = METAFILEPICT{MM_ISOTROPIC, 10, 10, mf};
    GlobalUnlock(pict);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, (HANDLE)bm);
    SetClipboardData(CF_PALETTE, (HANDLE)pal);
    SetClipboardData(CF_METAFILEPICT, (HANDLE)pict);
    CloseClipboard();
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ((HBITMAP)GetClipboardData(CF_BITMAP), bm);
    auto *mfp = (METAFILEPICT *)GlobalLock((HGLOBAL)GetClipboardData(CF_METAFILEPICT));
    ASSERT_NE(mfp, nullptr);
    HMETAFILE copy = CopyMetaFile(mfp->hMF, nullptr); // what a paste keeps
    GlobalUnlock(pict);
    EmptyClipboard();
    CloseClipboard();
    BITMAP info;
    EXPECT_EQ(GetObject((HGDIOBJ)bm, sizeof info, &info), 0) << "emptying deleted the bitmap";
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 0u) << "and the palette";
    EXPECT_EQ(GlobalSize(GetMetaFileBits(mf)), 0u) << "and the picture's metafile";
    HDC dc = memoryDc(12, 12);
    EXPECT_TRUE(PlayMetaFile(dc, copy)) << "the pasted copy lives on";
    DeleteMetaFile(copy);
    DeleteDC(dc);
}

TEST_F(PictureCalls, ForeignObjectRecordsKeepTheTableInStep)
{
    // A metafile made elsewhere: a region (which we do not make) takes slot
    // 0, so the red pen it creates next is slot 1.
    std::vector<uint16_t> recs = {
        // CREATEREGION (body not read), CREATEPENINDIRECT red, SELECTOBJECT 1, MOVETO, LINETO
        11, 0, 0x06FF, 0,      0, 0, 0, 0,      0, 0, 0, 8, 0,      0x02FA, 0,  1, 0, 0x00FF,
        0,  4, 0,      0x012D, 1, 5, 0, 0x0214, 5, 0, 5, 0, 0x0213, 5,      10, 3, 0, 0};
    std::vector<uint16_t> all = {1, 9, 0x300, 0, 0, 2, 11, 0, 0};
    all.insert(all.end(), recs.begin(), recs.end());
    all[3] = (uint16_t)all.size();
    HGLOBAL h = GlobalAlloc(GHND, DWORD(all.size() * 2));
    memcpy(GlobalLock(h), all.data(), all.size() * 2);
    GlobalUnlock(h);
    HDC dc = memoryDc(12, 12);
    ASSERT_TRUE(PlayMetaFile(dc, SetMetaFileBits(h)));
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 0, 0));
    DeleteMetaFile((HMETAFILE)h);
    DeleteDC(dc);
}

TEST_F(PictureCalls, ClipboardBitmapAndDibStandInForEachOther)
{
    HDC src = memoryDc(6, 4);
    SetPixel(src, 1, 1, RGB(255, 0, 0));
    SetPixel(src, 5, 3, RGB(0, 0, 255));
    HBITMAP bm = (HBITMAP)SelectObject(src, (HBITMAP)CreateBitmap(1, 1, 1, 32, nullptr));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, (HANDLE)bm);
    CloseClipboard();
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL dib = (HGLOBAL)GetClipboardData(CF_DIB);
    ASSERT_NE(dib, nullptr);
    auto *info = (const BITMAPINFO *)GlobalLock(dib);
    EXPECT_EQ(info->bmiHeader.biWidth, 6);
    HDC dst = memoryDc(6, 4);
    StretchDIBits(dst, 0, 0, 6, 4, 0, 0, 6, 4, (const uint8_t *)info + 40, info, DIB_RGB_COLORS,
                  SRCCOPY);
    GlobalUnlock(dib);
    EXPECT_EQ(GetPixel(dst, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dst, 5, 3), RGB(0, 0, 255));
    // And back: a DIB put alone on the clipboard is offered as a bitmap.
    HGLOBAL copy = GlobalAlloc(GHND, GlobalSize(dib));
    memcpy(GlobalLock(copy), GlobalLock(dib), GlobalSize(dib));
    GlobalUnlock(copy);
    GlobalUnlock(dib);
    EmptyClipboard();
    SetClipboardData(CF_DIB, (HANDLE)copy);
    HBITMAP made = (HBITMAP)GetClipboardData(CF_BITMAP);
    ASSERT_NE(made, nullptr);
    HDC check = CreateCompatibleDC(nullptr);
    HBITMAP old = SelectObject(check, made);
    EXPECT_EQ(GetPixel(check, 5, 3), RGB(0, 0, 255));
    SelectObject(check, old);
    DeleteDC(check);
    EmptyClipboard();
    CloseClipboard();
    DeleteDC(dst);
    DeleteDC(src);
}

/* Saving files whole ------------------------------------------------------ */

// Every writer of the layer (profile, bitmap, metafile, printed PDF,
// screenshots) saves as the programs do: a pipe at the name is refused at
// once, never waited on in the open, and no file takes its place; a write
// cut short (a file size limit, as a full disk) fails and leaves the older
// file whole, neither emptied nor cut; a read-only file is not replaced; a
// save that goes through keeps the older file's permission bits.
TEST_F(PictureCalls, EveryWriterSavesWholeAndOnlyOverAFile)
{
    std::filesystem::create_directories(path("circuitpkg"));
    HGLOBAL dib = GlobalAlloc(GHND, 40 + 4 * 4);
    *(BITMAPINFOHEADER *)GlobalLock(dib) = BITMAPINFOHEADER{40, 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    GlobalUnlock(dib);
    HDC rec = CreateMetaFile(nullptr);
    Rectangle(rec, 1, 2, 30, 40);
    HMETAFILE mf = CloseMetaFile(rec);
    struct Writer {
        const char *what;
        std::string target;
        std::function<bool(const std::string &)> write;
    };
    const Writer writers[] = {
        {"profile", path("circuitpkg/WIN.INI"),
         [](const std::string &) { return WriteProfileString("s", "key", "a value") != 0; }},
        {"bitmap", path("picture.bmp"),
         [dib](const std::string &p) { return plat_write_dib_file(p.c_str(), dib) != 0; }},
        {"metafile", path("picture.wmf"),
         [mf](const std::string &p) {
             HMETAFILE copy = CopyMetaFile(mf, p.c_str());
             if (copy) DeleteMetaFile(copy);
             return copy != nullptr;
         }},
        {"pdf", path("printed.pdf"),
         [](const std::string &p) { return printOnePage("doc", p.c_str()); }},
        {"png screenshot", path("screen.png"),
         [](const std::string &p) { return plat_screenshot_png(p.c_str()) != 0; }},
        {"bmp screenshot", path("screen.bmp"),
         [](const std::string &p) { return plat_screenshot_bmp(p.c_str()) != 0; }},
    };
    const std::vector<uint8_t> older{'o', 'l', 'd', 'e', 'r'};
    for (const Writer &w : writers) {
        SCOPED_TRACE(w.what);
        const std::string folder = w.target.substr(0, w.target.rfind('/'));
        ASSERT_EQ(mkfifo(w.target.c_str(), 0644), 0);
        {
            HangGuard guard(std::string(w.what) + " writing to a pipe", 30);
            EXPECT_FALSE(w.write(w.target));
        }
        EXPECT_TRUE(std::filesystem::is_fifo(w.target));
        std::filesystem::remove(w.target);

        WriteBytes(w.target, older.data(), older.size());
        chmod(w.target.c_str(), 0640);
        {
            FileSizeLimit limit(older.size() + 1);
            EXPECT_FALSE(w.write(w.target));
        }
        EXPECT_EQ(fileBytes(w.target), older);
        EXPECT_TRUE(TemporaryFiles(folder).empty());

        chmod(w.target.c_str(), 0444);
        EXPECT_FALSE(w.write(w.target));
        EXPECT_EQ(fileBytes(w.target), older);

        chmod(w.target.c_str(), 0640);
        EXPECT_TRUE(w.write(w.target));
        EXPECT_NE(fileBytes(w.target), older);
        struct stat st;
        ASSERT_EQ(stat(w.target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_TRUE(TemporaryFiles(folder).empty());
    }
    DeleteMetaFile(mf);
    GlobalFree(dib);
}
