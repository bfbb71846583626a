// Model dialogs: the models listed for a device, the rows a model card fills,
// values entered row by row, the card written back, and the model library
// rewritten around one model, driven through the selection and the editor.
#include "adlgfix.h"

#include "analog/modeldlg.h"
#include "analog/modellib.h"
#include "analog/paramlist.h"
#include "dialog/dlgskel.h"
#include "model/devdata.h"
#include "model/faults.h"
#include "model/fileio.h"
#include "model/message.h"
#include "model/resids.h"
#include "model/shared.h"
#include "hangguard.h"
#include "plat.h"

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kModelList = 10402, kEdit = 10399, kDelete = 10400, kSelect = 10541;
constexpr int kName = 10406, kDescription = 10410;

const char *const kLibrary = "* Test library\r\n"
                             "*Switching diode\r\n"
                             ".MODEL D1N4148 D(IS=2.52n RS=.568 N=1.752\r\n"
                             "+ CJO=4p M=.4 TT=20n)\r\n"
                             "*Zener 5.1V\r\n"
                             ".MODEL D1N751 D(IS=1e-14 BV=5.1)\r\n"
                             "*General purpose NPN\r\n"
                             ".MODEL Q2N2222 NPN(IS=14f BF=200)\r\n"
                             "*General purpose PNP\r\n"
                             ".MODEL Q2N2907 PNP(IS=650f BF=230)\r\n"
                             ".MODEL Qlower npn(IS=1f)\r\n"
                             "*Junction FET\r\n"
                             ".MODEL J2N3819 NJF(VTO=-3 B=1.5 BETA=1.3m)\r\n"
                             ".MODEL DDEFAULT D()\r\n"
                             "* the end\r\n";

class Models : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        WriteText("MODEL.DAT", kLibrary);
    }
    std::vector<std::string> entries(char prefix, char polarity, bool zener)
    {
        FILE *f = std::fopen("MODEL.DAT", "r");
        std::vector<std::string> e = ModelEntries(f, ".MODEL", prefix, polarity, zener);
        std::fclose(f);
        return e;
    }
    // The editor's rows for a model card of a kind.
    std::vector<std::string> rowsOf(char prefix, const std::vector<std::string> &lines,
                                    CardWords *read = nullptr)
    {
        int first, last;
        GetZirovStringNums(prefix, &first, &last);
        std::vector<std::string> rows = TableRows(first, last);
        for (size_t i = 0; i < lines.size(); i++)
            ReadParameters(rows, lines[i], i == 0, read);
        return rows;
    }
    static bool endsWith(const std::string &text, const std::string &end)
    {
        return text.size() >= end.size() &&
               text.compare(text.size() - end.size(), end.size(), end) == 0;
    }
    static const std::string &row(const std::vector<std::string> &rows, const char *key)
    {
        for (const std::string &r : rows)
            if (RowKey(r) == key) return r;
        static const std::string none;
        return none;
    }
};

} // namespace

TEST_F(Models, TheListHoldsTheModelsOfTheDevicesKindAndPolarity)
{
    EXPECT_EQ(entries('Q', 'N', false), std::vector<std::string>{"2N2222\tGeneral purpose NPN"});
    EXPECT_EQ(entries('Q', 'P', false), std::vector<std::string>{"2N2907\tGeneral purpose PNP"});
    // Zener models (a description starting with Z) only for zener devices.
    EXPECT_EQ(entries('D', 0, true), std::vector<std::string>{"1N751\tZener 5.1V"});
    EXPECT_EQ(entries('D', 0, false),
              (std::vector<std::string>{"1N4148\tSwitching diode", "DEFAULT\tJunction FET"}))
        << "a card right after another card shares its description";
    EXPECT_EQ(entries('J', 'N', false), std::vector<std::string>{"2N3819\tJunction FET"});
}

TEST_F(Models, NamesLongerThanALabelAreNotListed)
{
    WriteText("MODEL.DAT", ".MODEL D1234567890123456 D(IS=1)\r\n.MODEL D123456789012345 D()\r\n");
    EXPECT_EQ(entries('D', 0, false), std::vector<std::string>{"123456789012345"});
}

TEST_F(Models, ACardFillsTheRowsOfExactlyItsKeys)
{
    std::vector<std::string> rows = rowsOf('D', {".MODEL DX D(IS=2e-14 N=1)"});
    EXPECT_EQ(row(rows, "IS"), "IS:\tSaturation current\t20.00f");
    EXPECT_EQ(row(rows, "N"), "N:\tEmission coefficient\t1.000") << "a value equal to its default";
    int marked = 0;
    for (const std::string &r : rows)
        marked += RowHasMarker(r);
    EXPECT_EQ(marked, 13) << "every other row keeps its default marker";
    EXPECT_EQ(row(rows, "RS"), "RS:\tOhmic resistance\t0.000\t*");

    // B of a JFET is the doping tail, never BETA.
    rows = rowsOf('J', {".MODEL J2N3819 NJF(VTO=-3 B=1.5 BETA=1.3m)"});
    EXPECT_EQ(RowValue(row(rows, "B")), "1.500");
    EXPECT_EQ(RowValue(row(rows, "BETA")), "1.300m");
    EXPECT_EQ(RowValue(row(rows, "VTO")), "-3.000");

    // Keys in any case, "KEY = value" with blanks, continuation lines, the
    // netlist's scale factors, and the parameters the table does not know
    // kept in order.
    CardWords read;
    rows = rowsOf('D', {".MODEL DY D (is=7F RS = 2 ISR=1e-10", "+ bv=5 XYZ CJO=2mil)"}, &read);
    EXPECT_EQ(RowValue(row(rows, "IS")), "7.000f");
    EXPECT_EQ(RowValue(row(rows, "RS")), "2.000");
    EXPECT_EQ(RowValue(row(rows, "BV")), "5.000");
    EXPECT_EQ(RowValue(row(rows, "CJO")), "50.80u");
    EXPECT_EQ(read.unknown, (std::vector<std::string>{"ISR=1e-10", "XYZ"}));
    EXPECT_EQ(read.taken[0], "is=7F");
    EXPECT_EQ(read.taken[1], "RS=2");

    // Flags of a lossy line by their exact names.
    read = CardWords{};
    rows = rowsOf('O', {".MODEL OL LTRA(R=1 LININTERP TRUNC)"}, &read);
    EXPECT_EQ(RowValue(row(rows, "LININTERP")), "YES");
    EXPECT_EQ(RowValue(row(rows, "TRUNCNR")), "NO");
    EXPECT_TRUE(RowHasMarker(row(rows, "TRUNCNR")));
}

TEST_F(Models, ValuesEnteredIntoRows)
{
    int first, last;
    GetZirovStringNums('D', &first, &last);
    std::string table = LoadText(first + 1); // IS
    std::string r = ListRowOf(table);
    struct Step {
        const char *entered;
        EnterResult result;
        const char *row;
    } steps[] = {
        {"abc", erNoNumber, "IS:\tSaturation current\t10.00f\t*"},
        {"10f", erSame, "IS:\tSaturation current\t10.00f\t*"}, // the same number
        {"", erSame, "IS:\tSaturation current\t10.00f\t*"},
        {"4k7", erNoNumber, "IS:\tSaturation current\t10.00f\t*"},
        {"1e38k", erDoesNotFit, "IS:\tSaturation current\t10.00f\t*"},
        {"-0.5n", erChanged, "IS:\tSaturation current\t-500.0p"},
        {"+1nA", erChanged, "IS:\tSaturation current\t1.000n"},
        {"-.5n", erChanged, "IS:\tSaturation current\t-500.0p"},
        {"*", erChanged, "IS:\tSaturation current\t10.00f\t*"},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(EnterRowValue(r, s.entered, table), s.result) << s.entered;
        EXPECT_EQ(r, s.row) << s.entered;
    }

    GetZirovStringNums('O', &first, &last);
    table = LoadText(first + 9); // LININTERP
    r = ListRowOf(table);
    EXPECT_EQ(EnterRowValue(r, "maybe", table), erFlagWordOnly);
    EXPECT_EQ(EnterRowValue(r, "no", table), erChanged) << "the default word typed counts";
    EXPECT_EQ(r, "flag\tLININTERP Use linear interpolation\tNO");
    EXPECT_EQ(EnterRowValue(r, "No", table), erSame);
    EXPECT_EQ(EnterRowValue(r, "yes", table), erChanged);
    EXPECT_EQ(RowValue(r), "YES");
}

TEST_F(Models, TheModelTextWrittenFromTheRows)
{
    std::vector<std::string> rows = rowsOf('D', {});
    std::string is = rows[0];
    EnterRowValue(rows[0], "1e-15", is);
    EXPECT_EQ(ModelText("Test", ".MODEL DNEW D(", rows, {}), "*Test\n.MODEL DNEW D(IS=1.000f)\n");
    EXPECT_EQ(ModelText("", ".MODEL DNEW D(", rowsOf('D', {}), {}), "\n.MODEL DNEW D)\n")
        << "no description: an empty line; no parameter: the ( becomes )";

    // Parameters present in the card are written even at their defaults and,
    // unless changed, as the card had them; the unknown ones follow as they
    // stood; long cards go on in "+ " lines.
    CardWords read;
    rows = rowsOf('Q',
                  {".MODEL Q1 NPN(IS=1.2345e-16 BF=250 NF=1 VAF=80 IKF=50m ISE=10f NE=1.5 BR=4",
                   "+ NR=1 RB=10 RE=0.5 RC=1 CJE=20p VJE=0.75 MJE=0.33 TF=0.3n QCO=2)"},
                  &read);
    EnterRowValue(rows[1], "300", LoadText(6022)); // BF
    std::string text = ModelText("", ".MODEL Q1 NPN(", rows, read);
    // First line: 1 for the line feed, 14 for the header, then items until
    // more than 65 characters are there.
    EXPECT_EQ(text, "\n.MODEL Q1 NPN(IS=1.2345e-16 BF=300.0 NF=1 VAF=80 IKF=50m ISE=10f \n"
                    "+ NE=1.5 BR=4 NR=1 RB=10 RE=0.5 RC=1 CJE=20p VJE=0.75 MJE=0.33 TF=0.3n \n"
                    "+ QCO=2)\n");
}

TEST_F(Models, ModelNamesAreOneToSevenLettersAndDigits)
{
    struct Case {
        const char *name;
        int result;
    } cases[] = {{"NEW", 0},     {"1N4148B", 0}, {"", 5050},        {"TOOLONG8", 5050},
                 {"AB-1", 5050}, {"A B", 5050},  {"DEFAULT", 5049}, {"default", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(CheckModelName(c.name), c.result) << c.name;
}

TEST_F(Models, TheLibraryIsRewrittenAroundOneModel)
{
    // Replaced where it stood, the old description and continuation gone.
    EXPECT_EQ(
        RewriteModelLibrary(Files.ModelLib.path, "D1N4148", "*Fast\n.MODEL D1N4148 D(IS=1.000n)\n")
            .problem,
        0);
    std::string text = ReadText("MODEL.DAT");
    EXPECT_NE(
        text.find("* Test library\r\n*Fast\r\n.MODEL D1N4148 D(IS=1.000n)\r\n*Zener 5.1V\r\n"),
        std::string::npos)
        << text;
    EXPECT_EQ(text.find("Switching"), std::string::npos);
    EXPECT_EQ(text.find("CJO=4p"), std::string::npos);

    // A new name goes to the end and leaves the old model.
    EXPECT_EQ(RewriteModelLibrary(Files.ModelLib.path, "D1N4148B",
                                  "*Copy\n.MODEL D1N4148B D(IS=2.000n)\n")
                  .problem,
              0);
    text = ReadText("MODEL.DAT");
    EXPECT_NE(text.find(".MODEL D1N4148 D(IS=1.000n)"), std::string::npos);
    EXPECT_TRUE(endsWith(text, "* the end\r\n*Copy\r\n.MODEL D1N4148B D(IS=2.000n)\r\n")) << text;

    // Deleting takes the description and the "+" lines and keeps what follows.
    WriteText("MODEL.DAT", kLibrary);
    EXPECT_EQ(RewriteModelLibrary(Files.ModelLib.path, "D1N4148", nullptr).problem, 0);
    text = ReadText("MODEL.DAT");
    EXPECT_EQ(text.substr(0, 36), "* Test library\r\n*Zener 5.1V\r\n.MODEL ");

    EXPECT_EQ(RewriteModelLibrary(Files.ModelLib.path, "DNOSUCH", nullptr).problem, 5054);
    EXPECT_EQ(RewriteModelLibrary(Files.ModelLib.path, "DDEFAULT", nullptr).problem, 5052);
    EXPECT_EQ(ReadText("MODEL.DAT"), text) << "nothing changed by the refusals";
    EXPECT_TRUE(TemporaryFiles(".").empty());
}

namespace {

// What two editors adding models to one library at once left: the models
// whose save reported success, those of them not in the library at the end,
// and the saves refused (each with its box: the library and why).
struct Additions {
    int saved = 0, lost = 0, refused = 0;
};

// Two editors, each this one forked, adding models each to MODEL.DAT
// through the model editor's save.
Additions addFromTwoEditors(int models)
{
    pid_t editors[2];
    for (int e = 0; e < 2; e++) {
        editors[e] = fork();
        EXPECT_GE(editors[e], 0);
        if (editors[e] != 0) continue;
        // Each editor notes the models it saved and the saves it was refused.
        std::string saved;
        int refused = 0, other = 0;
        for (int i = 0; i < models; i++) {
            const std::string name = std::string("D") + (char)('A' + e) + std::to_string(i);
            const std::string text = "*" + name + "\n.MODEL " + name + " D(IS=1n)\n";
            ModelLibraryRewrite result =
                RewriteModelLibrary(Files.ModelLib.path, name, text.c_str());
            if (result.problem == 0) saved += name + "\n";
            refused += result.problem == msgModelLibraryKept && !result.reason.empty();
            other += result.problem != 0 &&
                     (result.problem != msgModelLibraryKept || result.reason.empty());
        }
        WriteText("saved" + std::to_string(e), saved);
        WriteText("refused" + std::to_string(e), std::to_string(refused));
        _exit(other);
    }
    HangGuard guard("two editors saving models", 600);
    for (pid_t pid : editors) {
        int status;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a save neither saved nor refused";
    }
    const std::string library = ReadText("MODEL.DAT");
    Additions done;
    for (int e = 0; e < 2; e++) {
        std::string names = ReadText("saved" + std::to_string(e));
        for (size_t at = 0, end; (end = names.find('\n', at)) != std::string::npos; at = end + 1) {
            done.saved++;
            done.lost +=
                library.find(".MODEL " + names.substr(at, end - at) + " D(") == std::string::npos;
        }
        done.refused += std::atoi(ReadText("refused" + std::to_string(e)).c_str());
    }
    EXPECT_EQ(library.rfind(kLibrary, 0), 0u) << "the models that were there stay";
    EXPECT_TRUE(TemporaryFiles(".").empty());
    return done;
}

} // namespace

// Two editors adding 100 models each to one library at once, through the
// model editor's save: every model whose save reported success is in the
// library at the end (a save may be refused with its box, none is here), so
// no rewrite puts back the library as it read it over the other's.
TEST_F(Models, TwoEditorsAddingModelsAtOnceLoseNone)
{
    Additions done = addFromTwoEditors(100);
    EXPECT_EQ(done.lost, 0) << "of " << done.saved << " models saved";
    EXPECT_EQ(done.saved, 200) << "no save waited in vain";
}

// The same with 150 models each while a cleanup removes the library's lock
// file every 10 ms: every model whose save reported success is in the
// library at the end, as no editor holds the lock of a lock file removed
// while the other holds the one made anew.
TEST_F(Models, ALockFileRemovedWhileHeldLosesNoModel)
{
    const std::string lock = std::filesystem::weakly_canonical("MODEL.DAT").string() + ".LCK";
    pid_t remover = fork();
    ASSERT_GE(remover, 0);
    if (remover == 0) {
        for (;;) {
            unlink(lock.c_str());
            usleep(10000);
        }
    }
    Additions done = addFromTwoEditors(150);
    kill(remover, SIGKILL);
    waitpid(remover, nullptr, 0);
    EXPECT_EQ(done.lost, 0) << "of " << done.saved << " models saved";
    EXPECT_EQ(done.saved + done.refused, 300);
}

// A library whose lock another program keeps (its rewrite has not ended):
// the model editor's OK waits, then says why in a box and writes nothing;
// the editor stays open with the user's model, and once the lock is let go
// the same OK saves it.
TEST_F(Models, ALibraryAnotherProgramIsRewritingKeepsTheEditorsModel)
{
    PutSelected("Diode~", 100, 100, "D1", "1N4148");
    FSLock other;
    ASSERT_EQ(FSLockFile("MODEL.DAT", &other), noErr);
    UseTestClock();
    plat_answer_message_box("could not be", IDOK);
    std::string kept, meanwhile;
    Script({
        [](HWND selection) { Click(selection, kEdit); },
        [](HWND editor) {
            Type(editor, kName, "NEW");
            Click(editor, IDOK);
        },
        [&](HWND editor) {
            kept = Field(editor, kName);
            meanwhile = ReadText("MODEL.DAT");
            FSUnlock(&other);
            Click(editor, IDOK);
        },
        [](HWND selection) { Click(selection, IDCANCEL); },
    });
    BLD_SelectEditModelDlgFunc(nullptr, 0, 0, 0, 0);
    EXPECT_EQ(kept, "NEW");
    EXPECT_EQ(meanwhile, kLibrary);
    const std::string lock = std::filesystem::weakly_canonical("MODEL.DAT").string() + ".LCK";
    EXPECT_EQ(ShownMessages(),
              std::vector<std::string>{"ERROR: The model library could not be\rrewritten; it was "
                                       "left as it was.\rMODEL.DAT:\ranother program is "
                                       "rewriting it and holds its lock " +
                                       lock + "."});
    EXPECT_NE(ReadText("MODEL.DAT").find(".MODEL DNEW D("), std::string::npos);
}

// A library that is no longer valid when the selection's Delete rewrites
// it: the question whether to choose another file, and the box that says
// there is no library, wait for the user with the library's lock free, so
// that another editor's rewrite meanwhile goes on rather than giving up.
TEST_F(Models, NoBoxWaitsWhileTheLibrarysLockIsHeld)
{
    PutSelected("Diode~", 100, 100, "D1", "1N4148");
    plat_clear_message_boxes();
    std::vector<bool> lockFree;
    auto lockFreeWhileShown = [&](HWND) {
        lockFree.push_back(AnotherEditorTakesTheLock("MODEL.DAT"));
    };
    Script({
        [](HWND selection) {
            WriteText("MODEL.DAT", "* no models here\r\n");
            Click(selection, kDelete);
        },
        lockFreeWhileShown,
        lockFreeWhileShown,
        [](HWND selection) { Click(selection, IDCANCEL); },
    });
    BLD_SelectEditModelDlgFunc(nullptr, 0, 0, 0, 0);
    EXPECT_EQ(lockFree, (std::vector<bool>{true, true}));
    const std::vector<std::string> shown = ShownMessages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find("is not a valid model file"), std::string::npos) << shown[0];
    EXPECT_NE(shown[1].find("Unable to open zirov"), std::string::npos) << shown[1];
    EXPECT_EQ(ReadText("MODEL.DAT"), "* no models here\r\n");
}

TEST_F(Models, ANewModelDoesNotRunIntoALastLineWithoutItsEnd)
{
    WriteText("MODEL.DAT", ".MODEL DA D(IS=1n)\r\n* last words");
    EXPECT_EQ(RewriteModelLibrary(Files.ModelLib.path, "DB", "*B\n.MODEL DB D()\n").problem, 0);
    EXPECT_EQ(ReadText("MODEL.DAT"),
              ".MODEL DA D(IS=1n)\r\n* last words\r\n*B\r\n.MODEL DB D()\r\n");
}

TEST_F(Models, ALibraryElsewhereIsRewrittenInItsFolder)
{
    std::filesystem::create_directories("lib");
    WriteText("lib/MY.DAT", kLibrary);
    SetReplyPath(&Files.ModelLib, (dir + "/lib/MY.DAT").c_str());
    EXPECT_EQ(RewriteModelLibrary(Files.ModelLib.path, "D1N4148", nullptr).problem, 0);
    EXPECT_EQ(ReadText("lib/MY.DAT").find("D1N4148"), std::string::npos);
    EXPECT_TRUE(TemporaryFiles("lib").empty());
    EXPECT_TRUE(TemporaryFiles(".").empty());
}

TEST_F(Models, AFailedWriteKeepsTheOldLibrary)
{
    // A large library that the file size limit lets the copy write only in
    // part.
    std::string big = kLibrary;
    for (int i = 0; i < 2000; i++)
        big += std::string("* filler line ").append(std::to_string(i)) + "\r\n";
    WriteText("MODEL.DAT", big);
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ModelLibraryRewrite result = RewriteModelLibrary(Files.ModelLib.path, "D1N4148", nullptr);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result.problem, 5136);
    EXPECT_EQ(ReadText("MODEL.DAT"), big);
    EXPECT_TRUE(TemporaryFiles(".").empty());
    // The box names the library and the system's reason.
    plat_clear_message_boxes();
    ShowModelProblem(result);
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{
                                   "ERROR: The model library could not be\rrewritten; it was left "
                                   "as it was.\r" +
                                   std::string(Files.ModelLib.path) + ":\rFile too large."});
}

TEST_F(Models, AFullDiskIsReportedAsSuch)
{
    TinyDisk disk(dir + "/disk", 16);
    if (!disk.mounted()) GTEST_SKIP() << "no file system can be mounted here";
    // The library takes two of the four pages and a filler the other two:
    // the copy finds no room.
    std::string big = kLibrary;
    while (big.size() < 5000)
        big += "* filler line\r\n";
    SetReplyPath(&Files.ModelLib, (disk.path() + "/MODEL.DAT").c_str());
    WriteText(disk.path() + "/MODEL.DAT", big);
    WriteText(disk.path() + "/filler", std::string(8192, 'x'));
    ModelLibraryRewrite result = RewriteModelLibrary(Files.ModelLib.path, "D1N4148", nullptr);
    EXPECT_EQ(result.problem, 5136);
    EXPECT_EQ(ReadText(disk.path() + "/MODEL.DAT"), big);
    EXPECT_TRUE(TemporaryFiles(disk.path()).empty());
    plat_clear_message_boxes();
    ShowModelProblem(result);
    EXPECT_EQ(ShownMessages(),
              std::vector<std::string>{
                  "ERROR: The model library could not be\rrewritten; it was left as it was.\r" +
                  disk.path() + "/MODEL.DAT:\rNo space left on device."});
}

TEST_F(Models, LinesAreCopiedWholeWithTheirNulBytes)
{
    // Comments holding NUL bytes ahead of the model edited.
    const std::string kept = std::string("* note\0hidden\r\n", 15) +
                             ".MODEL D1N4001 D(IS=14n)\r\n" + std::string("* more\0text\r\n", 13) +
                             ".MODEL D1N4003 D(IS=15n)\r\n";
    WriteText("MODEL.DAT", kept + ".MODEL D1N4002 D(IS=16n)\r\n");
    // Each such line is copied past its NUL, and the next line stays a
    // line of its own.
    EXPECT_EQ(
        RewriteModelLibrary(Files.ModelLib.path, "D1N4002", "*New\n.MODEL D1N4002 D(IS=17n)\n")
            .problem,
        0);
    EXPECT_EQ(ReadText("MODEL.DAT"), kept + "*New\r\n.MODEL D1N4002 D(IS=17n)\r\n");
}

TEST_F(Models, ALineLongerThanTheEditorCanShowIsRefused)
{
    std::string library = kLibrary;
    library += "*" + std::string(kModelLineLimit, 'x') + "\r\n";
    WriteText("MODEL.DAT", library);
    plat_clear_message_boxes();
    plat_answer_message_box("", IDNO);
    EXPECT_EQ(ChangeModelLibrary("D1N4148", nullptr).problem, 5053);
    EXPECT_EQ(ReadText("MODEL.DAT"), library);
    ASSERT_EQ(plat_message_boxes().size(), 1u);
    EXPECT_NE(plat_message_boxes()[0].text.find("holds a line longer than 16384 characters"),
              std::string::npos);
    // A line of exactly the limit (its CR counted, its LF not) is read.
    library = std::string(kLibrary) + "*" + std::string(kModelLineLimit - 2, 'x') + "\r\n";
    WriteText("MODEL.DAT", library);
    EXPECT_EQ(RewriteModelLibrary(Files.ModelLib.path, "D1N4148", nullptr).problem, 0);
}

TEST_F(Models, SelectingEditingAndDeletingThroughTheDialogs)
{
    ObjListNode *diode = PutSelected("Diode~", 100, 100, "D1", "1n4148");
    std::vector<std::string> listed;
    int before = Circuit.Changes;
    Script({
        [&](HWND selection) {
            EXPECT_EQ(Caption(selection), "Diode Model Selections");
            listed = Rows(selection, kModelList);
            EXPECT_EQ(SendDlgItemMessage(selection, kModelList, LB_GETCURSEL, 0, 0), 0)
                << "the label's model is chosen, in any case";
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(selection, kEdit)));
            Click(selection, kEdit);
        },
        [](HWND editor) {
            EXPECT_EQ(Caption(editor), "Diode Model Parameters");
            EXPECT_EQ(Field(editor, kName), "1N4148");
            EXPECT_EQ(Field(editor, kDescription), "Switching diode");
            std::vector<std::string> rows = Rows(editor, kParamList);
            EXPECT_EQ(rows[0], "IS:\tSaturation current\t2.520n");
            // IS: click its row, type the new value, press Enter.
            SendDlgItemMessage(editor, kParamList, LB_SETCURSEL, 0, 0);
            SendMessage(editor, WM_COMMAND, kParamList,
                        MAKELPARAM((WORD)(UINT_PTR)GetDlgItem(editor, kParamList), LBN_SELCHANGE));
            EXPECT_EQ(Field(editor, kParamValue), "2.520n");
            Type(editor, kParamValue, "1e-15");
            Click(editor, kParamEnter);
        },
        [](HWND editor) {
            EXPECT_EQ(Rows(editor, kParamList)[0], "IS:\tSaturation current\t1.000f");
            Type(editor, kName, "NEW");
            Type(editor, kDescription, " Test ");
            Click(editor, IDOK);
        },
        [&](HWND selection) {
            EXPECT_NE(Rows(selection, kModelList), listed) << "the list is filled again";
            SendDlgItemMessage(selection, kModelList, LB_SELECTSTRING, (WPARAM)-1, (LPARAM) "NEW");
            SendMessage(
                selection, WM_COMMAND, kModelList,
                MAKELPARAM((WORD)(UINT_PTR)GetDlgItem(selection, kModelList), LBN_SELCHANGE));
            Click(selection, kSelect);
        },
        [](HWND selection) { Click(selection, kDelete); },
        [](HWND selection) { Click(selection, IDCANCEL); },
    });
    EXPECT_EQ(BLD_SelectEditModelDlgFunc(nullptr, 0, 0, 0, 0), IDCANCEL);
    EXPECT_EQ(listed,
              (std::vector<std::string>{"1N4148\tSwitching diode", "DEFAULT\tJunction FET"}));
    EXPECT_STREQ(GetDeviceLabel(diode), "NEW");
    EXPECT_GT(Circuit.Changes, before);
    std::string text = ReadText("MODEL.DAT");
    EXPECT_EQ(text.find("DNEW"), std::string::npos) << "deleted again: " << text;
    EXPECT_NE(text.find(".MODEL D1N4148 D(IS=2.52n RS=.568"), std::string::npos)
        << "the old model stays";
}

TEST_F(Models, SelectingTheModelADeviceHasChangesNothing)
{
    ObjListNode *diode = PutSelected("Diode~", 100, 100, "D1", "1N4148");
    int before = Circuit.Changes;
    Script({
        [](HWND selection) { Click(selection, kSelect); },
        [](HWND selection) { Click(selection, IDCANCEL); },
    });
    BLD_SelectEditModelDlgFunc(nullptr, 0, 0, 0, 0);
    EXPECT_STREQ(GetDeviceLabel(diode), "1N4148");
    EXPECT_EQ(Circuit.Changes, before);
}

TEST_F(Models, TheEditorSavesTheNewModelsText)
{
    PutSelected("Diode~", 100, 100, "D1", "1N4148");
    Script({
        [](HWND selection) { Click(selection, kEdit); },
        [](HWND editor) {
            Type(editor, kName, "NEW");
            Type(editor, kDescription, "Test");
            Click(editor, IDOK);
        },
    });
    BLD_SelectEditModelDlgFunc(nullptr, 0, 0, 0, 0);
    std::string text = ReadText("MODEL.DAT");
    EXPECT_TRUE(endsWith(text,
                         "* the end\r\n*Test\r\n.MODEL DNEW D(IS=2.52n RS=.568 N=1.752 TT=20n "
                         "CJO=4p M=.4)\r\n"))
        << text;
}

// A library reached through a link and readable by its owner alone: the
// edited library is written into the file the link names, which keeps its
// permissions, and the link stays a link.
TEST_F(Models, TheSavedLibraryKeepsItsLinkAndItsPermissions)
{
    std::filesystem::create_directories("shared");
    WriteText("shared/REAL.DAT", kLibrary);
    ASSERT_EQ(chmod("shared/REAL.DAT", 0600), 0);
    std::filesystem::remove("MODEL.DAT");
    std::filesystem::create_symlink("shared/REAL.DAT", "MODEL.DAT");
    PutSelected("Diode~", 100, 100, "D1", "1N4148");
    Script({
        [](HWND selection) { Click(selection, kEdit); },
        [](HWND editor) {
            Type(editor, kName, "NEW");
            Click(editor, IDOK);
        },
    });
    BLD_SelectEditModelDlgFunc(nullptr, 0, 0, 0, 0);
    EXPECT_TRUE(std::filesystem::is_symlink("MODEL.DAT"));
    EXPECT_NE(ReadText("shared/REAL.DAT").find(".MODEL DNEW D("), std::string::npos);
    struct stat st;
    ASSERT_EQ(stat("shared/REAL.DAT", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_TRUE(TemporaryFiles("shared").empty());
}

TEST_F(Models, EditorRefusals)
{
    PutSelected("Diode~", 100, 100, "D1", "DEFAULT");
    plat_answer_message_box("consist of", IDOK);
    plat_answer_message_box("Default model", IDOK);
    Script({
        [](HWND selection) {
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(selection, kDelete)));
            Click(selection, kEdit);
        },
        [](HWND editor) {
            EXPECT_EQ(Field(editor, kDescription), "") << "the default model shows no description";
            Type(editor, kName, "BAD-1");
            Click(editor, IDOK);
        },
        [](HWND editor) {
            Type(editor, kName, "DEFAULT");
            Click(editor, IDOK);
        },
        [](HWND editor) { Click(editor, IDCANCEL); },
        [](HWND selection) { Click(selection, IDCANCEL); },
    });
    BLD_SelectEditModelDlgFunc(nullptr, 0, 0, 0, 0);
    std::vector<std::string> shown = ShownMessages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].rfind("ERROR: The model name must consist of", 0), 0u);
    EXPECT_EQ(shown[1].rfind("ERROR: Default model parameter values", 0), 0u);
    EXPECT_EQ(ReadText("MODEL.DAT"), kLibrary);
}

TEST_F(Models, ADeviceWithoutAModelIsRefused)
{
    PutSelected("Resistor~", 100, 100, "R1", "1k");
    EXPECT_EQ(BLD_SelectEditModelDlgFunc(nullptr, 0, 0, 0, 0), IDCANCEL);
    EXPECT_EQ(ShownMessages(),
              std::vector<std::string>{
                  "ERROR: A model or subcircuit can not\rbe selected for this device."});
}

TEST_F(Models, SubcircuitsCanOnlyBeSelected)
{
    WriteText("OPAMP.SUB",
              "* op-amps\r\n.MODEL DCLAMP D()\r\n*Fast op-amp\r\n.SUBCKT XFAST 1 2 3 4 5\r\n"
              "R1 1 2 1MEG\r\n.ENDS XFAST\r\n*Slow op-amp\r\n.SUBCKT XSLOW 1 2 3 4 5\r\n"
              ".ENDS XSLOW\r\n");
    ObjListNode *amp = PutSelected("Op-Amp~", 100, 100, "U1", "FAST");
    Script({
        [](HWND selection) {
            EXPECT_EQ(Caption(selection), "Subcircuit Selections");
            EXPECT_EQ(Rows(selection, kModelList),
                      (std::vector<std::string>{"FAST\tFast op-amp", "SLOW\tSlow op-amp"}));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(selection, kEdit)));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(selection, kDelete)));
            SendDlgItemMessage(selection, kModelList, LB_SETCURSEL, 1, 0);
            SendMessage(
                selection, WM_COMMAND, kModelList,
                MAKELPARAM((WORD)(UINT_PTR)GetDlgItem(selection, kModelList), LBN_SELCHANGE));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(selection, kEdit)));
            Click(selection, kSelect);
        },
        [](HWND selection) { Click(selection, IDCANCEL); },
    });
    BLD_SelectEditModelDlgFunc(nullptr, 0, 0, 0, 0);
    EXPECT_STREQ(GetDeviceLabel(amp), "SLOW");
}

TEST_F(Models, WithoutALibraryTheDeviceDataDialogOpens)
{
    std::remove("MODEL.DAT");
    PutSelected("Diode~", 100, 100, "D1", "1N4148");
    static int deviceData;
    deviceData = 0;
    DialogHooks.editDeviceData = [](HWND, UINT, UINT, UINT, UINT) { return ++deviceData; };
    plat_answer_message_box("Could not find the model file", IDNO);
    EXPECT_EQ(BLD_SelectEditModelDlgFunc(nullptr, 0, 0, 0, 0), IDCANCEL);
    EXPECT_EQ(deviceData, 1);
}
