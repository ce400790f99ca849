#pragma once
// Physical constants of the space-charge model and the solver, the same for every material.

namespace solver {
inline constexpr double kQ = 1.602177e-19;       // elementary charge, C
inline constexpr double kEps = 1.053626e-10;     // permittivity of silicon, F/m (used for every material)
inline constexpr double kTwoEps = 2.107252e-10;  // 2 kEps, F/m, as the gain-layer formulas write it
}  // namespace solver
