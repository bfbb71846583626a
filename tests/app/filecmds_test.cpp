// File commands on damaged and special files, driven through the started
// editor by keys and posted commands: Open, Save, Merge and closing; saves
// that fail, files that are pipes or read-only, links planted at saves'
// names, two editors saving one circuit, paths too long to keep, files of
// other users and folders the user may not write.
#include "appfix.h"
#include "hangguard.h"

#include "analog/modeldlg.h"
#include "analog/simrun.h"
#include "app/app.h"
#include "app/settings.h"
#include "digital/wave.h"
#include "model/cirfile.h"
#include "model/fileio.h"
#include "model/macrolib.h"
#include "model/ids.h"
#include "model/message.h"
#include "model/shared.h"
#include "plat.h"
#include "planter.h"
#include "schematic/colors.h"
#include "schematic/sheet.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kMerge = 4005;

const std::vector<PlatMessageBoxRecord> &boxes()
{
    return plat_message_boxes();
}

bool Shown(const std::string &text)
{
    for (const PlatMessageBoxRecord &b : boxes())
        if (b.text.find(text) != std::string::npos) return true;
    return false;
}

// Answers the file dialogs the way a user would: a dialog whose caption
// holds the word gets the name typed and Enter; any other is left, and ends
// as cancelled. Counts the file dialogs met.
struct FileDialogs {
    int met = 0;
    HWND last = nullptr;
    FileDialogs(const std::string &word, const std::string &name)
    {
        plat_set_modal_hook([this, word, name](HWND waiting) {
            std::string caption = Caption(waiting);
            if (caption.find(" File") == std::string::npos || waiting == last)
                return; // a message box, or a dialog answered already
            last = waiting;
            met++;
            if (name.empty() || caption.find(word) == std::string::npos) return;
            SetDlgItemText(waiting, 1152, name.c_str());
            SetFocus(GetDlgItem(waiting, 1152));
            plat_input_key_stroke(VK_RETURN, '\r', FALSE, FALSE, FALSE);
        });
    }
    ~FileDialogs() { plat_set_modal_hook(nullptr); }
};

// Makes folders inside base, one within the other, until the path of the
// last is length characters long; that path.
std::string DeepFolder(std::string base, size_t length)
{
    while (base.size() < length) {
        size_t part = std::min<size_t>(60, length - base.size() - 1);
        if (part == 0) part = 1;
        base.append(1, '/').append(part, 'd');
        EXPECT_EQ(mkdir(base.c_str(), 0755), 0) << base;
    }
    return base;
}

// Runs act while the file system refuses to grow any file past 1 KiB.
void UnderAFileSizeLimit(const std::function<void()> &act)
{
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    act();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}

const std::string kLowpass = std::string(PKG_SOURCE_DIR) + "/examples/lowpass.cir";
const std::string kCounter = std::string(PKG_SOURCE_DIR) + "/examples/counter.cir";

class FileCommands : public StartedEditor {
protected:
    // A circuit of two devices saved under name, Ctrl+S with a name given.
    std::vector<uint8_t> SaveTwoDevices(const std::string &name)
    {
        PlaceDevice("AND", 100, 100);
        PlaceDevice("OR", 200, 100);
        SetReplyPath(&Files.FileName, name.c_str());
        Stroke('S', true);
        EXPECT_EQ(Circuit.Changes, 0);
        return ReadFileBytes(name);
    }
    // Ctrl+S on a changed circuit whose file the save may not replace: one
    // box of the caption and text, answered No, keeps the file and the
    // changes; Yes (the box's text holds answer) and the name other saves
    // there, and file stays as it was.
    void RefusedThenSavedElsewhere(const char *answer, const std::string &caption,
                                   const std::string &text, const std::string &file,
                                   const std::string &other)
    {
        const std::vector<uint8_t> before = ReadFileBytes(file);
        plat_clear_message_boxes();
        plat_answer_message_box(answer, IDNO);
        Stroke('S', true);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].caption, caption);
        EXPECT_EQ(boxes()[0].text, text);
        EXPECT_EQ(ReadFileBytes(file), before);
        EXPECT_NE(Circuit.Changes, 0);
        plat_answer_message_box(answer, IDYES);
        {
            FileDialogs dialogs("Save", other);
            Stroke('S', true);
            EXPECT_EQ(dialogs.met, 1);
        }
        EXPECT_EQ(Circuit.Changes, 0);
        EXPECT_STREQ(Files.FileName.path, other.c_str());
        EXPECT_EQ(ReadFileBytes(file), before);
    }
    void OpenByKeys(const std::string &name)
    {
        FileDialogs dialogs("Open", name);
        Stroke('O', true);
        EXPECT_EQ(dialogs.met, 1);
    }
};

} // namespace

// Open when the circuit window cannot be made (its class is gone): nothing
// is shown of the file, and the wait cursor of its read does not stay.
TEST_F(FileCommands, AnOpenWithoutACircuitWindowPutsTheCursorBack)
{
    const std::string path = dir + "/lowpass.cir";
    WriteFileBytes(path, ReadFileBytes(kLowpass));
    SendMessage(App.MainhWnd, WM_COMMAND, cmdClose, 0);
    ASSERT_FALSE(Sheet.IsMainWnd);
    ASSERT_TRUE(UnregisterClass("SchemtrxEdit", App.hInst));
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    OpenByKeys(path);
    EXPECT_FALSE(Sheet.IsMainWnd);
    EXPECT_NE(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
}

TEST_F(FileCommands, SaveAfterAFailedOpenAsksForAName)
{
    const std::string path = dir + "/damaged.cir";
    std::vector<uint8_t> bytes = SaveTwoDevices(path);
    bytes.resize(bytes.size() - 100); // the trailer cut short
    WriteFileBytes(path, bytes);
    plat_clear_message_boxes();
    OpenByKeys(path);
    EXPECT_TRUE(Shown("'" + path +
                      "' could not be read whole:\rInvalid circuit file\r\rWhat could "
                      "be read is shown: 2 device(s)"));
    EXPECT_STREQ(Files.FileName.path, path.c_str()) << "the file keeps its name on the title";

    // Save asks for a name rather than writing what was read over the file.
    PlaceDevice("AND", 300, 100);
    {
        FileDialogs dialogs("Save", "");
        Stroke('S', true);
        EXPECT_EQ(dialogs.met, 1) << "Save acts as Save As";
    }
    EXPECT_EQ(ReadFileBytes(path), bytes);
    EXPECT_NE(Circuit.Changes, 0);

    // Closing asks to save; Yes asks for the name, and cancelling it keeps
    // the program running and the file as it was.
    plat_answer_message_box("Save changes", IDYES);
    {
        FileDialogs dialogs("Save", "");
        PostMessage(App.MainhWnd, WM_CLOSE, 0, 0);
        Pump();
        EXPECT_EQ(dialogs.met, 1);
    }
    ASSERT_TRUE(IsWindow(App.MainhWnd));
    EXPECT_EQ(ReadFileBytes(path), bytes);

    // Choosing the same name in the dialog, and replacing the file, is the
    // user's choice.
    plat_answer_message_box("Do you want to replace it?", IDYES);
    {
        FileDialogs dialogs("Save", path);
        Stroke('S', true);
        EXPECT_EQ(dialogs.met, 1);
    }
    EXPECT_NE(ReadFileBytes(path), bytes);
    EXPECT_EQ(Circuit.Changes, 0);
    EXPECT_FALSE(SaveNeedsName());
}

// Short, cut or foreign files (empty, cut to 20 bytes or further on, a text
// file, one written with a byte-order mark or CR LF line ends): Open and
// Merge each show one box that says what is wrong, and names the file; a
// file that holds no circuit to read leaves the present one as it was.
TEST_F(FileCommands, ShortOrForeignFilesGiveOneBoxSayingWhatIsWrong)
{
    const std::string good = dir + "/good.cir", bad = dir + "/bad.cir";
    const std::vector<uint8_t> bytes = SaveTwoDevices(good);
    const std::string text = "This is a text file.\r\nIt holds no circuit at all.\r\n";
    const std::string named = "'" + bad + "' could not be read whole:\r";
    const std::string cutShort =
        named + "The file ends before the circuit does:\rit may have been cut short.";
    const std::string invalid = named + "Invalid circuit file";
    const std::string kept = "\r\rWhat could be read is shown: 0 device(s)";
    std::vector<uint8_t> withBom{0xEF, 0xBB, 0xBF};
    withBom.insert(withBom.end(), bytes.begin(), bytes.end());
    std::vector<uint8_t> withCrLf;
    for (uint8_t b : bytes) {
        if (b == '\n') withCrLf.push_back('\r');
        withCrLf.push_back(b);
    }
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        std::string shown;  // the box's text (Open: its beginning)
        std::string merged; // Merge's box, when it differs
        bool kept;          // the present circuit stays on Open
    } cases[] = {
        {"empty", {}, "'" + bad + "' is empty: it holds no circuit.", "", true},
        {"cut to 20 bytes",
         {bytes.begin(), bytes.begin() + 20},
         "'" + bad + "' is too short to be a circuit file:\rit may have been cut short.",
         "",
         true},
        {"text", {text.begin(), text.end()}, "'" + bad + "' is not a circuit file.", "", true},
        {"cut in the first device",
         {bytes.begin(), bytes.begin() + 213 + 100},
         cutShort + kept,
         cutShort,
         false},
        {"a byte-order mark", withBom, invalid + kept, invalid, false},
        {"CR LF line ends", withCrLf, invalid + kept, invalid, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(bad, c.bytes);
        OpenByKeys(good);
        plat_clear_message_boxes();
        OpenByKeys(bad);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text.rfind(c.shown, 0), 0u) << boxes()[0].text;
        if (c.kept) {
            EXPECT_EQ(CountDevices(0), 2) << "the present circuit stays";
            EXPECT_STREQ(Files.FileName.path, good.c_str());
        }
        OpenByKeys(good);
        plat_clear_message_boxes();
        {
            FileDialogs dialogs("Open", bad); // Merge's dialog is the Open one
            PostMessage(App.MainhWnd, WM_COMMAND, kMerge, 0);
            Pump();
            EXPECT_EQ(dialogs.met, 1);
        }
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text, c.kept ? c.shown : c.merged);
        EXPECT_EQ(CountDevices(0), 2) << "a failed merge keeps the circuit as it was";
    }
}

// Display settings damaged in the header (bytes 32 and 33 hold the upper
// half of the flags): the circuit opens with the present settings, no empty
// Waveforms window opens, and one box says so.
TEST_F(FileCommands, DamagedDisplaySettingsAreNotUsed)
{
    const std::string path = dir + "/flags.cir";
    std::vector<uint8_t> bytes = SaveTwoDevices(path);
    bytes[32] = bytes[33] = 0xFF;
    WriteFileBytes(path, bytes);
    const BOOL toolBar = Settings.fToolBar, grid = Settings.Grid;
    plat_clear_message_boxes();
    OpenByKeys(path);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "The display settings saved in '" + path +
                                   "' are damaged:\rthe circuit is shown with the present "
                                   "settings.");
    EXPECT_EQ(CountDevices(0), 2);
    EXPECT_FALSE(Settings.Waves);
    EXPECT_FALSE(Wave.WaveWindow && IsWindowVisible(Wave.WaveWindow)) << "no Waveforms window";
    EXPECT_EQ(Settings.fToolBar, toolBar);
    EXPECT_EQ(Settings.Grid, grid);
}

// Save As and Export with a name typed bare ("mydig", "mypic"): the file
// gets the extension of the dialog's type, so Open (*.cir) lists it.
TEST_F(FileCommands, ANameTypedWithoutAnExtensionGetsTheTypes)
{
    PlaceDevice("AND", 100, 100);
    {
        FileDialogs dialogs("Save", "mydig");
        PostMessage(App.MainhWnd, WM_COMMAND, cmdSaveAs, 0);
        Pump();
        EXPECT_EQ(dialogs.met, 1);
    }
    EXPECT_STREQ(Files.FileName.path, (dir + "/mydig.cir").c_str());
    EXPECT_FALSE(ReadFileBytes(dir + "/mydig.cir").empty());
    EXPECT_NE(access((dir + "/mydig").c_str(), F_OK), 0);
    {
        FileDialogs dialogs("Bitmap", "mypic");
        PostMessage(App.MainhWnd, WM_COMMAND, cmdExportCircuit, 0);
        Pump();
        EXPECT_EQ(dialogs.met, 1);
    }
    EXPECT_EQ(ReadFileBytes(dir + "/mypic.bmp").size() > 2, true);
    EXPECT_NE(access((dir + "/mypic").c_str(), F_OK), 0);

    // Open takes the bare name too, as the file of its type.
    PlaceDevice("OR", 200, 100);
    Stroke('S', true);
    PostMessage(App.MainhWnd, WM_COMMAND, cmdClose, 0);
    Pump();
    OpenByKeys("mydig");
    EXPECT_STREQ(Files.FileName.path, (dir + "/mydig.cir").c_str());
    int devices = 0;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        devices++;
    EXPECT_EQ(devices, 2);
}

TEST_F(FileCommands, OpeningAPipeIsRefused)
{
    const std::string pipe = dir + "/pipe.cir";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    plat_clear_message_boxes();
    // The pipe is refused at once, not waited on.
    OpenByKeys(pipe);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back().caption, "Load Error");
    EXPECT_EQ(boxes().back().text, "Not a regular file");
    EXPECT_STRNE(Files.FileName.path, pipe.c_str());
}

TEST_F(FileCommands, SaveThroughALinkToAPipeChangesNothing)
{
    PlaceDevice("AND", 100, 100);
    const std::string fifo = dir + "/fifo", link = dir + "/link.cir";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(symlink(fifo.c_str(), link.c_str()), 0);
    SetReplyPath(&Files.FileName, link.c_str());
    plat_clear_message_boxes();
    // The save is refused, and no regular file takes the fifo's place.
    Stroke('S', true);
    EXPECT_TRUE(Shown("Not a regular file"));
    struct stat st;
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_NE(Circuit.Changes, 0);
}

TEST_F(FileCommands, AFailedMergeKeepsTheChangesToAskAbout)
{
    const std::string path = dir + "/part.cir";
    std::vector<uint8_t> bytes = SaveTwoDevices(path);
    bytes.resize(300); // cut inside the first device
    WriteFileBytes(path, bytes);
    for (int i = 0; i < 5; i++)
        PlaceDevice("AND", 100 + 40 * i, 300);
    const int changes = Circuit.Changes;
    ASSERT_GE(changes, 5);
    {
        FileDialogs dialogs("Open", path);
        PostMessage(App.MainhWnd, WM_COMMAND, kMerge, 0);
        Pump();
        EXPECT_EQ(dialogs.met, 1);
    }
    // The changes stay counted, so closing asks about them.
    EXPECT_EQ(Circuit.Changes, changes);
    plat_clear_message_boxes();
    plat_answer_message_box("Save changes", IDCANCEL);
    PostMessage(App.MainhWnd, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_TRUE(Shown("Save changes to the circuit"));
    EXPECT_TRUE(IsWindow(App.MainhWnd));
}

// File > Open (Ctrl+O) in a deep folder: the directory line of the dialog
// stays clear of the OK button and shows the folder's end after "...",
// whole within its own width. A folder named in UTF-8 is shown in the
// Western set, its characters one byte each.
TEST_F(StartedEditor, OpenDialogKeepsItsDirectoryLineClearOfTheButtons)
{
    // Twenty of "\u0152", two bytes each in UTF-8, the byte 0x8C of the
    // Western set.
    std::string wide;
    for (int i = 0; i < 20; i++)
        wide += "\u0152";
    struct Case {
        std::string outer, inner;
    } cases[] = {
        {"a_folder_with_a_rather_long_name", "and_another_one_inside"},
        {wide, "inside"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.inner);
        const std::string outer = dir + "/" + c.outer, deep = outer + "/" + c.inner;
        ASSERT_EQ(mkdir(outer.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
        ASSERT_EQ(chdir(deep.c_str()), 0);
        bool shown = false;
        std::string line;
        RECT text{}, ok{};
        int width = 0;
        plat_set_modal_hook([&](HWND dlg) {
            if (shown) return;
            shown = true;
            HWND dirLine = GetDlgItem(dlg, 1088);
            char buf[512] = {};
            GetWindowText(dirLine, buf, sizeof buf);
            line = buf;
            GetWindowRect(dirLine, &text);
            GetWindowRect(GetDlgItem(dlg, IDOK), &ok);
            HDC dc = GetDC(dirLine);
            HFONT old = (HFONT)SelectObject(dc, (HFONT)SendMessage(dirLine, WM_GETFONT, 0, 0));
            width = LOWORD(GetTextExtent(dc, buf, (int)line.size()));
            SelectObject(dc, old);
            ReleaseDC(dirLine, dc);
            plat_input_key_stroke(VK_ESCAPE, 0, FALSE, FALSE, FALSE);
        });
        Stroke('O', true);
        plat_set_modal_hook(nullptr);
        ASSERT_TRUE(shown);
        RECT both;
        EXPECT_FALSE(IntersectRect(&both, &text, &ok)) << "the directory line runs under OK";
        EXPECT_LE(width, text.right - text.left) << line;
        ASSERT_GT(line.size(), 3u);
        EXPECT_EQ(line.substr(0, 3), "...") << line;
        EXPECT_EQ(line.find_first_of("\xC5\x92"), std::string::npos) << "UTF-8 shown: " << line;
        if (c.outer == wide) EXPECT_NE(line.find("\x8C\x8C/inside"), std::string::npos) << line;
        EXPECT_EQ(line.substr(line.size() - 6), c.inner.substr(c.inner.size() - 6)) << line;
    }
}

// Files that open with devices left out, or with bytes their version field
// says are not there: the circuit shown is less than the file, so Save asks
// for a name and the file stays as it was.
TEST_F(FileCommands, DamagedFilesThatOpenInPartAreNotSavedOver)
{
    struct Case {
        const char *what, *example;
        size_t at;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"version 2.0", "lowpass.cir", 0, {0x00, 0x00, 0x00, 0x40}},
        {"version 1.0", "lowpass.cir", 0, {0x00, 0x00, 0x80, 0x3F}},
        // 3.4: the records read as they are, the trailer is left over.
        {"version 3.4", "lowpass.cir", 0, {0x9A, 0x99, 0x59, 0x40}},
        {"a device not in the library", "counter.cir", 0, {'4'}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir + "/damaged.cir";
        std::vector<uint8_t> bytes =
            ReadFileBytes(std::string(PKG_SOURCE_DIR) + "/examples/" + c.example);
        size_t at = c.at;
        if (c.bytes.size() == 1) {
            // "Pulser" becomes "P4lser".
            const std::string name = "Pulser";
            auto found = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
            ASSERT_NE(found, bytes.end());
            at = (size_t)(found - bytes.begin()) + 1;
        }
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + (long)at);
        WriteFileBytes(path, bytes);
        plat_clear_message_boxes();
        plat_answer_message_box("Save changes", IDNO);
        OpenByKeys(path);
        EXPECT_TRUE(Shown("Save asks for a file name.")) << "the user is told why";
        EXPECT_TRUE(SaveNeedsName());
        // Save asks for a name rather than writing what was left over the
        // file.
        {
            FileDialogs dialogs("Save", "");
            Stroke('S', true);
            EXPECT_EQ(dialogs.met, 1) << "Save acts as Save As";
        }
        EXPECT_EQ(ReadFileBytes(path), bytes);
    }
}

// A circuit whose path is 255 characters long, the longest a name can be:
// a save that fails leaves the file as it was (its temporary file's name is
// never the file's own).
TEST_F(FileCommands, AFailedSaveKeepsAFileWithTheLongestPath)
{
    const std::string name = "/long.cir";
    const std::string path = DeepFolder(dir, 255 - name.size()) + name;
    ASSERT_EQ(path.size(), 255u);
    const std::vector<uint8_t> bytes =
        ReadFileBytes(std::string(PKG_SOURCE_DIR) + "/examples/lowpass.cir");
    WriteFileBytes(path, bytes);
    OpenByKeys(path);
    ASSERT_STREQ(Files.FileName.path, path.c_str());
    PlaceDevice("AND", 300, 300);
    plat_clear_message_boxes();
    UnderAFileSizeLimit([] { Stroke('S', true); });
    // The box names the file and what happened.
    EXPECT_TRUE(Shown("File too large\r'" + path + "'\rwas not saved."));
    EXPECT_EQ(ReadFileBytes(path), bytes);
    EXPECT_TRUE(TemporaryFiles(path.substr(0, path.rfind('/'))).empty());
    EXPECT_NE(Circuit.Changes, 0);
    // With room again the same save goes through.
    Stroke('S', true);
    EXPECT_EQ(Circuit.Changes, 0);
    EXPECT_NE(ReadFileBytes(path), bytes);
}

// Pipes where the editor reads its files: each is passed over as a file it
// cannot use, and the editor goes on (a pipe named SCHEMTRX.DAT does not
// hold start-up).
TEST_F(EditorTest, PipesInPlaceOfTheEditorsFilesAreNotWaitedOn)
{
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(symlink(fifo.c_str(), (dir + "/SCHEMTRX.DAT").c_str()), 0);
    ASSERT_TRUE(Start());
    Pump();
    ASSERT_TRUE(IsWindow(App.MainhWnd));
    // A circuit whose raw file and message file are pipes opens, without
    // results.
    const std::string path = dir + "/piped.cir";
    WriteFileBytes(path, ReadFileBytes(std::string(PKG_SOURCE_DIR) + "/examples/lowpass.cir"));
    ASSERT_EQ(mkfifo((dir + "/piped.RAW").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((dir + "/piped.ERR").c_str(), 0644), 0);
    {
        FileDialogs dialogs("Open", path);
        Stroke('O', true);
        EXPECT_EQ(dialogs.met, 1);
    }
    EXPECT_STREQ(Files.FileName.path, path.c_str());
    EXPECT_EQ(ValidRawFile(0), 0);
    // Results beside a circuit whose netlist is a pipe are not its results.
    const std::string other = dir + "/pipednet.cir";
    WriteFileBytes(other, ReadFileBytes(path));
    const std::string title = "Title: x\r\n";
    WriteFileBytes(dir + "/pipednet.RAW", std::vector<uint8_t>(title.begin(), title.end()));
    ASSERT_EQ(mkfifo((dir + "/pipednet.NET").c_str(), 0644), 0);
    {
        FileDialogs dialogs("Open", other);
        Stroke('O', true);
        EXPECT_EQ(dialogs.met, 1);
    }
    EXPECT_STREQ(Files.FileName.path, other.c_str());
    EXPECT_EQ(ValidRawFile(0), 0);
}

// A circuit opened by a path longer than the editor keeps (as the demo
// driver opens it) is refused with the reason, and nothing changes: opened,
// it would be saved to the path cut short, with success reported and the
// user's file left as it was.
TEST_F(FileCommands, ACircuitPathTooLongToKeepIsRefused)
{
    const std::string name = "/my_circuit_design.cir";
    const std::string path = DeepFolder(dir, 270) + name;
    const std::vector<uint8_t> bytes = ReadFileBytes(kLowpass);
    WriteFileBytes(path, bytes);
    PlaceDevice("AND", 100, 100);
    const int changes = Circuit.Changes;
    plat_clear_message_boxes();
    EXPECT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, path.c_str()), "Path too long");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].text.find(path), std::string::npos) << "the path is named whole";
    EXPECT_NE(boxes()[0].text.find("Path too long: a circuit's path may have at most 255 "
                                   "characters."),
              std::string::npos)
        << boxes()[0].text;
    EXPECT_STREQ(Files.FileName.path, "UNTITLED.CIR") << "the circuit on the sheet stays";
    EXPECT_EQ(Circuit.Changes, changes);
    EXPECT_EQ(CountDevices(0), 1);
    {
        FileDialogs dialogs("Save", "");
        Stroke('S', true);
        EXPECT_EQ(dialogs.met, 1) << "Save asks for a name";
    }
    EXPECT_EQ(ReadFileBytes(path), bytes);
    EXPECT_FALSE(FileExists(path.substr(0, 255)));
    // A merge keeps no path: the same file merges.
    EXPECT_EQ(LoadCircuitFile(App.MainhWnd, lcMerge, path.c_str()), "");
    EXPECT_GT(CountDevices(0), 1);
}

// A circuit in a deep folder (a 201-character path) shows its own name in
// the title: the folders give way to "/...", the name stays whole, after
// Save As and after Open.
TEST_F(FileCommands, AShortenedTitleKeepsTheFilesName)
{
    const std::string name = "/A_CIRCUIT_WITH_A_LONG_NAME.CIR";
    const std::string path = DeepFolder(dir, 201 - name.size()) + name;
    ASSERT_EQ(path.size(), 201u);
    auto title = [] {
        char text[300] = {};
        GetWindowText(Sheet.MainWnd, text, sizeof text);
        return std::string(text);
    };
    PlaceDevice("AND", 100, 100);
    {
        FileDialogs dialogs("Save", path);
        SendMessage(App.MainhWnd, WM_COMMAND, cmdSaveAs, 0);
        Pump();
        EXPECT_EQ(dialogs.met, 1);
    }
    ASSERT_STREQ(Files.FileName.path, path.c_str());
    EXPECT_EQ(title(), "/.../A_CIRCUIT_WITH_A_LONG_NAME.CIR 100%(1)");
    PlaceDevice("OR", 200, 100);
    EXPECT_EQ(title(), "/.../A_CIRCUIT_WITH_A_LONG_NAME.CIR* 100%(1)");
    plat_answer_message_box("Save changes", IDNO);
    OpenByKeys(path);
    EXPECT_EQ(title(), "/.../A_CIRCUIT_WITH_A_LONG_NAME.CIR 100%(1)");
}

// The names of a circuit's results are derived whole: a circuit whose path
// has the longest length and no extension is saved and stays (its ".RAW"
// name cut to 255 characters would be the circuit's own, and the save that
// drops stale results would delete the circuit just written).
TEST_F(FileCommands, ResultNamesOfTheLongestPathAreWhole)
{
    const std::string name = "/circuit";
    const std::string path = DeepFolder(dir, 255 - name.size()) + name;
    ASSERT_EQ(path.size(), 255u);
    WriteFileBytes(path, ReadFileBytes(kLowpass));
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, path.c_str()), "");
    ASSERT_STREQ(Files.FileName.path, path.c_str());
    const int devices = CountDevices(0);
    EXPECT_EQ(GetFileWithNewExt(".RAW"), path + ".RAW");
    EXPECT_EQ(GetFileWithNewExt(".NET"), path + ".NET");
    WriteFileBytes(path + ".RAW", {1});
    // A resistor more: a line more in the netlist, so the results are stale.
    PlaceDevice("Resistor~", 300, 300);
    plat_clear_message_boxes();
    Stroke('S', true);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(Circuit.Changes, 0);
    ASSERT_TRUE(FileExists(path)) << "the saved circuit stays";
    EXPECT_FALSE(FileExists(path + ".RAW")) << "the stale results go";
    EXPECT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, path.c_str()), "");
    EXPECT_EQ(CountDevices(0), devices + 1) << "the circuit saved is read back";
}

namespace {

// The files the editor saves, each with the way the user saves it, in the
// working folder: the circuit (opened behind a link), the user library, the
// model library and the settings file. The circuit comes first: saving the
// user library closes it.
struct EditorSave {
    const char *what;
    std::string target;
    std::function<void()> save;
};

std::vector<EditorSave> EditorSaves(const std::string &dir)
{
    const std::string circuit = dir + "/in.cir", real = dir + "/real.cir";
    WriteFileBytes(real, ReadFileBytes(kLowpass));
    EXPECT_EQ(symlink(real.c_str(), circuit.c_str()), 0);
    EXPECT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
    for (const std::string file : {"MODEL.DAT", kSettingsFile})
        fs::copy_file(std::string(PKG_BINARY_DIR) + "/bin/" + file, dir + "/" + file);
    return {
        {"circuit", real,
         [] {
             PlaceDevice("AND", 300, 300);
             Stroke('S', true);
         }},
        {"user library", dir + "/USER.LIB",
         [] {
             ObjListNode *sym = DefineMacro("AMP");
             AddWire(sym, 2, Place("Resistor~", 0, 0), 1, {{20, 0}, {-20, 0}});
             SaveMacroCircuit(App.MainhWnd, false, &Files.UserLibReply, false, "");
         }},
        {"model library", dir + "/MODEL.DAT",
         [] { ChangeModelLibrary("DX", "*X\n.MODEL DX D()\n"); }},
        {"settings", dir + "/" + kSettingsFile,
         [] {
             int16_t colors[32];
             std::copy(Drawing.DefinedColors, Drawing.DefinedColors + 32, colors);
             colors[0] = (int16_t)(colors[0] == 10 ? 11 : 10);
             SaveSettingsColors(colors);
         }},
    };
}

} // namespace

// A link put at the temporary name each save really uses, in the instant
// between the save's check of the name and its move: the save puts the link
// back where it was and saves its bytes whole in the target's place;
// nothing is written where the link points. The same holds for every file
// the editor saves; the circuit's own link is followed. A save that wrote
// through the link at its temporary name, or whose move carried the link
// into the target's place (and kept it there when the save gave up), fails
// the test.
TEST_F(FileCommands, ALinkAtATemporaryNameTakesNoSaveOver)
{
    fs::create_directory(dir + "/elsewhere");
    const std::string planted = dir + "/elsewhere/planted";
    for (const EditorSave &c : EditorSaves(dir)) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> before = ReadFileBytes(c.target);
        plat_clear_message_boxes();
        std::string at;
        {
            Planter planter(true, 1, planted);
            c.save();
            EXPECT_EQ(planter.planted, 1);
            at = planter.at;
        }
        EXPECT_TRUE(boxes().empty()) << boxes()[0].text;
        struct stat st;
        ASSERT_EQ(lstat(c.target.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << "the target is a file, not the link";
        EXPECT_NE(ReadFileBytes(c.target), before) << "the new bytes are in the target";
        EXPECT_EQ(at.rfind(c.target + ".", 0), 0u) << at << ": the name beside the target";
        EXPECT_TRUE(fs::is_symlink(at)) << "what was planted is left alone";
        EXPECT_FALSE(FileExists(planted)) << "nothing was written through the link";
        fs::remove(at);
    }
    EXPECT_TRUE(fs::is_symlink(dir + "/in.cir")) << "the circuit's link stays";
    EXPECT_TRUE(TemporaryFiles(dir).empty());
}

// A save that meets a link at its temporary name at every try gives up
// with a box and leaves the old file in place, never the link.
TEST_F(FileCommands, ASaveThatGivesUpLeavesTheOldFileInPlace)
{
    const std::string planted = dir + "/planted";
    const std::string real = dir + "/real.cir";
    const std::vector<EditorSave> saves = EditorSaves(dir);
    const std::vector<uint8_t> before = ReadFileBytes(real);
    plat_clear_message_boxes();
    {
        Planter planter(true, 1000, planted);
        saves[0].save();
        EXPECT_GT(planter.planted, 1);
    }
    EXPECT_EQ(boxes().size(), 1u);
    struct stat st;
    ASSERT_EQ(lstat(real.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the old file, not the link";
    EXPECT_EQ(ReadFileBytes(real), before);
    EXPECT_NE(Circuit.Changes, 0);
    EXPECT_FALSE(FileExists(planted));
}

namespace {

// The steps of a save that wait on the disk, each slowed as on a slow
// network disk (through the layer's table of calls), with SIGTERM sent
// during the chosen one: what the save does after it is counted.
enum SlowStep { inSync, inLink, inMove };
class SlowDisk {
public:
    explicit SlowDisk(SlowStep at)
    {
        signalAt = at;
        signalled = false;
        begunAfter = 0;
        PlatFaults.fsync = [](int fd) { return step(inSync, [fd] { return ::fsync(fd); }); };
        PlatFaults.linkat = [](int fd, const char *from, int toFd, const char *to, int flags) {
            return step(inLink, [&] { return ::linkat(fd, from, toFd, to, flags); });
        };
        PlatFaults.renameat2 = [](int fd, const char *from, int toFd, const char *to,
                                  unsigned flags) {
            return step(inMove, [&] { return ::renameat2(fd, from, toFd, to, flags); });
        };
    }
    SlowDisk(const SlowDisk &) = delete;
    SlowDisk &operator=(const SlowDisk &) = delete;

    static inline SlowStep signalAt;
    static inline bool signalled;
    static inline int begunAfter; // steps begun after the signal came

private:
    template <class Call> static int step(SlowStep which, Call call)
    {
        if (signalled) begunAfter++;
        if (which == signalAt && !signalled) {
            signalled = true;
            raise(SIGTERM);
        }
        usleep(100000);
        return call();
    }
};

class SignalInASlowSave : public FileCommands, public ::testing::WithParamInterface<SlowStep> {};

} // namespace

// File > Save (Ctrl+S) of a changed circuit whose disk takes its time over
// each step, a SIGTERM coming during one: the save begins no step after
// it, and the editor ends with 128 + SIGTERM. The circuit file is the old
// one whole when the signal came before the move into its place (while the
// bytes were put on the disk, or the file was named), the new one whole
// when it came during the move; no temporary file is left.
TEST_P(SignalInASlowSave, EndsTheEditorAtTheSavesNextStep)
{
    const std::vector<EditorSave> saves = EditorSaves(dir);
    const std::string real = dir + "/real.cir";
    const std::vector<uint8_t> before = ReadFileBytes(real);
    {
        SlowDisk disk(GetParam());
        saves[0].save();
        EXPECT_TRUE(SlowDisk::signalled);
        EXPECT_EQ(SlowDisk::begunAfter, 0);
    }
    const std::vector<uint8_t> after = ReadFileBytes(real);
    if (GetParam() == inMove) {
        EXPECT_TRUE(after != before) << "the new file is in place";
        EXPECT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, real.c_str()), "")
            << "the new file is whole";
    } else {
        EXPECT_TRUE(after == before) << "the old file is in place";
    }
    EXPECT_TRUE(TemporaryFiles(dir).empty());
    EXPECT_EQ(EditorMessageLoop(), 128 + SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Steps, SignalInASlowSave, ::testing::Values(inSync, inLink, inMove));

// Root saving the files of another user keeps their owner, group and mode:
// none becomes root's, and the owner can still read them.
TEST_F(FileCommands, ASaveKeepsTheOwnerAndGroupOfEveryFileTheEditorWrites)
{
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    for (const EditorSave &c : EditorSaves(dir)) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(chown(c.target.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chmod(c.target.c_str(), 0600), 0);
        const std::vector<uint8_t> before = ReadFileBytes(c.target);
        plat_clear_message_boxes();
        c.save();
        EXPECT_TRUE(boxes().empty()) << boxes()[0].text;
        EXPECT_NE(ReadFileBytes(c.target), before);
        struct stat st;
        ASSERT_EQ(stat(c.target.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
}

// A user saving a circuit and a model library of another user shared through
// a group, and a circuit of its own in a folder it may not write: the save
// cannot keep the owner, or may not make its file, and says so with the
// reason before anything is replaced, offering Save As; No keeps the file
// and the changes, Yes and another name saves there. The user library of
// another user is not replaced either, and the failure says why. A save that
// gave the shared files to the saving user and its own group, or said only
// "File permission error" of the folder, fails the test.
TEST_F(FileCommands, ASaveThatCannotKeepTheOwnerOrMayNotWriteSaysWhyAndOffersSaveAs)
{
    constexpr uid_t kUser = 4321;
    constexpr gid_t kUserGroup = 4321, kShared = 4322;
    const std::string shared = dir + "/shared", locked = dir + "/locked";
    const std::string theirs = shared + "/theirs.cir", model = shared + "/MODEL.DAT";
    const std::string mine = locked + "/mine.cir", other = shared + "/other.cir";
    const std::string library = shared + "/USER.LIB";
    if (geteuid() != 0) GTEST_SKIP() << "only root may make files of other users";
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    for (const std::string &folder : {shared, locked})
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(chown(shared.c_str(), 0, kShared), 0);
    ASSERT_EQ(chmod(shared.c_str(), 0775), 0);
    WriteFileBytes(theirs, ReadFileBytes(kLowpass));
    WriteFileBytes(mine, ReadFileBytes(kLowpass));
    fs::copy_file(std::string(PKG_BINARY_DIR) + "/bin/MODEL.DAT", model);
    fs::copy_file(dir + "/USER.LIB", library);
    for (const std::string &file : {theirs, model, library})
        ASSERT_EQ(chown(file.c_str(), 65534, kShared), 0);
    ASSERT_EQ(chown(mine.c_str(), kUser, kUserGroup), 0);
    for (const std::string &file : {theirs, model, library, mine})
        ASSERT_EQ(chmod(file.c_str(), 0660), 0);
    const std::vector<uint8_t> theirBytes = ReadFileBytes(theirs);
    const std::vector<uint8_t> modelBytes = ReadFileBytes(model);
    const std::vector<uint8_t> myBytes = ReadFileBytes(mine);
    const std::vector<uint8_t> libraryBytes = ReadFileBytes(library);
    const std::string owner = "its owner and group (nobody:4322) cannot be kept: "
                              "Operation not permitted";
    int status = RunAsUser(kUser, kUserGroup, kShared, [&] {
        // The circuit of another user.
        EXPECT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, theirs.c_str()), "");
        PlaceDevice("AND", 300, 300);
        RefusedThenSavedElsewhere("not replaced", "CANNOT SAVE",
                                  "'" + theirs + "'\ris not replaced:\r" + owner +
                                      ".\rSave the circuit under another name?",
                                  theirs, other);

        // The model library of another user.
        EXPECT_TRUE(SetReplyPath(&Files.ModelLib, model.c_str()));
        plat_clear_message_boxes();
        plat_answer_message_box("not replaced", IDNO);
        EXPECT_EQ(ChangeModelLibrary("DX", "*X\n.MODEL DX D()\n").problem, kModelLibraryLeft);
        EXPECT_EQ(boxes().size(), 1u);
        if (!boxes().empty()) {
            EXPECT_EQ(boxes()[0].text, "The model library\r" + model + "\ris not replaced:\r" +
                                           owner + ".\rSave the library under another name?");
        }

        // The user's own circuit in a folder it may not write.
        EXPECT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, mine.c_str()), "");
        PlaceDevice("AND", 300, 300);
        plat_clear_message_boxes();
        plat_answer_message_box("not replaced", IDNO);
        Stroke('S', true);
        EXPECT_EQ(boxes().size(), 1u);
        if (!boxes().empty()) {
            EXPECT_EQ(boxes()[0].text, "'" + mine +
                                           "'\ris not replaced:\rthis user may not make or "
                                           "replace files in its folder: Permission denied.\r"
                                           "Save the circuit under another name?");
        }
        EXPECT_NE(Circuit.Changes, 0);

        // The user library of another user: the save says why it failed.
        EXPECT_TRUE(SetReplyPath(&Files.UserLibReply, library.c_str()));
        ObjListNode *sym = DefineMacro("AMP");
        AddWire(sym, 2, Place("Resistor~", 0, 0), 1, {{20, 0}, {-20, 0}});
        EXPECT_EQ(SaveMacroCircuit(App.MainhWnd, false, &Files.UserLibReply, false, ""),
                  "Could not save '" + library + "': " + owner + ". ");
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    if (status < 0) GTEST_SKIP() << "only root may take another user";
    EXPECT_EQ(status, 0) << "the user's editor met failures (above)";
    for (const auto &[file, bytes] : {std::pair{theirs, theirBytes}, std::pair{model, modelBytes},
                                      std::pair{library, libraryBytes}, std::pair{mine, myBytes}}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(ReadFileBytes(file), bytes);
        struct stat st;
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, file == mine ? kUser : 65534u);
    }
    struct stat st;
    ASSERT_EQ(stat(other.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kUser) << "Save As made the user's own file";
    EXPECT_TRUE(TemporaryFiles(shared).empty());
}

// A link re-planted, while the circuit is saved again and again, at the name
// c.cir.TMP beside the circuit and at every temporary file to be seen
// in the folder: the circuit stays a file holding the saved bytes after
// every save (no save puts the link in its place), and nothing is written
// where the link points. A save whose temporary file was caught in the
// instant it had a name and replaced says it failed; the others go
// through.
TEST_F(FileCommands, ALinkReplantedDuringSavesTakesNothingOver)
{
    const std::string circuit = dir + "/c.cir";
    const std::vector<uint8_t> bytes = SaveTwoDevices(circuit);
    fs::create_directory(dir + "/elsewhere");
    const std::string planted = dir + "/elsewhere/planted";
    std::atomic<bool> saving{true};
    std::thread planter([&] {
        while (saving) {
            std::vector<std::string> names = TemporaryFiles(dir);
            names.push_back("c.cir.TMP");
            for (const std::string &name : names) {
                const std::string at = dir + "/" + name;
                unlink(at.c_str());
                symlink(planted.c_str(), at.c_str());
            }
        }
    });
    int failed = 0, taken = 0;
    for (int i = 0; i < 300; i++) {
        plat_clear_message_boxes();
        Stroke('S', true);
        failed += !boxes().empty();
        struct stat st;
        taken += lstat(circuit.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
                 ReadFileBytes(circuit) != bytes;
    }
    saving = false;
    planter.join();
    EXPECT_EQ(taken, 0) << "saves after which the circuit was no file of the saved bytes";
    EXPECT_LT(failed, 150) << "the saves go through";
    EXPECT_FALSE(FileExists(planted)) << "nothing was written through the link";
}

// Two editors saving one circuit, 400 times each, with a reader watching:
// every save says nothing and lands (neither removes the other's temporary
// file), and the reader never meets the file empty or cut. Both editors
// save the same circuit, so every whole read is the bytes of the first
// save.
TEST_F(FileCommands, TwoEditorsSavingOneCircuitNeverLeaveItCut)
{
    const std::string circuit = dir + "/shared.cir";
    const std::vector<uint8_t> bytes = SaveTwoDevices(circuit);
    constexpr int kSaves = 400;
    pid_t editors[2];
    for (pid_t &pid : editors) {
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The second editor is this one, forked with its circuit open.
            int failed = 0;
            for (int i = 0; i < kSaves; i++) {
                plat_clear_message_boxes();
                Stroke('S', true);
                failed += !boxes().empty();
            }
            _exit(std::min(failed, 100));
        }
    }
    int reads = 0, cut = 0, running = 2, failed[2] = {-1, -1};
    HangGuard guard("two editors saving", 300);
    while (running > 0) {
        FILE *f = std::fopen(circuit.c_str(), "rb");
        std::vector<uint8_t> seen(bytes.size() + 1);
        size_t got = f ? std::fread(seen.data(), 1, seen.size(), f) : 0;
        if (f) std::fclose(f);
        seen.resize(got);
        reads++;
        cut += seen != bytes;
        for (int i = 0; i < 2; i++) {
            int status;
            if (failed[i] < 0 && waitpid(editors[i], &status, WNOHANG) == editors[i]) {
                failed[i] = WIFEXITED(status) ? WEXITSTATUS(status) : 1000;
                running--;
            }
        }
    }
    EXPECT_EQ(failed[0], 0) << "saves of the first editor that failed";
    EXPECT_EQ(failed[1], 0) << "saves of the second editor that failed";
    EXPECT_EQ(cut, 0) << "of " << reads << " reads";
    EXPECT_EQ(ReadFileBytes(circuit), bytes);
    EXPECT_TRUE(TemporaryFiles(dir).empty());
}

// Save As with a path longer than the editor keeps is refused with the
// reason, as Open refuses one, and nothing is saved, under the name cut to
// 255 characters or any other.
TEST_F(FileCommands, SaveAsWithAPathTooLongIsRefused)
{
    const std::string folder = DeepFolder(dir, 280);
    const std::string path = folder + "/" + std::string(300 - folder.size() - 5, 'n') + ".cir";
    ASSERT_EQ(path.size(), 300u);
    PlaceDevice("AND", 100, 100);
    const int changes = Circuit.Changes;
    plat_clear_message_boxes();
    {
        FileDialogs dialogs("Save", path);
        PostMessage(App.MainhWnd, WM_COMMAND, cmdSaveAs, 0);
        Pump();
        EXPECT_EQ(dialogs.met, 1);
    }
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].caption, "Save As");
    EXPECT_EQ(boxes()[0].text,
              "'" + path + "'\r\rPath too long: a file's path may have at most 255 characters.");
    EXPECT_STREQ(Files.FileName.path, "UNTITLED.CIR");
    EXPECT_EQ(Circuit.Changes, changes);
    EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(FileExists(path.substr(0, 255)));
}

// A circuit the user has made read-only (mode 444, also behind a link) is
// not replaced by Save: a box says so and offers Save As. No keeps the file
// and the changes; Yes and another name saves there. The rule is the file's
// mode, so it holds for root as well.
TEST_F(FileCommands, AReadOnlyCircuitIsNotReplacedAndSaveAsIsOffered)
{
    const std::string real = dir + "/real.cir", link = dir + "/link.cir";
    const std::string other = dir + "/other.cir";
    for (const std::string &opened : {real, link}) {
        SCOPED_TRACE(opened);
        WriteFileBytes(real, ReadFileBytes(kLowpass));
        if (opened == link) {
            ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
        }
        ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, opened.c_str()), "");
        ASSERT_EQ(chmod(real.c_str(), 0444), 0);
        PlaceDevice("AND", 300, 300);
        RefusedThenSavedElsewhere("read-only", "READ-ONLY FILE",
                                  "'" + opened +
                                      "'\ris read-only: Save does not replace it.\r"
                                      "Save the circuit under another name?",
                                  real, other);
        EXPECT_TRUE(FileExists(other));
        for (const std::string &f : {real, link, other})
            fs::remove(f);
    }
}

// Another editor's save of a circuit file this editor has open: a
// different circuit moved to its name, or the file rewritten in place with
// one byte changed (its simulation speed), its length and time of change
// as they were.
enum class OtherSave { moved, inPlace };

std::vector<uint8_t> SaveByAnotherEditor(const std::string &path, OtherSave how)
{
    std::vector<uint8_t> bytes = ReadFileBytes(kCounter);
    if (how == OtherSave::moved) {
        WriteFileBytes(path + ".other", bytes);
        EXPECT_EQ(rename((path + ".other").c_str(), path.c_str()), 0);
        return bytes;
    }
    struct stat before;
    EXPECT_EQ(stat(path.c_str(), &before), 0);
    bytes = ReadFileBytes(path);
    bytes[8]++;
    FILE *f = std::fopen(path.c_str(), "r+b");
    EXPECT_TRUE(f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    if (f) std::fclose(f);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    return bytes;
}

const char kChangedElsewhere[] =
    "'%s'\rwas changed by another program since it was\ropened or last saved here.\r\r"
    "Overwrite it with this circuit?\r\rYes overwrites the other version.\rNo saves this "
    "circuit under another name.\rCancel keeps the other version and saves nothing.";

std::string ChangedElsewhereText(const std::string &path)
{
    char text[1024];
    std::snprintf(text, sizeof text, kChangedElsewhere, path.c_str());
    return text;
}

// A changed circuit whose file another editor saved since it was opened:
// Save asks once, with Yes, No and Cancel. Yes overwrites the other
// version; No saves under the name chosen next and leaves the other
// version; Cancel saves nothing and keeps the changes, as does Cancel in
// the box of a save offered on closing, which then stays open. Each
// answer, for either way the other editor saved.
TEST_F(FileCommands, ASaveOverAnotherEditorsSaveAsksFirst)
{
    const std::string path = dir + "/shared.cir", elsewhere = dir + "/elsewhere.cir";
    for (OtherSave how : {OtherSave::moved, OtherSave::inPlace}) {
        for (int answer : {IDYES, IDNO, IDCANCEL}) {
            SCOPED_TRACE(testing::Message()
                         << "in place " << (how == OtherSave::inPlace) << ", answer " << answer);
            WriteFileBytes(path, ReadFileBytes(kLowpass));
            ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, path.c_str()), "");
            PlaceDevice("AND", 300, 300);
            const std::vector<uint8_t> other = SaveByAnotherEditor(path, how);
            plat_clear_message_boxes();
            plat_answer_message_box("changed by another program", answer);
            {
                FileDialogs dialogs("Save", elsewhere);
                Stroke('S', true);
                EXPECT_EQ(dialogs.met, answer == IDNO ? 1 : 0);
            }
            ASSERT_EQ(boxes().size(), 1u);
            EXPECT_EQ(boxes()[0].caption, "CHANGED BY ANOTHER PROGRAM");
            EXPECT_EQ(boxes()[0].text, ChangedElsewhereText(path));
            EXPECT_EQ(boxes()[0].style & MB_TYPEMASK, (UINT)MB_YESNOCANCEL);
            if (answer == IDYES) {
                EXPECT_NE(ReadFileBytes(path), other);
                EXPECT_EQ(Circuit.Changes, 0);
                EXPECT_STREQ(Files.FileName.path, path.c_str());
            } else if (answer == IDNO) {
                EXPECT_EQ(ReadFileBytes(path), other);
                EXPECT_EQ(Circuit.Changes, 0);
                EXPECT_STREQ(Files.FileName.path, elsewhere.c_str());
                EXPECT_TRUE(FileExists(elsewhere));
            } else {
                EXPECT_EQ(ReadFileBytes(path), other);
                EXPECT_NE(Circuit.Changes, 0);
                EXPECT_STREQ(Files.FileName.path, path.c_str());
                // Closing offers the save, which asks again; Cancel there
                // keeps the editor open and the other version.
                plat_clear_message_boxes();
                plat_answer_message_box("Save changes", IDYES);
                plat_answer_message_box("changed by another program", IDCANCEL);
                PostMessage(App.MainhWnd, WM_CLOSE, 0, 0);
                Pump();
                ASSERT_TRUE(IsWindow(App.MainhWnd));
                EXPECT_EQ(boxes().size(), 2u);
                EXPECT_EQ(ReadFileBytes(path), other);
                EXPECT_NE(Circuit.Changes, 0);
            }
            EXPECT_TRUE(TemporaryFiles(dir).empty());
            fs::remove(elsewhere);
        }
    }
}

// Saves that lose nothing ask nothing: the second of two saves in turn by
// one editor, a save over a file another program removed, touched (same
// bytes, a new time of change) or saved again with the same bytes, and a
// Save As of a new circuit. A Save As onto the file this circuit came from
// asks as Save does when another program changed it.
TEST_F(FileCommands, SavesThatLoseNothingAskNothing)
{
    const std::string path = dir + "/own.cir";
    WriteFileBytes(path, ReadFileBytes(kLowpass));
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, path.c_str()), "");
    plat_clear_message_boxes();
    for (int save = 0; save < 2; save++) {
        PlaceDevice("AND", 300 + 100 * save, 300);
        Stroke('S', true);
        EXPECT_EQ(Circuit.Changes, 0);
    }
    std::vector<uint8_t> saved = ReadFileBytes(path);
    ASSERT_TRUE(utimensat(AT_FDCWD, path.c_str(), nullptr, 0) == 0);
    PlaceDevice("AND", 300, 500);
    Stroke('S', true);
    EXPECT_EQ(Circuit.Changes, 0);
    saved = ReadFileBytes(path);
    WriteFileBytes(path + ".same", saved);
    ASSERT_EQ(rename((path + ".same").c_str(), path.c_str()), 0);
    PlaceDevice("AND", 500, 500);
    Stroke('S', true);
    EXPECT_EQ(Circuit.Changes, 0);
    ASSERT_TRUE(fs::remove(path));
    PlaceDevice("AND", 500, 300);
    Stroke('S', true);
    EXPECT_EQ(Circuit.Changes, 0);
    EXPECT_TRUE(FileExists(path));
    EXPECT_TRUE(boxes().empty()) << boxes()[0].text;

    // Save As onto the same file after another editor saved it.
    const std::vector<uint8_t> other = SaveByAnotherEditor(path, OtherSave::moved);
    PlaceDevice("OR", 600, 300);
    plat_answer_message_box("Do you want to replace it?", IDYES);
    plat_answer_message_box("changed by another program", IDCANCEL);
    {
        FileDialogs dialogs("Save", path);
        PostMessage(App.MainhWnd, WM_COMMAND, cmdSaveAs, 0);
        Pump();
        EXPECT_EQ(dialogs.met, 1);
    }
    EXPECT_TRUE(Shown(ChangedElsewhereText(path)));
    EXPECT_EQ(ReadFileBytes(path), other);
    EXPECT_NE(Circuit.Changes, 0);

    // A new circuit saved under that name has no version to compare.
    PostMessage(App.MainhWnd, WM_COMMAND, cmdNew, 0);
    plat_clear_message_boxes();
    plat_answer_message_box("Save changes", IDNO);
    Pump();
    SaveByAnotherEditor(path, OtherSave::inPlace);
    PlaceDevice("AND", 100, 100);
    plat_answer_message_box("Do you want to replace it?", IDYES);
    {
        FileDialogs dialogs("Save", path);
        Stroke('S', true);
        EXPECT_EQ(dialogs.met, 1);
    }
    EXPECT_EQ(Circuit.Changes, 0);
    EXPECT_FALSE(Shown("changed by another program"));
}

// File > Save past the limit on file sizes, and onto a read-only file
// system. The first box names what happened in the system's words, with OK
// alone, and the file and the changes stay. The second place is one the
// user may not write: the box says why and offers another name, which then
// takes the save; MODEL.DAT there is offered another name too. Neither says
// "Disk full" of a disk with room, nor "I/O error" with OK alone.
TEST_F(FileCommands, ASaveTooLargeOrOntoAReadOnlyFileSystemSaysWhatHappened)
{
    const std::string path = dir + "/large.cir";
    WriteFileBytes(path, ReadFileBytes(kLowpass));
    OpenByKeys(path);
    PlaceDevice("AND", 300, 300);
    const std::vector<uint8_t> before = ReadFileBytes(path);
    plat_clear_message_boxes();
    UnderAFileSizeLimit([] { Stroke('S', true); });
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "File too large\r'" + path + "'\rwas not saved.");
    EXPECT_EQ(boxes()[0].style & MB_TYPEMASK, (UINT)MB_OK);
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_NE(Circuit.Changes, 0);

    TinyDisk disk(dir + "/disk", 256);
    if (!disk.mounted()) GTEST_SKIP() << "no file system can be mounted here";
    const std::string kept = disk.path() + "/kept.cir", other = dir + "/other.cir";
    const std::string model = disk.path() + "/MODEL.DAT";
    WriteFileBytes(kept, ReadFileBytes(kLowpass));
    fs::copy_file(std::string(PKG_BINARY_DIR) + "/bin/MODEL.DAT", model);
    ASSERT_TRUE(disk.MakeReadOnly());
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, kept.c_str()), "");
    PlaceDevice("AND", 300, 300);
    RefusedThenSavedElsewhere("not replaced", "CANNOT SAVE",
                              "'" + kept +
                                  "'\ris not replaced:\rRead-only file system.\r"
                                  "Save the circuit under another name?",
                              kept, other);
    // MODEL.DAT there is refused alike, with the offer of another name.
    EXPECT_TRUE(SetReplyPath(&Files.ModelLib, model.c_str()));
    plat_clear_message_boxes();
    plat_answer_message_box("not replaced", IDNO);
    EXPECT_EQ(ChangeModelLibrary("DX", "*X\n.MODEL DX D()\n").problem, kModelLibraryLeft);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "The model library\r" + model +
                                   "\ris not replaced:\rRead-only file system.\r"
                                   "Save the library under another name?");
}

// A Save As that does not land (the file chosen is read-only and no other
// is taken, or the file is too large for the limit on file sizes) leaves
// the circuit its name, its title, its changed mark and its results; the
// next Save goes to the file it came from, not to the name chosen.
TEST_F(FileCommands, AFailedSaveAsKeepsTheCircuitsName)
{
    const std::string kept = dir + "/kept.cir", readOnly = dir + "/ro.cir";
    const std::string full = dir + "/full.cir", results = dir + "/kept.RAW";
    SaveTwoDevices(kept);
    WriteFileBytes(readOnly, {1, 2, 3});
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    auto title = [] {
        char text[300] = "";
        GetWindowText(Sheet.MainWnd, text, sizeof text);
        return std::string(text);
    };
    auto saveAs = [this](const std::string &name) {
        FileDialogs dialogs("Save", name);
        PostMessage(App.MainhWnd, WM_COMMAND, cmdSaveAs, 0);
        Pump();
        EXPECT_EQ(dialogs.met, 1);
    };
    auto refused = [&] {
        plat_clear_message_boxes();
        plat_answer_message_box("already exists", IDYES);
        plat_answer_message_box("read-only", IDNO);
        saveAs(readOnly);
        EXPECT_TRUE(Shown("is read-only")) << "the save went no further than the box";
        EXPECT_STREQ(Files.FileName.path, kept.c_str());
        EXPECT_EQ(ReadFileBytes(readOnly), (std::vector<uint8_t>{1, 2, 3}));
    };
    // Unchanged since saved: the results of the circuit stay with it.
    WriteFileBytes(results, {7});
    refused();
    UnderAFileSizeLimit([&] { saveAs(full); });
    EXPECT_STREQ(Files.FileName.path, kept.c_str());
    EXPECT_TRUE(FileExists(results));

    PlaceDevice("AND", 300, 300);
    const std::string shown = title();
    ASSERT_NE(shown.find("kept.cir*"), std::string::npos) << shown;
    refused();
    EXPECT_EQ(title(), shown);
    EXPECT_NE(Circuit.Changes, 0);

    plat_clear_message_boxes();
    UnderAFileSizeLimit([&] { saveAs(full); });
    EXPECT_TRUE(Shown("File too large"));
    EXPECT_STREQ(Files.FileName.path, kept.c_str());
    EXPECT_EQ(title(), shown);
    EXPECT_NE(Circuit.Changes, 0);

    const std::vector<uint8_t> before = ReadFileBytes(kept);
    Stroke('S', true);
    EXPECT_EQ(Circuit.Changes, 0);
    EXPECT_NE(ReadFileBytes(kept), before);
}

// File > Save Netlist and Save Parts List onto a disk that takes no more:
// the box says the output was not saved, and the netlist or parts list the
// user kept under the name stays as it was, neither emptied nor cut, with
// no temporary file left. With room, the same command replaces it.
TEST_F(FileCommands, AFullDiskKeepsTheNetlistAndPartsListUnderTheirNames)
{
    const std::string circuit = dir + "/lowpass.cir";
    WriteFileBytes(circuit, ReadFileBytes(kLowpass));
    ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, circuit.c_str()), "");
    const std::vector<uint8_t> kept(300, 'k');
    const struct {
        const char *word;
        std::string name;
        int command;
        const char *heading; // the start of what the command writes
    } cases[] = {
        {"Netlist", dir + "/kept.net", cmdSaveNetlist, "*Zirov netlist for Circuit: "},
        {"Parts", dir + "/kept.prt", cmdSavePartsList, "Parts list for Circuit: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        WriteFileBytes(c.name, kept);
        auto save = [&] {
            plat_clear_message_boxes();
            plat_answer_message_box("already exists", IDYES);
            FileDialogs dialogs(c.word, c.name);
            PostMessage(App.MainhWnd, WM_COMMAND, c.command, 0);
            Pump();
            EXPECT_EQ(dialogs.met, 1);
        };
        {
            FileSizeLimit full(64); // no file grows past 64 bytes
            save();
        }
        EXPECT_TRUE(Shown("Unable to save data in the\rspecified output file.\r" + c.name +
                          ":\rFile too large."));
        EXPECT_EQ(ReadFileBytes(c.name), kept);
        EXPECT_EQ(TemporaryFiles(dir), std::vector<std::string>{});
        save();
        EXPECT_FALSE(Shown("Unable to save"));
        std::vector<uint8_t> written = ReadFileBytes(c.name);
        EXPECT_EQ(std::string(written.begin(), written.end()).rfind(c.heading, 0), 0u);
    }
}

// The same for the model library: a read-only MODEL.DAT (also behind a
// link) is not rewritten with a changed model; the box offers to save the
// library under another name, which then is the model library; the library
// is never replaced without asking.
TEST_F(FileCommands, AReadOnlyModelLibraryIsNotReplacedAndSaveAsIsOffered)
{
    const std::string real = dir + "/REAL.DAT", link = dir + "/MODEL.DAT";
    const std::string mine = dir + "/MINE.DAT";
    for (const std::string &lib : {real, link}) {
        SCOPED_TRACE(lib);
        fs::copy_file(std::string(PKG_BINARY_DIR) + "/bin/MODEL.DAT", real);
        if (lib == link) {
            ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
        }
        ASSERT_TRUE(SetReplyPath(&Files.ModelLib, lib.c_str()));
        ASSERT_EQ(chmod(real.c_str(), 0444), 0);
        const std::vector<uint8_t> before = ReadFileBytes(real);
        plat_clear_message_boxes();
        plat_answer_message_box("read-only", IDNO);
        EXPECT_EQ(ChangeModelLibrary("DX", "*X\n.MODEL DX D()\n").problem, kModelLibraryLeft);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].caption, "READ-ONLY FILE");
        EXPECT_EQ(boxes()[0].text, "The model library\r" + lib +
                                       "\ris read-only: it is not replaced.\r"
                                       "Save the library under another name?");
        EXPECT_EQ(ReadFileBytes(real), before);

        plat_answer_message_box("read-only", IDYES);
        {
            FileDialogs dialogs("Save", mine);
            EXPECT_EQ(ChangeModelLibrary("DX", "*X\n.MODEL DX D()\n").problem, 0);
            EXPECT_EQ(dialogs.met, 1);
        }
        EXPECT_STREQ(Files.ModelLib.path, mine.c_str());
        const std::vector<uint8_t> saved = ReadFileBytes(mine);
        EXPECT_NE(std::string(saved.begin(), saved.end()).find(".MODEL DX D()"), std::string::npos);
        EXPECT_EQ(ReadFileBytes(real), before);
        for (const std::string &f : {real, link, mine})
            fs::remove(f);
    }
}

// A title length damaged in the header: the body is read from the wrong
// place, and its device names from other records. Only what the read met
// is shown, with no box "Device: \nnot in present library." for each such
// name ahead of it.
TEST_F(FileCommands, ADamagedHeaderShowsTheReadsMessageAlone)
{
    const std::string path = dir + "/header.cir";
    const std::vector<uint8_t> good = SaveTwoDevices(path);
    const std::string named = "'" + path + "' could not be read whole:\r";
    struct Case {
        int16_t titleLength;
        std::vector<std::string> shown;
    } cases[] = {
        {381,
         {named + "The file ends before the circuit does:\rit may have been cut short.\r\rWhat "
                  "could be read is shown: 0 device(s)"}},
        {409, {named + "Invalid circuit file\r\rWhat could be read is shown: 0 device(s)"}},
        {411, {named + "Invalid circuit file\r\rWhat could be read is shown: 0 device(s)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.titleLength);
        std::vector<uint8_t> bytes = good;
        bytes[34] = (uint8_t)(c.titleLength & 0xFF); // the header's title length
        bytes[35] = (uint8_t)(c.titleLength >> 8);
        WriteFileBytes(path, bytes);
        plat_clear_message_boxes();
        OpenByKeys(path);
        ASSERT_EQ(boxes().size(), c.shown.size());
        for (size_t i = 0; i < c.shown.size(); i++)
            EXPECT_EQ(boxes()[i].text.rfind(c.shown[i], 0), 0u) << boxes()[i].text;
    }
}
