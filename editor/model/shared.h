// Shared editor state held by the data model: the editor's state (model/state.h)
// and the analog records of the circuit file's trailer.
//
// The view, window and circuit state is declared in model/state.h, which this
// header includes; the model keeps the trailer records because it saves,
// loads and resets them.
#pragma once

#include "model/state.h"
#include "model/winapi.h"

#include <cstdint>

struct ObjListNode;
struct WireListNode;

/* ---------------------------------------------------------------------------
 * Analog records of the circuit file's trailer
 * ------------------------------------------------------------------------- */

constexpr int kAnalysisSize = 254;
constexpr int kPlotWindowSize = 210;
constexpr int kProbeSize = 28;

// The analysis record, kept as its stored image; the options text pointer
// (image bytes 6..9) lives beside it.
struct AnalysisSettings {
    uint8_t image[kAnalysisSize];
    char *optionsText;
};

// Byte offsets of the fields in the 254-byte image.
enum AnalysisField {
    afAnalyses = 0,   // int16 AnalysisMask
    afFlags = 2,      // int16: 1 write .PROBE, 2 transient with UIC
    afDcSource1 = 42, // char[16]
    afDcStart1 = 58,  // float32
    afDcStop1 = 62,
    afDcStep1 = 66,
    afDcSource2 = 70, // char[16]; empty means no secondary sweep
    afDcStart2 = 86,
    afDcStop2 = 90,
    afDcStep2 = 94,
    afAcPoints = 98, // int16
    afAcSweep = 100, // int16: 0 linear, 1 decade, 2 octave
    afAcStart = 102, // float32, hertz
    afAcStop = 106,
    afTranStart = 110, // float32, seconds
    afTranStop = 114,
    afTranStep = 118,
    afTranMaxStep = 122,
};

// One saved probe: its stored image, with the device, wire and link held as
// pointers (image bytes 16..27 mean nothing in memory).
struct ProbeNode {
    uint8_t image[kProbeSize];
    ObjListNode *device;
    WireListNode *wire;
    ProbeNode *next;
};

// One plot window record as stored; its saved probe list beside it.
struct PlotWindowRec {
    uint8_t image[kPlotWindowSize];
    ProbeNode *probes;
};

// AnalysisKind and the state bits of the high word of a plot window's flags
// (windowFlags of the live record, the same word of the stored one).
enum : int32_t {
    akDecibelsY = 0x0001,
    akVisible = 0x0002,
    akRestorePending = 0x0004, // the window is to be opened again after a load
    akShownAtSaving = 0x0008,  // the analog results were shown when the file was saved
    akOperatingPoint = 0x0010,
    akDcSweep = 0x0020,
    akAcSweep = 0x0040,
    akTransient = 0x0080,
    // The bits that name an analysis kind, with four spare ones above them:
    // windows and records are matched by kind through this mask.
    akKindMask = 0x0FF0,
};

// The kind and state bits sit in the high half of a plot window's flags
// word: KindInFlags gives the word's bits of kind bits, KindOfFlags the kind
// bits a word holds.
constexpr int32_t KindInFlags(int32_t kindBits)
{
    return kindBits << 16;
}
constexpr int32_t KindOfFlags(int32_t flags)
{
    return (flags >> 16) & 0xFFFF;
}

// Field access of the plot window record.
int16_t PlotWindowHandleWord(const PlotWindowRec &rec);
int32_t PlotWindowFlags(const PlotWindowRec &rec);
void SetPlotWindowFlags(PlotWindowRec &rec, int32_t flags);

// The analog records of the circuit file's trailer.
struct TrailerState {
    AnalysisSettings CircuitAnalysis{};
    // The saved copy of the six plot window records, written to and read
    // from the trailer.
    PlotWindowRec WindowListShadow[kPlotWindows]{};
};
extern TrailerState Trailer;

// Frees the probe list of shadow record index (0..5) and leaves it empty.
void FreeShadowProbes(int index);
// Frees the options text and the saved probes, and gives the trailer records
// their start values.
void ResetTrailer();
