// Fixtures of the analog dialog tests: the sheet's scratch folder with the
// dialogs' resources loaded, and devices placed and selected.
#include "adlgfix.h"

#include "dialog/dlgskel.h"
#include "model/devdata.h"
#include "plat.h"
#include "schematic/select.h"

void DialogTest::SetUp()
{
    AnalogTest::SetUp();
    std::string err;
    ASSERT_TRUE(plat_load_resources(PKG_SOURCE_DIR "/editor/resources/analogdlg.res", &err)) << err;
    DialogResetHooks();
}

void DialogTest::TearDown()
{
    plat_set_modal_hook(nullptr);
    DeselectActiveItems();
    DialogResetHooks();
    AnalogTest::TearDown();
}

ObjListNode *PutSelected(const char *lib, int x, int y, const char *desig, const char *label)
{
    ObjListNode *d = PutPart(lib, x, y, desig, label);
    DeselectActiveItems();
    if (d) SelectObjects(d);
    return d;
}
