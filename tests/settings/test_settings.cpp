// The settings store: the accessors that change what they store or return.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "settings/Console.h"
#include "settings/Settings.h"

namespace {

// Sets values in a Settings object, through its setters or directly in Live(), and checks what the
// getters return, since many values are rounded, shifted, scaled or gated on the way. Further
// tests cover what a copy shares with its original and how the console's number format persists.
// Tests that read console text install their own stream and put the previous one back before
// comparing.
TEST(Settings, NStripsIsTruncatedAndMadeOdd) {
  // The entry is cut toward zero first, then an even result goes up by one: 2.9 becomes 2 and then
  // 3, and -2 becomes -1.
  const struct { double entry, expected; } cases[] = {{4, 5}, {3, 3}, {0, 1}, {-2, -1}, {2.9, 3}, {1e30, 1e9 + 1}};
  Settings s;
  for (const auto& c : cases) {
    s.Live().stripNumb = c.entry;
    EXPECT_EQ(s.GetNStrips(), c.expected) << c.entry;
  }
}

TEST(Settings, StepsCarryTheirOffsets) {
  Settings s;
  // The offsets are 0.01 for y and 0.05 for x. Passing a getter's result back to its setter would
  // therefore shift the step again.
  s.SetStepy(0.1);
  EXPECT_DOUBLE_EQ(s.GetStepy(), 0.11);
  s.SetStepy(0.011);
  EXPECT_DOUBLE_EQ(s.GetStepy(), 0.021);
  s.SetStepx(1);
  EXPECT_DOUBLE_EQ(s.GetStepx(), 1.05);
}

TEST(Settings, MostProbablePairsPerMicron) {
  // The angle lengthens the path, 300 um at 45 degrees being about 424 um. Outside the limits the
  // result is a fixed 75, so it jumps from 50 to 75 just below 7.39 um.
  const struct { double thickness, angle; int expected; } cases[] = {
      {300, 0, 77}, {200, 0, 74}, {100, 0, 69}, {50, 0, 64}, {20, 0, 57}, {300, 45, 80},
      {7.39, 0, 50},  // exactly at the lower limit is kept
      {7.38, 0, 75},  {5806, 0, 99}, {5807, 0, 75},
      {0, 0, 75},     // ln 0
      {200, 120, 75}, // a path of negative length
  };
  Settings s;
  for (const auto& c : cases) {
    s.Live().detectHeight = c.thickness;
    s.Live().angle = c.angle;
    EXPECT_EQ(s.GetMPV(), c.expected) << c.thickness << " um at " << c.angle << " deg";
  }
}

TEST(Settings, FluenceIsZeroUnlessARadiationOptionIsOn) {
  bool Settings::*options[] = {&Settings::initialDopRemoval, &Settings::acceptorCreation,
                               &Settings::gainQuenching, &Settings::cceOn, &Settings::lnAcceptorCreation};
  Settings none;
  none.SetFluence(10);
  EXPECT_EQ(none.GetFluence(), 0);
  for (auto option : options) {
    // A fresh object for each option proves that any one of them is enough by itself.
    Settings s;
    s.*option = true;
    s.SetFluence(10);
    EXPECT_DOUBLE_EQ(s.GetFluence(), (10 + 1e-6) * 1e14);
    s.SetFluence(0);
    // The added 1e-6 times 1e14 leaves 1e8, so with an option on the fluence is not zero even for
    // an entry of 0.
    EXPECT_DOUBLE_EQ(s.GetFluence(), 1e8);
  }
}

TEST(Settings, ConvertingSetters) {
  Settings s;
  s.SetQuenchCoef(1);
  EXPECT_DOUBLE_EQ(s.GetQuenchCoef(), 2e-11);
  s.SetBetaElectrons(4.9);
  s.SetBetaHoles(6.2);
  EXPECT_EQ(s.GetBetaElectrons(), 0);
  EXPECT_EQ(s.GetBetaHoles(), 0);
  s.cceOn = true;
  s.SetBetaElectrons(4.9);
  s.SetBetaHoles(6.2);
  EXPECT_EQ(s.GetBetaElectrons(), 4.9);
  EXPECT_EQ(s.GetBetaHoles(), 6.2);
  s.SetGainDepth(0);
  EXPECT_DOUBLE_EQ(s.GetGainDepth(), 0.3);
  s.SetSampling(1);
  EXPECT_DOUBLE_EQ(s.GetSampling(), 1e-12);
  s.SetYGain(1.3);
  // This is 1.3 rounded to a float, compared exactly.
  EXPECT_EQ(s.GetYGain(), 1.2999999523162842);
  s.SetJitter(-0.02);
  EXPECT_EQ(s.GetJitter(), 0.02);
}

TEST(Settings, VBiasSubtractsTheGainRegionAndWarnsWhenNegative) {
  const struct { double bias, region, expected; bool warns; } cases[] = {
      {200, 30, 170, false}, {200, 250, -50, true}, {200, 200, 0, false}};
  for (const auto& c : cases) {
    Settings s;
    // Must come before SetVBias, which subtracts this value and gives the warning during the call.
    s.SetGainRegionVdepletion(c.region);
    std::ostringstream out;
    auto* previous = vq::CaptureConsole(&out);
    s.SetVBias(c.bias);
    vq::CaptureConsole(previous);
    EXPECT_EQ(s.GetVBias(), c.expected);
    EXPECT_EQ(out.str(), c.warns ? "Warning: underdepleted sensor\n" : "");
  }
}

TEST(Settings, ResultsAreZeroBeforeAnyRun) {
  Settings s;
  const double results[] = {s.GetJitter(), s.GetCSATVth(), s.GetCSAFTVth(), s.GetBBTVth(),
                            s.GetBBFTVth(), s.GetBField(), s.GetT()};
  for (double r : results) EXPECT_EQ(r, 0);
  EXPECT_FALSE(s.Getstopped());
}

TEST(Settings, ARunCopySharesStopFlagAndLiveValuesOnly) {
  Settings gui;
  gui.Live().tRise = 0.4;
  gui.SetStepx(1);
  // The copy keeps its own step of 1.05 but sees the later rise time and the stop request.
  Settings run = gui;
  gui.SetStepx(2);
  gui.Live().tRise = 0.7;
  gui.Setstopped(true);
  EXPECT_DOUBLE_EQ(run.GetStepx(), 1.05);
  EXPECT_EQ(run.GetTRise(), 0.7);
  EXPECT_TRUE(run.Getstopped());
}

TEST(Console, PrecisionIsSticky) {
  std::ostringstream out;
  auto* previous = vq::CaptureConsole(&out);
  vq::ResetConsolePrecision();
  vq::Line() << 3.14159265;
  vq::Line() << std::setprecision(3) << 3.14159265;
  vq::Line() << 2.71828;
  // A line that was being assembled (on another thread) while a precision was set keeps it set.
  {
    // Formatted with precision 3, this line comes out after the 1.2, when the block ends. Its end
    // does not bring the 3 back, so the next number prints as 9.9.
    vq::Line started;
    started << 1.23456789;
    vq::Line() << std::setprecision(2) << 1.23456789;
  }
  vq::Line() << 9.87654;
  // The precision outlives each Line, so it is reset for whatever prints next.
  vq::ResetConsolePrecision();
  vq::CaptureConsole(previous);
  EXPECT_EQ(out.str(), "3.14159\n3.14\n2.72\n1.2\n1.23\n9.9\n");
}

}  // namespace
