// Tests of the circuit file writer and reader: byte-identical round trips,
// older versions, damaged files, missing devices, macros, merging and saves.
#include "fixtures.h"

#include "model/binio.h"
#include "model/devdata.h"
#include "model/hooks.h"
#include "model/shared.h"
#include "model/macrolib.h"
#include "model/message.h"

#include <plat.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fstream>
#include <functional>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a load says of a file that ends inside a record.
const char *const kCutShort = "The file ends before the circuit does:\rit may have been cut short.";

ObjListNode *Nth(int n)
{
    ObjListNode *o = Circuit.ObjListHead->next;
    while (n-- > 0 && o != Circuit.ObjListHead)
        o = o->next;
    return o;
}

WireListNode *NthWire(int n)
{
    WireListNode *w = Circuit.WireListHead->next;
    while (n-- > 0 && w != Circuit.WireListHead)
        w = w->next;
    return w;
}

ProbeNode *NewProbe(ObjListNode *device, WireListNode *wire, int16_t x)
{
    auto *p = (ProbeNode *)std::calloc(1, sizeof(ProbeNode));
    putI16(p->image + 4, x);
    putI16(p->image + 6, 7);
    putI16(p->image + 14, 2);
    p->device = device;
    p->wire = wire;
    return p;
}

bool StartsWith(const std::string &text, const std::string &start)
{
    return text.compare(0, start.size(), start) == 0;
}

// A circuit holding every record kind of the file: devices with and without
// string blocks, device memories, wires joined to devices and to each other,
// vertices, texts, the title block, the analysis record with its options text
// and plot windows with probes.
void BuildEveryRecordKind()
{
    ObjLibNode *prom = AddLibRecord("PROM", dtPROM);
    ObjLibNode *seq = AddLibRecord("SEQUENCER", dtSequencer);
    (void)prom;
    (void)seq;
    ObjListNode *r = Place("Resistor~", 100, 100);
    SaveDeviceData(r, "10k", "R1", "0805", nullptr, nullptr);
    ObjListNode *c = Place("Capacitor~", 200, 100);
    ObjListNode *g = Place("AND", 300, 200);
    std::free(g->s.data);
    g->s = DeviceStrings{}; // no string block at all
    g->delay = 4;
    g->rotation = 0x200 | 90;
    ObjListNode *p = Place("PROM", 400, 100);
    for (int i = 0; i < 32; i++)
        p->memory[i] = (uint8_t)(i * 7);
    ObjListNode *s = Place("SEQUENCER", 500, 100);
    for (int i = 0; i < 1025; i++)
        s->memory[i] = (uint8_t)(i * 3);
    WireListNode *w1 = AddWire(r, 2, c, 1, {{120, 100}, {150, 100}, {150, 110}, {180, 100}});
    WireListNode *w2 = AddWire(c, 2, nullptr, 0, {{220, 100}, {240, 100}});
    w2->startWire = w1;
    w2->flags = 0x0020;
    w2->savedNode = 3;
    AddText("first text", 10, 10);
    AddText("second text", 10, 50);
    FileHeader.TitleBox.mode = 1;
    std::strcpy(FileHeader.TitleBox.title, "Every record");
    std::strcpy(FileHeader.TitleBox.comments, "made by the tests");
    Settings.Grid = TRUE;
    Settings.fShowPinNames = TRUE;
    for (int i = 0; i < kAnalysisSize; i++)
        Trailer.CircuitAnalysis.image[i] = (uint8_t)(i + 1);
    Trailer.CircuitAnalysis.optionsText = strdup("reltol=1e-4");
    PlotWindowRec &rec = Trailer.WindowListShadow[0];
    putI16(rec.image, 1);
    SetPlotWindowFlags(rec, (akRestorePending | akVisible) << 16);
    rec.probes = NewProbe(c, nullptr, 200);
    rec.probes->next = NewProbe(nullptr, w1, 150);
    putI16(Trailer.WindowListShadow[3].image + 10, 250);
}

class CircuitFile : public ModelTest {};

TEST_F(CircuitFile, EveryRecordKindRoundTripsByteForByte)
{
    BuildEveryRecordKind();
    ASSERT_EQ(SaveTo(dir + "/a.cir"), "");
    std::vector<uint8_t> first = ReadFileBytes(dir + "/a.cir");
    ASSERT_EQ(LoadFrom(dir + "/a.cir"), "");
    EXPECT_EQ(CountDevices(0), 5);
    EXPECT_EQ(CountWires(0), 2);
    EXPECT_EQ(CountTexts(), 2);
    EXPECT_STREQ(GetDeviceLabel(Nth(0)), "10k");
    EXPECT_EQ(NthWire(1)->startWire, NthWire(0));
    EXPECT_EQ(Trailer.WindowListShadow[0].probes->device, Nth(1));
    EXPECT_EQ(Trailer.WindowListShadow[0].probes->next->wire, NthWire(0));
    EXPECT_STREQ(Trailer.CircuitAnalysis.optionsText, "reltol=1e-4");
    ASSERT_EQ(SaveTo(dir + "/b.cir"), "");
    EXPECT_EQ(ReadFileBytes(dir + "/b.cir"), first);
}

TEST_F(CircuitFile, LayoutOfAnEmptyCircuit)
{
    ASSERT_EQ(SaveTo(dir + "/empty.cir"), "");
    std::vector<uint8_t> f = ReadFileBytes(dir + "/empty.cir");
    // Header 36, title 177, three zero counts, trailer 254 + 2 + 2 + 6 * 212.
    ASSERT_EQ(f.size(), 36u + 177 + 6 + 254 + 2 + 2 + 6 * (210 + 2));
    EXPECT_FLOAT_EQ(getF32(f.data()), 3.5f);
    EXPECT_EQ(getI16(&f[34]), 177);
    EXPECT_EQ(getI16(&f[213]), 0);
    EXPECT_EQ(getI16(&f[215]), 0);
    EXPECT_EQ(getI16(&f[217]), 0);
    EXPECT_EQ(getI16(&f[219 + 254 + 2]), 6);
}

TEST_F(CircuitFile, WirePositionsCountOnlyTopLevelDevices)
{
    ObjListNode *a = Place("Resistor~", 0, 0);
    ObjListNode *b = Place("Resistor~", 50, 0);
    ObjListNode *inner = Place("Resistor~", 60, 0);
    inner->level = -1;
    ObjListNode *c = Place("Capacitor~", 90, 0);
    AddWire(a, 1, c, 2, {{0, 0}, {90, 0}});
    (void)b;
    ASSERT_EQ(SaveTo(dir + "/p.cir"), "");
    std::vector<uint8_t> f = ReadFileBytes(dir + "/p.cir");
    // Three devices written (the internal one left out); the wire's end
    // device is the third top-level device.
    size_t at = 213;
    EXPECT_EQ(getI16(&f[at]), 3);
    at += 2;
    for (int i = 0; i < 3; i++) {
        bool block = getI32(&f[at + 15 + 207]) != 0;
        at += 15 + 362;
        if (block) at += 2 + getI16(&f[at]);
    }
    EXPECT_EQ(getI16(&f[at]), 1);
    EXPECT_EQ(getI16(&f[at + 2 + 42]), 1);
    EXPECT_EQ(getI16(&f[at + 2 + 44]), 3);
    // The same positions by query; an internal or deleted item has none.
    EXPECT_EQ(FindObjPosition(c), 3);
    EXPECT_EQ(FindObjPosition(inner), 0);
    EXPECT_EQ(FindObjPosition(nullptr), 0);
    b->flags |= ifDeleted;
    EXPECT_EQ(FindObjPosition(b), 0);
    EXPECT_EQ(FindObjPosition(c), 2);
    WireListNode *w2 = AddWire(b, 1, c, 1, {{50, 0}, {90, 0}});
    EXPECT_EQ(FindWirePosition(w2), 2);
    Circuit.WireListHead->next->flags |= ifDeleted;
    EXPECT_EQ(FindWirePosition(Circuit.WireListHead->next), 0);
    EXPECT_EQ(FindWirePosition(w2), 1);
}

TEST_F(CircuitFile, DeviceMissingFromLibraryKeepsWiresAndProbesOnTheirDevices)
{
    ObjLibNode *gone = AddLibRecord("GONE", 94);
    ObjListNode *r = Place("Resistor~", 0, 0);
    Place("GONE", 50, 0);
    ObjListNode *c = Place("Capacitor~", 100, 0);
    AddWire(c, 1, r, 2, {{100, 0}, {20, 0}});
    Trailer.WindowListShadow[1].probes = NewProbe(c, nullptr, 100);
    ASSERT_EQ(SaveTo(dir + "/m.cir"), "");
    DisposeOfCircuit();
    DisposeOfObjLibNode(gone);
    ASSERT_NE(LoadFrom(dir + "/m.cir"), "Invalid circuit file");
    ASSERT_EQ(CountDevices(0), 2);
    ObjListNode *r2 = Nth(0), *c2 = Nth(1);
    EXPECT_STREQ(r2->lib->name, "Resistor~");
    EXPECT_STREQ(c2->lib->name, "Capacitor~");
    WireListNode *w = NthWire(0);
    EXPECT_EQ(w->startDev, c2);
    EXPECT_EQ(w->endDev, r2);
    EXPECT_EQ(Trailer.WindowListShadow[1].probes->device, c2);
}

/* ---------------------------------------------------------------------------
 * Conversions while loading
 * ------------------------------------------------------------------------- */

TEST_F(CircuitFile, LoadingConvertsOldDeviceStates)
{
    ObjListNode *led = Place("LED", 0, 0);
    led->pins[10] = 14; // a colour kept where older files had it
    ObjListNode *probe = Place("Scope Probe~", 50, 0);
    std::free(probe->s.data);
    probe->s = DeviceStrings{};
    probe->lib = Lib("Resistor~"); // old probes name no probe record
    const char *label = "OUT2";
    probe->pins[8] = 4;
    for (int i = 0; i < 4; i++)
        probe->pins[3 + i] = label[i];
    ASSERT_EQ(SaveTo(dir + "/conv.cir"), "");
    DisposeOfCircuit();
    ASSERT_EQ(LoadFrom(dir + "/conv.cir"), "");
    ObjListNode *l = Nth(0), *p = Nth(1);
    EXPECT_EQ(l->pins[0], 14);
    EXPECT_EQ(l->pins[10], 0);
    EXPECT_EQ(p->lib, Lib("Scope Probe~"));
    EXPECT_STREQ(GetDeviceLabel(p), "OUT2");
    EXPECT_STREQ(DeviceString(p->s, p->s.zirovOffset), ".PLOT V(%1)");
    EXPECT_EQ(p->flags & 0x2060, 0x2060);
    EXPECT_EQ(p->pins[8], 0);
}

TEST_F(CircuitFile, SurplusTitleBytesAndWindowRecordsArePassedOver)
{
    Place("Resistor~", 0, 0);
    std::strcpy(FileHeader.TitleBox.title, "Kept");
    ASSERT_EQ(SaveTo(dir + "/big.cir"), "");
    std::vector<uint8_t> f = ReadFileBytes(dir + "/big.cir");
    putI16(&f[34], 177 + 23);
    f.insert(f.begin() + 213, 23, (uint8_t)'#');
    size_t windows = f.size() - 6 * 212 - 2;
    putI16(&f[windows], 8);
    for (int i = 0; i < 2; i++) {
        std::vector<uint8_t> extra(212, 0);
        extra[0] = 9;
        f.insert(f.end(), extra.begin(), extra.end());
    }
    WriteFileBytes(dir + "/big.cir", f);
    DisposeOfCircuit();
    EXPECT_EQ(LoadFrom(dir + "/big.cir"), "");
    EXPECT_STREQ(FileHeader.TitleBox.title, "Kept");
    EXPECT_EQ(CountDevices(0), 1);
    EXPECT_EQ(PlotWindowHandleWord(Trailer.WindowListShadow[5]), 0);
}

TEST_F(CircuitFile, HeaderSettingsApplyOnOpenButNotOnMerge)
{
    Place("Resistor~", 0, 0);
    Settings.Grid = TRUE;
    Settings.PinDots = TRUE;
    SetCircuitScale(250);
    Settings.SimulationSpeed = 7;
    ASSERT_EQ(SaveTo(dir + "/h.cir"), "");
    std::vector<uint8_t> f = ReadFileBytes(dir + "/h.cir");
    EXPECT_EQ(getI16(&f[10]), 250);
    EXPECT_EQ((uint32_t)getI32(&f[30]), (1u << 26) | (1u << 27));
    Settings.Grid = Settings.PinDots = FALSE;
    SetCircuitScale(100);
    ASSERT_EQ(LoadFrom(dir + "/h.cir", lcMerge), "");
    EXPECT_FALSE(Settings.Grid);
    EXPECT_EQ(View.CircuitScale, 250); // a merge takes the merged file's zoom
    DisposeOfCircuit();
    ASSERT_EQ(LoadFrom(dir + "/h.cir"), "");
    EXPECT_TRUE(Settings.Grid);
    EXPECT_TRUE(Settings.PinDots);
    EXPECT_EQ(Settings.SimulationSpeed, 7);
    putI16(&f[10], 5); // a zoom out of range becomes 100
    WriteFileBytes(dir + "/h.cir", f);
    ASSERT_EQ(LoadFrom(dir + "/h.cir"), "");
    EXPECT_EQ(View.CircuitScale, 100);
}

TEST_F(CircuitFile, HeaderRectanglesAreThoseOfTheWindows)
{
    ASSERT_NE(MakeCircuitWindow(100, 110, 200, 150), nullptr);
    auto rectAt = [](const std::vector<uint8_t> &f, size_t at) {
        return std::vector<int>{getI16(&f[at]), getI16(&f[at + 2]), getI16(&f[at + 4]),
                                getI16(&f[at + 6])};
    };
    // Without a waveform window its rectangle is the circuit window's again.
    ASSERT_EQ(SaveTo(dir + "/w.cir"), "");
    std::vector<uint8_t> f = ReadFileBytes(dir + "/w.cir");
    EXPECT_EQ(rectAt(f, 14), (std::vector<int>{100, 110, 300, 260}));
    EXPECT_EQ(rectAt(f, 22), (std::vector<int>{100, 110, 300, 260}));
    MakeWaveWindow(40, 400, 300, 90);
    ASSERT_EQ(SaveTo(dir + "/w.cir"), "");
    f = ReadFileBytes(dir + "/w.cir");
    EXPECT_EQ(rectAt(f, 14), (std::vector<int>{100, 110, 300, 260}));
    EXPECT_EQ(rectAt(f, 22), (std::vector<int>{40, 400, 340, 490}));
}

TEST_F(CircuitFile, PlotStateAfterLoading)
{
    putI16(Trailer.WindowListShadow[2].image, 1); // a window other than the first
    Settings.AnalogWaves = TRUE;
    ASSERT_EQ(SaveTo(dir + "/plot.cir"), "");
    ASSERT_EQ(LoadFrom(dir + "/plot.cir"), "");
    int32_t flags = PlotWindowFlags(Trailer.WindowListShadow[0]);
    EXPECT_TRUE(flags & (akRestorePending << 16));
    EXPECT_TRUE(flags & (akShownAtSaving << 16));
    EXPECT_FALSE(Settings.AnalogWaves);
    EXPECT_EQ(Session.PlotWindowIndex, -2); // the first record had no window
}

TEST_F(CircuitFile, StatisticsCountWhatASaveWouldHold)
{
    Place("Resistor~", 0, 0);
    AddLibRecord("PROM", dtPROM);
    Place("PROM", 0, 0);
    ObjListNode *gone = Place("Capacitor~", 0, 0);
    gone->flags |= ifDeleted;
    AddWire(nullptr, 0, nullptr, 0, {{0, 0}, {10, 0}});
    AddText("abc", 0, 0);
    EXPECT_EQ(CircuitInfo(nullptr, 0), 362 + 362 + 32 + 362 + 42 + 16 + 82 + 3);
    char text[512];
    CircuitInfo(text, sizeof text);
    EXPECT_NE(std::strstr(text, "Devices\t\t\t2\n"), nullptr) << text;
    EXPECT_NE(std::strstr(text, "Bytes In Undo Buffer\t362\n"), nullptr) << text;
    // The memory available is the system's own figure, not capped at 32 bits
    // and not reduced by the circuit: compare with what the system reports.
    const char *label = "Bytes Of Memory Available\t";
    const char *at = std::strstr(text, label);
    ASSERT_NE(at, nullptr) << text;
    std::string digits;
    for (const char *c = at + std::strlen(label); *c; c++)
        if (*c != ',') digits += *c;
    unsigned long long shown = std::stoull(digits);
    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    unsigned long long kb = 0;
    while (meminfo >> name >> kb && name != "MemAvailable:")
        meminfo.ignore(1 << 10, '\n');
    double system = (double)kb * 1024;
    EXPECT_NEAR((double)shown, system, system / 10) << text;
    // Grouped by threes.
    std::string figure = at + std::strlen(label);
    for (size_t i = figure.size(); i > 3; i -= 4)
        EXPECT_EQ(figure[i - 4], ',') << figure;
}

/* ---------------------------------------------------------------------------
 * Damaged files
 * ------------------------------------------------------------------------- */

TEST_F(CircuitFile, DamagedFilesGiveErrorsNotOverruns)
{
    BuildEveryRecordKind();
    ASSERT_EQ(SaveTo(dir + "/good.cir"), "");
    const std::vector<uint8_t> good = ReadFileBytes(dir + "/good.cir");
    const size_t body = 213;
    const size_t firstImage = body + 2 + 15;
    struct Case {
        const char *what;
        std::function<void(std::vector<uint8_t> &)> damage;
    };
    const Case cases[] = {
        {"cut in the header", [](auto &f) { f.resize(20); }},
        {"cut in the title", [](auto &f) { f.resize(100); }},
        {"cut inside the first device", [&](auto &f) { f.resize(firstImage + 100); }},
        {"cut inside the wires", [](auto &f) { f.resize(f.size() / 2 + 900); }},
        {"negative title length", [](auto &f) { putI16(&f[34], -1); }},
        {"huge device count", [&](auto &f) { putI16(&f[body], 30000); }},
        {"negative device count", [&](auto &f) { putI16(&f[body], -3); }},
        {"string block longer than the file",
         [&](auto &f) { putI16(&f[firstImage + 362], 32000); }},
        {"zero-length string block", [&](auto &f) { putI16(&f[firstImage + 362], 0); }},
        {"string offset past its block", [&](auto &f) { putI16(&f[firstImage + 181], 900); }},
        {"negative string offset", [&](auto &f) { putI16(&f[firstImage + 191], -7); }},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> f = good;
        c.damage(f);
        WriteFileBytes(dir + "/bad.cir", f);
        DisposeOfCircuit();
        EXPECT_NE(LoadFrom(dir + "/bad.cir"), "") << c.what;
        EXPECT_FALSE(LoadMessages().empty()) << c.what;
    }
    // The model shows nothing itself: its messages are returned.
    EXPECT_TRUE(plat_message_boxes().empty());
}

// Every record in the circuit lists is whole: wires have their vertices and
// name only listed devices and wires, texts hold all their characters.
void ExpectOnlyWholeRecords(const char *what)
{
    auto listed = [](auto *head, auto *item) {
        for (auto *n = head->next; n != head; n = n->next)
            if (n == item) return true;
        return item == nullptr;
    };
    for (WireListNode *w = Circuit.WireListHead->next; w != Circuit.WireListHead; w = w->next) {
        EXPECT_NE(w->vertices, nullptr) << what;
        EXPECT_TRUE(listed(Circuit.ObjListHead, w->startDev) &&
                    listed(Circuit.ObjListHead, w->endDev))
            << what;
        EXPECT_TRUE(listed(Circuit.WireListHead, w->startWire) &&
                    listed(Circuit.WireListHead, w->endWire))
            << what;
    }
    for (TextNode *t = Circuit.TextListHead->next; t != Circuit.TextListHead; t = t->next) {
        ASSERT_NE(t->text, nullptr) << what;
        EXPECT_EQ((int32_t)std::strlen(t->text), t->textLength) << what;
    }
}

TEST_F(CircuitFile, LoadThatEndsEarlyKeepsOnlyWholeRecords)
{
    ObjListNode *r = Place("Resistor~", 0, 0);
    ObjListNode *c = Place("Capacitor~", 100, 0);
    WireListNode *w1 = AddWire(r, 2, c, 1, {{20, 0}, {50, 0}, {80, 0}});
    WireListNode *w2 = AddWire(c, 2, nullptr, 0, {{120, 0}, {160, 0}});
    w1->endWire = w2;
    w2->startWire = w1;
    AddText("first", 0, 40);
    AddText("second text", 0, 80);
    ASSERT_EQ(SaveTo(dir + "/whole.cir"), "");
    const std::vector<uint8_t> good = ReadFileBytes(dir + "/whole.cir");
    // Sections counted back from the trailer (no options text, no probes).
    const size_t trailer = 254 + 2 + 2 + 6 * (210 + 2);
    const size_t texts = good.size() - trailer - (2 + 82 + 5 + 82 + 11);
    const size_t vertices = texts - (2 + 3 * 8 + 2 + 2 * 8);
    const size_t wires = vertices - (2 + 2 * (42 + 8));
    struct Case {
        const char *what;
        std::function<void(std::vector<uint8_t> &)> damage;
        int devices, wires, texts; // what is whole when the file ends
    };
    const Case cases[] = {
        {"cut in the second device", [&](auto &f) { f.resize(wires - 100); }, 1, 0, 0},
        {"wire count past the end", [&](auto &f) { putI16(&f[wires], 900); }, 2, 0, 0},
        {"cut before the vertices", [&](auto &f) { f.resize(vertices); }, 2, 0, 0},
        {"cut in the second wire's vertices",
         [&](auto &f) { f.resize(vertices + 2 + 3 * 8 + 2 + 4); }, 2, 1, 0},
        {"vertex count past the end", [&](auto &f) { putI16(&f[vertices + 2 + 24], 3000); }, 2, 1,
         0},
        {"cut in the second text's record", [&](auto &f) { f.resize(texts + 2 + 87 + 80); }, 2, 2,
         1},
        {"cut in the second text's characters",
         [&](auto &f) { f.resize(good.size() - trailer - 3); }, 2, 2, 1},
        {"text length past the end", [&](auto &f) { putI16(&f[texts + 2 + 87 + 56], 5000); }, 2, 2,
         1},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> f = good;
        c.damage(f);
        WriteFileBytes(dir + "/short.cir", f);
        DisposeOfCircuit();
        EXPECT_EQ(LoadFrom(dir + "/short.cir"), kCutShort) << c.what;
        // One message: what stopped the read, and what is shown.
        const std::vector<std::string> shown = LoadMessages();
        ASSERT_EQ(shown.size(), 1u) << c.what;
        EXPECT_TRUE(StartsWith(shown[0], "'" + dir + "/short.cir' could not be read whole:\r" +
                                             kCutShort + "\r\rWhat could be read"))
            << c.what << shown[0];
        EXPECT_EQ(CountDevices(0), c.devices) << c.what;
        EXPECT_EQ(CountWires(0), c.wires) << c.what;
        EXPECT_EQ(CountTexts(), c.texts) << c.what;
        ExpectOnlyWholeRecords(c.what);
        EXPECT_EQ(Circuit.Changes, 0) << c.what;
        // What is left saves into a file that reads back whole.
        ASSERT_EQ(SaveTo(dir + "/kept.cir"), "") << c.what;
        DisposeOfCircuit();
        EXPECT_EQ(LoadFrom(dir + "/kept.cir"), "") << c.what;
        EXPECT_EQ(CountDevices(0), c.devices) << c.what;
        EXPECT_EQ(CountWires(0), c.wires) << c.what;
        EXPECT_EQ(CountTexts(), c.texts) << c.what;
    }
    // A merge that ends early leaves the circuit as it was.
    ASSERT_EQ(LoadFrom(dir + "/whole.cir"), "");
    std::vector<uint8_t> f = good;
    f.resize(vertices + 10);
    WriteFileBytes(dir + "/short.cir", f);
    EXPECT_EQ(LoadFrom(dir + "/short.cir", lcMerge), kCutShort);
    EXPECT_EQ(CountDevices(0), 2);
    EXPECT_EQ(CountWires(0), 2);
    EXPECT_EQ(CountTexts(), 2);
}

// Two devices, a wire, a text and the analysis options: the second device's
// type word sits right after the first device's record.
void BuildSmallCircuit()
{
    ObjListNode *r = Place("Resistor~", 0, 0);
    ObjListNode *c = Place("Capacitor~", 100, 0);
    AddWire(r, 2, c, 1, {{20, 0}, {80, 0}});
    AddText("note", 0, 40);
    Trailer.CircuitAnalysis.optionsText = strdup("reltol=1e-4");
}

TEST_F(CircuitFile, FilesTheReaderDoesNotUnderstandAreReportedWithWhatWasKept)
{
    BuildSmallCircuit();
    ASSERT_EQ(SaveTo(dir + "/good.cir"), "");
    const std::vector<uint8_t> good = ReadFileBytes(dir + "/good.cir");
    const size_t firstType = 213 + 2 + 15;
    const size_t first = 15 + 362 + 2 + getI16(&good[firstType + 362]); // name, record, strings
    struct Case {
        const char *what;
        std::function<void(std::vector<uint8_t> &)> damage;
        int devices, wires, texts; // what the sheet shows after the load
        bool trailer;              // the trailer was read whole
    };
    const Case cases[] = {
        // Says the file could not be read whole, rather than loading
        // silently without the plot windows.
        {"trailer cut short", [](auto &f) { f.resize(f.size() - 100); }, 2, 1, 1, false},
        {"bytes after the trailer", [](auto &f) { f.insert(f.end(), 40, 0); }, 2, 1, 1, true},
        // The capacitor now reads as a part that stores 32 bytes, and every
        // record after it is misread: the load says so rather than passing
        // for a success with parts of the circuit gone.
        {"one changed type field", [&](auto &f) { putI16(&f[firstType + first], dtPROM); }, -1, -1,
         -1, false},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> f = good;
        c.damage(f);
        WriteFileBytes(dir + "/bad.cir", f);
        DisposeOfCircuit();
        std::free(Trailer.CircuitAnalysis.optionsText);
        Trailer.CircuitAnalysis.optionsText = nullptr;
        EXPECT_NE(LoadFrom(dir + "/bad.cir"), "") << c.what;
        const std::string box = LoadMessages().back();
        EXPECT_NE(box.find("What could be read is shown"), std::string::npos) << c.what << box;
        EXPECT_NE(box.find("Save asks for a file name."), std::string::npos) << c.what;
        if (c.devices >= 0) {
            EXPECT_TRUE(StartsWith(box, "'" + dir +
                                            "/bad.cir' could not be read whole:\rInvalid circuit "
                                            "file\r\r"))
                << c.what << box;
            EXPECT_EQ(CountDevices(0), c.devices) << c.what;
            EXPECT_EQ(CountWires(0), c.wires) << c.what;
            EXPECT_EQ(CountTexts(), c.texts) << c.what;
            EXPECT_STREQ(Trailer.CircuitAnalysis.optionsText, "reltol=1e-4") << c.what;
            EXPECT_EQ(box.find("without all of the analysis settings") == std::string::npos,
                      c.trailer)
                << c.what;
        }
        EXPECT_TRUE(SaveNeedsName()) << c.what;
    }
    // A file read whole clears the mark.
    ASSERT_EQ(LoadFrom(dir + "/good.cir"), "");
    EXPECT_FALSE(SaveNeedsName());
    EXPECT_STREQ(Trailer.CircuitAnalysis.optionsText, "reltol=1e-4");
}

TEST_F(CircuitFile, UnknownVersionsAreRefusedBeforeTheCircuitGoes)
{
    ASSERT_EQ(SaveTo(dir + "/v.cir"), "");
    const std::vector<uint8_t> good = ReadFileBytes(dir + "/v.cir");
    Place("Resistor~", 0, 0);
    SetReplyPath(&Files.FileName, (dir + "/present.cir").c_str());
    Circuit.Changes = 5;
    // A number no version field holds says the file is no circuit file.
    const struct {
        float version;
        const char *shown;
    } cases[] = {{99.0f, "99"},  {3.6f, "3.6"},          {0.0f, nullptr},    {-1.0f, nullptr},
                 {NAN, nullptr}, {1.14314e27f, nullptr}, {3.14159f, nullptr}};
    for (const auto &c : cases) {
        std::vector<uint8_t> f = good;
        uint32_t bits;
        std::memcpy(&bits, &c.version, 4);
        putI32(&f[0], (int32_t)bits);
        WriteFileBytes(dir + "/v.cir", f);
        for (int mode : {lcOpen, lcMerge}) {
            const std::string want = c.shown ? "'" + dir + "/v.cir' is a circuit file of version " +
                                                   c.shown + ",\rwhich this program cannot read."
                                             : "'" + dir + "/v.cir' is not a circuit file.";
            SCOPED_TRACE(c.version);
            EXPECT_EQ(LoadFrom(dir + "/v.cir", mode), want);
            EXPECT_EQ(LoadMessages(), std::vector<std::string>{want});
            EXPECT_EQ(CountDevices(0), 1) << "the present circuit stays";
            EXPECT_EQ(Circuit.Changes, 5);
            EXPECT_EQ(std::string(Files.FileName.path), dir + "/present.cir");
        }
    }
}

TEST_F(CircuitFile, FailedMergeKeepsTheChangeCount)
{
    BuildSmallCircuit();
    ASSERT_EQ(SaveTo(dir + "/m.cir"), "");
    std::vector<uint8_t> f = ReadFileBytes(dir + "/m.cir");
    f.resize(213 + 100);
    WriteFileBytes(dir + "/cut.cir", f);
    Circuit.Changes = 5;
    // The changes stay counted, so Exit still asks about them.
    EXPECT_EQ(LoadFrom(dir + "/cut.cir", lcMerge), kCutShort);
    EXPECT_EQ(Circuit.Changes, 5);
    EXPECT_EQ(CountDevices(0), 2) << "the circuit as it was";
    EXPECT_FALSE(SaveNeedsName()) << "a merge leaves the circuit's own file alone";
    EXPECT_EQ(LoadFrom(dir + "/m.cir", lcMerge), "");
    EXPECT_EQ(Circuit.Changes, 1) << "a merge that worked counts as one change";
}

// A file cut before its body: too short for a header, it is refused before
// the present circuit goes; cut in the title block or before the body, it
// reads as a body cut short. One message each.
TEST_F(CircuitFile, HeaderThatEndsEarlyIsReportedOnce)
{
    ASSERT_EQ(SaveTo(dir + "/h.cir"), "");
    const std::vector<uint8_t> good = ReadFileBytes(dir + "/h.cir");
    const std::string path = dir + "/cut.cir";
    const std::string named = "'" + path + "' could not be read whole:\r" + kCutShort;
    const struct {
        size_t size;
        std::string error, shown;
    } cases[] = {
        {2, "'" + path + "' is not a circuit file.", ""},
        {20, "'" + path + "' is too short to be a circuit file:\rit may have been cut short.", ""},
        {100, kCutShort, named},
        {213, kCutShort, named},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> f(good.begin(), good.begin() + (long)c.size);
        WriteFileBytes(path, f);
        EXPECT_EQ(LoadFrom(path), c.error);
        const std::vector<std::string> shown = LoadMessages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(StartsWith(shown[0], c.shown.empty() ? c.error : c.shown)) << shown[0];
    }
}

/* ---------------------------------------------------------------------------
 * The reader alone
 * ------------------------------------------------------------------------- */

// The reader fills the record it is given and returns the header's windows
// and flags: no window is made or moved, no box shown, the settings and the
// circuit on the sheet stay.
TEST_F(CircuitFile, ReaderAloneFillsTheRecordItIsGiven)
{
    ASSERT_EQ(GetTopWindow(nullptr), nullptr);
    Place("Resistor~", 0, 0);
    const uint32_t settings = DisplayFlags();
    CircuitFileRead read;
    int16_t ref;
    ASSERT_TRUE(OpenCircuitFile(PKG_SOURCE_DIR "/examples/counter.cir", &ref, read));
    CircuitRecord record;
    ASSERT_EQ(NewCircuitRecord(record), nullptr);
    ReadCircuitFile(ref, 0, 0, record, read);
    EXPECT_EQ(read.error, "");
    EXPECT_TRUE(read.messages.empty());
    EXPECT_TRUE(read.headerRead && read.bodyRead && read.trailerRead);
    // The header as the file's bytes hold it: both rectangles at (25, 90)
    // to (998, 746), no scrolling; the flags say automatic designations
    // (bit 1), bus labels (20), auto refresh (23), pin dots (27) and the
    // toolbar (29), and no waveform window (24).
    EXPECT_EQ(read.windows.scrollH, 0);
    EXPECT_EQ(read.windows.scrollV, 0);
    for (const RECT &r : {read.windows.circuitRect, read.windows.waveRect}) {
        EXPECT_EQ(r.left, 25);
        EXPECT_EQ(r.top, 90);
        EXPECT_EQ(r.right, 998);
        EXPECT_EQ(r.bottom, 746);
    }
    EXPECT_EQ(read.flags, (1u << 1) | (1u << 20) | (1u << 23) | (1u << 27) | (1u << 29));
    EXPECT_EQ(CountDevices(0, record.objs), 11); // the device count the body starts with
    EXPECT_NE(record.wires->next, record.wires);
    EXPECT_EQ(CountDevices(0), 1) << "the circuit on the sheet stays";
    EXPECT_EQ(DisplayFlags(), settings) << "the flags are returned, not applied";
    EXPECT_EQ(GetTopWindow(nullptr), nullptr);
    EXPECT_TRUE(plat_message_boxes().empty());
    FreeCircuitRecord(record);
}

TEST_F(CircuitFile, ReaderAloneReturnsTheErrorOfADamagedFile)
{
    const std::vector<uint8_t> good = ReadFileBytes(PKG_SOURCE_DIR "/examples/counter.cir");
    // Cut inside the first device record.
    std::vector<uint8_t> cut(good.begin(), good.begin() + 213 + 100);
    WriteFileBytes(dir + "/cut.cir", cut);
    CircuitFileRead read;
    int16_t ref;
    ASSERT_TRUE(OpenCircuitFile((dir + "/cut.cir").c_str(), &ref, read));
    CircuitRecord record;
    ASSERT_EQ(NewCircuitRecord(record), nullptr);
    ReadCircuitFile(ref, 0, 0, record, read);
    EXPECT_EQ(read.error, kCutShort);
    EXPECT_TRUE(read.messages.empty()) << "the error says it all";
    EXPECT_TRUE(read.headerRead);
    EXPECT_FALSE(read.bodyRead);
    FreeCircuitRecord(record);
    // A version the reader does not know is refused at the opening.
    std::vector<uint8_t> newer = good;
    putI32(&newer[0], 0x41200000); // 10.0
    WriteFileBytes(dir + "/newer.cir", newer);
    CircuitFileRead refused;
    EXPECT_FALSE(OpenCircuitFile((dir + "/newer.cir").c_str(), &ref, refused));
    EXPECT_FALSE(refused.opened);
    EXPECT_NE(refused.error.find("is a circuit file of version 10,"), std::string::npos);
    ASSERT_EQ(refused.messages.size(), 1u);
    EXPECT_EQ(refused.messages[0].text, refused.error);
    EXPECT_EQ(GetTopWindow(nullptr), nullptr);
    EXPECT_TRUE(plat_message_boxes().empty());
}

TEST_F(CircuitFile, UnterminatedNamesAreReadTerminated)
{
    // A gate: a symbol device with a name would be taken for a macro.
    ObjListNode *r = Place("AND", 0, 0);
    std::memset(r->name, 'N', kNameLen);
    ASSERT_EQ(SaveTo(dir + "/n.cir"), "");
    DisposeOfCircuit();
    ASSERT_EQ(LoadFrom(dir + "/n.cir"), "");
    EXPECT_EQ(std::strlen(Nth(0)->name), (size_t)kNameLen);
}

/* ---------------------------------------------------------------------------
 * Saving
 * ------------------------------------------------------------------------- */

TEST_F(CircuitFile, SaveThatFailsHalfWayLeavesTheOldFile)
{
    BuildEveryRecordKind();
    ASSERT_EQ(SaveTo(dir + "/keep.cir"), "");
    const std::vector<uint8_t> before = ReadFileBytes(dir + "/keep.cir");
    AddText(std::string(3000, 'x').c_str(), 0, 0);
    Circuit.Changes = 5;
    // The file system refuses to grow any file past 1 KiB.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string err = SaveTo(dir + "/keep.cir");
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_NE(err, "");
    EXPECT_EQ(ReadFileBytes(dir + "/keep.cir"), before);
    EXPECT_TRUE(TemporaryFiles(dir).empty());
    EXPECT_EQ(Circuit.Changes, 5);
}

TEST_F(CircuitFile, SaveOnAFullDiskSaysSo)
{
    TinyDisk disk(dir + "/disk", 16);
    if (!disk.mounted()) GTEST_SKIP() << "no file system can be mounted here";
    for (int i = 0; i < 8; i++)
        Place("Resistor~", i * 40, 0);
    // One page of 4 KiB is left: the circuit's own estimate fits in it, the
    // file with its header and trailer does not.
    std::vector<uint8_t> filler(12288, 0);
    WriteFileBytes(disk.path() + "/filler", filler);
    ASSERT_LT(CircuitInfo(nullptr, 0), 4096);
    Circuit.Changes = 3;
    // The text says "Disk full" and names the file and the system's reason.
    EXPECT_EQ(SaveTo(disk.path() + "/full.cir"),
              "Disk full\r'" + disk.path() +
                  "/full.cir'\rwas not saved:\rNo space left on device.");
    EXPECT_FALSE(FileExists(disk.path() + "/full.cir"));
    EXPECT_TRUE(TemporaryFiles(disk.path()).empty());
    EXPECT_EQ(Circuit.Changes, 3);
}

TEST_F(CircuitFile, SavesReplaceOnlyRegularFiles)
{
    Place("Resistor~", 0, 0);
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink((dir + "/fifo").c_str(), (dir + "/link.cir").c_str()), 0);
    ASSERT_EQ(mkdir((dir + "/folder.cir").c_str(), 0755), 0);
    // The save through the link puts no regular file in the fifo's place.
    for (const char *name : {"/link.cir", "/fifo", "/folder.cir"}) {
        EXPECT_EQ(SaveTo(dir + name), "Not a regular file\r'" + dir + name +
                                          "'\rwas not saved:\rit is not a regular file.")
            << name;
        struct stat st;
        ASSERT_EQ(lstat((dir + "/link.cir").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
        ASSERT_EQ(stat((dir + "/link.cir").c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << name;
        EXPECT_TRUE(TemporaryFiles(dir).empty()) << name;
    }
    // Nor is anything but a regular file opened: a pipe would block.
    for (const char *name : {"/link.cir", "/fifo", "/folder.cir"}) {
        EXPECT_EQ(LoadFrom(dir + name), "Not a regular file") << name;
        EXPECT_EQ(LoadMessages(), std::vector<std::string>{"Not a regular file"}) << name;
        EXPECT_EQ(CountDevices(0), 1) << name;
    }
}

TEST_F(CircuitFile, SaveReplacesTheFileAndClearsTheChangeCounter)
{
    Place("Resistor~", 0, 0);
    Circuit.Changes = 3;
    ASSERT_EQ(SaveTo(dir + "/s.cir"), "");
    EXPECT_EQ(Circuit.Changes, 0);
    EXPECT_TRUE(TemporaryFiles(dir).empty());
}

TEST_F(CircuitFile, MergeShiftsAndAppendsTheMergedItems)
{
    Place("Capacitor~", 10, 10);
    AddWire(Nth(0), 1, nullptr, 0, {{10, 10}, {0, 10}});
    ASSERT_EQ(SaveTo(dir + "/part.cir"), "");
    DisposeOfCircuit();
    Place("Resistor~", 0, 0);
    View.XOffset = 100;
    View.YOffset = 50;
    EXPECT_EQ(LoadFrom(dir + "/part.cir", lcMerge), "");
    View.XOffset = View.YOffset = 0;
    ASSERT_EQ(CountDevices(0), 2);
    EXPECT_STREQ(Nth(0)->lib->name, "Resistor~");
    EXPECT_STREQ(Nth(1)->lib->name, "Capacitor~");
    EXPECT_EQ(Nth(1)->x, 110);
    EXPECT_EQ(Nth(1)->y, 60);
    EXPECT_EQ(NthWire(0)->vertices->x, 110);
    EXPECT_EQ(NthWire(0)->startDev, Nth(1));
    EXPECT_EQ(Circuit.Changes, 1);
}

/* ---------------------------------------------------------------------------
 * Macros
 * ------------------------------------------------------------------------- */

// USER.LIB with AMP (a resistor and a wire) and, optionally, OUTER holding
// one AMP instance.
class Macros : public ModelTest {
public:
    void ReloadLibrariesForTests() { ReloadLibraries(); }
};

void WriteMacros(Macros &t, bool outer)
{
    ObjListNode *sym = DefineMacro("AMP");
    ObjListNode *r = Place("Resistor~", 0, 0);
    AddWire(sym, 2, r, 1, {{20, 0}, {-20, 0}});
    ASSERT_EQ(MacroLibraryText(RewriteMacroLibrary(&Files.UserLibReply, false, false, "")), "");
    t.ReloadLibrariesForTests();
    if (!outer) return;
    DefineMacro("OUTER");
    PlaceMacro("AMP", 60, 0);
    ASSERT_EQ(MacroLibraryText(RewriteMacroLibrary(&Files.UserLibReply, false, false, "")), "");
    t.ReloadLibrariesForTests();
}

TEST_F(Macros, EachInstanceIsFollowedByItsOwnParts)
{
    WriteMacros(*this, false);
    PlaceMacro("AMP", 100, 100);
    PlaceMacro("AMP", 300, 100);
    ASSERT_EQ(SaveTo(dir + "/two.cir"), "");
    DisposeOfCircuit();
    ASSERT_EQ(LoadFrom(dir + "/two.cir"), "");
    ASSERT_EQ(CountDevices(0), 2);
    ASSERT_EQ(CountDevices(-1), 2);
    ASSERT_EQ(CountWires(-1), 2);
    ObjListNode *a = Nth(0), *ra = Nth(1), *b = Nth(2), *rb = Nth(3);
    EXPECT_STREQ(a->name, "AMP");
    EXPECT_EQ(a->x, 100);
    EXPECT_EQ(ra->level, -1);
    EXPECT_EQ(ra->macroNumber, a->macroNumber);
    EXPECT_EQ(rb->macroNumber, b->macroNumber);
    EXPECT_NE(a->macroNumber, b->macroNumber);
    EXPECT_STREQ(GetDeviceLabel(ra), "1k");
    // The macro's wire from its symbol's pin ends on the instance, not on
    // the symbol record read from the library and freed, so numbering the
    // nodes writes into no freed memory.
    EXPECT_EQ(NthWire(0)->startDev, a);
    EXPECT_EQ(NthWire(0)->endDev, ra);
    EXPECT_EQ(NthWire(1)->startDev, b);
    ExpectOnlyWholeRecords("two instances");
    // Saving writes the two macro devices only.
    ASSERT_EQ(SaveTo(dir + "/again.cir"), "");
    EXPECT_EQ(ReadFileBytes(dir + "/again.cir"), ReadFileBytes(dir + "/two.cir"));
}

TEST_F(Macros, NestedMacroPartsTakeTheOuterInstance)
{
    WriteMacros(*this, true);
    PlaceMacro("OUTER", 100, 100);
    ASSERT_EQ(SaveTo(dir + "/nest.cir"), "");
    DisposeOfCircuit();
    ASSERT_EQ(LoadFrom(dir + "/nest.cir"), "");
    ASSERT_EQ(CountDevices(0), 1);
    ASSERT_EQ(CountDevices(-1), 2); // the inner AMP and its resistor
    ObjListNode *outer = Nth(0);
    for (ObjListNode *o = outer->next; o != Circuit.ObjListHead; o = o->next) {
        EXPECT_EQ(o->level, -1);
        EXPECT_EQ(o->macroNumber, outer->macroNumber);
    }
}

TEST_F(Macros, MacroThatContainsItselfIsRefused)
{
    DefineMacro("LOOP");
    ASSERT_EQ(MacroLibraryText(RewriteMacroLibrary(&Files.UserLibReply, false, false, "")), "");
    ReloadLibraries();
    // The editor refuses to save a macro that holds itself, so the library
    // is made as another program could: LOOP saved holding "LOOQ", then the
    // name changed in the file's bytes.
    DefineMacro("LOOP");
    std::strncpy(PlaceMacro("LOOP", 40, 0)->name, "LOOQ", kNameLen - 1);
    ASSERT_EQ(MacroLibraryText(RewriteMacroLibrary(&Files.UserLibReply, false, false, "")), "");
    std::vector<uint8_t> lib = ReadFileBytes(Files.UserLibReply.path);
    const std::string q = "LOOQ";
    auto at = std::search(lib.begin(), lib.end(), q.begin(), q.end());
    ASSERT_NE(at, lib.end());
    at[3] = 'P';
    WriteFileBytes(Files.UserLibReply.path, lib);
    ReloadLibraries();
    PlaceMacro("LOOP", 0, 0);
    ASSERT_EQ(SaveTo(dir + "/loop.cir"), "");
    DisposeOfCircuit();
    EXPECT_EQ(LoadFrom(dir + "/loop.cir"), "Macro 'LOOP' contains itself and cannot be read.");
    EXPECT_EQ(Circuit.MacroLevel, 0);
    EXPECT_FALSE(Library.MacroLibOpen);
}

} // namespace
