// Clipboard pictures: the circuit and the selection copied as a packed
// bitmap, a metafile picture and a bitmap, pasted back and compared with the
// screen; waveform copies; a clipboard that cannot be opened.
#include "printfix.h"

#include "../schematic/sheetfix.h"

#include "app/app.h"
#include "app/commands.h"
#include "app/menustate.h"
#include "digital/scope.h"
#include "model/devdata.h"
#include "model/library.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "plat_kernel.h"
#include "schematic/colors.h"
#include "schematic/devgeom.h"
#include "schematic/extent.h"
#include "schematic/dib.h"
#include "schematic/picture.h"
#include "schematic/select.h"
#include "schematic/sheet.h"

namespace {

// Copies the circuit, the selection or the waveforms to the clipboard, turns what lands there back
// into pixels and checks it, mostly against the screen. A test sets Print.DesiredClipType, queues
// an answer for the success message if one is due, runs DoCopy or the menu command, then reads the
// clipboard through Pasted. The number in DesiredClipType is also the one handed to Pasted, so
// both must agree on what 0, 1 and 2 mean.
SIZE CircuitSize(bool selection)
{
    int l, t, r, b;
    CircuitExtent(selection, &l, &t, &r, &b);
    // The picture starts at the sheet's origin, not at the first device, so the right and bottom
    // edges are its width and height, and left and top are dropped.
    return SIZE{r, b};
}

// What the clipboard holds in a format, as pixels.
Pixels Pasted(int format, METAFILEPICT *pictOut = nullptr)
{
    Pixels p;
    // A clipboard that cannot be opened gives back the default Pixels, which the callers' size or
    // ink checks then have to catch.
    if (!OpenClipboard(Sheet.MainWnd)) return p;
    if (format == 0) {
        auto h = static_cast<HGLOBAL>(GetClipboardData(CF_DIB));
        // The handle still belongs to the clipboard: it is locked, read and unlocked before
        // CloseClipboard, and must not be freed here.
        if (auto *dib = static_cast<const uint8_t *>(GlobalLock(h))) {
            p = DibPixels(dib);
            GlobalUnlock(h);
        }
    } else if (format == 1) {
        auto h = static_cast<HGLOBAL>(GetClipboardData(CF_METAFILEPICT));
        if (auto *pict = static_cast<METAFILEPICT *>(GlobalLock(h))) {
            // This copies the struct, not the metafile. After CloseClipboard the caller should use
            // the mapping mode and extents but not hMF.
            if (pictOut) *pictOut = *pict;
            p = PlayedPixels(pict->hMF, pict->xExt, pict->yExt);
            GlobalUnlock(h);
        }
    } else {
        p = BitmapPixels(static_cast<HBITMAP>(GetClipboardData(CF_BITMAP)));
    }
    CloseClipboard();
    return p;
}

} // namespace

TEST_F(PictureTest, CopyCircuitPutsTheScreensPictureOnTheClipboardInEachFormat)
{
    SIZE size = CircuitSize(false);
    Pixels screen = ScreenPicture(size.cx, size.cy);
    for (int format : {0, 1, 2}) {
        SCOPED_TRACE(format);
        Print.DesiredClipType = (int16_t)format;
        // Queued before DoCopy because the message box comes up inside that call.
        plat_answer_message_box("copied to the Clipboard", IDOK);
        DoCopy(picCircuit, 0);
        EXPECT_EQ(TakeBoxes(), std::vector<std::string>{
                                   "NOTE|The current circuit has \rbeen copied to the Clipboard."});
        METAFILEPICT pict{};
        Pixels pasted = Pasted(format, &pict);
        // The sizes are asserted first, so the pixel comparison below works on two pictures of the
        // same shape.
        ASSERT_EQ(pasted.width, size.cx);
        ASSERT_EQ(pasted.height, size.cy);
        EXPECT_EQ(DifferencesFromScreen(pasted, screen), 0);
        // Two blank pictures would also show no differences, so this proves that something was
        // drawn.
        EXPECT_GT(Inked(pasted), 5000) << "the scene is drawn";
        if (format == 1) {
            EXPECT_EQ(pict.mm, MM_ISOTROPIC);
            EXPECT_EQ(pict.xExt, size.cx) << "world units, not hundredths of a millimetre";
        }
    }
}

namespace {

ObjListNode *Device(const char *libName)
{
    // The list is circular and its head holds no device: the walk starts after the head and ends
    // on coming back to it, so an empty circuit gives nullptr.
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        if (StrMinusTildeCmp(d->lib->name, libName) == 0) return d;
    return nullptr;
}

// Pixels of a picture inside a rectangle that are not white.
int InkedIn(const Pixels &p, RECT r)
{
    int n = 0;
    // The rectangle is clipped to the picture, with right and bottom exclusive. On a picture 100
    // wide, left -5 and right 120 scan columns 0 to 99; a rectangle wholly outside counts 0.
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, p.height); y++)
        for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, p.width); x++)
            n += p.at(x, y) != 0xFFFFFF;
    return n;
}

} // namespace

TEST_F(PictureTest, SelectionPictureHoldsTheEmptySheetFromTheOrigin)
{
    ObjListNode *rocket = Device("Rocket");
    ASSERT_NE(rocket, nullptr);
    SelectObjects(rocket);
    ASSERT_EQ(FirstSelectedDevice(), rocket);
    RECT box;
    DetermineObjectsRect(rocket, rocket->x, rocket->y, &box, false);
    Print.DesiredClipType = 0;
    USERMenuCommand(App.MainhWnd, 4021); // Edit > Copy
    EXPECT_TRUE(TakeBoxes().empty()) << "a selection picture shows no message";
    Pixels pasted = Pasted(0);
    // Measured while the rocket is still selected, since the extent asked for is that of the
    // selection.
    SIZE size = CircuitSize(true);
    EXPECT_EQ(pasted.width, size.cx);
    EXPECT_EQ(pasted.height, size.cy);
    EXPECT_GT(size.cx, 800);
    // The right edge is exclusive, so a box starting at 700 has columns 0 to 698 checked and
    // column 699 left out.
    EXPECT_EQ(InkedIn(pasted, RECT{0, 0, box.left - 1, pasted.height}), 0)
        << "only the sheet, white, left of the device";
    EXPECT_GT(InkedIn(pasted, box), 50) << "the device, drawn";
}

TEST_F(PictureTest, EmptyCircuitGivesAFiveByFiveWhitePicture)
{
    DisposeOfCircuit();
    Print.DesiredClipType = 0;
    plat_answer_message_box("copied", IDOK);
    DoCopy(picCircuit, 0);
    Pixels pasted = Pasted(0);
    EXPECT_EQ(pasted.width, 5);
    EXPECT_EQ(pasted.height, 5);
    EXPECT_EQ(Inked(pasted), 0);
}

TEST_F(PictureTest, AClipboardThatCannotBeOpenedIsReportedAndNothingIsLeft)
{
    for (int format : {0, 1, 2}) {
        SCOPED_TRACE(format);
        Print.DesiredClipType = (int16_t)format;
        ASSERT_TRUE(OpenClipboard(App.MainhWnd)); // another window holds it open
        // Counted after the clipboard is opened and just before the copy, so a difference
        // afterwards can come only from DoCopy.
        size_t blocks = gmem_LiveCount();
        EXPECT_EQ(DoCopy(picCircuit, 0), 0);
        EXPECT_EQ(gmem_LiveCount(), blocks) << "the picture's blocks are freed";
        EXPECT_EQ(TakeBoxes(),
                  std::vector<std::string>{
                      "ERROR|The Clipboard is not presently available.\rNothing was copied."})
            << "never reported as copied";
        EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
        // Closed on each pass, or the OpenClipboard at the top of the next one could fail.
        CloseClipboard();
    }
}

TEST_F(PictureTest, WaveformsAreCopiedFromTheDisplayShown)
{
    // No waveform window open.
    ASSERT_FALSE(Settings.Waves);
    Print.DesiredClipType = 0;
    // The second argument, 1, asks for the waveforms; the circuit copies above pass 0.
    DoCopy(picSelection, 1);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{
                               "NOTE|Waveforms must be enabled and at least one scope\rconnected "
                               "before this function can be performed."});
    // The digital waveform window with a scope, copied as a metafile of its
    // client area.
    HWND waves = OpenScopeWaveforms();
    ASSERT_NE(waves, nullptr);
    Print.DesiredClipType = 1;
    plat_answer_message_box("copied", IDOK);
    DoCopy(picSelection, 1);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{
                               "NOTE|The current waveforms have\rbeen copied to the Clipboard."});
    METAFILEPICT pict{};
    Pixels pasted = Pasted(1, &pict);
    RECT client;
    GetClientRect(waves, &client);
    EXPECT_EQ(pict.xExt, client.right);
    EXPECT_EQ(pict.yExt, client.bottom);
    EXPECT_GT(Inked(pasted), 50) << "the names and the grid are drawn";
}

TEST_F(PictureTest, TheWaveformWindowIsCopiedAsItShows)
{
    HWND waves = OpenScopeWaveforms();
    ASSERT_NE(waves, nullptr);
    ASSERT_TRUE(Settings.Waves);
    RECT client;
    GetClientRect(waves, &client);
    POINT origin{0, 0};
    // plat_screen_pixel takes screen coordinates, so the client area's corner is converted once
    // and added to each x and y.
    ClientToScreen(waves, &origin);
    Pixels screen{client.right, client.bottom, {}};
    // Read row by row from the top, and before the copy, so that the message box it raises cannot
    // be in the expected picture.
    for (int y = 0; y < client.bottom; y++)
        for (int x = 0; x < client.right; x++)
            screen.px.push_back(plat_screen_pixel(origin.x + x, origin.y + y));
    Print.DesiredClipType = 0;
    plat_answer_message_box("copied", IDOK);
    USERMenuCommand(App.MainhWnd, 4028); // Edit > Copy Waveforms
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{
                               "NOTE|The current waveforms have\rbeen copied to the Clipboard."});
    Pixels pasted = Pasted(0);
    EXPECT_GT(pasted.width, 300);
    EXPECT_EQ(Differences(pasted, screen), 0);
    // The top left pixel stands for the background, whatever its colour. In a picture of 60000
    // pixels fewer than 59950 may match it, so more than 50 must differ.
    int background = 0;
    for (uint32_t c : pasted.px)
        background += c == pasted.px[0];
    EXPECT_LT(background, (int)pasted.px.size() - 50) << "the names and the grid are drawn";
}
