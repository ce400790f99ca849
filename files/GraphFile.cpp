/*
 * Writes a sensor grid with its three solved maps to an object file and reads it back under
 * checks. Reading narrows step by step: root attributes, then the solved flag, the thickness and
 * the grid size, then the shape of each map, and only then are buffers allocated and filled. The
 * MapInfo constants name the datasets for both directions, so the two sides stay in agreement.
 */
#include "files/GraphFile.h"

#include <cmath>
#include <new>

namespace {

struct MapInfo {
  const char* name;
  const char* title;
  const char* units;
};
constexpr MapInfo kDrift{"dhist1", " ; x [um]; y [um]", "V"};
constexpr MapInfo kWeighting{"whist1", " ; x [um]; y [um]", "1"};
constexpr MapInfo kSpaceCharge{"dopyx", "space charge; x [um]; y [um]", "m^-3"};

// Called right after the map's WriteArray, since the attributes belong to that dataset. The axis
// ends are node count times bin size: 100 nodes with bins of 2 um give x_max 200. Only the last
// result is returned, which covers the earlier calls too.
kit::FileResult WriteMapAttributes(kit::ObjectWriter& w, const MapInfo& map, const Potentials& grid) {
  w.WriteAttribute(map.name, "title", map.title);
  w.WriteAttribute(map.name, "units", map.units);
  w.WriteAttribute(map.name, "x_min", 0.0);
  w.WriteAttribute(map.name, "x_max", grid.GetXMAX() * grid.GetBinSizex());
  w.WriteAttribute(map.name, "y_min", 0.0);
  return w.WriteAttribute(map.name, "y_max", grid.GetYMAX() * grid.GetBinSizey());
}

}  // namespace

kit::FileResult WriteGridData(kit::ObjectWriter& w, const Potentials& grid, bool solved,
                              const std::string& parameterFile) {
  // A failed write is kept by the writer: every later call returns it, so checking the last one
  // checks them all.
  w.WriteAttribute("/", "xmax", grid.GetXMAX());
  w.WriteAttribute("/", "ymax", grid.GetYMAX());
  w.WriteAttribute("/", "levels", grid.Getlevels());
  w.WriteAttribute("/", "binx", grid.GetBinSizex());
  w.WriteAttribute("/", "biny", grid.GetBinSizey());
  w.WriteAttribute("/", "solved", solved ? 1 : 0);
  w.WriteAttribute("/", "parameter_file", parameterFile);
  w.WriteAttribute("/", "thickness_um", grid.GetThicknessUm());
  w.WriteAttribute("/", "nstrips", grid.Getnstrips());
  w.WriteAttribute("/", "pitch_um", grid.GetPitchUm());
  kit::FileResult r = w.WriteAttribute("/", "width_um", grid.GetWidthUm());
  // An unsolved grid ends here with "solved" 0 and no maps, which ReadGraphFile later refuses.
  if (!r || !solved) return r;

  // y is the slow index: a grid of xmax 300 and ymax 100 is stored as 100 rows of 300.
  const std::size_t rows = grid.GetYMAX();
  const std::size_t cols = grid.GetXMAX();
  // The two potentials are stored as float32, so a loaded map matches the solved one to about
  // seven digits; the space charge is stored as float64.
  w.WriteArray(kDrift.name, grid.GetdpotData(), rows, cols, kit::StoredType::kFloat32);
  WriteMapAttributes(w, kDrift, grid);
  w.WriteArray(kWeighting.name, grid.GetwpotData(), rows, cols, kit::StoredType::kFloat32);
  WriteMapAttributes(w, kWeighting, grid);
  w.WriteArray(kSpaceCharge.name, grid.GetdopyxData(), rows, cols, kit::StoredType::kFloat64);
  return WriteMapAttributes(w, kSpaceCharge, grid);
}

namespace {

// Reads the root attributes; the first one missing or of the wrong type is the failure.
kit::FileResult ReadGrid(const kit::ObjectReader& r, StoredGrid& g) {
  kit::FileResult res;
  // Once one read has failed the rest are skipped, so res keeps the first failure. The auto
  // parameter passes each field with its own type, so the field decides what type is read.
  auto read = [&](const char* name, auto& value) {
    if (res) res = r.ReadAttribute("/", name, value);
  };
  read("xmax", g.xmax);
  read("ymax", g.ymax);
  read("levels", g.levels);
  read("binx", g.binx);
  read("biny", g.biny);
  read("solved", g.solved);
  read("parameter_file", g.parameterFile);
  read("thickness_um", g.thicknessUm);
  read("nstrips", g.nstrips);
  read("pitch_um", g.pitchUm);
  read("width_um", g.widthUm);
  return res;
}

// The checks a map passes before any of it is read: a floating-point dataset of [ymax][xmax].
kit::FileResult CheckMap(const kit::ObjectReader& r, const std::string& path, const char* name, const StoredGrid& g) {
  const std::string where = path + ": \"" + name + "\"";
  switch (r.Kind(name)) {
    case kit::NodeKind::kDataset:
      break;
    case kit::NodeKind::kMissing:
      return kit::FileResult::Error(where + " is missing");
    default:
      return kit::FileResult::Error(where + " is not a dataset");
  }
  kit::ArrayShape shape;
  kit::FileResult res = r.Shape(name, shape);
  if (!res) return res;
  if (!shape.isFloat) return kit::FileResult::Error(where + " does not hold floating-point numbers");
  // The rank is tested first, so dims is indexed only when it has two entries. A transposed map
  // fails: with ymax 100 and xmax 300, a 300 x 100 dataset is reported as "300 x 100, not 100 x
  // 300".
  const bool fits = shape.dims.size() == 2 && shape.dims[0] == static_cast<std::uint64_t>(g.ymax) &&
                    shape.dims[1] == static_cast<std::uint64_t>(g.xmax);
  if (!fits) {
    std::string dims;
    for (std::uint64_t d : shape.dims) dims += (dims.empty() ? "" : " x ") + std::to_string(d);
    return kit::FileResult::Error(where + " is " + (dims.empty() ? "a single value" : dims) + ", not " +
                                  std::to_string(g.ymax) + " x " + std::to_string(g.xmax) +
                                  " as the grid it belongs to");
  }
  return kit::FileResult::Ok();
}

}  // namespace

GraphRead ReadGraphFile(const std::string& path, StoredSensor& out, std::string& why) {
  kit::ObjectReader r;
  kit::FileResult res = r.Open(path);
  if (!res) {
    why = res.message;
    return GraphRead::kCannotOpen;
  }
  auto reject = [&](const std::string& message) {
    why = message;
    return GraphRead::kRejected;
  };

  StoredGrid g;
  if (!(res = ReadGrid(r, g))) return reject(res.message);
  if (g.solved != 1) return reject(path + ": it holds no solved potentials (it was saved before a solve)");
  // Converted to an integer only once it is known to fit.
  if (!(std::isfinite(g.thicknessUm) && g.thicknessUm >= 1 && g.thicknessUm <= 1e7))
    return reject(path + ": its thickness is not that of a sensor");
  // The cast drops a fraction, so 300.7 becomes 300. A refusal must end the read here, before the
  // sizes go into the shape checks and the allocations.
  const GridSizing sizing = SizeGridNodes(static_cast<int>(g.thicknessUm), g.nstrips, g.pitchUm, g.widthUm, g.xmax,
                                          g.ymax, g.levels);
  if (!sizing.refusal.empty()) return reject(path + ": its grid cannot be set up: " + sizing.refusal);
  for (const char* name : {kDrift.name, kWeighting.name, kSpaceCharge.name})
    if (!(res = CheckMap(r, path, name, g))) return reject(res.message);

  // Filled apart from out, which therefore stays untouched when an allocation or a read fails.
  StoredSensor s;
  const std::size_t rows = g.ymax;
  const std::size_t cols = g.xmax;
  try {
    s.dpot.resize(rows * cols);
    s.wpot.resize(rows * cols);
    s.dopyx.resize(rows * cols);
  } catch (const std::bad_alloc&) {
    return reject(path + ": there is not enough memory to read its maps");
  }
  if (!(res = r.ReadArray(kDrift.name, rows, cols, s.dpot.data())) ||
      !(res = r.ReadArray(kWeighting.name, rows, cols, s.wpot.data())) ||
      !(res = r.ReadArray(kSpaceCharge.name, rows, cols, s.dopyx.data())))
    return reject(res.message);
  s.grid = g;
  out = std::move(s);
  return GraphRead::kOk;
}
