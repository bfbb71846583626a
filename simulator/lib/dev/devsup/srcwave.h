// Values of the independent sources, shared by the voltage and the current
// source: time function codes, the view of a source's values, and their routines.
#pragma once

#include "devframe.h"

// Time function codes of VSRCfunctionType and ISRCfunctionType.
enum : int {
    WAVE_PULSE = 1,
    WAVE_SINE = 2,
    WAVE_EXP = 3,
    WAVE_SFFM = 4,
    WAVE_PWL = 5,
};

// sffm's 2 pi differs between the two sources in the last digits.
constexpr double VSRC_SFFM_TWO_PI = 6.283185308;
constexpr double ISRC_SFFM_TWO_PI = 6.283185307179586;

// The values both independent sources carry, seen through references to
// the fields of one instance record: one body of parameter, query, value and
// temperature code (srcwave.cpp) serves both sources. SRCviewOf(P, here)
// builds the view of an instance whose fields carry the prefix P.
struct SRCview {
    int &functionType;
    int &functionOrder;
    double *&coeffs;
    double &dcValue;
    double &acPhase;
    double &acMag;
    double &acReal;
    double &acImag;
    double &dF1mag;
    double &dF2mag;
    double &dF1phase;
    double &dF2phase;
    bool &dcGiven;
    bool &acGiven;
    bool &acMGiven;
    bool &acPGiven;
    bool &funcTGiven;
    bool &coeffsGiven;
    bool &dGiven;
    bool &dF1given;
    bool &dF2given;
};

#define SRCviewOf(P, here)                                                                         \
    SRCview                                                                                        \
    {                                                                                              \
        (here)->P##functionType, (here)->P##functionOrder, (here)->P##coeffs, (here)->P##dcValue,  \
            (here)->P##acPhase, (here)->P##acMag, (here)->P##acReal, (here)->P##acImag,            \
            (here)->P##dF1mag, (here)->P##dF2mag, (here)->P##dF1phase, (here)->P##dF2phase,        \
            (here)->P##dcGiven, (here)->P##acGiven, (here)->P##acMGiven, (here)->P##acPGiven,      \
            (here)->P##funcTGiven, (here)->P##coeffsGiven, (here)->P##dGiven, (here)->P##dF1given, \
            (here)->P##dF2given                                                                    \
    }

// The settable and queryable values of a source; each source's parameter
// ids lead to these through their keywords.
enum SRCparm : int {
    SRC_NONE,
    SRC_DC,
    SRC_AC, // magnitude and phase as a vector of 0 to 2 values
    SRC_AC_MAG,
    SRC_AC_PHASE,
    SRC_PULSE,
    SRC_SINE,
    SRC_EXP,
    SRC_PWL,
    SRC_SFFM,
    SRC_D_F1, // distortion inputs, vectors of 0 to 2 values
    SRC_D_F2,
    SRC_COEFFS, // queries only from here on
    SRC_FCN_TYPE,
    SRC_FCN_ORDER,
    SRC_AC_REAL,
    SRC_AC_IMAG,
};

// The shared value behind a parameter id of a source's table, found by the
// keyword of the id's first row; SRC_NONE for an id of the source's own.
SRCparm SRCparmOf(const IFparm *table, int count, int id);
// Sets one value; ERR_BAD_PARAMETER for a vector of the wrong length, a
// query-only value or SRC_NONE, and the record is then unchanged.
int SRCparam(const SRCview &src, SRCparm which, const IFvalue *value);
// Answers one value; vectors are new allocations owned by the caller.
int SRCask(const SRCview &src, SRCparm which, IFvalue *value);
// The temperature pass: AC defaults, a warning for values past the last one
// the time function takes (they are ignored), the missing-DC warning with the
// source's own texts (one "%s" for the name), and the AC phasor. A pwl function whose
// time points decrease is refused with a message naming the source and
// ERR_PARAMETER_VALUE.
int SRCtemp(const SRCview &src, IFuid name, const char *noDcWithFunction, const char *noValue);
// Value the source drives in the present mode: the DC value times the source
// stepping factor in the DC operating point and sweep when a DC value was
// given, else the time function at time 0 (in any DC mode) or at CKTtime;
// without a function the DC value, scaled by the factor when scaleBare is set.
double SRCvalue(const CKTcircuit *ckt, const SRCview &src, double sffmTwoPi, bool scaleBare);
// Value of a time function at time t; missing coefficients default from the
// transient's step and final time. A pwl function's times must not decrease
// (the temperature pass refuses those that do).
double SRCwaveValue(int type, const double *coeffs, int order, double t, double step,
                    double finalTime, double sffmTwoPi);
// After an accepted transient point: sets the breakpoint of the next pulse
// corner, pwl point or start of an exponential's rise or fall (on a
// breakpoint the pulse's corner chain, elsewhere the first corner after
// the point, so that no corner merged away ends the chain). An edge no
// longer than the smallest step is a jump: in place of its end the source
// sets the point two smallest steps on, where the run restarts from short
// steps. 0 or the code of CKTsetBreak.
int SRCaccept(CKTcircuit *ckt, const SRCview &src);
// Whether a transient of the circuit's step and stop cannot follow the time
// function: a pulse whose given period is below 0 describes no pulse, and
// one whose delay reaches so far before time 0 that the times shifted by it
// cannot tell its corners apart cannot be followed. A period shorter than
// the rise, width and fall together is a wave: each period's end cuts off
// what is left of them. 1 with the reason, naming the source and the values
// compared, in `reason`; else 0.
int SRCtranRefusal(const CKTcircuit *ckt, const SRCview &src, IFuid name, char *reason, int size);

// Calls fn(instance) for every instance of every model of a source type's
// list, in list order; stops at and returns the first non-zero result.
template <typename Inst, typename Fn> int SRCeachInstance(GENmodel *models, Fn fn)
{
    for (GENmodel *model = models; model; model = model->GENnextModel)
        for (GENinstance *inst = model->GENinstances; inst; inst = inst->GENnextInstance)
            if (int error = fn(reinterpret_cast<Inst *>(inst))) return error;
    return 0;
}

// The access of the analyses to a source type: its DC value, given bits
// and AC flag through the view View, its terminals Pos and Neg, and the
// value its load drives through Drives.
template <typename Inst, SRCview (*View)(Inst *), int Inst::*Pos, int Inst::*Neg,
          double (*Drives)(const CKTcircuit *, Inst *)>
struct SRChooks {
    static void getDc(GENinstance *inst, double *value, int *given)
    {
        SRCview src = View(reinterpret_cast<Inst *>(inst));
        *value = src.dcValue;
        *given = src.dcGiven;
    }
    static void setDc(GENinstance *inst, double value, int given)
    {
        SRCview src = View(reinterpret_cast<Inst *>(inst));
        src.dcValue = value;
        src.dcGiven = given != 0;
    }
    static int acGiven(GENinstance *inst) { return View(reinterpret_cast<Inst *>(inst)).acGiven; }
    static void nodes(GENinstance *inst, int *pos, int *neg)
    {
        *pos = reinterpret_cast<Inst *>(inst)->*Pos;
        *neg = reinterpret_cast<Inst *>(inst)->*Neg;
    }
    static double value(GENinstance *inst, const CKTcircuit *ckt)
    {
        return Drives(ckt, reinterpret_cast<Inst *>(inst));
    }
    static int tranRefusal(GENinstance *inst, const CKTcircuit *ckt, char *reason, int size)
    {
        return SRCtranRefusal(ckt, View(reinterpret_cast<Inst *>(inst)), inst->GENname, reason,
                              size);
    }
};
