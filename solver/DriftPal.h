#pragma once
// The colour table of the potential maps.

namespace kit {
class Palette;
}

// 999 colours in a linear gradient through blue, cyan, green, yellow and red at 0, 0.25, 0.5, 0.75
// and 1; built once, immutable.
const kit::Palette& DriftPalette();
