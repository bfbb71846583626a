// The window layer as the circuit data model sees it: one include for the
// platform's declarations, so the model names the layer in one place only.
#pragma once

#include <windows.h>
