// Pole-zero analysis: the job record, the trial records of the root search
// and the entry points of the driver and the search.
#pragma once

#include "simif.h"
#include "ckt.h"
#include "smpdefs.h"

// One trial point of the root search; for a root, s is the root (the upper
// one of a conjugate pair) and multiplicity how often it was found.
struct strial {
    SPcomplex s;     // the trial point; imag never negative
    SPcomplex f_raw; // mantissa of the determinant at s
    SPcomplex f_def; // mantissa of the determinant divided by the roots found
    strial *next;
    strial *prev;
    int mag_raw; // power-of-two exponent of f_raw
    int mag_def; // power-of-two exponent of f_def
    int multiplicity;
    int flags; // TRIAL_ROOT, TRIAL_MINIMUM
    int seq_num;
    int count; // times in a row a trial falling onto this one was moved
};

// The pole-zero job; begins with the fields of JOB.
struct PZAN {
    JOB head;
    int PZin_pos;
    int PZin_neg;
    int PZout_pos;
    int PZout_neg;
    int PZinput_type; // PZ_IN_VOL or PZ_IN_CUR
    int PZwhich;      // PZ_DO_POLES, PZ_DO_ZEROS or both
    int PZnumswaps;
    int PZbalance_col;  // column the solution column is added into (0: none)
    int PZsolution_col; // column replaced by the drive (0: none)
    strial *PZpoleList;
    strial *PZzeroList;
    int PZnPoles; // output values: multiplicities and conjugates counted
    int PZnZeros;
    double *PZdrive_pptr;
    double *PZdrive_nptr;
};

enum : int {
    PZ_IN_VOL = 1,
    PZ_IN_CUR = 2,
    PZ_DO_POLES = 0x1,
    PZ_DO_ZEROS = 0x2,
};

// Parameter ids of PZparms.
enum : int {
    PZ_NODEI = 1,
    PZ_NODEG = 2,
    PZ_NODEJ = 3,
    PZ_NODEK = 4,
    PZ_V = 5,
    PZ_I = 6,
    PZ_POL = 7,
    PZ_ZER = 8,
    PZ_PZ = 9,
};

int PZsetParm(CKTcircuit *ckt, JOB *anal, int which, IFvalue *value);
int PZaskQuest(CKTcircuit *ckt, JOB *anal, int which, IFvalue *value);
int PZan(CKTcircuit *ckt, int reset);
// Loads the complex matrix at the complex frequency s.
int CKTpzLoad(CKTcircuit *ckt, SPcomplex *s);
// Finds the roots of the determinant of the pole-zero matrix.
int CKTpzFindZeros(CKTcircuit *ckt, strial **rootinfo, int *rootcount);
