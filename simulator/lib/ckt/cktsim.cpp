// The simulator descriptor: the operations the front end drives the engine
// with, the start-up routine that binds the front end, and the constants.
#include <cmath>

#include "ckt.h"
#include "devframe.h"
#include "frontend.h"

const char *errMsg = nullptr;
const char *errRtn = nullptr;

IFfrontEnd *SPfrontEnd = nullptr;

double CONSTroot2;
double CONSTvt0;
double CONSTKoverQ;
double CONSTe;

const char *const Zirov_Version = "3f4";

static IFparm nodeParms[] = {
    {"nodeset", 1, PARM_REAL | PARM_SET, nullptr},
    {"ic", 2, PARM_REAL | PARM_SET, nullptr},
    {"type", 3, PARM_INTEGER | PARM_SET, nullptr},
};

static const char *specSigs[] = {"time"};

// The public parts of the device and analysis descriptors, in table order;
// an entry is NULL while its type or analysis is not built in.
static IFdevice *simDevices[DEVMAXNUM];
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
    DEVMAXNUM,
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
    for (int i = 0; i < DEVMAXNUM; i++)
        simDevices[i] = DEVices[i] ? &DEVices[i]->DEVpublic : nullptr;
    for (int i = 0; i < ANALMAXNUM; i++)
        simAnalyses[i] = analInfo[i] ? &analInfo[i]->public_ : nullptr;
    if (simulator)
        *simulator = &SIMinfo;
    CONSTroot2 = std::sqrt(2.0);
    CONSTvt0 = 0.02586418638455146;
    CONSTKoverQ = 8.617086918058125e-05;
    CONSTe = std::exp(1.0);
    return 0;
}

int SIMinit(IFfrontEnd *frontEnd, IFsimulator **simulator)
{
    return SPIinit(frontEnd, simulator);
}
