// MOSFET family: the model and instance records the three levels share, their
// state slots and parameter ids, and the routines common to every level.
#pragma once

#include <cstdint>

#include "devframe.h"

struct MOSinstance;
struct MOSloadRec;
struct MOSloadConsts;

// ---------------------------------------------------------------------------
// Model record. One record type serves the three levels; a level leaves the
// fields of the others at zero. Every settable value has a given bit (the
// MOSM_* number of its quantity), set only by the parameter routine.
// ---------------------------------------------------------------------------

struct MOSmodel {
    GENmodelHead(MOS, MOSmodel, MOSinstance);
    int MOStype;    // +1 n-channel, -1 p-channel
    int MOStpg;     // gate material selector
    double MOStnom; // kelvin
    double MOSld;
    double MOSjs;
    double MOSis;
    double MOSrd;
    double MOSrs;
    double MOSrsh;
    double MOSkp;
    double MOScgso;
    double MOScgdo;
    double MOScgbo;
    double MOScoxPerArea; // derived by the temperature pass
    double MOSvto;
    double MOScbd;
    double MOScbs;
    double MOScj;
    double MOScjsw;
    double MOSpb;
    double MOSmj;
    double MOSmjsw;
    double MOSfc;
    double MOSphi;
    double MOSgamma;
    double MOSlambda; // levels 1 and 2
    double MOSnsub;
    double MOSnss;
    double MOStox;
    double MOSu0;
    double MOSkf;
    double MOSaf;
    // Levels 2 and 3.
    double MOSnfs;
    double MOSdelta; // as entered
    double MOSvmax;
    double MOSxj;
    double MOSxd; // derived: depletion width coefficient
    // Level 2.
    double MOSuexp;
    double MOSucrit;
    double MOSneff;
    double MOSutra; // transverse-field mobility coefficient: accepted, used by no formula
    // Level 3.
    double MOSeta;
    double MOStheta;
    double MOSkappa;
    double MOSalpha;        // derived: depletion coefficient
    double MOSnarrowFactor; // derived: narrow-width coefficient
    // derived: 1 / (1 - mj) and 1 / (1 - mjsw) where that is exact (1 - mj
    // a power of two, as at the default 0.5), else 0: a junction charge then
    // multiplies by it, which gives the division's result bit for bit
    double MOSmjRecip;
    double MOSmjswRecip;
    std::uint64_t MOSgiven; // bit 1 << MOSM_* per given value
    // The model's instances in list order, made by set-up for the loops of
    // the load, the convergence test and the time step: from an array the
    // records are fetched ahead, not one after another along the list.
    MOSinstance **MOSinstTable;
    int MOSinstCount;
    // The noise of each instance of the table, by the same index: per row
    // (ln of the last density, integrated output and input noise) and column
    // (rd, rs, id, flicker, total). Apart from the instance records, which
    // the load walks at every iteration.
    double (*MOSnoiseVars)[3][5];
    // What the load, the convergence test and the time step read and write
    // of each instance of the table, by the same index: the instance records
    // are not touched at every iteration.
    MOSloadRec *MOSloadRecs;
    // The distinct sets of the constants the load reads, made by the
    // temperature pass: instances of equal geometry share one set, so that
    // the load reads it from the cache and not once an instance.
    MOSloadConsts *MOSconsts;
    int MOSconstCount;
    // Some instance's gate-source or gate-drain capacitance may collapse
    // within a step: its overlap is below its collapse bound.
    bool MOSgateMayCollapse;
    // The matrix elements each instance really has (none in ground's row or
    // column), the instances one after another in the table's order;
    // MOSloadRec says where an instance's begin. A cell never moves once
    // made, so the load adds through these without decoding references.
    double **MOSelts;
};

// The model quantities of all three levels: the given bit of a quantity is
// 1 << its number. Each model parameter row (mosmodpar.cpp) names the
// quantity its value sets.
enum MOSmodQuantity : int {
    MOSM_TYPE, // "nmos", "pmos" and the "type" query
    MOSM_VTO,
    MOSM_KP,
    MOSM_GAMMA,
    MOSM_PHI,
    MOSM_LAMBDA,
    MOSM_RD,
    MOSM_RS,
    MOSM_CBD,
    MOSM_CBS,
    MOSM_IS,
    MOSM_PB,
    MOSM_CGSO,
    MOSM_CGDO,
    MOSM_CGBO,
    MOSM_RSH,
    MOSM_CJ,
    MOSM_MJ,
    MOSM_CJSW,
    MOSM_MJSW,
    MOSM_JS,
    MOSM_TOX,
    MOSM_LD,
    MOSM_U0,
    MOSM_FC,
    MOSM_NSUB,
    MOSM_TPG,
    MOSM_NSS,
    MOSM_TNOM,
    MOSM_KF,
    MOSM_AF,
    MOSM_NFS,
    MOSM_DELTA,
    MOSM_VMAX,
    MOSM_XJ,
    MOSM_UEXP,
    MOSM_UCRIT,
    MOSM_NEFF,
    MOSM_UTRA,
    MOSM_ETA,
    MOSM_THETA,
    MOSM_KAPPA,
    MOSM_NMOS, // set only: type +1
    MOSM_PMOS, // set only: type -1
    MOSM_COUNT,
};
static_assert(MOSM_COUNT <= 64, "a quantity's given bit lies in MOSgiven");

constexpr std::uint64_t MOSbit(int quantity)
{
    return std::uint64_t{1} << quantity;
}
inline bool MOSgiven(const MOSmodel *m, int quantity)
{
    return (m->MOSgiven & MOSbit(quantity)) != 0;
}

// The number of MOSFET levels, 1 to 3.
constexpr int MOS_LEVELS = 3;

// ---------------------------------------------------------------------------
// Instance record, the same for the three levels.
// ---------------------------------------------------------------------------

struct MOSinstance {
    GENinstanceHead(MOS, MOSmodel, MOSinstance);
    int MOSdNode;
    int MOSgNode;
    int MOSsNode;
    int MOSbNode;
    int MOSdNodePrime; // the drain node itself when there is no drain resistance
    int MOSsNodePrime;
    int MOSgiven; // MOS_*_GIVEN bits; MOS_OFF_GIVEN holds the off flag
    // The instance's place in its model's table (MOSinstTable) and so in
    // the load's records (MOSloadRecs), given by set-up.
    int MOSloadIndex;
    double MOSsourceConductance;
    double MOSdrainConductance;
    double MOSphiAtTemp;
    double MOSpbAtTemp;
    double MOSfcpbAtTemp;
    double MOSvbiAtTemp; // with the sign of the type
    double MOSsourceVcrit;
    double MOSdrainVcrit;
    double MOScbd0;
    double MOScbdsw0;
    double MOScbs0;
    double MOScbssw0;
    double MOSbdCapIntercept;
    double MOSbdCapSlope;
    double MOSbdChargeOffset;
    double MOSbsCapIntercept;
    double MOSbsCapSlope;
    double MOSbsChargeOffset;
    // What every evaluation of the load would form alike, worked out once by
    // the temperature pass with the same arithmetic: the thermal voltage, the
    // effective channel length, kp w / L, the channel's oxide capacitance,
    // the overlap capacitances, the junctions' saturation currents and
    // those over vt (the reverse-biased junctions' conductances).
    double MOSvt;
    double MOSleff;
    double MOSbeta;
    double MOSoxideCap;
    double MOSovlgs, MOSovlgd, MOSovlgb;
    double MOSdrainSat, MOSsourceSat;
    double MOSdrainSatOverVt, MOSsourceSatOverVt;
    double MOSsqrtPhi;         // sqrt(phi at temperature)
    double MOSbodySlopeAtZero; // gamma / (2 sqrt(phi)), the body term at vbs = 0
    // The 22 matrix elements, in the order set-up makes them; an element in
    // ground's row or column is NULL (nothing reads it, so nothing is added).
    // The small-signal loads add to these; the large-signal load goes through
    // the model's list of element references.
    double *MOSdDptr, *MOSgGptr, *MOSsSptr, *MOSbBptr, *MOSdPdPptr, *MOSsPsPptr;
    double *MOSdDPptr, *MOSgBptr, *MOSgDPptr, *MOSgSPptr, *MOSsSPptr, *MOSbDPptr;
    double *MOSbSPptr, *MOSdPsPptr, *MOSdPdptr, *MOSbGptr, *MOSdPgptr, *MOSsPgptr;
    double *MOSsPsptr, *MOSdPbptr, *MOSsPbptr, *MOSsPdPptr;
    // Geometry, temperature values and initial conditions, which the load
    // reads seldom (levels 2 and 3 read w) or not at all.
    int MOSsensParamNumber;
    int MOSsensRequest; // MOS_SENS_L_REQUEST, MOS_SENS_W_REQUEST
    double MOSl;
    double MOSw;
    double MOSad;
    double MOSas;
    double MOSnrd;
    double MOSnrs;
    double MOSpd;
    double MOSps;
    double MOStemp; // kelvin
    double MOSkpAtTemp;
    double MOSu0AtTemp;
    double MOSvtoAtTemp; // with the sign of the type
    double MOSisAtTemp;
    double MOSjsAtTemp;
    double MOScbdAtTemp;
    double MOScbsAtTemp;
    double MOScjAtTemp;
    double MOScjswAtTemp;
    double MOSicVBS;
    double MOSicVDS;
    double MOSicVGS;
};

GENcheckHeads(MOS, MOSmodel, MOSinstance, MOSdNode);

// The share of the last step's capacitance below which a gate-source or
// gate-drain capacitance counts as collapsed within a step (the load says
// what is done then).
constexpr double MOS_GATE_CAP_COLLAPSE = 0.01;

// The values the load reads of an instance that set-up and the temperature
// pass fix, copied from its record (the fields of the same names there) at
// the end of the temperature pass, and what it works out of them.
struct MOSloadConsts {
    double vt, leff, beta, oxideCap;
    double ovlgs, ovlgd, ovlgb;
    double drainSat, sourceSat, drainSatOverVt, sourceSatOverVt;
    double sourceVcrit, drainVcrit;
    double phiAtTemp, sqrtPhi, bodySlopeAtZero, vbiAtTemp, pbAtTemp, fcpbAtTemp;
    double cbd0, cbdsw0, bdCapIntercept, bdCapSlope, bdChargeOffset;
    double cbs0, cbssw0, bsCapIntercept, bsCapSlope, bsChargeOffset;
    double drainConductance, sourceConductance;
    double w, u0AtTemp; // levels 2 and 3
    // The junctions' charges and capacitances at zero bias (MOSjunctionCharge
    // at v = 0), which the load takes for a junction at exactly zero bias.
    double bdZeroBiasCharge, bdZeroBiasCap, bsZeroBiasCharge, bsZeroBiasCap;
    // MOS_GATE_CAP_COLLAPSE times oxideCap and the gate-source (gate-drain)
    // overlap: a transient's gate-source (gate-drain) capacitance may have
    // collapsed within a step only below it (see the load).
    double gsCollapse, gdCollapse;
};

// The matrix elements an instance can have: 4 terminals and 2 internal
// nodes, each with its diagonal, and the couplings between them.
constexpr int MOS_ELEMENTS = 22;

// One instance as the load, the convergence test and the time step see it:
// the results of its last evaluation, then its nodes, states and elements.
struct MOSloadRec {
    double id; // n-channel sense
    double ibs, ibd, gmbs, gm, gds, gbd, gbs;
    double von;   // with the sign of the type
    double vdsat; // with the sign of the type
    double capbd, capbs;
    int gNode, bNode, dNodePrime, sNodePrime;
    int state;  // GENstate
    int mode;   // +1 drain and source as named, -1 interchanged
    int off;    // the off flag
    int consts; // its set in the model's MOSconsts
    // Its first element in the model's MOSelts, and which of
    // the 22 elements (bit k: the k-th the stamp adds to) it has there.
    std::uint32_t elts;
    std::uint32_t eltMask;
};

// The load's record of an instance, or null where set-up has made none for
// it (before set-up, or for an instance added since).
inline MOSloadRec *MOSrecOf(const MOSinstance *h)
{
    const MOSmodel *m = h->MOSmodPtr;
    int k = h->MOSloadIndex;
    if (!m->MOSloadRecs || k < 0 || k >= m->MOSinstCount || m->MOSinstTable[k] != h) return nullptr;
    return &m->MOSloadRecs[k];
}

// An instance's set of the load's constants, or null before the
// temperature pass has made them.
inline const MOSloadConsts *MOSconstsOf(const MOSinstance *h)
{
    const MOSloadRec *r = MOSrecOf(h);
    return r && h->MOSmodPtr->MOSconsts ? &h->MOSmodPtr->MOSconsts[r->consts] : nullptr;
}

// Given bits of the instance.
enum : int {
    MOS_OFF_GIVEN = 0x1,
    MOS_TEMP_GIVEN = 0x2,
    MOS_L_GIVEN = 0x4,
    MOS_W_GIVEN = 0x8,
    MOS_AD_GIVEN = 0x10,
    MOS_AS_GIVEN = 0x20,
    MOS_NRD_GIVEN = 0x40,
    MOS_NRS_GIVEN = 0x80,
    MOS_PD_GIVEN = 0x100,
    MOS_PS_GIVEN = 0x200,
    MOS_ICVBS_GIVEN = 0x400,
    MOS_ICVDS_GIVEN = 0x800,
    MOS_ICVGS_GIVEN = 0x1000,
};

enum : int {
    MOS_SENS_L_REQUEST = 0x1,
    MOS_SENS_W_REQUEST = 0x2,
};

// State slots of an instance, from GENstate.
enum : int {
    MOSvbd = 0,
    MOSvbs = 1,
    MOSvgs = 2,
    MOSvds = 3,
    MOScapgs = 4, // half of the Meyer capacitance at this time point
    MOSqgs = 5,
    MOScqgs = 6,
    MOScapgd = 7,
    MOSqgd = 8,
    MOScqgd = 9,
    MOScapgb = 10,
    MOSqgb = 11,
    MOScqgb = 12,
    MOSqbd = 13,
    MOScqbd = 14,
    MOSqbs = 15,
    MOScqbs = 16,
    MOSnumStates = 17,
};

// Instance parameter and query ids as levels 2 and 3 number them; level 1
// maps its own numbers onto these (MOSlevel::instId).
enum : int {
    MOS_W = 1,
    MOS_L = 2,
    MOS_AS = 3,
    MOS_AD = 4,
    MOS_PS = 5,
    MOS_PD = 6,
    MOS_NRS = 7,
    MOS_NRD = 8,
    MOS_OFF = 9,
    MOS_IC = 10,
    MOS_IC_VBS = 11,
    MOS_IC_VDS = 12,
    MOS_IC_VGS = 13,
    MOS_W_SENS = 14,
    MOS_L_SENS = 15,
    MOS_CB = 16,
    MOS_CG = 17,
    MOS_CS = 18,
    MOS_POWER = 19,
    MOS_CGS_SLOT = 20, // no row: state slot 4 like "cgs"
    MOS_CGD_SLOT = 21, // no row: state slot 7 like "cgd"
    MOS_DNODE = 22,
    MOS_GNODE = 23,
    MOS_SNODE = 24,
    MOS_BNODE = 25,
    MOS_DNODEPRIME = 26,
    MOS_SNODEPRIME = 27,
    MOS_SOURCECONDUCT = 28,
    MOS_DRAINCONDUCT = 29,
    MOS_VON = 30,
    MOS_VDSAT = 31,
    MOS_SOURCEVCRIT = 32,
    MOS_DRAINVCRIT = 33,
    MOS_CD = 34,
    MOS_CBS = 35,
    MOS_CBD = 36,
    MOS_GMBS = 37,
    MOS_GM = 38,
    MOS_GDS = 39,
    MOS_GBD = 40,
    MOS_GBS = 41,
    MOS_CAPBD = 42,
    MOS_CAPBS = 43,
    MOS_CAPZEROBIASBD = 44,
    MOS_CAPZEROBIASBDSW = 45,
    MOS_CAPZEROBIASBS = 46,
    MOS_CAPZEROBIASBSSW = 47,
    MOS_VBD = 48,
    MOS_VBS = 49,
    MOS_VGS = 50,
    MOS_VDS = 51,
    MOS_CAPGS = 52, // the state queries 52 to 64 read slots 4 to 16
    MOS_CQBS = 64,
    MOS_W_SENS_REAL = 65,
    MOS_W_SENS_IMAG = 66,
    MOS_W_SENS_MAG = 67,
    MOS_W_SENS_PH = 68,
    MOS_W_SENS_CPLX = 69,
    MOS_L_SENS_REAL = 70,
    MOS_L_SENS_IMAG = 71,
    MOS_L_SENS_MAG = 72,
    MOS_L_SENS_PH = 73,
    MOS_L_SENS_CPLX = 74,
    MOS_L_SENS_DC = 75,
    MOS_W_SENS_DC = 76,
    MOS_TEMP = 77,
    MOS_SOURCERESIST = 78,
    MOS_DRAINRESIST = 79,
};

// ---------------------------------------------------------------------------
// What a level's drain-current block sees and gives back. Voltages are in
// the n-channel sense with drain and source interchanged when mode is -1.
// ---------------------------------------------------------------------------

struct MOSbias {
    double vbs, vgs, vds; // vbsm, vgsm, vdsm
    double vt;            // thermal voltage of the instance
    double L;             // effective channel length
    double beta;          // kp at temperature times w / L
    double oxideCap;      // oxide capacitance of the channel
    bool badMos3;         // the option badmos3
};

struct MOSchannel {
    double cdrain, gm, gds, gmbs;
    double von, vdsat; // n-channel sense
};

using MOSdrainBlock = void (*)(const MOSmodel *model, const MOSloadConsts *p, const MOSbias &b,
                               MOSchannel &out);

// ---------------------------------------------------------------------------
// What differs between the levels in the shared routines.
// ---------------------------------------------------------------------------

struct MOSlevel {
    int level;               // 1, 2 or 3
    const char *askRoutine;  // errRtn of the current and power queries
    const char *drainSuffix; // internal node names
    const char *sourceSuffix;
    const char *nsubMessage; // the fatal text of a doping below intrinsic
    MOSdrainBlock drain;
    // the model's domain checks (MOSmCheck of the level)
    DEVrefusal (*check)(GENmodel *model);
    // the shared instance id of one of the level's own ids (0: none); NULL
    // where the level numbers them as the shared ids
    int (*instId)(int id);
    // level 1: the Meyer capacitances of the small-signal point are doubled
    // halves also outside the transient's operating point
    bool doubledSmallSignalCaps;
};

// ---------------------------------------------------------------------------
// Shared routines. The level ones take the level's description; each level
// wraps them in routines of the slot's exact type.
// ---------------------------------------------------------------------------

// Instance parameters and queries (mospar.cpp).
int MOSparam(int id, IFvalue *value, GENinstance *inst, const MOSlevel &lev);
int MOSask(CKTcircuit *ckt, GENinstance *inst, int id, IFvalue *value, const MOSlevel &lev);

// Model parameters and queries, by the level's ids (mosmodpar.cpp).
int MOSmParam(int id, IFvalue *value, GENmodel *model, const MOSlevel &lev);
int MOSmAsk(GENmodel *model, int id, IFvalue *value, const MOSlevel &lev);
// Gives the values not given the level's set-up defaults.
void MOSmodelDefaults(MOSmodel *model, const MOSlevel &lev);
// The domain checks of a model, its defaults filled first: code 0, or the
// refusal with its text.
DEVrefusal MOSmCheck(GENmodel *model, const MOSlevel &lev);

// Set-up, initial conditions (mospar.cpp).
int MOSsetup(SMPmatrix *matrix, GENmodel *models, CKTcircuit *ckt, int *states,
             const MOSlevel &lev);
int MOSgetic(GENmodel *models, CKTcircuit *ckt);
// Frees what set-up made for the loops (the instance and noise tables).
int MOSunsetup(GENmodel *models, CKTcircuit *ckt);
void MOSdestroy(GENmodel **head);

// Temperature pass (mostemp.cpp).
int MOStemp(GENmodel *models, CKTcircuit *ckt, const MOSlevel &lev);
// The conductance of a drain or source series resistance: the model's own
// (MOSM_RD or MOSM_RS, its value r) where it is given, 0 standing for none,
// else the sheet resistance over the instance's squares; 0 for none. Set-up
// makes an internal node exactly where this is non-zero.
double MOSseriesConductance(const MOSmodel *m, int given, double r, double squares);

// Load (mosload.cpp).
int MOSload(GENmodel *models, CKTcircuit *ckt, const MOSlevel &lev);
// The charge and capacitance of one bulk junction at voltage v, of zero-bias
// capacitances c0 (area) and csw0 (sidewall), with the straight-line
// continuation (intercept, slope, offset) above fc pb.
void MOSjunctionCharge(const MOSmodel *m, const MOSloadConsts *p, double v, double c0, double csw0,
                       double intercept, double slope, double offset, double *q, double *cap);

// Small-signal, pole-zero, noise, convergence and time step (mosacld.cpp):
// the same for every level, so each fills its slots with these directly.
int MOSacLoad(GENmodel *models, CKTcircuit *ckt);
int MOSpzLoad(GENmodel *models, CKTcircuit *ckt, SPcomplex *s);
int MOSnoise(int mode, int operation, GENmodel *models, CKTcircuit *ckt, Ndata *data,
             double *outNoise);
int MOSconvTest(GENmodel *models, CKTcircuit *ckt);
int MOStrunc(GENmodel *models, CKTcircuit *ckt, CKTstepProposal *proposal);

// Adds to (subtracts from) a matrix element of an instance; one in ground's
// row or column is NULL, and nothing is added.
inline void MOSaddTo(double *element, double x)
{
    if (element) *element += x;
}
inline void MOSsubtractFrom(double *element, double x)
{
    if (element) *element -= x;
}

inline MOSmodel *MOSasModel(GENmodel *m)
{
    return reinterpret_cast<MOSmodel *>(m);
}
inline MOSinstance *MOSasInstance(GENinstance *i)
{
    return reinterpret_cast<MOSinstance *>(i);
}
