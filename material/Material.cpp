#include "material/Material.h"

#include <cmath>

namespace material {

const Material* MaterialOf(int det) {
  switch (det) {
    case 0:
      return &kSilicon;
    case 1:
      return &kDiamond;
    case 2:
      return &kSiliconCarbide;
    default:
      return nullptr;
  }
}

const Material* EnergyLossMaterialOf(int det) { return det == 2 ? &kSilicon : MaterialOf(det); }

// S. Meroli, D. Passeri, L. Servoli, JINST 6 (2011) P06013: most probable loss 0.027 ln(t/um) + 0.126
// keV/um and FWHM 0.31 (t/um)^-0.19 keV/um in thin silicon.
double ThinSiliconMostProbableLoss(double t) { return 0.027 * std::log(t) + 0.126; }
double ThinSiliconLossWidth(double t) { return 0.31 * std::pow(t, -0.19); }

}  // namespace material
