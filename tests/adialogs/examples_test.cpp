// The bundled examples through the dialogs that edit their devices, in the
// editor program: a double-click on each device and OK on every dialog it
// opens leave the circuit's netlist byte for byte as it was.
#include "../app/appfix.h"
#include "../schematic/sheetfix.h"
#include "dlginput.h"

#include "analog/gendlg.h"
#include "analog/netlist.h"
#include "app/app.h"
#include "model/cirfile.h"
#include "model/devdata.h"
#include "model/fileio.h"
#include "model/records.h"
#include "model/shared.h"
#include "plat.h"
#include "schematic/devgeom.h"
#include "schematic/sheet.h"
#include "win_dlg.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr int kWave = 10507, kAcSource = 10411, kVolts = 10268;

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class BundledExample : public StartedEditor {
protected:
    // The example copied into the test's folder and opened as Open does.
    void open(const char *name)
    {
        path = dir + "/" + name;
        fs::copy_file(std::string(PKG_SOURCE_DIR) + "/examples/" + name, path,
                      fs::copy_options::overwrite_existing);
        ASSERT_EQ(LoadCircuitFile(App.MainhWnd, lcOpen, path.c_str()), "");
        Pump();
    }
    // The netlist written beside the circuit, as Save Netlist writes it.
    std::string netlist()
    {
        std::string file = path.substr(0, path.size() - 4) + ".NET";
        fs::remove(file);
        SaveNetlist(App.MainhWnd, 0);
        return readFile(file);
    }
    // Two clicks on the middle of the device's body, the second within the
    // double-click time of the first.
    void doubleClick(ObjListNode *d)
    {
        RECT r;
        DetermineObjectsRect(d, d->x, d->y, &r, false);
        POINT p = ViewToScreen((r.left + r.right) / 2 - View.XOffset,
                               (r.top + r.bottom) / 2 - View.YOffset);
        for (int i = 0; i < 2; i++) {
            plat_input_click(p.x, p.y);
            Pump();
            plat_clock_advance(150);
        }
    }
    std::string path;
};

// The examples with a netlist (those saved in analog mode); the digital
// ones write none to compare.
const char *const kAnalogExamples[] = {"lowpass.cir"};

// Devices whose double-click opens no dialog that can end with OK: the
// grounds' device data carry no netlist prefix, which that dialog requires.
bool leftOut(const ObjListNode *d)
{
    return d->type == dtGround;
}
} // namespace

TEST_F(BundledExample, OkOnEveryDialogLeavesTheNetlistAsItWas)
{
    for (const char *name : kAnalogExamples) {
        SCOPED_TRACE(name);
        open(name);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Settings.fAnalogMode);
        const std::string net = netlist();
        plat_clear_message_boxes();
        std::vector<ObjListNode *> devices;
        for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
            if (!leftOut(d)) devices.push_back(d);
        for (ObjListNode *d : devices) {
            SCOPED_TRACE(d->lib->name);
            // OK on whatever opens; a generator's page also through its
            // waveform selection ("Wave...", OK there, OK on the page).
            auto dialogs = std::make_shared<std::vector<std::string>>();
            plat_set_modal_hook([dialogs, d](HWND waiting) {
                dialogs->push_back(Caption(waiting));
                if (d->type == dtSignalGen && dialogs->size() == 1)
                    Click(waiting, kWave);
                else if (dialogs->size() < 6)
                    Click(waiting, IDOK);
            });
            doubleClick(d);
            plat_set_modal_hook(nullptr);
            EXPECT_FALSE(dialogs->empty()) << "no dialog opened";
            if (d->type == dtSignalGen) {
                EXPECT_EQ(dialogs->size(), 3u) << "the page, its selection, the page again";
            }
            EXPECT_LT(dialogs->size(), 6u) << "a dialog does not close on OK";
            EXPECT_EQ(netlist(), net);
        }
        for (const PlatMessageBoxRecord &m : plat_message_boxes())
            ADD_FAILURE() << m.caption << ": " << m.text;
    }
}

// The example's generator opens as it was made: its sine page with Volts,
// its selection with the AC source it writes.
TEST_F(BundledExample, LowPassGeneratorOpensAsItWasMade)
{
    open("lowpass.cir");
    ObjListNode *gen = nullptr;
    for (ObjListNode *d = Circuit.ObjListHead->next; d != Circuit.ObjListHead; d = d->next)
        if (d->type == dtSignalGen) gen = d;
    ASSERT_NE(gen, nullptr);
    const std::string zirov = DeviceString(gen->s, gen->s.zirovOffset);
    EXPECT_NE(zirov.find(" AC 1"), std::string::npos) << zirov;
    auto seen = std::make_shared<std::vector<std::string>>();
    plat_set_modal_hook([seen](HWND waiting) {
        seen->push_back(Caption(waiting) + (Checked(waiting, kVolts) ? " V" : "") +
                        (Checked(waiting, kAcSource) ? " AC" : ""));
        Click(waiting, seen->size() == 1 ? kWave : IDCANCEL);
    });
    doubleClick(gen);
    plat_set_modal_hook(nullptr);
    EXPECT_EQ(*seen, (std::vector<std::string>{"Edit Sine Wave Data V", "Edit Signal Generator AC",
                                               "Edit Sine Wave Data V"}));
    EXPECT_EQ(DeviceString(gen->s, gen->s.zirovOffset), zirov) << "Cancel keeps it";
}

// A generator whose output word was never set (an older file) reads its
// output from its netlist prefix: OK on its page keeps it a voltage source.
TEST_F(BundledExample, AGeneratorWithoutItsOutputWordKeepsItsPrefix)
{
    ObjListNode *gen = PlaceLikeMenu("Signal Gen~", 200, 150);
    ASSERT_NE(gen, nullptr);
    gen->pins[seUnit] = 0;
    IndicateChange();
    auto seen = std::make_shared<std::vector<std::string>>();
    plat_set_modal_hook([seen](HWND waiting) {
        seen->push_back(Caption(waiting) + (Checked(waiting, kVolts) ? " V" : ""));
        Click(waiting, seen->size() < 3 ? IDOK : IDCANCEL);
    });
    doubleClick(gen);
    plat_set_modal_hook(nullptr);
    EXPECT_EQ(*seen, std::vector<std::string>{"Edit Sine Wave Data V"});
    EXPECT_EQ(gen->s.zirovPrefix, 'V');
    EXPECT_EQ(gen->pins[seUnit], 0) << "OK without changes leaves the generator as it was";
}
