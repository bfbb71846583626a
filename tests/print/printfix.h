// Fixtures of the picture and printing tests: the editor started headless
// with the sheet's scene as the circuit, pixels of screens, bitmaps and
// metafiles read back through the window layer, scripted file and print
// dialogs, and the outside readers (a Python reader of WMF and BMP files,
// poppler's pdfinfo and pdftoppm).
#pragma once

#include "../app/appfix.h"

#include "model/winapi.h"

#include <functional>
#include <string>
#include <vector>

// Pixels of a picture, 0x00RRGGBB, rows top-down.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const { return px[size_t(y) * width + x]; }
};

// The editor started on the sheet tests' scene, without grid, page breaks
// or title box, at 100 % and unscrolled, painted.
class PictureTest : public StartedEditor {
protected:
    void SetUp() override;
    void TearDown() override;
    // The circuit window painted now.
    void Paint();
    // Puts a logic switch wired to a scope probe named S1 below the scene and
    // opens the waveform window by its command: the window, null when none
    // opened.
    HWND OpenScopeWaveforms();
};

// The circuit window's client area from its top-left corner as the screen
// shows it, width x height.
Pixels ScreenPicture(int width, int height);
// The pixels of a bitmap, of a metafile played into a white bitmap of the
// given size, and of a packed bitmap drawn by the layer.
Pixels BitmapPixels(HBITMAP bitmap);
Pixels PlayedPixels(HMETAFILE metafile, int width, int height);
Pixels DibPixels(const uint8_t *dib);
// Reads a binary PPM (P6) file; width 0 when it cannot be read.
Pixels ReadPpm(const std::string &path);
// Pixels of a picture that are not white.
int Inked(const Pixels &p);
// Pixels that differ between two pictures of one size; -1 when the sizes
// differ.
int Differences(const Pixels &a, const Pixels &b);
// The same, with the screen's background (the Circuit Bkgnd colour) counted
// as the picture's white.
int DifferencesFromScreen(const Pixels &picture, const Pixels &screen);

// One answer to a modal dialog: what is done with the dialog of a caption.
struct DialogStep {
    std::string caption;
    std::function<void(HWND)> act;
};
// Answers the modal dialogs to come, in order: each step waits for a dialog
// of its caption; other dialogs and message boxes end as cancelled.
void Script(std::vector<DialogStep> steps);
// Whether every step of the script was taken.
bool ScriptDone();
// Types a path into the file dialog of the caption and presses Enter.
DialogStep ChooseFile(const std::string &caption, const std::string &path);
// Cancels the dialog of the caption.
DialogStep Cancel(const std::string &caption);
// The print dialog: OK with all pages; pages from-to with copies; all pages
// printed to a file.
DialogStep PrintAll();
DialogStep PrintPages(int from, int to, int copies);
DialogStep PrintToFile();

// Runs a command and returns what it printed on standard output; the exit
// code in *code.
std::string RunCommand(const std::string &command, int *code = nullptr);
// What the Python reader of the tests says of a picture file ("wmf" or
// "bmp"); with a PPM path it also writes the pixels it decoded there.
std::string PythonReader(const char *kind, const std::string &path, const std::string &ppm = "");
// The page count pdfinfo gives, -1 when it gives none.
int PdfPages(const std::string &path);
// A page of a PDF rendered by pdftoppm at the printer's 150 dots per inch.
Pixels PdfPage(const std::string &path, int page);

// The text of the message boxes shown since the last call.
std::vector<std::string> TakeBoxes();
