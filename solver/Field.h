#pragma once
// The electric field of one grid node, and the field grids derived from a solved Potentials.
//
// A drift-field grid holds V/m, a weighting-field grid 1/m. A FieldGrid is rows x columns of Field,
// contiguous and row-major, indexed (row, column) like the Potentials it was computed from. It is a
// plain value, meant to be shared read-only (std::shared_ptr<const FieldGrid>) by the window and a
// running current run.

#include <cstddef>
#include <memory>
#include <vector>

class Potentials;

class Field {
 public:
  Field() = default;
  void SetField(double x, double y) {
    fieldx = x;
    fieldy = y;
  }
  double GetFieldx() const { return fieldx; }
  double GetFieldy() const { return fieldy; }
  double Getabs() const { return abs; }
  void Setabs(double v) { abs = v; }

 private:
  double fieldx = 0;
  double fieldy = 0;
  double abs = 0;
};

class FieldGrid {
 public:
  FieldGrid() = default;
  // rows x columns of new Field records (all zero).
  FieldGrid(int rows, int columns);
  FieldGrid(const FieldGrid& other);
  FieldGrid& operator=(const FieldGrid& other);
  FieldGrid(FieldGrid&& other) noexcept;
  FieldGrid& operator=(FieldGrid&& other) noexcept;
  ~FieldGrid() = default;

  int GetRows() const { return rows_; }
  int GetColumns() const { return columns_; }
  Field& operator()(int row, int column) { return data_[Index(row, column)]; }
  const Field& operator()(int row, int column) const { return data_[Index(row, column)]; }
  Field* Row(int row) { return data_.get() + Index(row, 0); }
  const Field* Row(int row) const { return data_.get() + Index(row, 0); }
  bool Fits(const Potentials& grid) const;

 private:
  // The records are built by several threads (a grid holds up to a few hundred million of them),
  // so the storage is raw memory; Field needs no destructor.
  struct Release {
    void operator()(Field* p) const noexcept;
  };
  std::size_t Index(int row, int column) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
  }
  void Allocate(int rows, int columns, const FieldGrid* copyFrom);
  int rows_ = 0;
  int columns_ = 0;
  std::unique_ptr<Field[], Release> data_;
};

// Components of both field grids (weighting grid first) by backward differences of the potentials;
// column 0 uses its periodic neighbour, the drift field within about half a micrometre of either
// face takes the field just inside that band. Both grids must fit the Potentials.
void CalculateFields(const Potentials& grid, FieldGrid& weighting, FieldGrid& drift);
// The magnitude of every node of both grids.
void CalculateAbsFields(const Potentials& grid, FieldGrid& weighting, FieldGrid& drift);
// out = in turned counter-clockwise by `angle` (radians) and shortened by cos(angle): the Lorentz
// drift direction and speed. `abs` of out is not written. out is resized to in's size if needed.
void RotateField(const Potentials& grid, FieldGrid& out, const FieldGrid& in, double angle);

// The two field grids of a solved sensor, new and computed (components, then magnitudes).
struct FieldGrids {
  std::shared_ptr<const FieldGrid> drift;
  std::shared_ptr<const FieldGrid> weighting;
};
FieldGrids CalculateFieldGrids(const Potentials& grid);
