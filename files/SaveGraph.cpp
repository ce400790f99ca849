// "SaveGraph": four canvases as PNG images in sensors/plots/, each written under a temporary name
// and put in place when complete. A failure names its file; the other images are still written.

#include <string>

#include "files/CanvasImage.h"
#include "files/FileButtons.h"
#include "files/SafeFile.h"
#include "kit/Canvas.h"
#include "settings/Console.h"
#include "window/VQGUI.h"

void VQGUI::SaveGraph() {
  vq::Line() << "Saving graph";
  const std::pair<const char*, kit::CanvasView*> images[] = {
      {"sensors/plots/potentials.png", driftCanvasView},
      {"sensors/plots/Potcurrents.png", driftPCanvasView},
      {"sensors/plots/VQ.png", weightCanvasView},
      {"sensors/plots/currents.png", currentsCanvasView},
  };
  bool all = true;
  for (const auto& [path, view] : images) {
    if (view == driftPCanvasView) {
      driftPCanvas->cd(1);
      driftPCanvas->cd(2);
    }
    QSize size;
    const QByteArray png = CanvasPng(*this, view, size);
    std::string error = "the canvas could not be drawn";
    if (png.isEmpty() || !WriteFileSafely(path, png.constData(), static_cast<std::size_t>(png.size()), error)) {
      vq::Line() << "Cannot save " << path << ": " << error;
      all = false;
    }
  }
  if (all) vq::Line() << "Done saving graph";
  ReportOnButton(saveGraphButton, all, all ? "SaveGraph" : "XXX");
}
