#pragma once
// Shared helpers of the solver tests: a display that records what a calculation shows, console
// capture, and grids of chosen steps built without the sizing rule.

#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "settings/Console.h"
#include "support/ConsoleCapture.h"
#include "settings/Display.h"
#include "settings/Settings.h"
#include "solver/Potentials.h"

class RecordingDisplay : public vq::Display {
 public:
  void ShowStatus(const std::string& text, std::uint32_t rgb) override {
    std::lock_guard<std::mutex> lock(mutex_);
    statuses.emplace_back(text, rgb);
    if (onStatus) onStatus(text);
  }
  void ShowCharges(const std::string (&)[9]) override {}
  void ShowAngles(const std::string&, const std::string&) override {}
  void ShowLifetimes(const std::string&, const std::string&) override {}
  void CanvasChanged(const std::string&) override {}

  std::vector<std::pair<std::string, std::uint32_t>> statuses;
  std::function<void(const std::string&)> onStatus;

 private:
  std::mutex mutex_;
};

using vqtest::ConsoleCapture;

// Direct access to a grid's members, for grids of chosen steps that the sizing rule would not give.
struct PotentialsAccess {
  // columns x rows nodes at steps binx, biny (um); `strips` strips of P columns, W columns wide.
  static Potentials Make(int columns, int rows, double binx, double biny, int strips, int P, int W) {
    Potentials g(rows, columns);
    g.binx = binx;
    g.biny = biny;
    g.nstrips = strips;
    g.pitch = P;
    g.width = W;
    g.levels = 0;
    g.dopyx.assign(static_cast<std::size_t>(rows) * columns, 0.0);
    return g;
  }
  // The thickness [um] the grid stands for (otherwise its rows times their height).
  static void SetThickness(Potentials& g, double t) { g.thicknessUm = t; }
  static void SetDopyx(Potentials& g, int row, int column, double v) {
    g.dopyx[static_cast<std::size_t>(row) * g.finestXmax + column] = v;
  }
};

// The settings of a plain silicon sensor of the given thickness: p bulk, n strips, top read-out.
inline Settings PlainSensor(double thickness, double bias, double vdepl) {
  Settings s;
  s.Live().detectHeight = thickness;
  s.Live().temperature = 300;
  s.SetBiasEntry(bias);
  s.SetVDepl(vdepl);
  s.SetVBias(bias);
  s.dopingBulk = kPType;
  s.dopingStrip = kNType;
  s.readOut = true;
  return s;
}
