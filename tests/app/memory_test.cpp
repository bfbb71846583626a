// The editor under a memory limit: a copy whose picture cannot be had at
// full size, a plot of a long run painted, an Open whose read runs out, a
// start and the demonstration driver's screenshot that run out; and under a
// limit on file sizes, a save. Each case runs in a child process of its own
// whose address space (or file sizes) it limits; a failed allocation or
// write there must never end the editor by abort or by a signal.
#include "appfix.h"
#include "../platform/xserver.h"
#include "memlimit.h"

#include "../analog/plotfix.h"

#include "analog/netlist.h"
#include "app/app.h"
#include "bin/shot.h"
#include "bin/start.h"
#include "model/cirfile.h"
#include "model/fileio.h"
#include "model/ids.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "plat_faults.h"
#include "plot/plotwin.h"
#include "schematic/colors.h"
#include "schematic/copypaste.h"
#include "schematic/print.h"
#include "schematic/sellist.h"
#include "schematic/sheet.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kBin = std::string(PKG_BINARY_DIR) + "/bin";
const std::string kExamples = std::string(PKG_SOURCE_DIR) + "/examples/";
const char kNoMemory[] = "Not enough memory for this operation";

bool Shown(const std::string &text)
{
    for (const PlatMessageBoxRecord &b : plat_message_boxes())
        if (b.text.find(text) != std::string::npos) return true;
    return false;
}

std::string fileBytes(const std::string &path)
{
    std::stringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

template <typename Node> int count(Node *head)
{
    int n = 0;
    if (head)
        for (Node *x = head->next; x != head; x = x->next)
            n++;
    return n;
}

void command(int id)
{
    PostMessage(App.MainhWnd, WM_COMMAND, (WPARAM)id, 0);
    EditorMessageLoop();
}

// The parent's part of a case: the child ends by exit code 0, having
// passed every check of its own.
void expectChildPasses()
{
    ChildEnd end = RunLimitedChild();
    EXPECT_TRUE(end.exitedWith(0)) << end.describe();
}

} // namespace

// The editor started as the program starts, on a copy of an example.
class EditorMemory : public EditorTest {
protected:
    void StartOn(const char *example, const std::string &circuit)
    {
        ASSERT_TRUE(Start());
        Pump();
        fs::copy_file(kExamples + example, circuit);
        ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
    }
};

// counter7.cir and a device far off, all selected and copied with 40 MB to
// spare, where the picture of the selection needs 64 MB at full size: the
// copy lists take the selection and the picture is made smaller, or the
// memory message ends the copy; the editor goes on, and the circuit and its
// file stay as they were.
TEST_F(EditorMemory, ACopyWhosePictureCannotBeHadEndsTheCopyAndNotTheEditor)
{
    if (!InLimitedChild()) return expectChildPasses();
    const std::string circuit = dir + "/big.cir";
    ASSERT_NO_FATAL_FAILURE(StartOn("counter7.cir", circuit));
    // A device far off makes the selection's picture the largest bitmap
    // the window layer makes (16 million pixels).
    ASSERT_NE(PlaceDevice("AND", 3900, 3900), nullptr);
    command(cmdSelectAll);
    int devices = count(Circuit.ObjListHead), wires = count(Circuit.WireListHead);
    int16_t changes = Circuit.Changes;
    const std::string before = fileBytes(circuit);
    plat_clear_message_boxes();
    LimitMemory(40);
    command(cmdCopy);
    bool toldOfMemory = Shown(kNoMemory);
    int copied = count(Clipboard.copyObjectListHead);
    EXPECT_TRUE(copied == devices || (toldOfMemory && copied == 0)) << copied;
    if (!toldOfMemory) {
        ASSERT_TRUE(OpenClipboard(App.MainhWnd));
        EXPECT_NE(GetClipboardData(CF_DIB), nullptr);
        CloseClipboard();
    }
    EXPECT_EQ(count(Circuit.ObjListHead), devices);
    EXPECT_EQ(count(Circuit.WireListHead), wires);
    EXPECT_EQ(Circuit.Changes, changes);
    EXPECT_EQ(fileBytes(circuit), before);
    // The editor goes on: the next command works.
    command(cmdSelectAll);
    EXPECT_NE(Selection.selObjectList, nullptr);
}

namespace {

// Makes the allocations the editor asks for from now on fail where they need
// address space the process does not hold yet: of the little left, all but
// less than 136 KB is taken by blocks kept to the process's end. A read of
// 30,000 devices then cannot have the table of their places (240 KB, which
// the sanitizer's allocator maps of its own), nor the devices themselves
// (without it).
void failNewMemoryFromNow()
{
    LimitMemory(1);
    static std::vector<void *> kept(64);
    kept.clear();
    while (void *block = std::malloc(132 * 1024))
        kept.push_back(block);
}

// The window title of the circuit window, or "" without one.
std::string circuitTitle()
{
    char title[300] = "";
    if (Sheet.IsMainWnd) GetWindowText(Sheet.MainWnd, title, sizeof title);
    return title;
}

} // namespace

// An Open of a circuit too large for the memory left, with a changed circuit
// open: the read stops part way, and the circuit open before stays
// as it was (its devices, file name, title and change count), with the
// memory message and nothing of the file: no device read so far is shown,
// and no title of a new window.
TEST_F(EditorMemory, AnOpenThatRunsOutLeavesTheCircuitAsItWas)
{
    if (!InLimitedChild()) return expectChildPasses();
    ASSERT_TRUE(Start());
    Pump();
    // A circuit of 30,000 resistors.
    const std::string large = dir + "/large.cir";
    for (int i = 0; i < 30000; i++)
        ASSERT_NE(Place("Resistor~", 100 + i % 200 * 18, 100 + i / 200 * 25), nullptr);
    ASSERT_TRUE(SetReplyPath(&Files.FileName, large.c_str()));
    ASSERT_EQ(SaveHeaderCircuit(), "");
    // The circuit open before, changed.
    const std::string circuit = dir + "/counter.cir";
    fs::copy_file(kExamples + "counter.cir", circuit);
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
    ASSERT_NE(PlaceDevice("AND", 300, 300), nullptr);
    int devices = count(Circuit.ObjListHead), wires = count(Circuit.WireListHead);
    int32_t changes = Circuit.Changes;
    const std::string title = circuitTitle();
    ASSERT_NE(title.find("counter.cir"), std::string::npos) << title;
    plat_clear_message_boxes();
    // The memory message is answered as it comes: with the little memory
    // left the box itself may not be had.
    plat_answer_message_box("Not enough memory", IDOK);
    failNewMemoryFromNow();
    EXPECT_NE(LoadCircuitFile(App.MainhWnd, lcOpen, large.c_str()), "");
    std::string shown;
    for (const PlatMessageBoxRecord &b : plat_message_boxes())
        shown += b.caption + "|" + b.text + "\n";
    EXPECT_NE(shown.find("Not enough memory to read '" + large + "'"), std::string::npos) << shown;
    EXPECT_EQ(count(Circuit.ObjListHead), devices);
    EXPECT_EQ(count(Circuit.WireListHead), wires);
    EXPECT_EQ(Circuit.Changes, changes);
    EXPECT_STREQ(Files.FileName.path, circuit.c_str());
    EXPECT_EQ(circuitTitle(), title);
    EXPECT_EQ(FileHeader.DamagedFile.path[0], 0) << "Save saves the circuit under its name";
}

namespace {

// The results of a transient of n points of V(3), a sine of 1 kHz, and
// V(4), a ramp, beside a circuit (its path without the extension) whose
// netlist is as it is now: the netlist and the raw file in binary.
void writeLongTransient(const std::string &base, int n)
{
    std::ofstream(base + ".NET", std::ios::binary) << NetlistText();
    std::ofstream out(base + ".RAW", std::ios::binary);
    out << "Title: lowpass\r\nDate: Mon Dec 14 10:00:00  2026\r\n"
        << "Plotname: Transient Analysis\r\nFlags: real\r\nNo. Variables: 3\r\nNo. Points: " << n
        << "\r\nVariables:\r\n\t0\ttime\ttime\r\n\t1\tV(3)\tvoltage\r\n\t2\tV(4)\tvoltage\r\n"
        << "Binary:\r\n";
    for (int k = 0; k < n; k++) {
        double t = 5e-3 * k / (n - 1);
        double point[3] = {t, std::sin(2 * M_PI * 1000 * t), t * 100};
        out.write(reinterpret_cast<const char *>(point), sizeof point);
    }
}

} // namespace

// lowpass.cir with the results of a transient of 500,000 points (12 MB of
// values) beside it, opened with 22 MB to spare: its transient window is
// painted with the input and the output, as the drawing keeps no copy of the
// vectors (four copies of a trace's points would take 16 MB).
TEST_F(EditorMemory, ALongRunIsDrawnWithoutCopiesOfItsPoints)
{
    if (!InLimitedChild()) return expectChildPasses();
    const std::string circuit = dir + "/LOWPASS.CIR";
    ASSERT_NO_FATAL_FAILURE(StartOn("lowpass.cir", circuit));
    writeLongTransient(dir + "/LOWPASS", 500000);
    plat_clear_message_boxes();
    LimitMemory(22);
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
    Pump();
    EXPECT_TRUE(plat_message_boxes().empty()) << plat_message_boxes()[0].text;
    const PlotWindow *shown = nullptr;
    for (const PlotWindow &w : Plots.WindowList)
        if (w.window && w.traces) shown = &w;
    ASSERT_NE(shown, nullptr);
    // Each trace's colour lies on the plot.
    RECT area;
    GetClientRect(shown->window, &area);
    POINT corners[2] = {{area.left, area.top}, {area.right, area.bottom}};
    ClientToScreen(shown->window, &corners[0]);
    ClientToScreen(shown->window, &corners[1]);
    for (const TraceNode *t = shown->traces; t; t = t->next) {
        COLORREF colour = RGBColor(t->color);
        int pixels = 0;
        for (int y = corners[0].y; y < corners[1].y; y++)
            for (int x = corners[0].x; x < corners[1].x; x++)
                pixels += plat_screen_color(x, y) == colour;
        EXPECT_GT(pixels, 100) << t->name;
    }
}

// One page printed while memory runs short as it goes into the print file
// (4 MB to spare once the page is taken; its pixels alone take 8 MB): the
// Alert says memory ran out, not disk space, and no print file is left.
TEST_F(EditorMemory, APrintedPageThatRunsOutOfMemorySaysSo)
{
    if (!InLimitedChild()) return expectChildPasses();
    ASSERT_NO_FATAL_FAILURE(StartOn("counter.cir", dir + "/counter.cir"));
    bool printed = false;
    plat_set_modal_hook([&printed](HWND dialog) {
        char caption[32] = "";
        GetWindowText(dialog, caption, sizeof caption);
        if (printed || std::string(caption) != "Print") return;
        printed = true;
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    PlatFaults.pageRefusal = [](HDC) {
        LimitMemory(4);
        return 0; // the page is taken
    };
    plat_clear_message_boxes();
    EXPECT_FALSE(PrintCircuit(Sheet.MainWnd, 0));
    plat_set_modal_hook(nullptr);
    EXPECT_TRUE(printed);
    ASSERT_EQ(plat_message_boxes().size(), 1u);
    EXPECT_EQ(plat_message_boxes()[0].text, "Not enough memory to print");
    for (const auto &e : fs::directory_iterator(dir))
        EXPECT_NE(e.path().extension(), ".pdf") << e.path();
    EXPECT_TRUE(TemporaryFiles(dir).empty());
}

namespace {

// The editor programs' start, as schemtrx starts, in a working folder of
// their own files, headless; standard error goes to a file while it runs.
class StartMemory : public ::testing::Test {
protected:
    // The working folder and the variables set below as the test found them,
    // put back when the fixture goes.
    PlaceGuard place{{"XDG_CONFIG_HOME", PLAT_HEADLESS_ENV}};
    void SetUp() override
    {
        for (const char *file : {"DEVICE.LIB", "USER.LIB", "SCHEMTRX.DAT"})
            fs::copy_file(kBin + "/" + file, dir + "/" + file);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        setenv(PLAT_HEADLESS_ENV, "1", 1);
    }
    // What act writes on standard error.
    std::string StandardErrorOf(const std::function<void()> &act)
    {
        std::fflush(stderr);
        int saved = dup(2);
        int errors = open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(errors, 0);
        dup2(errors, 2);
        act();
        std::fflush(stderr);
        dup2(saved, 2);
        close(errors);
        return fileBytes(dir + "/stderr.txt");
    }
    // Starts the editor as schemtrx does with the megabytes to spare: it
    // does not start and says so in one line on standard error.
    void ExpectTheStartSaysItRanOut(int megabytes)
    {
        bool started = true;
        std::string said = StandardErrorOf([&] {
            LimitMemory(megabytes);
            started = StartEditorProgram("schemtrx", kBin.c_str());
        });
        EXPECT_FALSE(started);
        EXPECT_EQ(said, "schemtrx: not enough memory to start\n");
    }
    ScratchDir scratch{"app_" + RunningTestName()};
    std::string dir = scratch.path();
};

} // namespace

// The same start on a display with 4 MB to spare: the display libraries are
// not started without room (one of them read through a null pointer when
// an allocation failed while it started, another ended the process from
// its graphics driver), and the start ends with the same one line.
TEST_F(StartMemory, AStartOnADisplayThatRunsOutSaysSoInOneLine)
{
    if (!InLimitedChild()) {
        if (!XServer::installed()) GTEST_SKIP() << "no virtual X server";
        XServer x;
        ASSERT_TRUE(x.start()) << x.failure;
        ChildEnd end = RunLimitedChild({"DISPLAY=" + x.display, "WAYLAND_DISPLAY"});
        EXPECT_TRUE(end.exitedWith(0)) << end.describe();
        return;
    }
    unsetenv(PLAT_HEADLESS_ENV);
    ExpectTheStartSaysItRanOut(4);
}

// A start with 2 MB to spare (the screen alone takes 3 MB) ends the start
// with one line on standard error, and the program with exit code 1, not
// by abort.
TEST_F(StartMemory, AStartThatRunsOutSaysSoInOneLine)
{
    if (!InLimitedChild()) return expectChildPasses();
    ExpectTheStartSaysItRanOut(2);
}

// The demonstration driver's headless screenshot with 1 MB of address space
// to spare and every free block of the heap taken (the screen's pixels alone
// take 3 MB, which no allocator can then find): one line on standard error
// and a failure, not an abort, and no file.
TEST_F(StartMemory, AScreenshotThatRunsOutSaysSoInOneLine)
{
    if (!InLimitedChild()) return expectChildPasses();
    ASSERT_TRUE(StartEditorProgram("schemtrx_demo", kBin.c_str()));
    plat_run_until_idle();
    bool written = true;
    std::string said = StandardErrorOf([&] {
        failNewMemoryFromNow();
        written = WriteEditorScreenshot("schemtrx_demo", "s.png");
    });
    EXPECT_FALSE(written);
    EXPECT_EQ(said, "schemtrx_demo: not enough memory to write s.png\n");
    EXPECT_FALSE(fs::exists(dir + "/s.png"));
}

namespace {

// The megabytes to spare of the print sweep, every third one from the
// least to the most: under the address sanitizer 4 to 8 leave no room for
// the page's bitmap, 10 to 16 none for the drawing library's page, 17 to 24
// too little for the library to survive, and from 25 on the print is made.
constexpr int kPrintSpareLeast = 4, kPrintSpareMost = 28, kPrintSpareStep = 3;

// Answers the print dialog with Print to File and the print file's dialog
// with path, each time it comes.
void answerPrintToFile(const std::string &path)
{
    plat_set_modal_hook([path](HWND dialog) {
        char caption[40] = "";
        GetWindowText(dialog, caption, sizeof caption);
        if (std::string(caption) == "Print") {
            CheckDlgButton(dialog, 1040, 1);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        } else if (std::string(caption) == "Open Print File") {
            SetDlgItemText(dialog, 1152, path.c_str());
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        }
    });
}

} // namespace

// Print to File of counter.cir, changed and not saved, in the editor started
// as schemtrx starts, with the address space limited to each megabyte to
// spare from too little for the page to enough for the print: each print
// either writes the file or says "Not enough memory to print" and writes
// nothing (also where the page bitmap cannot be had, or the document cannot
// be finished), and the editor goes on with the circuit and its change;
// saved at the end, the change is in the file.
TEST_F(StartMemory, PrintingShortOfMemoryNeverEndsTheEditor)
{
    if (!InLimitedChild()) return expectChildPasses();
    ASSERT_TRUE(StartEditorProgram("schemtrx", kBin.c_str()));
    EditorMessageLoop();
    const std::string circuit = dir + "/counter.cir", pdf = dir + "/counter.prt";
    fs::copy_file(kExamples + "counter.cir", circuit);
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
    ASSERT_NE(PlaceDevice("Resistor~", 300, 300), nullptr);
    const int devices = count(Circuit.ObjListHead), wires = count(Circuit.WireListHead);
    const int32_t changes = Circuit.Changes;
    const std::string before = fileBytes(circuit);
    answerPrintToFile(pdf);
    rlimit unlimited{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &unlimited), 0);
    int refused = 0, printed = 0;
    for (int spare = kPrintSpareLeast; spare <= kPrintSpareMost; spare += kPrintSpareStep) {
        SCOPED_TRACE(std::to_string(spare) + " MB to spare");
        fs::remove(pdf);
        plat_clear_message_boxes();
        plat_answer_message_box("Not enough memory", IDOK);
        LimitMemory(spare);
        Stroke('P', true);
        ASSERT_EQ(setrlimit(RLIMIT_AS, &unlimited), 0);
        std::vector<std::string> shown;
        for (const PlatMessageBoxRecord &b : plat_message_boxes())
            shown.push_back(b.text);
        if (fs::exists(pdf)) {
            printed++;
            EXPECT_TRUE(shown.empty()) << shown[0];
        } else {
            refused++;
            EXPECT_EQ(shown, std::vector<std::string>{"Not enough memory to print"});
        }
        EXPECT_TRUE(TemporaryFiles(dir).empty());
        EXPECT_EQ(count(Circuit.ObjListHead), devices);
        EXPECT_EQ(count(Circuit.WireListHead), wires);
        EXPECT_EQ(Circuit.Changes, changes);
        EXPECT_TRUE(IsWindowEnabled(App.MainhWnd));
    }
    plat_set_modal_hook(nullptr);
    // The sweep crosses from prints refused to prints made.
    EXPECT_GT(refused, 0);
    EXPECT_GT(printed, 0);
    EXPECT_EQ(fileBytes(circuit), before);
    Stroke('S', true);
    EXPECT_EQ(Circuit.Changes, 0);
    EXPECT_NE(fileBytes(circuit), before);
}

// The demonstration driver's headless screenshot past the limit on file
// sizes (1 KiB): the line on standard error names the file and the system's
// reason, and no file is left.
TEST_F(StartMemory, AScreenshotPastTheFileSizeLimitSaysWhy)
{
    if (!InLimitedChild()) return expectChildPasses();
    ASSERT_TRUE(StartEditorProgram("schemtrx_demo", kBin.c_str()));
    plat_run_until_idle();
    bool written = true;
    std::string said = StandardErrorOf([&] {
        FileSizeLimit limit(1024);
        written = WriteEditorScreenshot("schemtrx_demo", "s.png");
    });
    EXPECT_FALSE(written);
    EXPECT_EQ(said, "schemtrx_demo: cannot write s.png: File too large\n");
    EXPECT_FALSE(fs::exists(dir + "/s.png"));
    EXPECT_TRUE(TemporaryFiles(dir).empty());
}

// A save past the limit on file sizes (1 KiB, as `ulimit -f 1`) in the
// editor started as schemtrx starts, with the signal such a write raises at
// its default: the signal does not end the editor; the save fails, with the
// box that names the file and what happened, and the editor goes on with
// the circuit and its changes; with the limit lifted the same save goes
// through.
TEST_F(StartMemory, ASavePastTheFileSizeLimitFailsAndTheEditorGoesOn)
{
    if (!InLimitedChild()) return expectChildPasses();
    std::signal(SIGXFSZ, SIG_DFL);
    plat_catch_signals();
    ASSERT_TRUE(StartEditorProgram("schemtrx", kBin.c_str()));
    EditorMessageLoop();
    const std::string circuit = dir + "/counter.cir";
    fs::copy_file(kExamples + "counter.cir", circuit);
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
    ASSERT_NE(PlaceDevice("Resistor~", 300, 300), nullptr);
    const std::string before = fileBytes(circuit);
    plat_clear_message_boxes();
    rlimit old{}, small{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    small = old;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Stroke('S', true);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    EXPECT_TRUE(Shown("File too large\r'" + circuit + "'\rwas not saved."));
    EXPECT_EQ(fileBytes(circuit), before);
    EXPECT_NE(Circuit.Changes, 0);
    Stroke('S', true);
    EXPECT_EQ(Circuit.Changes, 0);
    EXPECT_NE(fileBytes(circuit), before);
    plat_shutdown();
    EXPECT_EQ(plat_exit_code(0), 0);
}
