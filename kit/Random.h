#pragma once
// The random-number generator of one run: a Mersenne twister (GSL's gsl_rng_mt19937) with the
// distributions the simulation draws from. A run makes one, seeded once from ClockSeed() (the
// caller prints "Random seed: N"), and every draw of the run comes from it, event after event, so a
// run is reproducible from its seed and no two events share draws.
//
// Not thread-safe: one generator belongs to one thread. It can be moved but not copied, so a run's
// stream cannot be duplicated by accident (two copies would repeat each other's draws). A
// generator that was moved from may only be assigned to or destroyed.

#include <gsl/gsl_rng.h>

#include <cstdint>
#include <optional>

namespace kit {

class Hist1F;

// Landau's density phi(lambda) (gsl_ran_landau_pdf) peaks at lambda = -kLandauModeOffset: the most
// probable value of a Landau of location m and width s is m - 0.22278 s.
inline constexpr double kLandauModeOffset = 0.22278298;

class Random {
 public:
  // The twister takes 32 bits of seed; seed 0 gives the same stream as 4357 (GSL's default seed).
  explicit Random(std::uint32_t seed);
  ~Random();
  Random(Random&& other) noexcept;
  Random& operator=(Random&& other) noexcept;
  Random(const Random&) = delete;
  Random& operator=(const Random&) = delete;

  // A seed from the high-resolution clock, never 0.
  static std::uint32_t ClockSeed();

  std::uint32_t GetSeed() const { return seed_; }

  // Uniform in (0, 1): never 0, so it is safe under a logarithm or as a divisor.
  double Rndm();
  // Uniform in (a, b) for a < b.
  double Uniform(double a, double b);
  double Uniform(double b) { return Uniform(0.0, b); }
  // Normal with the given mean and standard deviation.
  double Gaus(double mean = 0.0, double sigma = 1.0);
  // Landau's distribution with location mpv and width sigma: mpv + sigma * gsl_ran_landau. The
  // location is not the mode; the mode lies 0.22278 * sigma below it.
  double Landau(double mpv = 0.0, double sigma = 1.0);
  // Landau's distribution whose most probable value is mode: location mode + 0.22278 sigma.
  double LandauAtMode(double mode, double sigma);
  // Poisson with the given mean; a mean that is not positive (or not finite) gives 0.
  unsigned int Poisson(double mean);
  // Exponential with mean tau.
  double Exp(double tau);
  // Uniform integer in [0, n - 1]; n = 0 gives 0.
  std::uint32_t Integer(std::uint32_t n);

  // A value distributed as the contents of h (bins 1..n, linear inside a bin). A histogram with
  // nothing positive to draw from gives no value.
  std::optional<double> Sample(const Hist1F& h);

 private:
  gsl_rng* rng_ = nullptr;
  std::uint32_t seed_ = 0;
};

}  // namespace kit
