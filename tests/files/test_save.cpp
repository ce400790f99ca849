// "Save": the overwrite question, failures that lose nothing, and the graph file's layout.

#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "FilesFixture.h"
#include "files/SafeFile.h"
#include "kit/ObjectFile.h"
#include "settings/ParameterMap.h"
#include "window/Look.h"

namespace {

using filestest::FilesTest;
using filestest::StartWindow;
using filestest::PermissionsHold;
using filestest::ReadAll;
using filestest::SaveAs;
using filestest::Solve;
namespace fs = std::filesystem;

// Drives the window's Save against a work folder and compares three results: the lines printed to
// the console, the text and colour of the Save button, and the files on disk. A typical test
// changes the bias entry, saves under a name, then reads the parameter file in sensors/data and
// the graph file in sensors/graph back. The pending overwrite question lives in the window between
// calls, so the order of the saves is part of what is tested. The file writer underneath is also
// called directly once, and the graph file is read both through kit::ObjectReader and from Python.
constexpr long kGreen = 0x00ff00;
constexpr long kRed = 0xff0000;

// Both checks are non-fatal, so a wrong text does not hide a wrong colour. The colour is compared
// as 0xRRGGBB.
void ExpectButton(QPushButton* b, const char* text, long colour) {
  EXPECT_EQ(b->text().toStdString(), text);
  EXPECT_EQ(look::ButtonBackground(b), colour);
}

// Mode 0600 is narrower than a new file usually gets, so a replacement that took on the default
// mode would show up here. The failing write goes to a folder that does not exist and has to
// return false with a readable reason. The count of temporary files comes last so that it covers
// the successful and the failed write.
TEST(SafeFile, AReplacedFileKeepsItsPermissionsAndNoTemporaryStays) {
  windowtest::WorkFolder folder;
  filestest::WriteAll("kept.txt", "old");
  fs::permissions("kept.txt", fs::perms(0600));
  std::string error;
  ASSERT_TRUE(WriteFileSafely("kept.txt", "new", 3, error)) << error;
  EXPECT_EQ(ReadAll("kept.txt"), "new");
  EXPECT_EQ(fs::status("kept.txt").permissions(), fs::perms(0600));
  EXPECT_FALSE(WriteFileSafely("missing/x.txt", "new", 3, error));
  EXPECT_EQ(error, "cannot create a file in its folder: No such file or directory");
  EXPECT_EQ(filestest::TemporaryFiles("."), 0);
}

// The rows form one sequence in a single window and cannot be reordered. For example, saving s1 at
// 202 asks, the new file s2 at 203 is written and drops that question, so s1 at 204 has to ask
// again. Only two Saves of the same name in a row, as with s2 at 205 and 206, overwrite.
TEST_F(FilesTest, TheOverwriteQuestionBelongsToTheFileItWasAskedFor) {
  // Each step saves (or loads) with a bias of its own, so a written file shows which step wrote it.
  const struct {
    const char* action;  // "save" or "load"
    const char* name;
    int bias;
    bool asks;    // prints the question and writes nothing
    bool writes;  // both files written
  } steps[] = {
      {"save", "s1", 201, false, true},   // a new file: no question
      {"save", "s1", 202, true, false},   // it exists now
      {"save", "s2", 203, false, true},   // another new file is written at once
      {"save", "s1", 204, true, false},
      {"save", "s2", 205, true, false},   // the question for s1 does not answer for s2
      {"save", "s2", 206, false, true},   // the second Save of s2 does
      {"save", "s1", 207, true, false},
      {"load", "s1", 0, false, false},    // a Load clears the question, not the button
      {"save", "s1", 208, true, false},
      {"save", "s1", 209, false, true},
  };
  // Serves as the model of the disk: it changes only on rows that write, so after the refused 202
  // the file of s1 is still expected to hold 201.
  std::map<std::string, int> written;  // bias last written per name
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << step.action << " " << step.name << " " << step.bias);
    const std::string param = std::string("sensors/data/") + step.name + ".dat";
    const std::string graph = std::string("sensors/graph/") + step.name + ".h5";
    const std::string graphBefore = ReadAll(graph);
    console.Clear();
    // A load row has no save results to check, hence the continue, and its bias of 0 is unused.
    // The button check relies on the row before having asked, since the load leaves "sure?"
    // standing.
    if (std::string(step.action) == "load") {
      filestest::LoadFrom(*gui, step.name);
      EXPECT_EQ(gui->overwritePending, 0);
      ExpectButton(gui->saveButton, "sure?", kRed);
      continue;
    }
    gui->biasVoltageEntry->SetNumber(step.bias);
    SaveAs(*gui, step.name);
    EXPECT_EQ(console.Has("The file exists, overwrite?"), step.asks) << console.Text();
    // The count is taken before this row is entered into the map. The first Save of s2 (203)
    // therefore expects no "Overwriting", while the one at 206 finds the entry and does.
    EXPECT_EQ(console.Has("Overwriting"), step.writes && written.count(step.name)) << console.Text();
    EXPECT_EQ(console.Has("done "), step.writes) << console.Text();
    if (step.writes) written[step.name] = step.bias;
    // Runs on asking rows too, which proves that the question left the parameter file untouched.
    // The first row of each name writes, so the lookup never invents a 0 for a missing name.
    EXPECT_EQ(GetParameters(param.c_str()).at("BIAS_VOLTAGE"), written[step.name]);
    if (step.asks) {
      ExpectButton(gui->saveButton, "sure?", kRed);
      EXPECT_EQ(gui->overwritePending, 1);
      EXPECT_EQ(ReadAll(graph), graphBefore) << "the graph file was replaced";
    } else {
      ExpectButton(gui->saveButton, "Save", kGreen);
      EXPECT_EQ(gui->overwritePending, 0);
    }
  }
  EXPECT_EQ(filestest::TemporaryFiles("sensors/data") + filestest::TemporaryFiles("sensors/graph"), 0);
}

// What a failed Save prints, shows and leaves on disk.
TEST_F(FilesTest, AFailedSaveLosesNothing) {
  // The three cases fail at different points. A folder with mode 0555 accepts no new or renamed
  // entries. A file with mode 0444 in a writable folder could still be replaced by a rename, so
  // that case shows the file's own mode is respected. In the last case only the graph folder is
  // closed, so the parameter file is already new when the graph fails.
  const struct {
    const char* name;
    std::function<void()> prepare;
    std::function<void()> restore;
    bool paramWritten;  // the parameter file holds the new settings afterwards
    const char* line;   // printed on failure
  } cases[] = {
      {"sensors/data/ cannot be written", [] { fs::permissions("sensors/data", fs::perms(0555)); },
       [] { fs::permissions("sensors/data", fs::perms(0755)); }, false, "Data not saved"},
      {"the parameter file cannot be written", [] { fs::permissions("sensors/data/s1.dat", fs::perms(0444)); },
       [] { fs::permissions("sensors/data/s1.dat", fs::perms(0644)); }, false, "Data not saved"},
      {"sensors/graph/ cannot be written", [] { fs::permissions("sensors/graph", fs::perms(0555)); },
       [] { fs::permissions("sensors/graph", fs::perms(0755)); }, true, "Graph not saved: sensors/graph/s1.h5: "},
  };
  // The first Save creates both files, so later Saves of s1 have something to overwrite and
  // something to lose.
  ASSERT_TRUE(Solve(*gui));
  SaveAs(*gui, "s1");
  ASSERT_TRUE(console.Has("done ")) << console.Text();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string param = ReadAll("sensors/data/s1.dat");
    const std::string graph = ReadAll("sensors/graph/s1.h5");
    // Makes the settings differ from those on disk; otherwise an unwanted write of the parameter
    // file would leave identical bytes and go unnoticed.
    gui->biasVoltageEntry->SetNumber(gui->biasVoltageEntry->GetNumber() + 1);
    SaveAs(*gui, "s1");  // asks
    // Permissions are withdrawn only after the question has been asked, so the failure falls on
    // the confirmed Save that really writes.
    c.prepare();
    console.Clear();
    {
      // Mode bits do not stop a thread with root's rights, so the case is skipped if they cannot
      // be enforced. The skip returns from the test, which is why the permissions are restored
      // before it. The block limits the hold to the one Save under test.
      PermissionsHold hold;
      if (!hold.Holds()) {
        c.restore();
        GTEST_SKIP() << "file permissions cannot be made to hold for this test's thread";
      }
      SaveAs(*gui, "s1");
    }
    c.restore();
    EXPECT_TRUE(console.Has("Overwriting")) << console.Text();
    EXPECT_TRUE(console.Contains(c.line)) << console.Text();
    if (!c.paramWritten) {
      EXPECT_TRUE(console.Has("The directory does not exists")) << console.Text();
    }
    EXPECT_FALSE(console.Has("done ")) << console.Text();
    ExpectButton(gui->saveButton, "XXX", kRed);
    EXPECT_EQ(gui->overwritePending, 0);
    // The content must change exactly when the case says so: unchanged for the first two cases,
    // new for the third. The graph file stays the old one in every case.
    EXPECT_EQ(ReadAll("sensors/data/s1.dat") != param, c.paramWritten);
    EXPECT_EQ(ReadAll("sensors/graph/s1.h5"), graph);
    EXPECT_EQ(filestest::TemporaryFiles("sensors/data") + filestest::TemporaryFiles("sensors/graph"), 0);
  }

  // Missing folders: a new file cannot be made at all, and a question stays as it was.
  SaveAs(*gui, "s1");  // asks
  console.Clear();
  // The folder sensors/data/sub is missing, so this fails before any question about s3. The
  // pending question for s1 must survive, path included, unlike after a failed confirmed Save,
  // which clears it.
  SaveAs(*gui, "sub/s3");
  EXPECT_TRUE(console.Has("The directory does not exists")) << console.Text();
  EXPECT_TRUE(console.Has("Data not saved")) << console.Text();
  ExpectButton(gui->saveButton, "XXX", kRed);
  EXPECT_EQ(gui->overwritePending, 1);
  EXPECT_EQ(gui->overwritePendingPath, "sensors/data/s1.dat");

  // Only the data side gets its folder. The same Save now writes the parameter file and fails at
  // the graph, and it must not create sensors/graph/sub by itself.
  fs::create_directories("sensors/data/sub");
  console.Clear();
  SaveAs(*gui, "sub/s3");
  EXPECT_TRUE(fs::exists("sensors/data/sub/s3.dat"));
  EXPECT_TRUE(console.Contains("Graph not saved: sensors/graph/sub/s3.h5: cannot write: the folder")) << console.Text();
  EXPECT_FALSE(console.Has("done ")) << console.Text();
  ExpectButton(gui->saveButton, "XXX", kRed);
  EXPECT_FALSE(fs::exists("sensors/graph/sub"));
}

// The graph file as a reader sees it: its objects in write order, the grid's attributes, each canvas
// as an image, and the maps of the solved grid rounded to single precision.
TEST_F(FilesTest, TheGraphFileHoldsTheCanvasesAndTheSolvedGrid) {
  // Both cases share one window, so the unsolved one has to run first.
  const struct {
    const char* name;
    bool solve;
  } cases[] = {{"unsolved", false}, {"solved", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.solve) {
      ASSERT_TRUE(Solve(*gui));
    }
    console.Clear();
    SaveAs(*gui, c.name);
    ASSERT_TRUE(console.Has("done ")) << console.Text();
    EXPECT_EQ(console.Has("Saving...Number of bins in the histogram potential (x,y): 1025 , 2049"), c.solve)
        << console.Text();

    kit::ObjectReader r;
    ASSERT_TRUE(r.Open(std::string("sensors/graph/") + c.name + ".h5"));
    std::vector<std::string> names;
    ASSERT_TRUE(r.List("/", names));
    std::vector<std::string> expected = {"potentials", "eh_pairs", "potential_currents", "weighting", "currents",
                                         "oscilloscope"};
    if (c.solve) expected.insert(expected.end(), {"dhist1", "whist1", "dopyx"});
    EXPECT_EQ(names, expected);

    int solved = -1, xmax = 0, ymax = 0, nstrips = 0;
    double binx = 0, pitch = 0, thickness = 0;
    std::string param;
    EXPECT_TRUE(r.ReadAttribute("/", "solved", solved));
    EXPECT_EQ(solved, c.solve ? 1 : 0);
    EXPECT_TRUE(r.ReadAttribute("/", "parameter_file", param));
    EXPECT_EQ(param, std::string("sensors/data/") + c.name + ".dat");
    if (c.solve) {
      EXPECT_TRUE(r.ReadAttribute("/", "xmax", xmax) && r.ReadAttribute("/", "ymax", ymax));
      EXPECT_TRUE(r.ReadAttribute("/", "binx", binx) && r.ReadAttribute("/", "pitch_um", pitch));
      EXPECT_TRUE(r.ReadAttribute("/", "nstrips", nstrips) && r.ReadAttribute("/", "thickness_um", thickness));
      EXPECT_EQ(xmax, 1025);
      EXPECT_EQ(ymax, 2049);
      EXPECT_EQ(binx, gui->sensorGrid.GetBinSizex());
      EXPECT_EQ(pitch, 301);  // 300 made odd
      EXPECT_EQ(nstrips, 3);
      EXPECT_EQ(thickness, 200);
    }

    // The sixth canvas, potential_currents, is not in this list because its image is compared byte
    // for byte with that of eh_pairs below.
    for (const char* canvas : {"potentials", "eh_pairs", "weighting", "currents", "oscilloscope"}) {
      SCOPED_TRACE(canvas);
      std::vector<std::uint8_t> png;
      int w = 0, h = 0;
      ASSERT_TRUE(r.ReadBytes(std::string(canvas) + "/png", png));
      ASSERT_TRUE(r.ReadAttribute(canvas, "width_px", w) && r.ReadAttribute(canvas, "height_px", h));
      // Data that does not decode gives a null image of width 0. The lower bound on the width
      // rules out a match of two zeros.
      const QImage image = QImage::fromData(png.data(), static_cast<int>(png.size()), "PNG");
      EXPECT_EQ(image.width(), w);
      EXPECT_EQ(image.height(), h);
      EXPECT_GT(w, 100);
    }
    std::vector<std::uint8_t> a, b;
    ASSERT_TRUE(r.ReadBytes("eh_pairs/png", a) && r.ReadBytes("potential_currents/png", b));
    EXPECT_EQ(a, b);
    if (c.solve) {
      for (const char* pad : {"eh_pairs/pad1", "eh_pairs/pad2", "eh_pairs/pad3", "eh_pairs/pad4"})
        EXPECT_EQ(r.Kind(pad), kit::NodeKind::kGroup) << pad;
      const Potentials& g = gui->sensorGrid;
      // Sizes come from the file's own attributes, 1025 by 2049 nodes. The cast makes the product
      // a std::size_t multiplication.
      std::vector<float> d(static_cast<std::size_t>(xmax) * ymax), wp(d.size());
      std::vector<double> q(d.size());
      ASSERT_TRUE(r.ReadArray("dhist1", ymax, xmax, d.data()));
      ASSERT_TRUE(r.ReadArray("whist1", ymax, xmax, wp.data()));
      ASSERT_TRUE(r.ReadArray("dopyx", ymax, xmax, q.data()));
      // Mismatches are counted rather than reported one by one, as there are over two million
      // nodes.
      int wrong = 0;
      for (int j = 0; j < ymax; ++j)
        for (int i = 0; i < xmax; ++i) {
          // Rows run over y and columns over x, so node (j = 1, i = 0) is element 1025.
          const std::size_t k = static_cast<std::size_t>(j) * xmax + i;
          // Exact comparison works because both potentials go through the same rounding to float,
          // while the doping is stored as double and needs none.
          wrong += d[k] != static_cast<float>(g.Getdpot(j, i)) || wp[k] != static_cast<float>(g.Getwpot(j, i)) ||
                   q[k] != g.Getdopyx(j, i);
        }
      EXPECT_EQ(wrong, 0);
      // The back face is at 0 V, the strips at the bias.
      EXPECT_EQ(d[0], 0.0f);
      // Last row, middle column: 2048 * 1025 + 512 = 2099712. The Python test reads the same node
      // as d[2048, 512].
      EXPECT_EQ(d[static_cast<std::size_t>(ymax - 1) * xmax + xmax / 2], 200.0f);
    }
  }
  // After the Save pad 2 of the cut canvas is the current one.
  EXPECT_EQ(gui->driftPCanvas->GetCurrentPad(), gui->driftPCanvas->GetPad(2));
}

// The file opens in Python with h5py, as a user would read it.
TEST_F(FilesTest, PythonReadsTheGraphFile) {
  // A non-zero status covers a missing interpreter as well as a failed import.
  if (std::system("/usr/bin/python3 -c 'import h5py' > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-h5py is not installed (scripts/install-deps.sh installs it)";
  ASSERT_TRUE(Solve(*gui));
  SaveAs(*gui, "s1");
  // The shell sees the script inside double quotes, so the Python code uses single quotes only; a
  // double quote, dollar sign or backtick in it would be taken by the shell.
  const char* script =
      "/usr/bin/python3 -c \""
      "import h5py\n"
      "f = h5py.File('sensors/graph/s1.h5', 'r')\n"
      "d = f['dhist1']\n"
      "print(sorted(f.keys()))\n"
      "print(d.shape, d.dtype, f['dopyx'].dtype, d.attrs['units'], d.attrs['title'])\n"
      "print(f.attrs['xmax'], f.attrs['ymax'], f.attrs['solved'], f.attrs['parameter_file'])\n"
      "print(d[0, 0], d[2048, 512], bytes(f['potentials/png'][:4]))\n"
      "\"";
  FILE* p = ::popen(script, "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
  // A Python exception ends the script with a non-zero status, so it fails here with the output so
  // far instead of as a text mismatch.
  ASSERT_EQ(::pclose(p), 0) << out;
  // The names are sorted by the script, so this text says nothing about write order.
  EXPECT_EQ(out,
            "['currents', 'dhist1', 'dopyx', 'eh_pairs', 'oscilloscope', 'potential_currents', 'potentials', "
            "'weighting', 'whist1']\n"
            "(2049, 1025) float32 float64 V  ; x [um]; y [um]\n"
            "1025 2049 1 sensors/data/s1.dat\n"
            "0.0 200.0 b'\\x89PNG'\n");
}

}  // namespace
