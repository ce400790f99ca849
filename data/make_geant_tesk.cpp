// Generates the energy-loss data file Geant_Tesk.h5: for silicon ("Silicon_Tesk", also used for
// silicon carbide) and diamond ("Diamond_Tesk"), the distribution of the energy [MeV] that a
// minimum-ionising particle deposits in a 1 um slice.
//
// Model: the thin-layer straggling of H. Bichsel, Rev. Mod. Phys. 60 (1988) 663, i.e. the energy
// loss in a thin slice as the convolution of single collisions whose number is Poisson distributed.
// A 1 um slice of silicon sees only about four collisions, so the distribution is built collision by
// collision (no Landau or Vavilov form holds at this thickness). The single-collision spectrum is
// reduced to two parts:
//   - soft collisions (plasmon and valence excitations): energies log-uniform in [10, 100] eV;
//   - close collisions: the Rutherford spectrum k/E^2 from 100 eV up to a top edge E_max.
// k is the effective Rutherford coefficient of silicon between 0.1 and 10 keV, 1.5 times the
// free-electron value 2 pi N_e r_e^2 m c^2 = 17.8 eV/um: the L- and K-shell excess of Bichsel's
// cross-section lies in that range. k and the soft-collision rate are chosen so that sums of slices
// reproduce the most probable loss of thin silicon, 0.027 ln(t/um) + 0.126 keV/um (S. Meroli,
// D. Passeri, L. Servoli, JINST 6 (2011) P06013), which for a compound Poisson loss with a k/E^2
// tail (Landau, J. Phys. USSR 8 (1944) 201) is k [ln(k t / E_c) + 0.200] + (soft loss per um).
// E_max = 100 keV limits the mean loss to 0.340 keV/um, below the Bethe mean at minimum ionisation,
// 0.3875 keV/um (Particle Data Group, passage of particles through matter).
// Diamond uses the same spectrum with the collision rates scaled by its electron density
// (rho Z/A = 3.52 x 0.4996 against 2.329 x 0.4985 for silicon) and a top edge chosen so that the
// mean loss gives the 36 pairs/um at 13.6 eV per pair of diamond MIP signals.
//
// The file holds one group per histogram with "edges" (float64, n + 1, MeV) and "contents"
// (float64, n) and attributes naming the material, the slice, the particle and the model. Bins are
// 3.6 eV wide up to 4 keV (one pair of silicon, so int(E / 3.6 eV) never straddles a bin) and widen
// by 1.5 % per bin above.
//
// Usage: make_geant_tesk OUTPUT.h5 [samples]. The generation is seeded, so the file is reproducible.

#include <gsl/gsl_randist.h>
#include <gsl/gsl_rng.h>

#include <H5Cpp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "material/Material.h"

namespace {

struct CollisionModel {
  std::string material;
  double softLow = 10.0;      // eV
  double closeLow = 100.0;    // eV: where the Rutherford part starts
  double closeK = 27.0;       // eV/um: coefficient of k / E^2
  double softRate = 3.92;     // soft collisions per um
  double topEdge = 100.0e3;   // eV: E_max
  double pairEnergy = material::kSilicon.pairEnergyEv;  // eV per pair, for the printed checks
};

double CloseRate(const CollisionModel& m) { return m.closeK * (1.0 / m.closeLow - 1.0 / m.topEdge); }

// Mean loss per um of the model, eV: the soft part's log-uniform mean times its rate, plus the
// Rutherford part's k ln(E_max / E_c).
double MeanLoss(const CollisionModel& m) {
  const double softMean = (m.closeLow - m.softLow) / std::log(m.closeLow / m.softLow);
  return m.softRate * softMean + m.closeK * std::log(m.topEdge / m.closeLow);
}

// One 1 um slice: Poisson numbers of soft and close collisions, each drawn from its spectrum.
double SliceLoss(const CollisionModel& m, gsl_rng* r) {
  double e = 0.0;
  const unsigned soft = gsl_ran_poisson(r, m.softRate);
  for (unsigned i = 0; i < soft; ++i) e += m.softLow * std::pow(m.closeLow / m.softLow, gsl_rng_uniform(r));
  const unsigned close = gsl_ran_poisson(r, CloseRate(m));
  const double a = 1.0 / m.closeLow, b = 1.0 / m.topEdge;
  for (unsigned i = 0; i < close; ++i) e += 1.0 / (a - gsl_rng_uniform(r) * (a - b));
  return e;
}

std::vector<double> BinEdgesEv(double top) {
  std::vector<double> edges;
  const double linearStep = material::kSilicon.pairEnergyEv, linearTop = 4000.0, growth = 1.015;
  for (int i = 0; i * linearStep < linearTop; ++i) edges.push_back(i * linearStep);
  double e = edges.back() + linearStep;
  while (e < top) {
    edges.push_back(e);
    e *= growth;
  }
  edges.push_back(top);
  return edges;
}

struct Table {
  std::vector<double> edgesEv;
  std::vector<double> contents;
  std::vector<double> cdf;  // normalised, n + 1
};

Table Build(const CollisionModel& m, long samples, gsl_rng* r) {
  Table t;
  t.edgesEv = BinEdgesEv(m.topEdge);
  t.contents.assign(t.edgesEv.size() - 1, 0.0);
  for (long s = 0; s < samples; ++s) {
    const double e = SliceLoss(m, r);
    // A slice above the top edge (several close collisions) is kept in the last bin.
    auto it = std::upper_bound(t.edgesEv.begin(), t.edgesEv.end(), e);
    std::size_t bin = static_cast<std::size_t>(it - t.edgesEv.begin());
    bin = bin == 0 ? 0 : std::min(bin - 1, t.contents.size() - 1);
    t.contents[bin] += 1.0;
  }
  t.cdf.assign(t.contents.size() + 1, 0.0);
  for (std::size_t i = 0; i < t.contents.size(); ++i) t.cdf[i + 1] = t.cdf[i] + t.contents[i];
  for (double& c : t.cdf) c /= t.cdf.back();
  return t;
}

// A draw from the histogram as the program samples it: bin by the cumulative, linear inside.
double Draw(const Table& t, double u) {
  auto it = std::upper_bound(t.cdf.begin(), t.cdf.end(), u);
  std::size_t k = static_cast<std::size_t>(it - t.cdf.begin());
  k = k == 0 ? 0 : std::min(k - 1, t.contents.size() - 1);
  const double lo = t.cdf[k], hi = t.cdf[k + 1];
  const double f = hi > lo ? (u - lo) / (hi - lo) : 0.0;
  return t.edgesEv[k] + f * (t.edgesEv[k + 1] - t.edgesEv[k]);
}

// Most probable value of sums of `slices` draws: the maximum of a Gaussian kernel density of the
// sums, with a kernel a fifth of the Rutherford width k t.
double MostProbableSum(const Table& t, const CollisionModel& m, int slices, int sums, gsl_rng* r) {
  std::vector<double> v(static_cast<std::size_t>(sums));
  for (double& s : v) {
    s = 0.0;
    for (int i = 0; i < slices; ++i) s += Draw(t, gsl_rng_uniform(r));
  }
  std::sort(v.begin(), v.end());
  const double h = m.closeK * slices / 5.0;
  const double lo = v[static_cast<std::size_t>(0.02 * sums)], hi = v[static_cast<std::size_t>(0.7 * sums)];
  double best = lo, bestDensity = -1.0;
  for (int g = 0; g <= 400; ++g) {
    const double x = lo + (hi - lo) * g / 400.0;
    auto first = std::lower_bound(v.begin(), v.end(), x - 4 * h);
    auto last = std::upper_bound(v.begin(), v.end(), x + 4 * h);
    double d = 0.0;
    for (auto it = first; it != last; ++it) d += std::exp(-0.5 * (*it - x) * (*it - x) / (h * h));
    if (d > bestDensity) {
      bestDensity = d;
      best = x;
    }
  }
  return best;
}

bool Write(const std::string& path, const std::vector<std::pair<CollisionModel, Table>>& tables) {
  const std::string tmp = path + ".tmp";
  try {
    H5::Exception::dontPrint();
    H5::H5File file(tmp, H5F_ACC_TRUNC);
    for (const auto& [m, t] : tables) {
      const std::string name = m.material == "silicon" ? "Silicon_Tesk" : "Diamond_Tesk";
      H5::Group g = file.createGroup(name);
      std::vector<double> edgesMeV(t.edgesEv.size());
      for (std::size_t i = 0; i < edgesMeV.size(); ++i) edgesMeV[i] = t.edgesEv[i] * 1e-6;
      auto vector = [&](const std::string& dname, const std::vector<double>& values) {
        const hsize_t dims[1] = {values.size()};
        H5::DataSpace space(1, dims);
        H5::DataSet d = g.createDataSet(dname, H5::PredType::IEEE_F64LE, space);
        d.write(values.data(), H5::PredType::NATIVE_DOUBLE);
      };
      vector("edges", edgesMeV);
      vector("contents", t.contents);
      const H5::StrType str(H5::PredType::C_S1, H5T_VARIABLE);
      auto text = [&](const std::string& aname, const std::string& value) {
        H5::Attribute a = g.createAttribute(aname, str, H5::DataSpace(H5S_SCALAR));
        a.write(str, value);
      };
      auto number = [&](const std::string& aname, double value) {
        H5::Attribute a = g.createAttribute(aname, H5::PredType::IEEE_F64LE, H5::DataSpace(H5S_SCALAR));
        a.write(H5::PredType::NATIVE_DOUBLE, &value);
      };
      text("material", m.material);
      number("slice_um", 1.0);
      text("particle", "minimum-ionising particle (beta gamma about 3.5)");
      text("model", "Bichsel thin-layer straggling (Rev. Mod. Phys. 60 (1988) 663): Poisson number of "
                    "collisions, soft part log-uniform, close part k/E^2");
      number("soft_low_eV", m.softLow);
      number("close_low_eV", m.closeLow);
      number("close_k_eV_per_um", m.closeK);
      number("soft_rate_per_um", m.softRate);
      number("top_edge_MeV", m.topEdge * 1e-6);
      number("mean_MeV", MeanLoss(m) * 1e-6);
    }
    file.close();
  } catch (const H5::Exception& e) {
    std::fprintf(stderr, "Cannot write %s: %s\n", tmp.c_str(), e.getCDetailMsg());
    std::filesystem::remove(tmp);
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::fprintf(stderr, "Cannot rename %s to %s: %s\n", tmp.c_str(), path.c_str(), ec.message().c_str());
    std::filesystem::remove(tmp);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.h5 [samples]\n", argv[0]);
    return 2;
  }
  const long samples = argc > 2 ? std::atol(argv[2]) : 20000000L;
  if (samples < 1000) {
    std::fprintf(stderr, "samples must be at least 1000\n");
    return 2;
  }

  CollisionModel si;
  si.material = "silicon";
  CollisionModel dia = si;
  dia.material = "diamond";
  const double densityRatio = (material::kDiamond.densityGPerCm3 * material::kDiamond.chargeToMass) /
                              (material::kSilicon.densityGPerCm3 * material::kSilicon.chargeToMass);
  dia.softRate = si.softRate * densityRatio;
  dia.closeK = si.closeK * densityRatio;
  dia.pairEnergy = material::kDiamond.pairEnergyEv;
  // Top edge for a mean of 36 pairs/um at 13.6 eV: soft + k ln(E_max / E_c) = 489.6 eV/um.
  const double diaSoft = MeanLoss(CollisionModel{dia.material, dia.softLow, dia.closeLow, 0.0, dia.softRate,
                                                 dia.topEdge, dia.pairEnergy});
  dia.topEdge = dia.closeLow * std::exp((material::kDiamondMipPairsPerUm * dia.pairEnergy - diaSoft) / dia.closeK);

  gsl_rng* r = gsl_rng_alloc(gsl_rng_mt19937);
  gsl_rng_set(r, 20240601);
  std::vector<std::pair<CollisionModel, Table>> tables;
  for (const CollisionModel& m : {si, dia}) tables.emplace_back(m, Build(m, samples, r));

  for (const auto& [m, t] : tables) {
    std::printf("%s: %zu bins, top edge %.4g MeV, mean %.4g MeV per um (%.2f pairs/um at %.1f eV)\n",
                m.material.c_str(), t.contents.size(), m.topEdge * 1e-6, MeanLoss(m) * 1e-6,
                MeanLoss(m) / m.pairEnergy, m.pairEnergy);
    for (int slices : {50, 100, 200, 300, 424}) {
      const double mpv = MostProbableSum(t, m, slices, 50000, r) / slices;
      std::printf("  sums of %3d slices: most probable %.2f pairs/um", slices, mpv / m.pairEnergy);
      if (m.material == "silicon") {
        const double law = 1000.0 * (0.027 * std::log(slices) + 0.126);
        std::printf(" (thin-silicon law %.2f)", law / m.pairEnergy);
      }
      std::printf("\n");
    }
  }
  gsl_rng_free(r);
  return Write(argv[1], tables) ? 0 : 1;
}
