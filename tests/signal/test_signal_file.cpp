// Signal files: the automatic names, the row spacing, the file of one event and what a failing file
// leaves behind.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <set>
#include <string>
#include <vector>

#include "ElectronicsTestSupport.h"
#include "kit/Random.h"
#include "settings/Console.h"
#include "settings/Settings.h"
#include "signal/Electronics.h"
#include "signal/FrontEndSettings.h"
#include "signal/SignalFile.h"
#include "signal/Transport.h"
#include "support/ConsoleCapture.h"
#include "support/FileSizeLimit.h"

namespace fs = std::filesystem;
using vqtest::ConsoleCapture;

namespace {

// The settings of the example configuration: 3 strips of 200 um silicon at 300 K, electronics on at
// 2 GHz, 2 pF, inductance 2, 1 ps steps, TI bandwidth 2.5 GHz, the uniform MIP.
Settings NameSettings() {
  // Returned by value, so a test can change its copy without touching the next test. The uniform
  // MIP source matters for the last piece of the name: it gives the tag MIPU followed by the value
  // of GetMPV(), 74 here.
  Settings s;
  s.Live().detectHeight = 200;
  s.Live().stripNumb = 3;
  s.Live().temperature = 300;
  s.Live().angle = 0;
  s.oscOn = true;
  s.SetOscBW(2);
  s.SetCDet(2);
  s.SetLDet(2);
  s.SetSampling(1);
  s.SetBBBW(2.5);
  s.particleSource = kSourceMipUniform;
  return s;
}

// The window's entries of the example: prefix vq, 200 V bias, 10 V depletion, pitch 300, width 200,
// gain 1.3.
SignalFileNameInputs NameInputs(const Settings& s) {
  // The settings and the front end fill their share of the inputs here, once. The six fields below
  // are set by hand. A later change to `s` does not reach the returned struct; a test that changes
  // the settings has to build the inputs again.
  SignalFileNameInputs in = SignalFileNameInputsFrom(s, FrontEndSettingsFrom(s));
  in.prefix = "vq";
  in.bias_V = 200;
  in.depletion_V = 10;
  in.pitch_um = 300;
  in.stripWidth_um = 200;
  in.gain = 1.3;
  return in;
}

// The pieces follow a fixed order, and numbers are written without trailing zeros: 1.3 gives G1.3,
// 200 gives BV200. D is the diffusion switch as 0 or 1, GS the time step in ps.
const std::string kExample = "vq_BV200_DV10_W3_H200_SP300_SW200_G1.3_T300_A0_D0_BW2_C2_L2_GS1_BBBW2.5_MIPU74";

// A folder of its own under the system's temporary folder, removed at the end.
struct TempFolder {
  fs::path path;
  TempFolder() {
    // The process id keeps parallel runs apart and the test name keeps tests of one run apart.
    // current_test_info() is null outside a running test, so a TempFolder has to be created inside
    // a test body.
    path = fs::temp_directory_path() / ("vq_signal_file_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier process with the same id would add its files to the counts, so
    // it goes first.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempFolder() { fs::remove_all(path); }
  // Lists the direct entries, subfolders included, in no defined order. With more than one entry,
  // compare the count and not the sequence.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
    return names;
  }
};

// Blanks at the end of a line are kept, which the exact comparisons below rely on. A final newline
// adds no empty line, and a file that cannot be opened gives an empty vector.
std::vector<std::string> ReadLines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A line of fields separated by runs of blanks: `lead` blanks, then each field followed by its run.
std::string Spaced(int lead, const std::vector<std::pair<std::string, int>>& fields) {
  std::string s(static_cast<std::size_t>(lead), ' ');
  // With lead 4, {"0.", 20}, {"0", 10} becomes 4 blanks, "0.", 20 blanks, "0", 10 blanks. The run
  // after the last field is written too, so a line that ends at its text needs a 0 there.
  for (const auto& [text, blanks] : fields) s += text + std::string(static_cast<std::size_t>(blanks), ' ');
  return s;
}

// One MIP-like event at 1 ps steps resampled to 2 ps through the start-up front end, with 40 GS/s
// asked of the file.
struct OneEvent {
  // Must stay initialised before the constructor body runs, as the body feeds these currents to
  // the electronics.
  CurrentPhaseResult currents = electronicsref::MipLike(1200);
  FrontEndSettings fe;
  ElectronicsResult electronics;
  OneEvent() {
    Settings s = electronicsref::StartUpSettings();
    // 40 GS/s asks for a row each 25 ps; over the 2 ps samples this is 12.5, which becomes a
    // stride of 12 in the tests below.
    s.SetPrintSampling(40);
    s.fileNameOn = true;
    fe = FrontEndSettingsFrom(s);
    ConsoleCapture console;
    // The fixed seed makes each OneEvent draw the same random sequence.
    kit::Random random(3);
    electronics = SimulateElectronics(ElectronicsInputOf(currents), fe, FrontEndSetUp(fe, 200), random);
  }
};

}  // namespace

TEST(SignalFileName, TheExampleConfiguration) {
  const Settings s = NameSettings();
  // The expected name holds 74 as plain text. Checking the value first tells a changed MPV from a
  // mistake in building the name.
  ASSERT_EQ(s.GetMPV(), 74);
  const std::string base = SignalFileBaseName(NameInputs(s));
  EXPECT_EQ(base, kExample);
  EXPECT_EQ(SignalFileName(base, 1), kExample + "_1.txt");
  EXPECT_EQ(SignalFileName(base, 12), kExample + "_12.txt");
}

TEST(SignalFileName, PiecesAndSourceTags) {
  struct Case {
    const char* what;
    // Gets both the settings and the inputs, since some pieces come from one and some from the
    // other.
    std::function<void(Settings&, SignalFileNameInputs&)> change;
    std::string expected;  // the part of the name after "vq_BV200_DV10_W3_H200_SP300_SW200_G1.3_"
  } cases[] = {
      {"empty prefix", [](Settings&, SignalFileNameInputs& in) { in.prefix.clear(); }, "T300_A0_D0_BW2_C2_L2_GS1_BBBW2.5_MIPU74"},
      {"electronics off", [](Settings& s, SignalFileNameInputs&) { s.oscOn = false; }, "T300_A0_D0_BW0_C2_L2_GS1_BBBW2.5_MIPU74"},
      {"bandwidths of 0 count as 1 GHz",
       [](Settings& s, SignalFileNameInputs&) {
         // A bandwidth of 0 with the electronics on gives BW1, whereas the case above, with the
         // electronics off, gives BW0.
         s.SetOscBW(0);
         s.SetBBBW(0);
       },
       "T300_A0_D0_BW1_C2_L2_GS1_BBBW1_MIPU74"},
      {"diffusion, 0.3 ps, 0.7 GHz",
       [](Settings& s, SignalFileNameInputs&) {
         s.diffusionOn = true;
         s.SetSampling(0.3);
         s.SetOscBW(0.7);
       },
       "T300_A0_D1_BW0.7_C2_L2_GS0.3_BBBW2.5_MIPU74"},
      {"MIP, non-uniform", [](Settings& s, SignalFileNameInputs&) { s.particleSource = kSourceMipNonUniform; }, "T300_A0_D0_BW2_C2_L2_GS1_BBBW2.5_MIPNONU0"},
      {"MIP, Landau", [](Settings& s, SignalFileNameInputs&) { s.particleSource = kSourceMipLandau; }, "T300_A0_D0_BW2_C2_L2_GS1_BBBW2.5_MIPL0"},
      {"alpha from the top, 45 um",
       [](Settings& s, SignalFileNameInputs&) {
         s.particleSource = kSourceAlphaTop;
         // The alpha value is capped in the name: 45 gives AT30.
         s.Live().particleValue = 45;
       },
       "T300_A0_D0_BW2_C2_L2_GS1_BBBW2.5_AT30"},
      {"alpha from the top, 12.7 um",
       [](Settings& s, SignalFileNameInputs&) {
         s.particleSource = kSourceAlphaTop;
         // The value is cut to a whole number, not rounded: 12.7 gives AT12.
         s.Live().particleValue = 12.7;
       },
       "T300_A0_D0_BW2_C2_L2_GS1_BBBW2.5_AT12"},
      {"alpha from the bottom",
       [](Settings& s, SignalFileNameInputs&) {
         s.particleSource = kSourceAlphaBottom;
         s.Live().particleValue = 10;
       },
       "T300_A0_D0_BW2_C2_L2_GS1_BBBW2.5_AB10"},
      {"top laser",
       [](Settings& s, SignalFileNameInputs&) {
         s.particleSource = kSourceLaserTop;
         // The cap seen for alphas does not apply to the top laser: 65 stays 65.
         s.Live().particleValue = 65;
       },
       "T300_A0_D0_BW2_C2_L2_GS1_BBBW2.5_USRQ65"},
      {"X-ray", [](Settings& s, SignalFileNameInputs&) { s.particleSource = kSourceXRay; }, "T300_A0_D0_BW2_C2_L2_GS1_BBBW2.5_XRAY0"},
      {"current pulse", [](Settings& s, SignalFileNameInputs&) { s.particleSource = kSourceCurrentPulse; }, "T300_A0_D0_BW2_C2_L2_GS1_BBBW2.5_CPULSE0"},
      {"edge laser", [](Settings& s, SignalFileNameInputs&) { s.particleSource = kSourceLaserEdge; }, "T300_A0_D0_BW2_C2_L2_GS1_BBBW2.5_LEDGE0"},
      {"edge MIP", [](Settings& s, SignalFileNameInputs&) { s.particleSource = kSourceEdgeMipLandau; }, "T300_A0_D0_BW2_C2_L2_GS1_BBBW2.5_MIPEDGE0"},
      {"temperature and angle entries",
       [](Settings& s, SignalFileNameInputs&) {
         s.Live().temperature = 253.15;
         s.Live().angle = -12;
       },
       "T253.15_A-12_D0_BW2_C2_L2_GS1_BBBW2.5_MIPU74"},
  };
  for (const Case& c : cases) {
    Settings s = NameSettings();
    SignalFileNameInputs in = NameInputs(s);
    c.change(s, in);
    // `in` was built before the change, so the pieces that come from the settings are read again
    // from the changed `s`. Comparing with `in` directly would miss most of the cases.
    SignalFileNameInputs changed = SignalFileNameInputsFrom(s, FrontEndSettingsFrom(s));
    // The hand-set fields are carried over from `in` because a case may have changed them there.
    // The empty prefix case depends on it: the expected name still starts with "vq", the fallback
    // for an empty prefix.
    changed.prefix = in.prefix;
    changed.bias_V = in.bias_V;
    changed.depletion_V = in.depletion_V;
    changed.pitch_um = in.pitch_um;
    changed.stripWidth_um = in.stripWidth_um;
    changed.gain = in.gain;
    EXPECT_EQ(SignalFileBaseName(changed), "vq_BV200_DV10_W3_H200_SP300_SW200_G1.3_" + c.expected) << c.what;
  }
}

TEST(SignalFileName, EverySourceHasANameOfItsOwn) {
  std::set<std::string> names;
  // Relies on the source constants being consecutive integers with these two at the ends. A source
  // added outside this range would not be covered until the bounds and the count below are moved.
  for (int source = kSourceMipUniform; source <= kSourceEdgeMipLandau; ++source) {
    Settings s = NameSettings();
    s.particleSource = source;
    names.insert(SignalFileBaseName(NameInputs(s)));
  }
  // The set merges equal names, so a size of 10 shows that no two sources share a tag.
  EXPECT_EQ(names.size(), 10u);
}

TEST(SignalFileName, PrintedOnlyWithFilesOnAndUnaffectedByTheConsolePrecision) {
  ConsoleCapture console;
  // Sets the precision of the console stream to 3 digits, at which 293.15 would print as 293. The
  // name has to keep T293.15 all the same.
  vq::Line() << std::setprecision(3) << "three digits from here";
  Settings s = NameSettings();
  s.Live().temperature = 293.15;
  const std::string off = CallSetFileName(NameInputs(s), false);
  EXPECT_NE(off.find("_T293.15_"), std::string::npos);
  // The one line is the test's own from above: with files off, the name is returned and nothing is
  // printed.
  EXPECT_EQ(console.Lines().size(), 1u);
  const std::string on = CallSetFileName(NameInputs(s), true);
  EXPECT_EQ(on, off);
  EXPECT_EQ(console.Lines().back(), "Creating output file: " + on);
}

TEST(PrintSampling, LinesAndHeldValue) {
  struct Case {
    int entry;
    double step;
    int stored;
    std::vector<std::string> lines;
  } cases[] = {
      {40, 1e-12, 40, {"Print sampling set to 40 [GS/s]", "Saving current each 25 ps; every 25 time steps"}},
      {20, 2e-12, 20, {"Print sampling set to 20 [GS/s]", "Saving current each 50 ps; every 25 time steps"}},
      {0, 1e-12, 1, {"Print sampling set to 1 [GS/s]", "Saving current each 1000 ps; every 1000 time steps"}},
  };
  for (const Case& c : cases) {
    ConsoleCapture console;
    // The return value is the rate that is held, not the entry: 0 comes back as 1. The printed
    // spacing is 1000 / rate in ps, and the step count divides that by the step: 1000 / 20 = 50
    // ps, over 2 ps steps 25.
    EXPECT_EQ(SetPrintSampling(c.entry, c.step), c.stored);
    EXPECT_EQ(console.Lines(), c.lines);
  }
}

TEST(PrintSampling, RowStride) {
  struct Case {
    int printSampling;
    double step;
    int resampling, stride;
  } cases[] = {
      {40, 1e-12, 2, 12},     // 25 ps over 2 ps steps: 12.5
      {20, 2e-12, 1, 25},     // 50 ps over 2 ps
      {1, 1e-12, 2, 500},     // an entry below 1 is held at 1 GS/s
      {10000, 1e-12, 2, 1},   // a spacing below one step writes every row
      {0, 1e-12, 2, 1},
  };
  for (const Case& c : cases) {
    // The stride is the row spacing over the resampled step, cut to a whole number and at least 1.
    // For 40 GS/s, 25 ps / (1 ps x 2) = 12.5 gives 12. A rate of 0 passed straight in gives 1,
    // every row, unlike SetPrintSampling, which holds it at 1 GS/s.
    EXPECT_EQ(SignalFileStride(c.printSampling, c.step, c.resampling), c.stride)
        << c.printSampling << " GS/s at " << c.step << " s, factor " << c.resampling;
  }
}

TEST(SignalFile, OneEventWithTheElectronicsOn) {
  TempFolder folder;
  const OneEvent ev;
  const std::string name = (folder.path / "vq_1.txt").string();
  ConsoleCapture console;
  std::optional<SignalFile> file = SignalFile::Open(name);
  ASSERT_TRUE(file);
  const SignalFileRows rows = SignalFileRowsOf(ev.currents, &ev.electronics, ev.fe, 150, 0);
  // With the electronics on, the rows span the electronics' window; with a null electronics
  // pointer they span the IMax samples of the current.
  EXPECT_EQ(rows.rows, ev.electronics.windowSamples);
  EXPECT_EQ(rows.stride, 12);
  ASSERT_TRUE(file->WriteRows(rows));
  ASSERT_TRUE(file->Finish());
  EXPECT_TRUE(console.Has("Saving current each 25 ps; every 12 steps of the simulated current"));
  // Once Finish() has succeeded, the final name is the sole entry, with no working file beside it.
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"vq_1.txt"});

  const std::vector<std::string> lines = ReadLines(name);
  // Guards the fixed indexes below, which would read past the end of a short file.
  ASSERT_GT(lines.size(), 7u);
  EXPECT_EQ(lines[0], "    x-position,    Angle, ");
  EXPECT_EQ(lines[1], "     150.000000    0.000000  ");
  EXPECT_EQ(lines[2], Spaced(4, {{"TIME[ns],", 7}, {"Itot[uA],", 7}, {"Ie[uA],", 7}, {"Ih[uA],", 7}, {"Ieg[uA],", 7},
                                 {"Ihg[uA],", 7}, {"BB[mV],", 7}, {"CSA[mV],", 7}, {"Charge[fC]", 0}}));
  EXPECT_EQ(lines[3], Spaced(4, {{"0.", 20}, {"0", 10}, {"0", 17}, {"0", 12}, {"0", 14}, {"0", 13}, {"0", 14}, {"0", 15},
                                 {"0", 4}}));
  EXPECT_EQ(lines[4], Spaced(4, {{"5.", 20}, {"0", 10}, {"0", 17}, {"0", 12}, {"0", 14}, {"0", 13}, {"0", 14}, {"0", 15},
                                 {"0", 4}}));
  // The first row is sample 0 at 5 ns + one step, the next sample 12.
  char row[512];
  // Builds the expected text of sample i from the results: time in ns, currents from A to uA.
  // Sample 12 lies at 13 x 0.002 + 5 = 5.026 ns. The uneven blanks, three after the fourth column,
  // are part of the format.
  auto rowOf = [&](std::size_t i) {
    const CurrentPhaseResult& c = ev.currents;
    const ElectronicsResult& e = ev.electronics;
    std::snprintf(row, sizeof row, "%f    %f    %f   %f    %f    %f    %f    %f    %f", (i + 1) * 2e-3 + 5,
                  c.Itot[i] * 1e6, c.Ie[i] * 1e6, c.Ih[i] * 1e6, c.Ieg[i] * 1e6, c.Ihg[i] * 1e6, e.tiOutput_mV[i],
                  e.csaOutput_mV[i], e.charge_fC[i]);
    return std::string(row);
  };
  // A literal prefix, so that the time is also checked against a value that rowOf did not compute.
  EXPECT_EQ(lines[5].rfind("5.002000    ", 0), 0u);
  EXPECT_EQ(lines[5], rowOf(0));
  EXPECT_EQ(lines[6].rfind("5.026000    ", 0), 0u);
  EXPECT_EQ(lines[6], rowOf(12));
  // Rounds up, as sample 0 always gets a row: 12 samples give 1 row, 13 give 2, the second being
  // sample 12.
  const std::size_t dataRows = (static_cast<std::size_t>(rows.rows) + 11) / 12;
  EXPECT_EQ(lines.size(), 5 + dataRows);
  EXPECT_EQ(lines.back(), rowOf((dataRows - 1) * 12));
}

TEST(SignalFile, OneEventWithTheElectronicsOff) {
  TempFolder folder;
  const OneEvent ev;
  FrontEndSettings fe = ev.fe;
  fe.printSampling_GSps = 1000;  // 1 ps rows at 2 ps steps: every row
  const std::string name = (folder.path / "vq_2.txt").string();
  ConsoleCapture console;
  std::optional<SignalFile> file = SignalFile::Open(name);
  ASSERT_TRUE(file);
  // The null electronics pointer selects the short layout: no titles, two leading rows for 0 and 5
  // ns, then time in seconds and the total current in amperes.
  const SignalFileRows rows = SignalFileRowsOf(ev.currents, nullptr, fe, 150, 0);
  EXPECT_EQ(rows.rows, ev.currents.IMax);
  ASSERT_TRUE(file->WriteRows(rows) && file->Finish());
  const std::vector<std::string> lines = ReadLines(name);
  ASSERT_EQ(lines.size(), 2u + 1200u);
  EXPECT_EQ(lines[0], Spaced(4, {{"0", 20}, {"0", 10}, {"0", 9}, {"0", 12}, {"0", 14}, {"0", 14}}));
  EXPECT_EQ(lines[1], Spaced(4, {{"5E-9", 20}, {"0", 10}, {"0", 8}, {"0", 12}, {"0", 14}, {"0", 16}}));
  char row[128];
  // The four blanks after the last value belong to the row.
  std::snprintf(row, sizeof row, "%E    %E    ", 5.002e-9, ev.currents.Itot[0]);
  EXPECT_EQ(lines[2], row);
  EXPECT_EQ(lines[2].rfind("5.002000E-09    ", 0), 0u);
}

TEST(SignalFile, AnEventThatEndsEarlyLeavesAnEmptyFile) {
  TempFolder folder;
  {
    ConsoleCapture console;
    std::optional<SignalFile> finished = SignalFile::Open((folder.path / "a_1.txt").string());
    ASSERT_TRUE(finished && finished->Finish());
    // Dropped without Finish(): leaving the block destroys it, and that alone has to put an empty
    // file under the final name.
    std::optional<SignalFile> dropped = SignalFile::Open((folder.path / "b_1.txt").string());
    ASSERT_TRUE(dropped);
  }
  EXPECT_EQ(fs::file_size(folder.path / "a_1.txt"), 0u);
  EXPECT_EQ(fs::file_size(folder.path / "b_1.txt"), 0u);
  // Two entries for two events, so neither way of ending leaves a working file.
  EXPECT_EQ(folder.Files().size(), 2u);
}

TEST(SignalFile, FailuresLeaveNothingBehind) {
  TempFolder folder;
  const OneEvent ev;
  FrontEndSettings everyRow = ev.fe;
  // Writing every row makes the file large enough to pass the 4096 byte limit used in the last
  // case.
  everyRow.printSampling_GSps = 1000;
  const SignalFileRows rows = SignalFileRowsOf(ev.currents, &ev.electronics, everyRow, 150, 0);

  // A prefix naming a missing folder: the file cannot be opened.
  {
    ConsoleCapture console;
    const std::string name = (folder.path / "missing" / "vq_1.txt").string();
    EXPECT_FALSE(SignalFile::Open(name));
    EXPECT_TRUE(console.Has("Unable to open " + name + " file"));
  }
  // The final name is taken by a folder: the rename fails.
  {
    ConsoleCapture console;
    const fs::path taken = folder.path / "taken_1.txt";
    fs::create_directory(taken);
    // Opening succeeds although the name is taken; the clash shows at Finish(), when the rename is
    // tried.
    std::optional<SignalFile> file = SignalFile::Open(taken.string());
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->WriteRows(rows));
    EXPECT_FALSE(file->Finish());
    EXPECT_TRUE(console.Has("Unable to write " + taken.string() + " file"));
    EXPECT_TRUE(fs::is_directory(taken));
    // Removed by the test itself, so that the final check counts just what SignalFile left.
    fs::remove(taken);
  }
  // The disk refuses more than 4 kB: the writes fail.
  {
    ConsoleCapture console;
    const std::string name = (folder.path / "full_1.txt").string();
    bool ok = true;
    {
      // Declared before `file`, so `file` is destroyed, and cleans up, while the limit still
      // holds. The block then ends the limit before the results are checked.
      const vqtest::FileSizeLimit full(4096);
      ASSERT_TRUE(full.Holds());
      std::optional<SignalFile> file = SignalFile::Open(name);
      ok = file.has_value();
      // Buffered output may fail in WriteRows() or not until Finish(), so the test accepts a
      // failure from either.
      if (file) ok = file->WriteRows(rows) && file->Finish();
    }
    EXPECT_FALSE(ok);
    EXPECT_TRUE(console.Has("Unable to write " + name + " file"));
  }
  EXPECT_TRUE(folder.Files().empty());
}
