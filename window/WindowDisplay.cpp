#include "window/WindowDisplay.h"

#include <QMetaObject>
#include <QThread>
#include <array>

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
  if (QThread::currentThread() == gui->thread()) {
    lock.unlock();
    apply(gui);
    return;
  }
  // Queued while the window is known to live (Detach waits for the lock), delivered only if it
  // still does.
  QMetaObject::invokeMethod(gui, [gui, apply = std::forward<F>(apply)]() { apply(gui); }, Qt::QueuedConnection);
}

void WindowDisplay::ShowStatus(const std::string& text, std::uint32_t rgb) {
  Post([text, rgb](VQGUI* gui) { gui->ApplyStatus(text, rgb); });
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
  Post([canvasName](VQGUI* gui) { gui->ApplyCanvasChanged(canvasName); });
}
