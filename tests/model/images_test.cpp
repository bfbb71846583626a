// Tests of the record images and the frames of the binary files: each field
// of each image, and the circuit file and both libraries, at fixed offsets.
#include "fixtures.h"

#include "model/binio.h"
#include "model/devdata.h"
#include "model/shared.h"
#include "model/images.h"
#include "model/macrolib.h"

#include <cstring>

namespace {

// One field of an image: where it lies, its width in bytes and its value.
struct Field {
    const char *name;
    // Counted in bytes from the pointer passed to ExpectFields, which is a single record in some
    // tests and a whole file in others.
    int offset;
    int width; // 1, 2 or 4
    // Written as the reader returns it: one byte unsigned, so 0xA0 is 160, and two bytes signed,
    // so 0x8001 has to be cast to int16_t and stands for -32767.
    int32_t value;
};

// Checks listed fields only, so bytes between them go unnoticed. There is no bounds check here: a
// caller must assert the size of the image first, with an ASSERT that ends the test, before
// passing offsets near its end.
void ExpectFields(const uint8_t *image, const std::vector<Field> &fields)
{
    for (const Field &f : fields) {
        // One byte is widened without its sign and two bytes with it; any width other than 1 or 2
        // reads four bytes.
        int32_t got = f.width == 1   ? (int32_t)image[f.offset]
                      : f.width == 2 ? (int32_t)getI16(image + f.offset)
                                     : getI32(image + f.offset);
        // EXPECT rather than ASSERT lets the loop go on, so one shifted field shows how far the
        // fields after it moved as well.
        EXPECT_EQ(got, f.value) << f.name << " at " << f.offset;
    }
}

// Compares the whole fixed-width field, not just the letters: "Resistor~" with width 15 needs its
// 9 characters and then 6 zero bytes. The width may be at most 64, the size of the local buffer.
void ExpectText(const uint8_t *image, int offset, const char *text, int width)
{
    char expected[64] = {};
    // The copy stops at 63 characters, so the buffer keeps a zero at its end whatever the text.
    std::strncpy(expected, text, sizeof expected - 1);
    EXPECT_EQ(std::memcmp(image + offset, expected, (size_t)width), 0)
        << "text " << text << " at " << offset;
}

int marker; // any address: pointer fields only say whether a block follows

// String fields with a value in each, as placed and library devices share them.
void FillStrings(DeviceStrings &s)
{
    // Nearly every field gets its own value, so that two swapped fields or box edges fail the
    // check instead of matching by chance.
    s.labelBox = RECT{1, 2, 3, 4};
    s.labelOffset = 1;
    // The negative top shows that box edges keep their sign in 16 bits.
    s.desigBox = RECT{5, -6, 7, 8};
    s.desigOffset = 5;
    s.packageBox = RECT{9, 10, 11, 12};
    s.packageOffset = 8;
    s.busOffset = 10;
    s.zirovOffset = 12;
    // Never read through: the record encoders only turn it into the 1 expected at 34 bytes into
    // the string fields. The block itself is written by the code around the record.
    s.data = (DeviceData *)&marker;
    // The values rise with the index, so pin 64 holds 164 and must lie 64 * 2 = 128 bytes after
    // pin 0.
    for (int i = 0; i < kPins; i++)
        s.pinNumbers[i] = (int16_t)(100 + i);
    // Seven letters are the longest prefix that leaves the eighth byte of the field zero, which
    // the "prefix pad" entry checks.
    std::strcpy(s.desigPrefix, "ABCDEFG");
    s.zirovPrefix = 'Q';
}

// The string fields as they lie from `at` on in either record image.
std::vector<Field> StringFields(int at)
{
    // A box is four 16-bit words in the order left, top, right, bottom, so its bottom lies 6 bytes
    // in. The 65 pin numbers fill 38 to 167, the prefix 168 to 175 and the netlist letter 176,
    // which makes 177 bytes in all.
    return {
        {"label box left", at, 2, 1},          {"label box bottom", at + 6, 2, 4},
        {"label offset", at + 8, 2, 1},        {"designation box top", at + 12, 2, -6},
        {"designation offset", at + 18, 2, 5}, {"package box left", at + 20, 2, 9},
        {"package offset", at + 28, 2, 8},     {"bus offset", at + 30, 2, 10},
        {"zirov offset", at + 32, 2, 12},      {"string block", at + 34, 4, 1},
        {"pin number 0", at + 38, 2, 100},     {"pin number 64", at + 38 + 128, 2, 164},
        {"prefix", at + 168, 1, 'A'},          {"prefix end", at + 174, 1, 'G'},
        {"prefix pad", at + 175, 1, 0},        {"zirov prefix", at + 176, 1, 'Q'},
    };
}

} // namespace

/* ---------------------------------------------------------------------------
 * Record images
 * ------------------------------------------------------------------------- */

TEST(Images, DeviceRecordFieldsSitAtTheirOffsets)
{
    ObjListNode d{};
    // The two bytes differ, so a value written in the wrong byte order would read as 0x0201. The y
    // position does the same with 0x0405.
    d.type = 0x0102;
    d.lib = (ObjLibNode *)&marker;
    d.x = -3;
    d.y = 0x0405;
    d.delay = 7;
    // First and last of the 65 pin words: 12 + 64 * 2 = 140 places the last one right before the
    // memory field at 142.
    d.pins[0] = 0x1111;
    d.pins[64] = -2;
    d.memory = (uint8_t *)&marker;
    d.macroNumber = 9;
    // Nine letters in a 15-byte field at 148: the first pad byte is 148 + 9 = 157, and the level
    // follows at 163.
    std::strcpy(d.name, "MACRONAME");
    d.level = -1;
    d.clone = &marker;
    d.flags = (int16_t)0x8001;
    d.rotation = 0x20A;
    FillStrings(d.s);
    // Any non-null link will do, since the record stores just 1 for "another follows"; pointing at
    // itself saves a second node.
    d.next = &d;
    ImageWriter w;
    EncodeListNode(w, d);
    // Stops the test on a wrong size, because the offsets below are read without a check.
    ASSERT_EQ(w.bytes.size(), 362u);
    std::vector<Field> fields = {
        {"type", 0, 2, 0x0102},
        {"library", 2, 4, 1},
        {"x", 6, 2, -3},
        {"y", 8, 2, 0x0405},
        {"delay", 10, 2, 7},
        {"pin word 0", 12, 2, 0x1111},
        {"pin word 64", 140, 2, -2},
        {"memory", 142, 4, 1},
        {"macro number", 146, 2, 9},
        {"name", 148, 1, 'M'},
        {"name pad", 157, 1, 0},
        {"level", 163, 2, -1},
        {"clone", 165, 4, 1},
        {"flags", 169, 2, (int16_t)0x8001},
        {"rotation", 171, 2, 0x20A},
        {"reserved", 350, 4, 0},
        {"reserved", 354, 4, 0},
        {"next", 358, 4, 1},
    };
    // The string fields start right after the rotation at 171 and end at 173 + 177 = 350, where
    // the reserved words begin.
    std::vector<Field> strings = StringFields(173);
    fields.insert(fields.end(), strings.begin(), strings.end());
    ExpectFields(w.bytes.data(), fields);

    // Read back, each field comes home; the pointer fields only mark blocks.
    ObjListNode back{};
    ImageMarks marks;
    // The image holds no addresses, so the decoder reports the non-zero pointer fields through the
    // marks, which tell a reader what blocks to expect after the record.
    DecodeListNode(w.bytes.data(), kDevImage, back, marks);
    EXPECT_TRUE(marks.data);
    EXPECT_TRUE(marks.memory);
    EXPECT_EQ(back.rotation, 0x20A);
    EXPECT_STREQ(back.name, "MACRONAME");
    EXPECT_STREQ(back.s.desigPrefix, "ABCDEFG");
    EXPECT_EQ(back.s.zirovPrefix, 'Q');
    EXPECT_EQ(back.s.pinNumbers[64], 164);
    EXPECT_EQ(back.s.desigBox.top, -6);
}

// Same method as for the device record, with a larger record: 65 pin entries come before the
// string fields, and the string fields are checked by the same table at another base.
TEST(Images, LibraryRecordFieldsSitAtTheirOffsets)
{
    ObjLibNode lib{};
    lib.type = 94;
    lib.nameX = -10;
    lib.nameY = 14;
    std::strcpy(lib.name, "Resistor~");
    // A pin entry takes 11 bytes: x, y, five name letters, kind and direction. Entry 1 starts at
    // 21 + 11 = 32 and entry 64 at 21 + 64 * 11 = 725.
    lib.pinTable[1] = LibPin{-20, 3, "IN1", 'i', 'l'};
    // "OUT64" fills all five name bytes, leaving no terminator: its last letter lies at 725 + 4 +
    // 4 = 733 and the kind follows directly.
    lib.pinTable[64] = LibPin{7, -8, "OUT64", 'o', 'r'};
    lib.origin = 0x01020304;
    lib.analogKind = 26;
    lib.pictureKind = 1;
    // Eight raw bytes from 746 to 753; the table compares the first and last as unsigned values,
    // 0xA0 and 0xA7.
    for (int i = 0; i < 8; i++)
        lib.pictureField[i] = (uint8_t)(0xA0 + i);
    lib.shapes = (ShapeNode *)&marker;
    lib.instanceFlags = 0x1300;
    FillStrings(lib.s);
    lib.menuId = -2;
    lib.next = &lib;
    ImageWriter w;
    EncodeLibNode(w, lib);
    ASSERT_EQ(w.bytes.size(), 949u);
    std::vector<Field> fields = {
        {"type", 0, 2, 94},
        {"name x", 2, 2, -10},
        {"name y", 4, 2, 14},
        {"name", 6, 1, 'R'},
        {"name tilde", 14, 1, '~'},
        {"name end", 15, 1, 0},
        {"pin 0 x", 21, 2, 0},
        {"pin 1 x", 32, 2, -20},
        {"pin 1 y", 34, 2, 3},
        {"pin 1 name", 36, 1, 'I'},
        {"pin 1 kind", 41, 1, 'i'},
        {"pin 1 direction", 42, 1, 'l'},
        {"pin 64 x", 725, 2, 7},
        {"pin 64 name end", 733, 1, '4'},
        {"pin 64 direction", 735, 1, 'r'},
        {"origin", 736, 4, 0x01020304},
        {"analog kind", 740, 4, 26},
        {"picture kind", 744, 2, 1},
        {"picture", 746, 1, 0xA0},
        {"picture end", 753, 1, 0xA7},
        {"shapes", 754, 4, 1},
        {"instance flags", 758, 2, 0x1300},
        {"menu id", 937, 2, -2},
        {"reserved", 939, 2, 0},
        {"reserved", 943, 2, 0},
        {"next", 945, 4, 1},
    };
    // From 760, after the instance flags, the 177 bytes of string fields reach to 937, where the
    // menu id lies.
    std::vector<Field> strings = StringFields(760);
    fields.insert(fields.end(), strings.begin(), strings.end());
    ExpectFields(w.bytes.data(), fields);
}

// Builds the two shorter record sizes by cutting a full image and adding the tail each one has,
// then checks that fields a size lacks stay zero after decoding.
TEST(Images, OlderLibraryRecordsKeepTheFieldsTheyHold)
{
    ObjLibNode lib{};
    lib.type = 94;
    std::strcpy(lib.name, "OLD");
    lib.shapes = (ShapeNode *)&marker;
    lib.instanceFlags = 0x0180;
    FillStrings(lib.s);
    // Non-zero so that the menu id of 0 expected below can only mean that the shorter record was
    // read without one.
    lib.menuId = 33;
    ImageWriter w;
    EncodeLibNode(w, lib);
    // 934 bytes: a one-letter prefix at 928, the netlist letter at 929.
    std::vector<uint8_t> v4(w.bytes.begin(), w.bytes.begin() + 928);
    // The cut at 928 = 760 + 168 falls just before the prefix. 'Z' and 'Y' differ from the 'A' and
    // 'Q' of the full record, so they can come only from this short tail; the last four bytes are
    // the link.
    v4.insert(v4.end(), {'Z', 'Y', 1, 0, 0, 0});
    ASSERT_EQ(v4.size(), 934u);
    ObjLibNode back{};
    ImageMarks marks;
    DecodeLibNode(v4.data(), kLibImageV4, back, marks);
    EXPECT_STREQ(back.s.desigPrefix, "Z");
    EXPECT_EQ(back.s.zirovPrefix, 'Y');
    EXPECT_EQ(back.menuId, 0);
    EXPECT_EQ(back.instanceFlags, 0x0180);
    EXPECT_TRUE(marks.data);
    EXPECT_TRUE(marks.shapes);
    // 762 bytes: everything from the instance flags on is absent.
    std::vector<uint8_t> v3(w.bytes.begin(), w.bytes.begin() + 758);
    // The cut at 758 keeps the shapes pointer at 754 to 757, and the four added bytes are the
    // link: 762 in all.
    v3.insert(v3.end(), {1, 0, 0, 0});
    // Both results are cleared first. Otherwise the string block mark and the label offset left by
    // the 934-byte record would remain and spoil the checks that they are absent.
    back = ObjLibNode{};
    marks = ImageMarks{};
    DecodeLibNode(v3.data(), kLibImageV3, back, marks);
    EXPECT_STREQ(back.name, "OLD");
    EXPECT_TRUE(marks.shapes);
    EXPECT_FALSE(marks.data);
    EXPECT_EQ(back.s.labelOffset, 0);
}

// Covers the smaller records one after another, each encoded into its own writer so that its
// offsets start at 0.
TEST(Images, WireVertexTextShapeAndTitleFieldsSitAtTheirOffsets)
{
    WireListNode wire{};
    wire.startPin = 2;
    wire.endPin = -3;
    wire.node = 4;
    wire.level = -1;
    wire.macroNumber = 6;
    // The end pointers are set and the start pointers left null, so the expected values alternate
    // 0, 1, 0, 1 and neighbouring fields can't be exchanged unseen.
    wire.endDev = (ObjListNode *)&marker;
    wire.endWire = (WireListNode *)&marker;
    wire.clone = &marker;
    wire.flags = 0x3060;
    wire.savedNode = 9;
    ImageWriter ww;
    EncodeWire(ww, wire);
    ASSERT_EQ(ww.bytes.size(), 42u);
    ExpectFields(ww.bytes.data(), {{"start pin", 0, 2, 2},
                                   {"end pin", 2, 2, -3},
                                   {"node", 4, 2, 4},
                                   {"level", 6, 2, -1},
                                   {"macro number", 8, 2, 6},
                                   {"start device", 10, 4, 0},
                                   {"end device", 14, 4, 1},
                                   {"start wire", 18, 4, 0},
                                   {"end wire", 22, 4, 1},
                                   {"vertices", 26, 4, 0},
                                   {"clone", 30, 4, 1},
                                   {"flags", 34, 2, 0x3060},
                                   {"saved node", 36, 2, 9},
                                   {"next", 38, 4, 0}});

    // Declared before the vertex that points to it. Each vertex takes 8 bytes, so this one,
    // encoded second, starts at 8 and has a link of 0.
    XYPair second{5, 6, nullptr};
    XYPair first{-300, 400, &second};
    ImageWriter vw;
    EncodeVertex(vw, first);
    EncodeVertex(vw, second);
    ASSERT_EQ(vw.bytes.size(), 16u);
    ExpectFields(vw.bytes.data(), {{"x", 0, 2, -300},
                                   {"y", 2, 2, 400},
                                   {"next", 4, 4, 1},
                                   {"last x", 8, 2, 5},
                                   {"last next", 12, 4, 0}});

    TextNode text{};
    // The five numeric font fields shrink to 16 bits each in the record, at 0 to 9; eight single
    // bytes follow at 10 to 17, then the 32-byte face name.
    text.font.lfHeight = -12;
    text.font.lfWidth = 5;
    text.font.lfEscapement = 900;
    text.font.lfOrientation = 450;
    text.font.lfWeight = 700;
    text.font.lfItalic = 1;
    text.font.lfPitchAndFamily = 0x22;
    std::strcpy(text.font.lfFaceName, "Courier New");
    text.level = 1;
    text.flags = 0x11;
    text.macroNumber = 3;
    text.textLength = 12;
    text.editBox = RECT{10, 20, 30, 40};
    text.textBox = RECT{11, 21, 31, 41};
    text.text = (char *)&marker;
    ImageWriter tw;
    EncodeText(tw, text);
    ASSERT_EQ(tw.bytes.size(), 82u);
    ExpectFields(tw.bytes.data(), {{"height", 0, 2, -12},
                                   {"width", 2, 2, 5},
                                   {"escapement", 4, 2, 900},
                                   {"orientation", 6, 2, 450},
                                   {"weight", 8, 2, 700},
                                   {"italic", 10, 1, 1},
                                   {"pitch and family", 17, 1, 0x22},
                                   {"face", 18, 1, 'C'},
                                   {"face end", 49, 1, 0},
                                   {"level", 50, 2, 1},
                                   {"flags", 52, 2, 0x11},
                                   {"macro number", 54, 2, 3},
                                   {"length", 56, 2, 12},
                                   {"edit box left", 58, 2, 10},
                                   {"edit box bottom", 64, 2, 40},
                                   {"text box left", 66, 2, 11},
                                   {"text box bottom", 72, 2, 41},
                                   {"text", 74, 4, 1},
                                   {"next", 78, 4, 0}});

    ShapeNode shape{};
    shape.kind = 10;
    shape.color = 0x1005;
    // Gives -4 to 3, so y4 is pts[7] = 3 and lies at 4 + 7 * 2 = 18.
    for (int i = 0; i < 8; i++)
        shape.pts[i] = (int16_t)(i - 4);
    shape.count = 4;
    ImageWriter sw;
    EncodeShape(sw, shape);
    ASSERT_EQ(sw.bytes.size(), 26u);
    ExpectFields(sw.bytes.data(), {{"kind", 0, 2, 10},
                                   {"colour", 2, 2, 0x1005},
                                   {"x1", 4, 2, -4},
                                   {"y1", 6, 2, -3},
                                   {"y4", 18, 2, 3},
                                   {"count", 20, 2, 4},
                                   {"next", 22, 4, 0}});

    TitleInfo title{};
    title.mode = 2;
    // One letter per field is enough to find its start: after the 2-byte mode, five fields of 35
    // bytes begin at 2, 37, 72, 107 and 142 and end at 177.
    std::strcpy(title.title, "T");
    std::strcpy(title.drawnBy, "D");
    std::strcpy(title.startDate, "S");
    std::strcpy(title.lastDate, "L");
    std::strcpy(title.comments, "C");
    ImageWriter hw;
    EncodeTitle(hw, title);
    ASSERT_EQ(hw.bytes.size(), 177u);
    ExpectFields(hw.bytes.data(), {{"mode", 0, 2, 2},
                                   {"title", 2, 1, 'T'},
                                   {"drawn by", 37, 1, 'D'},
                                   {"start date", 72, 1, 'S'},
                                   {"last date", 107, 1, 'L'},
                                   {"comments", 142, 1, 'C'},
                                   {"end", 176, 1, 0}});
}

/* ---------------------------------------------------------------------------
 * The circuit file
 * ------------------------------------------------------------------------- */

class Layouts : public ModelTest {};

// Saves a small circuit that has one of each optional part, then checks the file at absolute
// offsets. Since every chunk starts where the one before it ends, changing the circuit here moves
// all later offsets.
TEST_F(Layouts, CircuitFileChunksSitAtTheirOffsets)
{
    AddLibRecord("PROM", dtPROM);
    ObjListNode *r = Place("Resistor~", 100, 120);
    // The block that came with the placed resistor is freed and the fields cleared, in this order,
    // so that no stale pointer stays and the file holds only the strings given next.
    std::free(r->s.data);
    r->s = DeviceStrings{};
    // Makes a block of 5 bytes: a zero at 0, "10k" from 1 and its terminator at 4, seen in the
    // file at 594 to 598.
    SaveDeviceData(r, "10k", nullptr, nullptr, nullptr, nullptr);
    ObjListNode *p = Place("PROM", 400, 100);
    // First and last of the 32 memory bytes, to show that the whole memory follows the record at
    // 976 to 1007.
    p->memory[0] = 0x5A;
    p->memory[31] = 0xA5;
    WireListNode *w = AddWire(r, 2, p, 1, {{120, 120}, {400, 120}});
    AddText("hi", 10, 10);
    FileHeader.SavedWindows = HeaderWindows{11, 22, RECT{1, 2, 3, 4}, RECT{5, 6, 7, 8}};
    Settings.SimulationSpeed = 3;
    SetCircuitScale(150);
    Settings.AnalogWaves = TRUE;
    Settings.Grid = TRUE;
    Settings.fToolBox = TRUE;
    FileHeader.TitleBox.mode = 2;
    std::strcpy(FileHeader.TitleBox.title, "Layout");
    Trailer.CircuitAnalysis.image[0] = 0x11;
    // Three letters, but a stored length of 4: this text is written with its terminator, unlike
    // the characters of the text "hi" above, which end without one.
    Trailer.CircuitAnalysis.optionsText = strdup("abc");
    putI16(Trailer.WindowListShadow[1].image, 1);
    // Zeroed memory leaves each unset device and wire null, which the file stores as 0. The first
    // probe names a device and the second a wire, so both kinds of reference are covered.
    auto *probe = (ProbeNode *)std::calloc(1, sizeof(ProbeNode));
    probe->device = p;
    probe->next = (ProbeNode *)std::calloc(1, sizeof(ProbeNode));
    probe->next->wire = w;
    Trailer.WindowListShadow[1].probes = probe;
    ASSERT_EQ(SaveTo(dir + "/layout.cir"), "");
    std::vector<uint8_t> f = ReadFileBytes(dir + "/layout.cir");
    // The sum follows the file: 1164 bytes of header and body, the 254-byte analysis record, its
    // text length and 4 characters, the window count, six windows of 210 bytes each with a probe
    // count, and two probes of 28 bytes.
    ASSERT_EQ(f.size(), 1164u + 254 + 2 + 4 + 2 + 6 * (210 + 2) + 2 * 28);
    const uint8_t *b = f.data();
    EXPECT_FLOAT_EQ(getF32(b), 3.5f);
    // References are list positions counted from 1, with 0 for none: the wire runs from device 1
    // to device 2. Each device is a 15-byte library name, then the 362-byte record, then its
    // blocks: 215 + 15 = 230 for the resistor, 230 + 362 = 592 for its block length, and 599 + 15
    // = 614 for the PROM's record. The string block flag lies 173 + 34 = 207 into a record, hence
    // 437 and 821.
    ExpectFields(b, {
                        // Header.
                        {"scroll h", 4, 2, 11},
                        {"scroll v", 6, 2, 22},
                        {"speed", 8, 2, 3},
                        {"zoom", 10, 2, 150},
                        {"header items", 12, 2, 0},
                        {"circuit left", 14, 2, 1},
                        {"circuit bottom", 20, 2, 4},
                        {"wave left", 22, 2, 5},
                        {"wave bottom", 28, 2, 8},
                        {"display flags", 30, 4, (int32_t)(1u | 1u << 26 | 1u << 30 | 1u << 31)},
                        {"title length", 34, 2, 177},
                        {"title mode", 36, 2, 2},
                        {"title", 38, 1, 'L'},
                        // Body: the resistor with its string block.
                        {"devices", 213, 2, 2},
                        {"resistor type", 230, 2, 94},
                        {"resistor x", 236, 2, 100},
                        {"resistor block", 437, 4, 1},
                        {"block length", 592, 2, 5},
                        {"block byte 0", 594, 1, 0},
                        {"block label", 595, 1, '1'},
                        {"block end", 598, 1, 0},
                        // The PROM without a block, then its 32 bytes.
                        {"prom type", 614, 2, dtPROM},
                        {"prom block", 821, 4, 0},
                        {"prom memory", 976, 1, 0x5A},
                        {"prom memory end", 1007, 1, 0xA5},
                        // The wire, its positions and its vertices.
                        {"wires", 1008, 2, 1},
                        {"wire end pin", 1012, 2, 1},
                        {"wire vertices", 1036, 4, 1},
                        {"start device", 1052, 2, 1},
                        {"end device", 1054, 2, 2},
                        {"start wire", 1056, 2, 0},
                        {"end wire", 1058, 2, 0},
                        {"vertex count", 1060, 2, 2},
                        {"vertex x", 1062, 2, 120},
                        {"vertex link", 1066, 4, 1},
                        {"last vertex x", 1070, 2, 400},
                        {"last vertex link", 1074, 4, 0},
                        // The text and its characters without a terminator.
                        {"texts", 1078, 2, 1},
                        {"text length", 1136, 2, 2},
                        {"text", 1162, 1, 'h'},
                        {"text end", 1163, 1, 'i'},
                        // Trailer: the analysis record with its options text.
                        {"analysis", 1164, 1, 0x11},
                        {"options text", 1170, 4, 1},
                        {"options length", 1418, 2, 4},
                        {"options", 1420, 1, 'a'},
                        {"options end", 1423, 1, 0},
                        {"windows", 1424, 2, 6},
                        {"window 0 probes", 1426 + 42, 4, 0},
                        {"window 0 count", 1636, 2, 0},
                        {"window 1", 1638, 2, 1},
                        {"window 1 probes", 1638 + 42, 4, 1},
                        {"window 1 count", 1848, 2, 2},
                        {"probe device", 1850 + 16, 4, 2},
                        {"probe wire", 1850 + 20, 4, 0},
                        {"probe 2 device", 1878 + 16, 4, 0},
                        {"probe 2 wire", 1878 + 20, 4, 1},
                        {"window 2", 1906, 2, 0},
                    });
    // Checked over the full 15 bytes, so leftovers behind a name would fail as well.
    ExpectText(b, 215, "Resistor~", 15);
    ExpectText(b, 599, "PROM", 15);
    ExpectText(b, 38, "Layout", 35);
}

/* ---------------------------------------------------------------------------
 * The libraries
 * ------------------------------------------------------------------------- */

TEST_F(Layouts, DeviceLibraryFrameSitsAtItsOffsets)
{
    std::vector<uint8_t> built = ReadFileBytes(BuiltDeviceLib());
    ASSERT_GT(built.size(), 40u + 949);
    EXPECT_EQ(std::memcmp(built.data(), "SCHEMTRAX LAB DEVICE VER", 24), 0);
    EXPECT_FLOAT_EQ(getF32(&built[24]), 3.5f);
    // Records start at 40: a 24-byte heading, a 4-byte version and six 16-bit pin measures. The
    // first one must be the first node of the loaded list.
    ExpectText(built.data(), 40 + 6, Circuit.ObjLibListHead->next->name, 15);

    // One record with a string block and two shapes.
    ObjLibNode head{};
    // The list is a ring through its head, so an empty one points to itself; the record is then
    // linked between the head and itself, and a walk ends on coming back to the head.
    head.next = &head;
    ObjLibNode lib{};
    lib.type = 13;
    std::strcpy(lib.name, "INV");
    auto *second = (ShapeNode *)std::calloc(1, sizeof(ShapeNode));
    second->kind = 4;
    auto *first = (ShapeNode *)std::calloc(1, sizeof(ShapeNode));
    first->kind = 5;
    first->next = second;
    lib.shapes = first;
    // Four zeroed bytes become 0, 'U', '1', 0 with the copy below, so the designation starts at
    // offset 1 and the length must be given as 4.
    lib.s.data = (DeviceData *)std::calloc(1, 4);
    std::strcpy(lib.s.data + 1, "U1");
    lib.s.dataLen = 4;
    lib.s.desigOffset = 1;
    lib.next = &head;
    head.next = &lib;
    Library.PinXLength = 10;
    Library.BubbleYRadius = -3;
    std::string path = dir + "/ONE.LIB";
    ASSERT_EQ(WriteDeviceLibrary(path.c_str(), 3.5f, &head), noErr);
    std::vector<uint8_t> f = ReadFileBytes(path);
    // The record ends at 40 + 949 = 989; the block length and 4 bytes bring it to 995, the shape
    // count to 997, and the second shape starts at 997 + 26 = 1023.
    ASSERT_EQ(f.size(), 40u + 949 + 2 + 4 + 2 + 2 * 26);
    EXPECT_EQ(std::memcmp(f.data(), "SCHEMTRAX LAB DEVICE VER", 24), 0);
    EXPECT_FLOAT_EQ(getF32(&f[24]), 3.5f);
    ExpectFields(f.data(), {{"pin x length", 28, 2, 10},
                            {"bubble y radius", 38, 2, -3},
                            {"type", 40, 2, 13},
                            {"shapes", 40 + 754, 4, 1},
                            {"string block", 40 + 794, 4, 1},
                            {"block length", 989, 2, 4},
                            {"block", 992, 1, 'U'},
                            {"shape count", 995, 2, 2},
                            {"shape kind", 997, 2, 5},
                            {"shape link", 997 + 22, 4, 1},
                            {"last kind", 1023, 2, 4},
                            {"last link", 1023 + 22, 4, 0}});
    // The nodes live on the stack, but the shapes and the string block were allocated here and
    // have to be released by hand.
    DisposeOfShapeList(first);
    std::free(lib.s.data);
}

// Goes through the real save path twice, since the link from one entry to the next needs two
// macros to show.
TEST_F(Layouts, MacroLibraryFrameSitsAtItsOffsets)
{
    for (const char *name : {"AMP", "BUF"}) {
        ObjListNode *sym = DefineMacro(name);
        Place("Resistor~", 0, 0);
        // The symbol is the first device after the list head and the resistor the second, so
        // next->next is the part just placed.
        AddWire(sym, 2, Circuit.ObjListHead->next->next, 1, {{20, 0}, {-20, 0}});
        ASSERT_EQ(MacroLibraryText(RewriteMacroLibrary(&Files.UserLibReply, false, false, "")), "");
        // Reads the library back before the next macro is defined, so the second save starts from
        // the file the first one left.
        ReloadLibraries();
    }
    std::vector<uint8_t> f = ReadFileBytes(dir + "/USER.LIB");
    const uint8_t *b = f.data();
    ASSERT_GT(f.size(), 26u + 4 + 949);
    EXPECT_EQ(std::memcmp(b + 4, "SCHEMTRAX LAB USER LIB", 22), 0);
    // Each entry opens with the file offset of the next one. The first entry lies at 26, after
    // version, count and the 22-byte heading, so its record starts at 30.
    int32_t second = getI32(b + 26);
    ASSERT_GT(second, 26 + 4 + 949);
    // Has to hold before the offset is used to read from the buffer below.
    ASSERT_LT(second, (int32_t)f.size());
    // The symbol's record ends at 979, its shape count and one 26-byte shape at 1007. There the
    // body begins with its device count, and the first device's type comes 2 + 15 = 17 bytes
    // later. The last entry has a next offset of 0.
    ExpectFields(b, {
                        {"version", 0, 2, 5},
                        {"count", 2, 2, 2},
                        {"menu id", 30 + 937, 2, -2},
                        {"symbol type", 30, 2, dtSymbol},
                        {"shape count", 30 + 949, 2, 1},
                        {"shape kind", 30 + 951, 2, 5},
                        // The body: the symbol device first, then the resistor.
                        {"devices", 30 + 949 + 28, 2, 2},
                        {"symbol device", 30 + 949 + 28 + 17, 2, dtSymbol},
                        {"last next", second, 4, 0},
                    });
    ExpectText(b, 30 + 6, "AMP", 15);
    ExpectText(b, 30 + 949 + 30, "AMP", 15);
    ExpectText(b, second + 4 + 6, "BUF", 15);
}
