// The shipped energy-loss data file and its reader.

#include <gtest/gtest.h>

#include <H5Cpp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <tuple>
#include <vector>

#include "SignalTestSupport.h"
#include "kit/Random.h"
#include "material/Material.h"
#include "signal/Deposition.h"
#include "signal/EnergyLoss.h"
#include "support/Fifo.h"

namespace {

// Most probable value of a sample: the maximum of a Gaussian kernel density with bandwidth h.
double Mode(std::vector<double> v, double h) {
  std::sort(v.begin(), v.end());
  const double lo = v[v.size() / 50], hi = v[v.size() * 7 / 10];
  double best = lo, bestDensity = -1;
  for (int g = 0; g <= 400; ++g) {
    const double x = lo + (hi - lo) * g / 400;
    double d = 0;
    for (auto it = std::lower_bound(v.begin(), v.end(), x - 4 * h); it != v.end() && *it <= x + 4 * h; ++it) {
      d += std::exp(-0.5 * (*it - x) * (*it - x) / (h * h));
    }
    if (d > bestDensity) {
      bestDensity = d;
      best = x;
    }
  }
  return best;
}

class EnergyLossFile : public testing::Test {
 protected:
  static void SetUpTestSuite() { data_ = new EnergyLossData(LoadEnergyLossFile(signaltest::DataFile())); }
  static void TearDownTestSuite() { delete data_; }
  static EnergyLossData* data_;
};
EnergyLossData* EnergyLossFile::data_ = nullptr;

}  // namespace

TEST_F(EnergyLossFile, HoldsBothHistograms) {
  ASSERT_TRUE(data_->ok) << data_->error;
  for (const EnergyLossTable* t : {&data_->silicon, &data_->diamond}) {
    EXPECT_FALSE(t->Empty());
    EXPECT_GE(t->Edges().front(), 0);
    // Bins no wider than one silicon pair up to a few keV, so no pair count straddles a bin.
    for (std::size_t i = 0; i + 1 < t->Edges().size() && t->Edges()[i + 1] <= 4e-3; ++i) {
      EXPECT_LE(t->Edges()[i + 1] - t->Edges()[i], 3.6e-6 * 1.0001);
    }
  }
}

// Sums of independent 1 um draws behave like the energy loss of the whole path: their most
// probable value follows the thin-silicon law that the Landau deposition uses.
TEST_F(EnergyLossFile, SiliconSumsFollowTheThinLayerLaw) {
  ASSERT_TRUE(data_->ok) << data_->error;
  kit::Random rng(12345);
  for (int slices : {50, 100, 200, 300}) {
    SCOPED_TRACE(slices);
    const int sums = 20000;
    std::vector<double> v(sums);
    for (double& s : v) {
      s = 0;
      for (int i = 0; i < slices; ++i) s += data_->silicon.Sample(rng);
    }
    // pairs per um at 3.6 eV
    for (double& s : v) s = s * 1e6 / 3.6 / slices;
    const double law = material::ThinSiliconMostProbableLoss(slices) * 1000 / 3.6;
    const double width = material::ThinSiliconLossWidth(slices) * 1000 / 3.6;
    EXPECT_NEAR(Mode(v, width / 6), law, 0.05 * law);
  }
}

TEST_F(EnergyLossFile, MeansPerMicron) {
  ASSERT_TRUE(data_->ok) << data_->error;
  // Silicon: above the most probable 77.8 pairs/um of 300 um, not above the Bethe mean 107.7.
  const double si = data_->silicon.Mean() * 1e6 / 3.6;
  EXPECT_GT(si, 77.8);
  EXPECT_LE(si, 107.7);
  // Diamond: 36 pairs/um at 13.6 eV over thick layers, the fixed charge of the diamond MIP.
  kit::Random rng(777);
  double sum = 0;
  const int slices = 500, sums = 400;
  for (int k = 0; k < sums; ++k) {
    for (int i = 0; i < slices; ++i) sum += data_->diamond.Sample(rng);
  }
  const double diamond = sum / (slices * sums) * 1e6 / 13.6;
  EXPECT_NEAR(diamond, 36, 0.05 * 36);
  EXPECT_NEAR(data_->diamond.Mean() * 1e6 / 13.6, 36, 0.05 * 36);
}

TEST(EnergyLossTable, SamplesLikeTheHistogram) {
  EnergyLossTable t;
  std::string why;
  ASSERT_TRUE(t.Set({0, 1, 2, 4}, {1, 0, 3}, why)) << why;
  EXPECT_DOUBLE_EQ(t.Quantile(0), 0);
  EXPECT_DOUBLE_EQ(t.Quantile(0.125), 0.5);
  // The empty bin [1, 2) is never drawn: u = 0.25 starts the third bin.
  EXPECT_DOUBLE_EQ(t.Quantile(0.25), 2);
  EXPECT_DOUBLE_EQ(t.Quantile(0.625), 3);
  EXPECT_NEAR(t.Mean(), 0.25 * 0.5 + 0.75 * 3, 1e-12);
  // Edges near the top of the double range keep a finite mean.
  ASSERT_TRUE(t.Set({0, 1e308, 1.7e308}, {1, 1}, why)) << why;
  EXPECT_TRUE(std::isfinite(t.Mean()));
}

TEST(EnergyLossTable, RefusesBadHistograms) {
  struct Case {
    std::vector<double> edges, contents;
  };
  const Case cases[] = {
      {{0, 1, 2}, {1}},          // sizes
      {{-1, 1, 2}, {1, 1}},      // negative edge
      {{0, 2, 1}, {1, 1}},       // not increasing
      {{0, 1, 2}, {1, -1}},      // negative content
      {{0, 1, 2}, {0, 0}},       // empty
      {{0, 1, 2}, {1, NAN}},     // not finite
      {{0, 1, 2}, {1e308, 1e308}},  // a sum that overflows
      {{0, 1, INFINITY}, {1, 1}},   // an edge that is not finite
  };
  for (const Case& c : cases) {
    EnergyLossTable t;
    std::string why;
    EXPECT_FALSE(t.Set(c.edges, c.contents, why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(t.Empty());
    kit::Random rng(1);
    EXPECT_EQ(t.Sample(rng), 0);
  }
}

TEST(EnergyLossFileReader, ReportsMissingAndBrokenFiles) {
  const EnergyLossData missing = LoadEnergyLossFile("no/such/Geant_Tesk.h5");
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.error.find("no/such/Geant_Tesk.h5"), std::string::npos);

  // A file with the silicon histogram only.
  const std::string path = (std::filesystem::temp_directory_path() / "vq_signal_broken_tesk.h5").string();
  {
    H5::H5File file(path, H5F_ACC_TRUNC);
    H5::Group g = file.createGroup("Silicon_Tesk");
    const std::vector<double> edges{0, 1e-6, 2e-6}, contents{1, 1};
    for (auto [name, v] : {std::pair{"edges", &edges}, std::pair{"contents", &contents}}) {
      const hsize_t dims[1] = {v->size()};
      H5::DataSet d = g.createDataSet(name, H5::PredType::IEEE_F64LE, H5::DataSpace(1, dims));
      d.write(v->data(), H5::PredType::NATIVE_DOUBLE);
    }
  }
  const EnergyLossData broken = LoadEnergyLossFile(path);
  EXPECT_FALSE(broken.ok);
  EXPECT_NE(broken.error.find("Diamond_Tesk"), std::string::npos);
  std::filesystem::remove(path);
}

// What cannot be an energy-loss file is refused at once, with a line naming the file and the cause.
TEST(EnergyLossFileReader, RefusesPipesOversizedAndOverflowingTables) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("vq_signal_tesk_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // A file with both histograms; `silicon` gives the silicon contents, `declared` the number of
  // silicon bins its datasets declare (written only when it equals the contents' size).
  auto write = [&](const std::string& name, const std::vector<double>& silicon, hsize_t declared) {
    const std::string path = (dir / name).string();
    H5::H5File file(path, H5F_ACC_TRUNC);
    for (const char* histogram : {"Silicon_Tesk", "Diamond_Tesk"}) {
      const bool si = std::string(histogram) == "Silicon_Tesk";
      std::vector<double> contents = si ? silicon : std::vector<double>{1, 2};
      const hsize_t bins = si ? declared : contents.size();
      std::vector<double> edges(contents.size() + 1);
      for (std::size_t i = 0; i < edges.size(); ++i) edges[i] = 1e-6 * static_cast<double>(i);
      H5::Group g = file.createGroup(histogram);
      for (auto [dataset, v, n] : {std::tuple{"edges", &edges, bins + 1}, std::tuple{"contents", &contents, bins}}) {
        const hsize_t dims[1] = {n};
        H5::DataSet d = g.createDataSet(dataset, H5::PredType::IEEE_F64LE, H5::DataSpace(1, dims));
        if (n == v->size()) d.write(v->data(), H5::PredType::NATIVE_DOUBLE);
      }
    }
    return path;
  };
  const vqtest::Fifo fifo((dir / "Geant_Tesk.h5").string());
  ASSERT_TRUE(fifo.Made());
  const struct {
    const char* name;
    std::string path;
    const char* cause;
  } cases[] = {
      {"a pipe", fifo.Path(), "it is not a regular file"},
      {"2e8 bins declared", write("declared.h5", {1, 2}, 200000000), "declares 200000001 values"},
      {"sum overflows", write("overflow.h5", {1e308, 1e308, 1e308}, 3), "sum beyond the range"},
      {"a content not finite", write("nan.h5", {1, NAN}, 2), "not finite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    const EnergyLossData data = LoadEnergyLossFile(c.path);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(data.ok);
    EXPECT_TRUE(data.silicon.Empty());
    EXPECT_NE(data.error.find(c.path), std::string::npos) << data.error;
    EXPECT_NE(data.error.find(c.cause), std::string::npos) << data.error;
  }
  fs::remove_all(dir);
}
