// Tests of reading circuit files of older versions: one small file of each
// version the reader converts, laid out byte by byte from the format tables.
#include "fixtures.h"

#include "model/binio.h"
#include "model/devdata.h"
#include "model/hooks.h"
#include "model/shared.h"

#include <cmath>
#include <cstring>
#include <iomanip>

namespace {

/* ---------------------------------------------------------------------------
 * Bytes laid out by hand
 * ------------------------------------------------------------------------- */

// Little-endian fields appended in file order.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes &u8(int v)
    {
        b.push_back((uint8_t)v);
        return *this;
    }
    Bytes &i16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    Bytes &i32(int64_t v) { return i16((int)(v & 0xFFFF)).i16((int)((v >> 16) & 0xFFFF)); }
    Bytes &f32(float v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return i32(u);
    }
    Bytes &zeros(size_t n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
    // A name field of the given width: the characters, then zeros.
    Bytes &name(const char *s, size_t width)
    {
        size_t n = std::strlen(s);
        b.insert(b.end(), s, s + n);
        return zeros(width - n);
    }
    Bytes &add(const Bytes &more)
    {
        b.insert(b.end(), more.b.begin(), more.b.end());
        return *this;
    }
};

// A fixed-size record, zero-filled, with fields put at their offsets.
struct Record : Bytes {
    explicit Record(size_t size) { b.assign(size, 0); }
    Record &at16(size_t at, int v)
    {
        b[at] = (uint8_t)(v & 0xFF);
        b[at + 1] = (uint8_t)((v >> 8) & 0xFF);
        return *this;
    }
    Record &at32(size_t at, int32_t v)
    {
        return at16(at, v & 0xFFFF).at16(at + 2, (v >> 16) & 0xFFFF);
    }
    Record &at8(size_t at, int v)
    {
        b[at] = (uint8_t)v;
        return *this;
    }
};

// The header and title block: version, scroll positions 0, speed, zoom,
// header items 0, both window rectangles empty, display flags, title length
// 177 and the title block (display mode 1 and a title).
Bytes Header(float version, int speed, int zoom, uint32_t flags, const char *title)
{
    Bytes f;
    f.f32(version).i16(0).i16(0).i16(speed).i16(zoom).i16(0).zeros(8).zeros(8).i32(flags);
    f.i16(177).i16(1).name(title, 35).zeros(4 * 35);
    return f;
}

// The device record of files up to 3.29: type through rotation, then a link.
Record ShortDevice(int type, int x, int y, int flags)
{
    Record d(177);
    d.at16(0, type).at32(2, 1).at16(6, x).at16(8, y).at16(169, flags).at32(173, 1);
    return d;
}

// A wire record with its start and end pins and vertex list mark, then its
// four positions (start device, end device, start wire, end wire).
Bytes Wire(int startPin, int endPin, int startDev, int endDev, int startWire, int endWire)
{
    Record w(42);
    w.at16(0, startPin).at16(2, endPin).at32(26, 1).at32(38, 1);
    Bytes f;
    return f.add(w).i16(startDev).i16(endDev).i16(startWire).i16(endWire);
}

// A vertex list: its count, then each vertex with the link of all but the last.
Bytes Vertices(std::vector<std::pair<int, int>> points)
{
    Bytes f;
    f.i16((int)points.size());
    for (size_t i = 0; i < points.size(); i++)
        f.i16(points[i].first).i16(points[i].second).i32(i + 1 < points.size() ? 1 : 0);
    return f;
}

// A text record (font height -12, weight 400, face Arial; edit and text
// boxes at x, y) and its characters.
Bytes Text(const char *text, int x, int y)
{
    Record t(82);
    t.at16(0, -12).at16(8, 400);
    std::memcpy(&t.b[18], "Arial", 5);
    t.at16(56, (int)std::strlen(text));
    t.at16(58, x).at16(60, y).at16(62, x + 80).at16(64, y + 20);
    t.at16(66, x + 2).at16(68, y + 2).at16(70, x + 60).at16(72, y + 16);
    t.at32(74, 1).at32(78, 1);
    Bytes f;
    f.add(t);
    f.b.insert(f.b.end(), text, text + std::strlen(text));
    return f;
}

class OldFiles : public ModelTest {
protected:
    ObjListNode *Nth(int n)
    {
        ObjListNode *o = Circuit.ObjListHead->next;
        while (n-- > 0 && o != Circuit.ObjListHead)
            o = o->next;
        return o;
    }
    std::string Load(const Bytes &f, int mode = lcOpen)
    {
        WriteFileBytes(dir + "/old.cir", f.b);
        return LoadFrom(dir + "/old.cir", mode);
    }
};

std::vector<std::string> reflowed;

/* ---------------------------------------------------------------------------
 * The versions
 * ------------------------------------------------------------------------- */

TEST_F(OldFiles, Version31ReflowsItsTextsAndReadsShortRecords)
{
    reflowed.clear();
    ModelHooks.sheet.reflowText = [](TextNode *t) { reflowed.push_back(t->text); };
    Bytes f = Header(3.1f, 2, 150, 1u << 26, "Old one");
    f.i16(2).name("Resistor~", 15).add(ShortDevice(dtSymbol, 40, 60, 0x0003));
    f.name("AND", 15).add(ShortDevice(dtAND, 100, 0, 0));
    f.i16(1).add(Wire(2, 0, 1, 0, 0, 0)).add(Vertices({{60, 60}, {90, 60}}));
    f.i16(1).add(Text("old text", 10, 100));
    ASSERT_EQ(Load(f), "");
    EXPECT_FLOAT_EQ(FileHeader.InputFileVersion, 3.1f);
    EXPECT_EQ(Settings.SimulationSpeed, 2);
    EXPECT_EQ(View.CircuitScale, 150);
    EXPECT_TRUE(Settings.Grid);
    EXPECT_EQ(FileHeader.TitleBox.mode, 1);
    EXPECT_STREQ(FileHeader.TitleBox.title, "Old one");
    ASSERT_EQ(CountDevices(0), 2);
    ObjListNode *r = Nth(0);
    EXPECT_EQ(r->lib, Lib("Resistor~"));
    EXPECT_EQ(r->x, 40);
    EXPECT_EQ(r->y, 60);
    // Old records take their strings from the library.
    EXPECT_STREQ(GetDeviceLabel(r), "1k");
    EXPECT_EQ(r->s.zirovPrefix, 'R');
    // Without a macro library of version 4 or later only the flags of old
    // records are set: show the name unless the library name ends in '~'.
    EXPECT_EQ(r->flags, 0x1000);
    EXPECT_EQ(Nth(1)->flags, 0x1080);
    ASSERT_EQ(CountWires(0), 1);
    WireListNode *w = Circuit.WireListHead->next;
    EXPECT_EQ(w->startDev, r);
    EXPECT_EQ(w->startPin, 2);
    EXPECT_EQ(w->endDev, nullptr);
    ASSERT_NE(w->vertices, nullptr);
    ASSERT_NE(w->vertices->next, nullptr);
    EXPECT_EQ(w->vertices->next->x, 90);
    EXPECT_EQ(w->vertices->next->next, nullptr);
    ASSERT_EQ(CountTexts(), 1);
    TextNode *t = Circuit.TextListHead->next;
    EXPECT_STREQ(t->text, "old text");
    EXPECT_EQ(t->font.lfHeight, -12);
    EXPECT_STREQ(t->font.lfFaceName, "Arial");
    EXPECT_EQ(t->editBox.right, 90);
    // Texts of files below 3.2 are re-wrapped by the text editor.
    EXPECT_EQ(reflowed, std::vector<std::string>{"old text"});
}

TEST_F(OldFiles, Version329RenamesOldPartsAndTakesLibraryStrings)
{
    reflowed.clear();
    ModelHooks.sheet.reflowText = [](TextNode *t) { reflowed.push_back(t->text); };
    // A macro library of version 4 or later has been read: old records take
    // the library's strings and flags once more after the body.
    Library.MacroInputFileVersion = 5;
    // A stored single-precision 3.29 lies below 3.29: short records.
    Bytes f = Header(3.29f, 1, 100, 0, "");
    f.i16(2);
    f.name("NFET~", 15).add(ShortDevice(dtSymbol, 0, 0, 0));
    f.name("AND", 15).add(ShortDevice(dtAND, 100, 0, 0x0010));
    f.i16(0);
    f.i16(1).add(Text("kept as it is", 0, 0));
    ASSERT_EQ(Load(f), "");
    ASSERT_EQ(CountDevices(0), 2);
    ObjListNode *j = Nth(0), *g = Nth(1);
    EXPECT_EQ(j->lib, Lib("N-JFET~"));
    EXPECT_STREQ(GetDeviceLabel(j), "2N3819");
    EXPECT_EQ(j->s.zirovPrefix, 'J');
    EXPECT_EQ(j->flags, Lib("N-JFET~")->instanceFlags);
    EXPECT_EQ(g->lib, Lib("AND"));
    EXPECT_EQ(g->x, 100);
    EXPECT_EQ(g->flags, Lib("AND")->instanceFlags);
    EXPECT_STREQ(g->s.desigPrefix, "U");
    EXPECT_TRUE(reflowed.empty());
}

TEST_F(OldFiles, Version335ReadsMediumRecordsAndConvertsOldProbes)
{
    // 347-byte records: offsets 0..340 as now, then a one-letter designation
    // prefix, the netlist prefix and a link.
    auto medium = [](int type, int x, int flags) {
        Record d(347);
        d.at16(0, type).at32(2, 1).at16(6, x).at16(169, flags).at32(343, 1);
        return d;
    };
    Record r = medium(dtSymbol, 0, 0x1283);
    r.at16(173, -10).at16(175, -14).at16(177, 4).at16(179, -6); // label box
    r.at16(181, 1).at16(191, 5);                                // label, designation
    r.at32(207, 1);                                             // a block follows
    r.at16(213, 1).at16(215, 2);                                // pin numbers
    r.at8(341, 'R').at8(342, 'R');
    Record probe = medium(dtScope, 100, 0);
    probe.at16(12 + 2 * 3, 'Q').at16(12 + 2 * 4, '1').at16(12 + 2 * 5, '0');
    probe.at16(12 + 2 * 8, 3); // an old probe: its label is in pin words 3..5
    Record led = medium(dtLED, 200, 0);
    led.at16(12 + 2 * 10, 14); // its colour where older files kept it
    Bytes f = Header(3.35f, 1, 100, 0, "");
    f.i16(3);
    f.name("Resistor~", 15).add(r).i16(8).u8(0).name("2k2", 4).name("R7", 3);
    f.name("Probe~", 15).add(probe);
    f.name("LED", 15).add(led);
    f.i16(1).add(Wire(2, 1, 1, 2, 0, 0)).add(Vertices({{20, 0}, {80, 0}}));
    f.i16(0);
    ASSERT_EQ(Load(f), "");
    ASSERT_EQ(CountDevices(0), 3);
    ObjListNode *res = Nth(0), *p = Nth(1), *l = Nth(2);
    EXPECT_STREQ(GetDeviceLabel(res), "2k2");
    EXPECT_STREQ(DeviceString(res->s, res->s.desigOffset), "R7");
    EXPECT_EQ(res->s.labelBox.left, -10);
    EXPECT_EQ(res->s.pinNumbers[2], 2);
    EXPECT_STREQ(res->s.desigPrefix, "R");
    EXPECT_EQ(res->s.zirovPrefix, 'R');
    EXPECT_EQ(res->flags, 0x1280); // the selection bits are cleared
    EXPECT_EQ(p->lib, Lib("Scope Probe~"));
    EXPECT_STREQ(GetDeviceLabel(p), "Q10");
    EXPECT_STREQ(DeviceString(p->s, p->s.zirovOffset), ".PLOT V(%1)");
    EXPECT_EQ(p->flags & 0x2060, 0x2060);
    EXPECT_STREQ(p->s.desigPrefix, "V");
    EXPECT_EQ(p->pins[8], 0);
    EXPECT_EQ(l->pins[0], 14);
    EXPECT_EQ(l->pins[10], 0);
    WireListNode *w = Circuit.WireListHead->next;
    EXPECT_EQ(w->startDev, res);
    EXPECT_EQ(w->endDev, p);
    EXPECT_EQ(w->endPin, 1);
}

TEST_F(OldFiles, Version339ReadsFullRecordsAndHasNoTrailer)
{
    // A stored single-precision 3.39 lies above 3.39: 362-byte records. Files
    // up to 3.45 end after their texts.
    Record c(362);
    c.at16(0, dtSymbol).at32(2, 1).at16(6, 30).at16(8, 40).at16(169, 0x1300);
    c.at16(181, 1).at32(207, 1);
    std::memcpy(&c.b[341], "CX", 2);
    c.at8(349, 'C').at16(350, 7).at32(358, 1);
    Bytes f = Header(3.39f, 1, 100, 0, "");
    f.i16(1).name("Capacitor~", 15).add(c).i16(5).u8(0).name("10n", 4);
    f.i16(2);
    f.add(Wire(1, 0, 1, 0, 0, 0)).add(Wire(0, 0, 0, 0, 1, 0));
    f.add(Vertices({{10, 40}, {0, 40}})).add(Vertices({{0, 40}, {0, 80}}));
    f.i16(0);
    // The open circuit has a saved probe on one of its devices.
    ObjListNode *before = Place("Resistor~", 0, 0);
    auto *probe = (ProbeNode *)std::calloc(1, sizeof(ProbeNode));
    probe->device = before;
    Trailer.WindowListShadow[2].probes = probe;
    putI16(Trailer.WindowListShadow[2].image, 1);
    // A merge keeps the present devices, and so the probe.
    ASSERT_EQ(Load(f, lcMerge), "");
    EXPECT_EQ(Trailer.WindowListShadow[2].probes, probe);
    ASSERT_EQ(Load(f), "");
    ASSERT_EQ(CountDevices(0), 1);
    ObjListNode *cap = Nth(0);
    EXPECT_EQ(cap->x, 30);
    EXPECT_STREQ(GetDeviceLabel(cap), "10n");
    EXPECT_STREQ(cap->s.desigPrefix, "CX");
    EXPECT_EQ(cap->s.zirovPrefix, 'C');
    EXPECT_EQ(cap->reserved[0], 7);
    ASSERT_EQ(CountWires(0), 2);
    WireListNode *w1 = Circuit.WireListHead->next, *w2 = w1->next;
    EXPECT_EQ(w1->startDev, cap);
    EXPECT_EQ(w2->startWire, w1);
    EXPECT_EQ(w2->vertices->next->y, 80);
    // Opening it drops the saved probes of the circuit it replaced; the
    // records themselves stay.
    for (const PlotWindowRec &rec : Trailer.WindowListShadow)
        EXPECT_EQ(rec.probes, nullptr);
    EXPECT_EQ(PlotWindowHandleWord(Trailer.WindowListShadow[2]), 1);
}

// Each version boundary from just below to just above, the version stored as
// the single-precision value a header holds: the record size read, whether
// old records take their strings and flags from the library, whether texts
// are wrapped again, and whether a trailer follows the body. Each file is
// laid out as the table says it is read, so another reading fails to load it
// or reads another device.
TEST_F(OldFiles, EachVersionBoundaryReadsAsStored)
{
    auto under = [](float v) { return std::nextafter(v, 0.0f); };
    auto over = [](float v) { return std::nextafter(v, 100.0f); };
    const struct {
        float version;
        int record;
        bool rewrapped, trailer;
    } cases[] = {
        {under(3.2f), 177, true, false},  {3.2f, 177, false, false}, // 3.20000005 lies above 3.2
        {over(3.2f), 177, false, false},  {under(3.29f), 177, false, false},
        {3.29f, 177, false, false}, // 3.28999996 lies below 3.29
        {over(3.29f), 347, false, false}, {under(3.39f), 347, false, false},
        {3.39f, 362, false, false}, // 3.39000010 lies above 3.39
        {over(3.39f), 362, false, false}, {under(3.45f), 362, false, false},
        {3.45f, 362, false, true}, // 3.45000005 lies above 3.45
        {over(3.45f), 362, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::setprecision(9) << c.version);
        reflowed.clear();
        ModelHooks.sheet.reflowText = [](TextNode *t) { reflowed.push_back(t->text); };
        Record d(c.record);
        d.at16(0, dtSymbol).at32(2, 1).at16(6, 40).at16(8, 60).at16(169, 0x1280);
        d.at32(c.record - 4, 1); // the link, last in every size
        Bytes f = Header(c.version, 1, 100, 0, "");
        f.i16(1).name("Resistor~", 15).add(d).i16(0).i16(1).add(Text("note", 0, 0));
        if (c.trailer) f.zeros(kAnalysisSize).i16(0).i16(0);
        ASSERT_EQ(Load(f), "");
        ASSERT_EQ(CountDevices(0), 1);
        ObjListNode *r = Nth(0);
        EXPECT_EQ(r->lib, Lib("Resistor~"));
        EXPECT_EQ(r->y, 60);
        // A short record's strings and flags come from the library.
        bool old = c.record == 177;
        EXPECT_EQ(r->flags, old ? 0x1000 : 0x1280);
        EXPECT_STREQ(GetDeviceLabel(r), old ? "1k" : "");
        EXPECT_EQ(reflowed,
                  c.rewrapped ? std::vector<std::string>{"note"} : std::vector<std::string>{});
    }
}

} // namespace
