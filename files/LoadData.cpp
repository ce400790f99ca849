// "Load" (and start-up with one argument): a saved sensor's settings back into the controls, and its
// solved potentials back into a grid set up from them, ready for a current run without a solve.
// The graph file is checked whole before anything of the grid changes.

#include <QLineEdit>
#include <cmath>
#include <filesystem>

#include "files/FileButtons.h"
#include "files/GraphFile.h"
#include "files/SensorKeys.h"
#include "settings/Console.h"
#include "solver/PotentialDriver.h"
#include "window/NumberEntry.h"
#include "window/VQGUI.h"

namespace {

// The 14 keys in their order: the gain choices through their handlers (which rewrite other
// entries, the peak doping among them), then the entries, so that the file's values win.
void ApplyKeys(VQGUI& gui, const ParameterMap& map) {
  gui.SelectGainChoices(map);
  gui.ApplyNoSpeciesRule();
  for (const char* key : kLoadedEntryKeys) EntryOfKey(gui, key)->SetNumber(map.at(key));
}

// Whether the grid the loaded settings set up is the one the maps were solved on: the same
// geometry, and bin sizes that agree once the grid has the stored sizes.
bool SameGeometry(const Potentials& grid, const StoredGrid& s) {
  return grid.GetThicknessUm() == s.thicknessUm && grid.Getnstrips() == s.nstrips && grid.GetPitchUm() == s.pitchUm &&
         grid.GetWidthUm() == s.widthUm;
}

bool Agree(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::fabs(b); }

// The stored maps into the grid, which has their sizes.
void CopyMaps(Potentials& grid, const StoredSensor& s) {
  const std::size_t n = s.dpot.size();
  double* d = grid.GetdpotData();
  double* w = grid.GetwpotData();
  double* q = grid.GetdopyxData();
  for (std::size_t k = 0; k < n; ++k) {
    d[k] = s.dpot[k];
    w[k] = s.wpot[k];
    q[k] = s.dopyx[k];
  }
}

}  // namespace

void VQGUI::LoadData() {
  if (GetRunActive()) {
    vq::Line() << "Load refused: currents are being calculated";
    return;
  }
  overwritePending = 0;
  overwritePendingPath.clear();

  const SensorFileNames names = SensorFilesFor(dataNameEntry->text().toStdString());
  const std::string& path = names.paramPath;
  const std::string& graph = names.graphPath;
  // A file that cannot be read, or that is no parameter file (not text, too large), applies nothing.
  bool read = false;
  const ParameterMap map = GetParameters(path.c_str(), &read);
  if (read) {
    vq::Line() << "Loading data from file " << path;
    ApplyKeys(*this, map);
    ReportOnButton(loadButton, true, "Load");
  } else {
    ReportOnButton(loadButton, false, "?");
  }

  StoredSensor stored;
  std::string why;
  switch (ReadGraphFile(graph, stored, why)) {
    case GraphRead::kCannotOpen: {
      vq::Line() << "File " << graph << " does not exist";
      std::error_code ec;
      if (std::filesystem::exists(graph, ec)) vq::Line() << why;
      return;
    }
    case GraphRead::kRejected:
      vq::Line() << "Potentials not loaded: " << why;
      return;
    case GraphRead::kOk:
      break;
  }
  const StoredGrid& s = stored.grid;

  if (GetGainDoping() > 0) {
    SetStepy(kGainImplantStepYEntry);
    stepYEntry->SetNumber(kGainImplantStepYEntry);
  }
  if (CallBoundaryConditions() != 0) {
    vq::Line() << "Potentials not loaded: the sensor of " << path << " cannot be set up";
    SetButtonEnabled(currentsButton, false);
    return;
  }
  vq::Line() << "Reading file " << graph << ": Number of bins in the histogram potential (x,y): " << s.xmax << " , "
             << s.ymax;

  const int thickness = static_cast<int>(GetYMax());
  const int strips = static_cast<int>(GetNStrips());
  const double pitch = strPitchEntry->GetNumber();
  const double width = strWidthEntry->GetNumber();
  const bool fits = SameGeometry(sensorGrid, s) &&
                    sensorGrid.SetPitchWidthNodes(thickness, strips, pitch, width, s.xmax, s.ymax, s.levels) == 0 &&
                    Agree(sensorGrid.GetBinSizex(), s.binx) && Agree(sensorGrid.GetBinSizey(), s.biny);
  if (fits) {
    sensorGrid.SetBoundaryConditions(CallGetReadOut());
    CopyMaps(sensorGrid, stored);
    RebinRunMaps();
    if (!CallCalculateFields()) {
      SetButtonEnabled(currentsButton, false);
      return;
    }
    FillHist();
    DrawAllGraph(1);
    SetAllButton(1);
    gridSolved = true;
  } else {
    sensorGrid.SetPitchWidthXY(thickness, strips, pitch, width, GetStepx(), GetStepy());
    vq::Line() << "Root and potentials have different bins, cannot load the potential files";
    vq::Line() << "Number of bins in the file potential (x,y): " << sensorGrid.GetXMAX() << " , "
               << sensorGrid.GetYMAX();
  }
  if (s.parameterFile != path)
    vq::Line() << "***WARNING: " << graph << " was saved with the parameter file " << s.parameterFile << ", not "
               << path;
}
