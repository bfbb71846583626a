// Noise analysis: the job record, the data record handed to every device
// noise routine, and the services the device noise routines call.
#pragma once

#include "simif.h"
#include "devframe.h"

// The noise job; begins with the fields of JOB.
struct NOISEAN {
    JOB head;
    CKTnode *output;    // "output"
    CKTnode *outputRef; // "outputref"
    IFuid input;        // "input": the input source's name
    double NstartFreq;
    double NstopFreq;
    double NfreqDelta; // ratio (decade, octave) or increment (linear)
    double NsavFstp;   // step count of a paused run; 0 when not paused
    double NsavOnoise; // integrated output noise at the pause
    double NsavInoise; // integrated input noise at the pause
    int NstpType;      // STEP_DECADE, STEP_OCTAVE, STEP_LINEAR
    int NnumSteps;
    int NStpsSm; // points per summary; 0: no per-device output
};

// Parameter ids of Nparms.
enum : int {
    N_OUTPUT = 1,
    N_OUTREF = 2,
    N_INPUT = 3,
    N_START = 4,
    N_STOP = 5,
    N_STEPS = 6,
    N_PTSPERSUM = 7,
    N_DEC = 8,
    N_OCT = 9,
    N_LIN = 10,
};

// The record handed to every device noise routine.
struct Ndata {
    double freq;
    double lstFreq;
    double delFreq;   // freq - lstFreq; 0 at the first point
    double outNoiz;   // output noise integrated so far
    double inNoise;   // input-referred noise integrated so far
    double GainSqInv; // 1 / |gain|^2 from input to output
    double lnGainInv;
    double lnLastGainInv; // lnGainInv at the previous frequency
    double lnFreq;
    double lnLastFreq;
    double delLnFreq;
    int outNumber; // values placed in outpVector for this point
    int numPlots;  // output names registered
    unsigned prtSummary;
    double *outpVector;
    IFplot NplotPtr;
    IFuid *namelist;
};

// Noise source kinds of NevalSrc.
enum : int {
    NOISE_SHOT = 1,
    NOISE_THERMAL = 2,
    NOISE_GAIN = 3,
};

int NsetParm(CKTcircuit *ckt, JOB *anal, int which, IFvalue *value);
int NaskQuest(CKTcircuit *ckt, JOB *anal, int which, IFvalue *value);
int NOISEan(CKTcircuit *ckt, int restart);

// Density of one noise source between two equations, times the squared
// transfer to the output (from the adjoint solution in CKTrhs/CKTirhs).
void NevalSrc(double *noise, double *lnNoise, CKTcircuit *ckt, int type, int node1, int node2,
              double param);
// The thermal noise of conductance g at temperature temp (kelvin) between
// two equations, times the squared transfer to the output: NevalSrc's
// NOISE_THERMAL at a device's own temperature rather than the circuit's.
void NevalThermal(double *noise, double *lnNoise, CKTcircuit *ckt, int node1, int node2, double g,
                  double temp);
// The integral of one density over the present frequency step.
double Nintegrate(double noizDens, double lnNdens, double lnNlstDens, Ndata *data);
// Appends one output name to the data's name list; ERR_NO_MEMORY on failure.
int NOISEaddName(CKTcircuit *ckt, Ndata *data, const char *name);
