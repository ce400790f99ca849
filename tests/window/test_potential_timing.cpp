// The wall time of a press of "Potentials" until "Done", the time the four views of the potential
// pages then take to rebuild, and the resident memory after each of three presses, for the start-up
// defaults, the 50 um gain sensor of the tests and the start-up defaults with a gain species
// (2049 x 10241 nodes). A measurement, not a check: runs only when VQ_MEASURE is set, and prints
// its figures.

#include <gtest/gtest.h>

#include <QLabel>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "PotentialFixture.h"
#include "kit/view/CanvasView.h"

namespace {

using windowtest::ResidentKilobytes;

class PotentialTiming : public windowtest::PotentialWindow {};

TEST_F(PotentialTiming, PressToDone) {
  if (!std::getenv("VQ_MEASURE")) GTEST_SKIP() << "VQ_MEASURE not set";
  const struct {
    const char* name;
    std::function<void(VQGUI&)> make;
  } cases[] = {
      {"start-up defaults", [](VQGUI&) {}},
      {"50 um gain sensor", windowtest::MakeGainSensor},
      {"defaults with a species",
       [](VQGUI& g) {
         windowtest::Pick(g.gainKindCombo, kMassey);
         windowtest::Pick(g.gainDopingCombo, kBoron);
         g.dopLevEntry->SetNumber(5);
       }},
  };
  for (const auto& c : cases) {
    if (&c != &cases[0]) SetUp();
    c.make(*gui);
    for (int run = 1; run <= 3; ++run) {
      const auto start = std::chrono::steady_clock::now();
      Press(gui->potentialsButton);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      ASSERT_EQ(gui->statusLabel->text().toStdString(), "Done");
      const auto drawn = std::chrono::steady_clock::now();
      for (kit::CanvasView* view :
           {gui->driftCanvasView, gui->driftPCanvasView, gui->weightCanvasView, gui->weightPCanvasView})
        view->Refresh();
      const double views = std::chrono::duration<double>(std::chrono::steady_clock::now() - drawn).count();
      std::printf("%-24s %5d x %-6d run %d: %6.3f s, views %6.3f s, VmRSS %8ld kB\n", c.name, gui->sensorGrid.GetXMAX(),
                  gui->sensorGrid.GetYMAX(), run, seconds, views, ResidentKilobytes());
    }
  }
}

}  // namespace
