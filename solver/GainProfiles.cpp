#include "solver/GainProfiles.h"

namespace {

// The implants of the program's gain-layer choices (shallow, deep, epitaxial and the low-diffusion
// deep profiles), as the window lists them.
constexpr GainProfile kProfiles[] = {
    {0, 0, 0, "Sensor without Gain layer has been selected"},
    {1, 2.5, 0, "Shallow gain profile has been selected"},
    {0, 0.5, 0.5, "Deep gain profile has been selected"},
    {0, 3, 0, "Epi - 3 micron has been selected"},
    {0, 0.35, 0.6, "Low diffusion deep gain profile has been selected"},
    {0, 0.6, 1.3, "Very deep gain LD profile has been selected"},
    {0, 0.4, 1.9, "Very Very deep LD gain profile has been selected"},
    {0, 0.4, 1.1, "Very deep LD gain profile has been selected"},
    {0, 0.4, 1.4, "Xolt Very deep LD gain profile has been selected"},
};

}  // namespace

const GainProfile* GainProfileOf(int shape) {
  if (shape < 0 || shape >= static_cast<int>(sizeof kProfiles / sizeof kProfiles[0])) return nullptr;
  return &kProfiles[shape];
}
