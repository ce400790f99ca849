#pragma once
// What a calculation shows the user while it runs: the status text with its colour, the result
// labels of the currents page, and a note that a canvas holds new data. The window implements it by
// posting copies to the GUI thread (safe from a worker); tests implement it by recording.

#include <cstdint>
#include <string>

// In namespace vq: Qt's X11 interface declares a global `Display` (Xlib's) in every file that
// includes <QGuiApplication>.
namespace vq {

class Display {
 public:
  virtual ~Display() = default;

  // Status text of the control panel on a background colour 0xRRGGBB.
  virtual void ShowStatus(const std::string& text, std::uint32_t rgb) = 0;
  // The nine charge labels: primary e-, h+, e-+h+, gain e-, h+, e-+h+, total e-, h+, all.
  virtual void ShowCharges(const std::string (&values)[9]) = 0;
  // Lorentz angles and lifetimes, electrons first.
  virtual void ShowAngles(const std::string& e, const std::string& h) = 0;
  virtual void ShowLifetimes(const std::string& e, const std::string& h) = 0;
  // A canvas, named as the window names it ("DriftCanvas", "CurrentsCanvas", ...), has new content.
  virtual void CanvasChanged(const std::string& canvasName) = 0;
};

// Shows nothing: what a calculation reports to when nobody watches.
class NullDisplay final : public Display {
 public:
  void ShowStatus(const std::string&, std::uint32_t) override {}
  void ShowCharges(const std::string (&)[9]) override {}
  void ShowAngles(const std::string&, const std::string&) override {}
  void ShowLifetimes(const std::string&, const std::string&) override {}
  void CanvasChanged(const std::string&) override {}
};

}  // namespace vq

// Status colours used throughout.
namespace statuscolor {
inline constexpr std::uint32_t kGreen = 0x00ff00;
inline constexpr std::uint32_t kRed = 0xff0000;
}  // namespace statuscolor
