// The simulator descriptor: the operations the front end drives the engine
// with, the start-up routine that binds the front end, and the constants.
#include <numbers>

#include "ckt.h"
#include "devframe.h"
#include "frontend.h"

const char *errRtn = nullptr;

IFfrontEnd *SPfrontEnd = nullptr;

const double CONSTroot2 = std::numbers::sqrt2;
const double CONSTvt0 = 0.02586418638455146;
const double CONSTKoverQ = 8.617086918058125e-05;
const double CONSTe = std::numbers::e;

const char *const Zirov_Version = "3f4";

static IFparm nodeParms[] = {
    {"nodeset", 1, PARM_REAL | PARM_SET, nullptr},
    {"ic", 2, PARM_REAL | PARM_SET, nullptr},
    {"type", 3, PARM_INTEGER | PARM_SET, nullptr},
};

static const char *specSigs[] = {"time"};

// The public parts of the device and analysis descriptors, in table order;
// an entry is NULL for an empty slot.
static IFdevice *simDevices[DEV_TABLE_ROOM];
static IFanalysis *simAnalyses[ANALMAXNUM];

IFsimulator SIMinfo = {
    "Zirov",
    "Zirov3 circuit level simulation program",
    Zirov_Version,
    CKTinit,
    CKTdestroy,
    CKTnewNode,
    CKTground,
    CKTbindNode,
    CKTfndNode,
    CKTinst2Node,
    CKTsetNodPm,
    CKTaskNodQst,
    CKTdltNod,
    CKTcrtElt,
    CKTparam,
    CKTask,
    CKTfndDev,
    CKTdltInst,
    CKTmodCrt,
    CKTmodParam,
    CKTmodAsk,
    CKTfndMod,
    CKTdltMod,
    CKTnewTask,
    CKTnewAnal,
    CKTsetAnalPm,
    CKTaskAnalQ,
    CKTfndAnal,
    CKTfndTask,
    CKTdelTask,
    CKTdoJob,
    CKTtrouble,
    0, // numDevices: DEVmaxnum, kept by DEVinstall
    simDevices,
    ANALMAXNUM,
    simAnalyses,
    static_cast<int>(sizeof nodeParms / sizeof nodeParms[0]),
    nodeParms,
    1,
    specSigs,
};

int SPIinit(IFfrontEnd *frontEnd, IFsimulator **simulator)
{
    SPfrontEnd = frontEnd;
    ANALinit();
    for (int i = 0; i < ANALMAXNUM; i++)
        simAnalyses[i] = analInfo[i] ? &analInfo[i]->public_ : nullptr;
    if (simulator) *simulator = &SIMinfo;
    return 0;
}

// ---------------------------------------------------------------------------
// The device table. The engine owns it and walks it; the device layer fills
// it from its registry, one descriptor at a time.
// ---------------------------------------------------------------------------

ZIROVdev *DEVices[DEV_TABLE_ROOM];
int DEVmaxnum = 0;
DEVsrcHooks *DEVsrcAccess[DEV_TABLE_ROOM];
int DEVtraits[DEV_TABLE_ROOM];
static const DEVdescriptor *installed[DEV_TABLE_ROOM];

int DEVinstall(const DEVdescriptor *desc)
{
    int slot = desc->slot;
    if (slot < 0 || slot >= DEV_TABLE_ROOM) return ERR_BAD_PARAMETER;
    installed[slot] = desc;
    DEVices[slot] = desc->dev;
    DEVsrcAccess[slot] = desc->srcHooks;
    DEVtraits[slot] = desc->traits;
    simDevices[slot] = desc->dev ? &desc->dev->DEVpublic : nullptr;
    if (slot >= DEVmaxnum) DEVmaxnum = slot + 1;
    SIMinfo.numDevices = DEVmaxnum;
    return 0;
}

const DEVdescriptor *DEVdescriptorOf(int type)
{
    return type >= 0 && type < DEVmaxnum ? installed[type] : nullptr;
}

DEVsrcHooks *DEVsrcHooksOf(GENinstance *src)
{
    int t = src->GENmodPtr->GENmodType;
    return t >= 0 && t < DEVmaxnum ? DEVsrcAccess[t] : nullptr;
}
