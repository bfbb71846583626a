// Tests of the model and subcircuit libraries: what makes a library valid,
// finding blocks by name with and without a copy, the end of a subcircuit,
// subcircuit file names, the questions asked about missing libraries and
// the model library's rewrite refused as data.
#include "analogfix.h"

#include "analog/modellib.h"
#include "model/fileio.h"
#include "model/resids.h"

#include <cstdio>
#include <sys/stat.h>

namespace {

class ModelLibTest : public AnalogTest {};

FILE *OpenText(const std::string &path, const std::string &text)
{
    WriteText(path, text);
    return std::fopen(path.c_str(), "r");
}

TEST_F(ModelLibTest, ValidLibrariesHaveAModelCardInCapitals)
{
    const struct {
        const char *text;
        bool valid;
    } cases[] = {
        {"* a diode\n.MODEL D1 D (IS=1N)\n", true},
        {"* a diode\r\n.MODEL D1 D (IS=1N)\r\n", true},
        {".model d1 d (is=1n)\n", false},
        {".MODEL\tD1 D (IS=1N)\n", false},
        {".SUBCKT XAMP 1 2\nR1 1 2 1K\n.ENDS XAMP\n", false},
        {"", false},
        {"  .MODEL D1 D\n", false},
    };
    for (const auto &c : cases) {
        FILE *f = OpenText(dir + "/LIB.DAT", c.text);
        ASSERT_NE(f, nullptr);
        bool valid = ValidModelFile(f);
        EXPECT_EQ(valid, c.valid) << c.text;
        if (valid) {
            // Rewound and still open.
            EXPECT_EQ(std::ftell(f), 0);
            std::fclose(f);
        }
    }
}

TEST_F(ModelLibTest, BlocksAreFoundByTheirExactName)
{
    FILE *f = OpenText(dir + "/LIB.DAT", ".MODEL DFIRST D (IS=1N)\n"
                                         "* lower-case name\n"
                                         ".MODEL d1n4148 D (IS=2N)\n"
                                         "* the diode\r\n"
                                         ".MODEL D1N4148 D (IS=3N)\r\n"
                                         "+ RS=1\r\n");
    std::string line, description;
    ASSERT_TRUE(FindModel(f, nullptr, line, description, "D1N4148"));
    EXPECT_EQ(line, ".MODEL D1N4148 D (IS=3N)\r\n");
    EXPECT_EQ(description, "* the diode\r\n");
    std::rewind(f);
    ASSERT_TRUE(FindModel(f, nullptr, line, description, "DFIRST"));
    EXPECT_EQ(description, "");
    std::rewind(f);
    EXPECT_FALSE(FindModel(f, nullptr, line, description, "D1N4001"));
    std::fclose(f);
}

TEST_F(ModelLibTest, AnyDotCardNamesABlock)
{
    // An .ENDS line naming XAMP matches when no .SUBCKT of that name comes
    // first.
    FILE *f = OpenText(dir + "/LIB.DAT", ".MODEL D1 D\n.ENDS XAMP\n.SUBCKT XAMP 1 2\n");
    std::string line, description;
    ASSERT_TRUE(FindModel(f, nullptr, line, description, "XAMP"));
    EXPECT_EQ(line, ".ENDS XAMP\n");
    std::fclose(f);
}

TEST_F(ModelLibTest, LongCardsAreReadWhole)
{
    // A card longer than 254 characters whose tail looks like a model card
    // of the name searched for: only the real card further on is found.
    std::string longCard = "* " + std::string(252, 'x') + ".MODEL DLONG D (IS=9)";
    std::string text = ".MODEL D1 D\n" + longCard + "\n* the real one\n.MODEL DLONG D (IS=1N)\n";
    FILE *f = OpenText(dir + "/LIB.DAT", text);
    std::string line, description;
    ASSERT_TRUE(FindModel(f, nullptr, line, description, "DLONG"));
    EXPECT_EQ(line, ".MODEL DLONG D (IS=1N)\n");
    EXPECT_EQ(description, "* the real one\n");
    std::fclose(f);
}

TEST_F(ModelLibTest, CopyKeepsEveryLineButTheFoundComment)
{
    std::string text = "* library\n.MODEL DA D\n* model b\n.MODEL DB D\n+ RS=1\n";
    FILE *f = OpenText(dir + "/LIB.DAT", text);
    FILE *copy = std::fopen((dir + "/COPY.DAT").c_str(), "w");
    std::string line, description;
    ASSERT_TRUE(FindModel(f, copy, line, description, "DB"));
    std::fclose(copy);
    EXPECT_EQ(ReadText(dir + "/COPY.DAT"), "* library\n.MODEL DA D\n");
    // A description that is not a comment is copied.
    FILE *g = OpenText(dir + "/LIB2.DAT", ".MODEL DA D\n+ RS=2\n.MODEL DB D\n");
    copy = std::fopen((dir + "/COPY.DAT").c_str(), "w");
    ASSERT_TRUE(FindModel(g, copy, line, description, "DB"));
    std::fclose(copy);
    std::fclose(g);
    EXPECT_EQ(ReadText(dir + "/COPY.DAT"), ".MODEL DA D\n+ RS=2\n");
    // Without the block every line is copied.
    std::rewind(f);
    copy = std::fopen((dir + "/COPY.DAT").c_str(), "w");
    EXPECT_FALSE(FindModel(f, copy, line, description, "DC"));
    std::fclose(copy);
    EXPECT_EQ(ReadText(dir + "/COPY.DAT"), text);
    std::fclose(f);
}

TEST_F(ModelLibTest, EndOfSubcircuit)
{
    const struct {
        const char *line;
        bool ends;
    } cases[] = {
        {".ENDS XAMP\r\n", true}, {".ends xamp\n", true},      {".ENDS XAMP", true},
        {".ENDS\tXAMP\n", false}, {".ENDS\n", false},          {".ENDS XAMP2\n", false},
        {".END XAMP\n", false},   {".ENDS  XAMP extra", true}, {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EndOfSubCkt(c.line, "XAMP"), c.ends) << c.line;
}

TEST_F(ModelLibTest, SubcircuitFileNames)
{
    const struct {
        const char *device, *file;
    } cases[] = {
        {"OPAMP", "OPAMP.SUB"},
        {"ABCDEFGH123~", "ABCDEF23.SUB"},
        {"Op-Amp~", "OPAMP.SUB"},
        {"ABCDEFGHX1", "ABCDEFG1.SUB"},
        {"ABCDEFGH", "ABCDEFGH.SUB"},
        {"LM 324 quad~", "LM324QUA.SUB"},
        {"~", "*.SUB"},
        {"-", "*.SUB"},
        {"timer555-", "TIMER555.SUB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SubCircuitFileName(c.device), c.file) << c.device;
}

TEST_F(ModelLibTest, MissingAndInvalidLibrariesAreAskedAbout)
{
    SetReplyPath(&Files.ModelLib, "MISSING.DAT");
    EXPECT_EQ(OpenModelLib(), nullptr);
    WriteText(dir + "/BAD.DAT", ".model d1 d\n");
    SetReplyPath(&Files.ModelLib, "BAD.DAT");
    EXPECT_EQ(OpenModelLib(), nullptr);
    WriteText(dir + "/AMP.SUB", ".SUBCKT XAMP 1 2\n.ENDS XAMP\n");
    EXPECT_EQ(OpenSubCircuitLib("AMP~"), nullptr);
    EXPECT_EQ(OpenSubCircuitLib("NONE"), nullptr);
    std::vector<std::string> expected = {
        "ERROR: Could not find the model file:\rMISSING.DAT\rWould you like to look for it?",
        "ERROR: BAD.DAT\ris not a valid model file. Do you\rwant to select another file name?",
        "ERROR: AMP.SUB\ris not a valid sub-circuit file. Do you\rwant to select another file "
        "name?",
        "ERROR: Could not find the sub-circuit file:\rNONE.SUB\rWould you like to look for it?",
    };
    EXPECT_EQ(ShownMessages(), expected);
    EXPECT_STREQ(Files.SubCircuitLib.path, "NONE.SUB");
    // A name without letters or digits goes straight to the file dialog,
    // which headless runs cancel.
    plat_clear_message_boxes();
    EXPECT_EQ(OpenSubCircuitLib("~"), nullptr);
    EXPECT_TRUE(ShownMessages().empty());
}

TEST_F(ModelLibTest, ValidLibrariesOpenAtTheirStart)
{
    WriteText(dir + "/MODEL.DAT", "* one\n.MODEL D1 D\n");
    FILE *f = OpenModelLib();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::ftell(f), 0);
    std::fclose(f);
    WriteText(dir + "/OPAMP.SUB", ".SUBCKT XOPAMP1 1 2\n.MODEL DC D\n.ENDS XOPAMP1\n");
    f = OpenSubCircuitLib("OpAmp~");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(ShownMessages().empty());
}

// A library that may not be replaced as it stands: the rewrite shows and
// asks nothing, leaves the file as it was, and gives the refusal with the
// library it made. Saved under another name, those bytes become the model
// library; a file refused in turn keeps them for yet another name.
TEST_F(ModelLibTest, ARefusedRewriteGivesTheLibraryItMadeAndAsksNothing)
{
    const std::string lib = dir + "/MODEL.DAT", text = "* one\r\n.MODEL D1 D\r\n";
    WriteText(lib, text);
    ASSERT_EQ(chmod(lib.c_str(), 0444), 0);
    ASSERT_TRUE(SetReplyPath(&Files.ModelLib, lib.c_str()));
    ModelLibraryRewrite refused =
        RewriteModelLibrary(Files.ModelLib.path, "D2", "*two\n.MODEL D2 D\n");
    EXPECT_EQ(refused.problem, msgModelLibraryReadOnly);
    EXPECT_TRUE(ModelLibraryRefused(refused));
    EXPECT_EQ(refused.library, lib);
    EXPECT_EQ(refused.bytes, text + "*two\r\n.MODEL D2 D\r\n");
    EXPECT_EQ(ReadText(lib), text);
    EXPECT_TRUE(ShownMessages().empty());

    FileReply other{};
    ASSERT_TRUE(SetReplyPath(&other, (dir + "/RO.DAT").c_str()));
    WriteText(other.path, text);
    ASSERT_EQ(chmod(other.path, 0444), 0);
    ModelLibraryRewrite again = SaveModelLibraryAs(refused.bytes, other);
    EXPECT_EQ(again.problem, msgModelLibraryReadOnly);
    EXPECT_EQ(again.library, other.path);
    EXPECT_EQ(again.bytes, refused.bytes);
    EXPECT_STREQ(Files.ModelLib.path, lib.c_str());

    ASSERT_TRUE(SetReplyPath(&other, (dir + "/OTHER.DAT").c_str()));
    EXPECT_EQ(SaveModelLibraryAs(refused.bytes, other).problem, 0);
    EXPECT_EQ(ReadText(other.path), refused.bytes);
    EXPECT_STREQ(Files.ModelLib.path, other.path);
    EXPECT_TRUE(ShownMessages().empty());
}

} // namespace
