// The parameter-file reader and the names of a sensor's files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "settings/Console.h"
#include "support/ConsoleCapture.h"
#include "settings/ParameterMap.h"

namespace {

namespace fs = std::filesystem;

using vqtest::ConsoleCapture;

// Checks how GetParameters turns a parameter file into a map of keys and numbers, and how
// SensorFilesFor derives file names from what a user typed. The reading tests share one pattern:
// Write puts the bytes on disk, a ConsoleCapture is opened, GetParameters runs, and then both the
// map and the console text are compared. The capture has to exist before the call, because the
// messages are part of the expected result. Unreadable or refused files are expected to fall back
// to the ParameterDefaults table, which has its own tests against a second copy of the values.
class ParameterFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's directory,
    // which TearDown deletes with everything in it.
    dir_ = fs::temp_directory_path() / ("vq_params_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Returns the path of the file it wrote. Each call overwrites the same p.dat, so a path from an
  // earlier call then names the new content. Binary mode matters: CR, LF and zero bytes must reach
  // the disk unchanged for the line-end and encoding cases. The temporary stream closes at the end
  // of its statement, so the content is complete before the path is handed out.
  std::string Write(const std::string& content) {
    const fs::path p = dir_ / "p.dat";
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  fs::path dir_;
};

TEST_F(ParameterFileTest, MissingFileGivesDefaultsWithTheWarning) {
  ConsoleCapture console;
  const std::string path = (dir_ / "none.dat").string();
  ParameterMap m = GetParameters(path.c_str());
  // The whole text is compared, so a "Loading file" line before the warning would fail here too.
  EXPECT_EQ(console.Text(),
            "\n***WARNING: Could not open parameter file " + path + "\nusing DEFAULT values\n\n");
  EXPECT_EQ(m.size(), 45u);
  for (const auto& [key, value] : ParameterDefaults()) EXPECT_EQ(m.at(key), value) << key;
}

TEST_F(ParameterFileTest, DirectoryIsTreatedAsUnreadable) {
  ConsoleCapture console;
  // On Linux a directory can be opened for reading and fails only when it is read, so a check of
  // the open alone would not catch this case.
  ParameterMap m = GetParameters(dir_.string().c_str());
  EXPECT_NE(console.Text().find("***WARNING: Could not open parameter file"), std::string::npos);
  EXPECT_EQ(m.at("DETECT_HEIGHT"), 200);
}

// The table of keys and defaults as the documentation of the parameter file gives it, written out here
// so that a changed default in the code's own table shows (Save writes the five keys without a
// control from it).
TEST_F(ParameterFileTest, DefaultsAreTheDocumentedTable) {
  // The order of the rows counts as well, since they are compared with the code's table by
  // position. The values can be compared exactly because equal literals give equal doubles.
  const std::pair<const char*, double> documented[] = {
      {"STRIP_NUMB", 3},      {"DETECT_HEIGHT", 200}, {"STR_PITCH", 300},    {"STR_WIDTH", 200},
      {"GAIN_SCL", 1.3},      {"AC", 0.1},            {"DOP_LEV", 1.2},      {"HE_GAIN_RAT", 0},
      {"GAIN_LYR_RSS", 10},   {"YPOSITION", 100},     {"IRRADIATION", 10},   {"BETA_ELECTRONS", 4.9},
      {"BETA_HOLES", 6.2},    {"DOUBLEJUNCTION", 1},  {"NA_OVER_ND", 0.5},   {"QUENCH", 1},
      {"PRINT", 40},          {"BIAS_VOLTAGE", 200},  {"DEPL_VOLTAGE", 10},  {"CAPACITANCE", 2},
      {"INDUCTANCE", 2},      {"IMPEDANCE", 50},      {"OSCOPE_BW", 2},      {"SHPR_INT_TIME", 3.5},
      {"SHPR_DCY_TIME", 5},   {"SHPR_TRANS", 4},      {"SHPR_NOISE", 1},     {"VTH", 10},
      {"BBBW", 2.5},          {"BBGAIN", 100},        {"BBVTH", 10},         {"BB_NOISE", 2},
      {"BB_IMP", 50},         {"PRECISION", 5},       {"SAMPLING", 1},       {"STEPX", 1},
      {"STEPY", 0.1},         {"SET_RANGE", 3},       {"CALIB", 5},          {"USERQ", 70},
      {"NUMBERP", 1},         {"TEMPERATURE", 300},   {"DOPING_GL", 0},      {"KIND_GL", 0},
      {"SHAPE_GL", 0},
  };
  const auto& table = ParameterDefaults();
  // An ASSERT, because the loop below indexes both tables with the same i and would run past the
  // end of the shorter one.
  ASSERT_EQ(table.size(), std::size(documented));
  ConsoleCapture console;
  const ParameterMap m = GetParameters((dir_ / "none.dat").string().c_str());
  ASSERT_EQ(m.size(), std::size(documented));
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].first, documented[i].first) << "position " << i;
    EXPECT_EQ(table[i].second, documented[i].second) << documented[i].first;
    // The map is checked besides the table, so a default that is right in the table but lost on
    // the way into the map also shows.
    EXPECT_EQ(m.at(documented[i].first), documented[i].second) << documented[i].first;
  }
}

TEST_F(ParameterFileTest, DefaultsAreTheDocumentedFortyFive) {
  const auto& d = ParameterDefaults();
  ASSERT_EQ(d.size(), 45u);
  EXPECT_EQ(d.front().first, "STRIP_NUMB");
  EXPECT_EQ(d.back().first, "SHAPE_GL");
  ParameterMap m = GetParameters("/nonexistent/x.dat");
  // Iteration is in byte order of the keys, the order in which a file is written.
  std::vector<std::string> keys;
  for (const auto& kv : m) keys.push_back(kv.first);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  auto pos = [&](const char* k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
  EXPECT_LT(pos("BBBW"), pos("BBGAIN"));
  // In byte order "_" (0x5F) comes after the capital letters (up to 0x5A), so BBVTH precedes
  // BB_IMP. A sort that ignores punctuation or follows a locale could turn this round.
  EXPECT_LT(pos("BBVTH"), pos("BB_IMP"));
}

// One complete file and what must come of it: the value expected under key, and whether a warning
// appears. When warns is true, key is also the name the warning must contain.
struct LineCase {
  const char* content;
  const char* key;
  double expected;
  bool warns;
};

// A "#" ends a line's data even without a blank before it, so "150#note" gives 150. The last good
// value wins, and a bad one leaves what was there: 120 followed by "abc" stays 120. A number must
// be valid as a whole, so "2OO" with letters O is rejected and not read as 2, and 1e999 is
// rejected because it overflows a double. A key without a value and a key in lower case change
// nothing and give no warning.
TEST_F(ParameterFileTest, LineSyntax) {
  const LineCase cases[] = {
      {"", "DETECT_HEIGHT", 200, false},
      {"# only a comment\n\n   \n", "DETECT_HEIGHT", 200, false},
      {"   \tDETECT_HEIGHT 150\n", "DETECT_HEIGHT", 150, false},
      {"DETECT_HEIGHT 5 # note\n", "DETECT_HEIGHT", 5, false},
      {"DETECT_HEIGHT 150#note\n", "DETECT_HEIGHT", 150, false},
      {"IRRADIATION 1e1\n", "IRRADIATION", 10, false},
      {"#STRIP_NUMB 5\n", "STRIP_NUMB", 3, false},
      {"strip_numb 5\n", "STRIP_NUMB", 3, false},
      {"STRIP_NUMB 7\r\nDETECT_HEIGHT 50\r\n", "DETECT_HEIGHT", 50, false},
      {"STRIP_NUMB 7\r\nDETECT_HEIGHT\r\n", "DETECT_HEIGHT", 200, false},
      {"DETECT_HEIGHT\n", "DETECT_HEIGHT", 200, false},
      {"DETECT_HEIGHT # note\n", "DETECT_HEIGHT", 200, false},
      {"DETECT_HEIGHT 100\nDETECT_HEIGHT 120\n", "DETECT_HEIGHT", 120, false},
      {"DETECT_HEIGHT 100", "DETECT_HEIGHT", 100, false},
      {"DETECT_HEIGHT +3\n", "DETECT_HEIGHT", 3, false},
      {"DETECT_HEIGHT .5\n", "DETECT_HEIGHT", 0.5, false},
      {"DETECT_HEIGHT 120\nDETECT_HEIGHT abc\n", "DETECT_HEIGHT", 120, true},
      {"DETECT_HEIGHT nan\n", "DETECT_HEIGHT", 200, true},
      {"DETECT_HEIGHT 1e999\n", "DETECT_HEIGHT", 200, true},
      {"DETECT_HEIGHT 2OO\n", "DETECT_HEIGHT", 200, true},
      {"DETECT_HEIGHT 1,5\n", "DETECT_HEIGHT", 200, true},
      {"DETECT_HEIGHT O200\n", "DETECT_HEIGHT", 200, true},
      // Byte-order mark and the three line ends.
      {"\xEF\xBB\xBFSTRIP_NUMB 7\n", "STRIP_NUMB", 7, false},
      {"\xEF\xBB\xBF", "STRIP_NUMB", 3, false},
      {"STRIP_NUMB 7\rDETECT_HEIGHT 50\r", "DETECT_HEIGHT", 50, false},
      {"STRIP_NUMB 7\rDETECT_HEIGHT 50", "STRIP_NUMB", 7, false},
      {"STRIP_NUMB 7\rDETECT_HEIGHT\rSTR_PITCH 9\r", "DETECT_HEIGHT", 200, false},
      {"STRIP_NUMB 7\n\rDETECT_HEIGHT 50\r\nSTR_PITCH 9\r", "STR_PITCH", 9, false},
      {"# r\xE9sum\xE9 in Latin-1\nDETECT_HEIGHT 50\n", "DETECT_HEIGHT", 50, false},
  };
  for (const auto& c : cases) {
    const std::string path = Write(c.content);
    ConsoleCapture console;
    ParameterMap m = GetParameters(path.c_str());
    const std::string text = console.Text();
    EXPECT_EQ(m.at(c.key), c.expected) << "file: " << c.content;
    // With start position 0, rfind can match only at the beginning, so this tests that the text
    // starts with the loading line. That holds for the empty file too.
    EXPECT_EQ(text.rfind("Loading file " + path + "\n", 0), 0u) << text;
    const bool warned = text.find("***WARNING") != std::string::npos;
    EXPECT_EQ(warned, c.warns) << "file: " << c.content << "\n" << text;
    if (c.warns) {
      EXPECT_NE(text.find(path), std::string::npos);
      EXPECT_NE(text.find("line "), std::string::npos);
      EXPECT_NE(text.find(c.key), std::string::npos);
    }
  }
}

TEST_F(ParameterFileTest, BadValueWarningNamesTheLine) {
  const std::string path = Write("STRIP_NUMB 5\n\nDETECT_HEIGHT abc\n");
  ConsoleCapture console;
  ParameterMap m = GetParameters(path.c_str());
  EXPECT_NE(console.Text().find(path + " line 3"), std::string::npos) << console.Text();
  EXPECT_EQ(m.at("STRIP_NUMB"), 5);
  EXPECT_EQ(m.at("DETECT_HEIGHT"), 200);

  // Every line end counts one line, a CR LF pair one.
  const std::string mixed = Write("STRIP_NUMB 5\r\n\rSTR_PITCH 9\nDETECT_HEIGHT abc\n");
  // The second Write replaced the first file under the same path, so the old messages are cleared
  // first. The lines are "STRIP_NUMB 5", an empty one ended by the lone CR, "STR_PITCH 9" and the
  // bad one. Counting CR LF twice would give 5, and ignoring the lone CR would give 3.
  console.Clear();
  GetParameters(mixed.c_str());
  EXPECT_NE(console.Text().find(mixed + " line 4"), std::string::npos) << console.Text();
}

// What is not a parameter file gets one warning and the defaults; nothing of it is read.
TEST_F(ParameterFileTest, FilesThatAreNotParameterTextAreRefusedWithOneWarning) {
  // Both values differ from the defaults 3 and 200, so a refused file that was partly read would
  // show in the map.
  const std::string lines = "STRIP_NUMB 7\nDETECT_HEIGHT 50\n";
  std::string utf16le = "\xFF\xFE", utf16be = "\xFE\xFF", bare16;
  // Each character becomes two bytes, one of them zero: "S" is 53 00 in little-endian order and 00
  // 53 in big-endian. bare16 has no mark, so only its zero bytes can give it away.
  for (char c : lines) {
    utf16le += std::string{c, '\0'};
    utf16be += std::string{'\0', c};
    bare16 += std::string{c, '\0'};
  }
  // The "# ", the newline and the 30 bytes of lines leave 1048576 - 33 = 1048543 letters x, so
  // filler and lines together are exactly 1 MiB. The filler is one long comment, which puts the
  // parameters at the very end, where a shortened read would lose them.
  const std::string filler = "# " + std::string(1024 * 1024 - 3 - lines.size(), 'x') + "\n";
  ASSERT_EQ((filler + lines).size(), 1024u * 1024u);
  const struct {
    const char* name;
    std::string content;
    const char* cause;  // nullptr: read
  } cases[] = {
      {"UTF-16 LE", utf16le, "is not a text file"},
      {"UTF-16 BE", utf16be, "is not a text file"},
      {"UTF-16 without mark", bare16, "is not a text file"},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + lines, "is not a text file"},
      {"one control byte", lines + "\x01\n", "is not a text file"},
      {"1 MiB and one byte", filler + lines + "#", "is larger than 1 MiB"},
      {"1 MiB", filler + lines, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.content);
    ConsoleCapture console;
    bool read = !c.cause;
    const ParameterMap m = GetParameters(path.c_str(), &read);
    const std::string text = console.Text();
    if (c.cause) {
      EXPECT_FALSE(read);
      // Comparing the full text proves that there is one warning and no loading line.
      EXPECT_EQ(text, "\n***WARNING: Parameter file " + path + " " + c.cause +
                          "; it is not read\nusing DEFAULT values\n\n");
      for (const auto& [key, value] : ParameterDefaults()) EXPECT_EQ(m.at(key), value) << key;
    } else {
      EXPECT_TRUE(read);
      EXPECT_EQ(text, "Loading file " + path + "\n");
      EXPECT_EQ(m.at("STRIP_NUMB"), 7);
      EXPECT_EQ(m.at("DETECT_HEIGHT"), 50);
    }
  }
}


struct NameCase {
  std::string typed;
  const char* name;
  const char* param;
  const char* graph;
};

// A name without a "." gets ".dat", and a leading "." does not count as one: ".s1" becomes
// ".s1.dat". The graph name drops only ".dat", so "s1.txt" keeps its ending and cannot collide
// with "s1.dat". A typed "sensors/data/" is not doubled, and in the graph path "sensors/graph/"
// takes its place. In the last row "ta/" stands at position 10, as it does in "sensors/data/", and
// the parameter path stays as typed.
TEST(SensorFileNames, NameRules) {
  const std::string longStem(100, 'a');  // first "." at position 100
  const std::string tooLong(101, 'a');   // first "." at position 101
  const NameCase cases[] = {
      {"s1", "s1.dat", "sensors/data/s1.dat", "sensors/graph/s1.h5"},
      {"s1.dat", "s1.dat", "sensors/data/s1.dat", "sensors/graph/s1.h5"},
      {"s1.txt", "s1.txt", "sensors/data/s1.txt", "sensors/graph/s1.txt.h5"},
      {"s1.b.dat", "s1.b.dat", "sensors/data/s1.b.dat", "sensors/graph/s1.b.h5"},
      {".s1", ".s1.dat", "sensors/data/.s1.dat", "sensors/graph/.s1.h5"},
      {"", ".dat", "sensors/data/.dat", "sensors/graph/.h5"},
      {"sensors/data/s1.dat", "sensors/data/s1.dat", "sensors/data/s1.dat", "sensors/graph/s1.h5"},
      {"sensors/data/sub/s1", "sensors/data/sub/s1.dat", "sensors/data/sub/s1.dat", "sensors/graph/sub/s1.h5"},
      {"data/s1", "data/s1.dat", "sensors/data/data/s1.dat", "sensors/graph/data/s1.h5"},
      {"0123456789ta/x", "0123456789ta/x.dat", "0123456789ta/x.dat", "sensors/graph/0123456789ta/x.h5"},
  };
  for (const auto& c : cases) {
    SensorFileNames n = SensorFilesFor(c.typed);
    EXPECT_EQ(n.name, c.name) << c.typed;
    EXPECT_EQ(n.paramPath, c.param) << c.typed;
    EXPECT_EQ(n.graphPath, c.graph) << c.typed;
  }
  // Position 100 is the last at which the first "." still counts. One further on, the name is
  // treated as having no ending and ".dat" is added.
  EXPECT_EQ(SensorFilesFor(longStem + ".x").name, longStem + ".x");
  EXPECT_EQ(SensorFilesFor(tooLong + ".x").name, tooLong + ".x.dat");
  // Different parameter files never share a graph file.
  EXPECT_NE(SensorFilesFor("s1.v2").graphPath, SensorFilesFor("s1.v3").graphPath);
}

}  // namespace
