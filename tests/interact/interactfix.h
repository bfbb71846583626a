// Fixtures of the interaction tests: the circuit window in a frame whose
// commands are recorded, hooks that record what the editing asks of the
// layers above, and real mouse input posted in view coordinates.
#pragma once

#include "../schematic/sheetfix.h"

#include <string>
#include <utility>
#include <vector>

class InteractTest : public SheetTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Input posted to the window layer at view points of the circuit window.
    POINT Screen(int x, int y);
    void MoveTo(int x, int y);
    void Down();
    void Up();
    void ClickAt(int x, int y);
    void DoubleClickAt(int x, int y);
    void Key(int vk);
    void Later(int ms);
    // Dispatches everything posted.
    void Run();
    // The library menus built; the command id of a device's item.
    int MenuId(const char *libName);
    // Chooses a library menu item as the frame's dispatch does.
    void ChooseDevice(const char *libName);
};

// A wire's vertices in order.
using Points = std::vector<std::pair<int, int>>;
Points Vertices(const WireListNode *w);

// What the editing asked of the layers above during a test.
struct Recorded {
    std::vector<int> commands; // WM_COMMAND ids sent to the frame
    std::vector<int> dialogs;  // SheetDialog kinds run
    int dialogResult = 1;      // what each dialog answers
    bool cancelBusDialogs = false;
    int openDims = 0;
    int stops = 0; // SetSimVarsToStopped
    int restores = 0, adjusts = 0, toggles = 0;
    ObjListNode *held = nullptr; // the push button held while running
    bool running = false;
    int scopeRecords = 0; // the scope list's length
    int scopeRoom = 1000; // scope records that can still be allocated
    int calloc = -1;      // allocations that succeed before one fails; -1 all
};
extern Recorded rec;

// The message box texts shown since the last call.
std::vector<std::string> TakeMessageBoxes();
