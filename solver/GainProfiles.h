#pragma once
// The profiles of the gain implant that the window offers (GainShape 0 to 8): the exponent of the
// doping profile, the implant's length and its depth below the junction, and the line printed when
// the profile is chosen.

struct GainProfile {
  double exponent;  // of the doping profile; 0 for a flat implant
  double lengthUm;
  double depthUm;   // below the junction
  const char* line;
};

// The profile of a GainShape code; nullptr outside 0 to 8.
const GainProfile* GainProfileOf(int shape);
