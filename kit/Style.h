#pragma once
// The global plot style: pad margins, statistics and fit boxes, title box, default axis and text
// attributes, the palette and the number of colour levels. One process-wide instance, guarded by
// its own mutex because the worker of a current run switches the fit box and the palette.
//
// When it applies: new pads (from Divide) and new histograms, graphs and texts take their
// attributes from it when they are created; the palette, the box switches and the box layout are
// taken when a canvas is updated (Canvas::Update keeps a copy for drawing).

#include <mutex>
#include <string>

#include "kit/Palette.h"

namespace kit {

struct StyleData {
  double padLeftMargin = 0.1, padRightMargin = 0.1, padBottomMargin = 0.1, padTopMargin = 0.1;

  // Statistics box: digits of SetOptStat ("ksiourmen", 1 shows the name, 10 entries, 100 mean,
  // 1000 the standard deviation, ...); SetOptFit ("pcev": 1 values, 10 errors, 100 chi2/ndf,
  // 1000 probability; 1 alone means 111).
  int optStat = 1111;
  int optFit = 0;
  int optTitle = 1;
  int statColor = 0;
  int statFont = 42;
  double statFontSize = 0.0;  // 0: fitted to the box
  int statTextColor = 1;
  std::string statFormat = "6.4g";
  std::string fitFormat = "5.4g";
  int statBorderSize = 1;
  double statX = 0.98, statY = 0.935, statW = 0.2, statH = 0.16;  // upper-right corner, pad NDC

  // Title box: centre x, top y, size (0: fitted to the text), pad NDC.
  double titleX = 0.5, titleY = 0.995, titleW = 0.0, titleH = 0.0;
  int titleTextColor = 1;
  int titleFont = 42;
  double titleFontSize = 0.05;

  // Axis attributes given to new histograms and graphs: x, y, z.
  double labelSize[3] = {0.035, 0.035, 0.035};
  double labelOffset[3] = {0.005, 0.005, 0.005};
  double titleSize[3] = {0.035, 0.035, 0.035};
  double titleOffset[3] = {1.0, 1.0, 1.0};
  int labelColor[3] = {1, 1, 1};

  int textFont = 42;
  double textSize = 0.05;
  int histLineColor = 602;
  int funcColor = 2;
  int funcWidth = 2;

  Palette palette;
  int numberContours = 20;
};

class Style {
 public:
  // The process-wide style.
  static Style& Global();

  StyleData Snapshot() const;
  void Reset();  // back to the defaults

  void SetOptStat(int mode);
  void SetOptFit(int mode);
  void SetOptTitle(int mode);
  int GetOptStat() const;
  int GetOptFit() const;

  void SetPadLeftMargin(double m);
  void SetPadRightMargin(double m);
  void SetPadTopMargin(double m);
  void SetPadBottomMargin(double m);

  void SetStatColor(int c);
  void SetStatFont(int f);
  void SetStatFontSize(double s);
  void SetStatTextColor(int c);
  void SetStatFormat(const std::string& f);
  void SetFitFormat(const std::string& f);
  void SetStatBorderSize(int b);
  void SetStatX(double x);
  void SetStatY(double y);
  void SetStatW(double w);
  void SetStatH(double h);

  void SetTitleX(double x);
  void SetTitleY(double y);
  void SetTitleW(double w);
  void SetTitleH(double h);
  void SetTitleTextColor(int c);

  // axes: any of "XYZ" (either case), as the toolkit's style setters take them.
  void SetLabelSize(double s, const std::string& axes = "X");
  void SetLabelOffset(double o, const std::string& axes = "X");
  void SetTitleSize(double s, const std::string& axes = "X");
  void SetTitleOffset(double o, const std::string& axes = "X");
  void SetLabelColor(int c, const std::string& axes = "X");

  void SetPalette(const Palette& p);
  Palette GetPalette() const;
  void SetNumberContours(int n);  // 1 .. 1000
  int GetNumberContours() const;

 private:
  Style() = default;
  template <class F>
  void Change(F f) {
    std::lock_guard lock(mutex_);
    f(data_);
  }
  mutable std::mutex mutex_;
  StyleData data_;
};

}  // namespace kit
