// "Currents" with the electronics on: one event through the oscilloscope, the trans-impedance and
// the charge-sensitive amplifier, with its result lines, the electronics pads and the voltage axis of
// the currents plot; the timing histograms of a batch; the front-end presets as the run sees them;
// the signal file of an event and a file that cannot be written; and currents that would once have
// given not-a-number or read past an array.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "CurrentFixture.h"
#include "kit/Canvas.h"
#include "kit/Gaxis.h"
#include "kit/Graph.h"
#include "kit/Hist.h"
#include "support/PermissionsHold.h"
#include "window/CurrentPlots.h"

namespace {

namespace fs = std::filesystem;
using windowtest::CurrentWindow;
using windowtest::FindLine;
using windowtest::ValueAfter;
constexpr std::uint32_t kGreen = statuscolor::kGreen;
constexpr std::uint32_t kRed = statuscolor::kRed;
// The start-up front end: the DN amplifier (6 mV/fC) on 2 pF loses 1 / (1 + 2 pF / 35 pF) of its gain.
constexpr double kCapacitanceFactor = 1 / (1 + 2.0 / 35);

template <class T>
std::shared_ptr<T> ItemAs(const std::vector<kit::DrawItem>& items, std::size_t k) {
  return k < items.size() ? std::dynamic_pointer_cast<T>(items[k].object) : nullptr;
}

// A graph's title and its axis titles, as "title;x;y".
std::string Titles(const kit::Graph& g) {
  return g.GetTitle() + ";" + g.GetXAxisStyle().title + ";" + g.GetYAxisStyle().title;
}

// Whether every point of every graph on the canvas, its pads included, is a finite number.
bool AllPointsFinite(const kit::Canvas& canvas) {
  const kit::PadSnapshot root = canvas.Snapshot().pad;
  for (const kit::PadSnapshot* pad : kit::FlattenPads(root)) {
    for (const kit::DrawItem& item : pad->items) {
      const auto g = std::dynamic_pointer_cast<kit::Graph>(item.object);
      if (!g) continue;
      for (const std::vector<double>& v : {g->GetX(), g->GetY()})
        for (double x : v)
          if (!std::isfinite(x)) return false;
    }
  }
  return true;
}

std::vector<std::string> ReadLines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The numbers of a data row of a signal file.
std::vector<double> Fields(const std::string& row) {
  std::istringstream in(row);
  std::vector<double> v;
  for (std::string f; in >> f;) v.push_back(std::strtod(f.c_str(), nullptr));
  return v;
}

class ElectronicsRun : public CurrentWindow {
 protected:
  void SetUp() override {
    CurrentWindow::SetUp();
    gui->electronicsCheck->setChecked(true);
  }
  // Files in the working folder whose names end with `suffix`.
  static std::vector<std::string> FilesEndingWith(const std::string& suffix) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) {
      const std::string n = e.path().filename().string();
      if (n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
        names.push_back(n);
    }
    return names;
  }
};

}  // namespace

TEST_F(ElectronicsRun, OneMipEventThroughTheFrontEnds) {
  const struct {
    const char* sensor;
    std::function<void(VQGUI&)> make;
  } cases[] = {{"the start-up sensor", [](VQGUI&) {}}, {"a 50 um gain sensor", windowtest::MakeGainSensor}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sensor);
    c.make(*gui);
    Press(gui->potentialsButton);
    ASSERT_EQ(gui->statusLabel->text().toStdString(), "Done");
    RunCurrents();
    const std::vector<std::string> lines = console.Lines();

    // The estimate before the transport, then the electronics after the current's integral.
    int at = FindLine(lines, "Maximum time limit simulated ");
    for (const char* line : {"Oscilloscope  BW = 2 GHz", "Noise (Assuming square pixel) = ",
                             " ========= Results =================", "Integral of current: ", "Imax = ",
                             "Number of steps Imaxsh = ", "Starting simulation of electronics",
                             "TIMEUNIT = 2 [ps]  Electronic current calculated in step of = 2 [ps] ", "Signal Area = ",
                             "Integral Oscilloscope current = ", "BB Vth = 10 mV", "CSA Vth = 10 mV",
                             "Charge Sensitive Amplifier:", "CSA Maximum = ", "Trans Impedance Amplifier:",
                             "TI+Det BW = 0.683651 [GHz] ", "TI Charge = ", "TI Maximun derivative = ",
                             "Total number of e-h pair simulated = ",
                             "================================================================="}) {
      const int next = FindLine(lines, line, at + 1);
      EXPECT_GT(next, at) << line;
      at = std::max(at, next);
    }
    // The CSA peak is the trans-impedance times the collected charge, less what the detector's
    // capacitance takes; the scope and the TI integrate the same charge.
    const double q_fC = ValueAfter(lines, "Integral of current: ");
    ASSERT_LT(q_fC, -1);  // electrons and holes both induce a negative current on the n strip
    EXPECT_NEAR(ValueAfter(lines, "CSA Maximum = ") / (6 * q_fC * kCapacitanceFactor), 1, 1e-5);
    EXPECT_NEAR(ValueAfter(lines, "Integral Oscilloscope current = ") / q_fC, 1, 0.03);
    EXPECT_NEAR(ValueAfter(lines, "TI Charge = ") / -q_fC, 1, 0.03);
    const double csaTime = ValueAfter(lines, "CSA VTh Time Crossing =  ");
    EXPECT_GT(csaTime, 0.1);
    EXPECT_LT(csaTime, ValueAfter(lines, "CSA peak at = "));
    EXPECT_EQ(Background(), kGreen);

    // "Electronics I": both outputs above; the rising edges and the charge below.
    const int window = static_cast<int>(ValueAfter(lines, "Number of steps Imaxsh = "));
    const int currentSamples = static_cast<int>(std::lround(ValueAfter(lines, "Imax = ") / 0.002));
    const int csaPeak = static_cast<int>(std::lround(ValueAfter(lines, "CSA peak at = ") / 0.002));
    kit::Canvas& osc = *gui->oscilloscopeCanvas;
    ASSERT_EQ(osc.NumberOfPads(), 2);
    const std::vector<kit::DrawItem> outputs = osc.GetPad(1)->Items();
    ASSERT_EQ(outputs.size(), 2u);
    const auto csa = ItemAs<kit::Graph>(outputs, 0), ti = ItemAs<kit::Graph>(outputs, 1);
    ASSERT_TRUE(csa && ti);
    EXPECT_EQ(outputs[0].option, "AL");
    EXPECT_EQ(Titles(*csa), "CSA (blue) and BB Amplifier (red);Time [s];Amplitude [mV]");
    EXPECT_EQ(csa->GetLine().color, 4);
    EXPECT_EQ(csa->GetLine().width, 3);
    EXPECT_EQ(ti->GetLine().color, 2);
    EXPECT_EQ(csa->GetN(), window);
    EXPECT_EQ(ti->GetN(), window);
    const std::vector<double> csaY = csa->GetY();
    EXPECT_NEAR(*std::min_element(csaY.begin(), csaY.end()), ValueAfter(lines, "CSA Maximum = "), 1e-4);

    std::shared_ptr<kit::Pad> lower = osc.GetPad(2);
    ASSERT_EQ(lower->NumberOfPads(), 2);
    const std::vector<kit::DrawItem> edges = lower->GetPad(1)->Items();
    ASSERT_EQ(edges.size(), 2u);
    const auto csaEdge = ItemAs<kit::Graph>(edges, 0);
    ASSERT_TRUE(csaEdge);
    EXPECT_EQ(Titles(*csaEdge), "Rising edge derivative;Amplitude fraction;dV/dt [mV/ns]");
    EXPECT_EQ(csaEdge->GetXAxisStyle().ndivisions, 4);
    EXPECT_EQ(csaEdge->GetYAxisStyle().titleOffset, 1.5);
    EXPECT_EQ(csaEdge->GetN(), csaPeak);
    // The fraction climbs towards 1 at the peak, where the CSA's slope has fallen back to 0.
    const std::vector<double> fraction = csaEdge->GetX();
    EXPECT_GT(fraction.back(), 0.99);
    EXPECT_LE(fraction.back(), 1);
    EXPECT_TRUE(csaEdge->HasMinimum() && csaEdge->HasMaximum());
    EXPECT_EQ(lower->GetPad(1)->GetLeftMargin(), 0.15);
    EXPECT_EQ(lower->GetPad(2)->GetRightMargin(), 0.15);
    const auto charge = ItemAs<kit::Graph>(lower->GetPad(2)->Items(), 0);
    ASSERT_TRUE(charge);
    EXPECT_EQ(Titles(*charge), "Charge ;Time [s];Charge [fC]");
    EXPECT_EQ(charge->GetN(), std::min(currentSamples, window));
    EXPECT_NEAR(charge->GetY().back() / -q_fC, 1, 1e-3);

    // "Currents and Oscilloscope": the scope's curve scaled to the current, and its voltage axis.
    const std::vector<kit::DrawItem> items = gui->currentsCanvas->Items();
    ASSERT_EQ(items.size(), gui->gainon ? 7u : 5u);
    const auto total = ItemAs<kit::Graph>(items, 0);
    const auto scope = ItemAs<kit::Graph>(items, items.size() - 2);
    const auto axis = ItemAs<kit::Gaxis>(items, items.size() - 1);
    ASSERT_TRUE(total && scope && axis);
    EXPECT_EQ(scope->GetLine().color, 1);
    EXPECT_EQ(scope->GetLine().width, 1);
    EXPECT_EQ(scope->GetN(), total->GetN());
    const std::vector<double> itot = total->GetY(), scopeY = scope->GetY();
    const double peak = -*std::min_element(itot.begin(), itot.end());
    EXPECT_NEAR(-*std::min_element(scopeY.begin(), scopeY.end()) / peak, 1, 1e-9);
    double lo = 0, hi = 0;
    for (std::size_t k = 0; k + 1 < items.size(); ++k) {
      for (double y : ItemAs<kit::Graph>(items, k)->GetY()) {
        lo = std::min(lo, static_cast<double>(static_cast<float>(y)));
        hi = std::max(hi, static_cast<double>(static_cast<float>(y)));
      }
    }
    const kit::GaxisData a = axis->Get();
    const double tEnd = total->GetN() * 2e-12;
    EXPECT_NEAR(a.x1, 1.1 * tEnd, 1e-9 * tEnd);
    EXPECT_EQ(a.x2, a.x1);
    EXPECT_EQ(a.title, "Voltage [mV]");
    EXPECT_EQ(a.option, "+");
    EXPECT_EQ(a.ndivisions, 510);
    EXPECT_EQ(a.labelOffset, 0.07);
    EXPECT_EQ(a.titleOffset, 1.35);
    // A current that is negative everywhere: from just above the plot's floor up to 0.
    EXPECT_EQ(hi, 0);
    EXPECT_NEAR(a.y1, 0.99 * lo, 1e-6 * -lo);
    EXPECT_EQ(a.y2, 0);
    EXPECT_EQ(a.wmax, 0);
    // The scale is the 50 ohm input over the scope's smoothing of the current: a little below 50.
    const double ohms = a.wmin * 1e-3 / a.y1;
    EXPECT_GT(ohms, 35);
    EXPECT_LE(ohms, 50);
  }
}

TEST_F(ElectronicsRun, ABatchFillsTheTimingHistogramsWithEachEventsCrossings) {
  gui->bbVthEntry->SetNumber(0.5);  // the TI at half its peak, so that it crosses too,
  gui->bbNoiseEntry->SetNumber(0.3);  // with noise small enough to keep its times inside the histograms
  gui->precisionEntry->SetNumber(20);
  Batch(1, 10);
  RunCurrents();
  const std::vector<std::string> lines = console.Lines();
  // The crossings each event prints, rising and falling.
  double csaRise = 0, csaOver = 0, bbRise = 0, bbOver = 0, jitter = 0;
  int events = 0;
  for (int at = FindLine(lines, "CSA VTh Time Crossing =  "); at >= 0;
       at = FindLine(lines, "CSA VTh Time Crossing =  ", at + 1)) {
    double rise = 0, fall = 0;
    ASSERT_EQ(std::sscanf(lines[at].c_str(), "CSA VTh Time Crossing =  %lf and %lf", &rise, &fall), 2);
    csaRise += rise;
    csaOver += fall - rise;
    const int bb = FindLine(lines, "TI VTh Time Crossing =  ", at);
    ASSERT_EQ(std::sscanf(lines[bb].c_str(), "TI VTh Time Crossing =  %lf and %lf", &rise, &fall), 2);
    bbRise += rise;
    bbOver += fall - rise;
    jitter += ValueAfter(lines, "CSA Jitter at Vth = ", at - 1);
    ++events;
  }
  ASSERT_EQ(events, 10);
  // The later events print with three significant digits.
  const struct {
    const char* name;
    std::shared_ptr<kit::Hist1F> h;
    double mean;
  } times[] = {{"tvthhist", gui->tvthhist, csaRise / 10}, {"BBtvthhist", gui->bbtvthhist, bbRise / 10},
               {"jhist", gui->jhist, jitter / 10}};
  for (const auto& t : times) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(t.h->GetEntries(), 10);
    EXPECT_GT(t.mean, 0.01);
    EXPECT_NEAR(t.h->GetMean(), t.mean, 0.01 * t.mean + 0.002);
  }
  // The noise smears the crossings from event to event.
  EXPECT_GT(gui->tvthhist->GetRMS(), 0);
  for (const auto& [h, over] : {std::pair{gui->twtothist, csaOver}, std::pair{gui->bbtwtothist, bbOver}}) {
    EXPECT_EQ(h->GetEntries(), 10);
    EXPECT_GT(over / 10, 0.3);
    EXPECT_NEAR(h->GetMean(1), over / 10, 0.02 * over / 10 + 0.005);
  }
  // Event 10 fitted both time histograms, which the two electronics pages show.
  for (const auto& [canvas, h] : {std::pair{gui->oscilloscopeCanvas, gui->tvthhist},
                                  std::pair{gui->electronicsIICanvas, gui->bbtvthhist}}) {
    ASSERT_EQ(h->GetFunctions().size(), 1u);
    for (int p = 0; p < 3; ++p) EXPECT_TRUE(std::isfinite(h->GetFunctions()[0].GetParameter(p)));
    EXPECT_EQ(ItemAs<kit::Hist1F>(canvas->GetPad(1)->Items(), 0), h);
  }
}

TEST_F(ElectronicsRun, TheFrontEndPresetsReachTheRun) {
  // Each preset writes its entries; the run's front end holds them and the result lines show them.
  const struct {
    int preset;
    std::function<void(const FrontEndSettings&)> check;
    std::vector<std::pair<const char*, double>> lines;  // prefix and the value after it
  } cases[] = {
      {kGenericCSA,
       [](const FrontEndSettings& fe) {
         EXPECT_EQ(fe.csaRiseTime_ns, 4);
         EXPECT_EQ(fe.csaFallTime_ns, 6);
         EXPECT_EQ(fe.csaTransimpedance_mVperfC, 10);
         EXPECT_EQ(fe.csaImpedance_ohm, 60);
         EXPECT_FLOAT_EQ(fe.csaNoise_mV, 1.3f);
       },
       {{"CSA design Rise Time (10-90 %) = ", 4}, {"CSA design Fall Time (10-90 %) = ", 6},
        {"CSA design Rise Tau = ", 4 / 2.2}}},
      {kKessarCSA,
       [](const FrontEndSettings& fe) {
         EXPECT_EQ(fe.csaImpedance_ohm, 200);
         EXPECT_EQ(fe.csaTransimpedance_mVperfC, 7.3);
       },
       {{"CSA design Rise Time (10-90 %) = ", 3}, {"CSA design Fall Time (10-90 %) = ", 6}}},
      {kTL48CSA,
       [](const FrontEndSettings& fe) {
         EXPECT_TRUE(fe.tl48On);
         EXPECT_EQ(fe.csaTransimpedance_mVperfC, 75);
         EXPECT_EQ(fe.csaImpedance_ohm, 50);
       },
       {}},
      {kDNCSA, [](const FrontEndSettings& fe) { EXPECT_TRUE(fe.dnCsaOn); }, {}},
      // 165 ohm on 2 pF in quadrature with a 0.48 GHz bandwidth: 0.4677 ns.
      {kVexoMidGain,
       [](const FrontEndSettings& fe) {
         EXPECT_EQ(fe.tiImpedance_ohm, 165);
         EXPECT_EQ(fe.tiGain_ohm, 55000);
         EXPECT_EQ(fe.tiBandwidth_GHz, 0.48);
         EXPECT_FLOAT_EQ(fe.tiNoise_mV, 2.7f);
       },
       {{"TI+Det tau = ", 0.467709}}},
      // 0.96 (2.98 + 0.17 ln 2), rounded down to a tenth before the factor.
      {kVexoLowGain, [](const FrontEndSettings& fe) { EXPECT_FLOAT_EQ(fe.tiNoise_mV, 2.88f); }, {}},
  };
  gui->precisionEntry->SetNumber(20);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preset);
    windowtest::Pick(gui->electronicsCombo, c.preset);
    const RunSnapshot snapshot = gui->TakeRunSnapshot();
    c.check(snapshot.frontEnd);
    RunCurrents();
    const std::vector<std::string> lines = console.Lines();
    for (const auto& [prefix, value] : c.lines) EXPECT_NEAR(ValueAfter(lines, prefix) / value, 1, 1e-5) << prefix;
    // Whatever the shape, the CSA peak is the trans-impedance times the charge, with the capacitance
    // factor unless the DN preset is on.
    const double q_fC = ValueAfter(lines, "Integral of current: ");
    const double factor = snapshot.frontEnd.dnCsaOn ? 1 : kCapacitanceFactor;
    EXPECT_NEAR(ValueAfter(lines, "CSA Maximum = ") / (snapshot.frontEnd.csaTransimpedance_mVperfC * q_fC * factor), 1,
                1e-5);
  }
}

// --- Signal files ---------------------------------------------------------------------------------

TEST_F(ElectronicsRun, OneEventWritesItsSignalFile) {
  const std::string header =
      "    TIME[ns],       Itot[uA],       Ie[uA],       Ih[uA],       Ieg[uA],       Ihg[uA],       BB[mV],"
      "       CSA[mV],       Charge[fC]";
  for (const bool electronics : {true, false}) {
    SCOPED_TRACE(electronics ? "electronics on" : "electronics off");
    gui->electronicsCheck->setChecked(electronics);
    gui->outputFilesCheck->setChecked(true);
    gui->printEntry->SetNumber(50);  // 20 ps between rows: every 10th sample of 2 ps
    RunCurrents();
    const std::vector<std::string> lines = console.Lines();
    const std::string base = gui->CallSetFileName();
    EXPECT_EQ(base, std::string("vq_BV200_DV10_W3_H200_SP300_SW200_G1.3_T300_A0_D0_BW") + (electronics ? "2" : "0") +
                        "_C2_L2_GS1_BBBW0.7_MIPU74");
    EXPECT_GE(FindLine(lines, "Creating output file: " + base), 0);
    EXPECT_GE(FindLine(lines, "Saving current each 20 ps; every 10 steps of the simulated current"), 0);
    EXPECT_TRUE(FilesEndingWith(".part").empty());
    const std::vector<std::string> file = ReadLines(base + "_1.txt");
    const auto itot = std::dynamic_pointer_cast<kit::Graph>(gui->currentsCanvas->Items()[0].object)->GetY();
    const int samples = electronics ? static_cast<int>(ValueAfter(lines, "Number of steps Imaxsh = "))
                                    : static_cast<int>(itot.size());
    const std::size_t headerLines = electronics ? 5 : 2;
    ASSERT_EQ(file.size(), headerLines + (samples + 9) / 10);
    if (electronics) {
      EXPECT_EQ(file[0], "    x-position,    Angle, ");
      EXPECT_EQ(file[1], "     452.000000    0.000000  ");
      EXPECT_EQ(file[2], header);
      EXPECT_EQ(file[3].substr(0, 6), "    0.");
      EXPECT_EQ(file[4].substr(0, 6), "    5.");
      // Row k is sample 10 k, at 5 ns plus 10 k + 1 steps; its charge is what the current has brought.
      const std::vector<double> first = Fields(file[5]), second = Fields(file[6]);
      ASSERT_EQ(first.size(), 9u);
      EXPECT_EQ(file[5].substr(0, 12), "5.002000    ");
      EXPECT_EQ(file[6].substr(0, 8), "5.022000");
      EXPECT_NEAR(first[1], itot[0] * 1e6, 1e-6);
      EXPECT_NEAR(second[1], itot[10] * 1e6, 1e-6);
      EXPECT_NEAR(Fields(file.back())[8] / -ValueAfter(lines, "Integral of current: "), 1, 1e-3);
    } else {
      EXPECT_EQ(file[0].substr(0, 5), "    0");
      EXPECT_EQ(file[1].substr(0, 8), "    5E-9");
      EXPECT_EQ(file[2].substr(0, 16), "5.002000E-09    ");
      EXPECT_NEAR(Fields(file[3])[1] / itot[10], 1, 1e-6);
    }
    fs::remove(base + "_1.txt");
  }
  EXPECT_TRUE(FilesEndingWith(".part").empty());
}

TEST_F(ElectronicsRun, AFileThatCannotBeOpenedFailsItsEventAndTheBatchGoesOn) {
  fs::create_directory("readonly");
  fs::permissions("readonly", fs::perms::owner_read | fs::perms::owner_exec);
  vqtest::PermissionsHold hold;  // also for the worker, which inherits it
  gui->outputFilesCheck->setChecked(true);
  gui->precisionEntry->SetNumber(20);
  for (const char* prefix : {"missing/vq", "readonly/vq"}) {
    SCOPED_TRACE(prefix);
    if (std::string(prefix) == "readonly/vq" && !hold.Holds()) continue;
    gui->outputNameEntry->setText(prefix);
    // One event: it ends at once, on red, and draws nothing.
    gui->batchCheck->setChecked(false);
    const std::size_t drawn = gui->currentsCanvas->Items().size();
    RunCurrents();
    const std::string base = gui->CallSetFileName();  // the run has copied its settings into the store
    const std::string unable = "Unable to open " + base + "_1.txt file";
    EXPECT_TRUE(console.Has(unable)) << console.Text();
    EXPECT_EQ(gui->statusLabel->text().toStdString(), unable);
    EXPECT_EQ(Background(), kRed);
    EXPECT_FALSE(console.Contains("Maximum time limit simulated"));
    EXPECT_FALSE(console.Contains("Total number of e-h pair"));
    EXPECT_EQ(gui->currentsCanvas->Items().size(), drawn);
    // A batch goes on with its next event, and ends on red counting both.
    Batch(1, 2);
    RunCurrents();
    EXPECT_EQ(Events(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(console.Has("Unable to open " + base + "_2.txt file"));
    EXPECT_EQ(gui->statusLabel->text().toStdString(), "Done running in batch. Failed events: 2");
    EXPECT_EQ(Background(), kRed);
  }
  EXPECT_TRUE(fs::is_empty("readonly"));
  fs::permissions("readonly", fs::perms::owner_all);
}

// --- What once gave not-a-number or read past an array ---------------------------------------------

TEST_F(ElectronicsRun, NoCurrentALongPulseAndNoBandwidthRunCleanly) {
  const struct {
    const char* what;
    std::function<void(VQGUI&)> set;
    const char* line;  // a line the event prints
    bool axis;         // whether the currents plot has a voltage axis
  } cases[] = {
      {"a pulse of 0 ns: no current at all",
       [](VQGUI& g) {
         windowtest::Pick(g.particleCombo, 7);
         g.particleValueEntry->SetNumber(0);
       },
       "CSA Maximum = 0 [mV]", false},
      {"a pulse longer than the window",
       [](VQGUI& g) {
         windowtest::Pick(g.particleCombo, 7);
         g.particleValueEntry->SetNumber(40);
       },
       "Number of steps Imaxsh = 30000 for a total simulation of = 30 [ns] ", true},
      {"bandwidths of 0",
       [](VQGUI& g) {
         windowtest::Pick(g.particleCombo, 1);
         g.oscopeBwEntry->SetNumber(0);
         g.bbBwEntry->SetNumber(0);
       },
       "Oscilloscope  BW = 1 GHz", true},
  };
  gui->outputFilesCheck->setChecked(true);
  gui->printEntry->SetNumber(1000);
  gui->precisionEntry->SetNumber(20);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.set(*gui);
    RunCurrents();
    EXPECT_TRUE(console.Has(c.line)) << console.Text();
    EXPECT_EQ(Background(), kGreen) << gui->statusLabel->text().toStdString();
    EXPECT_TRUE(AllPointsFinite(*gui->currentsCanvas));
    const std::vector<kit::DrawItem> currents = gui->currentsCanvas->Items();
    EXPECT_EQ(ItemAs<kit::Gaxis>(currents, currents.size() - 1) != nullptr, c.axis);
    EXPECT_TRUE(AllPointsFinite(*gui->oscilloscopeCanvas));
    for (const char* finite : {"Signal Area = ", "Integral Oscilloscope current = ", "CSA Maximum = ", "TI Maximum = ",
                               "TI+Det BW = ", "TI Charge = "})
      EXPECT_TRUE(std::isfinite(ValueAfter(console.Lines(), finite))) << finite;
    // Every number of every row of the file.
    const std::string name = gui->CallSetFileName() + "_1.txt";
    const std::vector<std::string> file = ReadLines(name);
    ASSERT_GT(file.size(), 5u);
    for (std::size_t k = 5; k < file.size(); ++k) {
      const std::vector<double> v = Fields(file[k]);
      ASSERT_EQ(v.size(), 9u) << file[k];
      for (double x : v) ASSERT_TRUE(std::isfinite(x)) << file[k];
    }
    fs::remove(name);
  }
}

// --- The voltage axis ---------------------------------------------------------------------------------

TEST(VoltageAxis, SpansThePlotAndLabelsTheScopeCurve) {
  // V_S = 0.05 V stands for a peak current of 1 uA: 50 mV per uA.
  const double vs = 0.05, peak = 1e-6;
  const struct {
    const char* what;
    float lo, hi;
    double from, to, labelFrom, labelTo;
  } cases[] = {
      {"positive", 0, 1e-6f, 0.11e-6, 1.1e-6, 5.5, 55},
      {"negative", -1e-6f, 0, -0.99e-6, 0, -49.5, 0},
      {"mostly positive", -0.5e-6f, 1e-6f, -0.495e-6, 1.1e-6, -24.75, 55},
      {"mostly negative", -1e-6f, 0.5e-6f, -0.99e-6, 0.55e-6, -49.5, 27.5},
      // A component twice the total current must not halve the labels.
      {"a component beyond the total", -2e-6f, 0, -1.98e-6, 0, -99, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<VoltageAxis> a = VoltageAxisOf(c.lo, c.hi, vs, peak);
    ASSERT_TRUE(a);
    const double tol = 1e-6 * std::max(std::fabs(c.lo), std::fabs(c.hi));
    EXPECT_NEAR(a->from, c.from, tol);
    EXPECT_NEAR(a->to, c.to, tol);
    EXPECT_NEAR(a->labelFrom_mV, c.labelFrom, 1e-5);
    EXPECT_NEAR(a->labelTo_mV, c.labelTo, 1e-5);
  }
  EXPECT_FALSE(VoltageAxisOf(0, 0, vs, peak));
  // Without a peak current the plot's own extent stands for it.
  EXPECT_NEAR(VoltageAxisOf(-1e-6f, 0, vs, 0)->labelFrom_mV, -49.5, 1e-5);
}
