// Fixtures of the circuit data model tests: a scratch folder per test, the
// built device library, and small circuits and macros made by our own code.
#include "fixtures.h"

#include "model/devdata.h"
#include "model/faults.h"
#include "model/fileio.h"
#include "model/hooks.h"
#include "model/reset.h"
#include "model/shared.h"

#include <plat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Puts the global model records into a known state for each test, fills them through small
// builders and reads them back. SetUp has to come first: the builders append to circular lists
// whose heads it creates, and Place finds its record among the libraries it loads. Such a list
// ends where next returns to the head, so the walks compare with the head and not with null.
// SaveTo and LoadFrom carry the same records to and from a file, and LoadFrom leaves its result in
// a variable that LoadMessages reads afterwards.
std::vector<uint8_t> ReadFileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened gives an empty vector, the same result as an empty file.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

bool FileExists(const std::string &path)
{
    return fs::exists(path);
}

namespace {

// Starts at 1000 seconds and is not set back between tests, so only differences in time mean
// anything.
struct timespec testClock = {1000, 0};

} // namespace

int PassTestClock(useconds_t microseconds)
{
    // Widened before multiplying, since a pause above about 4.29 seconds would overflow 32 bits in
    // nanoseconds. With tv_nsec at 600000000, a pause of 1500000 gives 2100000000: two seconds are
    // carried and 100000000 remains.
    long long ns = testClock.tv_nsec + (long long)microseconds * 1000;
    testClock.tv_sec += (time_t)(ns / 1000000000);
    testClock.tv_nsec = (long)(ns % 1000000000);
    return 0;
}

void UseTestClock()
{
    EditorFaults.lockPause = PassTestClock;
    EditorFaults.lockClock = [](clockid_t, struct timespec *now) {
        *now = testClock;
        return 0;
    };
}

bool AnotherEditorTakesTheLock(const std::string &library)
{
    // The child works on its own copy of memory, so its UseTestClock leaves the parent's clock and
    // fault table alone. It leaves through _exit, which skips the exit handlers and stream flushes
    // inherited from the test program.
    pid_t other = fork();
    if (other == 0) {
        UseTestClock();
        FSLock lock;
        _exit(FSLockFile(library.c_str(), &lock) == noErr ? 0 : 1);
    }
    int status = 0;
    // A failed fork or wait, or a child ended by a signal, also gives false, so only true says for
    // certain that the lock was taken.
    return other > 0 && waitpid(other, &status, 0) == other && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

QuietBoxes::QuietBoxes(int count)
{
    for (int i = 0; i < count; i++)
        plat_answer_message_box("", IDCANCEL);
}

QuietBoxes::~QuietBoxes()
{
    plat_clear_message_boxes();
}

namespace {

HWND circuitWindow, waveWindow, frameWindow;

HWND makeWindow(const char *title, DWORD style, int x, int y, int width, int height)
{
    WNDCLASS wc{};
    // The class is registered once; later windows find it by name and skip this.
    if (!GetClassInfo(plat_instance(), "ModelTestWindow", &wc)) {
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "ModelTestWindow";
        RegisterClass(&wc);
    }
    HWND w = CreateWindow("ModelTestWindow", title, style, x, y, width, height, nullptr, nullptr,
                          plat_instance(), nullptr);
    // ASSERT_NE can't be used in a function that returns a value, so a failure is recorded and the
    // null handle still goes back to the caller.
    EXPECT_NE(w, nullptr) << title;
    return w;
}

} // namespace

HWND MakeCircuitWindow(int x, int y, int width, int height)
{
    circuitWindow = makeWindow("circuit", WS_POPUP, x, y, width, height);
    // The hook captures nothing and reads the file-level handle at each call, so it gives the
    // current window.
    ModelHooks.sheet.circuitWindow = [] { return circuitWindow; };
    // The sheet's own use of its window: the title and the repaint.
    ModelHooks.sheet.setCircuitTitle = [](const char *title) {
        SetWindowText(circuitWindow, title);
    };
    ModelHooks.sheet.repaintCircuit = [] { InvalidateRect(circuitWindow, nullptr, TRUE); };
    return circuitWindow;
}

HWND MakeWaveWindow(int x, int y, int width, int height)
{
    waveWindow = makeWindow("waveforms", WS_POPUP, x, y, width, height);
    ModelHooks.digital.waveWindow = [] { return waveWindow; };
    return waveWindow;
}

HWND MakeFrameWindow(int x, int y, int width, int height)
{
    frameWindow = makeWindow("Schemtrax", WS_OVERLAPPEDWINDOW, x, y, width, height);
    ModelHooks.app.frameWindow = [] { return frameWindow; };
    return frameWindow;
}

void DestroyTestWindows()
{
    // The hooks go first, so that none of them can hand out a handle the loop below is destroying.
    ModelResetHooks();
    // Looping over the variables' addresses lets each handle be nulled, which makes a second call
    // harmless.
    for (HWND *w : {&circuitWindow, &waveWindow, &frameWindow}) {
        if (*w) DestroyWindow(*w);
        *w = nullptr;
    }
}

std::string BuiltDeviceLib()
{
    return std::string(PKG_BINARY_DIR) + "/DEVICE.LIB";
}

void ModelTest::SetUp()
{
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // Message boxes and menus come from the window layer, headless; a box
    // that no test answers ends as cancelled.
    ASSERT_TRUE(plat_init(PLAT_BACKEND_HEADLESS));
    // The model as the program has it before start-up, whatever an earlier
    // test left.
    ModelResetHooks();
    ModelResetState();
    // The heads and both library paths must be in place before ReloadLibraries, which reads from
    // those paths into Circuit.ObjLibListHead.
    ASSERT_TRUE(InitListHeads());
    SetReplyPath(&Files.FileName, (dir + "/UNTITLED.CIR").c_str());
    SetReplyPath(&Files.UserLibReply, (dir + "/USER.LIB").c_str());
    ReloadLibraries();
}

void ModelTest::TearDown()
{
    // Devices point to their library records through lib, so the circuit is disposed of before the
    // library list. The windows likewise go before the window layer shuts down.
    DisposeOfCircuit();
    DisposeOfObjLibList(Circuit.ObjLibListHead);
    DestroyTestWindows();
    plat_shutdown();
}

void ModelTest::ReloadLibraries()
{
    // Set again on each call, so a test that pointed this path elsewhere gets the built library
    // back.
    SetReplyPath(&Files.DeviceLibReply, BuiltDeviceLib().c_str());
    QuietBoxes quiet; // "Could not find USER.LIB ... look for it?" answers No
    ASSERT_EQ(
        ReadLibraries(llAll, &Files.DeviceLibReply, &Files.UserLibReply, Circuit.ObjLibListHead)
            .error,
        "");
}

// Matches the exact name, case included, and returns the first record that has it, or null if none
// does.
ObjLibNode *Lib(const char *name)
{
    for (ObjLibNode *l = Circuit.ObjLibListHead->next; l != Circuit.ObjLibListHead; l = l->next)
        if (std::strcmp(l->name, name) == 0) return l;
    return nullptr;
}

namespace {

template <typename Node> void appendTo(Node *head, Node *n)
{
    // In an empty list the head's next is the head itself, so the loop stops at once and the node
    // becomes the first.
    Node *last = head;
    while (last->next != head)
        last = last->next;
    n->next = head;
    last->next = n;
}

void appendDevice(ObjListNode *d)
{
    appendTo(Circuit.ObjListHead, d);
}

} // namespace

ObjLibNode *AddLibRecord(const char *name, int16_t type)
{
    auto *lib = (ObjLibNode *)std::calloc(1, sizeof(ObjLibNode));
    lib->type = type;
    // The copy is unbounded: name must fit the record's field with its terminator.
    std::strcpy(lib->name, name);
    lib->origin = loLibrary;
    lib->instanceFlags = 0x1080;
    AppendLibNode(Circuit.ObjLibListHead, lib);
    return lib;
}

ObjListNode *Place(const char *libName, int x, int y)
{
    ObjLibNode *lib = Lib(libName);
    EXPECT_NE(lib, nullptr) << libName;
    // EXPECT_NE only records the failure, so this return is what keeps a null record from being
    // used below.
    if (!lib) return nullptr;
    auto *d = (ObjListNode *)std::calloc(1, sizeof(ObjListNode));
    d->type = lib->type;
    d->lib = lib;
    d->x = (int16_t)x;
    d->y = (int16_t)y;
    CopyLibDeviceData(d, lib);
    // Types whose memory size is zero keep the null pointer left by calloc.
    if (int size = DeviceMemorySize(d->type)) d->memory = (uint8_t *)std::calloc(1, (size_t)size);
    appendDevice(d);
    return d;
}

WireListNode *AddWire(ObjListNode *from, int fromPin, ObjListNode *to, int toPin,
                      std::vector<std::pair<int, int>> vertices)
{
    auto *w = (WireListNode *)std::calloc(1, sizeof(WireListNode));
    w->startDev = from;
    w->startPin = (int16_t)fromPin;
    w->endDev = to;
    w->endPin = (int16_t)toPin;
    w->node = -1;
    // Holds the address of the pointer to fill next, so the first vertex needs no special case.
    // For (0,0) and (10,0), vertices points to the first, whose next points to the second; an
    // empty list leaves vertices null.
    XYPair **link = &w->vertices;
    for (auto [x, y] : vertices) {
        auto *v = (XYPair *)std::calloc(1, sizeof(XYPair));
        v->x = (int16_t)x;
        v->y = (int16_t)y;
        *link = v;
        link = &v->next;
    }
    appendTo(Circuit.WireListHead, w);
    return w;
}

TextNode *AddText(const char *text, int x, int y)
{
    TextNode *last = Circuit.TextListHead;
    while (last->next != Circuit.TextListHead)
        last = last->next;
    TextNode *t = NewTextNode(last);
    t->font.lfHeight = -12;
    t->font.lfWeight = 400;
    std::strcpy(t->font.lfFaceName, "Arial");
    t->textLength = (int32_t)std::strlen(text);
    // The node gets its own heap copy, so callers may pass literals; textLength leaves out the
    // terminator.
    t->text = strdup(text);
    t->editBox = RECT{x, y, x + 80, y + 20};
    // Lies inside editBox: a text at 100, 50 has the edit box 100, 50 to 180, 70 and the text box
    // 102, 52 to 160, 66.
    t->textBox = RECT{x + 2, y + 2, x + 60, y + 16};
    return t;
}

ObjListNode *DefineMacro(const char *name)
{
    // This record hangs only from the symbol device's lib and is not put in the library list here,
    // so Lib and PlaceMacro won't find the macro through this call alone.
    auto *lib = (ObjLibNode *)std::calloc(1, sizeof(ObjLibNode));
    lib->type = dtSymbol;
    // strncpy may write no terminator for a long name; the zeroed memory from calloc supplies it.
    std::strncpy(lib->name, name, kNameLen - 1);
    lib->origin = loCircuitMacro;
    lib->pinTable[1] = LibPin{-20, 0, "IN", 0, 'l'};
    lib->pinTable[2] = LibPin{20, 0, "OUT", 0, 'r'};
    lib->pinTable[3].direction = 'n';
    auto *shape = (ShapeNode *)std::calloc(1, sizeof(ShapeNode));
    shape->kind = 5;
    shape->color = 7;
    shape->pts[0] = -10;
    shape->pts[1] = -10;
    shape->pts[2] = 10;
    shape->pts[3] = 10;
    shape->count = 2;
    lib->shapes = shape;
    auto *d = (ObjListNode *)std::calloc(1, sizeof(ObjListNode));
    d->type = dtSymbol;
    d->lib = lib;
    d->flags = ifDefiningMacro;
    d->s.zirovPrefix = 'X';
    std::strncpy(d->name, name, kNameLen - 1);
    // Appends at the end, so the symbol is the first device only if nothing was placed before.
    appendDevice(d);
    Circuit.MacroObjListPtr = d;
    return d;
}

ObjListNode *PlaceMacro(const char *name, int x, int y)
{
    ObjListNode *d = Place(name, x, y);
    if (d) {
        std::strncpy(d->name, name, kNameLen - 1);
        // Incremented before use: with MacroNumber at 0, the first macro placed gets 1 and the
        // next gets 2.
        d->macroNumber = (int16_t)++Circuit.MacroNumber;
    }
    return d;
}

std::string SaveTo(const std::string &path)
{
    // The path stays in Files.FileName after the save.
    SetReplyPath(&Files.FileName, path.c_str());
    return SaveHeaderCircuit();
}

namespace {

CircuitFileRead lastRead;

} // namespace

std::string (*EditorLoad)(int mode, const char *path);
void (*NumberNodesAfterLoad)();

std::string LoadFrom(const std::string &path, int mode)
{
    // Cleared before either way of loading, so after EditorLoad the messages of an earlier load
    // don't show up in LoadMessages.
    lastRead = CircuitFileRead{};
    if (EditorLoad) return EditorLoad(mode, path.c_str());
    const char *err = LoadCircuitRecords(mode, path.c_str(), lastRead);
    // Depends on the file having been opened and not on err, so a load that opened its file and
    // then reported an error is still refreshed.
    if (lastRead.opened) {
        ModelHooks.digital.setSimVarsToStopped();
        ModelHooks.app.checkTools();
        if (NumberNodesAfterLoad) NumberNodesAfterLoad();
        RestorePlotState();
    }
    return err ? err : "";
}

std::vector<std::string> LoadMessages()
{
    std::vector<std::string> texts;
    for (const ModelMessage &m : lastRead.messages)
        texts.push_back(m.text);
    return texts;
}

int CountDevices(int level, ObjListNode *head)
{
    int n = 0;
    // Each comparison adds 0 or 1. The walk needs a list head, not a first device, as it starts
    // after head and stops on meeting it again.
    for (ObjListNode *o = head->next; o != head; o = o->next)
        n += o->level == level;
    return n;
}

int CountWires(int level)
{
    int n = 0;
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next)
        n += w->level == level;
    return n;
}

int CountTexts()
{
    int n = 0;
    for (TextNode *t = Circuit.TextListHead->next; t != Circuit.TextListHead; t = t->next)
        n++;
    return n;
}

std::string Caption(HWND window)
{
    char text[256] = "";
    // A caption longer than 255 characters is cut to fit the buffer.
    GetWindowText(window, text, sizeof text);
    return text;
}

std::vector<std::string> Rows(HWND dialog, int id)
{
    std::vector<std::string> rows;
    HWND list = GetDlgItem(dialog, id);
    LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; i++) {
        char text[400] = "";
        // LB_GETTEXT is given no buffer size, so each row must fit in 400 bytes with its
        // terminator.
        SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)text);
        rows.push_back(text);
    }
    return rows;
}
