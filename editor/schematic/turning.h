// Rotate and mirror commands: the selected devices turned by a quarter turn
// or flipped, their wires cut loose first.
#pragma once

// Turns the selected devices a quarter turn (picture symbols stay).
void Rotate90();
// Flips the selected devices.
void MirrorDevice();
