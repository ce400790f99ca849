/*
 * Turns the progress of a simulated event into pictures: charge maps of the moving carriers, a
 * field map of the carrier cloud, gain labels and the final current plots. EventStarted comes
 * first, since it stores the grid geometry that the later drawing uses for zoom, strip boxes,
 * redraw interval and text positions. Motion then fills the maps at each step and hands some steps
 * to DrawMotion, and LoopEnded may reuse the same canvas for a histogram. Canvas changes pass
 * through CanvasUpdates, which limits how often each named canvas is refreshed and holds back the
 * rest until a later change or Flush.
 */
#include "window/RunObserver.h"

#include <algorithm>
#include <cstdio>
#include <locale>
#include <sstream>

#include "kit/Box.h"
#include "kit/Canvas.h"
#include "kit/Hist.h"
#include "kit/Text.h"
#include "signal/CurrentPhaseResult.h"
#include "signal/RunSnapshot.h"
#include "solver/Potentials.h"
#include "window/CurrentPlots.h"

namespace {

// The classic locale keeps a decimal point in the labels, whatever the global C++ locale is.
std::ostringstream Text() {
  std::ostringstream os;
  os.imbue(std::locale::classic());
  return os;
}

// Three significant digits: 12.345 becomes "12.3" and 1234 becomes "1.23e+03".
std::string Format3(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3g", v);
  return buf;
}

}  // namespace

// --- CanvasUpdates ----------------------------------------------------------------------------------

CanvasUpdates::CanvasUpdates(std::shared_ptr<vq::Display> display, std::chrono::milliseconds interval)
    : display_(display ? std::move(display) : std::make_shared<vq::NullDisplay>()), interval_(interval) {}

void CanvasUpdates::Update(const std::string& name, Entry& e, std::chrono::steady_clock::time_point now) {
  e.canvas->Update();
  display_->CanvasChanged(name);
  e.last = now;
  e.pending = false;
}

// Refreshes at once if the interval has passed since this name's last refresh. With an interval of
// 100 ms, a change after 40 ms is only marked, and one after 100 ms is shown.
void CanvasUpdates::Changed(const std::shared_ptr<kit::Canvas>& canvas, const std::string& name) {
  if (!canvas) return;
  Entry& e = entries_[name];
  e.canvas = canvas;
  const auto now = std::chrono::steady_clock::now();
  if (now - e.last >= interval_) {
    Update(name, e, now);
  } else {
    // No timer picks this up: the change stays unseen until the next due Changed with the same
    // name, or Flush. The entry holds the canvas until then.
    e.pending = true;
  }
}

// Ignores the interval, so the last picture of a burst is not lost.
void CanvasUpdates::Flush() {
  const auto now = std::chrono::steady_clock::now();
  for (auto& [name, e] : entries_)
    if (e.pending) Update(name, e, now);
}

// --- RunObserver ------------------------------------------------------------------------------------

RunObserver::RunObserver(RunPages pages, std::shared_ptr<vq::Display> display, CanvasUpdates& updates)
    : pages_(std::move(pages)),
      display_(display ? std::move(display) : std::make_shared<vq::NullDisplay>()),
      updates_(updates) {}

void RunObserver::EventStarted(const Potentials& grid, const RunSnapshot& run, const EventSetup&) {
  rows_ = grid.GetYMAX();
  columns_ = grid.GetXMAX();
  binx_ = grid.GetBinSizex();
  thicknessUm_ = rows_ * grid.GetBinSizey();
  pitchColumns_ = grid.Getpitch();
  widthColumns_ = grid.Getwidth();
  strips_ = grid.Getnstrips();
  requestedGain_ = run.sensor.requestedGain;
  // Motion and DrawMotion use these four pointers without testing them, so they may run only when
  // this is true.
  motion_ = run.transport.motionDisplayOn && pages_.pairCanvas && pages_.chist && pages_.chhist && pages_.ctothist;
  // Thicker sensors are drawn less often: 300 um gives every 11th step, anything under 30 um every
  // step. The added 1 keeps the divisor in Motion from being zero.
  drawEvery_ = static_cast<int>(thicknessUm_ / 30 + 1);

  const struct {
    kit::Hist2F* h;
    int color, style;
  } markers[] = {{pages_.chist.get(), 2, 2}, {pages_.chhist.get(), 4, 4}, {pages_.ctothist.get(), 3, 3}};
  for (const auto& m : markers) {
    if (!m.h) continue;
    m.h->SetMarkerColor(m.color);
    m.h->SetMarkerStyle(m.style);
    m.h->SetMarkerSize(0.1);
  }
}

void RunObserver::Motion(int step, double timeS, std::span<const CarrierPoint> points, int pairsPerCarrier) {
  // Each step shows only its own positions: the bins of the last step are emptied first.
  const double P = pairsPerCarrier;
  kit::Hist2F* maps[3] = {pages_.chist.get(), pages_.chhist.get(), pages_.ctothist.get()};
  for (int k = 0; k < 3; ++k) {
    kit::Hist2F::Editor e = maps[k]->Edit();
    float* data = e.Data();
    // Only the bins written last time are zeroed, which spares a pass over the whole map. The
    // stored indices hold only for the binning they were made with.
    for (int b : filled_[k]) data[b] = 0;
    filled_[k].clear();
    for (const CarrierPoint& p : points) {
      double w;
      // Type 0 goes to the first map, other types to the second, and the third takes the signed
      // sum. With 10 pairs per carrier, three of type 0 and one other in a bin give 30, 10 and
      // -20.
      if (k == 2) w = p.type == 0 ? -P : P;
      else if ((k == 0) == (p.type == 0)) w = P;
      else continue;
      const int bx = e.FindBinX(p.x), by = e.FindBinY(p.y);
      if (bx < 0 || by < 0 || bx > e.Nx() + 1 || by > e.Ny() + 1) continue;
      const int b = e.Index(bx, by);
      // A bin of the signed map can cancel to zero and be listed twice; that only zeroes it twice
      // at the next step.
      if (data[b] == 0) filled_[k].push_back(b);
      data[b] += static_cast<float>(w);
    }
  }
  boxMinX_ = boxMinY_ = 1000;
  boxMaxX_ = boxMaxY_ = 0;
  for (const CarrierPoint& p : points) {
    boxMinX_ = std::min(boxMinX_, static_cast<int>(p.x));
    boxMaxX_ = std::max(boxMaxX_, static_cast<int>(p.x));
    boxMinY_ = std::min(boxMinY_, static_cast<int>(p.y));
    boxMaxY_ = std::max(boxMaxY_, static_cast<int>(p.y));
  }
  // Step 0 passes for every interval, so the set-up in DrawMotion runs before any later drawing of
  // the event.
  if (step % drawEvery_ == 0) DrawMotion(step, timeS);
}

// Step 0 lays out the pads, zoom, strip boxes and time text; later steps reuse them and change
// only the time and the map contents.
void RunObserver::DrawMotion(int step, double timeS) {
  kit::Canvas& canvas = *pages_.pairCanvas;
  if (step == 0) {
    canvas.Clear();
    canvas.Divide(2, 1, 0.004, 0.004);
    for (int p = 1; p <= 2; ++p) {
      if (std::shared_ptr<kit::Pad> pad = canvas.GetPad(p)) {
        pad->SetLogy(0);
        pad->SetLogz(1);
        if (p == 2) pad->SetRightMargin(0.1);
      }
    }
    // Zoomed on where the carriers start, with at least 30 um on either side.
    const double pitchUm = pitchColumns_ / 10 * binx_;
    // The margin is a tenth of the pitch or 30 um, whichever is larger. A 500 um pitch gives 50,
    // so carriers starting between 200 and 210 are shown from 150 to 260.
    const double z = pitchUm > 30 ? pitchUm : 30;
    zoomLo_ = boxMinX_ - z;
    zoomHi_ = boxMaxX_ + z;
    kit::Hist2F* maps[2] = {pages_.chist.get(), pages_.chhist.get()};
    const char* titles[2] = {" e^{-} Charge Distribution", "h^{+} Charge Distribution"};
    for (int h = 0; h < 2; ++h) {
      maps[h]->SetTitle(titles[h]);
      maps[h]->SetStats(false);
      for (char axis : {'X', 'Y'}) {
        maps[h]->SetTitleSize(0.05, axis);
        maps[h]->SetLabelSize(0.045, axis);
      }
      // Set once per event, so the top of the colour range does not follow the fullest bin of each
      // step; a requested gain of 10 gives 350.
      maps[h]->SetMaximum(35 * requestedGain_);
      maps[h]->SetAxisRange(zoomLo_, zoomHi_, 'X');
      maps[h]->SetBinRange(0, rows_, 'Y');
    }
    // The read-out strip and its two neighbours, black at the strip face.
    const double T = thicknessUm_;
    const double height = static_cast<int>(std::max(1.0, T / 50));
    // The strip is centred on the middle column: 300 columns and a width of 20 give columns 141 to
    // 161, scaled to microns.
    const double left = (columns_ / 2 + 1 - widthColumns_ / 2) * binx_;
    const double right = (columns_ / 2 + 1 + widthColumns_ / 2) * binx_;
    const double shift[3] = {0, -pitchColumns_ * binx_, pitchColumns_ * binx_};
    for (int b = 0; b < 3; ++b) {
      // A neighbour outside the zoom collapses to zero width at its edge instead of being drawn
      // beyond the axes.
      const double x1 = std::clamp(left + shift[b], zoomLo_, zoomHi_);
      const double x2 = std::clamp(right + shift[b], zoomLo_, zoomHi_);
      stripBoxes_[b] = std::make_shared<kit::Box>(x1, T - 1, x2, T - 1 + height);
      stripBoxes_[b]->SetFillColor(1);
    }
    time_ = std::make_shared<kit::Text>(zoomLo_ + 5, 10, "");
  }
  if (!time_) return;  // the display was switched on after the event's first step
  std::ostringstream os = Text();
  os << " Time = " << timeS * 1e9 << " [ns]";
  time_->SetText(os.str());
  for (int p = 1; p <= 2; ++p) {
    std::shared_ptr<kit::Pad> pad = canvas.cd(p);
    pad->Draw(p == 1 ? pages_.chist : pages_.chhist, p == 1 ? "COLZ BB FB" : "COLZ");
    pad->Draw(stripBoxes_[0]);
    if (strips_ >= 2) {
      pad->Draw(stripBoxes_[1]);
      pad->Draw(stripBoxes_[2]);
    }
    if (p == 1) pad->Draw(time_);
  }
  updates_.Changed(pages_.pairCanvas, "DriftPCanvas");
}

// Cells are zero-based, row by row, and index the field directly, while map bins start at 1. With
// 100 columns, cell 250 lands in bin (51, 3). Earlier values are cleared, and cells beyond the map
// are dropped.
void RunObserver::CloudField(const std::vector<int>& cells, const std::vector<float>& field, int columns) {
  if (!pages_.exthist || columns < 1) return;
  kit::Hist2F::Editor e = pages_.exthist->Edit();
  e.Reset();
  float* data = e.Data();
  for (int c : cells) {
    const int bx = c % columns + 1, by = c / columns + 1;
    if (bx <= e.Nx() && by <= e.Ny()) data[e.Index(bx, by)] = field[static_cast<std::size_t>(c)];
  }
}

// Replaces the motion pictures, whose pads are divided anew at the next event's step 0. Other
// particle types and batch runs leave the canvas alone.
void RunObserver::LoopEnded(const EventSetup& event) {
  const int type = event.particleType;
  const bool pairs = type == kMipUniform || type == kMipNonUniform || type == kMipLandau || type == kLaserTop ||
                     type == kLaserEdge;
  if (event.batch || !pairs || !pages_.pairCanvas || !pages_.enhist) return;
  kit::Canvas& canvas = *pages_.pairCanvas;
  canvas.Clear();
  std::shared_ptr<kit::Pad> pad = canvas.cd(1);
  pad->SetLogy(0);
  kit::Hist1F& h = *pages_.enhist;
  h.SetTitle("Initial # of e/h per micron ");
  h.SetXTitle("# of e/h per micron");
  h.SetRangeUser(0, 500);
  h.SetYTitle("Entries");
  if (pages_.setHStyle) pages_.setHStyle(h, 0.05);
  pad->Draw(pages_.enhist);
  updates_.Changed(pages_.pairCanvas, "DriftPCanvas");
}

void RunObserver::GainFound(double gain, double chargeC, bool forced) {
  if (!pages_.driftCanvas) return;
  std::shared_ptr<kit::Pad> pad = pages_.driftCanvas->cd(0);
  if (forced) {
    std::ostringstream os = Text();
    os << "Un-forced Gain = " << gain;
    pad->Draw(std::make_shared<kit::Text>(20, thicknessUm_ / 3, os.str()));
  }
  pad->Draw(std::make_shared<kit::Text>(20, thicknessUm_ / 3, " Gain = " + Format3(gain)));
  // Coulombs are scaled to femtocoulombs: 2.5e-15 prints as 2.5.
  pad->Draw(std::make_shared<kit::Text>(20, thicknessUm_ / 4, " Q = " + Format3(chargeC * 1e15) + " [fQ]"));
  updates_.Changed(pages_.driftCanvas, "DriftCanvas");
}

// The currents are drawn in batch mode too; without electronics results the oscilloscope page
// keeps its last content.
void RunObserver::EventCompleted(const CurrentPhaseResult& r, const ElectronicsResult* electronics,
                                 const RunSnapshot& run, const EventSetup& event) {
  if (pages_.currentsCanvas) {
    DrawCurrentsPlot(*pages_.currentsCanvas, r, electronics, run.sensor.gainOn);
    updates_.Changed(pages_.currentsCanvas, "CurrentsCanvas");
  }
  // In batch mode the electronics pages show the batch's timing histograms instead.
  if (event.batch) return;
  if (electronics && pages_.oscilloscopeCanvas) {
    DrawElectronicsPads(*pages_.oscilloscopeCanvas, r, *electronics);
    updates_.Changed(pages_.oscilloscopeCanvas, "OscilloscopeCanvas");
  }
  ShowEventResults(*display_, r);
}
