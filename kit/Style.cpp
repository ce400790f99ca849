/*
 * Holds one process-wide set of plot attributes and serialises access to it. Setters wrap their
 * assignment in a lambda and give it to Change, which runs it on data_ with the mutex held;
 * getters take the same mutex and return copies, so no caller keeps a reference into the guarded
 * data. The mutex is not recursive, so a lambda given to Change must not call another locking
 * method of the same Style, or it would deadlock.
 */
#include "kit/Style.h"

#include <algorithm>
#include <cctype>

namespace kit {

// The instance is built on the first call, and the language guarantees that concurrent first calls
// construct it once.
Style& Style::Global() {
  static Style style;
  return style;
}

// Code that needs several attributes should take one snapshot: two separate getter calls may
// straddle a change made by another thread, while this copy shows a single moment.
StyleData Style::Snapshot() const {
  std::lock_guard lock(mutex_);
  return data_;
}

void Style::Reset() {
  // The whole struct is replaced under one lock, so a concurrent Snapshot sees either the old
  // style or the defaults, not a mixture.
  Change([](StyleData& d) { d = StyleData{}; });
}

// Capturing by reference is sound here and in the other setters because Change runs the lambda
// before it returns. The mode is stored as given; its digits are interpreted by the reader.
void Style::SetOptStat(int mode) { Change([&](StyleData& d) { d.optStat = mode; }); }
void Style::SetOptFit(int mode) { Change([&](StyleData& d) { d.optFit = mode; }); }
void Style::SetOptTitle(int mode) { Change([&](StyleData& d) { d.optTitle = mode; }); }

int Style::GetOptStat() const {
  std::lock_guard lock(mutex_);
  return data_.optStat;
}

int Style::GetOptFit() const {
  std::lock_guard lock(mutex_);
  return data_.optFit;
}

void Style::SetPadLeftMargin(double m) { Change([&](StyleData& d) { d.padLeftMargin = m; }); }
void Style::SetPadRightMargin(double m) { Change([&](StyleData& d) { d.padRightMargin = m; }); }
void Style::SetPadTopMargin(double m) { Change([&](StyleData& d) { d.padTopMargin = m; }); }
void Style::SetPadBottomMargin(double m) { Change([&](StyleData& d) { d.padBottomMargin = m; }); }

void Style::SetStatColor(int c) { Change([&](StyleData& d) { d.statColor = c; }); }
void Style::SetStatFont(int f) { Change([&](StyleData& d) { d.statFont = f; }); }
void Style::SetStatFontSize(double s) { Change([&](StyleData& d) { d.statFontSize = s; }); }
void Style::SetStatTextColor(int c) { Change([&](StyleData& d) { d.statTextColor = c; }); }
void Style::SetStatFormat(const std::string& f) { Change([&](StyleData& d) { d.statFormat = f; }); }
void Style::SetFitFormat(const std::string& f) { Change([&](StyleData& d) { d.fitFormat = f; }); }
void Style::SetStatBorderSize(int b) { Change([&](StyleData& d) { d.statBorderSize = b; }); }
void Style::SetStatX(double x) { Change([&](StyleData& d) { d.statX = x; }); }
void Style::SetStatY(double y) { Change([&](StyleData& d) { d.statY = y; }); }
void Style::SetStatW(double w) { Change([&](StyleData& d) { d.statW = w; }); }
void Style::SetStatH(double h) { Change([&](StyleData& d) { d.statH = h; }); }

void Style::SetTitleX(double x) { Change([&](StyleData& d) { d.titleX = x; }); }
void Style::SetTitleY(double y) { Change([&](StyleData& d) { d.titleY = y; }); }
void Style::SetTitleW(double w) { Change([&](StyleData& d) { d.titleW = w; }); }
void Style::SetTitleH(double h) { Change([&](StyleData& d) { d.titleH = h; }); }
void Style::SetTitleTextColor(int c) { Change([&](StyleData& d) { d.titleTextColor = c; }); }

namespace {
// Writes v to the slot of each axis named in the string: "xz" sets slots 0 and 2 and leaves 1
// alone. Other characters are skipped, so an empty string changes nothing. T is deduced from both
// the array and the value, so their types must match exactly.
template <class T>
void ForAxes(const std::string& axes, T (&values)[3], T v) {
  for (char c : axes) {
    // The cast is needed because toupper is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case 'X': values[0] = v; break;
      case 'Y': values[1] = v; break;
      case 'Z': values[2] = v; break;
      default: break;
    }
  }
}
}  // namespace

void Style::SetLabelSize(double s, const std::string& axes) {
  Change([&](StyleData& d) { ForAxes(axes, d.labelSize, s); });
}
void Style::SetLabelOffset(double o, const std::string& axes) {
  Change([&](StyleData& d) { ForAxes(axes, d.labelOffset, o); });
}
void Style::SetTitleSize(double s, const std::string& axes) {
  Change([&](StyleData& d) { ForAxes(axes, d.titleSize, s); });
}
void Style::SetTitleOffset(double o, const std::string& axes) {
  Change([&](StyleData& d) { ForAxes(axes, d.titleOffset, o); });
}
void Style::SetLabelColor(int c, const std::string& axes) {
  Change([&](StyleData& d) { ForAxes(axes, d.labelColor, c); });
}

void Style::SetPalette(const Palette& p) { Change([&](StyleData& d) { d.palette = p; }); }

Palette Style::GetPalette() const {
  std::lock_guard lock(mutex_);
  return data_.palette;
}

void Style::SetNumberContours(int n) {
  // Out-of-range counts are pulled to the nearest limit instead of being rejected: 0 is stored as
  // 1 and 5000 as 1000.
  Change([&](StyleData& d) { d.numberContours = std::clamp(n, 1, 1000); });
}

int Style::GetNumberContours() const {
  std::lock_guard lock(mutex_);
  return data_.numberContours;
}

}  // namespace kit
