/*
 * Computes each mobility once per call, so the primary electrons share one Lorentz angle and the
 * primary holes another.
 */
#include "signal/Carriers.h"

#include <algorithm>
#include <cmath>

#include "material/Material.h"
#include "signal/Mobility.h"
#include "solver/Potentials.h"

void SetLorentz(const Potentials& grid, std::span<Carriers> carriers, double B, double T, int det, double fluence) {
  const double me = material::kHallFactorElectrons * Mu_e(T, det, fluence);
  const double mh = material::kHallFactorHoles * Mu_h(T, det, fluence);
  // A negative pair count becomes 0, and the halved span keeps slot n + i in bounds.
  const std::size_t n = std::min<std::size_t>(std::max(grid.Getmipcharge(), 0), carriers.size() / 2);
  for (std::size_t i = 0; i < n; ++i) {
    carriers[i].Setetheta(std::atan(-me * B));
    carriers[i].Seththeta(0);
    carriers[n + i].Setetheta(0);
    carriers[n + i].Seththeta(std::atan(mh * B));
  }
}
