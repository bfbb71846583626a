// State words of a placed device: the one place that names the words of a
// device's pins array that the code reads by index beyond its pin nodes.
#pragma once

/* ---------------------------------------------------------------------------
 * Device state words
 *
 * Word 0 of a placed device and the words after its pin nodes hold its
 * settings and its simulation state; the circuit file keeps them as they are.
 * ------------------------------------------------------------------------- */

enum : int {
    // A device drawn in a colour of its own (LEDs, displays, sounders,
    // animated objects): its colour code, set when it is placed or drawn.
    pwColour = 0,

    // The pulser: its settings (the pulser dialog) and its run.
    pwPulserInverted = 6, // non-zero: it starts high, its first phase high
    pwPulserLow = 7,      // ticks of the first phase (low unless inverted)
    pwPulserHigh = 8,     // ticks of the second phase
    pwPulserCount = 9,    // ticks left of the phase; -1 a one-shot at rest
    pwPulserPhase = 10,   // the phase running: pwPulserLow or pwPulserHigh
    pwPulserTrigger = 11, // 1: a one-shot, one pulse per clock at pins 1 and 2

    // The contact of a logic switch, a switch, a push button, a relay, the
    // window device or a rotary switch: its position.
    pwContact = 10,
    // The relay: ticks until its contact moves, and where it moves to.
    pwRelayCount = 11,
    pwRelayTarget = 12,

    // The keyboard: a key waits (1) and its character.
    pwKeyWaiting = 10,
    pwKeyChar = 11,
    // The hex keypad: the digit's value (0..15) and its character.
    pwKeypadValue = 10,
    pwKeypadChar = 11,

    // What the displays show, kept so that a repaint of the sheet shows it
    // too. The LEDs and the opto-isolator: 1 while lit.
    pwLit = 11,
    // The hex display: segments a to g, 1 while lit, and the value shown.
    pwSegmentA = 11,
    pwSegmentG = 17,
    pwShownValue = 18,
    // The traffic light's three lamps and the bar and seven-segment
    // displays' copies of their nine inputs, as node states.
    pwLampFirst = 10,
    pwLampLast = 12,
    pwInputCopyFirst = 10,
    pwInputCopyLast = 18,
};
