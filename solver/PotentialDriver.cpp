#include "solver/PotentialDriver.h"

#include "settings/Console.h"
#include "settings/Display.h"
#include "settings/Settings.h"

std::string SetupRefusal(const Settings& s, int thickness, int strips, double pitch, double width, double bias) {
  if (bias == 0) return "the bias is 0 V";
  return SizeGrid(thickness, strips, pitch, width, s.GetStepx(), s.GetStepy()).refusal;
}

std::string SetupRefusalText(const std::string& cause) { return "Sensor not set up: " + cause; }

SolveStatus SolvePotentials(Settings& s, Potentials& grid, int thickness, int strips, double pitch, double width) {
  const std::string cause = SetupRefusal(s, thickness, strips, pitch, width, s.GetBiasEntry());
  if (!cause.empty() ||
      grid.SetPitchWidthXY(thickness, strips, pitch, width, s.GetStepx(), s.GetStepy()) != 0) {
    const std::string text = SetupRefusalText(cause.empty() ? "the grid could not be allocated" : cause);
    vq::Line() << text;
    s.Show().ShowStatus(text, statuscolor::kRed);
    return SolveStatus::kFailed;
  }
  vq::Line() << "VBias = " << s.GetVBias() << " VDepl = " << s.GetVDepl();
  grid.SetV(s.GetVBias(), s.GetVDepl());
  grid.SetDoping(s.CallGetDopingStrip(), s.CallGetDopingBulk());
  grid.SetBoundaryConditions(s.CallGetReadOut());
  return grid.Multigrid(s, s.CallGetReadOut());
}
