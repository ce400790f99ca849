// "Load" and start-up with one argument: a saved sensor comes back solved, the same files are found
// under every spelling of its name, and bad files are refused without harm.

#include <gtest/gtest.h>
#include <hdf5.h>

#include <QPushButton>
#include <cmath>
#include <limits>

#include "FilesFixture.h"
#include "window/CurrentFixture.h"
#include "window/Look.h"

namespace {

using filestest::FilesTest;
using filestest::StartWindow;
using filestest::LoadFrom;
using filestest::ReadAll;
using filestest::SaveAs;
using filestest::Solve;
using filestest::WriteAll;
namespace fs = std::filesystem;

// The largest change that rounding the potentials to single precision can make to a field computed
// by differences between neighbouring nodes (V/m, or 1/m for the weighting field): half a float ulp
// of the largest potential on each of two nodes, over the smaller step.
double FieldBound(const Potentials& g, double maxPotential) {
  // The steps are in micrometres and become metres here. With a step of 1 um and a largest
  // potential of 1, the bound is 2 * 2^-24 / 1e-6, about 0.12 per metre.
  const double step = std::min(g.GetBinSizex(), g.GetBinSizey()) * 1e-6;
  return 2 * std::ldexp(maxPotential, -24) / step;
}

// The console lines of one event of "Currents" with a fixed seed.
std::string OneEventLines(VQGUI& gui, filestest::Console& console) {
  gui.injectedSeed = 20240611;
  // Comes before the clear, so that whatever this statement prints stays out of the returned text.
  vq::Line() << std::setprecision(6) << "";
  console.Clear();
  gui.currentsButton->click();
  // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
  // that returns a string.
  EXPECT_TRUE(windowtest::WaitForRun(gui));
  return console.Text();
}

// The window's potentials as the graph file holds them, in single precision, with their fields. In
// a gain layer the avalanche turns the last bits of a field into a different event, so an event is
// repeated only on the very potentials that were saved.
void RoundToStoredPrecision(VQGUI& gui) {
  Potentials& g = gui.sensorGrid;
  for (int j = 0; j < g.GetYMAX(); ++j)
    for (int i = 0; i < g.GetXMAX(); ++i) {
      // The cast rounds to the nearest float, and the setter gets that rounded value back, so the
      // window ends up with the numbers a Load would give it.
      g.SetdPotential(j, i, static_cast<float>(g.Getdpot(j, i)));
      g.SetwPotential(j, i, static_cast<float>(g.Getwpot(j, i)));
    }
  // The fields held so far were derived from the unrounded potentials and have to be computed
  // again before an event is run on them.
  ASSERT_TRUE(gui.CallCalculateFields());
}

// Whether the loaded window holds the first window's solved sensor.
void ExpectSameSensor(const VQGUI& first, const VQGUI& loaded) {
  const Potentials& a = first.sensorGrid;
  const Potentials& b = loaded.sensorGrid;
  // The sizes are fatal checks because the loops below index both grids with the limits of the
  // first.
  ASSERT_EQ(b.GetXMAX(), a.GetXMAX());
  ASSERT_EQ(b.GetYMAX(), a.GetYMAX());
  EXPECT_EQ(b.GetBinSizex(), a.GetBinSizex());
  EXPECT_EQ(b.GetBinSizey(), a.GetBinSizey());
  EXPECT_EQ(b.Getpitch(), a.Getpitch());
  EXPECT_EQ(b.Getwidth(), a.Getwidth());
  // Differences are counted and checked once after the loop, so that a bad load gives one message
  // with a number instead of one per node.
  int potentials = 0, charge = 0, fix = 0;
  for (int j = 0; j < a.GetYMAX(); ++j)
    for (int i = 0; i < a.GetXMAX(); ++i) {
      // Only the first window's value is cast, so this works whether or not that window was
      // rounded beforehand, and the loaded value must be exactly the float.
      potentials += b.Getdpot(j, i) != static_cast<float>(a.Getdpot(j, i)) ||
                    b.Getwpot(j, i) != static_cast<float>(a.Getwpot(j, i));
      // No cast here: the space charge has to agree to the last bit in the type the grid returns.
      charge += b.Getdopyx(j, i) != a.Getdopyx(j, i);
      fix += b.Getfix(j, i) != a.Getfix(j, i);
    }
  EXPECT_EQ(potentials, 0) << "nodes whose potentials differ from the saved ones";
  EXPECT_EQ(charge, 0) << "nodes whose space charge differs";
  EXPECT_EQ(fix, 0) << "nodes of another kind";

  // Must hold before the loop below reads the loaded fields node by node.
  ASSERT_TRUE(loaded.FieldsFitGrid());
  // The drift potential is taken to reach at most the bias plus 1 V, the weighting potential at
  // most 1. With 200 V and a step of 1 um the drift bound is 2 * 201 * 2^-24 / 1e-6, about 24 V/m.
  const double boundD = FieldBound(a, std::fabs(a.Getvbias()) + 1);
  const double boundW = FieldBound(a, 1);
  double worstD = 0, worstW = 0;
  for (int j = 0; j < a.GetYMAX(); ++j)
    for (int i = 0; i < a.GetXMAX(); ++i) {
      const Field &d0 = (*first.driftFieldGrid)(j, i), &d1 = (*loaded.driftFieldGrid)(j, i);
      const Field &w0 = (*first.weightingFieldGrid)(j, i), &w1 = (*loaded.weightingFieldGrid)(j, i);
      // Keeps the largest deviation over both components and the magnitude, so that a failure
      // reports how far off the worst node is.
      worstD = std::max({worstD, std::fabs(d0.GetFieldx() - d1.GetFieldx()), std::fabs(d0.GetFieldy() - d1.GetFieldy()),
                         std::fabs(d0.Getabs() - d1.Getabs())});
      worstW = std::max({worstW, std::fabs(w0.GetFieldx() - w1.GetFieldx()), std::fabs(w0.GetFieldy() - w1.GetFieldy()),
                         std::fabs(w0.Getabs() - w1.Getabs())});
    }
  EXPECT_LE(worstD, boundD) << "drift field, V/m";
  EXPECT_LE(worstW, boundW) << "weighting field, 1/m";
  EXPECT_EQ(loaded.gainon, first.gainon);
}

// Each sensor is solved and saved in one window and loaded into another, which must then hold the
// same grid, entries and fields and print the same event. The third row alters the second window
// before the Load, to show that the loaded grid does not depend on that entry.
TEST_F(FilesTest, ASavedSensorLoadsSolvedIntoANewWindow) {
  const auto none = [](VQGUI&) {};
  const struct {
    const char* name;
    std::function<void(VQGUI&)> make;        // the sensor, in the first window
    std::function<void(VQGUI&)> beforeLoad;  // the second window before the Load
  } sensors[] = {
      {"defaults", none, none},
      {"gain implant", [](VQGUI& g) {
         windowtest::MakeGainSensor(g);
         g.stripNumbEntry->SetNumber(1);
       },
       none},
      // The steps are not among the loaded keys: the stored grid decides, not the entries.
      {"defaults, loaded with a y step of 0.5", none, [](VQGUI& g) { g.stepYEntry->SetNumber(0.5); }},
  };
  windowtest::CopyEnergyLossFile();
  for (const auto& s : sensors) {
    SCOPED_TRACE(s.name);
    // A new first window for each row, so that the gain implant of one row cannot carry over into
    // the next.
    gui = StartWindow();
    s.make(*gui);
    ASSERT_TRUE(Solve(*gui));
    SaveAs(*gui, "s1");
    // Done after the save, so that the files are written from the potentials as solved, and before
    // the event, so that both windows simulate on identical numbers.
    RoundToStoredPrecision(*gui);
    const std::string event = OneEventLines(*gui, console);
    auto second = StartWindow();
    s.beforeLoad(*second);
    console.Clear();
    LoadFrom(*second, "s1");
    const std::vector<std::string> lines = console.Lines();
    const int loading = filestest::FindLine(lines, "Loading data from file sensors/data/s1.dat");
    const int reading = filestest::FindLine(
        lines, "Reading file sensors/graph/s1.h5: Number of bins in the histogram potential (x,y): " +
                   std::to_string(gui->sensorGrid.GetXMAX()) + " , " + std::to_string(gui->sensorGrid.GetYMAX()));
    EXPECT_GE(loading, 0) << console.Text();
    // Checks the order as well as the presence: the parameter file is announced before the graph
    // file.
    EXPECT_GT(reading, loading) << console.Text();
    EXPECT_FALSE(console.Contains("different bins")) << console.Text();
    EXPECT_FALSE(console.Contains("WARNING")) << console.Text();
    ExpectSameSensor(*gui, *second);
    EXPECT_TRUE(second->currentsButton->isEnabled());
    EXPECT_TRUE(second->potentialsButton->isEnabled());
    EXPECT_TRUE(second->driftDrawButton->isEnabled());
    EXPECT_TRUE(second->gridSolved);
    EXPECT_EQ(second->GetGainDoping(), gui->GetGainDoping());
    EXPECT_EQ(second->GetGainKind(), gui->GetGainKind());
    EXPECT_EQ(second->dopLevEntry->GetNumber(), gui->dopLevEntry->GetNumber());
    // Green marks a Load that succeeded, against the red and the "?" of a parameter file that
    // could not be used.
    EXPECT_EQ(look::ButtonBackground(second->loadButton), 0x00ff00);
    // The same event on the loaded sensor prints the same lines.
    EXPECT_EQ(OneEventLines(*second, console), event);
    // The rows all save under the name s1, so a file left over from one row could satisfy the next
    // one's Load.
    fs::remove("sensors/data/s1.dat");
    fs::remove("sensors/graph/s1.h5");
  }
}

TEST_F(FilesTest, StartUpWithTheNameOfASavedSensorComesUpSolved) {
  ASSERT_TRUE(Solve(*gui));
  SaveAs(*gui, "s1");
  console.Clear();
  // The first string stands for the program name, the second is the single argument that makes
  // start-up load a sensor.
  auto started = StartWindow({"velquin", "s1"});
  EXPECT_EQ(console.Lines().front(), "Loading file sensors/data/s1.dat");
  EXPECT_TRUE(console.Has("Loading data from file sensors/data/s1.dat")) << console.Text();
  // The argument had no extension, but the entry shows the name with it.
  EXPECT_EQ(started->dataNameEntry->text(), "s1.dat");
  EXPECT_TRUE(started->currentsButton->isEnabled());
  EXPECT_TRUE(started->gridSolved);
  // The first window was not rounded here; the comparison casts its potentials itself.
  ExpectSameSensor(*gui, *started);
}

// Every spelling of a name that Save understands, Load understands the same way.
TEST_F(FilesTest, SaveAndLoadFindTheSameFiles) {
  // The row with sub/ in its text needs this folder below both roots, for the parameter file and
  // for the graph.
  fs::create_directories("sensors/data/sub");
  fs::create_directories("sensors/graph/sub");
  ASSERT_TRUE(Solve(*gui));
  // Folder and extension are optional in the typed text. Just the final .dat is taken off to form
  // the graph name, so "s1.b.dat" keeps its inner dot and gives s1.b.h5, and a subfolder reappears
  // under sensors/graph.
  const struct {
    const char* text;
    const char* param;
    const char* graph;
  } cases[] = {
      {"s1", "sensors/data/s1.dat", "sensors/graph/s1.h5"},
      {"s1.dat", "sensors/data/s1.dat", "sensors/graph/s1.h5"},
      {"sensors/data/s1.dat", "sensors/data/s1.dat", "sensors/graph/s1.h5"},
      {"sensors/data/sub/s1", "sensors/data/sub/s1.dat", "sensors/graph/sub/s1.h5"},
      {"s1.b.dat", "sensors/data/s1.b.dat", "sensors/graph/s1.b.h5"},
      {".s1", "sensors/data/.s1.dat", "sensors/graph/.s1.h5"},
      {"", "sensors/data/.dat", "sensors/graph/.h5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    console.Clear();
    SaveAs(*gui, c.text);
    EXPECT_TRUE(console.Has(std::string("Saving data in ") + c.param)) << console.Text();
    EXPECT_TRUE(console.Has(std::string("Saving graph in ") + c.graph)) << console.Text();
    EXPECT_TRUE(console.Has("done ")) << console.Text();
    // Cleared between the two steps, so that the lines checked next can only come from the Load.
    console.Clear();
    LoadFrom(*gui, c.text);
    EXPECT_TRUE(console.Has(std::string("Loading data from file ") + c.param)) << console.Text();
    EXPECT_TRUE(console.Contains(std::string("Reading file ") + c.graph + ": ")) << console.Text();
    EXPECT_TRUE(gui->currentsButton->isEnabled());
    // Several spellings lead to the same two files; without the removal a Save that wrote
    // elsewhere could go unnoticed because the Load would find the previous row's files.
    fs::remove(c.param);
    fs::remove(c.graph);
  }
}

TEST_F(FilesTest, AMissingParameterFileStillLoadsPotentialsThatFit) {
  ASSERT_TRUE(Solve(*gui));
  SaveAs(*gui, "s1");
  fs::remove("sensors/data/s1.dat");
  auto second = StartWindow();
  console.Clear();
  LoadFrom(*second, "s1");
  // The two results are separate: the button reports the parameter file, while the enabled
  // currents button shows that the potentials were accepted. They fit because the new window
  // starts with the same settings the saved sensor was solved with.
  EXPECT_EQ(second->loadButton->text(), "?");
  EXPECT_EQ(look::ButtonBackground(second->loadButton), 0xff0000);
  EXPECT_FALSE(console.Contains("Loading data from file")) << console.Text();
  EXPECT_TRUE(second->currentsButton->isEnabled());
  ExpectSameSensor(*gui, *second);
}

// A parameter file that is no text file, or too large for one, is reported with "?" and applies
// nothing (not its defaults either); the potentials that fit still load.
TEST_F(FilesTest, AParameterFileThatIsNotOneAppliesNothing) {
  ASSERT_TRUE(Solve(*gui));
  SaveAs(*gui, "s1");
  // The two bytes are the little-endian UTF-16 byte order mark, and each character after them is
  // followed by a zero byte.
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("DETECT_HEIGHT 50\n")) utf16 += std::string{c, '\0'};
  const struct {
    const char* name;
    // The second content is a comment line that alone exceeds 1 MiB, followed by a valid setting
    // that must not take effect.
    std::string content;
  } cases[] = {{"UTF-16", utf16}, {"above 1 MiB", "# " + std::string(1024 * 1024, 'x') + "\nDETECT_HEIGHT 50\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll("sensors/data/s1.dat", c.content);
    auto second = StartWindow();
    // A value set before the Load reveals whether anything was written to the entries, defaults
    // included.
    second->temperatureEntry->SetNumber(250);
    console.Clear();
    LoadFrom(*second, "s1");
    EXPECT_EQ(second->loadButton->text(), "?");
    EXPECT_FALSE(console.Contains("Loading data from file")) << console.Text();
    EXPECT_EQ(second->temperatureEntry->GetNumber(), 250);
    EXPECT_TRUE(second->currentsButton->isEnabled());
    ExpectSameSensor(*gui, *second);
  }
}

TEST_F(FilesTest, RepeatedLoadsReleaseWhatTheyReplace) {
  ASSERT_TRUE(Solve(*gui));
  SaveAs(*gui, "s1");
  LoadFrom(*gui, "s1");
  // Measured after one Load, so that memory taken once and then kept does not count as growth.
  const long afterFirst = windowtest::ResidentKilobytes();
  // A weak pointer does not keep the field grid alive, so it expires exactly when the last owner
  // lets go. Any owner that still holds the replaced grid after a Load makes the check in the loop
  // fail.
  std::weak_ptr<const FieldGrid> previous = gui->driftFieldGrid;
  for (int i = 0; i < 4; ++i) {
    LoadFrom(*gui, "s1");
    EXPECT_TRUE(previous.expired());
    ASSERT_TRUE(gui->FieldsFitGrid());
    previous = gui->driftFieldGrid;
  }
  // The limit below is 20 MB for all four Loads together, so keeping even one Load's data would
  // exceed it.
  const long afterLast = windowtest::ResidentKilobytes();
  // A Load of the default sensor handles about 200 MB (grids, maps, fields). AddressSanitizer keeps
  // freed memory in quarantine, so there only the expiry above tells whether it was freed.
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(afterLast - afterFirst, 20 * 1024) << afterFirst << " kB, then " << afterLast << " kB";
#else
  (void)afterFirst;
  (void)afterLast;
#endif
}

TEST_F(FilesTest, LoadIsRefusedWhileCurrentsAreCalculated) {
  ASSERT_TRUE(Solve(*gui));
  SaveAs(*gui, "s1");
  // Differs from the saved sensor, so a Load that went ahead would show in this entry.
  gui->biasVoltageEntry->SetNumber(100);
  gui->SetRunActive(true);
  console.Clear();
  gui->dataNameEntry->setText("s1");
  // Called directly, since clicking a disabled button does nothing in Qt and the refusal itself
  // would then not be reached.
  gui->LoadData();
  gui->SetRunActive(false);
  // Compares the whole text, so the refusal has to be the only thing printed.
  EXPECT_EQ(console.Text(), "Load refused: currents are being calculated\n");
  EXPECT_EQ(gui->biasVoltageEntry->GetNumber(), 100);
}

// --- Bad files --------------------------------------------------------------------------------------

// Edits of a graph file, made with the HDF5 library itself.
void ReplaceWithShape(const std::string& path, const char* name, hsize_t rows, hsize_t cols) {
  const hid_t f = H5Fopen(path.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
  ASSERT_GE(f, 0);
  // The extent of an existing dataset stays as it was created, so the link is removed and a new
  // dataset takes over the name.
  H5Ldelete(f, name, H5P_DEFAULT);
  const hsize_t dims[2] = {rows, cols};
  const hid_t space = H5Screate_simple(2, dims, nullptr);
  const hid_t ds = H5Dcreate2(f, name, H5T_IEEE_F32LE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  // Zeros are finite, which leaves the shape as the thing to be refused.
  const std::vector<float> zeros(rows * cols, 0.0f);
  H5Dwrite(ds, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, zeros.data());
  // HDF5 by default keeps a file open while objects in it are, so the dataset is closed before the
  // file and the Load that follows finds it released.
  H5Dclose(ds);
  H5Sclose(space);
  H5Fclose(f);
}

void PutValue(const std::string& path, const char* name, hsize_t row, hsize_t col, float value) {
  const hid_t f = H5Fopen(path.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
  ASSERT_GE(f, 0);
  const hid_t ds = H5Dopen2(f, name, H5P_DEFAULT);
  const hid_t space = H5Dget_space(ds);
  const hsize_t start[2] = {row, col}, count[2] = {1, 1};
  // Selects the single element [row][col] in the file. The memory space below has one element too,
  // as the write needs equal counts on both sides.
  H5Sselect_hyperslab(space, H5S_SELECT_SET, start, nullptr, count, nullptr);
  const hid_t one = H5Screate_simple(2, count, nullptr);
  ASSERT_GE(H5Dwrite(ds, H5T_NATIVE_FLOAT, one, space, H5P_DEFAULT, &value), 0);
  H5Sclose(one);
  H5Sclose(space);
  H5Dclose(ds);
  H5Fclose(f);
}

// What a Load may have changed, seen from outside.
struct Snapshot {
  int xmax, ymax;
  bool solved, currents;
  // Holding the grid keeps its address from being reused, so two snapshots with the same pointer
  // really saw the same object.
  std::shared_ptr<const FieldGrid> field;
  double probe;  // a drift potential inside the sensor

  // The probe is initialised last because it uses ymax and xmax, which are declared before it. An
  // empty grid has no node to read and gives 0.
  explicit Snapshot(const VQGUI& g)
      : xmax(g.sensorGrid.GetXMAX()),
        ymax(g.sensorGrid.GetYMAX()),
        solved(g.gridSolved),
        currents(g.currentsButton->isEnabled()),
        field(g.driftFieldGrid),
        probe(g.sensorGrid.IsEmpty() ? 0 : g.sensorGrid.Getdpot(ymax / 2, xmax / 2)) {}
  // The fields are compared by pointer, so a field computed again counts as a change even if its
  // values are equal.
  bool operator==(const Snapshot& o) const {
    return xmax == o.xmax && ymax == o.ymax && solved == o.solved && currents == o.currents && field == o.field &&
           probe == o.probe;
  }
};

TEST_F(FilesTest, BadFilesPrintTheirLineAndChangeNothingTheyShouldNot) {
  // The good sensor, one of another geometry with the same grid sizes (one strip of three pitches),
  // and one saved before any solve.
  ASSERT_TRUE(Solve(*gui));
  SaveAs(*gui, "good");
  auto other = StartWindow();
  other->stripNumbEntry->SetNumber(1);
  other->strPitchEntry->SetNumber(903);
  ASSERT_TRUE(Solve(*other));
  // With equal sizes the datasets of the other sensor have the right shape, so that file can only
  // be refused for its geometry.
  ASSERT_EQ(other->sensorGrid.GetXMAX(), gui->sensorGrid.GetXMAX());
  ASSERT_EQ(other->sensorGrid.GetYMAX(), gui->sensorGrid.GetYMAX());
  SaveAs(*other, "other");
  other = StartWindow();
  SaveAs(*other, "unsolved");
  other.reset();

  const std::string graph = "sensors/graph/bad.h5";
  // What the window keeps: everything, the new grid without a solution, the old grid with currents
  // disabled, or a state with neither fields nor currents.
  enum Outcome { kUnchanged, kSetUpWithoutPotentials, kSetUpRefused, kFieldsRefused };
  // Each row spoils a fresh copy of the good files. A truncated file draws the same message as a
  // missing one. The value 3e38 is below the largest float, about 3.4e38, so it passes the check
  // for finite values that the NaN fails, and is refused only when the fields are computed.
  const struct {
    const char* name;
    std::function<void()> spoil;
    const char* line;  // the start of a printed line
    Outcome outcome;
  } cases[] = {
      {"missing graph file", [&] { fs::remove(graph); }, "File sensors/graph/bad.h5 does not exist", kUnchanged},
      {"truncated", [&] { fs::resize_file(graph, fs::file_size(graph) / 2); },
       "File sensors/graph/bad.h5 does not exist", kUnchanged},
      {"dhist1 of the wrong shape", [&] { ReplaceWithShape(graph, "dhist1", 2049, 1023); },
       "Potentials not loaded: sensors/graph/bad.h5: \"dhist1\" is 2049 x 1023, not 2049 x 1025", kUnchanged},
      {"whist1 a single row", [&] { ReplaceWithShape(graph, "whist1", 1, 1025); },
       "Potentials not loaded: sensors/graph/bad.h5: \"whist1\" is 1 x 1025", kUnchanged},
      {"a NaN", [&] { PutValue(graph, "whist1", 700, 300, std::numeric_limits<float>::quiet_NaN()); },
       "Potentials not loaded: sensors/graph/bad.h5: \"whist1\" holds a value that is not finite at [700][300]",
       kUnchanged},
      {"another geometry", [&] { fs::copy_file("sensors/graph/other.h5", graph, fs::copy_options::overwrite_existing); },
       "Root and potentials have different bins, cannot load the potential files", kSetUpWithoutPotentials},
      {"saved before any solve",
       [&] { fs::copy_file("sensors/graph/unsolved.h5", graph, fs::copy_options::overwrite_existing); },
       "Potentials not loaded: sensors/graph/bad.h5: it holds no solved potentials", kUnchanged},
      {"a drift potential the fields cannot follow", [&] { PutValue(graph, "dhist1", 700, 300, 3e38f); },
       "Fields not computed: the drift field is ", kFieldsRefused},
      {"garbage values",
       [] {
         WriteAll("sensors/data/bad.dat",
                  "DETECT_HEIGHT abc\nSTR_WIDTH 900\nKIND_GL 1e300\nDOPING_GL nan\nTEMPERATURE -5e9\nQUENCH 1e999\n");
       },
       "Potentials not loaded: the sensor of sensors/data/bad.dat cannot be set up", kSetUpRefused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row starts from a solved window, whatever the row before left behind.
    LoadFrom(*gui, "good");
    ASSERT_TRUE(gui->gridSolved);
    fs::copy_file("sensors/data/good.dat", "sensors/data/bad.dat", fs::copy_options::overwrite_existing);
    fs::copy_file("sensors/graph/good.h5", graph, fs::copy_options::overwrite_existing);
    c.spoil();
    // Taken after the files are spoiled and just before the Load, so that a difference can only
    // come from the Load.
    const Snapshot before(*gui);
    console.Clear();
    LoadFrom(*gui, "bad");
    EXPECT_GE(filestest::FindLine(console.Lines(), c.line), 0) << console.Text();
    const Snapshot after(*gui);
    switch (c.outcome) {
      case kUnchanged:
        EXPECT_TRUE(after == before);
        // The refusal has to come before the line that announces the reading.
        EXPECT_FALSE(console.Contains("Reading file")) << console.Text();
        break;
      case kSetUpWithoutPotentials:
        // The parameters are those of the good sensor, so the set-up goes through and drops the
        // previous solution, and then the potentials are refused: no fields, and a probe of 0.
        EXPECT_FALSE(after.solved);
        EXPECT_FALSE(after.currents);
        EXPECT_EQ(after.field, nullptr);
        EXPECT_EQ(after.probe, 0);
        EXPECT_TRUE(console.Has("***WARNING: sensors/graph/bad.h5 was saved with the parameter file "
                                "sensors/data/other.dat, not sensors/data/bad.dat"))
            << console.Text();
        break;
      case kFieldsRefused:
        EXPECT_FALSE(after.currents);
        EXPECT_EQ(after.field, nullptr);
        break;
      case kSetUpRefused:
        EXPECT_TRUE(console.Contains("***WARNING: sensors/data/bad.dat line 1: value \"abc\" of DETECT_HEIGHT"));
        EXPECT_TRUE(console.Has("Sensor not set up: the strip width is greater than the pitch")) << console.Text();
        // The grid, the fields and the potentials are still those of the good sensor, but currents
        // are disabled, so the full comparison of the unchanged rows would not hold here.
        EXPECT_EQ(after.xmax, before.xmax);
        EXPECT_EQ(after.field, before.field);
        EXPECT_EQ(after.probe, before.probe);
        EXPECT_FALSE(after.currents);
        break;
    }
  }
}

}  // namespace
