/*
 * Carries status texts, result values and canvas redraws from a calculation on any thread to the
 * window. On the GUI thread a call is applied at once; from another it is queued through
 * PostToGui. Charges, angles and lifetimes are queued one by one, while status texts and canvas
 * names are merged until the GUI thread fetches them. One mutex guards the window pointer and the
 * pending state, and after Detach every call does nothing.
 */
#include "window/WindowDisplay.h"

#include <QThread>
#include <array>

#include <QMetaObject>
#include "window/VQGUI.h"

void WindowDisplay::Detach() {
  std::lock_guard<std::mutex> lock(mutex_);
  gui_ = nullptr;
}

template <class F>
void WindowDisplay::Post(F&& apply) {
  std::unique_lock<std::mutex> lock(mutex_);
  VQGUI* gui = gui_;
  if (!gui) return;
  // The lock is released before the window is called, since the mutex is not recursive and a
  // handler that came back here would deadlock.
  if (QThread::currentThread() == gui->thread()) {
    lock.unlock();
    apply(gui);
    return;
  }
  // Queued while the window is known to live (Detach waits for the lock), delivered only if it
  // still does.
  gui->PostToGui([gui, apply = std::forward<F>(apply)]() { apply(gui); });
}

void WindowDisplay::ShowStatus(const std::string& text, std::uint32_t rgb) {
  std::unique_lock<std::mutex> lock(mutex_);
  VQGUI* gui = gui_;
  if (!gui) return;
  if (QThread::currentThread() == gui->thread()) {
    // A newer text than any still on its way.
    pendingStatus_.reset();
    lock.unlock();
    gui->ApplyStatus(text, rgb);
    return;
  }
  // Replaces a text not yet shown: three posted before the GUI thread runs give one delivery,
  // showing the third.
  pendingStatus_.emplace(text, rgb);
  if (statusPosted_) return;
  statusPosted_ = true;
  gui->PostToGui([gui] { gui->GetWindowDisplay()->DeliverStatus(); });
}

void WindowDisplay::DeliverStatus() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Cleared under the lock, so a text arriving from now on queues its own delivery.
  statusPosted_ = false;
  if (!gui_ || !pendingStatus_) return;
  const auto [text, rgb] = *pendingStatus_;
  pendingStatus_.reset();
  VQGUI* gui = gui_;
  lock.unlock();
  gui->ApplyStatus(text, rgb);
}

void WindowDisplay::ShowCharges(const std::string (&values)[9]) {
  std::array<std::string, 9> copy;
  for (int i = 0; i < 9; ++i) copy[i] = values[i];
  Post([copy](VQGUI* gui) { gui->ApplyCharges(copy); });
}

void WindowDisplay::ShowAngles(const std::string& e, const std::string& h) {
  Post([e, h](VQGUI* gui) { gui->ApplyAngles(e, h); });
}

void WindowDisplay::ShowLifetimes(const std::string& e, const std::string& h) {
  Post([e, h](VQGUI* gui) { gui->ApplyLifetimes(e, h); });
}

void WindowDisplay::CanvasChanged(const std::string& canvasName) {
  std::unique_lock<std::mutex> lock(mutex_);
  VQGUI* gui = gui_;
  if (!gui) return;
  if (QThread::currentThread() == gui->thread()) {
    lock.unlock();
    gui->ApplyCanvasChanged(canvasName);
    return;
  }
  // A set, so a canvas changed many times before delivery is redrawn once.
  pendingCanvases_.insert(canvasName);
  if (canvasesPosted_) return;
  canvasesPosted_ = true;
  gui->PostToGui([gui] { gui->GetWindowDisplay()->DeliverCanvases(); });
}

void WindowDisplay::DeliverCanvases() {
  std::unique_lock<std::mutex> lock(mutex_);
  canvasesPosted_ = false;
  if (!gui_) return;
  const std::set<std::string> names = std::move(pendingCanvases_);
  // A moved-from set has unspecified contents.
  pendingCanvases_.clear();
  VQGUI* gui = gui_;
  lock.unlock();
  for (const std::string& name : names) gui->ApplyCanvasChanged(name);
}
