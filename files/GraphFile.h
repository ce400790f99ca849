#pragma once
// The sensor graph file (HDF5) as "Save" writes it and "Load" reads it back, apart from the canvas
// groups, which the caller renders and writes first:
//  - root attributes: the grid's sizes "xmax", "ymax" and "levels" (int32), its bin sizes "binx",
//    "biny" (float64, um), "solved" (int32, 1 when the maps below are solved potentials),
//    "parameter_file" (the path of the parameter file saved with it), and the geometry it was set
//    up with: "thickness_um", "nstrips", "pitch_um", "width_um" (pitch and width with their
//    whole-number parts made odd);
//  - with "solved" 1, the datasets "dhist1" (drift potential, V) and "whist1" (weighting potential)
//    as float32 [ymax][xmax] and "dopyx" (signed space charge, m^-3) as float64 [ymax][xmax]:
//    element [j][i] is the node at x = i * binx, y = j * biny, row 0 the back face. Each carries
//    its "title", "units" and axis ranges "x_min", "x_max", "y_min", "y_max" (um).

#include <string>
#include <vector>

#include "kit/ObjectFile.h"
#include "solver/Potentials.h"

// What the root attributes of a graph file say.
struct StoredGrid {
  int xmax = 0;
  int ymax = 0;
  int levels = 0;
  double binx = 0;  // um
  double biny = 0;  // um
  int solved = 0;
  std::string parameterFile;
  double thicknessUm = 0;
  int nstrips = 0;
  double pitchUm = 0;
  double widthUm = 0;
};

// The root attributes of grid, and with solved its three maps (the grid must hold its finest level).
kit::FileResult WriteGridData(kit::ObjectWriter& writer, const Potentials& grid, bool solved,
                              const std::string& parameterFile);

// A graph file's grid and maps, read whole and checked.
struct StoredSensor {
  StoredGrid grid;
  std::vector<float> dpot, wpot;  // [ymax][xmax]
  std::vector<double> dopyx;      // [ymax][xmax]
};

enum class GraphRead {
  kOk,
  kCannotOpen,  // missing, a folder, or not an HDF5 file
  kRejected,    // it opened but holds no usable solved grid
};

// Reads the graph file at path. Every check comes before the maps are read: the root attributes
// with their types, "solved" 1, sizes that a set-up of the stored geometry could have made and
// that fit in memory, and the three maps as floating-point datasets of [ymax][xmax]; then every
// value must be finite. why names the file and the cause of a failure; out is filled only on kOk.
GraphRead ReadGraphFile(const std::string& path, StoredSensor& out, std::string& why);
