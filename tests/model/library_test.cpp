// Tests of the device library and user macro library readers, loading them
// without the application's menus, and the macro library writer.
#include "fixtures.h"

#include "model/binio.h"
#include "model/devdata.h"
#include "model/shared.h"
#include "model/images.h"
#include "model/macrolib.h"

#include <plat.h>

#include <csignal>
#include <functional>
#include <cmath>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// A library record image cut to an older size: 762 bytes (up to the shape
// pointer, then the link) or 934 (one-letter prefix, netlist letter, link).
std::vector<uint8_t> LibImage(const ObjLibNode &lib, int size)
{
    ImageWriter w;
    EncodeLibNode(w, lib);
    std::vector<uint8_t> full = w.bytes;
    if (size == kLibImage) return full;
    std::vector<uint8_t> out(full.begin(), full.begin() + (size == kLibImageV3 ? 758 : 928));
    if (size == kLibImageV4) {
        out.push_back((uint8_t)lib.s.desigPrefix[0]);
        out.push_back((uint8_t)lib.s.zirovPrefix);
    }
    out.insert(out.end(), {1, 0, 0, 0});
    return out;
}

ObjLibNode MakeRecord(const char *name, int16_t type)
{
    ObjLibNode lib{};
    lib.type = type;
    std::strcpy(lib.name, name);
    lib.pinTable[1] = LibPin{-10, 0, "A", 0, 'l'};
    lib.pinTable[2].direction = 'n';
    lib.instanceFlags = 0x0180;
    lib.s.zirovPrefix = 'R';
    std::strcpy(lib.s.desigPrefix, "RX");
    lib.menuId = 77;
    return lib;
}

// A device library with the given heading and records of one size, each
// with one shape.
std::vector<uint8_t> DeviceLibrary(bool withVersion, float version, int size,
                                   const std::vector<ObjLibNode> &records)
{
    ImageWriter w;
    w.raw(withVersion ? kDeviceLibVerHeading : kDeviceLibHeading, 24);
    if (withVersion) w.f32(version);
    for (int16_t g : {12, 11, 8, 7, 4, 3})
        w.i16(g);
    for (const ObjLibNode &lib : records) {
        std::vector<uint8_t> image = LibImage(lib, size);
        w.raw(image.data(), image.size());
        if (size != kLibImageV3 && lib.s.data) {
            w.i16((int16_t)lib.s.dataLen);
            w.raw(lib.s.data, (size_t)lib.s.dataLen);
        }
        w.i16(1);
        ShapeNode s{};
        s.kind = 0;
        s.color = 1;
        s.pts[2] = 10;
        s.count = 2;
        EncodeShape(w, s);
    }
    return w.bytes;
}

class Libraries : public ModelTest {
protected:
    // Reads a device library made by a test (and no macro library).
    std::string ReadDeviceLib(const std::vector<uint8_t> &bytes)
    {
        WriteFileBytes(dir + "/DEV.LIB", bytes);
        FileReply dev, none;
        SetReplyPath(&dev, (dir + "/DEV.LIB").c_str());
        SetReplyPath(&none, (dir + "/NONE.LIB").c_str());
        QuietBoxes quiet;
        return ReadLibraries(llAll, &dev, &none, Circuit.ObjLibListHead).error;
    }
    int LibCount()
    {
        int n = 0;
        for (ObjLibNode *l = Circuit.ObjLibListHead->next; l != Circuit.ObjLibListHead; l = l->next)
            n++;
        return n;
    }
    void SaveMacro(const char *name, const char *partLib)
    {
        ObjListNode *sym = DefineMacro(name);
        ObjListNode *part = Place(partLib, 0, 0);
        AddWire(sym, 2, part, 1, {{20, 0}, {-20, 0}});
        ASSERT_EQ(MacroLibraryText(RewriteMacroLibrary(&Files.UserLibReply, false, false, "")), "");
        ReloadLibraries();
    }
    // The names of USER.LIB's entries in order, checking every next offset.
    std::vector<std::string> Entries()
    {
        std::vector<uint8_t> f = ReadFileBytes(dir + "/USER.LIB");
        std::vector<std::string> names;
        EXPECT_EQ(getI16(&f[0]), 5);
        EXPECT_EQ(std::memcmp(&f[4], kUserLibHeading, 22), 0);
        size_t at = 26;
        for (int i = 0; i < getI16(&f[2]); i++) {
            names.push_back((const char *)&f[at + 4 + 6]);
            int32_t next = getI32(&f[at]);
            if (i + 1 == getI16(&f[2])) {
                EXPECT_EQ(next, 0);
                break;
            }
            EXPECT_GT(next, (int32_t)at);
            at = (size_t)next;
        }
        return names;
    }
};

/* ---------------------------------------------------------------------------
 * Device library
 * ------------------------------------------------------------------------- */

TEST_F(Libraries, BuiltLibraryHoldsTheAuthoredDevices)
{
    EXPECT_FLOAT_EQ(Library.DeviceLibVersion, 3.5f);
    EXPECT_EQ(Library.PinXLength, 10);
    EXPECT_EQ(Library.BubbleXRadius, 3);
    EXPECT_GE(LibCount(), 28); // the sheet's and the simulator's devices come on top
    for (const char *name :
         {"Resistor~", "Capacitor~", "Inductor~", "DC Volts~", "Ground~", "Diode~", "NPN~",
          "N-MOSFET 3T~", "AND", "INVERTER", "Logic Switch", "Switch SPST", "Scope Probe~"})
        EXPECT_NE(Lib(name), nullptr) << name;
    ObjLibNode *r = Lib("Resistor~");
    EXPECT_EQ(r->type, dtSymbol);
    EXPECT_EQ(r->origin, loLibrary);
    EXPECT_EQ(r->analogKind, 1);
    EXPECT_EQ(r->pinTable[2].direction, 'r');
    EXPECT_EQ(r->pinTable[3].direction, 'n');
    EXPECT_STREQ(DeviceString(r->s, r->s.labelOffset), "1k");
    int shapes = 0;
    for (ShapeNode *s = r->shapes; s; s = s->next)
        shapes++;
    EXPECT_EQ(shapes, 9);
    // Gates list inputs first and their output last.
    ObjLibNode *nand = Lib("NAND");
    EXPECT_EQ(nand->type, 2);
    EXPECT_EQ(nand->pinTable[3].direction, 'r');
    EXPECT_EQ(nand->pinTable[3].kind, '+');
}

TEST_F(Libraries, DeviceLibraryRoundTripsByteForByte)
{
    ASSERT_EQ(WriteDeviceLibrary((dir + "/COPY.LIB").c_str(), Library.DeviceLibVersion,
                                 Circuit.ObjLibListHead),
              noErr);
    EXPECT_EQ(ReadFileBytes(dir + "/COPY.LIB"), ReadFileBytes(BuiltDeviceLib()));
    EXPECT_TRUE(TemporaryFiles(dir).empty());
    // A version whose readers take shorter records would misread every one.
    EXPECT_EQ(WriteDeviceLibrary((dir + "/OLD.LIB").c_str(), 3.39f - 0.01f, Circuit.ObjLibListHead),
              paramErr);
    EXPECT_FALSE(FileExists(dir + "/OLD.LIB"));
}

TEST_F(Libraries, PlainHeadingReadsTheShortestRecords)
{
    ObjLibNode old = MakeRecord("OLD~", dtSymbol);
    ObjLibNode probe = MakeRecord("PROBE", dtScope);
    ObjLibNode hidden = MakeRecord("HIDE-", dtSymbol);
    ASSERT_EQ(ReadDeviceLib(DeviceLibrary(false, 0, kLibImageV3, {old, probe, hidden})), "");
    EXPECT_EQ(Library.DeviceLibVersion, 0.0f);
    EXPECT_EQ(Library.PinXLength, 12);
    ASSERT_EQ(LibCount(), 3);
    ObjLibNode *o = Lib("OLD~"), *p = Lib("PROBE"), *h = Lib("HIDE-");
    EXPECT_EQ(o->instanceFlags, 0x1000);
    EXPECT_EQ(p->instanceFlags, 0x1080 | 0x4000); // no netlist element
    EXPECT_EQ(o->s.zirovPrefix, 0);
    EXPECT_EQ(o->menuId, 0);
    EXPECT_EQ(h->origin, loHidden);
    EXPECT_EQ(o->origin, loLibrary);
    ASSERT_NE(o->shapes, nullptr);
    EXPECT_EQ(o->shapes->pts[2], 10);
}

TEST_F(Libraries, VersionedHeadingChoosesTheRecordSize)
{
    ObjLibNode lib = MakeRecord("NEWER", dtSymbol);
    lib.s.data = (DeviceData *)std::calloc(1, 8);
    std::memcpy(lib.s.data,
                "\0"
                "470\0",
                5);
    lib.s.dataLen = 5;
    lib.s.labelOffset = 1;
    // A stored single-precision 3.39 lies above 3.39: full records.
    ASSERT_EQ(ReadDeviceLib(DeviceLibrary(true, 3.39f, kLibImage, {lib})), "");
    ObjLibNode *n = Lib("NEWER");
    EXPECT_EQ(n->menuId, 77);
    EXPECT_STREQ(n->s.desigPrefix, "RX");
    EXPECT_STREQ(DeviceString(n->s, n->s.labelOffset), "470");
    ASSERT_EQ(ReadDeviceLib(DeviceLibrary(true, 3.0f, kLibImageV4, {lib})), "");
    n = Lib("NEWER");
    EXPECT_EQ(n->menuId, 0);
    EXPECT_STREQ(n->s.desigPrefix, "R");
    EXPECT_EQ(n->s.zirovPrefix, 'R');
    EXPECT_STREQ(DeviceString(n->s, n->s.labelOffset), "470");
    // Just below a stored 3.39: still the shorter records.
    ASSERT_EQ(ReadDeviceLib(DeviceLibrary(true, std::nextafter(3.39f, 0.0f), kLibImageV4, {lib})),
              "");
    EXPECT_STREQ(Lib("NEWER")->s.desigPrefix, "R");
    std::free(lib.s.data);
}

TEST_F(Libraries, DamagedDeviceLibrariesAreRefused)
{
    ObjLibNode lib = MakeRecord("ONE", dtSymbol);
    const std::vector<uint8_t> good = DeviceLibrary(true, 3.5f, kLibImage, {lib, lib});
    struct Case {
        const char *what;
        std::function<void(std::vector<uint8_t> &)> damage;
    } cases[] = {
        {"wrong heading", [](auto &f) { f[3] = 'X'; }},
        {"cut inside a record", [](auto &f) { f.resize(f.size() - 500); }},
        {"cut inside the shapes", [](auto &f) { f.resize(f.size() - 3); }},
        {"negative shape count", [](auto &f) { putI16(&f[40 + 949], -1); }},
        {"shape count past the end", [](auto &f) { putI16(&f[40 + 949], 3000); }},
        {"string block said to follow past the end",
         [](auto &f) {
             putI32(&f[40 + 794], 1);
             putI16(&f[40 + 949], 9000);
         }},
        // Refused, not read as an empty library that every device of every
        // circuit would drop out of.
        {"cut inside the pin geometry", [](auto &f) { f.resize(28 + 5); }},
        {"heading and version only", [](auto &f) { f.resize(28); }},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> f = good;
        c.damage(f);
        EXPECT_EQ(ReadDeviceLib(f), "Invalid DEVICE.LIB file:\r'" + dir + "/DEV.LIB'") << c.what;
    }
    FileReply missing, none;
    SetReplyPath(&missing, (dir + "/MISSING.LIB").c_str());
    SetReplyPath(&none, (dir + "/NONE.LIB").c_str());
    EXPECT_EQ(ReadLibraries(llAll, &missing, &none, Circuit.ObjLibListHead).error,
              "Can not open 'DEVICE.LIB'");
}

/* ---------------------------------------------------------------------------
 * Macro library reading and writing
 * ------------------------------------------------------------------------- */

TEST_F(Libraries, MacroWrittenWhereNoLibraryExists)
{
    EXPECT_FALSE(FileExists(dir + "/USER.LIB"));
    SaveMacro("AMP", "Resistor~");
    EXPECT_EQ(Entries(), std::vector<std::string>{"AMP"});
    EXPECT_TRUE(TemporaryFiles(dir).empty());
    ObjLibNode *amp = Lib("AMP");
    ASSERT_NE(amp, nullptr);
    EXPECT_EQ(amp->origin, loCircuitMacro);
    EXPECT_EQ(amp->menuId, -2);
    EXPECT_EQ(Circuit.Changes, 0);
}

TEST_F(Libraries, NewMacroAppendsAndSavedMacroKeepsItsPlace)
{
    SaveMacro("AMP", "Resistor~");
    SaveMacro("FILTER", "Capacitor~");
    SaveMacro("BUF", "Resistor~");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"AMP", "FILTER", "BUF"}));
    // Saving FILTER again with other content replaces it where it was.
    ObjListNode *sym = DefineMacro("FILTER");
    sym->lib->origin = loSymbolMacro;
    ASSERT_EQ(MacroLibraryText(RewriteMacroLibrary(&Files.UserLibReply, false, false, "")), "");
    ReloadLibraries();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"AMP", "FILTER", "BUF"}));
    EXPECT_EQ(Lib("FILTER")->origin, loSymbolMacro); // now a symbol only
    EXPECT_EQ(Lib("AMP")->origin, loCircuitMacro);
}

TEST_F(Libraries, MacroLibraryRoundTripsByteForByte)
{
    SaveMacro("AMP", "Resistor~");
    // A picture macro: a packed bitmap instead of shapes.
    ObjListNode *sym = DefineMacro("PIC");
    sym->type = sym->lib->type = dtPicture;
    DisposeOfShapeList(sym->lib->shapes);
    sym->lib->shapes = nullptr;
    sym->lib->pictureKind = 2;
    sym->lib->pictureSize = 48;
    sym->lib->picture = (uint8_t *)std::calloc(1, 48);
    for (int i = 0; i < 48; i++)
        sym->lib->picture[i] = (uint8_t)(i * 5);
    ASSERT_EQ(MacroLibraryText(RewriteMacroLibrary(&Files.UserLibReply, false, false, "")), "");
    ReloadLibraries();
    ASSERT_NE(Lib("PIC"), nullptr);
    EXPECT_EQ(Lib("PIC")->pictureSize, 48);
    EXPECT_EQ(Lib("PIC")->picture[47], (uint8_t)(47 * 5));
    EXPECT_EQ(Lib("PIC")->origin, loSymbolMacro);
    const std::vector<uint8_t> before = ReadFileBytes(dir + "/USER.LIB");
    // Removing a macro the library does not hold copies every entry.
    ASSERT_EQ(MacroLibraryText(RewriteMacroLibrary(&Files.UserLibReply, false, true, "NONE")), "");
    EXPECT_EQ(ReadFileBytes(dir + "/USER.LIB"), before);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"AMP", "PIC"}));
}

TEST_F(Libraries, DeletingMacrosDownToNone)
{
    SaveMacro("AMP", "Resistor~");
    SaveMacro("FILTER", "Capacitor~");
    ASSERT_EQ(MacroLibraryText(RewriteMacroLibrary(&Files.UserLibReply, false, true, "AMP~")), "");
    ReloadLibraries();
    EXPECT_EQ(Entries(), std::vector<std::string>{"FILTER"});
    ASSERT_EQ(MacroLibraryText(RewriteMacroLibrary(&Files.UserLibReply, false, true, "FILTER")),
              "");
    EXPECT_FALSE(FileExists(dir + "/USER.LIB"));
    EXPECT_TRUE(TemporaryFiles(dir).empty());
}

// A library removed since the editor read it: deleting a macro from it
// names the library and why, and makes no library.
TEST_F(Libraries, DeletingFromALibraryRemovedMeanwhileNamesItAndWhy)
{
    SaveMacro("AMP", "Resistor~");
    ASSERT_EQ(unlink((dir + "/USER.LIB").c_str()), 0);
    EXPECT_EQ(MacroLibraryText(RewriteMacroLibrary(&Files.UserLibReply, false, true, "AMP")),
              "Could not open '" + std::string(Files.UserLibReply.path) + "': File not found. ");
    EXPECT_FALSE(FileExists(dir + "/USER.LIB"));
    EXPECT_TRUE(TemporaryFiles(dir).empty());
}

TEST_F(Libraries, SaveWithoutAMacroBeingDefinedIsRefused)
{
    EXPECT_EQ(MacroLibraryText(RewriteMacroLibrary(&Files.UserLibReply, false, false, "")),
              "Before a macro can be saved you must\rdo a 'Define New Macro' command.");
}

// A macro library of version 3 or 4 holding OLDAMP: its symbol and a
// resistor in the records of that version. Version 3 records hold no
// strings; the version 4 resistor has its own label.
std::vector<uint8_t> OldLibrary(int version)
{
    ImageWriter w;
    w.i16((int16_t)version);
    w.i16(1);
    w.raw(kUserLibHeading, 22);
    w.i32(0);
    ObjLibNode lib = MakeRecord("OLDAMP", dtSymbol);
    std::vector<uint8_t> image = LibImage(lib, version == 3 ? kLibImageV3 : kLibImageV4);
    w.raw(image.data(), image.size());
    w.i16(0); // no shapes
    w.i16(2);
    auto device = [&w, version](const char *libName, const char *name, int16_t x,
                                const char *label) {
        char field[kNameLen] = {};
        std::strcpy(field, libName);
        w.raw(field, kNameLen);
        ObjListNode d{};
        d.type = dtSymbol;
        d.x = x;
        std::strcpy(d.name, name);
        d.s.zirovPrefix = 'R';
        char block[16] = {};
        if (label && version == 4) {
            std::strcpy(block + 1, label);
            d.s.data = block;
            d.s.dataLen = (int32_t)std::strlen(label) + 2;
            d.s.labelOffset = 1;
        }
        ImageWriter img;
        EncodeListNode(img, d);
        if (version == 3) {
            w.raw(img.bytes.data(), 173);
        } else {
            w.raw(img.bytes.data(), 341);
            w.u8(0);
            w.u8((uint8_t)d.s.zirovPrefix);
        }
        w.i32(1);
        if (d.s.data) {
            w.i16((int16_t)d.s.dataLen);
            w.raw(d.s.data, (size_t)d.s.dataLen);
        }
    };
    device("OLDAMP", "OLDAMP", 0, nullptr);
    device("Resistor~", "", 30, "330");
    w.i16(0);
    w.i16(0);
    return w.bytes;
}

TEST_F(Libraries, OldEntriesAreRewrittenInTheCurrentFormatWithTheirStrings)
{
    // Version 3 takes the resistor's strings from the device library when
    // read, version 4 has its own: both must survive the rewrite.
    for (auto [version, label] : {std::pair{3, "1k"}, std::pair{4, "330"}}) {
        WriteFileBytes(dir + "/USER.LIB", OldLibrary(version));
        ReloadLibraries();
        ASSERT_NE(Lib("OLDAMP"), nullptr);
        EXPECT_EQ(Lib("OLDAMP")->origin, loCircuitMacro);
        SaveMacro("NEW", "Capacitor~");
        EXPECT_EQ(Entries(), (std::vector<std::string>{"OLDAMP", "NEW"}));
        // Read back from the version 5 library.
        PlaceMacro("OLDAMP", 100, 100);
        ASSERT_EQ(SaveTo(dir + "/c.cir"), "");
        DisposeOfCircuit();
        ASSERT_EQ(LoadFrom(dir + "/c.cir"), "");
        ASSERT_EQ(CountDevices(-1), 1);
        ObjListNode *part = Circuit.ObjListHead->next->next;
        EXPECT_STREQ(part->lib->name, "Resistor~");
        EXPECT_STREQ(GetDeviceLabel(part), label) << "version " << version;
        EXPECT_EQ(part->s.zirovPrefix, 'R');
        DisposeOfCircuit();
    }
}

TEST_F(Libraries, FailedRewriteLeavesTheLibrary)
{
    SaveMacro("AMP", "Resistor~");
    const std::vector<uint8_t> before = ReadFileBytes(dir + "/USER.LIB");
    DefineMacro("BIG");
    for (int i = 0; i < 20; i++)
        Place("Resistor~", i * 40, 0);
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = (rlim_t)before.size() + 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string err = MacroLibraryText(RewriteMacroLibrary(&Files.UserLibReply, false, false, ""));
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_NE(err, "");
    EXPECT_EQ(ReadFileBytes(dir + "/USER.LIB"), before);
    EXPECT_TRUE(TemporaryFiles(dir).empty());
}

TEST_F(Libraries, LibraryThatCannotBeCreatedIsReportedByItsPath)
{
    // A folder stands where the new library would go.
    std::string path = dir + "/NEW.LIB";
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    WriteFileBytes(path + "/keep", {1});
    FileReply lib;
    SetReplyPath(&lib, path.c_str());
    DefineMacro("AMP");
    EXPECT_EQ(MacroLibraryText(RewriteMacroLibrary(&lib, false, false, "")),
              "Could not create/open '" + path + "': it is not a regular file. ");
    EXPECT_TRUE(TemporaryFiles(dir).empty());
    EXPECT_TRUE(FileExists(path + "/keep"));
}

TEST_F(Libraries, DamagedMacroLibrariesAreRefused)
{
    SaveMacro("AMP", "Resistor~");
    SaveMacro("FILTER", "Capacitor~");
    const std::vector<uint8_t> good = ReadFileBytes(dir + "/USER.LIB");
    struct Case {
        const char *what;
        std::function<void(std::vector<uint8_t> &)> damage;
    } cases[] = {
        {"next offset pointing back", [](auto &f) { putI32(&f[26], 26); }},
        {"next offset past the end", [](auto &f) { putI32(&f[26], (int32_t)f.size() + 10); }},
        {"more macros counted than chained", [](auto &f) { putI16(&f[2], 3); }},
        {"negative count", [](auto &f) { putI16(&f[2], -1); }},
        {"wrong heading", [](auto &f) { f[10] = '?'; }},
        {"cut in the second entry's record",
         [](auto &f) { f.resize((size_t)getI32(&f[26]) + 100); }},
        // A count of 0 is not read as an empty library whose next rewrite
        // deletes the file, nor a count short of the entries as one whose
        // rewrite drops the rest.
        {"count of 0 with entries present", [](auto &f) { putI16(&f[2], 0); }},
        {"count short of the entries", [](auto &f) { putI16(&f[2], 1); }},
        {"bytes after the last entry", [](auto &f) { f.insert(f.end(), 30, 0); }},
        // Refused, rather than read with records of another size, which
        // would lose the macros' circuits in the rewrite.
        {"negative version", [](auto &f) { putI16(&f[0], -1); }},
        {"unknown version", [](auto &f) { putI16(&f[0], 9); }},
        {"version of shorter records", [](auto &f) { putI16(&f[0], 4); }},
        // The first entry's text count (its body's last word) says one text,
        // which would run into the second entry.
        {"a body running into the next entry",
         [](auto &f) { putI16(&f[(size_t)getI32(&f[26]) - 2], 1); }},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> f = good;
        c.damage(f);
        WriteFileBytes(dir + "/USER.LIB", f);
        SetReplyPath(&Files.DeviceLibReply, BuiltDeviceLib().c_str());
        std::string err =
            ReadLibraries(llAll, &Files.DeviceLibReply, &Files.UserLibReply, Circuit.ObjLibListHead)
                .error;
        // Refused by a text that names the file, and none of its macros
        // is listed.
        const std::string path = Files.UserLibReply.path;
        EXPECT_EQ(err, "Invalid USER.LIB file:\r'" + path + "'") << c.what;
        EXPECT_EQ(Lib("AMP"), nullptr) << c.what;
        EXPECT_EQ(Lib("FILTER"), nullptr) << c.what;
        // The writer refuses it too, saving or deleting, and leaves it as
        // it is.
        DefineMacro("MORE");
        err = MacroLibraryText(RewriteMacroLibrary(&Files.UserLibReply, false, false, ""));
        EXPECT_EQ(err, "Invalid MACRO LIBRARY file:\r'" + path + "'") << c.what;
        EXPECT_EQ(ReadFileBytes(dir + "/USER.LIB"), f) << c.what;
        err = MacroLibraryText(RewriteMacroLibrary(&Files.UserLibReply, false, true, "AMP"));
        EXPECT_EQ(err, "Invalid MACRO LIBRARY file:\r'" + path + "'") << c.what;
        EXPECT_EQ(ReadFileBytes(dir + "/USER.LIB"), f) << c.what;
        EXPECT_TRUE(TemporaryFiles(dir).empty()) << c.what;
        DisposeOfCircuit();
    }
}

/* ---------------------------------------------------------------------------
 * Library menus
 * ------------------------------------------------------------------------- */

// The menus are the application's (tests/app/libmenus_test.cpp): without it
// LoadLib reads both libraries and builds nothing, frame window or none.
TEST_F(Libraries, LoadLibWithoutTheApplicationReadsTheLibrariesAndBuildsNoMenus)
{
    SaveMacro("AMP", "Resistor~");
    std::vector<std::pair<std::string, int16_t>> read;
    for (ObjLibNode *l = Circuit.ObjLibListHead->next; l != Circuit.ObjLibListHead; l = l->next)
        read.emplace_back(l->name, l->menuId);
    ASSERT_GT(read.size(), 24u);
    auto loaded = [&] {
        std::vector<std::pair<std::string, int16_t>> now;
        for (ObjLibNode *l = Circuit.ObjLibListHead->next; l != Circuit.ObjLibListHead; l = l->next)
            now.emplace_back(l->name, l->menuId);
        return now;
    };
    DisposeOfObjLibList(Circuit.ObjLibListHead);
    EXPECT_EQ(
        LoadLib(llAll, &Files.DeviceLibReply, &Files.UserLibReply, Circuit.ObjLibListHead).error,
        "");
    // Every record back, the macro with its circuit, the menu ids as read.
    EXPECT_EQ(loaded(), read);
    EXPECT_EQ(Lib("AMP")->origin, loCircuitMacro);
    HWND frame = MakeFrameWindow();
    ASSERT_NE(frame, nullptr);
    DisposeOfObjLibList(Circuit.ObjLibListHead);
    EXPECT_EQ(
        LoadLib(llAll, &Files.DeviceLibReply, &Files.UserLibReply, Circuit.ObjLibListHead).error,
        "");
    EXPECT_EQ(loaded(), read);
    EXPECT_EQ(GetMenu(frame), nullptr);
}

} // namespace
