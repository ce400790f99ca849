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

class ParameterFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vq_params_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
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
  EXPECT_EQ(console.Text(),
            "\n***WARNING: Could not open parameter file " + path + "\nusing DEFAULT values\n\n");
  EXPECT_EQ(m.size(), 45u);
  for (const auto& [key, value] : ParameterDefaults()) EXPECT_EQ(m.at(key), value) << key;
}

TEST_F(ParameterFileTest, DirectoryIsTreatedAsUnreadable) {
  ConsoleCapture console;
  ParameterMap m = GetParameters(dir_.string().c_str());
  EXPECT_NE(console.Text().find("***WARNING: Could not open parameter file"), std::string::npos);
  EXPECT_EQ(m.at("DETECT_HEIGHT"), 200);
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
  EXPECT_LT(pos("BBVTH"), pos("BB_IMP"));
}

struct LineCase {
  const char* content;
  const char* key;
  double expected;
  bool warns;
};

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
  };
  for (const auto& c : cases) {
    const std::string path = Write(c.content);
    ConsoleCapture console;
    ParameterMap m = GetParameters(path.c_str());
    const std::string text = console.Text();
    EXPECT_EQ(m.at(c.key), c.expected) << "file: " << c.content;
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
}

struct NameCase {
  std::string typed;
  const char* name;
  const char* param;
  const char* graph;
};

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
  EXPECT_EQ(SensorFilesFor(longStem + ".x").name, longStem + ".x");
  EXPECT_EQ(SensorFilesFor(tooLong + ".x").name, tooLong + ".x.dat");
  // Different parameter files never share a graph file.
  EXPECT_NE(SensorFilesFor("s1.v2").graphPath, SensorFilesFor("s1.v3").graphPath);
}

}  // namespace
