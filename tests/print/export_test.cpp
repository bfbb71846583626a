// Picture export: placeable metafiles and BMP files written by the export
// command, checked field by field, by the Python reader of the published
// formats and by playing them back against the screen; the header bounds of
// the largest sheet; scrolled exports; failed writes.
#include "printfix.h"

#include "../schematic/sheetfix.h"

#include "app/app.h"
#include "app/commands.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/dib.h"
#include "schematic/extent.h"
#include "schematic/picture.h"

#include <csignal>
#include <sys/resource.h>

namespace {

// Runs the export menu command with a scripted file dialog and checks the files it leaves. Export
// sets the wanted format in Print, queues the dialog's answer and sends the command; the tests
// then read the file as raw bytes, through the Python reader, or by playing it back. Pictures are
// compared with one taken from the screen at the size CircuitSize reports. Tests that scroll the
// view or limit file sizes change state outside the file, so the order of their steps matters.
constexpr int kExportCircuit = 4009;
const char *kMetafileTitle = "Save Metafile";
const char *kBitmapTitle = "Save Device-Independent-Bitmap File";

// Returns the right and bottom edges, not the extent's width and height: the picture starts at the
// sheet's origin, so blank space left of and above the circuit counts.
SIZE CircuitSize()
{
    int l, t, r, b;
    CircuitExtent(false, &l, &t, &r, &b);
    return SIZE{r, b};
}

// Exports the circuit in a format to a file, as the user does.
void Export(int format, const std::string &path)
{
    Print.DesiredClipType = (int16_t)format;
    // The answer must be queued before the command is sent, because the dialog opens while the
    // command runs.
    Script({ChooseFile(format == 1 ? kMetafileTitle : kBitmapTitle, path)});
    USERMenuCommand(App.MainhWnd, kExportCircuit);
    EXPECT_TRUE(ScriptDone()) << "the file dialog was asked";
}

// Reads a little-endian word as 0 to 65535: bytes E8 03 give 1000. Callers that want a signed
// field must cast the result.
int Word(const std::vector<uint8_t> &b, size_t at)
{
    return b[at] | b[at + 1] << 8;
}

} // namespace

TEST_F(PictureTest, MetafileExportIsAPlaceableMetafileOfTheScreensPicture)
{
    SIZE size = CircuitSize();
    Pixels screen = ScreenPicture(size.cx, size.cy);
    std::string path = dir + "/scene.wmf";
    Export(1, path);
    std::vector<uint8_t> b = ReadFileBytes(path);
    // 22 bytes of placeable header and 18 of metafile header come before the first record.
    ASSERT_GT(b.size(), 22u + 18u);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 4),
              (std::vector<uint8_t>{0xD7, 0xCD, 0xC6, 0x9A}));
    EXPECT_EQ(Word(b, 14), 1000) << "units per inch";
    int sum = 0;
    // The eleventh word holds the XOR of the ten before it, so XORing all eleven gives 0.
    for (size_t i = 0; i < 22; i += 2)
        sum ^= Word(b, i);
    EXPECT_EQ(sum, 0) << "the header's words XOR to the stored checksum";
    EXPECT_EQ(Word(b, 10), size.cx * 1000 / 96) << "the display has 96 pixels per inch";
    EXPECT_EQ(Word(b, 12), size.cy * 1000 / 96);
    std::string seen = PythonReader("wmf", path);
    for (const std::string line : {"key=9ac6cdd7", "inch=1000", "checksum_ok=1", "size_ok=1",
                                   "eof_last=1", "max_ok=1", "mapmode=7", "version=0300"})
        EXPECT_NE(seen.find(line + "\n"), std::string::npos) << line << " in\n" << seen;
    std::string extents = std::to_string(size.cx) + "," + std::to_string(size.cy);
    // Equal window and viewport extents mean one logical unit per pixel, which lets the playback
    // below be compared pixel by pixel.
    EXPECT_NE(seen.find("window=" + extents), std::string::npos) << seen;
    EXPECT_NE(seen.find("viewport=" + extents), std::string::npos) << seen;
    // Played back through the layer at the same scale: the screen's pixels.
    HMETAFILE mf = GetMetaFile(path.c_str());
    ASSERT_NE(mf, nullptr);
    Pixels played = PlayedPixels(mf, size.cx, size.cy);
    DeleteMetaFile(mf);
    // Guards the comparison after it: two blank pictures would also show no differences.
    EXPECT_GT(Inked(played), 5000);
    EXPECT_EQ(DifferencesFromScreen(played, screen), 0);
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(PictureTest, BitmapExportIsABmpFileOfTheScreensPicture)
{
    SIZE size = CircuitSize();
    Pixels screen = ScreenPicture(size.cx, size.cy);
    // Formats 0 and 2 must both give a bitmap. Each has its own file name, so the second pass
    // cannot read the first one's file.
    for (int format : {0, 2}) {
        SCOPED_TRACE(format);
        std::string path = dir + "/scene" + std::to_string(format) + ".bmp";
        Export(format, path);
        std::string seen = PythonReader("bmp", path, path + ".ppm");
        EXPECT_NE(seen.find("filesize_ok=1\n"), std::string::npos) << seen;
        // 14 + 40 bytes of headers; a 32-bit picture has no colour table.
        EXPECT_NE(seen.find("offbits=54\n"), std::string::npos) << seen;
        EXPECT_NE(seen.find("bits=32\n"), std::string::npos) << seen;
        Pixels decoded = ReadPpm(path + ".ppm");
        ASSERT_EQ(decoded.width, size.cx) << seen;
        ASSERT_EQ(decoded.height, size.cy);
        EXPECT_EQ(DifferencesFromScreen(decoded, screen), 0);
        EXPECT_GT(Inked(decoded), 5000);
    }
}

TEST_F(PictureTest, EmptyCircuitExportsAFiveByFiveWhiteBitmap)
{
    DisposeOfCircuit();
    std::string path = dir + "/empty.bmp";
    Export(0, path);
    std::string seen = PythonReader("bmp", path);
    EXPECT_NE(seen.find("size=5x5\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("all_white=1\n"), std::string::npos) << seen;
}

TEST_F(PictureTest, AScrolledCircuitExportsAsUnscrolled)
{
    for (int format : {0, 1}) {
        SCOPED_TRACE(format);
        // The pass before this one ends scrolled, so the view goes back to the origin before the
        // reference file is made.
        View.XOffset = View.YOffset = 0;
        Paint();
        std::string still = dir + "/still" + std::to_string(format);
        Export(format, still);
        SendMessage(Sheet.MainWnd, WM_HSCROLL, SB_PAGEDOWN, 0);
        SendMessage(Sheet.MainWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
        Pump();
        // Kept to show that the export puts the scroll position back. Were either still 0, the two
        // exports would match without proving anything.
        int x = View.XOffset, y = View.YOffset;
        ASSERT_GT(x, 0);
        ASSERT_GT(y, 0);
        std::string scrolled = dir + "/scrolled" + std::to_string(format);
        Export(format, scrolled);
        EXPECT_EQ(ReadFileBytes(scrolled), ReadFileBytes(still));
        EXPECT_EQ(View.XOffset, x) << "the scroll position is back";
        EXPECT_EQ(View.YOffset, y);
    }
}

TEST(PlaceableHeader, BoundsFitInSixteenBits)
{
    // When a side would pass 32767 at 1000 units per inch, the units drop for both sides. For 3600
    // pixels at 96 dpi, 3600 * 1000 / 96 = 37500 is too large, so the units become 32767 * 96 /
    // 3600 = 873 and the bound 3600 * 873 / 96 = 32737. A height of 100 then gives 909. Each
    // division rounds down, which keeps the bound within range.
    struct Case {
        int width, height, dpi;
        PlaceableBounds want;
    } cases[] = {
        {960, 480, 96, {10000, 5000, 1000}},   // the plain case: 1000 units per inch
        {3276, 10, 100, {32760, 100, 1000}},   // just fits
        {3600, 3600, 96, {32737, 32737, 873}}, // the whole sheet: fewer units
        {3600, 100, 96, {32737, 909, 873}},    // one side too wide: both scaled alike
        {32767, 32767, 96, {32767, 32767, 96}}, {5, 5, 96, {52, 52, 1000}},
    };
    for (const Case &c : cases) {
        PlaceableBounds b = PlaceableBoundsOf(c.width, c.height, c.dpi, c.dpi);
        EXPECT_EQ(b.right, c.want.right) << c.width;
        EXPECT_EQ(b.bottom, c.want.bottom) << c.width;
        EXPECT_EQ(b.unitsPerInch, c.want.unitsPerInch) << c.width;
        EXPECT_LE(b.right, 32767);
    }
}

TEST_F(PictureTest, TheLargestSheetLowersTheUnitsPerInch)
{
    Put("AND", 3570, 3570);
    SIZE size = CircuitSize();
    // At 96 dpi this needs a width of at least 3146 pixels; a narrower circuit would not reach the
    // case under test.
    ASSERT_GT(size.cx * 1000 / 96, 32767) << "would overflow at 1000 units per inch";
    std::string path = dir + "/large.wmf";
    Export(1, path);
    std::vector<uint8_t> b = ReadFileBytes(path);
    ASSERT_GT(b.size(), 22u);
    // The bounds are read as signed words, so one that overflowed would show as negative: 37500
    // would read as -28036.
    int inch = Word(b, 14), right = (int16_t)Word(b, 10), bottom = (int16_t)Word(b, 12);
    EXPECT_EQ(inch, 32767 * 96 / std::max(size.cx, size.cy));
    EXPECT_EQ(right, size.cx * inch / 96);
    EXPECT_EQ(bottom, size.cy * inch / 96);
    EXPECT_GT(right, 30000);
    std::string seen = PythonReader("wmf", path);
    EXPECT_NE(seen.find("checksum_ok=1\n"), std::string::npos) << seen;
}

TEST_F(PictureTest, FailedExportsAreReportedAndLeaveNoFile)
{
    // A file that cannot be created.
    std::string missing = dir + "/no such folder/x.bmp";
    HGLOBAL dib = GlobalAlloc(GHND, 40 + 4 * 4);
    // A valid 2 x 2 picture of 32 bits, whose pixels fill the 16 bytes after the header, so only
    // the missing folder can make the write fail.
    auto *h = static_cast<BITMAPINFOHEADER *>(GlobalLock(dib));
    *h = BITMAPINFOHEADER{40, 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    GlobalUnlock(dib);
    EXPECT_FALSE(WRITEDIB(missing.c_str(), dib));
    GlobalFree(dib);
    EXPECT_FALSE(SaveMetaFile(missing.c_str(), nullptr, 1, 1, 1000));
    // Files that cannot be written whole: a file size limit stops them
    // part way.
    for (int format : {0, 1}) {
        SCOPED_TRACE(format);
        std::string path = dir + "/cut" + std::to_string(format) + (format ? ".wmf" : ".bmp");
        rlimit old;
        getrlimit(RLIMIT_FSIZE, &old);
        // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
        // the write fail with EFBIG, the "File too large" in the message below.
        auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Only the soft limit is lowered; the hard one stays, so the old value can be set again.
        small.rlim_cur = 2000;
        setrlimit(RLIMIT_FSIZE, &small);
        Export(format, path);
        // The limit holds for the whole process, so it is lifted right after the export, before
        // anything else writes a file.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
        EXPECT_FALSE(FileExists(path)) << "the partial file is removed";
        EXPECT_EQ(TakeBoxes(),
                  std::vector<std::string>{"ERROR|The picture file\r" + path +
                                           "\rcould not be written:\rFile too large."});
    }
    // A cancelled file choice writes nothing and says nothing.
    Print.DesiredClipType = 1;
    // The finished script shows that the dialog did open and was cancelled, so the lack of a
    // message is not due to a command that did nothing.
    Script({Cancel(kMetafileTitle)});
    USERMenuCommand(App.MainhWnd, kExportCircuit);
    EXPECT_TRUE(ScriptDone());
    EXPECT_TRUE(TakeBoxes().empty());
}
