/*
 * Owns one GSL generator and draws every distribution from it, so each call advances the same
 * stream and the order of calls decides the values.
 */
#include "kit/Random.h"

#include <gsl/gsl_randist.h>
#include <gsl/gsl_rng.h>

#include <chrono>
#include <cmath>
#include <new>
#include <stdexcept>
#include <utility>

#include "kit/Hist.h"

namespace kit {

Random::Random(std::uint32_t seed) : rng_(gsl_rng_alloc(gsl_rng_mt19937)), seed_(seed) {
  if (!rng_) throw std::bad_alloc();
  gsl_rng_set(rng_, seed);
}

Random::~Random() {
  if (rng_) gsl_rng_free(rng_);
}

Random::Random(Random&& other) noexcept
    : rng_(std::exchange(other.rng_, nullptr)), seed_(other.seed_) {}

Random& Random::operator=(Random&& other) noexcept {
  // Without this test a self-assignment would free the generator and then keep the dangling
  // pointer.
  if (this != &other) {
    if (rng_) gsl_rng_free(rng_);
    rng_ = std::exchange(other.rng_, nullptr);
    seed_ = other.seed_;
  }
  return *this;
}

std::uint32_t Random::ClockSeed() {
  const auto ticks = static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  // Fold the fast-changing low bits with the high ones so that runs started within the same
  // second (or the same 2^32 ns) still get different seeds.
  const std::uint32_t seed = static_cast<std::uint32_t>(ticks ^ (ticks >> 32));
  return seed == 0 ? 1 : seed;
}

double Random::Rndm() { return gsl_rng_uniform_pos(rng_); }

double Random::Uniform(double a, double b) { return a + (b - a) * Rndm(); }

double Random::Gaus(double mean, double sigma) {
  return mean + sigma * gsl_ran_gaussian(rng_, 1.0);
}

double Random::Landau(double mpv, double sigma) { return mpv + sigma * gsl_ran_landau(rng_); }

// For mode 10 and sigma 2 the location passed on is about 10.4456.
double Random::LandauAtMode(double mode, double sigma) { return Landau(mode + kLandauModeOffset * sigma, sigma); }

unsigned int Random::Poisson(double mean) {
  // Written as a negated comparison so that NaN is caught as well.
  if (!(mean > 0.0) || !std::isfinite(mean)) return 0;
  return gsl_ran_poisson(rng_, mean);
}

double Random::Exp(double tau) { return gsl_ran_exponential(rng_, tau); }

std::uint32_t Random::Integer(std::uint32_t n) {
  // GSL treats a range of 0 as an error, so it is answered here without a draw.
  if (n == 0) return 0;
  return static_cast<std::uint32_t>(gsl_rng_uniform_int(rng_, n));
}

std::optional<double> Random::Sample(const Hist1F& h) {
  // The number is drawn before the histogram is examined, so the stream advances even when no
  // value is returned.
  const double u = gsl_rng_uniform(rng_);
  try {
    return h.GetRandom(u);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

}  // namespace kit
