// Animated and contact devices: the relay's coil, the window device's travel,
// the rocket, the car, the stepper motor and the elevator, each moving its
// drawing through its state words.
#include "digital/drawdev.h"
#include "digital/logic.h"
#include "digital/pinio.h"
#include "digital/simctl.h"
#include "digital/stimulus.h"
#include "model/shared.h"
#include "model/words.h"
#include "schematic/colors.h"
#include "schematic/sheet.h"

namespace {

bool inside(const ObjListNode *d)
{
    return d->level == -1;
}

// A drawing context of the circuit window for the models that draw twice,
// released when it goes; null without the window.
struct SheetDC {
    HDC dc = nullptr;
    SheetDC()
    {
        if (Sheet.IsMainWnd) GetaDC(Sheet.MainWnd, &dc);
    }
    ~SheetDC()
    {
        if (dc) ReleaseDC(Sheet.MainWnd, dc);
    }
};

// The rocket and the car draw from this shape on while running.
constexpr int kVehicleSkip = 8;
// The elevator draws from this shape on while running.
constexpr int kElevatorSkip = 19;

// Words of the rocket and the car: state, speed, place, drawing word, and the
// travel limit the travel-distance dialog and placing keep in word 20.
constexpr int kState = 10, kSpeed = 11, kPlace = 12, kDrawing = 13, kTravel = 20;
constexpr int kAcceleration = 14;
// The dialog's range of travel distances.
constexpr int kMaxTravel = 1000;

// Draws a rocket or a car with its drawing word set to its place less one,
// which the library drawing shows as the vehicle erased there.
void eraseVehicle(HDC dc, ObjListNode *d, ShapeNode *from)
{
    SetWord(d, kDrawing, d->pins[kPlace] - 1);
    DrawDeviceFrom(dc, d, from, dmNormal);
    SetWord(d, kDrawing, 0);
}

ShapeNode *vehicleShapes(const ObjListNode *d)
{
    ShapeNode *all = d->lib ? d->lib->shapes : nullptr;
    return SimulationRunning() ? ShapesFrom(all, kVehicleSkip) : all;
}

/* Stepper motor */

// The class of one coil's three digits (first, middle, last).
enum CoilClass { ccNone, ccX, ccY, ccZ };

CoilClass classOf(int f, int m, int l)
{
    if (m == 2) return ccNone;
    if (f + m == 1 && (l == m || l == 2)) return ccX;
    if (m + l == 1 && (f == m || f == 2)) return ccY;
    return ccZ;
}

// The coil classes of one rotor position.
struct Position {
    int angle;
    CoilClass coil1, coil2;
};
constexpr Position kPositions[8] = {
    {0, ccX, ccX},   {45, ccX, ccZ},  {90, ccX, ccY},  {135, ccZ, ccY},
    {180, ccY, ccY}, {225, ccY, ccZ}, {270, ccY, ccX}, {315, ccZ, ccX},
};

bool isAt(int code, int angle)
{
    if (code < 0 || code > 728) return false;
    int coil1 = code / 27, coil2 = code % 27;
    CoilClass c1 = classOf(coil1 / 9, coil1 / 3 % 3, coil1 % 3);
    CoilClass c2 = classOf(coil2 / 9, coil2 / 3 % 3, coil2 % 3);
    const Position &p = kPositions[angle / 45];
    return c1 == p.coil1 && c2 == p.coil2;
}

// Base-3 digit of a pin: 0 Low or OffLow, 1 High or OffHigh, 2 Unknown.
int digit(NodeState s)
{
    switch (s) {
    case Low:
    case OffLow: return 0;
    case High:
    case OffHigh: return 1;
    default: return 2;
    }
}

// The neighbouring positions tried from each angle, in order; -1 ends.
constexpr int kNextAngles[8][4] = {
    {90, 270, 45, 315},  {90, 0, -1, -1},    {180, 0, 135, 45},  {180, 90, -1, -1},
    {270, 90, 225, 135}, {270, 180, -1, -1}, {0, 180, 315, 225}, {0, 270, -1, -1},
};

// The stepper's angle word: 0 to 315 in steps of 45, else 0.
int stepperAngle(const ObjListNode *d)
{
    int a = Word(d, 16, 0, 315);
    return a % 45 == 0 ? a : 0;
}

// While running the stepper draws from the last shape before its first
// control shape; a drawing without control shapes is drawn whole.
ShapeNode *stepperShapes(const ObjListNode *d)
{
    ShapeNode *all = d->lib ? d->lib->shapes : nullptr;
    ShapeNode *control = FirstControlShape(all);
    if (!SimulationRunning() || !control || control == all) return all;
    ShapeNode *s = all;
    while (s->next != control)
        s = s->next;
    return s;
}

/* Elevator */

constexpr int kCarPosition = 14, kDoor = 19, kPause = 20, kLimit = 21;
constexpr int kTopFloor = -210, kMiddleFloor = -105, kGroundFloor = 0;
constexpr int kHighest = -220, kLowest = 10, kStep = 5, kFloorPause = 15;

bool atFloor(int position)
{
    return position == kTopFloor || position == kMiddleFloor || position == kGroundFloor;
}

} // namespace

/* ---------------------------------------------------------------------------
 * Relay and window device
 * ------------------------------------------------------------------------- */

void SimSPDTRelay(ObjListNode *d)
{
    NodeState a = Raw(d, 4), b = Raw(d, 5);
    bool energized = (a == High && b == Low) || (a == Low && b == High);
    int asked = energized ? 0 : 1;
    if (asked == d->pins[pwRelayTarget]) return;
    SetWord(d, pwRelayCount, DelayWord(d) + 1);
    SetWord(d, pwRelayTarget, asked);
}

void SimWindow(ObjListNode *d)
{
    if (d->pins[11] != 0) return;
    int position = Word(d, 12, -28, 0);
    if (d->pins[10] != 0) {
        position += 4;
        if (position >= 0) {
            SetWord(d, 10, 0);
            SetWord(d, 11, 1);
            SetWord(d, 13, 1);
        }
    } else {
        position -= 4;
        if (position <= -28) {
            SetWord(d, 10, 1);
            SetWord(d, 11, -1);
            SetWord(d, 13, 1);
        }
    }
    SetWord(d, 12, position);
    DrawDevice(d, dmNormal);
}

/* ---------------------------------------------------------------------------
 * Rocket and car
 * ------------------------------------------------------------------------- */

void SimRocket(ObjListNode *d)
{
    if (inside(d)) return;
    if (d->pins[kState] == 0 && d->pins[kPlace] == 0 && Raw(d, 1) == High && Raw(d, 2) == Low)
        SetWord(d, kState, 1);
    if (d->pins[kState] == 0) return;
    int limit = Word(d, kTravel, -kMaxTravel, 0);
    SheetDC sheet;
    ShapeNode *from = d->lib ? d->lib->shapes : nullptr;
    if (d->pins[kState] < 0) {
        // A rocket still in the air is taken off the sky before it returns.
        if (d->pins[kPlace] != 0) eraseVehicle(sheet.dc, d, from);
        SetWord(d, kPlace, 0);
        SetWord(d, kSpeed, 0);
        SetWord(d, kState, 0);
    } else {
        from = vehicleShapes(d);
        eraseVehicle(sheet.dc, d, from);
        SetWord(d, kSpeed, d->pins[kSpeed] + 2);
        SetWord(d, kPlace, d->pins[kPlace] - d->pins[kSpeed]);
        if (d->pins[kPlace] < limit) SetWord(d, kState, 0);
    }
    if (limit < d->pins[kPlace]) DrawDeviceFrom(sheet.dc, d, from, dmNormal);
}

void SimCar(ObjListNode *d)
{
    if (d->pins[kState] == 0 && d->pins[kPlace] == 0 && Raw(d, 1) == High) SetWord(d, kState, 1);
    int finish = Word(d, kTravel, 0, kMaxTravel);
    OutLevel(d, 2, d->pins[kPlace] > finish);
    if (d->pins[kState] == 0) return;
    bool draw = !inside(d) && (DigitalRun.Tick == 0 || DigitalRun.Tick == 1 || d->pins[kState] < 0);
    SheetDC sheet;
    ShapeNode *from = vehicleShapes(d);
    if (draw) eraseVehicle(sheet.dc, d, from);
    if (d->pins[kState] < 0) {
        Out(d, 2, Low);
        SetWord(d, kPlace, 0);
        SetWord(d, kSpeed, 0);
        SetWord(d, kState, 0);
    } else if (DigitalRun.Tick == 1) {
        SetWord(d, kSpeed, d->pins[kSpeed] + Word(d, kAcceleration, 1, 4));
        SetWord(d, kPlace, d->pins[kPlace] + d->pins[kSpeed]);
        if (d->pins[kPlace] > finish) {
            SetWord(d, kState, 0);
            SetWord(d, kPlace, finish + 50);
            Out(d, 2, High);
        }
    }
    if (draw) DrawDeviceFrom(sheet.dc, d, from, dmNormal);
}

/* ---------------------------------------------------------------------------
 * Stepper motor
 * ------------------------------------------------------------------------- */

bool Is0Degree(int code)
{
    return isAt(code, 0);
}
bool Is45Degree(int code)
{
    return isAt(code, 45);
}
bool Is90Degree(int code)
{
    return isAt(code, 90);
}
bool Is135Degree(int code)
{
    return isAt(code, 135);
}
bool Is180Degree(int code)
{
    return isAt(code, 180);
}
bool Is225Degree(int code)
{
    return isAt(code, 225);
}
bool Is270Degree(int code)
{
    return isAt(code, 270);
}
bool Is315Degree(int code)
{
    return isAt(code, 315);
}

void SimStepper(ObjListNode *d)
{
    int code = 0;
    for (int pin = 1; pin <= 6; pin++)
        code = code * 3 + digit(Raw(d, pin));
    if (code == d->pins[15]) return;
    SetWord(d, 15, code);
    int angle = stepperAngle(d);
    for (int next : kNextAngles[angle / 45]) {
        if (next < 0 || !isAt(code, next)) continue;
        SetWord(d, 16, next);
        DrawDeviceFrom(nullptr, d, stepperShapes(d), dmNormal);
        return;
    }
}

/* ---------------------------------------------------------------------------
 * Elevator
 * ------------------------------------------------------------------------- */

void SimElevator(ObjListNode *d)
{
    SetWord(d, kDoor, Raw(d, 10) == High ? 1 : 0);
    int position = Word(d, kCarPosition, kHighest, kLowest);
    bool moved = false;
    int pause = Word(d, kPause, 0, kFloorPause);
    if (pause > 0) {
        SetWord(d, kPause, pause - 1);
    } else {
        SetWord(d, kLimit, 0);
        bool up = Raw(d, 8) == High && Raw(d, 9) == Low;
        bool down = Raw(d, 8) == Low && Raw(d, 9) == High;
        if (up && position <= kHighest) {
            SetWord(d, kLimit, 1);
        } else if (up) {
            position -= kStep;
            moved = true;
        } else if (down && position < kLowest) {
            position += kStep;
            moved = true;
        } else if (down) {
            SetWord(d, kLimit, -1);
        }
        if (moved && atFloor(position)) SetWord(d, kPause, kFloorPause);
    }
    SetWord(d, kCarPosition, position);
    if (moved || Raw(d, 10) != PinValue(NodeRing.PrevOldState, d, 10))
        DrawDeviceTail(d, kElevatorSkip, dmNormal);
    OutLevel(d, 5, position == kTopFloor);
    OutLevel(d, 6, position == kMiddleFloor);
    OutLevel(d, 7, position == kGroundFloor);
}
