// Tests of macros: a new macro on a package template or a clipboard picture,
// its pins placed, dragged and deleted with the pin tools, saved to USER.LIB
// and expanded again, and the clipboard kept usable across the expansion.
#include "editfix.h"

#include "model/fileio.h"
#include "model/macrolib.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/clipboard.h"
#include "schematic/deleting.h"
#include "schematic/macrodef.h"
#include "schematic/macropins.h"
#include "schematic/picture.h"
#include "schematic/select.h"
#include "schematic/sheet.h"
#include "schematic/undo.h"
#include "win_clip.h"
#include "win_dlg.h"
#include "win_kernel.h"
#include "win_picture.h"

#include <cstring>
#include <string>

namespace {

// The click that drops an outline has to be queued before the call that places it, so Define posts
// its input first and runs the loop afterwards. The pin helper works on the symbol that Define
// leaves in Circuit.MacroObjListPtr.
class Macros : public EditingTest {
protected:
    // Defines a new macro, its outline dropped by a click at a view point.
    const char *Define(int style, const char *name, int x = 200, int y = 200)
    {
        // Press and release wait in the input queue while DefineNewMacroDevice runs; the placing
        // takes its position from them. Posted after the call, they would come too late to drop
        // the outline.
        MoveTo(x, y);
        Down();
        Up();
        const char *err = DefineNewMacroDevice(style, name);
        Run();
        return err;
    }
    // A pin placed with a pin tool (10: plain, to the left) by a click.
    void PinAt(int x, int y, int tool = toolFirstPin)
    {
        Sheet.ActiveTool = static_cast<int16_t>(tool);
        // Puts a second between this click and the one before, so that pins placed in a row count
        // as separate clicks.
        Later(1000);
        ClickAt(x, y);
        Run();
        // Going back to the arrow keeps later clicks and drags of the test from placing further
        // pins.
        Sheet.ActiveTool = toolArrow;
    }
    // The list is a ring whose head is a sentinel and is not counted, so an empty library gives 0.
    // Records are counted, not names: two records called MYMAC count as two. Tests compare with a
    // count taken earlier, because the fixture's library already holds parts.
    int LibCount()
    {
        int n = 0;
        for (ObjLibNode *l = Circuit.ObjLibListHead->next; l != Circuit.ObjLibListHead; l = l->next)
            n++;
        return n;
    }
    void PutOnClipboard(UINT format, HANDLE data)
    {
        // A failed assertion here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(OpenClipboard(Sheet.MainWnd));
        // Emptying drops every earlier format, so the one set next is the only one that a test can
        // find.
        EmptyClipboard();
        // Once set, the handle belongs to the clipboard, which is why the callers never free what
        // they pass in.
        SetClipboardData(format, data);
        CloseClipboard();
    }
};

TEST_F(Macros, APackageMacroIsACopyOfItsTemplate)
{
    ObjLibNode *dip = Lib("DIP14-");
    ASSERT_NE(dip, nullptr);
    // Kept from before the call, so that the checks can tell a copied shape list from a shared
    // one.
    ShapeNode *templateShapes = dip->shapes;
    int before = LibCount();
    EXPECT_EQ(Define(psDIP14, "MYMAC"), nullptr);
    ASSERT_EQ(LibCount(), before + 1);
    // A new macro's record is linked directly behind the head, so it is the first in the list.
    ObjLibNode *lib = Circuit.ObjLibListHead->next;
    EXPECT_STREQ(lib->name, "MYMAC");
    EXPECT_EQ(lib->type, dtSymbol);
    EXPECT_NE(lib->shapes, templateShapes);
    EXPECT_EQ(dip->shapes, templateShapes) << "the template stays as it was";
    // Pins are numbered from 1, and direction 'n' marks the first unused slot; in slot 1 it means
    // that the macro has no pins yet.
    EXPECT_EQ(lib->pinTable[1].direction, 'n');
    ASSERT_NE(Circuit.MacroObjListPtr, nullptr);
    EXPECT_EQ(Circuit.MacroObjListPtr, Circuit.ObjListHead->next);
    EXPECT_EQ(Circuit.MacroObjListPtr->lib, lib);
    EXPECT_EQ(Circuit.MacroObjListPtr->x, 200);
    EXPECT_STREQ(Circuit.MacroObjListPtr->name, "MYMAC");
    EXPECT_EQ(Library.MacroNotSavedPtr, lib);
}

TEST_F(Macros, ACancelledPlacingLeavesNothing)
{
    int before = LibCount();
    // Queued ahead of the call like the click in Define. Cancelling is no error: the call still
    // returns nullptr, and only the unchanged lists show that nothing was placed.
    Key(VK_ESCAPE);
    EXPECT_EQ(DefineNewMacroDevice(psDIP8, "NEVER"), nullptr);
    Run();
    EXPECT_EQ(LibCount(), before);
    EXPECT_EQ(Circuit.ObjListHead->next, Circuit.ObjListHead);
    EXPECT_EQ(Circuit.MacroObjListPtr, nullptr);
    EXPECT_STREQ(DefineNewMacroDevice(psDIP8 + 20, "NONE"), "Macro Package not in library");
}

TEST_F(Macros, DeletingPinThreeOfFiveRenumbersTheLaterWires)
{
    ASSERT_EQ(Define(psDIP14, "MYMAC"), nullptr);
    ObjListNode *symbol = Circuit.MacroObjListPtr;
    // The symbol stands at y 200, so clicks at 170, 180, 190, 200 and 210 give pins 1 to 5 the
    // offsets -30, -20, -10, 0 and 10.
    for (int i = 0; i < 5; i++)
        PinAt(180, 170 + 10 * i);
    ASSERT_EQ(symbol->lib->pinTable[5].y, 10);
    EXPECT_EQ(symbol->lib->pinTable[6].direction, 'n');
    WireListNode *wires[6] = {};
    for (int pin = 3; pin <= 5; pin++) {
        POINT tip = PinTip(symbol, pin);
        wires[pin] = AddWire(symbol, pin, nullptr, 0, {{tip.x, tip.y}, {tip.x - 40, tip.y}});
    }
    // Renumbering may change only the pin numbers of these wires, so their points are saved for
    // comparison.
    Points four = Vertices(wires[4]), five = Vertices(wires[5]);
    // A pending Delete is committed by the pin deletion.
    ObjListNode *other = Put("INVERTER", 400, 100);
    Select(400, 100);
    DeleteCmd();
    ASSERT_TRUE(other->flags & ifDeleted);
    Sheet.ActiveTool = toolDelete;
    Later(1000);
    // Pin 3 was placed at y 190, and its line runs left from x 180, so x 175 hits the line and not
    // the symbol's outline.
    ClickAt(175, 190); // on pin 3's line
    Run();
    // Counts every listed wire, flagged as deleted or not, so the wire of pin 3 must have been
    // unlinked, not just marked. Its old pointer is only compared, never followed.
    int wireCount = 0;
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        EXPECT_NE(w, wires[3]);
        wireCount++;
    }
    EXPECT_EQ(wireCount, 2);
    EXPECT_EQ(wires[4]->startPin, 3);
    EXPECT_EQ(wires[5]->startPin, 4);
    EXPECT_EQ(Vertices(wires[4]), four);
    EXPECT_EQ(Vertices(wires[5]), five);
    EXPECT_EQ(symbol->lib->pinTable[3].y, 0) << "the old pin 4";
    // Five pins less one leaves four, so the end mark moves down from slot 6 to slot 5.
    EXPECT_EQ(symbol->lib->pinTable[5].direction, 'n');
    EXPECT_EQ(LiveDevices(), 1);
    EXPECT_EQ(Circuit.ObjListHead->next, symbol) << "the deleted device was freed";
    // The pending Delete is gone and the pin deletion records no undo state of its own, so the
    // menu item returns to its plain text.
    EXPECT_EQ(Edit.undoStatus, usNothing);
    EXPECT_EQ(UndoText(), "Undo\tCtrl+Z");
}

TEST_F(Macros, SavedToTheLibraryAndExpandedAgain)
{
    ASSERT_EQ(Define(psDIP14, "MYMAC"), nullptr);
    ObjListNode *symbol = Circuit.MacroObjListPtr;
    PinAt(180, 170);
    PinAt(180, 180);
    POINT tip = PinTip(symbol, 2);
    AddWire(symbol, 2, nullptr, 0, {{tip.x, tip.y}, {tip.x - 40, tip.y}});
    IndicateChange();
    // An empty string means success. Saving also clears the work area, as the next check shows, so
    // the expansion below starts without a question.
    ASSERT_EQ(SaveMacroCircuit(Sheet.MainWnd, true, &Files.UserLibReply, false, ""), "");
    EXPECT_EQ(Circuit.ObjListHead->next, Circuit.ObjListHead);
    ASSERT_NE(Lib("MYMAC"), nullptr);
    ASSERT_TRUE(ExpandMacroDevice(Sheet.MainWnd, &Files.UserLibReply, "MYMAC", nullptr));
    ASSERT_NE(Circuit.MacroObjListPtr, nullptr);
    EXPECT_EQ(Circuit.MacroObjListPtr, Circuit.ObjListHead->next);
    EXPECT_EQ(Circuit.MacroObjListPtr->lib->pinTable[3].direction, 'n');
    EXPECT_EQ(Circuit.MacroObjListPtr->lib->pinTable[2].y, -20);
    char title[128];
    GetWindowText(Sheet.MainWnd, title, sizeof title);
    // rfind with position 0 can match only at the start, so this tests a prefix and allows more
    // text after the name.
    EXPECT_EQ(std::string(title).rfind("Macro Circuit: MYMAC", 0), 0u) << title;
    WireListNode *w = Circuit.WireListHead->next;
    // In an empty ring next is the head itself, and the checks below would then read the sentinel
    // as a wire.
    ASSERT_NE(w, Circuit.WireListHead);
    EXPECT_EQ(w->startDev, Circuit.MacroObjListPtr);
    EXPECT_EQ(w->startPin, 2);
    // An untouched copy of the record stands before the one being edited.
    ObjLibNode *first = nullptr;
    // Stops at the first record of that name, since the order of the two is what is being tested.
    for (ObjLibNode *l = Circuit.ObjLibListHead->next; l != Circuit.ObjLibListHead && !first;
         l = l->next)
        if (std::strcmp(l->name, "MYMAC") == 0) first = l;
    EXPECT_NE(first, Circuit.MacroObjListPtr->lib);
    EXPECT_EQ(first->next, Circuit.MacroObjListPtr->lib);
}

TEST_F(Macros, AnExpansionOverACircuitAsksFirst)
{
    ASSERT_EQ(Define(psDIP8, "SMALL"), nullptr);
    ASSERT_EQ(SaveMacroCircuit(Sheet.MainWnd, true, &Files.UserLibReply, false, ""), "");
    ObjListNode *keep = Put("INVERTER", 100, 100);
    // The answer is set up before the call that shows the box; No must make the expansion return
    // false and leave the inverter in place.
    plat_answer_message_box("work area", IDNO);
    EXPECT_FALSE(ExpandMacroDevice(Sheet.MainWnd, &Files.UserLibReply, "SMALL", nullptr));
    EXPECT_EQ(Circuit.ObjListHead->next, keep);
    // The clipboard holding an instance of the macro outlives the expansion
    // and its abandoning, which frees the record being edited.
    ObjListNode *instance = Put("SMALL", 300, 100);
    SelectObjects(instance);
    ASSERT_TRUE(CopyCmd());
    plat_answer_message_box("work area", IDYES);
    // With an empty name, the macro to expand is given by the placed instance.
    ASSERT_TRUE(ExpandMacroDevice(Sheet.MainWnd, &Files.UserLibReply, "", instance));
    DisposeOfCircuit();
    // Queued before PasteCmd for the same reason as in Define: the paste takes its place from this
    // click.
    MoveTo(200, 300);
    Down();
    Up();
    PasteCmd();
    Run();
    ASSERT_NE(Circuit.ObjListHead->next, Circuit.ObjListHead);
    // The pasted device must refer to a record still in the library, not to the one freed with the
    // abandoned expansion.
    EXPECT_EQ(Circuit.ObjListHead->next->lib, Lib("SMALL"));
    Paint();
}

TEST_F(Macros, DraggingAPinTakesItsWiresOnly)
{
    ObjListNode *symbol = DefineMacro("MAC");
    symbol->flags = 0;
    symbol->x = symbol->y = 200;
    // Taken after the symbol is moved, because the tips depend on its position.
    POINT one = PinTip(symbol, 1), two = PinTip(symbol, 2);
    WireListNode *across = AddWire(symbol, 1, nullptr, 0, {{one.x, one.y}, {one.x - 50, one.y}});
    WireListNode *down = AddWire(symbol, 1, nullptr, 0, {{one.x, one.y}, {one.x, one.y + 60}});
    WireListNode *other = AddWire(symbol, 2, nullptr, 0, {{two.x, two.y}, {two.x + 50, two.y}});
    Points otherBefore = Vertices(other);
    Drag(POINT{one.x, one.y}, {POINT{one.x, one.y + 30}});
    EXPECT_EQ(symbol->lib->pinTable[1].y, 30);
    EXPECT_EQ(symbol->x, 200) << "the symbol stays";
    // A wire across the drag gets a bend 15 units from its fixed end: of 50 units, 35 move with
    // the pin and the last 15 stay at the old height.
    EXPECT_EQ(Vertices(across), (Points{{one.x, one.y + 30},
                                        {one.x - 35, one.y + 30},
                                        {one.x - 35, one.y},
                                        {one.x - 50, one.y}}));
    // A wire along the drag needs no bend; its 60 units just shrink to 30.
    EXPECT_EQ(Vertices(down), (Points{{one.x, one.y + 30}, {one.x, one.y + 60}}));
    EXPECT_EQ(Vertices(other), otherBefore);
    for (WireListNode *w : {across, down}) {
        EXPECT_EQ(w->startDev, symbol);
        EXPECT_EQ(w->startPin, 1);
    }
    EXPECT_EQ(Selection.selPinObjPtr, symbol);
    EXPECT_EQ(Selection.selPinNum, 1);
}

// The selected pin and its device are set together: a pin without a device,
// or a device without a pin, selects none.
TEST(SelectedPin, IsSetWithItsDeviceOrNotAtAll)
{
    ObjListNode device{};
    const struct {
        ObjListNode *device;
        int16_t pin;
        ObjListNode *wantDevice;
        int16_t wantPin;
    } cases[] = {
        {&device, 3, &device, 3},
        {nullptr, 3, nullptr, 0},
        {&device, 0, nullptr, 0},
        {nullptr, 0, nullptr, 0},
    };
    for (const auto &c : cases) {
        // Starts each case from a valid selection, so the cases that expect none prove that both
        // fields are cleared and not merely left empty.
        SetSelectedPin(&device, 7);
        SetSelectedPin(c.device, c.pin);
        EXPECT_EQ(Selection.selPinObjPtr, c.wantDevice) << "pin " << c.pin;
        EXPECT_EQ(Selection.selPinNum, c.wantPin) << "pin " << c.pin;
    }
    // The device is a local variable, so the global selection must not keep its address after the
    // test.
    Selection = {};
}

TEST_F(Macros, TheSixtyFourthPinIsTheLast)
{
    ObjListNode *symbol = DefineMacro("MANY");
    symbol->flags = 0;
    symbol->x = symbol->y = 300;
    for (int i = 1; i <= 63; i++)
        symbol->lib->pinTable[i] = LibPin{-20, static_cast<int16_t>(i), "", 0, 'l'};
    // Slots 1 to 63 are taken and the end mark sits in 64, the last usable slot. Once that is
    // filled, no end mark remains among the 64.
    symbol->lib->pinTable[64].direction = 'n';
    PinAt(500, 500, toolFirstPin + 5); // an inverted pin pointing right
    EXPECT_EQ(symbol->lib->pinTable[64].direction, 'r');
    EXPECT_EQ(symbol->lib->pinTable[64].kind, '+');
    // The click at x 500 less the symbol's x of 300.
    EXPECT_EQ(symbol->lib->pinTable[64].x, 200);
    // Drops earlier boxes, so the single one expected below must come from the 65th pin.
    plat_clear_message_boxes();
    PinAt(510, 500);
    std::vector<std::string> boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "NOTE\tAll available macro pins\rhave already been placed.");
}

TEST_F(Macros, PictureSymbolsAreTakenFromTheClipboard)
{
    int before = LibCount();
    // A metafile over the size limit.
    HDC mdc = CreateMetaFile(nullptr);
    // Each LineTo adds a record of five 16-bit words, so 9000 of them make about 90,000 bytes.
    for (int i = 0; i < 9000; i++)
        LineTo(mdc, i % 100, i / 100);
    HMETAFILE mf = CloseMetaFile(mdc);
    HGLOBAL pict = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    auto *mfp = static_cast<METAFILEPICT *>(GlobalLock(pict));
    *mfp = METAFILEPICT{MM_TEXT, 100, 60, mf};
    GlobalUnlock(pict);
    PutOnClipboard(CF_METAFILEPICT, pict);
    Print.DesiredClipType = 1;
    EXPECT_STREQ(DefineNewMacroDevice(psPicture, "PIC"),
                 "The Clipboard contents exceed the maximum\rsize allowed for user defined "
                 "symbols.");
    // A bitmap over the size limit.
    HDC screen = GetDC(nullptr);
    HBITMAP big = CreateCompatibleBitmap(screen, 200, 200);
    ReleaseDC(nullptr, screen);
    PutOnClipboard(CF_BITMAP, big);
    // The wanted type is switched together with the clipboard contents: 1 goes with the metafile,
    // 2 with the bitmap.
    Print.DesiredClipType = 2;
    EXPECT_STREQ(DefineNewMacroDevice(psPicture, "PIC"),
                 "The Clipboard contents excede the maximum\rsize allowed for user defined "
                 "symbols.");
    ASSERT_TRUE(OpenClipboard(Sheet.MainWnd));
    EmptyClipboard();
    CloseClipboard();
    Print.DesiredClipType = 0;
    EXPECT_STREQ(DefineNewMacroDevice(psPicture, "PIC"),
                 "The Clipboard does not contain the\rspecified Import/Export format.");
    // None of the three refusals may leave a half-made record behind.
    EXPECT_EQ(LibCount(), before);
    // A small device-independent bitmap becomes the symbol.
    const int side = 16, stride = side * 3;
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + stride * side);
    auto *header = static_cast<BITMAPINFOHEADER *>(GlobalLock(dib));
    *header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), side, side, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    GlobalUnlock(dib);
    PutOnClipboard(CF_DIB, dib);
    // Unlike the refused pictures, an accepted one goes on to placing and needs the click that
    // Define queues.
    EXPECT_EQ(Define(psPicture, "PIC"), nullptr);
    ASSERT_EQ(LibCount(), before + 1);
    ObjLibNode *lib = Circuit.ObjLibListHead->next;
    EXPECT_EQ(lib->type, dtPicture);
    EXPECT_EQ(lib->pictureKind, 0);
    // The stored size covers header and pixels: 40 + 48 * 16 = 808 bytes.
    EXPECT_EQ(lib->pictureSize, static_cast<int32_t>(sizeof(BITMAPINFOHEADER) + stride * side));
    EXPECT_EQ(lib->pinTable[1].direction, 'n');
    EXPECT_EQ(lib->pinTable[64].direction, 'n');
    ASSERT_NE(Circuit.MacroObjListPtr, nullptr);
    EXPECT_EQ(Circuit.MacroObjListPtr->type, dtPicture);
    Paint();
}

} // namespace
