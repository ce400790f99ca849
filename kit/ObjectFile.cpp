/*
 * Writes and reads HDF5 files of histograms, plain arrays and whole canvases. ObjectWriter fills a
 * temporary file beside the target: Create opens it, the writes go through Run, and Commit flushes
 * it and renames it into place. The first failure deletes the temporary, and later writes return
 * the same error until the next Create. ObjectReader opens a file read-only, checks the kind and
 * type of what it finds before reading, and turns HDF5 exceptions into a FileResult. Both do their
 * work in an Impl while a Session holds the process-wide lock and captures HDF5's error text.
 */
#include "kit/ObjectFile.h"

#include <H5Cpp.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>

#include "kit/Box.h"
#include "kit/Canvas.h"
#include "kit/Ellipse.h"
#include "kit/Frame.h"
#include "kit/Function.h"
#include "kit/Gaxis.h"
#include "kit/Graph.h"
#include "kit/Hist.h"
#include "kit/Line.h"
#include "kit/Text.h"

namespace kit {
namespace {

namespace fs = std::filesystem;

// One lock for all HDF5 use of the process: the C++ layer keeps state of its own that the C
// library's lock does not cover.
std::recursive_mutex& H5Lock() {
  // Recursive because public calls nest: Run opens a Session, and on failure Fail calls Discard,
  // which opens another on the same thread. A plain mutex would block there.
  static std::recursive_mutex m;
  return m;
}

// Callback for H5Ewalk2. The upward walk begins at the deepest entry, so n == 0 is the cause and
// the entries after it, up to the API function, are passed over. When the first entry has no
// description, data keeps what it held.
herr_t InnermostError(unsigned n, const H5E_error2_t* err, void* data) {
  if (n == 0 && err && err->desc) *static_cast<std::string*>(data) = err->desc;
  return 0;
}

// The most specific entry of HDF5's error stack at the last failed call on this thread (the one
// that says "errno = 2, 'No such file'" rather than "H5Fcreate failed"). It is taken when the call
// fails, because closing the objects of the failed operation clears the stack before a caller
// could read it.
thread_local std::string lastError;

// HDF5 calls this when an API call fails, once a Session has installed it. Clearing first keeps
// the text of an earlier failure from being taken for this one when the stack offers no
// description.
herr_t CaptureError(hid_t stack, void*) {
  lastError.clear();
  H5Ewalk2(stack, H5E_WALK_UPWARD, InnermostError, &lastError);
  return 0;
}

// Held for the length of every public call. HDF5's error handling is per thread, so its printing
// is replaced by the capture on the calling thread each time.
class Session {
 public:
  // The lock comes first, as H5Eset_auto2 is an HDF5 call itself. A nested Session sets the same
  // handler again, which changes nothing.
  Session() : lock_(H5Lock()) { H5Eset_auto2(H5E_DEFAULT, CaptureError, nullptr); }

 private:
  std::lock_guard<std::recursive_mutex> lock_;
};

// The swap empties lastError, so a message is handed out once and cannot be attached to a later
// failure that captured none.
std::string TakeLastError() {
  std::string s;
  s.swap(lastError);
  return s;
}

// Has to run on the thread that failed, since the captured text is thread-local. The exception's
// own message is the fallback when nothing was captured.
std::string Why(const H5::Exception& e) {
  std::string s = TakeLastError();
  return s.empty() ? e.getDetailMsg() : s;
}

// A failed C call: throws with HDF5's own reason.
void Check(herr_t status, const char* what) {
  // HDF5's C functions signal failure by a negative status, so zero and positive values pass. The
  // name in what is used only when no text was captured: a failed H5Pcreate then gives "H5Pcreate
  // failed".
  if (status < 0) {
    const std::string s = TakeLastError();
    throw std::runtime_error(s.empty() ? std::string(what) + " failed" : s);
  }
}

// Lets an id be checked in the middle of an expression, as in the Hid declarations of
// EnsureGroups: a failure throws before the Hid is built, so there is nothing to close.
hid_t CheckId(hid_t id, const char* what) {
  if (id < 0) Check(-1, what);
  return id;
}

// Owns one id from the C API and closes it with the matching function at the end of the scope,
// also when a later Check throws. Copying is deleted because two owners would close the same id
// twice.
struct Hid {
  hid_t id = -1;
  herr_t (*close)(hid_t) = nullptr;
  Hid(hid_t i, herr_t (*c)(hid_t)) : id(i), close(c) {}
  ~Hid() {
    if (id >= 0 && close) close(id);
  }
  Hid(const Hid&) = delete;
  Hid& operator=(const Hid&) = delete;
};

// An empty name and "/" both mean the root group. HDF5 does not open an empty name, so code that
// opens groups puts "/" in its place.
bool IsRoot(const std::string& name) { return name.empty() || name == "/"; }

std::string Quoted(const std::string& name) {
  return "\"" + (IsRoot(name) ? std::string("/") : name) + "\"";
}

// Empty parts are dropped, so leading, trailing and doubled slashes make no difference: "/a//b/"
// gives "a" and "b". The root gives an empty list.
std::vector<std::string> Components(const std::string& name) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : name) {
    if (c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// Whether every link along name exists (H5Lexists itself fails on a missing intermediate group).
bool LinkExists(hid_t loc, const std::string& name) {
  if (IsRoot(name)) return true;
  std::string prefix;
  // For "a/b/c" this asks about "a", "a/b" and "a/b/c" in turn and stops at the first gap, so
  // H5Lexists is never asked about a name whose parent link was not found.
  for (const std::string& part : Components(name)) {
    prefix += (prefix.empty() ? "" : "/") + part;
    // Zero means that there is no such link, a negative value that the query failed; both count as
    // missing.
    if (H5Lexists(loc, prefix.c_str(), H5P_DEFAULT) <= 0) return false;
  }
  return true;
}

// Tests the links first and then the object behind them, because a soft link can exist while its
// target does not. Only then is the type asked for, and an HDF5 exception at that point is
// reported as missing too, so callers need handle just the four kinds.
NodeKind KindAt(const H5::H5File& file, const std::string& name) {
  if (IsRoot(name)) return NodeKind::kGroup;
  if (!LinkExists(file.getId(), name)) return NodeKind::kMissing;
  if (H5Oexists_by_name(file.getId(), name.c_str(), H5P_DEFAULT) <= 0) return NodeKind::kMissing;
  try {
    switch (file.childObjType(name)) {
      case H5O_TYPE_GROUP:
        return NodeKind::kGroup;
      case H5O_TYPE_DATASET:
        return NodeKind::kDataset;
      default:
        return NodeKind::kOther;
    }
  } catch (const H5::Exception&) {
    return NodeKind::kMissing;
  }
}

const char* KindText(NodeKind k) {
  switch (k) {
    case NodeKind::kMissing:
      return "missing";
    case NodeKind::kGroup:
      return "a group";
    case NodeKind::kDataset:
      return "a dataset";
    case NodeKind::kOther:
      return "neither a group nor a dataset";
  }
  return "?";
}

// Edges of an axis, n + 1 of them.
std::vector<double> EdgesOf(const Axis& a) {
  // The lower edge of bin n + 1 is the upper edge of bin n, so the low edges of bins 1 to n + 1
  // are the whole set: 3 bins over 0 to 3 give 0, 1, 2, 3.
  std::vector<double> e(a.GetNbins() + 1);
  for (int i = 0; i <= a.GetNbins(); ++i) e[i] = a.GetBinLowEdge(i + 1);
  return e;
}

// Whether edges are exactly those a fixed-bin axis over their span computes, so that a
// histogram read back bins values as the one written did.
bool FixedBins(const std::vector<double>& e) {
  const int n = static_cast<int>(e.size()) - 1;
  // Needs at least two edges; Edges() makes sure of that for data from a file. The edges 0, 1, 2,
  // 3 match the 3-bin axis over 0 to 3, while 0, 1, 3 do not, since 2 equal bins would meet at
  // 1.5. The comparison has no tolerance: an edge that is off by one rounding makes the axis
  // variable, which keeps the edges as stored.
  const Axis fixed(n, e.front(), e.back());
  for (int i = 0; i <= n; ++i)
    if (fixed.GetBinLowEdge(i + 1) != e[i]) return false;
  return true;
}

// Returns false only when the axis refuses the edges as variable ones; the fixed form is taken
// whenever it reproduces them exactly.
bool AxisFromEdges(Axis& a, const std::vector<double>& e) {
  if (FixedBins(e)) {
    a.Set(static_cast<int>(e.size()) - 1, e.front(), e.back());
    return true;
  }
  return a.Set(e);
}

// Last part of a temporary's name. The process id in front of it separates processes, this counter
// separates the files of one process; it is atomic so that no two threads get the same number.
std::atomic<unsigned> tempCounter{0};

}  // namespace

// ------------------------------------------------------------------------------ writer

struct ObjectWriter::Impl {
  // target is the path the caller asked for and the prefix of error messages; temp is the file
  // that HDF5 writes until Commit renames it.
  std::string target, temp;
  H5::H5File file;
  // Set once temp has been created and cleared when it is closed. Discard closes and removes temp
  // only while this is true.
  bool open = false;
  // Goes with each link made here, for groups, datasets and hard links alike, so that their names
  // are marked as UTF-8.
  H5::LinkCreatPropList lcpl;

  Impl() { lcpl.setCharEncoding(H5T_CSET_UTF8); }

  // Every missing group along the parents of name (or along name itself), made with its links
  // in creation order.
  void EnsureGroups(const std::string& name, bool includeLast) {
    std::vector<std::string> parts = Components(name);
    // For "run/a/edges" without the last part, the groups "run" and "run/a" are ensured and
    // "edges" is left for the dataset to take.
    if (!includeLast && !parts.empty()) parts.pop_back();
    std::string prefix;
    for (const std::string& part : parts) {
      prefix += (prefix.empty() ? "" : "/") + part;
      const NodeKind k = KindAt(file, prefix);
      if (k == NodeKind::kGroup) continue;
      if (k != NodeKind::kMissing)
        throw std::runtime_error("\"" + prefix + "\" exists and is " + KindText(k) +
                                 ", not a group");
      // Creation order can only be asked for when a group is made, and HDF5 accepts the index only
      // together with the tracking. ObjectReader::List uses this index to return the links in the
      // order they were written; a group that exists already is kept as it is.
      Hid gcpl(CheckId(H5Pcreate(H5P_GROUP_CREATE), "H5Pcreate"), H5Pclose);
      Check(H5Pset_link_creation_order(gcpl.id, H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED),
            "H5Pset_link_creation_order");
      Hid g(CheckId(H5Gcreate2(file.getId(), prefix.c_str(), lcpl.getId(), gcpl.id, H5P_DEFAULT),
                    "H5Gcreate2"),
            H5Gclose);
    }
  }

  void NewName(const std::string& name) {
    // Prepares a name for creation: afterwards its parents exist and the name itself is free.
    // Array and Vector call this before they create a dataset, so existing data is not replaced.
    if (IsRoot(name)) throw std::runtime_error("the root group cannot be written over");
    EnsureGroups(name, false);
    const NodeKind k = KindAt(file, name);
    if (k != NodeKind::kMissing)
      throw std::runtime_error("it exists already (" + std::string(KindText(k)) + ")");
  }

  // Takes rows * cols values in row-major order. memType describes the caller's memory and
  // fileType the file; HDF5 converts between them while writing, for instance doubles into 32-bit
  // floats.
  void Array(const std::string& name, const void* data, const H5::PredType& memType,
             const H5::PredType& fileType, std::size_t rows, std::size_t cols) {
    NewName(name);
    const hsize_t dims[2] = {rows, cols};
    H5::DataSpace space(2, dims);
    H5::DSetCreatPropList dcpl;
    // Filters need a chunked layout and a chunk dimension may not be 0, so an empty array is
    // created without either and nothing is written. A chunk spans full rows, at most 64 of them:
    // 1000 x 500 is cut into chunks of 64 x 500, while 10 x 500 is a single chunk of 10 x 500.
    if (rows > 0 && cols > 0) {
      const hsize_t chunk[2] = {std::min<hsize_t>(64, rows), cols};
      dcpl.setChunk(2, chunk);
      // Filters run in the order they are added. Shuffle has to come before deflate: it puts bytes
      // of the same position in a number side by side, which deflate then packs better.
      dcpl.setShuffle();
      dcpl.setDeflate(1);
    }
    H5::DataSet ds =
        file.createDataSet(name, fileType, space, dcpl, H5::DSetAccPropList::DEFAULT, lcpl);
    if (rows > 0 && cols > 0) ds.write(data, memType);
  }

  // Stored without chunks or filters, so on reading CheckDeclared can hold the declared length
  // against the bytes stored. With n = 0, as for a function without parameters, the dataset is
  // created with length 0 and nothing is written.
  void Vector(const std::string& name, const void* data, std::size_t n, const H5::PredType& memType,
              const H5::PredType& fileType) {
    NewName(name);
    const hsize_t dims[1] = {n};
    H5::DataSpace space(1, dims);
    H5::DataSet ds = file.createDataSet(name, fileType, space, H5::DSetCreatPropList::DEFAULT,
                                        H5::DSetAccPropList::DEFAULT, lcpl);
    if (n > 0) ds.write(data, memType);
  }

  // Runs f on the group or dataset called object.
  void OnObject(const std::string& object, const std::function<void(H5::H5Object&)>& f) {
    // The root is taken first because an empty name has to become "/". The opened object lives
    // only for the call of f, so f must not keep a reference to it.
    if (IsRoot(object)) {
      H5::Group g = file.openGroup("/");
      f(g);
      return;
    }
    const NodeKind k = KindAt(file, object);
    if (k == NodeKind::kGroup) {
      H5::Group g = file.openGroup(object);
      f(g);
    } else if (k == NodeKind::kDataset) {
      H5::DataSet d = file.openDataSet(object);
      f(d);
    } else {
      // A missing object ends here as well: writing an attribute does not create the group or
      // dataset it belongs to.
      throw std::runtime_error(Quoted(object) + " is " + KindText(k));
    }
  }

  // Replaces an attribute of the same name, since createAttribute fails on a name in use.
  // DrawnObject depends on it: for a histogram "title" is written by Hist1 or Hist2 and then again
  // by Common.
  template <class T>
  void Attribute(const std::string& object, const std::string& name, const H5::DataType& fileType,
                 const H5::DataType& memType, const T& value) {
    OnObject(object, [&](H5::H5Object& o) {
      if (o.attrExists(name)) o.removeAttr(name);
      H5::Attribute a = o.createAttribute(name, fileType, H5::DataSpace(H5S_SCALAR));
      // The string overload of write() takes the text itself; &value would hand HDF5 the address
      // of the std::string object instead of its characters.
      if constexpr (std::is_same_v<T, std::string>)
        a.write(memType, value);
      else
        a.write(memType, &value);
    });
  }

  // Takes bools as well, such as a line's ndc, and stores them as 0 or 1. The file type is fixed
  // to little-endian 32 bits, whatever the machine uses.
  void Int(const std::string& object, const std::string& name, int v) {
    Attribute(object, name, H5::PredType::STD_I32LE, H5::PredType::NATIVE_INT, v);
  }
  void Real(const std::string& object, const std::string& name, double v) {
    Attribute(object, name, H5::PredType::IEEE_F64LE, H5::PredType::NATIVE_DOUBLE, v);
  }
  void String(const std::string& object, const std::string& name, const std::string& v) {
    // Variable length, so no maximum has to be chosen for the text. The one type serves as both
    // file and memory type.
    H5::StrType t(H5::PredType::C_S1, H5T_VARIABLE);
    t.setCset(H5T_CSET_UTF8);
    Attribute(object, name, t, t, v);
  }

  void Hist1(const std::string& name, const Hist1F& live) {
    const Hist1F h(live);  // binning and contents from one moment
    const Axis x = h.GetAxis('X');
    const std::vector<float> c = h.GetContents();
    const int n = x.GetNbins();
    EnsureGroups(name, true);
    const std::vector<double> edges = EdgesOf(x);
    // GetContents returns n + 2 values. With n = 3, c[1] to c[3] go into the dataset, while c[0]
    // and c[4] become the underflow and overflow attributes; contents then has one value per bin
    // and edges one more, which ReadHist checks.
    const std::vector<double> contents(c.begin() + 1, c.begin() + 1 + n);
    Vector(name + "/edges", edges.data(), edges.size(), H5::PredType::NATIVE_DOUBLE,
           H5::PredType::IEEE_F64LE);
    Vector(name + "/contents", contents.data(), contents.size(), H5::PredType::NATIVE_DOUBLE,
           H5::PredType::IEEE_F64LE);
    String(name, "title", h.GetFullTitle());
    Real(name, "entries", h.GetEntries());
    Real(name, "underflow", c[0]);
    Real(name, "overflow", c[n + 1]);
  }

  void Hist2(const std::string& name, const Hist2F& h) {
    // Binning and contents from one moment: the worker may refill the map meanwhile.
    Axis x, y;
    std::vector<float> contents;
    std::size_t nx = 0, ny = 0;
    {
      // The Reader holds the map's mutex, so only copying is done inside these braces.
      // GetFullTitle() and GetEntries() below take the same mutex and would wait forever if the
      // Reader were still alive.
      const Hist2F::Reader r = h.Read();
      x = r.XAxis();
      y = r.YAxis();
      nx = r.Nx();
      ny = r.Ny();
      contents.resize(nx * ny);
      const float* d = r.Data();
      // Copies the inner cells row by row and leaves out the border of underflow and overflow.
      // With nx = 3 a row in memory is 5 wide: row 1 starts at index 6 and goes to contents[0] to
      // [2], row 2 starts at 11 and goes to contents[3] to [5].
      for (std::size_t iy = 1; iy <= ny; ++iy)
        std::copy_n(d + r.Index(1, static_cast<int>(iy)), nx, contents.begin() + (iy - 1) * nx);
    }
    EnsureGroups(name, true);
    const std::vector<double> xe = EdgesOf(x), ye = EdgesOf(y);
    Vector(name + "/x_edges", xe.data(), xe.size(), H5::PredType::NATIVE_DOUBLE,
           H5::PredType::IEEE_F64LE);
    Vector(name + "/y_edges", ye.data(), ye.size(), H5::PredType::NATIVE_DOUBLE,
           H5::PredType::IEEE_F64LE);
    // Rows are y and columns are x. ReadHist expects the same ny x nx, so swapping them here would
    // make maps that are not square unreadable.
    Array(name + "/contents", contents.data(), H5::PredType::NATIVE_FLOAT, H5::PredType::IEEE_F32LE,
          ny, nx);
    String(name, "title", h.GetFullTitle());
    Real(name, "entries", h.GetEntries());
    // These limits are for other users of the file; ReadHist takes the binning from the edge
    // datasets alone.
    Real(name, "x_min", x.GetXmin());
    Real(name, "x_max", x.GetXmax());
    Real(name, "y_min", y.GetXmin());
    Real(name, "y_max", y.GetXmax());
  }

  // Attributes that each drawn object gets, whatever its type. The group g must exist by now, so
  // callers run EnsureGroups, or a data writer that does, beforehand. Types without a title or
  // axis titles pass empty strings.
  void Common(const std::string& g, const Object& o, const std::string& title,
              const std::string& xt, const std::string& yt, const std::string& option,
              const LineAttributes& line) {
    String(g, "class", o.ClassName());
    String(g, "name", o.GetName());
    String(g, "title", title);
    String(g, "x_title", xt);
    String(g, "y_title", yt);
    String(g, "option", option);
    Int(g, "line_color", line.color);
    Int(g, "line_width", line.width);
    Int(g, "line_style", line.style);
  }

  // Serves both functions drawn by themselves and fits kept inside a histogram's group. The curve
  // is stored as sampled points next to the formula and the parameters, so it can be plotted
  // without evaluating the formula.
  void FunctionData(const std::string& g, const Function& f, const std::string& option) {
    EnsureGroups(g, true);
    std::vector<double> x, y;
    f.Sample(x, y);
    Vector(g + "/x", x.data(), x.size(), H5::PredType::NATIVE_DOUBLE, H5::PredType::IEEE_F64LE);
    Vector(g + "/y", y.data(), y.size(), H5::PredType::NATIVE_DOUBLE, H5::PredType::IEEE_F64LE);
    const std::vector<double> p = f.GetParameters(), e = f.GetParErrors();
    Vector(g + "/parameters", p.data(), p.size(), H5::PredType::NATIVE_DOUBLE,
           H5::PredType::IEEE_F64LE);
    Vector(g + "/errors", e.data(), e.size(), H5::PredType::NATIVE_DOUBLE,
           H5::PredType::IEEE_F64LE);
    Common(g, f, f.GetTitle(), "", "", option, f.GetLine());
    String(g, "formula", f.GetFormula());
    Real(g, "chi2", f.GetChisquare());
    Int(g, "ndf", f.GetNDF());
  }

  // Runs after Hist1 or Hist2, which make the group. Common overwrites the full title they stored
  // with its first part alone; the x and y titles get attributes of their own.
  void HistExtras(const std::string& g, const HistBase& h, const std::string& option) {
    const Axis x = h.GetAxis('X'), y = h.GetAxis('Y');
    Common(g, h, h.GetTitle(), x.style.title, y.style.title, option, h.GetLine());
    Real(g, "x_shown_min", x.ShownLo());
    Real(g, "x_shown_max", x.ShownHi());
    // Written only when a limit was set, so an absent "minimum" or "maximum" says that none was,
    // which a stored 0 could not express.
    if (h.HasMinimum()) Real(g, "minimum", h.GetMinimumSet());
    if (h.HasMaximum()) Real(g, "maximum", h.GetMaximumSet());
    const MarkerAttributes m = h.GetMarker();
    Int(g, "marker_color", m.color);
    Int(g, "marker_style", m.style);
    Real(g, "marker_size", m.size);
    // AddFunction keeps one function per name, so these groups do not collide: a fit called "gaus"
    // goes to "fit_gaus" under the histogram.
    for (const Function& f : h.GetFunctions()) FunctionData(g + "/fit_" + f.GetName(), f, "SAME");
  }

  // Chooses the layout by the object's dynamic type, and the first match wins. A type not listed
  // still gets a group with the common attributes. KindName tests the same types, so a new one has
  // to be added in both places, or its group would be named "object".
  void DrawnObject(const std::string& g, const DrawItem& item) {
    const Object* o = item.object.get();
    const std::string& opt = item.option;
    if (const auto* h = dynamic_cast<const Hist1F*>(o)) {
      Hist1(g, *h);
      HistExtras(g, *h, opt);
    } else if (const auto* h2 = dynamic_cast<const Hist2F*>(o)) {
      Hist2(g, *h2);
      HistExtras(g, *h2, opt);
      // HistExtras stores the shown range of x only. On a map y is a binned axis with a range of
      // its own, while the y of a 1-D histogram is the value axis, covered by "minimum" and
      // "maximum".
      const Axis y = h2->GetAxis('Y');
      Real(g, "y_shown_min", y.ShownLo());
      Real(g, "y_shown_max", y.ShownHi());
    } else if (const auto* gr = dynamic_cast<const Graph*>(o)) {
      EnsureGroups(g, true);
      std::vector<double> x, y;
      gr->GetPoints(x, y);
      Vector(g + "/x", x.data(), x.size(), H5::PredType::NATIVE_DOUBLE, H5::PredType::IEEE_F64LE);
      Vector(g + "/y", y.data(), y.size(), H5::PredType::NATIVE_DOUBLE, H5::PredType::IEEE_F64LE);
      Common(g, *gr, gr->GetTitle(), gr->GetXAxisStyle().title, gr->GetYAxisStyle().title, opt,
             gr->GetLine());
    } else if (const auto* f = dynamic_cast<const Function*>(o)) {
      FunctionData(g, *f, opt);
    } else if (const auto* l = dynamic_cast<const Line*>(o)) {
      EnsureGroups(g, true);
      // Get() copies the struct under one lock, so the end points and attributes belong together
      // even while another thread moves the line.
      const Line::Data d = l->Get();
      Common(g, *l, "", "", "", opt, d.line);
      Real(g, "x1", d.x1);
      Real(g, "y1", d.y1);
      Real(g, "x2", d.x2);
      Real(g, "y2", d.y2);
      Int(g, "ndc", d.ndc);
    } else if (const auto* b = dynamic_cast<const Box*>(o)) {
      EnsureGroups(g, true);
      const Box::Data d = b->Get();
      Common(g, *b, "", "", "", opt, d.line);
      Real(g, "x1", d.x1);
      Real(g, "y1", d.y1);
      Real(g, "x2", d.x2);
      Real(g, "y2", d.y2);
      Int(g, "fill_color", d.fill.color);
      Int(g, "fill_style", d.fill.style);
    } else if (const auto* e = dynamic_cast<const Ellipse*>(o)) {
      EnsureGroups(g, true);
      const Ellipse::Data d = e->Get();
      Common(g, *e, "", "", "", opt, d.line);
      Real(g, "x", d.x);
      Real(g, "y", d.y);
      Real(g, "r1", d.r1);
      Real(g, "r2", d.r2);
      Real(g, "phimin", d.phimin);
      Real(g, "phimax", d.phimax);
      Real(g, "theta", d.theta);
      Int(g, "fill_color", d.fill.color);
      Int(g, "fill_style", d.fill.style);
    } else if (const auto* t = dynamic_cast<const Text*>(o)) {
      EnsureGroups(g, true);
      const Text::Data d = t->Get();
      // A text has no line: its string is stored as the title, and its colour travels in a
      // LineAttributes whose other two fields are 0.
      Common(g, *t, d.text, "", "", opt, LineAttributes{d.color, 0, 0});
      Real(g, "x", d.x);
      Real(g, "y", d.y);
      Real(g, "size", d.size);
      Int(g, "font", d.font);
      Int(g, "align", d.align);
      Real(g, "angle", d.angle);
      Int(g, "ndc", d.ndc);
    } else if (const auto* a = dynamic_cast<const Gaxis*>(o)) {
      EnsureGroups(g, true);
      const Gaxis::Data d = a->Get();
      Common(g, *a, d.title, "", "", opt, LineAttributes{d.color, 1, 1});
      Real(g, "x1", d.x1);
      Real(g, "y1", d.y1);
      Real(g, "x2", d.x2);
      Real(g, "y2", d.y2);
      Real(g, "wmin", d.wmin);
      Real(g, "wmax", d.wmax);
      Int(g, "ndivisions", d.ndivisions);
      // The axis has an option of its own besides the one it was drawn with, which Common has
      // stored as "option"; the second name keeps them apart.
      String(g, "axis_option", d.option);
    } else {
      EnsureGroups(g, true);
      Common(g, *o, "", "", "", opt, LineAttributes{});
    }
  }

  // These words become part of group names in the file, so changing one changes the layout that
  // its readers see.
  static const char* KindName(const Object* o) {
    if (dynamic_cast<const Hist1F*>(o)) return "hist1";
    if (dynamic_cast<const Hist2F*>(o)) return "hist2";
    if (dynamic_cast<const Graph*>(o)) return "graph";
    if (dynamic_cast<const Function*>(o)) return "function";
    if (dynamic_cast<const Line*>(o)) return "line";
    if (dynamic_cast<const Box*>(o)) return "box";
    if (dynamic_cast<const Ellipse*>(o)) return "ellipse";
    if (dynamic_cast<const Text*>(o)) return "text";
    if (dynamic_cast<const Gaxis*>(o)) return "axis";
    return "object";
  }

  void PadData(const std::string& g, const PadSnapshot& pad) {
    EnsureGroups(g, true);
    Int(g, "number", pad.number);
    Real(g, "xlow", pad.rect.xlow);
    Real(g, "ylow", pad.rect.ylow);
    Real(g, "xup", pad.rect.xup);
    Real(g, "yup", pad.rect.yup);
    Real(g, "left_margin", pad.leftMargin);
    Real(g, "right_margin", pad.rightMargin);
    Real(g, "bottom_margin", pad.bottomMargin);
    Real(g, "top_margin", pad.topMargin);
    Int(g, "logx", pad.logx);
    Int(g, "logy", pad.logy);
    Int(g, "logz", pad.logz);
    Int(g, "gridx", pad.gridx);
    Int(g, "gridy", pad.gridy);
    // Computed from the same snapshot that supplies the objects, so the stored limits belong to
    // this pad. They are written only for a valid frame, and z only when there is one, so a reader
    // has to look at "has_frame" before asking for them.
    const Frame frame = ComputeFrame(pad);
    Int(g, "has_frame", frame.valid);
    if (frame.valid) {
      Real(g, "x_min", frame.xlo);
      Real(g, "x_max", frame.xhi);
      Real(g, "y_min", frame.ylo);
      Real(g, "y_max", frame.yhi);
      if (frame.hasZ) {
        Real(g, "z_min", frame.zlo);
        Real(g, "z_max", frame.zhi);
      }
    }
    for (std::size_t i = 0; i < pad.items.size(); ++i) {
      const DrawItem& item = pad.items[i];
      // A skipped item still uses up its index: a line, a null and a text give "0_line" and
      // "2_text". The index keeps two objects of the same kind apart and records their position in
      // the pad's list.
      if (!item.object) continue;
      DrawnObject(g + "/" + std::to_string(i) + "_" + KindName(item.object.get()), item);
    }
  }
};

// Building the Impl already creates an HDF5 property list, so the lock has to be held first.
ObjectWriter::ObjectWriter() {
  Session s;
  impl_ = std::make_unique<Impl>();
}

// A file that was not committed is thrown away here and the target stays as it was. After a Commit
// nothing is open and Discard returns at once.
ObjectWriter::~ObjectWriter() {
  Session s;
  Discard();
}

bool ObjectWriter::IsOpen() const { return impl_->open; }

// Ends the current file. The error stays in state_, so Run and Commit return it again until Create
// resets it; a caller may therefore do all its writes and look only at the result of Commit.
// Without a target the message stands alone, with no prefix.
FileResult ObjectWriter::Fail(std::string message) {
  Discard();
  state_ =
      FileResult::Error((impl_->target.empty() ? std::string() : impl_->target + ": ") + message);
  return state_;
}

// Does nothing when no file is open, so it can be called at any time. The file is closed before it
// is removed, and a failure to close is ignored because the data is unwanted by then.
void ObjectWriter::Discard() {
  Session s;
  if (!impl_->open) return;
  try {
    impl_->file.close();
  } catch (const H5::Exception&) {
    // The temporary is removed below whatever state it was left in.
  }
  impl_->open = false;
  // The error_code form of remove() does not throw on a file system error, which matters as the
  // destructor comes through here.
  std::error_code ec;
  fs::remove(impl_->temp, ec);
}

FileResult ObjectWriter::Create(const std::string& path) {
  Session s;
  // A file from an earlier Create that was not committed is dropped, not finished.
  Discard();
  impl_->target = path;
  // Without this reset, an error from the previous file would make Run refuse each write to the
  // new one.
  state_ = FileResult::Ok();
  if (path.empty()) return Fail("no file name given");
  std::error_code ec;
  const fs::path p(path);
  // A bare name such as "run.h5" has an empty parent path, which stands for the current folder.
  const fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  if (!fs::is_directory(dir, ec))
    return Fail("cannot write: the folder \"" + dir.string() + "\" does not exist");
  if (fs::is_directory(p, ec)) return Fail("cannot write: it is a folder");
  // Placed beside the target because rename() cannot move a file to another file system. For
  // "run.h5" in process 4711 the first temporary is "run.h5.tmp4711_0".
  impl_->temp = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(tempCounter++);
  try {
    H5::FileCreatPropList fcpl;
    // The root group comes into being with the file, so its creation order must be requested here;
    // EnsureGroups does the same for the groups it makes.
    Check(H5Pset_link_creation_order(fcpl.getId(), H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED),
          "H5Pset_link_creation_order");
    H5::FileAccPropList fapl;
    // A strong close also shuts the objects still open in the file. With a weaker degree a
    // leftover handle could keep the file open after close(), and Commit would rename it before
    // HDF5 had finished with it.
    fapl.setFcloseDegree(H5F_CLOSE_STRONG);
    // Exclusive creation fails when the temporary's name is already taken, rather than emptying
    // that file.
    impl_->file = H5::H5File(impl_->temp, H5F_ACC_EXCL, fcpl, fapl);
    impl_->open = true;
  } catch (const H5::Exception& e) {
    return Fail("cannot create the file: " + Why(e));
  } catch (const std::exception& e) {
    return Fail(std::string("cannot create the file: ") + e.what());
  }
  return state_;
}

// The one way into the file for the public write methods: it takes the lock, returns an earlier
// error unchanged and turns exceptions into Fail. A failed write therefore costs the whole new
// file, including what was written before it, while the target on disk keeps its old contents.
FileResult ObjectWriter::Run(const std::string& what, const std::function<void()>& write) {
  Session s;
  if (!state_) return state_;
  if (!impl_->open) return Fail("cannot write " + what + ": no file is open");
  try {
    write();
    return FileResult::Ok();
  } catch (const H5::Exception& e) {
    // H5::Exception does not derive from std::exception, so it needs a handler of its own; this
    // one also fetches the captured HDF5 text through Why.
    return Fail("cannot write " + what + ": " + Why(e));
  } catch (const std::exception& e) {
    return Fail("cannot write " + what + ": " + e.what());
  }
}

// Groups that exist are accepted, so the call can be repeated; a dataset anywhere along the path
// is an error.
FileResult ObjectWriter::CreateGroup(const std::string& name) {
  return Run("group " + Quoted(name), [&] { impl_->EnsureGroups(name, true); });
}

FileResult ObjectWriter::WriteArray(const std::string& name, const float* data, std::size_t rows,
                                    std::size_t cols) {
  return Run(Quoted(name), [&] {
    impl_->Array(name, data, H5::PredType::NATIVE_FLOAT, H5::PredType::IEEE_F32LE, rows, cols);
  });
}

// stored affects the file only: kFloat32 halves the size before compression and rounds the values
// to single precision.
FileResult ObjectWriter::WriteArray(const std::string& name, const double* data, std::size_t rows,
                                    std::size_t cols, StoredType stored) {
  return Run(Quoted(name), [&] {
    impl_->Array(
        name, data, H5::PredType::NATIVE_DOUBLE,
        stored == StoredType::kFloat32 ? H5::PredType::IEEE_F32LE : H5::PredType::IEEE_F64LE, rows,
        cols);
  });
}

FileResult ObjectWriter::WriteVector(const std::string& name, const std::vector<double>& values) {
  return Run(Quoted(name), [&] {
    impl_->Vector(name, values.data(), values.size(), H5::PredType::NATIVE_DOUBLE,
                  H5::PredType::IEEE_F64LE);
  });
}

FileResult ObjectWriter::WriteBytes(const std::string& name,
                                    const std::vector<std::uint8_t>& bytes) {
  return Run(Quoted(name), [&] {
    impl_->Vector(name, bytes.data(), bytes.size(), H5::PredType::NATIVE_UINT8,
                  H5::PredType::STD_U8LE);
  });
}

// The type of value decides what is stored: 3 becomes an integer and 3.0 a double. ReadAttribute
// converts between neither, so the reader has to ask with the same type.
FileResult ObjectWriter::WriteAttribute(const std::string& object, const std::string& name,
                                        int value) {
  return Run("attribute \"" + name + "\" of " + Quoted(object),
             [&] { impl_->Int(object, name, value); });
}

FileResult ObjectWriter::WriteAttribute(const std::string& object, const std::string& name,
                                        double value) {
  return Run("attribute \"" + name + "\" of " + Quoted(object),
             [&] { impl_->Real(object, name, value); });
}

FileResult ObjectWriter::WriteAttribute(const std::string& object, const std::string& name,
                                        const std::string& value) {
  return Run("attribute \"" + name + "\" of " + Quoted(object),
             [&] { impl_->String(object, name, value); });
}

// Gives an existing group or dataset a second name. The data is not copied, and both names are
// equal afterwards. The target is checked first, so a missing one is reported by name and no
// parent groups are made for the link.
FileResult ObjectWriter::HardLink(const std::string& target, const std::string& link) {
  return Run("link " + Quoted(link) + " to " + Quoted(target), [&] {
    const NodeKind k = KindAt(impl_->file, target);
    if (k == NodeKind::kMissing) throw std::runtime_error(Quoted(target) + " does not exist");
    impl_->NewName(link);
    impl_->file.link(target.c_str(), H5L_SAME_LOC, link.c_str(), impl_->lcpl);
  });
}

FileResult ObjectWriter::WriteHist(const std::string& name, const Hist1F& h) {
  return Run("histogram " + Quoted(name), [&] {
    // Hist1 would accept an existing group, because EnsureGroups passes over it, so the name is
    // tested here before anything is written into it.
    impl_->NewName(name);
    impl_->Hist1(name, h);
  });
}

FileResult ObjectWriter::WriteHist(const std::string& name, const Hist2F& h) {
  return Run("histogram " + Quoted(name), [&] {
    impl_->NewName(name);
    impl_->Hist2(name, h);
  });
}

FileResult ObjectWriter::WriteCanvas(const std::string& name, const Canvas& canvas,
                                     const std::vector<std::uint8_t>& png, int widthPx,
                                     int heightPx) {
  return Run("canvas " + Quoted(name), [&] {
    // Pads, margins and the list of objects come from this one snapshot. The objects themselves
    // are read later, when DrawnObject reaches them.
    const CanvasSnapshot snap = canvas.Snapshot();
    impl_->NewName(name);
    impl_->EnsureGroups(name, true);
    impl_->Vector(name + "/png", png.data(), png.size(), H5::PredType::NATIVE_UINT8,
                  H5::PredType::STD_U8LE);
    impl_->String(name, "canvas", snap.name);
    impl_->Int(name, "width_px", widthPx);
    impl_->Int(name, "height_px", heightPx);
    for (const PadSnapshot* pad : FlattenPads(snap.pad)) {
      // A divided pad shows its sub-pads; it is written only when it also holds objects itself.
      if (!pad->pads.empty() && pad->items.empty()) continue;
      impl_->PadData(name + "/pad" + pad->path, *pad);
    }
  });
}

// Close, flush and rename have to happen in this order. After success state_ is still Ok but no
// file is open, so the next write fails until Create is called again.
FileResult ObjectWriter::Commit() {
  Session s;
  if (!state_) return state_;
  if (!impl_->open) return Fail("cannot commit: no file is open");
  try {
    impl_->file.close();
  } catch (const H5::Exception& e) {
    return Fail("cannot close the file: " + Why(e));
  }
  // From here on Discard would do nothing, so the failure branches below remove the temporary
  // themselves.
  impl_->open = false;
  // The data must be on disk before the new name points at them, or a crash could leave an empty
  // file where the old one was.
  const int fd = ::open(impl_->temp.c_str(), O_RDONLY);
  // fsync() flushes the file, not just what went through this descriptor, so one opened for
  // reading after HDF5 has closed its own is enough. A failed open counts as not flushed.
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  std::error_code ec;
  if (!synced) {
    fs::remove(impl_->temp, ec);
    state_ = FileResult::Error(impl_->target + ": cannot flush the file to disk");
    return state_;
  }
  // rename() replaces an existing target in one step: whoever opens the path finds either the old
  // file or the complete new one.
  fs::rename(impl_->temp, impl_->target, ec);
  if (ec) {
    // Copied before remove() reuses ec and overwrites the reason.
    const std::string why = ec.message();
    fs::remove(impl_->temp, ec);
    state_ = FileResult::Error(impl_->target + ": cannot put the file in place: " + why);
    return state_;
  }
  return state_;
}

// ------------------------------------------------------------------------------ reader

struct ObjectReader::Impl {
  std::string path;
  H5::H5File file;
  bool open = false;
  // Size on disk as Open found it; CheckDeclared uses it as the upper bound for what a dataset can
  // contain.
  std::uintmax_t fileBytes = 0;

  // Whether `count` elements declared by a dataset can be read: at most `limit` of them, and no more
  // bytes than the file can hold (stored plainly, every byte is in the file; compressed, deflate
  // shrinks data at most about a thousandfold). Checked before anything is allocated for them.
  FileResult CheckDeclared(const std::string& name, const H5::DataSet& ds, std::uint64_t count,
                           std::uint64_t limit) const {
    if (count > limit)
      return Error(Quoted(name) + " declares " + std::to_string(count) + " values, more than the " +
                   std::to_string(limit) + " it may hold");
    // Calculated in double, so a large product cannot wrap round to a small one. In a file of 5000
    // bytes a plain dataset may declare up to 625 values of 8 bytes, and a compressed one up to
    // 687500 (5000 * 1100 / 8).
    const double bytes = static_cast<double>(count) * static_cast<double>(ds.getDataType().getSize());
    const bool compressed = ds.getCreatePlist().getNfilters() > 0;
    constexpr double kLargestDeflateRatio = 1100;
    const double room = static_cast<double>(fileBytes) * (compressed ? kLargestDeflateRatio : 1.0);
    if (bytes > room)
      return Error(Quoted(name) + " declares " + std::to_string(count) + " values (" +
                   std::to_string(static_cast<std::uint64_t>(bytes)) + " bytes), more than the file of " +
                   std::to_string(fileBytes) + " bytes holds");
    // A plain dataset can be declared without ever being written, and HDF5 then reports fewer
    // stored bytes than its extent needs. Compressed data is smaller than its extent by nature, so
    // the test leaves it out.
    if (!compressed && static_cast<double>(ds.getStorageSize()) < bytes)
      return Error(Quoted(name) + " declares " + std::to_string(count) + " values, but only " +
                   std::to_string(ds.getStorageSize()) + " bytes of them are stored");
    return FileResult::Ok();
  }

  // Puts the path in front. The "no object file is open" results do without it, as path may then
  // be empty or belong to a file already closed.
  FileResult Error(const std::string& m) const { return FileResult::Error(path + ": " + m); }

  // The dataset name, or the reason it cannot be read as one.
  FileResult Dataset(const std::string& name, H5::DataSet& ds) const {
    if (!open) return FileResult::Error("no object file is open");
    const NodeKind k = KindAt(file, name);
    if (k == NodeKind::kMissing) return Error(Quoted(name) + " is missing");
    if (k != NodeKind::kDataset)
      return Error(Quoted(name) + " is " + KindText(k) + ", not a dataset");
    // ds is opened only on this way out; after an error the caller must not use it.
    ds = file.openDataSet(name);
    return FileResult::Ok();
  }

  FileResult FloatShape(const std::string& name, H5::DataSet& ds,
                        std::vector<hsize_t>& dims) const {
    FileResult r = Dataset(name, ds);
    if (!r) return r;
    // Integers are refused rather than converted. The width is not tested: 32-bit and 64-bit
    // floats both pass, and HDF5 converts them when they are read.
    if (ds.getTypeClass() != H5T_FLOAT)
      return Error(Quoted(name) + " does not hold floating-point numbers");
    const H5::DataSpace space = ds.getSpace();
    dims.assign(space.getSimpleExtentNdims(), 0);
    // A scalar has rank 0 and leaves dims empty. Array and Vector then reject it by their rank
    // test.
    if (!dims.empty()) space.getSimpleExtentDims(dims.data());
    return FileResult::Ok();
  }

  template <class T>
  FileResult Array(const std::string& name, std::size_t rows, std::size_t cols, T* out, bool finite,
                   const H5::PredType& memType) const {
    // out needs room for rows * cols values. The shape must match exactly before read(), because
    // that call is given no buffer size and writes the dataset's full extent.
    H5::DataSet ds;
    std::vector<hsize_t> dims;
    FileResult r = FloatShape(name, ds, dims);
    if (!r) return r;
    if (dims.size() != 2)
      return Error(Quoted(name) + " has rank " + std::to_string(dims.size()) + ", expected 2");
    if (dims[0] != rows || dims[1] != cols)
      return Error(Quoted(name) + " is " + std::to_string(dims[0]) + " x " +
                   std::to_string(dims[1]) + ", expected " + std::to_string(rows) + " x " +
                   std::to_string(cols));
    // There is nothing to read, and out is not touched.
    if (rows * cols == 0) return FileResult::Ok();
    ds.read(out, memType);
    // Tests the values as converted to T, which are in out by now. A failure therefore leaves the
    // buffer filled; ReadArray zeroes it afterwards.
    if (finite) {
      for (std::size_t j = 0; j < rows; ++j)
        for (std::size_t i = 0; i < cols; ++i)
          if (!std::isfinite(out[j * cols + i]))
            return Error(Quoted(name) + " holds a value that is not finite at [" +
                         std::to_string(j) + "][" + std::to_string(i) + "]");
    }
    return FileResult::Ok();
  }

  // Here the length comes from the file, not from the caller, so it is limited by maxLength and
  // CheckDeclared before memory is taken. The values go into a local vector and reach out only
  // after the last check, so a failure leaves the caller's vector as it was.
  FileResult Vector(const std::string& name, std::vector<double>& out, bool finite,
                    std::size_t maxLength) const {
    H5::DataSet ds;
    std::vector<hsize_t> dims;
    FileResult r = FloatShape(name, ds, dims);
    if (!r) return r;
    if (dims.size() != 1)
      return Error(Quoted(name) + " has rank " + std::to_string(dims.size()) + ", expected 1");
    if (!(r = CheckDeclared(name, ds, dims[0], maxLength))) return r;
    std::vector<double> v(dims[0]);
    if (!v.empty()) ds.read(v.data(), H5::PredType::NATIVE_DOUBLE);
    if (finite)
      for (std::size_t i = 0; i < v.size(); ++i)
        if (!std::isfinite(v[i]))
          return Error(Quoted(name) + " holds a value that is not finite at [" + std::to_string(i) +
                       "]");
    out = std::move(v);
    return FileResult::Ok();
  }

  // The attribute, or the reason it cannot be read with type class cls.
  FileResult Attr(const std::string& object, const std::string& name, H5T_class_t cls,
                  const std::function<void(H5::Attribute&)>& read) const {
    if (!open) return FileResult::Error("no object file is open");
    const NodeKind k = KindAt(file, object);
    if (k != NodeKind::kGroup && k != NodeKind::kDataset)
      return Error(Quoted(object) + " is " + KindText(k));
    // Shared by the two branches below, since a group and a dataset are opened by different calls
    // but keep attributes in the same way.
    auto withObject = [&](H5::H5Object& o) -> FileResult {
      const std::string where = "attribute \"" + name + "\" of " + Quoted(object);
      if (!o.attrExists(name)) return Error(where + " is missing");
      H5::Attribute a = o.openAttribute(name);
      const H5T_class_t c = a.getTypeClass();
      const char* expected = cls == H5T_INTEGER ? "an integer"
                             : cls == H5T_FLOAT ? "a floating-point number"
                                                : "a string";
      // The type class must match: a value stored as an integer is refused when a floating-point
      // number is asked for.
      if (c != cls) return Error(where + " is not " + std::string(expected));
      // The callbacks give read() room for one value, so an array would run past it. A scalar and
      // an array of length 1 both have one point and pass; an empty dataspace has none and does
      // not.
      if (a.getSpace().getSimpleExtentNpoints() != 1)
        return Error(where + " is not a single value");
      read(a);
      return FileResult::Ok();
    };
    if (k == NodeKind::kGroup) {
      H5::Group g = file.openGroup(IsRoot(object) ? "/" : object);
      return withObject(g);
    }
    H5::DataSet d = file.openDataSet(object);
    return withObject(d);
  }

  // Runs a read; HDF5 failures become a message.
  FileResult Guard(const std::string& what, const std::function<FileResult()>& f) const {
    // f returns the failures it finds as results. What is caught here are exceptions from below
    // it, among them a failed allocation and the range error thrown by the int ReadAttribute.
    try {
      return f();
    } catch (const H5::Exception& e) {
      return Error("cannot read " + what + ": " + Why(e));
    } catch (const std::exception& e) {
      return Error("cannot read " + what + ": " + e.what());
    }
  }

  FileResult Edges(const std::string& name, std::vector<double>& e) const {
    FileResult r = Vector(name, e, true, ObjectReader::kLongestVector);
    if (!r) return r;
    if (e.size() < 2)
      return Error(Quoted(name) + " holds " + std::to_string(e.size()) +
                   " edges, at least 2 are needed");
    // Equal neighbours would make a bin of no width, so 0, 1, 1 is refused at [2].
    for (std::size_t i = 1; i < e.size(); ++i)
      if (!(e[i] > e[i - 1]))
        return Error(Quoted(name) + " does not increase at [" + std::to_string(i) + "]");
    return FileResult::Ok();
  }

  // An optional attribute: absent leaves value as it is.
  template <class T>
  FileResult Optional(const std::string& object, const std::string& name, T& value,
                      bool& present) const;
};

ObjectReader::ObjectReader() : impl_(std::make_unique<Impl>()) {}

ObjectReader::~ObjectReader() { Close(); }

bool ObjectReader::IsOpen() const { return impl_->open; }

FileResult ObjectReader::Open(const std::string& path) {
  Session s;
  // The previous file is closed before the new path is looked at, so after a failed Open no file
  // is open at all.
  Close();
  impl_->path = path;
  std::error_code ec;
  if (!fs::exists(path, ec)) return FileResult::Error(path + ": the file does not exist");
  if (fs::is_directory(path, ec)) return FileResult::Error(path + ": it is a folder");
  // A pipe or a device would block or never end: only regular files are read.
  if (!fs::is_regular_file(path, ec)) return FileResult::Error(path + ": it is not a regular file");
  impl_->fileBytes = fs::file_size(path, ec);
  if (ec) return FileResult::Error(path + ": cannot read its size: " + ec.message());
  try {
    impl_->file = H5::H5File(path, H5F_ACC_RDONLY);
    impl_->open = true;
  } catch (const H5::Exception& e) {
    return FileResult::Error(path + ": cannot open as an object file: " + Why(e));
  }
  return FileResult::Ok();
}

void ObjectReader::Close() {
  Session s;
  if (!impl_->open) return;
  try {
    impl_->file.close();
  } catch (const H5::Exception&) {
    // A read-only file has nothing to lose at close.
  }
  impl_->open = false;
}

// kMissing is also the answer when no file is open; IsOpen() tells the two apart.
NodeKind ObjectReader::Kind(const std::string& name) const {
  Session s;
  if (!impl_->open) return NodeKind::kMissing;
  return KindAt(impl_->file, name);
}

namespace {
// Returning 0 makes H5Literate go on to the next link; a positive value would end the walk early.
herr_t CollectName(hid_t, const char* name, const H5L_info_t*, void* data) {
  static_cast<std::vector<std::string>*>(data)->push_back(name);
  return 0;
}
}  // namespace

FileResult ObjectReader::List(const std::string& group, std::vector<std::string>& names) const {
  Session s;
  return impl_->Guard("the links of " + Quoted(group), [&]() -> FileResult {
    if (!impl_->open) return FileResult::Error("no object file is open");
    const NodeKind k = KindAt(impl_->file, group);
    if (k != NodeKind::kGroup)
      return impl_->Error(Quoted(group) + " is " + KindText(k) + ", not a group");
    H5::Group g = impl_->file.openGroup(IsRoot(group) ? "/" : group);
    std::vector<std::string> found;
    hsize_t idx = 0;
    if (H5Literate(g.getId(), H5_INDEX_CRT_ORDER, H5_ITER_INC, &idx, CollectName, &found) < 0) {
      // The group does not track creation order: by name.
      found.clear();
      // The failed walk may have collected names and moved idx. Both start again, or the second
      // walk could repeat links or skip some.
      idx = 0;
      Check(H5Literate(g.getId(), H5_INDEX_NAME, H5_ITER_INC, &idx, CollectName, &found),
            "H5Literate");
    }
    // The caller's list is replaced only now, so an error leaves it as it was.
    names = std::move(found);
    return FileResult::Ok();
  });
}

FileResult ObjectReader::Shape(const std::string& name, ArrayShape& shape) const {
  Session s;
  return impl_->Guard(Quoted(name), [&]() -> FileResult {
    H5::DataSet ds;
    FileResult r = impl_->Dataset(name, ds);
    if (!r) return r;
    // Only the description is read, not the data, so the dims are whatever the file declares and
    // may exceed what the read methods accept. A scalar gives an empty list.
    const H5::DataSpace space = ds.getSpace();
    std::vector<hsize_t> dims(space.getSimpleExtentNdims());
    if (!dims.empty()) space.getSimpleExtentDims(dims.data());
    shape.dims.assign(dims.begin(), dims.end());
    const H5T_class_t c = ds.getTypeClass();
    shape.isFloat = c == H5T_FLOAT;
    shape.isInteger = c == H5T_INTEGER;
    shape.elementBytes = ds.getDataType().getSize();
    return FileResult::Ok();
  });
}

FileResult ObjectReader::ReadArray(const std::string& name, std::size_t rows, std::size_t cols,
                                   double* out, bool requireFinite) const {
  Session s;
  FileResult r = impl_->Guard(Quoted(name), [&] {
    return impl_->Array(name, rows, cols, out, requireFinite, H5::PredType::NATIVE_DOUBLE);
  });
  // After an error the whole buffer is zero, so no old or half-read values remain in it. This
  // happens even when no file is open, so out must have room for rows * cols values in every case.
  if (!r) std::fill_n(out, rows * cols, 0.0);
  return r;
}

FileResult ObjectReader::ReadArray(const std::string& name, std::size_t rows, std::size_t cols,
                                   float* out, bool requireFinite) const {
  Session s;
  FileResult r = impl_->Guard(Quoted(name), [&] {
    return impl_->Array(name, rows, cols, out, requireFinite, H5::PredType::NATIVE_FLOAT);
  });
  if (!r) std::fill_n(out, rows * cols, 0.0f);
  return r;
}

FileResult ObjectReader::ReadVector(const std::string& name, std::vector<double>& out, bool requireFinite,
                                    std::size_t maxLength) const {
  Session s;
  // Without requireFinite, NaN and infinities are passed on to the caller.
  return impl_->Guard(Quoted(name), [&] { return impl_->Vector(name, out, requireFinite, maxLength); });
}

FileResult ObjectReader::ReadBytes(const std::string& name, std::vector<std::uint8_t>& out) const {
  Session s;
  return impl_->Guard(Quoted(name), [&]() -> FileResult {
    H5::DataSet ds;
    FileResult r = impl_->Dataset(name, ds);
    if (!r) return r;
    // Wider integers are refused instead of being narrowed to bytes.
    if (ds.getTypeClass() != H5T_INTEGER || ds.getDataType().getSize() != 1)
      return impl_->Error(Quoted(name) + " does not hold bytes");
    const H5::DataSpace space = ds.getSpace();
    if (space.getSimpleExtentNdims() != 1)
      return impl_->Error(Quoted(name) + " is not one-dimensional");
    // getSimpleExtentDims writes one number per dimension, and there is room for just one here,
    // which is why the rank is tested first.
    hsize_t n = 0;
    space.getSimpleExtentDims(&n);
    if (FileResult r2 = impl_->CheckDeclared(name, ds, n, kLongestBytes); !r2) return r2;
    std::vector<std::uint8_t> v(n);
    if (n > 0) ds.read(v.data(), H5::PredType::NATIVE_UINT8);
    out = std::move(v);
    return FileResult::Ok();
  });
}

// False also covers a closed reader, a missing object and an HDF5 failure; ReadAttribute reports
// which of them it was.
bool ObjectReader::HasAttribute(const std::string& object, const std::string& name) const {
  Session s;
  if (!impl_->open) return false;
  try {
    const NodeKind k = KindAt(impl_->file, object);
    if (k == NodeKind::kGroup)
      return impl_->file.openGroup(IsRoot(object) ? "/" : object).attrExists(name);
    if (k == NodeKind::kDataset) return impl_->file.openDataSet(object).attrExists(name);
  } catch (const H5::Exception&) {
  }
  return false;
}

FileResult ObjectReader::ReadAttribute(const std::string& object, const std::string& name,
                                       int& value) const {
  Session s;
  return impl_->Guard("attribute \"" + name + "\"", [&] {
    return impl_->Attr(object, name, H5T_INTEGER, [&](H5::Attribute& a) {
      // Read wide and check, so that a 64-bit value that does not fit is not cut silently.
      long long v = 0;
      a.read(H5::PredType::NATIVE_LLONG, &v);
      // 3000000000, for example, is above 2147483647: the exception passes through Attr, and Guard
      // returns it as an error with value unchanged.
      if (v < INT32_MIN || v > INT32_MAX)
        throw std::runtime_error("the value " + std::to_string(v) + " does not fit an int");
      value = static_cast<int>(v);
    });
  });
}

FileResult ObjectReader::ReadAttribute(const std::string& object, const std::string& name,
                                       double& value) const {
  Session s;
  return impl_->Guard("attribute \"" + name + "\"", [&] {
    return impl_->Attr(object, name, H5T_FLOAT,
                       [&](H5::Attribute& a) { a.read(H5::PredType::NATIVE_DOUBLE, &value); });
  });
}

FileResult ObjectReader::ReadAttribute(const std::string& object, const std::string& name,
                                       std::string& value) const {
  Session s;
  return impl_->Guard("attribute \"" + name + "\"", [&] {
    return impl_->Attr(object, name, H5T_STRING, [&](H5::Attribute& a) {
      std::string v;
      // Reading with the attribute's own string type lets fixed and variable lengths both work.
      a.read(a.getStrType(), v);
      // Fixed-length strings come back with their padding.
      while (!v.empty() && (v.back() == '\0' || v.back() == ' ')) v.pop_back();
      value = std::move(v);
    });
  });
}

template <class T>
FileResult ObjectReader::Impl::Optional(const std::string& object, const std::string& name,
                                        T& value, bool& present) const {
  // Expects an open file and an existing group; both ReadHist methods check that first. An absent
  // attribute is Ok with present false, while one of the wrong type is an error.
  present = false;
  H5::Group g = file.openGroup(object);
  if (!g.attrExists(name)) return FileResult::Ok();
  // T has to be std::string or double. Anything else would be read as a double as well, and a
  // smaller type would be overrun.
  const H5T_class_t cls = std::is_same_v<T, std::string> ? H5T_STRING : H5T_FLOAT;
  FileResult r = Attr(object, name, cls, [&](H5::Attribute& a) {
    if constexpr (std::is_same_v<T, std::string>) {
      std::string v;
      // Only NUL padding is cut afterwards, so blanks at the end of a title survive.
      a.read(a.getStrType(), v);
      while (!v.empty() && v.back() == '\0') v.pop_back();
      value = std::move(v);
    } else {
      a.read(H5::PredType::NATIVE_DOUBLE, &value);
    }
  });
  present = r.ok;
  return r;
}

FileResult ObjectReader::ReadHist(const std::string& name, Hist1F& h) const {
  // Everything is read and checked in local variables first. The histogram is first touched at
  // SetBins, so data refused before that leaves it as it was.
  Session s;
  return impl_->Guard("histogram " + Quoted(name), [&]() -> FileResult {
    if (!impl_->open) return FileResult::Error("no object file is open");
    const NodeKind k = KindAt(impl_->file, name);
    if (k != NodeKind::kGroup)
      return impl_->Error("histogram " + Quoted(name) + " is " + KindText(k));
    std::vector<double> edges, contents;
    FileResult r = impl_->Edges(name + "/edges", edges);
    if (!r) return r;
    r = impl_->Vector(name + "/contents", contents, true, kLongestVector);
    if (!r) return r;
    // Edges() has made sure of at least two values, so n is 1 or more and the subtraction cannot
    // wrap.
    const std::size_t n = edges.size() - 1;
    if (contents.size() != n)
      return impl_->Error(Quoted(name + "/contents") + " holds " + std::to_string(contents.size()) +
                          " bins for " + std::to_string(edges.size()) + " edges");
    std::string title;
    double entries = 0, under = 0, over = 0;
    bool hasTitle = false, hasEntries = false, present = false;
    if (!(r = impl_->Optional(name, "title", title, hasTitle))) return r;
    if (!(r = impl_->Optional(name, "entries", entries, hasEntries))) return r;
    // One flag serves this call and the next because nobody looks at it: an absent underflow or
    // overflow simply stays 0.
    if (!(r = impl_->Optional(name, "underflow", under, present))) return r;
    if (!(r = impl_->Optional(name, "overflow", over, present))) return r;
    // Puts the outer bins back around the others, in the histogram's own order. For 3 bins
    // contents is now 5 long, with the underflow at 0 and the overflow at 4.
    contents.insert(contents.begin(), under);
    contents.push_back(over);
    // The values were read as doubles but will be held as floats: 1e39 is a finite double, yet it
    // lies beyond the largest float, about 3.4e38.
    for (std::size_t i = 0; i < contents.size(); ++i)
      if (!std::isfinite(static_cast<float>(contents[i])))
        return impl_->Error(Quoted(name) + ": a content exceeds the range of a float");
    double sum = 0;
    // Bins 1 to n without the two outer ones. The sum stands in for the number of entries when the
    // file does not give it.
    for (std::size_t i = 1; i <= n; ++i) sum += contents[i];

    Axis axis;
    if (!AxisFromEdges(axis, edges))
      return impl_->Error(Quoted(name) + ": the edges are not usable");
    if (axis.IsVariable())
      h.SetBins(edges);
    else
      h.SetBins(axis.GetNbins(), axis.GetXmin(), axis.GetXmax());
    {
      // The editor holds the histogram's mutex, so its scope must end before SetTitle and
      // SetEntries, which take the same one. Data() has n + 2 places, as many as contents has
      // after the two insertions.
      auto e = h.Edit();
      float* d = e.Data();
      for (std::size_t i = 0; i < contents.size(); ++i) d[i] = static_cast<float>(contents[i]);
    }
    if (hasTitle) h.SetTitle(title);
    // Comes last because SetBins clears the statistics, and a count set before it would be lost.
    h.SetEntries(hasEntries ? entries : sum);
    return FileResult::Ok();
  });
}

FileResult ObjectReader::ReadHist(const std::string& name, Hist2F& h) const {
  // As for one dimension, the datasets and attributes are read and checked before SetBins changes
  // the map.
  Session s;
  return impl_->Guard("histogram " + Quoted(name), [&]() -> FileResult {
    if (!impl_->open) return FileResult::Error("no object file is open");
    const NodeKind k = KindAt(impl_->file, name);
    if (k != NodeKind::kGroup)
      return impl_->Error("histogram " + Quoted(name) + " is " + KindText(k));
    std::vector<double> xe, ye;
    FileResult r = impl_->Edges(name + "/x_edges", xe);
    if (!r) return r;
    if (!(r = impl_->Edges(name + "/y_edges", ye))) return r;
    const std::size_t nx = xe.size() - 1, ny = ye.size() - 1;
    {
      // The map's size is checked against what the file holds before it is allocated.
      H5::DataSet ds;
      std::vector<hsize_t> dims;
      if (!(r = impl_->FloatShape(name + "/contents", ds, dims))) return r;
      if (dims.size() == 2 && dims[0] == ny && dims[1] == nx &&
          !(r = impl_->CheckDeclared(name + "/contents", ds, static_cast<std::uint64_t>(nx) * ny, kLargestMap)))
        return r;
    }
    std::vector<float> contents(nx * ny);
    if (!(r = impl_->Array(name + "/contents", ny, nx, contents.data(), true,
                           H5::PredType::NATIVE_FLOAT)))
      return r;
    std::string title;
    double entries = 0;
    bool hasTitle = false, hasEntries = false;
    if (!(r = impl_->Optional(name, "title", title, hasTitle))) return r;
    if (!(r = impl_->Optional(name, "entries", entries, hasEntries))) return r;

    Axis ax, ay;
    if (!AxisFromEdges(ax, xe) || !AxisFromEdges(ay, ye))
      return impl_->Error(Quoted(name) + ": the edges are not usable");
    // Each axis is fixed or variable on its own account, which gives four cases with an overload
    // of SetBins for each.
    if (!ax.IsVariable() && !ay.IsVariable())
      h.SetBins(ax.GetNbins(), ax.GetXmin(), ax.GetXmax(), ay.GetNbins(), ay.GetXmin(),
                ay.GetXmax());
    else if (!ax.IsVariable())
      h.SetBins(ax.GetNbins(), ax.GetXmin(), ax.GetXmax(), ye);
    else if (!ay.IsVariable())
      h.SetBins(xe, ay.GetNbins(), ay.GetXmin(), ay.GetXmax());
    else
      h.SetBins(xe, ye);
    // Added up in double, because a float sum over many cells would lose small contents.
    double sum = 0;
    {
      auto e = h.Edit();
      float* d = e.Data();
      for (std::size_t iy = 0; iy < ny; ++iy)
        for (std::size_t ix = 0; ix < nx; ++ix) {
          // The file has no border and counts from 0, so its cell [0][0] is bin (1, 1); with nx =
          // 3 that is d[6]. The underflow and overflow cells were not stored and keep the zeros
          // that SetBins gave them.
          const float v = contents[iy * nx + ix];
          d[e.Index(static_cast<int>(ix) + 1, static_cast<int>(iy) + 1)] = v;
          sum += v;
        }
    }
    if (hasTitle) h.SetTitle(title);
    h.SetEntries(hasEntries ? entries : sum);
    return FileResult::Ok();
  });
}

}  // namespace kit
