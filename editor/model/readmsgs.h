// The messages a model routine meets and returns, in order, for the layer
// above to show: the file readers show no box themselves.
#pragma once

#include <string>
#include <vector>

// A message a model routine met and returns for the layer above to show, in
// a warning box with the caption (none when null).
struct ModelMessage {
    std::string text;
    const char *caption = nullptr;
    // A device of the file the library does not hold: said only of a file
    // read whole, as a file not understood reads names out of other records.
    bool missingDevice = false;
    std::string device; // the missing device's library name
};
using ReadMessages = std::vector<ModelMessage>;
