// Fixtures of the plot window tests: the editor started headless on a small
// circuit, raw files written beside it and read into plot windows, plots and
// traces built by hand, and a drawing context that records what is drawn.
#pragma once

#include "../app/appfix.h"

#include "plot/plotrec.h"
#include "plot/rawread.h"

#include <string>
#include <vector>

// The editor with a one-resistor circuit named PLOTS.CIR in the test folder,
// in analog mode.
class PlotTest : public StartedEditor {
protected:
    void SetUp() override;
    void TearDown() override;
};

// One column of a raw file: name, type and extra parameters ("grid=3").
struct RawColumn {
    std::string name, type, params;
};
// One plot of a raw file; complex plots take each value's imaginary part
// from imag (0 where it is missing). values[point][column].
struct RawPlot {
    std::string name;
    bool complex = false;
    std::vector<RawColumn> columns;
    std::vector<std::vector<double>> values, imag;
};
// Writes PLOTS.RAW with the plots in file order.
void WriteRaw(const std::vector<RawPlot> &plots);
// An operating point of V(1) = 2, V(3) = 0.5 and v1#branch = -1 mA, and a
// transient of n points over 1 ms of
// V(1) = 2 + sin(2 pi 1000 t) and V(2) = t * 1000.
RawPlot OpPlot();
RawPlot TranPlot(int n = 101);
// A decade AC sweep from 10 Hz over the given decades, 10 points a decade,
// of a one-pole low-pass at 1 kHz (out) and its input (in).
RawPlot AcPlot(int decades = 5);
// A DC sweep of the source v1 over two values of v2 (a nested sweep).
RawPlot DcPlot();
// Shows the analog results of the circuit as the Waveforms command does;
// the number of plot windows then.
int ShowResults();

// A vector built by hand, allocated as the reader allocates.
dvec *MakeVector(const char *name, const char *type, const std::vector<double> &re,
                 const std::vector<double> *im = nullptr);
// A plot of the vectors (the first is the X vector), allocated as the reader does.
plot *MakePlot(const char *name, std::vector<dvec *> vectors);
// A trace of that name at the head of window index's list, with its looks.
TraceNode *AddTrace(int index, const char *name);
// The index of the window whose title begins with text, or -1.
int WindowTitled(const char *text);
// Paints a window now.
void PaintNow(HWND window);

// What a recording context saw: the pens selected (colour, style, width),
// the texts written and where, the segments of polylines and the lines drawn alone.
struct DrawnPen {
    COLORREF colour;
    int style, width;
};
struct DrawRecord {
    std::vector<DrawnPen> pens;
    std::vector<std::string> texts;
    std::vector<POINT> textAt;
    std::vector<std::pair<POINT, POINT>> segments, lines;
    int polylines = 0;
    int ellipses = 0, polygons = 0, rectangles = 0;
};
// A memory context of the screen's size that records every call on it.
class RecordingDC {
public:
    RecordingDC();
    ~RecordingDC();
    HDC dc;
    DrawRecord record;

private:
    HBITMAP bitmap;
    HGDIOBJ old;
};
