/*
 * Derives the odd strip count and pairs per micron from live values, and bias and fluence from
 * members that must be set beforehand.
 */
#include "settings/Settings.h"

#include <cmath>

#include "material/Material.h"
#include "settings/Console.h"

Settings::Settings()
    : live_(std::make_shared<LiveValues>()),
      stopped_(std::make_shared<std::atomic<bool>>(false)),
      display_(std::make_shared<vq::NullDisplay>()) {}

double Settings::GetNStrips() const {
  const double raw = live_->stripNumb.load(std::memory_order_relaxed);
  // Truncation toward zero, kept inside the int range.
  const double clamped = std::isfinite(raw) ? std::fmax(-1e9, std::fmin(1e9, raw)) : 0.0;
  int n = static_cast<int>(clamped);
  // Makes the count odd: 4.9 truncates to 4 and gives 5, 0 gives 1.
  if (n % 2 == 0) n = n + 1;
  return n;
}

int MostProbablePairsPerMicron(double thickness, double angleDegrees) {
  const double path = thickness / std::cos(angleDegrees * M_PI / 180.0);
  // The law is silicon's, and so is the pair energy, whatever the material.
  double m = 1000 / material::kSilicon.pairEnergyEv * material::ThinSiliconMostProbableLoss(path);
  // A NaN or out-of-range result becomes 75, not the nearer bound.
  if (!std::isfinite(m) || m < 50 || m > 100) m = 75;
  return static_cast<int>(m);
}

int Settings::GetMPV() const { return MostProbablePairsPerMicron(GetYMax(), GetAngle()); }

void Settings::SetVBias(double v) {
  vBias = v - gainRegionVdepletion;
  if (vBias < 0) vq::Line() << "Warning: underdepleted sensor";
}

void Settings::SetFluence(double v) {
  fluence = (v + 1e-6) * 1e14;
  // An entry of 0 gives 1e8 above; a fluence of exactly 0 needs all five flags off.
  if (!(initialDopRemoval || acceptorCreation || gainQuenching || cceOn || lnAcceptorCreation)) fluence = 0;
}
