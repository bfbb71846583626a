// Device names the circuit's analyses brought from another circuit: names
// no device of this circuit has held, which the numbering keeps free for none.
#pragma once

#include <string>
#include <vector>

// File > New keeps the analyses of the circuit before: the device names they
// hold are foreign to the new circuit. Forgotten when a circuit file's
// analyses take their place, and with the model's state.
void SetForeignNames(std::vector<std::string> names);
// Whether a name (any case) is a foreign one.
bool IsForeignName(const char *name);
// A device of the circuit holds this name (any case): it is foreign no more.
void NoteNameHeld(const char *name);
// Whether any name is foreign.
bool AnyForeignName();
