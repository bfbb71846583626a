// Models of the display and animated devices and the waveform window's tick
// update: they draw as they simulate, and stay neutral until that drawing is
// in place; the tick and the reset already call them where they belong.
#include "digital/logic.h"
#include "digital/wave.h"

#include "digital/scope.h"
#include "model/records.h"

void SimLed(ObjListNode *) {}
void SimLed2(ObjListNode *) {}
void SimSevenSeg(ObjListNode *) {}
void SimAsciiDisp(ObjListNode *) {}
void SimOptoIsolator(ObjListNode *) {}
void SimSound(ObjListNode *) {}
void SimDisplay(ObjListNode *, int, int, int) {}
void SimSPDTRelay(ObjListNode *) {}
void SimRocket(ObjListNode *) {}
void SimCar(ObjListNode *) {}
void SimStepper(ObjListNode *) {}
void SimElevator(ObjListNode *) {}
void SimWindow(ObjListNode *) {}

void StartLeds()
{
    for (ObjListNode *d = ObjListHead->next; d != ObjListHead; d = d->next) {
        switch (d->type) {
        case 6: SimLed(d); break;
        case 7: SimSevenSeg(d); break;
        case 171: SimLed2(d); break;
        case 172: SimAsciiDisp(d); break;
        case 173: SimOptoIsolator(d); break;
        case 181: SimDisplay(d, 10, 12, -1); break;
        case 183: SimDisplay(d, 10, 18, 0); break;
        case 184: SimDisplay(d, 10, 18, 1); break;
        default: break;
        }
    }
}

HWND WaveWindow;

void DoWaveDisplay(int, HWND) {}

void UpdateWaveWindow()
{
    DisposeOfScopeList();
    BuildScopeList();
    if (WaveWindow) InvalidateRect(WaveWindow, nullptr, TRUE);
}

int16_t WaveWindowMake(HINSTANCE)
{
    return 0;
}
