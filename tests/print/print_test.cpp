// Printing to the PDF printer: pages by columns and rows with the page-size
// tolerance, every page of a large circuit, the page range and copies, the
// first page against a golden picture, black-and-white printing, the abort
// dialog and cancel, failed pages, printing to a file, to a pipe, onto a
// full disk and over a read-only file; the default printer from WIN.INI, the
// set-up dialog and the print messages.
#include "printfix.h"

#include "../schematic/sheetfix.h"

#include "app/app.h"
#include "app/commands.h"
#include "app/menustate.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/colors.h"
#include "schematic/devgeom.h"
#include "schematic/extent.h"
#include "schematic/print.h"
#include "schematic/repaint.h"
#include "schematic/sheet.h"
#include "children.h"
#include "hangguard.h"
#include "pagerefusal.h"
#include "scratch.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kPrintCircuit = 4012;

// A circuit of one wire from (10, 10) to (right - 5, bottom - 5): its
// picture ends exactly at (right, bottom).
void CircuitEndingAt(int right, int bottom)
{
    DisposeOfCircuit();
    AddWire(nullptr, 0, nullptr, 0, {{10, 10}, {right - 5, bottom - 5}});
}

// The PDF printer's margin at 150 dots per inch: a sixth of an inch.
constexpr int kMargin = 25;

// The note after a print whose file the printer named.
std::string PrintedNote(const std::string &pdf)
{
    return "NOTE|The pages were printed to\r" + pdf;
}

// The PDF files in the working folder.
std::vector<std::string> Pdfs(const std::string &dir)
{
    std::vector<std::string> found;
    for (const auto &e : fs::directory_iterator(dir))
        if (e.path().extension() == ".pdf") found.push_back(e.path().string());
    return found;
}

// Prints with the print dialog answered by the step; the pages of the PDF
// written (which is then removed), -1 when none was written.
int PrintedPages(const std::string &dir, DialogStep step, int waveforms = 0)
{
    for (const std::string &f : Pdfs(dir))
        fs::remove(f);
    Script({step});
    PrintCircuit(Sheet.MainWnd, waveforms);
    EXPECT_TRUE(ScriptDone());
    std::vector<std::string> pdfs = Pdfs(dir);
    if (pdfs.size() != 1) return -1;
    int pages = PdfPages(pdfs[0]);
    fs::remove(pdfs[0]);
    return pages;
}

// What the print job showed while it ran.
struct PageSeen {
    int x, y, scale;
    BOOL tempPrint, circuitEnabled;
    std::string document, device, port;
};
std::vector<PageSeen> pagesSeen;

std::string ItemTextOf(HWND dialog, int id)
{
    char text[256] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// Records the job's state, from within the job.
void RecordPage()
{
    PageSeen p{View.XOffset,
               View.YOffset,
               View.CircuitScale,
               Print.TempPrint,
               IsWindowEnabled(GetAncestor(Sheet.MainWnd, GA_ROOT)),
               "",
               "",
               ""};
    if (Print.hdlgAbort) {
        p.document = ItemTextOf(Print.hdlgAbort, 10);
        p.device = ItemTextOf(Print.hdlgAbort, 20);
        p.port = ItemTextOf(Print.hdlgAbort, 30);
    }
    pagesSeen.push_back(p);
}

// Clicks the abort dialog's Cancel button with the mouse.
void ClickCancel()
{
    RecordPage();
    if (!Print.hdlgAbort) return;
    RECT r;
    GetWindowRect(GetDlgItem(Print.hdlgAbort, IDCANCEL), &r);
    plat_input_click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

bool Grey(uint32_t c)
{
    return (c >> 16 & 0xFF) == (c >> 8 & 0xFF) && (c >> 8 & 0xFF) == (c & 0xFF);
}

int Coloured(const Pixels &p)
{
    int n = 0;
    for (uint32_t c : p.px)
        n += !Grey(c);
    return n;
}

// A window of the test's own that runs an action when its message comes.
std::function<void()> duringJob;

LRESULT CALLBACK DuringJobProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_USER) return DefWindowProc(window, message, wParam, lParam);
    std::function<void()> act;
    act.swap(duringJob);
    if (act) act();
    return 0;
}

class PrintTest : public PictureTest {
protected:
    void SetUp() override
    {
        PictureTest::SetUp();
        pagesSeen.clear();
        Print.PrintColor = 0;
        WNDCLASS wc{};
        wc.lpfnWndProc = DuringJobProc;
        wc.hInstance = plat_instance();
        wc.lpszClassName = "PrintTestDuringJob";
        RegisterClass(&wc);
        probe = CreateWindow("PrintTestDuringJob", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                             plat_instance(), nullptr);
    }
    void TearDown() override
    {
        duringJob = nullptr;
        if (IsWindow(probe)) DestroyWindow(probe);
        PictureTest::TearDown();
    }
    // The last dialog before the job answered by the step, then the action
    // run from the first message loop after it: the job's own, which looks at
    // its messages as each page ends (the first page with the abort dialog up).
    DialogStep ThenDuringJob(DialogStep step, std::function<void()> act)
    {
        HWND window = probe;
        return {step.caption, [step, act, window](HWND dialog) {
                    step.act(dialog);
                    duringJob = act;
                    PostMessage(window, WM_USER, 0, 0);
                }};
    }
    HWND probe = nullptr;
};

// The box around the inked pixels of a picture (empty when none is inked).
RECT InkBox(const Pixels &p)
{
    RECT box{p.width, p.height, 0, 0};
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++)
            if (p.at(x, y) != 0xFFFFFF) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

} // namespace

TEST_F(PrintTest, ACircuitWiderThanAPageTakesColumnsWithinTheTolerance)
{
    // 203 x 266 mm at 100 units per inch: pages of 799 x 1047 units; a
    // circuit ending at 1600 leaves 0.0025 of a page (within 0.005), one
    // ending at 1610 leaves 0.015.
    Print.XmmPrintArea = 203;
    Print.YmmPrintArea = 266;
    int ux, uy, columns, rows;
    int32_t w, h;
    GetXYPageData(&ux, &uy, &w, &h);
    EXPECT_EQ(h, 1047);
    for (auto [right, want] : {std::pair{1600, 2}, {1610, 3}, {799, 1}, {1047, 2}}) {
        CircuitEndingAt(right, 100);
        GetXYPages(&columns, &rows, w, h, false);
        EXPECT_EQ(columns, want) << right;
        EXPECT_EQ(rows, 1);
    }
    // On the PDF printer's Letter paper (a printable area of 207 x 270 mm:
    // pages of 814 x 1062 units) the pages printed follow: 1628 is two pages
    // exactly, 1640 more.
    CircuitEndingAt(1628, 100);
    EXPECT_EQ(PrintedPages(dir, PrintAll()), 2);
    CircuitEndingAt(1640, 100);
    EXPECT_EQ(PrintedPages(dir, PrintAll()), 3);
    EXPECT_EQ(Print.XmmPrintArea, 207) << "the printer's printable area";
    EXPECT_EQ(Print.YmmPrintArea, 270);
}

TEST_F(PrintTest, AllPagesPrintsEveryPageOfALargeCircuit)
{
    CircuitEndingAt(2000, 5000); // 3 columns of 814, 5 rows of 1062
    EXPECT_EQ(PrintedPages(dir, PrintAll()), 15);
}

TEST_F(PrintTest, ThePageRangeAndCopiesPrintThoseSheetPlaces)
{
    // 2 x 2 pages of 814 x 1062 units: a wire 100 units long across row 1,
    // column 2 and one down row 2, column 1; none elsewhere.
    DisposeOfCircuit();
    AddWire(nullptr, 0, nullptr, 0, {{900, 100}, {1000, 100}});
    AddWire(nullptr, 0, nullptr, 0, {{100, 1200}, {100, 1300}});
    SetCircuitScale(200);
    View.XOffset = 30;
    View.YOffset = 40;
    for (const std::string &f : Pdfs(dir))
        fs::remove(f);
    Script({ThenDuringJob(PrintPages(2, 3, 2), RecordPage)});
    PrintCircuit(Sheet.MainWnd, 0);
    EXPECT_TRUE(ScriptDone());
    std::vector<std::string> pdfs = Pdfs(dir);
    ASSERT_EQ(pdfs.size(), 1u);
    ASSERT_EQ(PdfPages(pdfs[0]), 4);
    // At 150 dots per inch a unit is 1.5 pixels: pages drawn at 100 % show
    // each wire 150 pixels long, at its place on that page, inside the
    // margin: (86, 100) to (186, 100) and (100, 138) to (100, 238) units.
    for (int page = 1; page <= 4; page++) {
        SCOPED_TRACE(page);
        RECT ink = InkBox(PdfPage(pdfs[0], page));
        RECT want = page % 2 ? RECT{kMargin + 129, kMargin + 150, kMargin + 279, kMargin + 150}
                             : RECT{kMargin + 150, kMargin + 207, kMargin + 150, kMargin + 357};
        EXPECT_NEAR((ink.left + ink.right) / 2, (want.left + want.right) / 2, 4)
            << (page % 2 ? "row 1, column 2" : "row 2, column 1");
        EXPECT_NEAR((ink.top + ink.bottom) / 2, (want.top + want.bottom) / 2, 4);
        EXPECT_NEAR(std::max(ink.right - ink.left, ink.bottom - ink.top), 150, 8);
        EXPECT_LT(std::min(ink.right - ink.left, ink.bottom - ink.top), 12);
    }
    fs::remove(pdfs[0]);
    // Seen from within the job, on the first page.
    ASSERT_EQ(pagesSeen.size(), 1u);
    const PageSeen &p = pagesSeen[0];
    EXPECT_EQ(p.x, 814) << "row 1, column 2";
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.scale, 100) << "pages are drawn at 100 %";
    EXPECT_TRUE(p.tempPrint);
    EXPECT_FALSE(p.circuitEnabled) << "the circuit window and the frame's menus take no clicks";
    char document[64];
    limitFileName(document, Files.FileName.path, 30);
    EXPECT_EQ(p.document, document);
    EXPECT_EQ(p.device, "PDF Printer");
    EXPECT_EQ(p.port, "FILE:");
    // Afterwards the view is the user's again.
    EXPECT_EQ(View.CircuitScale, 200);
    EXPECT_EQ(View.XOffset, 30);
    EXPECT_EQ(View.YOffset, 40);
    EXPECT_FALSE(Print.TempPrint);
    EXPECT_TRUE(IsWindowEnabled(GetAncestor(Sheet.MainWnd, GA_ROOT)));
    EXPECT_EQ(Print.hdlgAbort, nullptr);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{PrintedNote(pdfs[0])});
}

TEST_F(PrintTest, TheFirstPageIsTheGoldenPicture)
{
    // Gates, passive parts and wires on two pages, with the grid and the
    // title box on every page.
    DisposeOfCircuit();
    ObjListNode *gate = Put("AND", 100, 100);
    ObjListNode *inv = Put("INVERTER", 220, 100);
    ObjListNode *nand = Put("NAND", 100, 220);
    ObjListNode *r = Put("Resistor~", 400, 160);
    ObjListNode *c = Put("Capacitor~", 520, 220, 90);
    ObjListNode *ground = Put("Ground~", 520, 300);
    Wire(gate, 3, inv, 1);
    Wire(inv, 2, nand, 1, {{270, 100}, {270, 160}, {60, 160}, {60, 214}});
    Wire(nand, 3, r, 1, {{160, 220}, {160, 160}});
    Wire(r, 2, c, 2, {{520, 160}});
    Wire(c, 1, ground, 1);
    Put("OR", 960, 300);
    Settings.Grid = TRUE;
    FileHeader.TitleBox.mode = 2;
    std::strcpy(FileHeader.TitleBox.title, "Printed sheet");
    std::strcpy(FileHeader.TitleBox.drawnBy, "The print tests");
    std::strcpy(FileHeader.TitleBox.startDate, "2024-02-01");
    std::strcpy(FileHeader.TitleBox.lastDate, "2024-02-02");
    std::strcpy(FileHeader.TitleBox.comments, "Two pages wide");
    Print.PrintColor = 1;
    Script({PrintAll()});
    USERMenuCommand(App.MainhWnd, kPrintCircuit);
    ASSERT_TRUE(ScriptDone());
    std::vector<std::string> pdfs = Pdfs(dir);
    ASSERT_EQ(pdfs.size(), 1u);
    // Named after the circuit's file, beside it (WIN.INI names no folder
    // for the PDF printer).
    EXPECT_EQ(fs::path(pdfs[0]).filename(), "scene.cir.pdf");
    EXPECT_EQ(PdfPages(pdfs[0]), 2) << "the circuit is wider than a page";
    Pixels page = PdfPage(pdfs[0], 1);
    ASSERT_EQ(page.width, 1275) << "8.5 inches at 150 dots per inch";
    ASSERT_EQ(page.height, 1650);
    std::string golden = std::string(PKG_TEST_DIR) + "/golden/scene_page1.png";
    if (std::getenv("PRINT_UPDATE_GOLDEN"))
        RunCommand("pdftoppm -r 150 -f 1 -l 1 -singlefile -png '" + pdfs[0] + "' '" +
                   golden.substr(0, golden.size() - 4) + "'");
    Pixels want;
    ASSERT_TRUE(plat_read_png(golden.c_str(), &want.width, &want.height, &want.px)) << golden;
    int differ = Differences(page, want);
    if (differ) {
        std::string seen = std::string(PKG_BINARY_DIR) + "/scene_page1_actual";
        RunCommand("pdftoppm -r 150 -f 1 -l 1 -singlefile -png '" + pdfs[0] + "' '" + seen + "'");
        ADD_FAILURE() << differ << " pixels differ from " << golden << "; the page is in " << seen
                      << ".png";
    }
}

TEST_F(PrintTest, BlackAndWhitePrintsColoursBlackOnWhite)
{
    DisposeOfCircuit();
    ObjListNode *gate = Put("AND", 100, 100);
    ObjListNode *inv = Put("INVERTER", 200, 100);
    Wire(gate, 3, inv, 1);
    Drawing.DefinedColors[ciWire] = ccRed;
    Drawing.DefinedColors[ciGate] = ccCyan;
    Drawing.DefinedColors[ciCircuitBkgnd] = ccYellow;
    int16_t colours[kColorItems];
    std::memcpy(colours, Drawing.DefinedColors, sizeof colours);
    for (int16_t colour : {0, 1}) {
        SCOPED_TRACE(colour);
        Print.PrintColor = colour;
        Script({PrintAll()});
        ASSERT_TRUE(PrintCircuit(Sheet.MainWnd, 0));
        std::vector<std::string> pdfs = Pdfs(dir);
        ASSERT_EQ(pdfs.size(), 1u);
        Pixels page = PdfPage(pdfs[0], 1);
        fs::remove(pdfs[0]);
        ASSERT_GT(page.width, 0);
        EXPECT_GT(Inked(page), 200);
        if (colour) {
            EXPECT_GT(Coloured(page), 100) << "red and cyan in colour";
        } else {
            EXPECT_EQ(Coloured(page), 0) << "only black on white";
        }
        EXPECT_EQ(std::memcmp(colours, Drawing.DefinedColors, sizeof colours), 0)
            << "the user's colours are back";
    }
}

TEST_F(PrintTest, CancelInTheAbortDialogStopsTheJobAndRestoresTheView)
{
    CircuitEndingAt(2000, 100); // 3 pages
    SetCircuitScale(200);
    View.XOffset = 120;
    View.YOffset = 80;
    Drawing.DefinedColors[ciWire] = ccRed;
    Script({ThenDuringJob(PrintAll(), ClickCancel)});
    EXPECT_FALSE(PrintCircuit(Sheet.MainWnd, 0)) << "the job stops at the page the click came in";
    ASSERT_EQ(pagesSeen.size(), 1u);
    EXPECT_EQ(pagesSeen[0].x, 0) << "the first page";
    EXPECT_TRUE(pagesSeen[0].tempPrint);
    EXPECT_EQ(View.CircuitScale, 200);
    EXPECT_EQ(View.XOffset, 120);
    EXPECT_EQ(View.YOffset, 80);
    EXPECT_FALSE(Print.TempPrint);
    EXPECT_EQ(Drawing.DefinedColors[ciWire], ccRed);
    EXPECT_TRUE(IsWindowEnabled(GetAncestor(Sheet.MainWnd, GA_ROOT)));
    EXPECT_EQ(Print.hdlgAbort, nullptr);
    EXPECT_TRUE(Pdfs(dir).empty()) << "an aborted job leaves no file";
    EXPECT_TRUE(TakeBoxes().empty()) << "a cancel is no failure";
}

// A termination signal while the pages are made stops the job as a cancel
// does, and the quit waits for the main loop (the job's look at its
// messages leaves it there), which then ends the editor with the signal's
// exit code.
TEST_F(PrintTest, ATerminationStopsTheJobAndThenTheEditor)
{
    CircuitEndingAt(2000, 100); // 3 pages
    Script({ThenDuringJob(PrintAll(), [] {
        RecordPage();
        raise(SIGTERM);
    })});
    {
        HangGuard guard("the print job after SIGTERM", 60);
        EXPECT_FALSE(PrintCircuit(Sheet.MainWnd, 0));
    }
    EXPECT_EQ(pagesSeen.size(), 1u) << "the job stops at the page the signal came in";
    EXPECT_TRUE(Pdfs(dir).empty()) << "a stopped job leaves no file";
    EXPECT_TRUE(IsWindowEnabled(GetAncestor(Sheet.MainWnd, GA_ROOT)));
    EXPECT_EQ(Print.hdlgAbort, nullptr);
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(EditorMessageLoop(), 128 + SIGTERM);
}

TEST_F(PrintTest, AFailedPageIsReportedAndEverythingIsPutBack)
{
    struct Case {
        int code;
        const char *text; // the Alert's text; none for a job the program stopped
    } cases[] = {
        {SP_OUTOFMEMORY, "Not enough memory to print"},
        {SP_OUTOFDISK, "Not enough disk space to print"},
        {SP_ERROR, "General print failure--problem with setup?"},
        {SP_APPABORT, nullptr},
    };
    SetCircuitScale(50);
    View.XOffset = 7;
    int16_t colours[kColorItems];
    std::memcpy(colours, Drawing.DefinedColors, sizeof colours);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        int beeps = plat_beep_count();
        RefuseNextPage(c.code);
        Script({PrintAll()});
        EXPECT_FALSE(PrintCircuit(Sheet.MainWnd, 0));
        std::vector<std::string> boxes = TakeBoxes();
        if (c.text) {
            EXPECT_EQ(boxes, std::vector<std::string>{std::string("Alert|") + c.text});
            EXPECT_EQ(plat_beep_count(), beeps + 1);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_EQ(View.CircuitScale, 50);
        EXPECT_EQ(View.XOffset, 7);
        EXPECT_FALSE(Print.TempPrint);
        EXPECT_EQ(std::memcmp(colours, Drawing.DefinedColors, sizeof colours), 0);
        EXPECT_TRUE(IsWindowEnabled(GetAncestor(Sheet.MainWnd, GA_ROOT)));
        // The frame is active again and takes the keys, so the next Ctrl+P
        // prints.
        EXPECT_EQ(GetActiveWindow(), GetAncestor(Sheet.MainWnd, GA_ROOT));
        EXPECT_EQ(Print.hdlgAbort, nullptr);
        EXPECT_TRUE(Pdfs(dir).empty());
    }
}

TEST_F(PrintTest, ACancelledChoicePrintsNothingAndSaysNothing)
{
    int16_t colours[kColorItems];
    std::memcpy(colours, Drawing.DefinedColors, sizeof colours);
    Script({Cancel("Print")});
    EXPECT_FALSE(PrintCircuit(Sheet.MainWnd, 0));
    EXPECT_TRUE(ScriptDone());
    // Printing to a file whose name is not given.
    Script({PrintToFile(), Cancel("Open Print File")});
    EXPECT_FALSE(PrintCircuit(Sheet.MainWnd, 0));
    EXPECT_TRUE(ScriptDone());
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_TRUE(Pdfs(dir).empty());
    EXPECT_EQ(std::memcmp(colours, Drawing.DefinedColors, sizeof colours), 0);
}

TEST_F(PrintTest, PrintingToAFileWritesTheChosenFile)
{
    std::string path = dir + "/scene.prt";
    // The file named and OK pressed.
    DialogStep named{"Open Print File", [path](HWND dialog) {
                         SetDlgItemText(dialog, 1152, path.c_str());
                         SendMessage(dialog, WM_COMMAND, IDOK, 0);
                     }};
    Script({PrintToFile(), ThenDuringJob(named, RecordPage)});
    EXPECT_TRUE(PrintCircuit(Sheet.MainWnd, 0));
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(PdfPages(path), 2);
    ASSERT_FALSE(pagesSeen.empty());
    EXPECT_EQ(pagesSeen[0].device, path);
    EXPECT_EQ(pagesSeen[0].port, "Disk");
}

// The print file dialog answered with a path and OK; a file of the name is
// to be replaced.
DialogStep NamePrintFile(const std::string &path)
{
    plat_answer_message_box("already exists", IDYES);
    return {"Open Print File", [path](HWND dialog) {
                SetDlgItemText(dialog, 1152, path.c_str());
                SendMessage(dialog, WM_COMMAND, IDOK, 0);
            }};
}

// The boxes of a print to an existing file: the question whether to replace
// it, then the Alert.
std::vector<std::string> ReplacedThen(const std::string &path, const std::string &alert)
{
    return {"Save As|" + path + " already exists.\nDo you want to replace it?", "Alert|" + alert};
}

// Printing to a pipe, at the default file's name or chosen in Print to File,
// is refused at once with a message that names the file, without waiting in
// the open for a reader, and the pipe stays.
TEST_F(PrintTest, PrintingToAPipeIsRefusedWithoutWaiting)
{
    ASSERT_TRUE(SetReplyPath(&Files.FileName, (dir + "/lowpass.cir").c_str()));
    for (bool chosen : {false, true}) {
        const std::string pipe = chosen ? dir + "/chosen.prt" : dir + "/lowpass.cir.pdf";
        SCOPED_TRACE(pipe);
        ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
        {
            HangGuard guard("printing to a pipe", 60);
            if (chosen)
                Script({PrintToFile(), NamePrintFile(pipe)});
            else
                Script({PrintAll()});
            EXPECT_FALSE(PrintCircuit(Sheet.MainWnd, 0));
        }
        EXPECT_TRUE(ScriptDone());
        const std::string alert = "Cannot print to\r" + pipe + ":\rit is not a regular file";
        EXPECT_EQ(TakeBoxes(),
                  chosen ? ReplacedThen(pipe, alert) : std::vector<std::string>{"Alert|" + alert});
        EXPECT_TRUE(fs::is_fifo(pipe));
        EXPECT_TRUE(TemporaryFiles(dir).empty());
        EXPECT_TRUE(IsWindowEnabled(GetAncestor(Sheet.MainWnd, GA_ROOT)));
        fs::remove(pipe);
    }
}

// Printing onto a disk with 8 KiB free, and with none, over an older PDF of
// the name: the print fails with the message, which names the file and the
// system's reason, and the older PDF stays as it was, with nothing of the
// new one beside it.
TEST_F(PrintTest, PrintingOntoAFullDiskKeepsTheOlderPdf)
{
    for (int freeKiB : {8, 0}) {
        SCOPED_TRACE(freeKiB);
        TinyDisk disk(dir + "/disk" + std::to_string(freeKiB), 64);
        if (!disk.mounted()) GTEST_SKIP() << "no file system can be mounted here";
        const std::string pdf = disk.path() + "/scene.pdf";
        const std::vector<uint8_t> older(4096, 'o');
        WriteFileBytes(pdf, older);
        WriteFileBytes(disk.path() + "/filler",
                       std::vector<uint8_t>((size_t)(64 - 4 - freeKiB) * 1024, 'x'));
        Script({PrintToFile(), NamePrintFile(pdf)});
        EXPECT_FALSE(PrintCircuit(Sheet.MainWnd, 0));
        EXPECT_TRUE(ScriptDone());
        EXPECT_EQ(TakeBoxes(),
                  ReplacedThen(pdf, "Cannot print to\r" + pdf + ":\rNo space left on device"));
        EXPECT_EQ(ReadFileBytes(pdf), older);
        EXPECT_TRUE(TemporaryFiles(disk.path()).empty());
    }
}

// Printing over an older PDF on a read-only file system, and past a limit on
// file sizes (root is held to both): the message names the file and the
// system's reason, and the older PDF stays.
TEST_F(PrintTest, APrintFileTheSystemRefusesIsNamedWithTheReason)
{
    struct {
        const char *name;
        bool readOnly; // a read-only file system, else a limit of 1 KiB
        const char *reason;
    } cases[] = {
        {"a read-only file system", true, "Read-only file system"},
        {"files of at most 1 KiB", false, "File too large"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TinyDisk disk(dir + "/disk" + std::to_string(c.readOnly), 256);
        if (!disk.mounted()) {
            std::printf("(no file system can be mounted here: %s passed over)\n", c.name);
            continue;
        }
        const std::string pdf = disk.path() + "/scene.pdf";
        const std::vector<uint8_t> older(4096, 'o');
        WriteFileBytes(pdf, older);
        std::unique_ptr<FileSizeLimit> limit;
        if (c.readOnly)
            ASSERT_TRUE(disk.MakeReadOnly());
        else
            limit = std::make_unique<FileSizeLimit>(1024);
        Script({PrintToFile(), NamePrintFile(pdf)});
        EXPECT_FALSE(PrintCircuit(Sheet.MainWnd, 0));
        limit.reset();
        EXPECT_TRUE(ScriptDone());
        EXPECT_EQ(TakeBoxes(), ReplacedThen(pdf, "Cannot print to\r" + pdf + ":\r" + c.reason));
        EXPECT_EQ(ReadFileBytes(pdf), older);
        EXPECT_TRUE(TemporaryFiles(disk.path()).empty());
    }
}

// A read-only file of the name is not printed over: the message says so and
// the file stays.
TEST_F(PrintTest, APrintFileMadeReadOnlyStays)
{
    const std::string pdf = dir + "/kept.pdf";
    WriteFileBytes(pdf, {'o', 'l', 'd'});
    ASSERT_EQ(chmod(pdf.c_str(), 0444), 0);
    Script({PrintToFile(), NamePrintFile(pdf)});
    EXPECT_FALSE(PrintCircuit(Sheet.MainWnd, 0));
    EXPECT_EQ(TakeBoxes(),
              ReplacedThen(pdf, "Cannot print to\r" + pdf + ":\rthe file is read-only"));
    EXPECT_EQ(ReadFileBytes(pdf), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

// A PDF of another user printed over: root keeps its owner, group and mode;
// a user who cannot give the new file that owner is told why and the file
// stays; the new PDF is never the printing user's.
TEST_F(PrintTest, PrintingOverAnotherUsersPdfKeepsItsOwnerOrSaysWhy)
{
    if (geteuid() != 0) GTEST_SKIP() << "only root may make files of other users";
    const std::string pdf = dir + "/theirs.pdf";
    WriteFileBytes(pdf, {'o', 'l', 'd'});
    ASSERT_EQ(chown(pdf.c_str(), 65534, 4322), 0);
    ASSERT_EQ(chmod(pdf.c_str(), 0660), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(chown(dir.c_str(), 0, 4322), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0775), 0);
    int status = RunAsUser(4321, 4321, 4322, [&] {
        Script({PrintToFile(), NamePrintFile(pdf)});
        EXPECT_FALSE(PrintCircuit(Sheet.MainWnd, 0));
        EXPECT_EQ(TakeBoxes(), ReplacedThen(pdf, "Cannot print to\r" + pdf +
                                                     ":\rits owner and group (nobody:4322) "
                                                     "cannot be kept: Operation not permitted"));
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    if (status < 0) GTEST_SKIP() << "only root may take another user";
    EXPECT_EQ(status, 0) << "the user's editor met failures (above)";
    EXPECT_EQ(ReadFileBytes(pdf), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_TRUE(TemporaryFiles(dir).empty());

    Script({PrintToFile(), NamePrintFile(pdf)});
    EXPECT_TRUE(PrintCircuit(Sheet.MainWnd, 0));
    EXPECT_GT(PdfPages(pdf), 0);
    struct stat st;
    ASSERT_EQ(stat(pdf.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
}

TEST_F(PrintTest, WaveformsPrintOnOnePage)
{
    // The waveform window of a circuit with a scope, as the user opens it.
    ASSERT_NE(OpenScopeWaveforms(), nullptr);
    for (const std::string &f : Pdfs(dir))
        fs::remove(f);
    Script({PrintPages(1, 1, 2)});
    PrintCircuit(Sheet.MainWnd, 1);
    EXPECT_TRUE(ScriptDone());
    std::vector<std::string> pdfs = Pdfs(dir);
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_EQ(PdfPages(pdfs[0]), 2) << "one page for each copy";
    Pixels first = PdfPage(pdfs[0], 1), second = PdfPage(pdfs[0], 2);
    EXPECT_GT(Inked(first), 100) << "the scope's name and grid";
    EXPECT_EQ(Differences(first, second), 0) << "the same display on each";
}

TEST_F(PrintTest, PrintSetupTakesThePaperOfTheChoice)
{
    Script({{"Print Setup", [](HWND dialog) {
                 SendDlgItemMessage(dialog, 1137, CB_SETCURSEL, 1, 0); // A4
                 CheckRadioButton(dialog, 1066, 1067, 1067);           // landscape
                 SendMessage(dialog, WM_COMMAND, IDOK, 0);
             }}});
    GetPrinterSetup(Sheet.MainWnd);
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(Print.XmmPrintArea, 288) << "297 x 210 mm less the margins";
    EXPECT_EQ(Print.YmmPrintArea, 201);
    auto *mode = static_cast<DEVMODE *>(GlobalLock(Print.hPrintRecord));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->dmPaperSize, DMPAPER_A4);
    GlobalUnlock(Print.hPrintRecord);
    // The next print dialog starts from it: the scene fits one landscape page.
    EXPECT_EQ(PrintedPages(dir, PrintAll()), 1);
    EXPECT_EQ(Print.XmmPrintArea, 288);
}

TEST_F(PrintTest, PrintMessagesAndTheirIds)
{
    struct Case {
        int id;
        const char *text;
    } cases[] = {
        {230, "Cannot create a device context"},
        {9999, "Sorry, encountered unknown error code"},
        {9, "Sorry, encountered unknown error code"},
        {4010, "Not enough memory to subclass listbox"},
        {1120, "Cannot register message"},
        {2120, "Default printer has changed"},
    };
    for (const Case &c : cases) {
        int beeps = plat_beep_count();
        printError(Sheet.MainWnd, c.id, 0, 0);
        EXPECT_EQ(TakeBoxes(), std::vector<std::string>{std::string("Alert|") + c.text}) << c.id;
        EXPECT_EQ(plat_beep_count(), beeps + 1);
    }
    const std::pair<DWORD, int> ids[] = {{CDERR_DIALOGFAILURE, 9999},
                                         {CDERR_STRUCTSIZE, 1010},
                                         {0x000C, 1120},
                                         {PDERR_SETUPFAILURE, 2010},
                                         {PDERR_DEFAULTDIFFERENT, 2120},
                                         {FNERR_SUBCLASSFAILURE, 4010},
                                         {FNERR_BUFFERTOOSMALL, 4030},
                                         {CFERR_NOFONTS, 0}};
    for (auto [code, id] : ids)
        EXPECT_EQ(PrintDialogErrorId(code), id) << code;
}

TEST(DefaultPrinter, TheDeviceKeyOfWinIniGivesItsThreeParts)
{
    ScratchDir scratch("winini");
    const std::string &home = scratch.path();
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    struct Case {
        const char *value;
        bool known;
        const char *device, *driver, *port;
    } cases[] = {
        {"PDF Printer,pdf,FILE:", true, "PDF Printer", "pdf", "FILE:"},
        {"HP LaserJet III,  HPPCL5, LPT1: ", true, "HP LaserJet III", "HPPCL5", "LPT1:"},
        {"Laser,HPPCL LPT2:", true, "Laser", "HPPCL", "LPT2:"},
        {"Laser", false, "", "", ""},
        {"", false, "", "", ""},
        {"Laser,", false, "Laser", "", ""},
        {"Laser,HPPCL", false, "Laser", "HPPCL", ""},
        {"Laser,HPPCL,", false, "Laser", "HPPCL", ""},
    };
    for (const Case &c : cases) {
        WriteProfileString("windows", "device", c.value);
        char device[81], driver[81], port[81];
        EXPECT_EQ(GetTempPrinterInfo(device, driver, port), c.known) << c.value;
        if (!c.known) continue;
        EXPECT_STREQ(device, c.device) << c.value;
        EXPECT_STREQ(driver, c.driver) << c.value;
        EXPECT_STREQ(port, c.port) << c.value;
    }
    WriteProfileString("windows", "device", nullptr);
    char device[81], driver[81], port[81];
    EXPECT_FALSE(GetTempPrinterInfo(device, driver, port)) << "no key";
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(EditorTest, TheDefaultPrinterGivesTheSettingsAtStartUp)
{
    ASSERT_TRUE(Start());
    Pump();
    ASSERT_NE(Print.hPrintRecord, nullptr);
    auto *mode = static_cast<DEVMODE *>(GlobalLock(Print.hPrintRecord));
    EXPECT_STREQ(mode->dmDeviceName, "PDF Printer");
    GlobalUnlock(Print.hPrintRecord);
    EXPECT_EQ(Print.XmmPrintArea, 207) << "Letter paper's printable area";
    EXPECT_EQ(Print.YmmPrintArea, 270);
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    EXPECT_FALSE(Greyed(kPrintCircuit));
}

TEST_F(EditorTest, WithoutADefaultPrinterThePrintCommandsStayGrey)
{
    WriteProfileString("windows", "device", "");
    ASSERT_TRUE(Start());
    Pump();
    EXPECT_EQ(Print.hPrintRecord, nullptr);
    EXPECT_EQ(Print.XmmPrintArea, 215);
    EXPECT_EQ(Print.YmmPrintArea, 279);
    ASSERT_TRUE(PlaceDevice("AND", 100, 100));
    EXPECT_TRUE(Greyed(kPrintCircuit));
    EXPECT_TRUE(Greyed(4013));
}

// Black and white printing changes the colours of the printer's pages only:
// while the print dialog is up the screen is painted in the user's colours.
TEST_F(PrintTest, ThePrintDialogLeavesTheScreenInTheUsersColours)
{
    Drawing.DefinedColors[ciWire] = ccRed;
    Drawing.DefinedColors[ciCircuitBkgnd] = ccYellow;
    int16_t colours[kColorItems];
    std::memcpy(colours, Drawing.DefinedColors, sizeof colours);
    bool usersColours = false;
    Pixels screen;
    Script({{"Print", [&](HWND dlg) {
                 usersColours = std::memcmp(colours, Drawing.DefinedColors, sizeof colours) == 0;
                 Paint();
                 screen = ScreenPicture(100, 100);
                 SendMessage(dlg, WM_COMMAND, IDOK, 0);
             }}});
    PostMessage(App.MainhWnd, WM_COMMAND, 4012, 0); // Print Circuit
    Pump();
    EXPECT_TRUE(ScriptDone());
    EXPECT_TRUE(usersColours);
    ASSERT_GT(screen.width, 0);
    EXPECT_NE(screen.at(1, 1), 0xFFFFFFu) << "the yellow background on the screen, not white";
    EXPECT_EQ(std::memcmp(colours, Drawing.DefinedColors, sizeof colours), 0);
}

/* ---- The margin ------------------------------------------------------------ */

// A common-emitter stage whose supply stands at the top of the sheet, with
// wires that run on past the first page across and down: on every page the
// printed picture stays inside the printer's margin, and on the first the
// supply's name and value print just inside its top edge.
TEST_F(PrintTest, EveryPageKeepsItsMarginFreeOfInk)
{
    DisposeOfCircuit();
    ObjListNode *supply = Put("+V~", 150, 25);
    ObjListNode *load = Put("Resistor~", 150, 120, 90);
    ObjListNode *transistor = Put("NPN~", 150, 220);
    ObjListNode *ground = Put("Ground~", 150, 330);
    Wire(supply, 1, load, 1);
    Wire(load, 2, transistor, 1);
    Wire(transistor, 3, ground, 1);
    AddWire(nullptr, 0, nullptr, 0, {{10, 5}, {1200, 5}, {1200, 1200}, {10, 1200}, {10, 5}});
    int left, top, right, bottom;
    CircuitExtent(false, &left, &top, &right, &bottom);
    ASSERT_LE(top, 5) << "the circuit starts at the sheet's top";
    Script({PrintAll()});
    ASSERT_TRUE(PrintCircuit(Sheet.MainWnd, 0));
    std::vector<std::string> pdfs = Pdfs(dir);
    ASSERT_EQ(pdfs.size(), 1u);
    ASSERT_EQ(PdfPages(pdfs[0]), 4) << "2 x 2 pages";
    for (int page = 1; page <= 4; page++) {
        SCOPED_TRACE(page);
        Pixels p = PdfPage(pdfs[0], page);
        ASSERT_EQ(p.width, 1275);
        ASSERT_EQ(p.height, 1650);
        // The reader's rendering may spread the area's last pixel by one.
        RECT ink = InkBox(p);
        EXPECT_GE(ink.left, kMargin);
        EXPECT_GE(ink.top, kMargin);
        EXPECT_LE(ink.right, p.width - kMargin + 1);
        EXPECT_LE(ink.bottom, p.height - kMargin + 1);
        // The frame of wires reaches the page's printable edges it crosses.
        if (page == 1) {
            EXPECT_LT(ink.top, kMargin + 12) << "the top wire and the supply's texts";
            EXPECT_GE(ink.right, p.width - kMargin - 6) << "the top wire runs on";
        }
    }
    // The supply's texts: ink above the supply's symbol, below the margin.
    Pixels first = PdfPage(pdfs[0], 1);
    int texts = 0;
    for (int y = kMargin; y < kMargin + 36; y++)
        for (int x = kMargin + 150; x < kMargin + 300; x++)
            texts += first.at(x, y) != 0xFFFFFF;
    EXPECT_GT(texts, 20);
}

/* ---- The PDF writer ---------------------------------------------------------- */

namespace {

// What is done to the job's writer as the second page ends, the writer
// having made the first: the signal sent to it, and an action after.
int signalToWriter = 0;
std::function<void()> afterSignal;
int pagesEnded = 0;

void SignalTheWriterAtPageTwo(int signal, std::function<void()> after = nullptr)
{
    signalToWriter = signal;
    afterSignal = std::move(after);
    pagesEnded = 0;
    PlatFaults.pageRefusal = [](HDC) {
        if (++pagesEnded != 2) return 0;
        std::vector<pid_t> writers = UnwaitedChildren();
        EXPECT_EQ(writers.size(), 1u) << "the job's writer";
        for (pid_t writer : writers)
            kill(writer, signalToWriter);
        if (afterSignal) afterSignal();
        return 0;
    };
}

// Whether a thread of this process waits in poll now.
bool WaitsInPoll(pid_t thread)
{
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long call = -1;
    in >> call;
#ifdef SYS_poll
    if (call == SYS_poll) return true;
#endif
    return call == SYS_ppoll;
}

class PrintWriterTest : public PrintTest {
protected:
    void TearDown() override
    {
        for (pid_t left : UnwaitedChildren()) { // a writer a failed test left stopped
            kill(left, SIGKILL);
            waitpid(left, nullptr, 0);
        }
        PrintTest::TearDown();
    }
    // Prints the three pages of a wide circuit to a file that holds an
    // older PDF; false when the print failed.
    bool PrintOverAnOlderPdf()
    {
        CircuitEndingAt(2000, 100);
        WriteFileBytes(pdf, older);
        Script({PrintToFile(), NamePrintFile(pdf)});
        return PrintCircuit(Sheet.MainWnd, 0);
    }
    const std::string pdf = dir + "/older.pdf";
    const std::vector<uint8_t> older = std::vector<uint8_t>(4096, 'o');
};

} // namespace

// The writer stopped (as by a debugger or a suspended job), killed, or
// ending by a fault of its own as the second page goes to it: the print
// fails with a box that says what happened, the older PDF at the name stays
// as it was, and the writer is waited for. A stopped writer is ended once it
// has answered nothing for the bound (lowered here to a second), so that the
// editor does not wait on it for ever; a killed one is not told as memory
// that ran out.
TEST_F(PrintWriterTest, AWriterThatStopsOrEndsFailsThePrintWithItsReason)
{
    PlatFaults.writerSilenceMs = 1000;
    const struct {
        int signal;
        std::string alert;
    } cases[] = {
        {SIGSTOP, "Cannot print to\r" + pdf +
                      ":\rthe PDF writer answered nothing for 1 second and was ended"},
        {SIGKILL, "Cannot print to\r" + pdf + ":\rthe PDF writer was ended by signal 9 (Killed)"},
        {SIGTERM,
         "Cannot print to\r" + pdf + ":\rthe PDF writer was ended by signal 15 (Terminated)"},
        {SIGSEGV, "Not enough memory to print"}, // the drawing library's fault, short of memory
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        SignalTheWriterAtPageTwo(c.signal);
        {
            HangGuard guard("a print whose writer stopped or ended", 60);
            EXPECT_FALSE(PrintOverAnOlderPdf());
        }
        EXPECT_EQ(pagesEnded, 2);
        EXPECT_EQ(TakeBoxes(), ReplacedThen(pdf, c.alert));
        EXPECT_EQ(ReadFileBytes(pdf), older);
        EXPECT_TRUE(TemporaryFiles(dir).empty());
        EXPECT_TRUE(UnwaitedChildren().empty()) << "the writer is waited for";
        EXPECT_TRUE(IsWindowEnabled(GetAncestor(Sheet.MainWnd, GA_ROOT)));
        EXPECT_EQ(Print.hdlgAbort, nullptr);
    }
    // The next print finds a writer of its own.
    PlatFaults.pageRefusal = nullptr;
    EXPECT_TRUE(PrintOverAnOlderPdf());
    EXPECT_EQ(PdfPages(pdf), 3);
}

// SIGTERM while the editor waits on a stopped writer (the bound far off)
// ends the wait at once: the job stops without a box, the older PDF stays,
// and the main loop then ends the editor with the signal's exit code. The
// wait does not take the signal's interruption and wait on.
TEST_F(PrintWriterTest, ATerminationEndsTheWaitOnAStoppedWriter)
{
    PlatFaults.writerSilenceMs = 600000;
    std::thread signaller;
    SignalTheWriterAtPageTwo(SIGSTOP, [&signaller] {
        // Once the editor waits on the writer, the signal comes.
        signaller = std::thread([editor = pthread_self(), thread = (pid_t)syscall(SYS_gettid)] {
            while (!WaitsInPoll(thread))
                usleep(1000);
            pthread_kill(editor, SIGTERM);
        });
    });
    {
        HangGuard guard("the print whose writer stopped, after SIGTERM", 60);
        EXPECT_FALSE(PrintOverAnOlderPdf());
        signaller.join();
    }
    EXPECT_EQ(pagesEnded, 2);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{
                               "Save As|" + pdf + " already exists.\nDo you want to replace it?"});
    EXPECT_EQ(ReadFileBytes(pdf), older);
    EXPECT_TRUE(TemporaryFiles(dir).empty());
    EXPECT_TRUE(UnwaitedChildren().empty()) << "the writer is ended and waited for";
    EXPECT_EQ(EditorMessageLoop(), 128 + SIGTERM);
}

// Printing as a user who has reached the limit on processes (ulimit -u):
// no writer can be started, and the box says so rather than blaming memory;
// the older PDF stays.
TEST_F(PrintWriterTest, NoProcessForTheWriterIsNamedInTheBox)
{
    const std::string open = dir + "/open";
    fs::create_directory(open);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    const std::string limited = open + "/limited.pdf";
    WriteFileBytes(limited, older);
    ASSERT_EQ(chown(limited.c_str(), 4321, 4321), 0);
    CircuitEndingAt(600, 100);
    int status = RunAsUser(4321, 4321, 4321, [&] {
        rlimit one{1, 1};
        if (setrlimit(RLIMIT_NPROC, &one) != 0) return 2;
        Script({PrintToFile(), NamePrintFile(limited)});
        EXPECT_FALSE(PrintCircuit(Sheet.MainWnd, 0));
        EXPECT_EQ(TakeBoxes(), ReplacedThen(limited, "Cannot print to\r" + limited +
                                                         ":\rno process can be started for the "
                                                         "PDF writer: the limit on the user's "
                                                         "processes is reached"));
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    if (status < 0) GTEST_SKIP() << "only root may take another user";
    EXPECT_EQ(status, 0) << "the limited user's editor met failures (above)";
    EXPECT_EQ(ReadFileBytes(limited), older);
    EXPECT_TRUE(TemporaryFiles(open).empty());
}

/* ---- Where the pages go --------------------------------------------------------- */

// Printed with no file chosen, the PDF goes beside the circuit, not into the
// folder the editor was started in, and a note names it; the directory key
// of WIN.INI's PDF printer section puts it into that folder instead.
TEST_F(PrintTest, ThePdfGoesBesideTheCircuitAndANoteSaysWhere)
{
    const std::string folder = dir + "/circuits", pdfs = dir + "/pdfs";
    fs::create_directory(folder);
    fs::create_directory(pdfs);
    ASSERT_TRUE(SetReplyPath(&Files.FileName, (folder + "/amp.cir").c_str()));
    for (bool keyed : {false, true}) {
        SCOPED_TRACE(keyed ? "directory key" : "no key");
        ASSERT_TRUE(WriteProfileString("PDF Printer", "directory", keyed ? pdfs.c_str() : nullptr));
        const std::string pdf = (keyed ? pdfs : folder) + "/amp.cir.pdf";
        Script({PrintAll()});
        ASSERT_TRUE(PrintCircuit(Sheet.MainWnd, 0));
        EXPECT_EQ(TakeBoxes(), std::vector<std::string>{PrintedNote(pdf)});
        EXPECT_EQ(PdfPages(pdf), 2);
        EXPECT_TRUE(Pdfs(dir).empty()) << "nothing in the working folder";
    }
    ASSERT_TRUE(WriteProfileString("PDF Printer", "directory", nullptr));
}

// The print dialog offers Print to File as the last print left it: ticked
// after a print to a file (and the next OK asks for the file again), clear
// again once the user clears it.
TEST_F(PrintTest, PrintToFileIsOfferedAsTheLastPrintLeftIt)
{
    std::vector<UINT> offered;
    auto seen = [&offered](DialogStep then) {
        return DialogStep{"Print", [&offered, then](HWND dialog) {
                              offered.push_back(IsDlgButtonChecked(dialog, 1040));
                              then.act(dialog);
                          }};
    };
    const std::string chosen = dir + "/chosen.prt";
    Script({seen(PrintToFile()), NamePrintFile(chosen)});
    EXPECT_TRUE(PrintCircuit(Sheet.MainWnd, 0));
    Script({seen(PrintAll()), NamePrintFile(chosen)});
    EXPECT_TRUE(PrintCircuit(Sheet.MainWnd, 0));
    EXPECT_TRUE(ScriptDone()) << "OK on the offered tick asks for the file";
    Script({seen({"Print", [](HWND dialog) {
                      CheckDlgButton(dialog, 1040, 0);
                      SendMessage(dialog, WM_COMMAND, IDOK, 0);
                  }})});
    EXPECT_TRUE(PrintCircuit(Sheet.MainWnd, 0));
    Script({seen(Cancel("Print"))});
    EXPECT_FALSE(PrintCircuit(Sheet.MainWnd, 0));
    EXPECT_EQ(offered, (std::vector<UINT>{0, 1, 1, 0}));
    EXPECT_EQ(PdfPages(chosen), 2);
    EXPECT_EQ(PdfPages(dir + "/scene.cir.pdf"), 2);
}
