// Device data checks and designations: what each device lacks for the
// netlist, the faulty devices selected, the problem texts, automatic
// designations, and the netlist's question built from them.
#include "appfix.h"

#include "analog/analysis.h"
#include "analog/netlist.h"
#include "app/app.h"
#include "app/devcheck.h"
#include "model/devdata.h"
#include "model/fileio.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/select.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

class DeviceChecks : public StartedEditor {
protected:
    // A placed device with its strings; a null text keeps the library's.
    ObjListNode *Part(const char *lib, const char *desig, const char *label,
                      const char *zirov = nullptr)
    {
        // Each at a place of its own: selecting a device takes every device
        // at its origin with it.
        ObjListNode *d = PlaceDevice(lib, 100 + 60 * placed, 100);
        placed++;
        if (d) SaveDeviceData(d, label, desig, nullptr, nullptr, zirov);
        return d;
    }
    static std::string Desig(const ObjListNode *d) { return DeviceString(d->s, d->s.desigOffset); }
    static std::vector<ObjListNode *> Selected()
    {
        std::vector<ObjListNode *> devices;
        for (SelNode *n = Selection.selObjectList; n; n = n->next)
            devices.push_back(static_cast<ObjListNode *>(n->item));
        return devices;
    }
    int placed = 0;
};

TEST_F(DeviceChecks, TheTemplateDecidesWhatADeviceNeeds)
{
    const struct {
        const char *desig, *label, *zirov;
        int bits;
    } cases[] = {
        {"R1", "1k", "%D %1 %2 %V", 0},
        {nullptr, "1k", "%D %1 %2 %V", 0x8},
        {"R1", "", "%D %1 %2 %v", 0x4},
        {"R1", "", "%D %1 %2 %m", 0x4},
        {"R1", "", "%D %1 %2", 0}, // the label is not used
        {"R1", "1k", "%D %P %B", 0x10 | 0x2},
        {"", "", "%1 %2 %Q", 0}, // unknown commands call for nothing
        {"R1", "1k", "", 0x1},
    };
    for (const auto &c : cases) {
        ObjListNode *r = Part("Resistor~", c.desig, c.label, c.zirov);
        if (!*c.zirov) r->s.zirovOffset = 0;
        EXPECT_EQ(ValidObjectData(r, ifNoNetlist, 0x81), c.bits) << c.zirov;
        // Checks given without the template are taken as they are.
        if (*c.zirov == 0) {
            EXPECT_EQ(ValidObjectData(r, ifNoNetlist, dcDesignation), 0);
        }
        r->flags |= ifDeleted;
    }
}

TEST_F(DeviceChecks, SkippedDevices)
{
    ObjListNode *r = Part("Resistor~", nullptr, "");
    r->s.zirovOffset = 0;
    ASSERT_EQ(ValidObjectData(r, ifNoNetlist, 0x81), 0x1);
    r->flags |= ifNoNetlist;
    EXPECT_EQ(ValidObjectData(r, ifNoNetlist, 0x81), 0) << "left out of the netlist";
    EXPECT_EQ(ValidObjectData(r, ifNoPartsList, 0x81), 0x1);
    r->flags = ifDeleted;
    EXPECT_EQ(ValidObjectData(r, ifNoNetlist, 0x81), 0) << "deleted, kept for undo";
    r->flags = 0;
    r->level = -1;
    EXPECT_EQ(ValidObjectData(r, ifNoNetlist, 0x1), 0) << "a macro's part without 0x80";
    EXPECT_EQ(ValidObjectData(r, ifNoNetlist, 0x81), 0x1);
    // +V needs no template; ground, probes and macro pins are never checked.
    ObjListNode *vcc = Part("+V~", nullptr, "");
    EXPECT_EQ(ValidObjectData(vcc, ifNoNetlist, 0x81), 0);
    for (const char *lib : {"Ground~", "Scope Probe~", "Macro Input"}) {
        ObjListNode *d = Part(lib, nullptr, nullptr);
        ASSERT_NE(d, nullptr) << lib;
        d->s.zirovOffset = 0;
        EXPECT_EQ(ValidObjectData(d, ifNoNetlist, 0x81), 0) << lib;
    }
    // Pin numbers: the first pin of the library's list without one.
    ObjListNode *q = Part("NPN~", "Q1", "2N3904");
    std::memset(q->s.pinNumbers, 0, sizeof q->s.pinNumbers);
    EXPECT_EQ(ValidObjectData(q, 0, dcPinNumbers), 0x20);
    for (int i = 1; i <= 3; i++)
        q->s.pinNumbers[i] = (int16_t)i;
    EXPECT_EQ(ValidObjectData(q, 0, dcPinNumbers), 0);
}

TEST_F(DeviceChecks, FaultyDevicesAreSelectedAndMacroPartsSelectTheirMacro)
{
    ObjListNode *good = Part("Resistor~", "R1", "1k");
    ObjListNode *bad = Part("Resistor~", "R2", "");
    ObjListNode *macro = Part("Resistor~", "R3", "1k");
    ObjListNode *inside = Part("Resistor~", nullptr, "1k");
    inside->level = -1;
    EXPECT_EQ(ValidCircuitData(ifNoNetlist, 0x81, 1), 0x4 | 0x8);
    std::vector<ObjListNode *> selected = Selected();
    EXPECT_EQ(selected.size(), 2u);
    EXPECT_NE(std::find(selected.begin(), selected.end(), bad), selected.end());
    EXPECT_NE(std::find(selected.begin(), selected.end(), macro), selected.end())
        << "the macro before its faulty part";
    EXPECT_EQ(std::find(selected.begin(), selected.end(), good), selected.end());
    // Without select nothing changes in the selection.
    DeselectActiveItems();
    EXPECT_EQ(ValidCircuitData(ifNoNetlist, 0x81, 0), 0x4 | 0x8);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(DeviceChecks, ProblemTexts)
{
    EXPECT_EQ(GetDeviceErrors(0, 5100, 0), "");
    EXPECT_EQ(GetDeviceErrors(0x1000, 5099, 5119), "\nNo source specified for AC analysis.");
    EXPECT_EQ(GetDeviceErrors(0x2000 | 0x400 | 0x100 | 0x4 | 0x1, 5099, 5119),
              "\nUnable to open model/subcircuit file."
              "\nInvalid source specified for DC analysis."
              "\nThe selected device(s) are missing:"
              "\n\t- Zirov Data\n\t- Device Label\n\t- Device Model(s)"
              "\n\nSave incomplete zirov netlist?");
    EXPECT_EQ(GetDeviceErrors(0x40 | 0x20 | 0x200, 5100, 0),
              "\nThe selected device(s) contain invalid:"
              "\n\t- Pin Number(s)\n\t- Visible Name and Label\n\t- Subcircuit(s)");
}

TEST_F(DeviceChecks, AutomaticDesignations)
{
    ObjListNode *u1 = Part("Resistor~", "R9", "1k");
    std::strcpy(u1->s.desigPrefix, "u");
    ObjListNode *u2 = Part("Resistor~", "R9", "1k");
    std::strcpy(u2->s.desigPrefix, "U");
    ObjListNode *r = Part("Resistor~", "R9", "1k");
    ObjListNode *part1 = Part("Resistor~", nullptr, "1k");
    ObjListNode *part2 = Part("Resistor~", nullptr, "1k");
    part1->level = part2->level = -1;
    part1->macroNumber = part2->macroNumber = 3;
    ObjListNode *meter = Part("Multimeter", nullptr, nullptr);
    ASSERT_NE(meter, nullptr);
    std::strcpy(meter->s.desigPrefix, "M");
    Circuit.Changes = 0;
    // Only macro parts and meters without the all flag.
    SetAutoDesignation(0);
    EXPECT_EQ(Desig(part1), "R3m1");
    EXPECT_EQ(Desig(part2), "R3m2");
    EXPECT_EQ(Desig(meter), "M0m1");
    EXPECT_EQ(Desig(r), "R9");
    EXPECT_EQ(Circuit.Changes, 0);
    SetAutoDesignation(1);
    EXPECT_EQ(Desig(u1), "u1");
    EXPECT_EQ(Desig(u2), "U2") << "u and U share one counter";
    EXPECT_EQ(Desig(r), "R1");
    EXPECT_TRUE(r->flags & ifShowDesig);
    EXPECT_EQ(Desig(part1), "R3m1");
    EXPECT_EQ(Circuit.Changes, 1);
    // Numbered again with nothing to alter: no change counted. A designation
    // edited, or one hidden, is a change again.
    SetAutoDesignation(1);
    EXPECT_EQ(Circuit.Changes, 1);
    SaveDeviceData(r, nullptr, "R7", nullptr, nullptr, nullptr);
    SetAutoDesignation(1);
    EXPECT_EQ(Desig(r), "R1");
    EXPECT_EQ(Circuit.Changes, 2);
    u1->flags &= ~ifShowDesig;
    SetAutoDesignation(1);
    EXPECT_TRUE(u1->flags & ifShowDesig);
    EXPECT_EQ(Circuit.Changes, 3);
}

TEST_F(DeviceChecks, AnalysesGoOnNamingTheSourcesTheNumberingRenames)
{
    // Numbered in list order: the first source placed becomes V1, the
    // second V2, the macro's part V2m1.
    ObjListNode *first = Part("DC Volts~", "V2", "1");
    ObjListNode *second = Part("DC Volts~", "V1", "2");
    ObjListNode *part = Part("DC Volts~", "VX", "3");
    part->level = -1;
    part->macroNumber = 2;
    AnalysisSettings &a = Trailer.CircuitAnalysis;
    SetAnalysisSource(a, afDcSource1, "v1");
    SetAnalysisSource(a, afDcSource2, "vx");
    Circuit.Changes = 0;
    // Only the macro's part is renamed: the secondary sweep follows it.
    SetAutoDesignation(0);
    EXPECT_EQ(AnalysisSource(a, afDcSource1), "v1") << "kept as typed";
    EXPECT_EQ(AnalysisSource(a, afDcSource2), "V2m1");
    EXPECT_EQ(Circuit.Changes, 1) << "the analyses are stored with the circuit";
    SetAutoDesignation(1);
    EXPECT_EQ(Desig(second), "V2");
    EXPECT_EQ(AnalysisSource(a, afDcSource1), "V2");
    EXPECT_EQ(AnalysisSource(a, afDcSource2), "V2m1");
    EXPECT_EQ(Circuit.Changes, 2);
    // Numbered again: nothing moves. A name no source has stays as typed.
    SetAnalysisSource(a, afDcSource2, "Q7");
    SetAutoDesignation(1);
    EXPECT_EQ(Desig(first), "V1");
    EXPECT_EQ(AnalysisSource(a, afDcSource1), "V2");
    EXPECT_EQ(AnalysisSource(a, afDcSource2), "Q7");
    EXPECT_EQ(Circuit.Changes, 2);
}

TEST_F(DeviceChecks, TheNetlistAsksWithTheseTexts)
{
    SetReplyPath(&Files.FileName, (dir + "/CHECK.CIR").c_str());
    ObjListNode *g = PlaceDevice("Ground~", 300, 300);
    ObjListNode *r = Part("Resistor~", "R1", "");
    (void)g;
    AddWire(r, 1, g, 1, {});
    AddWire(r, 2, g, 1, {});
    Trailer.CircuitAnalysis.image[0] = 1; // operating point
    plat_clear_message_boxes();
    EXPECT_EQ(SaveNetlist(App.MainhWnd, 0), 0);
    ASSERT_EQ(plat_message_boxes().size(), 1u);
    EXPECT_EQ(plat_message_boxes()[0].text,
              "\nThe selected device(s) are missing:\n\t- Device Label"
              "\n\nSave incomplete zirov netlist?");
    EXPECT_FALSE(std::filesystem::exists(dir + "/CHECK.NET")) << "No writes nothing";
    EXPECT_EQ(Selected(), std::vector<ObjListNode *>{r});
}

} // namespace
