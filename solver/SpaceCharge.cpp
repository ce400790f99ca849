// The space charge of the bulk: doping from the depletion voltage, acceptor creation and initial
// doping removal by irradiation, and the double-junction profile of heavily irradiated sensors.

#include <cmath>
#include <iomanip>

#include "material/Material.h"
#include "settings/Console.h"
#include "settings/Settings.h"
#include "solver/GainLayer.h"
#include "solver/Potentials.h"

namespace {
constexpr double kQ = material::kElementaryChargeCoulomb;
constexpr double kEps = material::kSolverPermittivityFPerM;

// Space charge over permittivity (V/m^2) created by irradiation. Linear law with the stable-damage
// introduction rate g_c = 0.02 cm^-1 (M. Moll, PhD thesis, Universitaet Hamburg, 1999), or above
// 5e15 neq/cm^2 the program's logarithmic saturation fit N = (0.507 ln(phi) - 17.3) 1e14 cm^-3.
double AcceptorCreation(double fluence, bool logarithmic) {
  if (logarithmic && fluence > 5e15) return -(0.507 * std::log(fluence) - 17.3) * 1e14 * 1e6 * kQ / kEps;
  return -0.02 * fluence * 1e6 * kQ / kEps;
}

// Extra space charge (m^-3) of row j of `rows` in a double-junction profile: the program's empirical
// profile, linear or a cube-root step, with N_eff value dj, acceptor-to-donor ratio r, and the
// slope b = s 60 / T^2 (V/m^2 per unit of dj).
double DoubleJunction(int type, int j, int rows, double dj, double r, double b) {
  const double h = 0.5;
  if (type == kDJLinear) {
    const double A = j < h * rows ? (10 / 2.1) * dj : 10 * r / 2.1 * dj;
    return A * b * (static_cast<double>(j) / rows - h) * kEps / kQ;
  }
  if (j < (h - 0.1) * rows) return (1 / 2.1) * dj * b * std::cbrt(j - h * rows) * kEps / kQ;
  if (j > (h - 0.1) * rows && j < (h + 0.1) * rows) return 0.0;
  return (1 / 2.1) * r * dj * b * std::cbrt(j - (h + 0.1) * rows) * kEps / kQ;
}

}  // namespace

void Potentials::SetDopingProfile(const Settings& s, int quiet) {
  const float T = static_cast<float>(GetThicknessUm());
  const double sign = bulkType == kPType ? -1.0 : 1.0;
  const float T2 = T * T;
  // Abrupt junction: V_fd = rho T^2 / (2 eps), so rho / eps = 2 V_fd / T^2.
  rhoOverEps = sign * 2 * vdepl / (T2 * 1e-12);
  const double b = sign * 60 / (T2 * 1e-12);
  vdeplEff = rhoOverEps * static_cast<double>(T) * static_cast<double>(T) * 1e-12 / 2;
  if (quiet == 0)
    vq::Line() << "Bulk doping = " << std::setprecision(2) << kEps * rhoOverEps / kQ * 1e-6
               << "[N/cm^3]; V depletion = " << vdeplEff << " [V]; ";

  const double fluence = s.GetFluence();
  double g = 0;
  if (s.GetAcceptorCreation()) g = AcceptorCreation(fluence, s.GetLnAcceptorCreation());
  if (s.GetInitialDopRemoval()) {
    double f = InitialDopingRem(s, kEps * rhoOverEps / kQ * 1e-6, fluence, 2);
    if (f < 1e-5) f = 0;
    rhoOverEps *= f;
  }
  if (s.GetInitialDopRemoval() || s.GetAcceptorCreation()) {
    vdeplEff = (rhoOverEps + g) * static_cast<double>(T) * static_cast<double>(T) * 1e-12 / 2;
    if (quiet == 0) {
      vq::Line() << "After irradiation: Bulk doping = " << std::setprecision(2) << (rhoOverEps + g) * kEps / kQ * 1e-6
                 << "[N/cm^3]; Bulk V depletion = " << vdeplEff << " [V]; ";
      if (vdeplEff != 0 && std::fabs(vdeplEff) > vbias)
        vq::Line() << "Fraction of depleted bulk: " << std::setprecision(2) << std::sqrt(std::fabs(vbias / vdeplEff));
    }
  }

  // A scratch grid has no space-charge array of its own yet.
  const std::size_t need = static_cast<std::size_t>(finestXmax) * static_cast<std::size_t>(finestYmax);
  if (dopyx.size() < need) dopyx.resize(need, 0.0);
  const bool dj = s.GetDJOn();
  const double bulk = (rhoOverEps + g) * kEps / kQ;
  for (int j = 0; j < ymax; ++j) {
    double v = bulk;
    if (dj) v += DoubleJunction(s.CallGetDJType(), j, ymax, s.GetDJValue(), s.GetDJehValue(), b);
    double* row = dopyx.data() + FinestIndex(j, 0);
    for (int i = 0; i < xmax; ++i) row[i] = v;
  }
}
