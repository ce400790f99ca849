#pragma once
// The window's Display: what a calculation shows is copied and posted to the GUI thread, so a
// worker never touches a widget and never waits for the GUI thread. Called on the GUI thread it
// applies at once. Status texts and canvas notices are coalesced: while one is on its way, a newer
// one replaces it instead of joining the queue, so a fast run never floods the event loop.

#include <mutex>
#include <optional>
#include <set>

#include "settings/Display.h"

class VQGUI;

class WindowDisplay final : public vq::Display {
 public:
  explicit WindowDisplay(VQGUI* gui) : gui_(gui) {}

  // The window is going away: later calls show nothing.
  void Detach();

  void ShowStatus(const std::string& text, std::uint32_t rgb) override;
  void ShowCharges(const std::string (&values)[9]) override;
  void ShowAngles(const std::string& e, const std::string& h) override;
  void ShowLifetimes(const std::string& e, const std::string& h) override;
  void CanvasChanged(const std::string& canvasName) override;

 private:
  template <class F>
  void Post(F&& apply);
  // The GUI-thread side of the coalesced posts.
  void DeliverStatus();
  void DeliverCanvases();

  std::mutex mutex_;
  VQGUI* gui_;
  std::optional<std::pair<std::string, std::uint32_t>> pendingStatus_;
  bool statusPosted_ = false;
  std::set<std::string> pendingCanvases_;
  bool canvasesPosted_ = false;
};
