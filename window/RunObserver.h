#pragma once
// What a current run shows on the window's pages while its events run: the motion display of the
// carriers on "DriftPCanvas", the pairs histogram there after the loop, the gain texts on the drift
// map, the field of the charge cloud in "Exthist", and, at the end of every event, the currents
// plot on "CurrentsCanvas" with (outside batch mode) the electronics pads on "OscilloscopeCanvas",
// the charge and angle labels and the final status. The transport knows none of these pages; the run driver attaches this observer.
//
// Canvases are brought on screen through CanvasUpdates, which hands a canvas to its view at most
// once per interval (a fast batch or the motion display would otherwise ask for a repaint at every
// event or step); what is drawn into the canvases is not throttled.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "settings/Display.h"
#include "signal/TransportObserver.h"

namespace kit {
class Box;
class Canvas;
class Hist1F;
class Hist2F;
class Text;
}  // namespace kit

// Hands updated canvases to their views, each at most once per interval; Flush hands on the rest.
// Used by the worker only.
class CanvasUpdates {
 public:
  CanvasUpdates(std::shared_ptr<vq::Display> display, std::chrono::milliseconds interval);
  // The canvas, named as the window names it, has new content.
  void Changed(const std::shared_ptr<kit::Canvas>& canvas, const std::string& name);
  // Every canvas changed since its last update is updated now.
  void Flush();

 private:
  struct Entry {
    std::shared_ptr<kit::Canvas> canvas;
    std::chrono::steady_clock::time_point last{};
    bool pending = false;
  };
  void Update(const std::string& name, Entry& e, std::chrono::steady_clock::time_point now);

  std::shared_ptr<vq::Display> display_;
  std::chrono::milliseconds interval_;
  std::map<std::string, Entry> entries_;
};

// The window's objects that an event draws into; any may be empty.
struct RunPages {
  std::shared_ptr<kit::Canvas> driftCanvas;     // "DriftCanvas"
  std::shared_ptr<kit::Canvas> pairCanvas;      // "DriftPCanvas"
  std::shared_ptr<kit::Canvas> currentsCanvas;  // "CurrentsCanvas"
  std::shared_ptr<kit::Canvas> oscilloscopeCanvas;  // "OscilloscopeCanvas" ("Electronics I")
  std::shared_ptr<kit::Hist2F> chist, chhist, ctothist;  // electrons, holes, net charge
  std::shared_ptr<kit::Hist2F> exthist;         // field of the charge cloud
  std::shared_ptr<kit::Hist1F> enhist;          // generated pairs per micron
  std::function<void(kit::Hist1F&, double)> setHStyle;
};

class RunObserver final : public TransportObserver {
 public:
  RunObserver(RunPages pages, std::shared_ptr<vq::Display> display, CanvasUpdates& updates);

  void EventStarted(const Potentials& grid, const RunSnapshot& run, const EventSetup& event) override;
  bool WantsMotion() const override { return motion_; }
  void Motion(int step, double timeS, std::span<const CarrierPoint> points, int pairsPerCarrier) override;
  void CloudField(const std::vector<int>& cells, const std::vector<float>& field, int columns) override;
  void LoopEnded(const EventSetup& event) override;
  void GainFound(double gain, double chargeC, bool forced) override;
  void EventCompleted(const CurrentPhaseResult& result, const ElectronicsResult* electronics, const RunSnapshot& run,
                      const EventSetup& event) override;

 private:
  void DrawMotion(int step, double timeS);

  RunPages pages_;
  std::shared_ptr<vq::Display> display_;
  CanvasUpdates& updates_;

  // The event's geometry, from its grid.
  double thicknessUm_ = 0, binx_ = 0, pitchColumns_ = 0, widthColumns_ = 0;
  int columns_ = 0, rows_ = 0, strips_ = 1;
  double requestedGain_ = 1;

  // The motion display. The bins written by the last step stay listed from event to event, so the
  // first step of an event clears what the previous event left.
  bool motion_ = false;
  int drawEvery_ = 1;
  std::vector<int> filled_[3];
  int boxMinX_ = 1000, boxMinY_ = 1000, boxMaxX_ = 0, boxMaxY_ = 0;
  double zoomLo_ = 0, zoomHi_ = 0;
  std::shared_ptr<kit::Box> stripBoxes_[3];
  std::shared_ptr<kit::Text> time_;
};
