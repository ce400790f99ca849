// "Save": the window's settings into its parameter file, its result canvases and solved potentials
// into its graph file. Both files are written under temporary names and put in place only when
// complete, so a failure never costs the files that were there.

#include <fcntl.h>
#include <unistd.h>

#include <QLineEdit>
#include <filesystem>
#include <vector>

#include "files/CanvasImage.h"
#include "files/FileButtons.h"
#include "files/GraphFile.h"
#include "files/ParameterFile.h"
#include "files/SafeFile.h"
#include "files/SensorKeys.h"
#include "kit/Canvas.h"
#include "kit/ObjectFile.h"
#include "settings/Console.h"
#include "window/VQGUI.h"

namespace {

// Whether an existing file may be replaced: opened for writing as it is, without truncating it.
bool CanWrite(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// The canvases of the graph file, in the order they are written, under their names in the file.
struct StoredCanvas {
  const char* key;
  kit::CanvasView* view;
  std::shared_ptr<kit::Canvas> canvas;
};

kit::FileResult WriteCanvases(VQGUI& gui, kit::ObjectWriter& w, const std::string& path) {
  const StoredCanvas canvases[] = {
      {"potentials", gui.driftCanvasView, gui.Getcanvasp()},
      {"eh_pairs", gui.driftPCanvasView, gui.Getcanvaspc()},
      {"weighting", gui.weightCanvasView, gui.Getcanvasw()},
      {"currents", gui.currentsCanvasView, gui.Getcurcanvas()},
      {"oscilloscope", gui.oscilloscopeCanvasView, gui.Getosccanvas()},
  };
  for (const StoredCanvas& c : canvases) {
    if (c.canvas == gui.Getcanvaspc()) c.canvas->cd(1);
    QSize size;
    const QByteArray png = CanvasPng(gui, c.view, size);
    if (png.isEmpty()) return kit::FileResult::Error(path + ": the canvas \"" + c.key + "\" could not be drawn");
    const std::vector<std::uint8_t> bytes(png.begin(), png.end());
    kit::FileResult r = w.WriteCanvas(c.key, *c.canvas, bytes, size.width(), size.height());
    if (!r) return r;
    // "potential_currents" is the same whole canvas a second time: a second name for it.
    if (c.canvas == gui.Getcanvaspc()) {
      c.canvas->cd(2);
      if (!(r = w.HardLink("eh_pairs", "potential_currents"))) return r;
    }
  }
  return kit::FileResult::Ok();
}

// The graph file; a failure is the first message of the writer (which names the file).
kit::FileResult WriteGraphFile(VQGUI& gui, const std::string& path, const std::string& parameterFile) {
  kit::ObjectWriter w;
  kit::FileResult r = w.Create(path);
  if (!r || !(r = WriteCanvases(gui, w, path))) return r;
  const Potentials& grid = gui.sensorGrid;
  const bool solved = gui.gridSolved && !grid.IsEmpty();
  if (solved) {
    vq::Line() << "Saving...Number of bins in the histogram potential (x,y): " << grid.GetXMAX() << " , "
               << grid.GetYMAX();
  } else {
    vq::Line() << "No solved potentials: the graph file holds the canvases only";
  }
  if (!(r = WriteGridData(w, grid, solved, parameterFile))) return r;
  return w.Commit();
}

}  // namespace

void VQGUI::SaveData() {
  RefreshParameterMap(*this);
  const SensorFileNames names = SensorFilesFor(dataNameEntry->text().toStdString());
  const std::string& path = names.paramPath;
  vq::Line() << "Saving data in " << path;

  // The question is asked once for each file; only a second Save of the same file answers it.
  std::error_code ec;
  const bool exists = std::filesystem::exists(path, ec);
  if (exists) {
    if (overwritePending == 0 || overwritePendingPath != path) {
      vq::Line() << "The file exists, overwrite?";
      ReportOnButton(saveButton, false, "sure?");
      overwritePending = 1;
      overwritePendingPath = path;
      return;
    }
    overwritePending = 0;
    overwritePendingPath.clear();
    ReportOnButton(saveButton, true, "Save");
    vq::Line() << "Overwriting";
  }

  SafeFile file;
  if ((exists && !CanWrite(path)) || !file.Open(path)) {
    vq::Line() << "The directory does not exists";
    vq::Line() << "Data not saved";
    ReportOnButton(saveButton, false, "XXX");
    return;
  }
  if (!exists) {
    overwritePending = 0;
    overwritePendingPath.clear();
    ReportOnButton(saveButton, true, "Save");
  }
  if (!file.Write(ParameterFileText(parameterMap)) || !file.Commit()) {
    vq::Line() << "Data not saved: " << path << ": " << file.Error();
    ReportOnButton(saveButton, false, "XXX");
    return;
  }
  vq::Line() << "Saving data in " << path;

  vq::Line() << "Saving graph in " << names.graphPath;
  const kit::FileResult r = WriteGraphFile(*this, names.graphPath, path);
  if (!r) {
    vq::Line() << "Graph not saved: " << r.message;
    ReportOnButton(saveButton, false, "XXX");
    return;
  }
  vq::Line() << "done ";
}
