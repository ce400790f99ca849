// Object files: round trips of histograms, arrays and attributes; writes that fail leave the old
// file as it was; reads that find the wrong thing say what is wrong.

#include <H5Cpp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "kit/Canvas.h"
#include "kit/Graph.h"
#include "kit/Hist.h"
#include "kit/Line.h"
#include "kit/ObjectFile.h"
#include "kit/Text.h"
#include "support/Fifo.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder and a fresh fixture object, so a test can list the folder and
// expect exactly the files it made itself.
class ObjectFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep tests apart when several processes run at
    // once, because they all share the system's temporary folder.
    dir_ = fs::temp_directory_path() /
           ("vq_objectfile_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A crashed earlier run whose process id has been reused may have left this folder. Its files
    // would otherwise show up in Listing().
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // Write permission has to come back before the removal, since entries cannot be deleted from a
    // folder that forbids writing. The error-code overloads do not throw, so a folder that is
    // already gone does no harm.
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Binary mode keeps every byte as it is on disk. A file that cannot be opened gives an empty
  // string.
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Files in the test folder, so a temporary left behind shows.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
      names.push_back(e.path().filename().string());
    // A directory iterator promises no order, so the names are sorted to make the comparison with
    // an expected list repeatable.
    std::sort(names.begin(), names.end());
    return names;
  }
  // A small file to be replaced.
  void WriteOld(const std::string& path) {
    // The attribute "old" marks this file: a test can later tell from it whether the content was
    // replaced. ASSERT macros need a function returning void, and a failure here ends this helper
    // only.
    kit::ObjectWriter w;
    ASSERT_TRUE(w.Create(path)) << w.State().message;
    ASSERT_TRUE(w.WriteAttribute("/", "old", 1));
    ASSERT_TRUE(w.Commit()) << w.State().message;
  }
  fs::path dir_;
};

TEST_F(ObjectFileTest, HistogramsRoundTrip) {
  kit::Hist1F fixed("fixed", "Energy;E [MeV];Entries", 50, 0.0, 2.5);
  // The values run from 0 to 3.99 while the axis ends at 2.5, so from about i = 250 on the fills
  // go past the last bin.
  for (int i = 0; i < 400; ++i) fixed.Fill(0.01 * i);  // includes overflow
  // A weighted fill below the axis gives the underflow a content of its own, so losing it in the
  // file would show in GetContents().
  fixed.Fill(-1, 3.5);
  kit::Hist1F variable("variable", "", std::vector<double>{0, 0.1, 0.3, 1.0, 5.0});
  variable.SetBinContent(2, 7.25);
  variable.SetBinContent(4, 1e-30);
  kit::Hist2F map("map", "Map; x [um]; y [um]", 7, 0.0, 903.0, 5, -1.0, 200.0);
  // Every cell gets its own value, for example ix = 3, iy = 2 gives 0.1 * 23 = 2.3. With 7 bins
  // against 5 as well, a swap of the axes cannot pass unnoticed.
  for (int iy = 1; iy <= 5; ++iy)
    for (int ix = 1; ix <= 7; ++ix) map.SetBinContent(ix, iy, 0.1f * (10 * iy + ix));
  map.SetEntries(35);

  const std::string path = Path("h.h5");
  {
    // The writer lives in its own block and is destroyed before the reader opens the path, so what
    // is read can only come from the committed file.
    kit::ObjectWriter w;
    ASSERT_TRUE(w.Create(path)) << w.State().message;
    ASSERT_TRUE(w.WriteHist("fixed", fixed));
    // No CreateGroup("sub") comes before this, so the writer has to make the parent group by
    // itself.
    ASSERT_TRUE(w.WriteHist("sub/variable", variable));
    ASSERT_TRUE(w.WriteHist("map", map));
    ASSERT_TRUE(w.Commit()) << w.State().message;
  }
  kit::ObjectReader r;
  ASSERT_TRUE(r.Open(path));
  kit::Hist1F a, b;
  kit::Hist2F m;
  // The assertion keeps only whether the read succeeded, so the message comes from a second read,
  // which runs only when the first one failed.
  ASSERT_TRUE(r.ReadHist("fixed", a)) << r.ReadHist("fixed", a).message;
  ASSERT_TRUE(r.ReadHist("sub/variable", b));
  ASSERT_TRUE(r.ReadHist("map", m));

  EXPECT_EQ(a.GetFullTitle(), fixed.GetFullTitle());
  EXPECT_EQ(a.GetEntries(), fixed.GetEntries());
  EXPECT_FALSE(a.GetAxis('X').IsVariable());
  EXPECT_EQ(a.GetContents(), fixed.GetContents());  // under- and overflow too
  // Bins are 2.5 / 50 = 0.05 wide, so 0.0, 0.05 and 2.5 lie on edges and 2.4999 just below the
  // last one. There the smallest change in the restored axis would move a value to another bin.
  for (double x : {0.0, 0.05, 1.2345, 2.4999, 2.5}) EXPECT_EQ(a.FindBin(x), fixed.FindBin(x)) << x;

  EXPECT_TRUE(b.GetAxis('X').IsVariable());
  EXPECT_EQ(b.GetAxis('X').Edges(), variable.GetAxis('X').Edges());
  EXPECT_EQ(b.GetContents(), variable.GetContents());

  EXPECT_EQ(m.GetFullTitle(), map.GetFullTitle());
  EXPECT_EQ(m.GetNbinsX(), 7);
  EXPECT_EQ(m.GetNbinsY(), 5);
  EXPECT_EQ(m.GetEntries(), 35);
  for (int iy = 1; iy <= 5; ++iy)
    for (int ix = 1; ix <= 7; ++ix) EXPECT_EQ(m.GetBinContent(ix, iy), map.GetBinContent(ix, iy));
  EXPECT_EQ(m.GetAxis('Y').GetBinLowEdge(3), map.GetAxis('Y').GetBinLowEdge(3));
}

// The energy-loss table comes without title or entries: what is read is the edges and contents.
TEST_F(ObjectFileTest, HistogramWithoutOptionalAttributes) {
  const std::string path = Path("tesk.h5");
  {
    kit::ObjectWriter w;
    ASSERT_TRUE(w.Create(path));
    ASSERT_TRUE(w.CreateGroup("Silicon_Tesk"));
    // Four edges bound three bins, and the contents that follow hold just those three, without
    // under- or overflow. The group is put together by hand to show that these two datasets are
    // enough for ReadHist.
    ASSERT_TRUE(w.WriteVector("Silicon_Tesk/edges", {0.0, 1e-5, 3e-5, 1e-4}));
    ASSERT_TRUE(w.WriteVector("Silicon_Tesk/contents", {2, 5, 1}));
    ASSERT_TRUE(w.WriteAttribute("Silicon_Tesk", "slice_um", 1.0));
    ASSERT_TRUE(w.Commit());
  }
  kit::ObjectReader r;
  ASSERT_TRUE(r.Open(path));
  // The target starts with one bin and a title of its own. The read must replace the bins but keep
  // the title, because the file has none to offer.
  kit::Hist1F h("Silicon_Tesk", "kept", 1, 0, 1);
  ASSERT_TRUE(r.ReadHist("Silicon_Tesk", h));
  EXPECT_EQ(h.GetNbinsX(), 3);
  EXPECT_EQ(h.GetBinContent(2), 5);
  // With no stored entry count the histogram takes the sum of its contents: 2 + 5 + 1 = 8.
  EXPECT_EQ(h.GetEntries(), 8);
  EXPECT_EQ(h.GetTitle(), "kept");
  EXPECT_EQ(h.GetName(), "Silicon_Tesk");
}

TEST_F(ObjectFileTest, ArraysRoundTripWithTheirStorage) {
  const std::size_t rows = 130, cols = 33;  // more rows than one chunk
  std::vector<double> pot(rows * cols), dop(rows * cols);
  for (std::size_t j = 0; j < rows; ++j)
    for (std::size_t i = 0; i < cols; ++i) {
      pot[j * cols + i] = 200.0 * j / rows + 1e-7 * i;  // not representable as float
      // Large values that use the full precision of a double are compared exactly after the read,
      // so any detour through float on the way would be caught.
      dop[j * cols + i] = -1.234567890123e18 * std::sin(0.1 * i + j);
    }
  std::vector<float> w(rows * cols);
  for (std::size_t k = 0; k < w.size(); ++k) w[k] = static_cast<float>(k) / w.size();

  const std::string path = Path("a.h5");
  {
    kit::ObjectWriter wr;
    ASSERT_TRUE(wr.Create(path));
    // Doubles go in and 4-byte floats are stored, as the shape check confirms. Where no stored
    // type is given, the doubles of "dopyx" keep their 8 bytes.
    ASSERT_TRUE(wr.WriteArray("dhist1", pot.data(), rows, cols, kit::StoredType::kFloat32));
    ASSERT_TRUE(wr.WriteArray("whist1", w.data(), rows, cols));
    ASSERT_TRUE(wr.WriteArray("dopyx", dop.data(), rows, cols));
    // The cast tells the compiler the element type, which a bare nullptr would not. With zero rows
    // there is nothing to read through the pointer, so null is accepted here.
    ASSERT_TRUE(wr.WriteArray("empty", static_cast<const double*>(nullptr), 0, 5));
    ASSERT_TRUE(wr.Commit());
  }
  kit::ObjectReader r;
  ASSERT_TRUE(r.Open(path));
  kit::ArrayShape shape;
  ASSERT_TRUE(r.Shape("dhist1", shape));
  EXPECT_EQ(shape.dims, (std::vector<std::uint64_t>{rows, cols}));
  EXPECT_TRUE(shape.isFloat);
  EXPECT_EQ(shape.elementBytes, 4u);
  ASSERT_TRUE(r.Shape("dopyx", shape));
  EXPECT_EQ(shape.elementBytes, 8u);

  std::vector<double> back(rows * cols);
  ASSERT_TRUE(r.ReadArray("dhist1", rows, cols, back.data()));
  // The precision is lost once, when the value is narrowed for storage. Widening it again is
  // exact, so equality can be asked for instead of a tolerance.
  for (std::size_t k = 0; k < back.size(); ++k)
    ASSERT_EQ(back[k], static_cast<double>(static_cast<float>(pot[k]))) << k;
  ASSERT_TRUE(r.ReadArray("dopyx", rows, cols, back.data()));
  EXPECT_EQ(back, dop);
  std::vector<float> wb(rows * cols);
  ASSERT_TRUE(r.ReadArray("whist1", rows, cols, wb.data()));
  EXPECT_EQ(wb, w);
  EXPECT_TRUE(r.ReadArray("empty", 0, 5, back.data()));
}

TEST_F(ObjectFileTest, AttributesRoundTripOnRootGroupsAndDatasets) {
  const std::string path = Path("attr.h5");
  // The two escaped bytes are the micro sign in UTF-8. The letter m after them is no hexadecimal
  // digit, so the escape ends where it should.
  const std::string utf8 = "sensors/data/s\xc2\xb5m.dat";
  {
    kit::ObjectWriter w;
    ASSERT_TRUE(w.Create(path));
    ASSERT_TRUE(w.WriteAttribute("/", "xmax", 1025));
    // An empty object name means the root group just like "/": this attribute is written under one
    // name and read back under the other.
    ASSERT_TRUE(w.WriteAttribute("", "binx", 903.0 / 1025));
    ASSERT_TRUE(w.WriteAttribute("/", "parameter_file", utf8));
    ASSERT_TRUE(w.WriteAttribute("/", "empty", ""));
    ASSERT_TRUE(w.WriteAttribute("/", "solved", 0));
    // Writing an attribute again overwrites it, whereas writing a dataset name a second time is an
    // error that stops the writer, as FailedWritesLeaveTheOldFile checks.
    ASSERT_TRUE(w.WriteAttribute("/", "solved", 1));  // replaced
    ASSERT_TRUE(w.CreateGroup("potentials"));
    ASSERT_TRUE(w.WriteAttribute("potentials", "width_px", -7));
    ASSERT_TRUE(w.WriteVector("v", {1, 2}));
    ASSERT_TRUE(w.WriteAttribute("v", "title", " ; x [um]; y [um]"));
    ASSERT_TRUE(w.Commit());
  }
  kit::ObjectReader r;
  ASSERT_TRUE(r.Open(path));
  int xmax = 0, solved = 0, width = 0;
  double binx = 0;
  // The string for the empty attribute starts as "x", so a read that reports success without
  // assigning anything would be noticed.
  std::string file, empty = "x", title;
  EXPECT_TRUE(r.ReadAttribute("/", "xmax", xmax));
  EXPECT_TRUE(r.ReadAttribute("/", "binx", binx));
  EXPECT_TRUE(r.ReadAttribute("/", "parameter_file", file));
  EXPECT_TRUE(r.ReadAttribute("/", "empty", empty));
  EXPECT_TRUE(r.ReadAttribute("/", "solved", solved));
  EXPECT_TRUE(r.ReadAttribute("potentials", "width_px", width));
  EXPECT_TRUE(r.ReadAttribute("v", "title", title));
  EXPECT_EQ(xmax, 1025);
  EXPECT_EQ(binx, 903.0 / 1025);
  EXPECT_EQ(file, utf8);
  EXPECT_EQ(empty, "");
  EXPECT_EQ(solved, 1);
  EXPECT_EQ(width, -7);
  EXPECT_EQ(title, " ; x [um]; y [um]");
  EXPECT_TRUE(r.HasAttribute("/", "xmax"));
  EXPECT_FALSE(r.HasAttribute("/", "ymax"));
}

// Reads of the wrong thing fail with a message that names the object and the fault, and leave
// nothing of the file in what they fill.
TEST_F(ObjectFileTest, ReadsReportWhatIsWrong) {
  const std::string path = Path("bad.h5");
  {
    kit::ObjectWriter w;
    ASSERT_TRUE(w.Create(path));
    // The array is stored as 4 x 3 and later asked for as 3 x 4. Both have 12 values, so a check
    // of the count alone would let the wrong shape through.
    const std::vector<float> small(4 * 3, 1.0f);
    std::vector<double> nan(3 * 4, 2.0);
    // In rows of 4 the flat index 7 is row 7 / 4 = 1 and column 7 % 4 = 3, which is the position
    // [1][3] the message must give.
    nan[7] = NAN;
    ASSERT_TRUE(w.WriteArray("small", small.data(), 4, 3));
    ASSERT_TRUE(w.WriteArray("nan", nan.data(), 3, 4));
    ASSERT_TRUE(w.WriteVector("flat", {1, 2, 3}));
    ASSERT_TRUE(w.WriteBytes("bytes", {1, 2, 3}));
    ASSERT_TRUE(w.CreateGroup("group"));
    ASSERT_TRUE(w.WriteAttribute("/", "count", 3));
    ASSERT_TRUE(w.WriteAttribute("/", "size", 3.5));
    ASSERT_TRUE(w.CreateGroup("h1"));
    // The edge at index 2 repeats the one at index 1, so it is the first that does not increase.
    // The contents have the right size for four edges, which leaves the edges as the only fault.
    ASSERT_TRUE(w.WriteVector("h1/edges", {0, 1, 1, 2}));
    ASSERT_TRUE(w.WriteVector("h1/contents", {1, 2, 3}));
    ASSERT_TRUE(w.CreateGroup("h2"));
    // Three edges make two bins, yet three contents follow, so here the edges are valid and only
    // the sizes disagree.
    ASSERT_TRUE(w.WriteVector("h2/edges", {0, 1, 2}));
    ASSERT_TRUE(w.WriteVector("h2/contents", {1, 2, 3}));
    ASSERT_TRUE(w.Commit());
  }
  kit::ObjectReader r;
  ASSERT_TRUE(r.Open(path));
  struct Case {
    const char* name;
    // The buffer is passed to every case, but the reads of histograms and attributes ignore it and
    // fill a local of their own.
    std::function<kit::FileResult(const kit::ObjectReader&, std::vector<double>&)> read;
    std::string expected;  // part of the message
  };
  const Case cases[] = {
      {"missing dataset", [](auto& r, auto& b) { return r.ReadArray("dhist1", 4, 3, b.data()); },
       "\"dhist1\" is missing"},
      {"missing under a group",
       [](auto& r, auto& b) { return r.ReadArray("group/x/y", 4, 3, b.data()); }, "is missing"},
      {"wrong shape", [](auto& r, auto& b) { return r.ReadArray("small", 3, 4, b.data()); },
       "is 4 x 3, expected 3 x 4"},
      {"wrong rank", [](auto& r, auto& b) { return r.ReadArray("flat", 1, 3, b.data()); },
       "has rank 1, expected 2"},
      {"group for a dataset", [](auto& r, auto& b) { return r.ReadArray("group", 4, 3, b.data()); },
       "is a group, not a dataset"},
      {"not floating point", [](auto& r, auto& b) { return r.ReadArray("bytes", 1, 3, b.data()); },
       "floating-point"},
      {"not finite", [](auto& r, auto& b) { return r.ReadArray("nan", 3, 4, b.data()); },
       "not finite at [1][3]"},
      {"vector of rank 2", [](auto& r, auto& b) { return r.ReadVector("small", b); },
       "has rank 2, expected 1"},
      {"edges that do not increase",
       [](auto& r, auto&) {
         kit::Hist1F h;
         return r.ReadHist("h1", h);
       },
       "does not increase at [2]"},
      {"contents of the wrong size",
       [](auto& r, auto&) {
         kit::Hist1F h;
         return r.ReadHist("h2", h);
       },
       "holds 3 bins for 3 edges"},
      {"histogram that is a dataset",
       [](auto& r, auto&) {
         kit::Hist1F h;
         return r.ReadHist("flat", h);
       },
       "is a dataset"},
      {"missing attribute",
       [](auto& r, auto&) {
         int v;
         return r.ReadAttribute("/", "ymax", v);
       },
       "\"ymax\" of \"/\" is missing"},
      {"integer read as real",
       [](auto& r, auto&) {
         double v;
         return r.ReadAttribute("/", "count", v);
       },
       "is not a floating-point number"},
      {"real read as integer",
       [](auto& r, auto&) {
         int v;
         return r.ReadAttribute("/", "size", v);
       },
       "is not an integer"},
      {"attribute of a missing object",
       [](auto& r, auto&) {
         int v;
         return r.ReadAttribute("nothing", "a", v);
       },
       "\"nothing\" is missing"},
  };
  for (const Case& c : cases) {
    // Twelve values are enough for the largest shape any case asks for. The 9.0 appears in neither
    // array of the file, so a buffer value other than 9 or 0 must have come from the file.
    std::vector<double> buffer(12, 9.0);
    const kit::FileResult res = c.read(r, buffer);
    EXPECT_FALSE(res.ok) << c.name;
    EXPECT_NE(res.message.find(c.expected), std::string::npos) << c.name << ": " << res.message;
    EXPECT_NE(res.message.find(path), std::string::npos) << c.name << ": " << res.message;
    for (double v : buffer) EXPECT_TRUE(v == 0.0 || v == 9.0) << c.name;  // zeroed or untouched
  }
  // The histogram that failed to read is as it was.
  kit::Hist1F kept("kept", "t", 3, 0, 3);
  kept.SetBinContent(1, 4);
  EXPECT_FALSE(r.ReadHist("h2", kept));
  EXPECT_EQ(kept.GetNbinsX(), 3);
  EXPECT_EQ(kept.GetBinContent(1), 4);
  EXPECT_EQ(r.Kind("group"), kit::NodeKind::kGroup);
  EXPECT_EQ(r.Kind("small"), kit::NodeKind::kDataset);
  // Asking for the kind of something absent is no failure: it has an answer of its own, also below
  // a group that exists.
  EXPECT_EQ(r.Kind("group/none"), kit::NodeKind::kMissing);
}

TEST_F(ObjectFileTest, OpeningWhatIsNoObjectFileFails) {
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // reader tries the file.
  std::ofstream(Path("text.h5")) << "not hdf5\n";
  fs::create_directory(Path("folder.h5"));
  const vqtest::Fifo fifo(Path("pipe.h5"));
  ASSERT_TRUE(fifo.Made());
  const struct {
    std::string path;
    const char* cause;
  } cases[] = {
      {Path("none.h5"), "does not exist"},
      {Path("text.h5"), "cannot open as an object file"},
      {Path("folder.h5"), "it is a folder"},
      {fifo.Path(), "it is not a regular file"},  // a reader of a pipe would wait for a writer
  };
  for (const auto& c : cases) {
    kit::ObjectReader r;
    const kit::FileResult res = r.Open(c.path);
    EXPECT_FALSE(res.ok) << c.path;
    EXPECT_FALSE(r.IsOpen());
    EXPECT_NE(res.message.find(c.path), std::string::npos) << res.message;
    EXPECT_NE(res.message.find(c.cause), std::string::npos) << res.message;
  }
}

// A dataset may declare far more values than its file holds (never written, or a damaged header);
// the read refuses it before it allocates room for them.
TEST_F(ObjectFileTest, DeclaredSizesAreCheckedBeforeAnythingIsAllocated) {
  const std::string path = Path("declared.h5");
  {
    // The HDF5 library is called directly because the test needs datasets that declare a size and
    // hold no values.
    H5::H5File file(path, H5F_ACC_TRUNC);
    auto declare = [&](const char* name, hsize_t n, bool compressed, const std::vector<double>* data) {
      H5::DSetCreatPropList dcpl;
      if (compressed) {
        // Compression in HDF5 needs a chunked layout, and a chunk may not be larger than a dataset
        // of fixed size. The minimum therefore cuts the 65536 values down to n for short ones.
        const hsize_t chunk[1] = {std::min<hsize_t>(n, 1 << 16)};
        dcpl.setChunk(1, chunk);
        dcpl.setDeflate(1);
      }
      const hsize_t dims[1] = {n};
      H5::DataSet d = file.createDataSet(name, H5::PredType::IEEE_F64LE, H5::DataSpace(1, dims), dcpl);
      if (data) d.write(data->data(), H5::PredType::NATIVE_DOUBLE);
    };
    // A million zeros are 8 MB of doubles but compress to very little. This dataset is valid
    // although it declares more bytes than the whole file has, so the reader may not refuse on
    // that comparison alone.
    const std::vector<double> zeros(1000000, 0.0), few(11, 1.0);
    declare("unwritten", 200000000, false, nullptr);
    declare("unwritten_small", 1000, false, nullptr);
    declare("unwritten_compressed", 200000000, true, nullptr);
    declare("zeros_compressed", zeros.size(), true, &zeros);
    declare("eleven", few.size(), false, &few);
    // A map whose axes are small but whose contents would take 400 MB.
    H5::Group g = file.createGroup("map");
    // 10001 edges give 10000 bins on each axis, so both edge arrays pass as ordinary vectors and
    // only the product of the two is too large.
    std::vector<double> edges(10001);
    for (std::size_t i = 0; i < edges.size(); ++i) edges[i] = static_cast<double>(i);
    for (const char* axis : {"x_edges", "y_edges"}) {
      const hsize_t dims[1] = {edges.size()};
      g.createDataSet(axis, H5::PredType::IEEE_F64LE, H5::DataSpace(1, dims))
          .write(edges.data(), H5::PredType::NATIVE_DOUBLE);
    }
    const hsize_t cells[2] = {10000, 10000};
    g.createDataSet("contents", H5::PredType::IEEE_F32LE, H5::DataSpace(2, cells));
  }
  // This bound proves the setup: the 200 million doubles declared twice would take 1.6 GB each, so
  // they cannot really be in the file.
  ASSERT_LT(fs::file_size(path), 2'000'000u);
  kit::ObjectReader r;
  ASSERT_TRUE(r.Open(path));
  // A limit of 1u << 30 lies above all declared lengths, so the check against the stored bytes has
  // to answer. With kLongestVector the same compressed dataset is refused for its length, which is
  // thus tested first. The limit is inclusive: eleven values fail at 10 and pass at 11.
  const struct {
    const char* name;
    std::size_t maxLength;
    const char* refusal;  // nullptr: read
  } cases[] = {
      {"unwritten", 1u << 30, "more than the file of"},
      {"unwritten_small", 1u << 30, "declares 1000 values, but only 0 bytes of them are stored"},
      {"unwritten_compressed", 1u << 30, "more than the file of"},
      {"unwritten_compressed", kit::ObjectReader::kLongestVector, "more than the 67108864 it may hold"},
      {"eleven", 10, "declares 11 values, more than the 10 it may hold"},
      {"eleven", 11, nullptr},
      {"eleven", kit::ObjectReader::kLongestVector, nullptr},
      {"zeros_compressed", kit::ObjectReader::kLongestVector, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The single 7 must survive a refused read, which shows that the vector is neither resized nor
    // cleared.
    std::vector<double> v{7};
    const kit::FileResult res = r.ReadVector(c.name, v, true, c.maxLength);
    if (c.refusal) {
      EXPECT_FALSE(res.ok);
      EXPECT_NE(res.message.find(c.refusal), std::string::npos) << res.message;
      EXPECT_NE(res.message.find(path), std::string::npos) << res.message;
      EXPECT_EQ(v, std::vector<double>{7});
    } else {
      EXPECT_TRUE(res.ok) << res.message;
    }
  }
  // One bin per axis is the state the map must still have after the refusal, even though its edges
  // could be read without trouble.
  kit::Hist2F map("map", "", 1, 0, 1, 1, 0, 1);
  const kit::FileResult res = r.ReadHist("map", map);
  EXPECT_FALSE(res.ok);
  EXPECT_NE(res.message.find("\"map/contents\" declares 100000000 values"), std::string::npos) << res.message;
  EXPECT_EQ(map.GetNbinsX(), 1);
}

// A write that fails anywhere leaves the earlier file byte for byte and no temporary behind.
TEST_F(ObjectFileTest, FailedWritesLeaveTheOldFile) {
  const std::string path = Path("graph.h5");
  WriteOld(path);
  const std::string before = Bytes(path);
  struct Case {
    const char* name;
    // The results of the calls inside are dropped on purpose: the writer remembers its first
    // failure, and the loop asks State() for it.
    std::function<void(kit::ObjectWriter&)> writes;
  };
  const std::vector<double> data(6, 1.0);
  const Case cases[] = {
      {"same name twice",
       [&](kit::ObjectWriter& w) {
         w.WriteArray("dhist1", data.data(), 2, 3);
         w.WriteArray("dhist1", data.data(), 2, 3);
       }},
      {"attribute of a missing object",
       [](kit::ObjectWriter& w) { w.WriteAttribute("nothing", "a", 1); }},
      {"link to a missing object",
       [](kit::ObjectWriter& w) { w.HardLink("eh_pairs", "potential_currents"); }},
      {"group under a dataset",
       [&](kit::ObjectWriter& w) {
         w.WriteVector("v", data);
         w.CreateGroup("v/sub");
       }},
      {"writer destroyed without commit", [](kit::ObjectWriter& w) { w.CreateGroup("g"); }},
  };
  for (const Case& c : cases) {
    {
      // The writer's block ends before the folder is examined, so its destructor has run by then.
      // For the case without a commit, that is the only step that can remove the temporary.
      kit::ObjectWriter w;
      ASSERT_TRUE(w.Create(path));
      c.writes(w);
      // The last case makes no error, so State() is good and only the missing commit is tested.
      // The name is turned into a string because == on two char pointers would compare addresses.
      const bool last = std::string(c.name) == "writer destroyed without commit";
      if (!last) {
        EXPECT_FALSE(w.State().ok) << c.name;
        // Later writes are refused with the first failure, and so is the commit.
        const std::string first = w.State().message;
        // An equal message shows that the root cause is kept and not covered by a later, less
        // useful one.
        EXPECT_EQ(w.WriteAttribute("/", "later", 1).message, first) << c.name;
        const kit::FileResult done = w.Commit();
        EXPECT_FALSE(done.ok) << c.name;
        EXPECT_EQ(done.message, first) << c.name;
      }
    }
    EXPECT_EQ(Bytes(path), before) << c.name;
    EXPECT_EQ(Listing(), std::vector<std::string>{"graph.h5"}) << c.name;
  }
}

TEST_F(ObjectFileTest, WritesThatCannotStartSayWhy) {
  const std::string path = Path("graph.h5");
  WriteOld(path);
  const std::string before = Bytes(path);
  fs::create_directory(Path("folder.h5"));
  struct Case {
    std::string path, expected;
  };
  const Case cases[] = {
      {Path("missing/graph.h5"), "does not exist"},
      {Path("folder.h5"), "is a folder"},
      {"", "no file name"},
      {"/proc/graph.h5", "No such file or directory"},  // a folder that takes no new files
  };
  for (const Case& c : cases) {
    kit::ObjectWriter w;
    const kit::FileResult res = w.Create(c.path);
    EXPECT_FALSE(res.ok) << c.path;
    EXPECT_NE(res.message.find(c.expected), std::string::npos) << res.message;
    // After a failed Create both writing and committing fail too, so a caller that checks only the
    // commit still learns of the problem.
    EXPECT_FALSE(w.WriteAttribute("/", "a", 1).ok);
    EXPECT_FALSE(w.Commit().ok);
  }
  EXPECT_EQ(Bytes(path), before);
}

TEST_F(ObjectFileTest, UnwritableFolderLeavesTheOldFile) {
  // The superuser may write into any folder whatever its permission bits say, so the refusal this
  // test waits for would not come.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  const std::string path = Path("graph.h5");
  WriteOld(path);
  const std::string before = Bytes(path);
  // Read and execute still allow listing the folder and opening its files, but no new entry can be
  // made. The old file itself stays writable, so the refusal comes from the folder.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  kit::ObjectWriter w;
  const kit::FileResult res = w.Create(path);
  EXPECT_FALSE(res.ok);
  // The first letter is left out so that the text matches with a capital or a small p.
  EXPECT_NE(res.message.find("ermission"), std::string::npos) << res.message;
  EXPECT_FALSE(w.Commit().ok);
  fs::permissions(dir_, fs::perms::owner_all);
  EXPECT_EQ(Bytes(path), before);
  EXPECT_EQ(Listing(), std::vector<std::string>{"graph.h5"});
}

TEST_F(ObjectFileTest, CommitThatCannotRenameRemovesTheTemporary) {
  const std::string path = Path("graph.h5");
  kit::ObjectWriter w;
  ASSERT_TRUE(w.Create(path));
  ASSERT_TRUE(w.WriteAttribute("/", "a", 1));
  // The folder has to appear after Create, which refuses a path that is a folder. Made at this
  // point, it lets the writes succeed and the failure falls on the final rename.
  fs::create_directories(Path("graph.h5/inside"));  // the name is taken meanwhile
  const kit::FileResult res = w.Commit();
  EXPECT_FALSE(res.ok);
  EXPECT_NE(res.message.find("cannot put the file in place"), std::string::npos) << res.message;
  EXPECT_EQ(Listing(), std::vector<std::string>{"graph.h5"});
  EXPECT_TRUE(fs::is_directory(Path("graph.h5/inside")));
}

TEST_F(ObjectFileTest, CommitReplacesTheFileAndKeepsWriteOrder) {
  const std::string path = Path("graph.h5");
  WriteOld(path);
  kit::ObjectWriter w;
  ASSERT_TRUE(w.Create(path));
  ASSERT_TRUE(w.CreateGroup("potentials"));
  ASSERT_TRUE(w.CreateGroup("eh_pairs/pad1"));
  // The existing object comes first and the new name second. The target must already be there,
  // since a link to a missing object fails.
  ASSERT_TRUE(w.HardLink("eh_pairs", "potential_currents"));
  ASSERT_TRUE(w.CreateGroup("weighting"));
  const std::vector<float> m(6, 0.5f);
  ASSERT_TRUE(w.WriteArray("dhist1", m.data(), 2, 3));
  // This name would come first in alphabetical order but is written last, so the listing further
  // down tells creation order from name order.
  ASSERT_TRUE(w.WriteArray("a_first_by_name", m.data(), 2, 3));
  ASSERT_TRUE(w.WriteAttribute("eh_pairs/pad1", "number", 1));
  // Nothing is in place before the commit.
  {
    // The reader opens the same path while the writer is still at work and finds the old file,
    // because the new data goes to a temporary until the commit.
    kit::ObjectReader old;
    ASSERT_TRUE(old.Open(path));
    EXPECT_EQ(old.Kind("potentials"), kit::NodeKind::kMissing);
  }
  ASSERT_TRUE(w.Commit()) << w.State().message;
  EXPECT_EQ(Listing(), std::vector<std::string>{"graph.h5"});
  kit::ObjectReader r;
  ASSERT_TRUE(r.Open(path));
  std::vector<std::string> names;
  ASSERT_TRUE(r.List("/", names));
  EXPECT_EQ(names, (std::vector<std::string>{"potentials", "eh_pairs", "potential_currents",
                                             "weighting", "dhist1", "a_first_by_name"}));
  // The link is the same group, not a copy.
  int number = 0;
  EXPECT_TRUE(r.ReadAttribute("potential_currents/pad1", "number", number));
  EXPECT_EQ(number, 1);
  // The marker from WriteOld is gone, so the commit replaces the whole file and does not add to
  // it.
  EXPECT_FALSE(r.HasAttribute("/", "old"));
}

// A canvas group: the PNG as given, and per pad the data of what it shows.
TEST_F(ObjectFileTest, CanvasHoldsItsImageAndThePadsData) {
  auto canvas = kit::Canvas::Create("DriftPCanvas", "t", 800, 600);
  canvas->Divide(2, 1);
  auto h =
      std::make_shared<kit::Hist1F>("Enhist", "Energy;# of e/h per micron;Entries", 10, 0.0, 500.0);
  // Bins are 500 / 10 = 50 wide, so 74 falls into bin 2, from 50 to 100, and the weight 3 becomes
  // its content.
  h->Fill(74, 3);
  auto g = std::make_shared<kit::Graph>(std::vector<double>{0, 1, 2}, std::vector<double>{5, 6, 4});
  g->SetTitle("cut;x [um];V [V]");
  g->SetLineColor(2);
  canvas->cd(1);
  canvas->GetPad(1)->Draw(h, "");
  canvas->GetPad(1)->SetLogy(1);
  auto pad2 = canvas->GetPad(2);
  pad2->Draw(g, "AL");
  pad2->Draw(std::make_shared<kit::Line>(0, 1, 2, 3), "");
  pad2->Draw(std::make_shared<kit::Text>(0.5, 0.5, "label"), "");
  // These few bytes are no complete image, so the test also shows that they are stored as given.
  // The zero in the middle would cut them short if they were handled as a C string.
  const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0, 255};

  const std::string path = Path("c.h5");
  {
    kit::ObjectWriter w;
    ASSERT_TRUE(w.Create(path));
    ASSERT_TRUE(w.WriteCanvas("eh_pairs", *canvas, png, 800, 600)) << w.State().message;
    ASSERT_TRUE(w.Commit());
  }
  kit::ObjectReader r;
  ASSERT_TRUE(r.Open(path));
  std::vector<std::uint8_t> image;
  ASSERT_TRUE(r.ReadBytes("eh_pairs/png", image));
  EXPECT_EQ(image, png);
  std::string name;
  int width = 0;
  EXPECT_TRUE(r.ReadAttribute("eh_pairs", "canvas", name));
  EXPECT_TRUE(r.ReadAttribute("eh_pairs", "width_px", width));
  EXPECT_EQ(name, "DriftPCanvas");
  EXPECT_EQ(width, 800);
  std::vector<std::string> names;
  ASSERT_TRUE(r.List("eh_pairs", names));
  EXPECT_EQ(names, (std::vector<std::string>{"png", "pad1", "pad2"}));
  ASSERT_TRUE(r.List("eh_pairs/pad2", names));
  // Each name is the position in drawing order followed by the kind of object, so objects of the
  // same kind on one pad would not collide.
  EXPECT_EQ(names, (std::vector<std::string>{"0_graph", "1_line", "2_text"}));

  kit::Hist1F back;
  ASSERT_TRUE(r.ReadHist("eh_pairs/pad1/0_hist1", back));
  EXPECT_EQ(back.GetBinContent(2), 3);
  int logy = 0, color = 0;
  std::string xtitle, option;
  EXPECT_TRUE(r.ReadAttribute("eh_pairs/pad1", "logy", logy));
  EXPECT_EQ(logy, 1);
  EXPECT_TRUE(r.ReadAttribute("eh_pairs/pad1/0_hist1", "x_title", xtitle));
  // The title string is split at its semicolons: the part after the first is the x title, without
  // the main title before it.
  EXPECT_EQ(xtitle, "# of e/h per micron");
  std::vector<double> y;
  ASSERT_TRUE(r.ReadVector("eh_pairs/pad2/0_graph/y", y));
  EXPECT_EQ(y, (std::vector<double>{5, 6, 4}));
  EXPECT_TRUE(r.ReadAttribute("eh_pairs/pad2/0_graph", "line_color", color));
  EXPECT_TRUE(r.ReadAttribute("eh_pairs/pad2/0_graph", "option", option));
  EXPECT_EQ(color, 2);
  EXPECT_EQ(option, "AL");
  double xmax = 0;
  EXPECT_TRUE(r.ReadAttribute("eh_pairs/pad2", "x_max", xmax));
  // The graph's data reach x = 2, and the comparison leaves room for an axis range that extends
  // beyond them.
  EXPECT_GE(xmax, 2.0);
  std::string text;
  EXPECT_TRUE(r.ReadAttribute("eh_pairs/pad2/2_text", "title", text));
  EXPECT_EQ(text, "label");
}

// A save on the GUI thread while the worker reads its energy-loss table: each must see only its
// own file, complete.
TEST_F(ObjectFileTest, WritersAndReadersOnSeveralThreads) {
  const int kThreads = 4, kFiles = 15;
  // Each thread changes only its own element, so no lock is needed. Failures are counted here and
  // checked after the threads have ended, which keeps test macros out of them.
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int k = 0; k < kFiles; ++k) {
        const std::string p = Path("t" + std::to_string(t) + "_" + std::to_string(k) + ".h5");
        // The value identifies the file: thread 2 with k = 7 writes 2007 everywhere. Since k stays
        // below 1000, no two files share a value and any mix-up between threads shows.
        std::vector<double> v(64 * 10, t * 1000.0 + k);
        kit::ObjectWriter w;
        // The chain stops at the first failure, and the reads below are skipped as well, so a
        // broken file counts once.
        bool ok = w.Create(p).ok && w.WriteArray("m", v.data(), 64, 10).ok &&
                  w.WriteAttribute("/", "k", k).ok && w.Commit().ok;
        kit::ObjectReader r;
        std::vector<double> back(v.size());
        int kk = -1;
        ok = ok && r.Open(p).ok && r.ReadArray("m", 64, 10, back.data()).ok &&
             r.ReadAttribute("/", "k", kk).ok;
        failures[t] += !ok || back != v || kk != k;
      }
    });
  // The threads use the locals of this test by reference, so all must be joined before the counts
  // are read and before the test returns.
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

TEST_F(ObjectFileTest, UndividedCanvasIsPadZero) {
  auto canvas = kit::Canvas::Create("CurrentsCanvas", "t", 400, 300);
  auto g = std::make_shared<kit::Graph>(std::vector<double>{0, 1}, std::vector<double>{1, 2});
  canvas->Draw(g, "AL");
  const std::string path = Path("c0.h5");
  kit::ObjectWriter w;
  ASSERT_TRUE(w.Create(path));
  // No image bytes are given, yet the listing still contains "png": the entry is written even when
  // it is empty.
  ASSERT_TRUE(w.WriteCanvas("currents", *canvas, {}, 400, 300));
  ASSERT_TRUE(w.Commit());
  kit::ObjectReader r;
  ASSERT_TRUE(r.Open(path));
  std::vector<std::string> names;
  ASSERT_TRUE(r.List("currents", names));
  // Pads of a divided canvas count from 1, so the number 0 is free for what is drawn on the canvas
  // itself.
  EXPECT_EQ(names, (std::vector<std::string>{"png", "pad0"}));
  EXPECT_EQ(r.Kind("currents/pad0/0_graph/x"), kit::NodeKind::kDataset);
}

}  // namespace
