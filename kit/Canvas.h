#pragma once
// A named canvas: the root pad of a plot page, with the size it asks for on screen. Canvases are
// owned through std::shared_ptr (make them with Canvas::Create), because cd() hands out shared
// pointers to the canvas itself and to its pads.
//
// Update() (of the canvas or any of its pads) bumps Version(); a view polls it (an atomic read, no lock) and repaints from a fresh
// Snapshot() when it changed. Update also keeps a copy of the global style, which the view
// paints with, so a style change shows at the next update as it would in the toolkit.

#include <memory>
#include <string>

#include "kit/Pad.h"

namespace kit {

struct CanvasSnapshot {
  std::string name;
  std::string title;
  int width = 600, height = 400;
  std::uint64_t version = 0;
  StyleData style;
  PadSnapshot pad;  // the canvas itself (number 0) with its sub-pads
};

class Canvas : public Pad {
  struct CanvasKey {};

 public:
  static std::shared_ptr<Canvas> Create(const std::string& name, const std::string& title,
                                        int width, int height);
  Canvas(CanvasKey, const std::string& name, const std::string& title, int width, int height);

  std::string GetName() const;
  std::string GetTitle() const;
  int GetWw() const;
  int GetWh() const;
  void SetCanvasSize(int width, int height);

  std::uint64_t Version() const { return tree_->version.load(std::memory_order_acquire); }

  // The pad last selected with cd(), or the canvas.
  std::shared_ptr<Pad> GetCurrentPad() const;

  CanvasSnapshot Snapshot() const;

 private:
  std::string name_, title_;
  int width_, height_;
};

}  // namespace kit
