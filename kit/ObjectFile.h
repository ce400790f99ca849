#pragma once
// Object files: HDF5 files of histograms, arrays, attributes, groups and canvases.
//
// Every call reports its outcome as a FileResult (ok, or a message naming the file, the object and
// what is wrong); no exception leaves these classes and HDF5 prints nothing of its own. Names are
// paths inside the file ("dhist1", "eh_pairs/pad1"); "" or "/" is the root group.
//
// Writing never touches the file it replaces until the new one is complete: ObjectWriter writes to
// a temporary file in the same folder, and Commit() closes it, flushes it to disk and renames it
// over the target. The first failure is kept: every later call returns it, Commit() fails and the
// temporary is removed, so a file that lost one object is never put in place. A writer destroyed
// without Commit() removes its temporary too.
//
// Layouts (shared by writer and reader):
//  - 2-D arrays: [rows][cols] row-major, float32 or float64, chunked [min(64, rows)][cols] with
//    shuffle and deflate level 1;
//  - Hist1F NAME: group with "edges" float64 [n+1] and "contents" float64 [n] (bins 1..n),
//    attributes "title" (the full title, "title;x title;y title"), "entries", "underflow",
//    "overflow";
//  - Hist2F NAME: group with "x_edges" float64 [nx+1], "y_edges" float64 [ny+1], "contents"
//    float32 [ny][nx], attributes "title", "entries", "x_min", "x_max", "y_min", "y_max";
//  - canvases: see WriteCanvas.
// Links are kept in creation order (tracked and indexed), in the file's root and in every group
// made here, so List() gives them in write order.
//
// Calls are serialised by one process-wide lock, so writers and readers may live on different
// threads; a single writer or reader object is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class Canvas;
class Hist1F;
class Hist2F;

struct FileResult {
  bool ok = true;
  std::string message;  // empty when ok

  explicit operator bool() const { return ok; }
  static FileResult Ok() { return {}; }
  static FileResult Error(std::string message) { return {false, std::move(message)}; }
};

enum class StoredType { kFloat32, kFloat64 };

class ObjectWriter {
 public:
  ObjectWriter();
  ~ObjectWriter();  // an uncommitted file is discarded
  ObjectWriter(const ObjectWriter&) = delete;
  ObjectWriter& operator=(const ObjectWriter&) = delete;

  // Starts the file that Commit() will put at path. Fails when the folder does not exist, when
  // path is a folder, or when the temporary cannot be created there.
  FileResult Create(const std::string& path);
  // The first failure so far, or ok.
  const FileResult& State() const { return state_; }
  bool IsOpen() const;

  // A group; missing parent groups are made too.
  FileResult CreateGroup(const std::string& name);
  // [rows][cols] from row-major data, stored as float32 (from float) or as chosen (from double;
  // float32 rounds each value to the nearest float).
  FileResult WriteArray(const std::string& name, const float* data, std::size_t rows,
                        std::size_t cols);
  FileResult WriteArray(const std::string& name, const double* data, std::size_t rows,
                        std::size_t cols, StoredType stored = StoredType::kFloat64);
  // 1-D float64, and raw bytes as uint8 (a PNG image), both unchunked.
  FileResult WriteVector(const std::string& name, const std::vector<double>& values);
  FileResult WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes);
  // Scalar attributes of a group or dataset (int32, float64, UTF-8 string); an attribute of the
  // same name is replaced.
  FileResult WriteAttribute(const std::string& object, const std::string& name, int value);
  FileResult WriteAttribute(const std::string& object, const std::string& name, double value);
  FileResult WriteAttribute(const std::string& object, const std::string& name,
                            const std::string& value);
  FileResult WriteAttribute(const std::string& object, const std::string& name, const char* value) {
    return WriteAttribute(object, name, std::string(value ? value : ""));
  }
  // A second name for an existing object (HDF5 hard link): both names read the same data.
  FileResult HardLink(const std::string& target, const std::string& link);
  FileResult WriteHist(const std::string& name, const Hist1F& h);
  FileResult WriteHist(const std::string& name, const Hist2F& h);
  // A canvas as group NAME: "png" (uint8, the image the caller rendered) and attributes "canvas"
  // (its name), "width_px", "height_px"; then one subgroup per pad that shows something, "pad" +
  // its path ("pad0" for the canvas itself, "pad1".."padN" for its sub-pads, "pad2_1" deeper),
  // holding the pad's place, margins, log and grid flags and the ranges of its frame as
  // attributes, and one subgroup per drawn object in draw order, "<index>_<kind>" with kind
  // hist1, hist2, graph, function, line, box, ellipse, text, axis (or "object" for anything
  // else). Every object carries "class", "name", "title", "x_title", "y_title", "option",
  // "line_color", "line_width", "line_style"; graphs hold "x", "y"; histograms their layout above
  // (with their fitted curves as "fit_<name>" subgroups); functions "x", "y" sampled along
  // their range, "parameters", "errors", "chi2", "ndf"; lines, boxes, ellipses, texts and axes
  // only attributes.
  FileResult WriteCanvas(const std::string& name, const Canvas& canvas,
                         const std::vector<std::uint8_t>& png, int widthPx, int heightPx);

  // Closes the file, flushes it to disk and renames it into place. On failure the target is as it
  // was and the temporary is gone.
  FileResult Commit();
  // Drops the file being written (the target is untouched).
  void Discard();

 private:
  struct Impl;
  FileResult Fail(std::string message);
  // One write: refused after an earlier failure; any failure is recorded and discards the file.
  FileResult Run(const std::string& what, const std::function<void()>& write);
  std::unique_ptr<Impl> impl_;
  FileResult state_;
};

enum class NodeKind { kMissing, kGroup, kDataset, kOther };

struct ArrayShape {
  std::vector<std::uint64_t> dims;
  bool isFloat = false;
  bool isInteger = false;
  std::size_t elementBytes = 0;
};

class ObjectReader {
 public:
  ObjectReader();
  ~ObjectReader();
  ObjectReader(const ObjectReader&) = delete;
  ObjectReader& operator=(const ObjectReader&) = delete;

  // Read-only. Fails for a missing file, one that is not a regular file (a folder, a pipe) or one
  // that is not HDF5.
  FileResult Open(const std::string& path);
  void Close();
  bool IsOpen() const;

  NodeKind Kind(const std::string& name) const;
  // The links of a group, in creation order where the file tracks it, else by name.
  FileResult List(const std::string& group, std::vector<std::string>& names) const;
  // Rank, dims and class of a dataset.
  FileResult Shape(const std::string& name, ArrayShape& shape) const;

  // A floating-point dataset of rank 2 and exactly [rows][cols], converted to the type of out.
  // With requireFinite a NaN or infinity is an error naming its place. On any failure out holds
  // zeros, never part of the file.
  FileResult ReadArray(const std::string& name, std::size_t rows, std::size_t cols, double* out,
                       bool requireFinite = true) const;
  FileResult ReadArray(const std::string& name, std::size_t rows, std::size_t cols, float* out,
                       bool requireFinite = true) const;
  // Limits on what a read allocates. Every read checks the size a dataset declares against its limit
  // and against what the file can hold before it allocates anything.
  static constexpr std::size_t kLongestVector = std::size_t{1} << 26;  // values of a vector or an axis
  static constexpr std::size_t kLongestBytes = std::size_t{1} << 28;   // bytes of a byte dataset
  static constexpr std::size_t kLargestMap = std::size_t{1} << 31;     // cells of a 2-D histogram

  // A floating-point dataset of rank 1 of at most maxLength values; out is unchanged on failure.
  FileResult ReadVector(const std::string& name, std::vector<double>& out, bool requireFinite = true,
                        std::size_t maxLength = kLongestVector) const;
  // A uint8 dataset of rank 1; out is unchanged on failure.
  FileResult ReadBytes(const std::string& name, std::vector<std::uint8_t>& out) const;

  bool HasAttribute(const std::string& object, const std::string& name) const;
  // A scalar attribute of integer, floating-point or string class respectively; value is
  // unchanged on failure.
  FileResult ReadAttribute(const std::string& object, const std::string& name, int& value) const;
  FileResult ReadAttribute(const std::string& object, const std::string& name, double& value) const;
  FileResult ReadAttribute(const std::string& object, const std::string& name,
                           std::string& value) const;

  // Histograms in the layout above. Edges must be finite and increasing and the contents finite
  // and of the matching size; "title", "entries" and the flow attributes may be missing (entries
  // then is the sum of the contents). The histogram's name is kept; it is changed only when the
  // whole read succeeded.
  FileResult ReadHist(const std::string& name, Hist1F& h) const;
  FileResult ReadHist(const std::string& name, Hist2F& h) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kit
