// Device data checks, problem texts, automatic designations and the parts
// list file with its groups and its lines wrapped at 60 characters.
#include "dlgfix.h"

#include "app/app.h"
#include "app/devcheck.h"
#include "app/partslist.h"
#include "model/devdata.h"
#include "model/faults.h"
#include "model/fileio.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/select.h"
#include "schematic/sheet.h"

#include <cstring>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Gives a device the two texts the parts list is made of; the other three are passed as null.
void label(ObjListNode *d, const char *value, const char *designation)
{
    SaveDeviceData(d, value, designation, nullptr, nullptr, nullptr);
}

// Adds to the dialog fixture one way to run the command and read its file, and the first line
// expected in that file, so that a test can compare the whole text.
class PartsTest : public DialogTest {
protected:
    // Runs Save Parts List, answering the file dialog with the file's path
    // (and a question about missing data with answer); the file's text.
    std::string savePartsList(int answer = IDYES)
    {
        std::string path = dir + "/parts.prt";
        // The answer is tied to the word "missing" in the question, so it does no harm in a
        // circuit where nothing is missing and no question comes.
        plat_answer_message_box("missing", answer);
        Script script({{"Save Parts List File", [&](HWND d) {
                            SetText(d, 1152, path);
                            SendMessage(d, WM_COMMAND, IDOK, 0);
                        }}});
        Command(4016);
        // Stands for "no file written", which differs from the text of any list, as a list begins
        // with its heading.
        if (!fs::is_regular_file(path)) return "(none)";
        // Read as bytes so that the \r\n line ends stay as written. The file is then removed, so
        // that a later call in the same test cannot find the old one.
        std::vector<uint8_t> bytes = ReadFileBytes(path);
        fs::remove(path);
        return std::string(bytes.begin(), bytes.end());
    }
    std::string heading()
    {
        return std::string("Parts list for Circuit: ") + Files.FileName.path + "\r\n";
    }
};

} // namespace

// A device with level -1 is part of a macro, and a fault in it is shown by selecting the top-level
// device before it in the list. The first part stands alone at the start of the list, so its fault
// is reported but there is nothing to select.
TEST_F(DialogTest, FaultyMacroPartsSelectTheirMacroOnce)
{
    ObjListNode *inner = PlaceDevice("AND", 100, 100);
    inner->level = -1;
    EXPECT_EQ(ValidCircuitData(0, 0x81, 1), 0x1);
    EXPECT_EQ(Selection.selObjectList, nullptr)
        << "no top-level device before it: nothing selected";
    ObjListNode *macro = PlaceDevice("LED", 150, 150);
    // Two faulty parts behind the same macro, so that it comes up for selection twice.
    for (int i = 0; i < 2; i++)
        PlaceDevice("AND", 300 + 50 * i, 300)->level = -1;
    // Shift held: selecting the macro again for its second part would
    // deselect it.
    View.shiftClick = TRUE;
    EXPECT_EQ(ValidCircuitData(0, 0x81, 1), 0x1);
    View.shiftClick = FALSE;
    ASSERT_NE(Selection.selObjectList, nullptr);
    EXPECT_EQ(FirstSelectedDevice(), macro) << "the macro the faulty parts belong to";
    // Exactly one entry: neither the parts themselves nor a second entry for the macro.
    EXPECT_EQ(Selection.selObjectList->next, nullptr);
}

// Yes numbers the devices afresh, so even the given X9 becomes U1. The deleted gate is passed over
// without using up a number, and the last gate becomes U2 rather than U3.
TEST_F(DialogTest, AutoDesignateAsksAndPassesOverDeletedDevices)
{
    ObjListNode *kept = PlaceDevice("AND", 100, 100);
    ObjListNode *deleted = PlaceDevice("AND", 200, 100);
    ObjListNode *last = PlaceDevice("AND", 300, 100);
    deleted->flags |= ifDeleted;
    label(kept, nullptr, "X9");
    plat_answer_message_box("designations", IDNO);
    Command(4033);
    auto desig = [](ObjListNode *d) { return std::string(DeviceString(d->s, d->s.desigOffset)); };
    EXPECT_EQ(desig(kept), "X9") << "No changes nothing";
    plat_answer_message_box("designations", IDYES);
    Command(4033);
    EXPECT_EQ(desig(kept), "U1");
    EXPECT_EQ(desig(deleted), "") << "kept for undo only";
    EXPECT_EQ(desig(last), "U2");
}

// The gate and the resistor need a counter each, as their letters differ. Only the first request
// for memory is granted, so U1 is given out and the resistor stays without a designation.
TEST_F(DialogTest, AutomaticDesignationStopsWhenACounterCannotBeHad)
{
    ObjListNode *a = PlaceDevice("AND", 100, 100);
    ObjListNode *r = PlaceDevice("Resistor~", 200, 100);
    // Static because the hook is a plain function pointer, and a lambda that captures a local
    // cannot be turned into one. The value is assigned separately, since a static initializer
    // would run only once.
    static int allowed;
    allowed = 1;
    EditorFaults.sheetCalloc = [](size_t n, size_t size) -> void * {
        return allowed-- > 0 ? std::calloc(n, size) : nullptr;
    };
    plat_answer_message_box("memory", IDOK);
    SetAutoDesignation(1);
    EXPECT_STREQ(DeviceString(a->s, a->s.desigOffset), "U1") << "what was numbered stays";
    EXPECT_STREQ(DeviceString(r->s, r->s.desigOffset), "");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Not enough memory for this operation"});
}

// All forty share the value 1k and form one group. The length is looked at before a name is added,
// so a line may pass 60. The comma is left out where a line breaks, and the count and the value
// follow only after the last name.
TEST_F(PartsTest, FortyResistorsWrapAtSixtyCharacters)
{
    for (int i = 1; i <= 40; i++)
        label(PlaceDevice("Resistor~", 10 * i, 100), "1k",
              (std::string("R").append(std::to_string(i))).c_str());
    std::string text = savePartsList();
    // By hand: R1..R17 make 58 characters, so R18 still joins (62); the
    // next line starts with R19, reaches 59 at R33 and takes R34 (63).
    EXPECT_EQ(text, heading() +
                        "R1,R2,R3,R4,R5,R6,R7,R8,R9,R10,R11,R12,R13,R14,R15,R16,R17,R18\r\n"
                        "R19,R20,R21,R22,R23,R24,R25,R26,R27,R28,R29,R30,R31,R32,R33,R34\r\n"
                        "R35,R36,R37,R38,R39,R40 (40) 1k\r\n");
    EXPECT_TRUE(BoxTexts().empty()) << "no data missing";
}

TEST_F(PartsTest, SuppliesAndGroundsAloneGiveTheHeadingOnly)
{
    PlaceDevice("Ground~", 100, 100);
    PlaceDevice("+V~", 200, 100);
    EXPECT_EQ(savePartsList(), heading());
}

// The resistor and the capacitor share a line because only the text 10k counts, not the kind of
// device. 10K is a group of its own, since case matters. The diode's empty value gives way to its
// name. The second gate joins the first line though it was placed near the end, and R9 is left out
// by its flag.
TEST_F(PartsTest, GroupsByNameInOrderOfFirstAppearance)
{
    ObjListNode *gate = PlaceDevice("AND", 100, 100);
    label(gate, nullptr, "U1");
    gate->flags |= ifShowName;
    label(PlaceDevice("Resistor~", 200, 100), "10k", "R1");
    ObjListNode *cap = PlaceDevice("Capacitor~", 300, 100);
    label(cap, "10k", "C1");
    label(PlaceDevice("Resistor~", 400, 100), "10K", "R2");
    ObjListNode *diode = PlaceDevice("Diode~", 500, 100);
    label(diode, "", "D1");
    label(PlaceDevice("AND", 600, 100), nullptr, nullptr);
    ObjListNode *excluded = PlaceDevice("Resistor~", 700, 100);
    label(excluded, "10k", "R9");
    excluded->flags |= ifNoPartsList;
    std::string text = savePartsList();
    EXPECT_EQ(text, heading() + "U1,(NO DESIGNATION) (2) AND\r\n"
                                "R1,C1 (2) 10k\r\n"
                                "R2 (1) 10K\r\n"
                                "D1 (1) Diode\r\n");
    ASSERT_FALSE(BoxTexts().empty()) << "the AND without designation was asked about";
    EXPECT_EQ(BoxTexts()[0], "\nThe selected device(s) are missing:\n\t- Designation\n\t- Visible "
                             "Name and Label\n\nSave incomplete list of parts?");
}

// The question has selected the incomplete gate, and No leaves it selected so that the user can
// see which device needs data.
TEST_F(PartsTest, MissingDataAnsweredNoWritesNothingAndKeepsTheSelection)
{
    ObjListNode *gate = PlaceDevice("AND", 100, 100);
    EXPECT_EQ(savePartsList(IDNO), "(none)");
    EXPECT_EQ(FirstSelectedDevice(), gate);
}

// The helper is not used here, as it writes to a path of its own. The device file already exists,
// so the question about replacing it comes before the error message, which must be the last box.
TEST_F(PartsTest, AFailedWriteIsReported)
{
    label(PlaceDevice("Resistor~", 100, 100), "1k", "R1");
    // A device that takes no data: every write fails.
    plat_answer_message_box("already exists", IDYES);
    plat_answer_message_box("Unable to save", IDOK);
    Script script({{"Save Parts List File", [](HWND d) {
                        SetText(d, 1152, "/dev/full");
                        SendMessage(d, WM_COMMAND, IDOK, 0);
                    }}});
    Command(4016);
    EXPECT_EQ(script.done, 1u);
    std::vector<std::string> boxes = BoxTexts();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Unable to save data in the\rspecified output file.\r/dev/full:\rit is "
                            "not a regular file.");
    EXPECT_EQ(plat_message_boxes().back().caption, "ERROR");
    // The list is walked after the failure because the mark must be cleared on this way out too; a
    // mark left set would stay on the circuit's devices.
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        EXPECT_FALSE(d->flags & 0x0010) << "no scratch mark is left behind";
}

// The save dialog offers the parts list as the file it is: its own title,
// the circuit's name with .PRT, and a filter and default extension of .prt,
// so that a name typed without an extension is saved as a .prt file.
TEST_F(PartsTest, TheSaveDialogOffersAPrtFile)
{
    label(PlaceDevice("Resistor~", 100, 100), "1k", "R1");
    SetReplyPath(&Files.FileName, (dir + "/board.cir").c_str());
    std::string caption, name, filter;
    Script script({{"Save Parts List File", [&](HWND d) {
                        caption = Caption(d);
                        name = GetText(d, 1152);
                        HWND types = GetDlgItem(d, 1136);
                        // CB_GETLBTEXT copies without being told the size, so the buffer must have
                        // room for the whole entry. It starts empty, so that a failed call gives
                        // an empty filter and not chance characters.
                        char text[80] = "";
                        SendMessage(types, CB_GETLBTEXT, 0, (LPARAM)text);
                        filter = text;
                        SetText(d, 1152, dir + "/typed");
                        SendMessage(d, WM_COMMAND, IDOK, 0);
                    }}});
    Command(4016);
    EXPECT_EQ(script.done, 1u);
    EXPECT_EQ(caption, "Save Parts List File");
    EXPECT_EQ(name, "board.PRT");
    EXPECT_NE(filter.find("*.prt"), std::string::npos) << filter;
    EXPECT_TRUE(fs::is_regular_file(dir + "/typed.prt"));
}
