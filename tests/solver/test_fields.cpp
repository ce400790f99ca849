// The drift and weighting fields of a grid's potentials.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "SolverTestSupport.h"
#include "solver/Field.h"

namespace {

// Both functions are called with the row first and the column second. They fill every node, the
// electrode rows included, so no boundary conditions need to be set.
Potentials WithPotentials(int columns, int rows, double binx, double biny,
                          const std::function<double(int, int)>& drift,
                          const std::function<double(int, int)>& weighting) {
  Potentials g = PotentialsAccess::Make(columns, rows, binx, biny, 1, 3, 3);
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      g.SetdPotential(j, i, drift(j, i));
      g.SetwPotential(j, i, weighting(j, i));
    }
  return g;
}

TEST(Fields, LinearPotentialGivesAUniformFieldEverywhere) {
  const double V = 100;
  const int rows = 41;
  const Potentials g = WithPotentials(
      8, rows, 1.0, 0.2, [&](int j, int) { return V * j / (rows - 1); },
      [&](int j, int) { return 1.0 * j / (rows - 1); });
  const FieldGrids f = CalculateFieldGrids(g);
  ASSERT_EQ(f.drift->GetRows(), rows);
  ASSERT_EQ(f.drift->GetColumns(), 8);
  // 100 V over 40 steps of 0.2 um give -1.25e7 V/m. The weighting potential is the same ramp
  // scaled to 1, hence the division by V below.
  const double Ey = -V / ((rows - 1) * 0.2e-6);
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < 8; ++i) {
      EXPECT_NEAR((*f.drift)(j, i).GetFieldy(), Ey, 1e-9 * std::fabs(Ey)) << j << ", " << i;
      // Exact equality holds because neighbours in a row carry the same value, so their difference
      // is exactly 0.
      EXPECT_EQ((*f.drift)(j, i).GetFieldx(), 0);
      EXPECT_NEAR((*f.drift)(j, i).Getabs(), std::fabs(Ey), 1e-9 * std::fabs(Ey));
      EXPECT_NEAR((*f.weighting)(j, i).GetFieldy(), Ey / V, 1e-9 * std::fabs(Ey / V));
    }
}

TEST(Fields, ColumnZeroTakesItsPeriodicNeighbour) {
  const int columns = 9;
  // A potential that does not repeat across the grid makes the wrap visible: column 0 sees column
  // 8 at 32 V and gets 3.2e7 V/m, while column 4 gets -(8 - 4.5) / 1e-6 = -3.5e6 V/m from the
  // column on its left.
  auto v = [](int, int i) { return 0.5 * i * i; };
  const Potentials g = WithPotentials(columns, 11, 1.0, 0.5, v, v);
  const FieldGrids f = CalculateFieldGrids(g);
  for (int j = 0; j < 11; ++j) {
    EXPECT_DOUBLE_EQ((*f.drift)(j, 0).GetFieldx(), -(v(j, 0) - v(j, columns - 1)) / 1e-6);
    EXPECT_DOUBLE_EQ((*f.weighting)(j, 0).GetFieldx(), -(v(j, 0) - v(j, columns - 1)) / 1e-6);
    EXPECT_DOUBLE_EQ((*f.drift)(j, 4).GetFieldx(), -(v(j, 4) - v(j, 3)) / 1e-6);
  }
}

// Rows whose field is replaced by that of another row, for potentials quadratic in y (every row's
// own field differs).
TEST(Fields, FaceBandsTakeTheFieldJustInside) {
  // Rows below lowSource take that row's field and rows above highSource take that one's. In the
  // first case rows 0 to 5 copy row 6 and rows 36 to 40 copy row 35.
  struct Case {
    double biny;
    int rows;
    int lowSource, highSource;  // -1: no band at the top
  } cases[] = {
      {200.0 / 2049, 41, 6, 41 - 6},  // about 0.0976 um: ten rows per um, bands of five
      {0.6, 11, 1, 11 - 2},           // no band: the faces copy their neighbours
      {0.1, 11, 5, 6},                // a 1 um sensor: the bands are shortened and do not overlap
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.biny);
    auto v = [](int j, int) { return 0.01 * j * j; };
    const Potentials g = WithPotentials(5, c.rows, 1.0, c.biny, v, v);
    const FieldGrids f = CalculateFieldGrids(g);
    auto ey = [&](const FieldGrid& grid, int j) { return grid(j, 2).GetFieldy(); };
    // The field a row has before any copying is the difference to the row below it. Row 0 has
    // none, which is why the lowest source in the table is row 1.
    auto own = [&](int j) { return -(v(j, 0) - v(j - 1, 0)) / (c.biny * 1e-6); };
    for (int j = 0; j < c.rows; ++j) {
      double expect;
      if (j < c.lowSource)
        expect = own(c.lowSource);
      else if (j > c.highSource)
        expect = own(c.highSource);
      else
        expect = own(j);
      EXPECT_DOUBLE_EQ(ey(*f.drift, j), expect) << "drift row " << j;
    }
    // The weighting field has no bands: its two faces copy their neighbours, and row 3 keeps its
    // own field even where the drift field's row 3 takes that of row 6.
    EXPECT_DOUBLE_EQ(ey(*f.weighting, 0), own(1));
    EXPECT_DOUBLE_EQ(ey(*f.weighting, c.rows - 1), own(c.rows - 2));
    EXPECT_DOUBLE_EQ(ey(*f.weighting, 3), own(3));
  }
}

TEST(Fields, RotationTurnsAndShortensByCosine) {
  const Potentials g = PotentialsAccess::Make(3, 3, 1, 1, 1, 3, 3);
  FieldGrid in(3, 3), out;
  in(1, 1).SetField(1e5, 0);
  in(2, 0).SetField(-3e4, 7e4);
  RotateField(g, out, in, 0.3);
  ASSERT_EQ(out.GetRows(), 3);
  // The turned vector is also multiplied by the cosine, so x is 1e5 * cos(0.3)^2 = 9.1267e4 and y
  // is 1e5 * sin(0.3) * cos(0.3) = 2.8232e4.
  EXPECT_NEAR(out(1, 1).GetFieldx(), 9.1267e4, 1);
  EXPECT_NEAR(out(1, 1).GetFieldy(), 2.8232e4, 1);
  EXPECT_NEAR(std::hypot(out(2, 0).GetFieldx(), out(2, 0).GetFieldy()), std::cos(0.3) * std::hypot(-3e4, 7e4), 1e-6);
  EXPECT_EQ(out(1, 1).Getabs(), 0) << "the magnitude of the rotated grid is not written";
  // The second call writes into a grid that already holds a result. At angle 0 the sine is 0 and
  // the cosine 1, so the components must come back exactly.
  RotateField(g, out, in, 0);
  EXPECT_EQ(out(2, 0).GetFieldx(), -3e4);
  EXPECT_EQ(out(2, 0).GetFieldy(), 7e4);
}

TEST(Fields, GridsAreValuesThatCopyAndMove) {
  FieldGrid a(4, 5);
  EXPECT_EQ(a(3, 4).GetFieldx(), 0);
  a(2, 3).SetField(1, 2);
  FieldGrid b = a;
  a(2, 3).SetField(5, 6);
  EXPECT_EQ(b(2, 3).GetFieldy(), 2);
  FieldGrid c = std::move(a);
  EXPECT_EQ(c(2, 3).GetFieldy(), 6);
  // A moved-from grid must report no rows; this is a promise of FieldGrid that the language does
  // not give by itself.
  EXPECT_EQ(a.GetRows(), 0);
}

}  // namespace
