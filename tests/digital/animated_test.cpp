// Animated and contact devices: the relay's delayed contact, the window's
// travel, the rocket and the car as placing leaves them, the stepper's
// rotor positions and the elevator's floors.
#include "rig.h"

#include "digital/logic.h"
#include "digital/simctl.h"
#include "model/shared.h"
#include "schematic/place.h"

#include <vector>

namespace {

using Animated = DigitalTest;

// Ticks until the given tick since the reset (SimCount) has run.
void TickUntil(int count)
{
    while (Session.SimCount < count)
        TestInputs.Tick();
}

TEST_F(Animated, RelaySwitchesItsDelayAfterTheCoil)
{
    ObjListNode *source = AddDevice(5, 1);
    ObjListNode *relay = AddDevice(176, 5, 2); // user delay 3
    ObjListNode *observer = AddDevice(58, 2);
    relay->pins[10] = 1; // at rest, as placed
    Join(source, 1, relay, 1);
    Join(relay, 3, observer, 1);
    Reset();
    TestInputs.Set(relay, 4, L);
    TestInputs.Set(relay, 5, L);
    TickUntil(9);
    EXPECT_NE(relay->pins[1], relay->pins[3]);
    TestInputs.Set(relay, 4, H);
    TickUntil(12);
    EXPECT_EQ(relay->pins[10], 1);
    EXPECT_NE(relay->pins[1], relay->pins[3]);
    TickUntil(13);
    EXPECT_EQ(relay->pins[10], 0);
    EXPECT_EQ(relay->pins[1], relay->pins[3]) << "common joined to the working contact";
}

TEST_F(Animated, WindowTravelsToItsEndInSevenTicks)
{
    ObjListNode *source = AddDevice(5, 1);
    ObjListNode *window = AddDevice(179, 4);
    ObjListNode *observer = AddDevice(58, 2);
    window->pins[11] = 1; // resting at 0, as placed
    Join(source, 1, window, 1);
    Join(window, 2, observer, 1);
    Reset();
    TestInputs.Set(window, 4, L);
    TickUntil(9);
    TestInputs.Set(window, 4, H);
    std::vector<int> places;
    for (int tick = 10; tick <= 18; tick++) {
        TickUntil(tick);
        places.push_back(window->pins[12]);
        if (tick == 16) {
            EXPECT_NE(window->pins[1], window->pins[2]);
        }
    }
    EXPECT_EQ(places, (std::vector<int>{0, -4, -8, -12, -16, -20, -24, -28, -28}));
    EXPECT_EQ(window->pins[10], 1);
    EXPECT_EQ(window->pins[11], -1);
    EXPECT_EQ(window->pins[1], window->pins[2]) << "common joined to pin 2 on arrival";
    TestInputs.Set(window, 4, L);
    TickUntil(26);
    EXPECT_EQ(window->pins[12], 0);
    EXPECT_EQ(window->pins[11], 1);
}

TEST_F(Animated, StepperTurnsOnlyToANeighbour)
{
    Chip motor(185, 6);
    // Coil digits (first, middle, last) of the classes.
    const NodeState X[3] = {L, H, H}, Y[3] = {L, L, H}, Z[3] = {L, L, L}, Zu[3] = {U, H, U};
    auto coils = [&](const NodeState *a, const NodeState *b) {
        for (int i = 0; i < 3; i++) {
            motor.in.Set(motor.d, 1 + i, a[i]);
            motor.in.Set(motor.d, 4 + i, b[i]);
        }
        motor.Tick();
        return motor.d->pins[16];
    };
    EXPECT_EQ(coils(X, X), 0);
    EXPECT_EQ(coils(X, Z), 45);
    EXPECT_EQ(coils(X, Y), 90);
    EXPECT_EQ(coils(X, X), 0);
    EXPECT_EQ(coils(Y, Y), 0) << "a jump of four positions is ignored";
    motor.d->pins[16] = 270;
    EXPECT_EQ(coils(Zu, X), 315);
    motor.d->pins[16] = 1000; // from a damaged file: taken as 0
    EXPECT_EQ(coils(X, Z), 45);
}

TEST(StepperPositions, EachCodeHoldsTheRotorInAtMostOnePlace)
{
    bool (*const tests[8])(int) = {Is0Degree,   Is45Degree,  Is90Degree,  Is135Degree,
                                   Is180Degree, Is225Degree, Is270Degree, Is315Degree};
    // Classes X and Y hold 4 codes each, class Z 10: (X,X) has 16 codes,
    // (X,Z) 40, and so on round the circle.
    const int expected[8] = {16, 40, 16, 40, 16, 40, 16, 40};
    int count[8] = {};
    for (int code = 0; code < 729; code++) {
        int places = 0;
        for (int a = 0; a < 8; a++)
            if (tests[a](code)) count[a]++, places++;
        EXPECT_LE(places, 1) << code;
    }
    for (int a = 0; a < 8; a++)
        EXPECT_EQ(count[a], expected[a]) << a * 45;
    EXPECT_TRUE(Is0Degree(4 * 27 + 4)); // 011 011
    EXPECT_FALSE(Is0Degree(-1));
    EXPECT_FALSE(Is0Degree(729));
}

TEST_F(Animated, ElevatorStopsAtEachFloor)
{
    Chip lift(186, 10);
    lift.Set({{8, H}, {9, L}, {10, L}});
    Reset();
    EXPECT_EQ(lift.d->pins[20], 15);
    lift.Tick(15); // the start pause
    EXPECT_EQ(lift.d->pins[14], 0);
    EXPECT_EQ(lift.Q(7), H);
    lift.Tick(1);
    EXPECT_EQ(lift.d->pins[14], -5);
    lift.Tick(20);
    EXPECT_EQ(lift.d->pins[14], -105);
    EXPECT_EQ(lift.Q(6), H);
    EXPECT_EQ(lift.Q(7), L);
    lift.Tick(15);
    EXPECT_EQ(lift.d->pins[14], -105) << "15 ticks at the middle floor";
    lift.Tick(1);
    EXPECT_EQ(lift.d->pins[14], -110);
    EXPECT_EQ(lift.Q(6), L);
    lift.Tick(40);
    EXPECT_EQ(lift.d->pins[14], -220) << "past the top floor's pause to the limit";
    lift.Tick(1);
    EXPECT_EQ(lift.d->pins[21], 1);
}

/* ---------------------------------------------------------------------------
 * Placed from the library
 * ------------------------------------------------------------------------- */

class Vehicles : public SheetSimTest {
protected:
    // A device placed as placing does, its first pin driven by a switch and
    // its second on ground.
    ObjListNode *Placed(const char *name, int x, int y)
    {
        ObjListNode *d = AddToObjList(Lib(name), x, y);
        go = Put("Logic Switch", x - 100, y);
        Wire(go, 1, d, 1, {{x - 60, y}, {x - 60, PinTip(d, 1).y}});
        if (d->type == 180) Wire(Put("Ground~", x - 40, PinTip(d, 2).y + 20), 1, d, 2);
        return d;
    }
    static void Ticks(int n)
    {
        for (int i = 0; i < n; i++)
            simCircuit();
    }
    ObjListNode *go = nullptr;
};

TEST_F(Vehicles, PlacedRocketFliesToItsTravelLimit)
{
    ObjListNode *rocket = Placed("Rocket", 400, 500);
    ASSERT_EQ(rocket->pins[20], -1000);
    RunClick();
    Ticks(3);
    EXPECT_EQ(rocket->pins[12], 0) << "idle on the pad";
    go->pins[10] = 1;
    Ticks(1);
    EXPECT_EQ(rocket->pins[12], -2);
    Ticks(30);
    EXPECT_EQ(rocket->pins[12], -31 * 32);
    EXPECT_EQ(rocket->pins[10], 1);
    Ticks(1); // 32 x 33 = 1056 passes the limit
    EXPECT_EQ(rocket->pins[12], -1056);
    EXPECT_EQ(rocket->pins[10], 0);
    Ticks(5);
    EXPECT_EQ(rocket->pins[12], -1056) << "the flight is over";
    InitializeSimulation();
    EXPECT_EQ(rocket->pins[12], 0) << "back on the pad";

    rocket->pins[20] = -100; // a travel distance of 100
    Ticks(10);
    EXPECT_EQ(rocket->pins[12], -110);
    EXPECT_EQ(rocket->pins[10], 0);
}

TEST_F(Vehicles, PlacedCarRacesToItsFinish)
{
    ObjListNode *car = Placed("Car", 200, 400);
    ASSERT_EQ(car->pins[20], 500);
    RunClick();
    car->pins[14] = 2; // the reset's random acceleration, fixed
    go->pins[10] = 1;
    Ticks(1); // Tick 0: started
    EXPECT_EQ(car->pins[10], 1);
    EXPECT_EQ(car->pins[12], 0);
    Ticks(1); // Tick 1: the first move
    EXPECT_EQ(car->pins[12], 2);
    Ticks(10);
    EXPECT_EQ(car->pins[12], 6);
    EXPECT_EQ(car->pins[11], 4);
    Ticks(300);
    EXPECT_EQ(car->pins[10], 0);
    EXPECT_EQ(car->pins[12], 550);
    EXPECT_EQ(Seen(car, 2), H);

    car->pins[20] = 100; // the finish output follows the finish distance
    InitializeSimulation();
    car->pins[14] = 4;
    Ticks(150);
    EXPECT_EQ(car->pins[12], 150);
    EXPECT_EQ(Seen(car, 2), H);
}

} // namespace
