#pragma once
// One- and two-dimensional histograms with single-precision contents, as the plots and the
// batch statistics use them. Bins are numbered from 1; bin 0 is the underflow and n + 1 the
// overflow, on both axes of a 2-D map. A bin index outside [0, n + 1] is ignored by the setters
// and gives 0 from the getters.
//
// Threads: every public member takes the histogram's own mutex. A loop that touches many bins
// takes one Edit() scope instead, which holds the lock for its lifetime and gives raw access to
// the contents; it must not call the histogram's own members while it is open (they would wait for
// the lock it holds). Histograms are copyable; a copy is a consistent snapshot.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "kit/Attributes.h"
#include "kit/Axis.h"
#include "kit/Function.h"
#include "kit/Object.h"

namespace kit {

// 'X', 'Y' or 'Z' (either case) names an axis in the setters below, as the toolkit's do.
class HistBase : public Object {
 public:
  // "title;x title;y title[;z title]": split at the semicolons, each part kept exactly.
  void SetTitle(const std::string& title);
  std::string GetTitle() const;       // the histogram's own title (first part)
  std::string GetFullTitle() const;   // the parts joined again with semicolons
  void SetXTitle(const std::string& t);
  void SetYTitle(const std::string& t);
  void SetZTitle(const std::string& t);

  // Axis attributes; SetHStyle of the window sets them.
  void SetTitleSize(double size, char axis = 'X');
  void SetTitleOffset(double offset, char axis = 'X');
  void SetLabelSize(double size, char axis = 'X');
  void SetLabelOffset(double offset, char axis = 'X');
  void SetNdivisions(int n, char axis = 'X', bool optimize = true);
  // Range shown along x or y (snapped to bin edges when drawn); lo >= hi shows everything.
  void SetAxisRange(double lo, double hi, char axis = 'X');
  void SetRangeUser(double lo, double hi, char axis = 'X') { SetAxisRange(lo, hi, axis); }
  // Range shown as bin numbers (the toolkit's TAxis::SetRange), clamped to 1..n.
  void SetBinRange(int first, int last, char axis = 'X');
  // Style and binning of an axis, copied out. 'Z' gives the colour axis of a 2-D map.
  Axis GetAxis(char axis) const;

  // Value range shown: y of a 1-D histogram, the colour axis of a 2-D map.
  void SetMaximum(double v);
  void SetMinimum(double v);
  void ResetMaximum();
  void ResetMinimum();
  bool HasMaximum() const;
  bool HasMinimum() const;
  double GetMaximumSet() const;
  double GetMinimumSet() const;

  void SetLineColor(int c);
  void SetLineStyle(int s);
  void SetLineWidth(int w);
  void SetMarkerColor(int c);
  void SetMarkerStyle(int s);
  void SetMarkerSize(double s);
  void SetFillColor(int c);
  void SetFillStyle(int s);
  LineAttributes GetLine() const;
  MarkerAttributes GetMarker() const;
  FillAttributes GetFill() const;

  // The statistics box; on by default.
  void SetStats(bool on);
  bool GetStats() const;
  // Number of contour levels for CONT and COLZ drawing; 0 leaves it to the global style.
  void SetContour(int n);
  int GetContour() const;

  // Functions attached by fits (drawn with the histogram, shown in the fit box). A function with
  // the name of one already attached replaces it.
  void AddFunction(const Function& f);
  std::vector<Function> GetFunctions() const;
  void ClearFunctions();

  double GetEntries() const;
  void SetEntries(double n);

 protected:
  HistBase();
  HistBase(const std::string& name, const std::string& title);
  HistBase(const HistBase& other);
  HistBase& operator=(const HistBase& other);

  Axis* AxisOf(char axis);
  void TakeStyle();
  void CopyBaseLocked(const HistBase& other);
  void SetTitleLocked(const std::string& title);

  Axis x_, y_, z_;
  std::string title_;
  int titleParts_ = 1;  // how many semicolon-separated parts the title was given with
  LineAttributes line_{602, 1, 1};
  MarkerAttributes marker_;
  FillAttributes fill_;
  bool stats_ = true;
  int contour_ = 0;
  bool hasMax_ = false, hasMin_ = false;
  double max_ = 0.0, min_ = 0.0;
  std::vector<Function> functions_;
  double entries_ = 0.0;
};

class Hist1F : public HistBase {
 public:
  Hist1F();
  Hist1F(const std::string& name, const std::string& title, int n, double lo, double hi);
  Hist1F(const std::string& name, const std::string& title, const std::vector<double>& edges);
  Hist1F(const Hist1F& other);
  Hist1F& operator=(const Hist1F& other);

  const char* ClassName() const override { return "Hist1F"; }

  // Rebinning clears contents and statistics. Edges that do not increase are refused (false).
  void SetBins(int n, double lo, double hi);
  bool SetBins(const std::vector<double>& edges);
  bool SetBins(int n, const double* edges);

  int GetNbinsX() const;
  int FindBin(double x) const;
  double GetBinCenter(int bin) const;
  double GetBinLowEdge(int bin) const;
  double GetBinWidth(int bin) const;

  // Returns the bin filled (0 underflow, n + 1 overflow).
  int Fill(double x, double w = 1.0);
  void SetBinContent(int bin, double content);
  void AddBinContent(int bin, double w);
  double GetBinContent(int bin) const;
  // sqrt(|content|), the Poisson error of a count.
  double GetBinError(int bin) const;
  // All n + 2 contents, underflow first.
  std::vector<float> GetContents() const;
  // Clears contents, statistics and attached fit functions; binning and attributes stay.
  void Reset();
  void Scale(double c);

  // Of the values filled inside the axis range, or of the bin centres weighted by the contents
  // after contents were set directly.
  double GetMean() const;
  double GetRMS() const;
  double GetStdDev() const { return GetRMS(); }
  // Largest and smallest content of bins 1..n (the range shown is not applied).
  double GetMaximum() const;
  int GetMaximumBin() const;
  double GetMinimum() const;
  int GetMinimumBin() const;
  // Sum of contents of bins first..last (clamped into 1..n); no arguments: all bins.
  double Integral() const;
  double Integral(int first, int last) const;

  // A value drawn from the contents: the bin by the cumulative distribution at u in [0, 1),
  // linear inside the bin. Throws std::runtime_error when the histogram holds nothing positive.
  double GetRandom(double u) const;

  class Editor {
   public:
    Editor(Editor&&) = default;
    ~Editor();
    int Nbins() const { return h_->x_.GetNbins(); }
    int FindBin(double x) const { return h_->x_.FindBin(x); }
    const Axis& XAxis() const { return h_->x_; }
    // n + 2 contents, underflow first. Writing through it makes the statistics come from the
    // contents afterwards.
    float* Data();
    int Fill(double x, double w = 1.0) { return h_->FillLocked(x, w); }
    void SetBinContent(int bin, double c) { h_->SetBinContentLocked(bin, c); }
    double GetBinContent(int bin) const;
    void Reset() { h_->ResetLocked(); }

   private:
    friend class Hist1F;
    explicit Editor(Hist1F& h) : lock_(h.mutex_), h_(&h) {}
    std::unique_lock<std::mutex> lock_;
    Hist1F* h_;
    bool raw_ = false;
  };
  Editor Edit() { return Editor(*this); }

 private:
  void CopyLocked(const Hist1F& other);
  int FillLocked(double x, double w);
  void SetBinContentLocked(int bin, double c);
  void ResetLocked();
  void Stats(double& sumw, double& sumwx, double& sumwx2) const;

  std::vector<float> content_;  // n + 2
  // Sums of the fills inside the range; invalid after contents were set directly.
  bool statsValid_ = true;
  double sumw_ = 0.0, sumwx_ = 0.0, sumwx2_ = 0.0;
  mutable std::vector<double> cumulative_;  // for GetRandom, rebuilt when the version changes
  mutable std::uint64_t cumulativeVersion_ = 0;
};

class Hist2F : public HistBase {
 public:
  Hist2F();
  Hist2F(const std::string& name, const std::string& title, int nx, double xlo, double xhi, int ny,
         double ylo, double yhi);
  Hist2F(const Hist2F& other);
  Hist2F& operator=(const Hist2F& other);

  const char* ClassName() const override { return "Hist2F"; }

  // Rebinning clears contents and statistics; each axis fixed or variable. When the memory of the new
  // cells is not to be had (std::bad_alloc), the map keeps its binning and contents.
  void SetBins(int nx, double xlo, double xhi, int ny, double ylo, double yhi);
  bool SetBins(const std::vector<double>& xedges, const std::vector<double>& yedges);
  bool SetBins(int nx, double xlo, double xhi, const std::vector<double>& yedges);
  bool SetBins(const std::vector<double>& xedges, int ny, double ylo, double yhi);

  int GetNbinsX() const;
  int GetNbinsY() const;
  // Global bin = iy * (nx + 2) + ix, as the toolkit numbers them (contents are row-major in y).
  int GetBin(int ix, int iy) const;
  int FindBin(double x, double y) const;
  int FindBinX(double x) const;
  int FindBinY(double y) const;

  int Fill(double x, double y, double w = 1.0);
  void SetBinContent(int ix, int iy, double content);
  void SetBinContent(int globalBin, double content);
  void AddBinContent(int ix, int iy, double w);
  double GetBinContent(int ix, int iy) const;
  double GetBinContent(int globalBin) const;
  double GetBinError(int ix, int iy) const;
  void Reset();
  void Scale(double c);

  // axis 1 = x, 2 = y.
  double GetMean(int axis = 1) const;
  double GetRMS(int axis = 1) const;
  double GetStdDev(int axis = 1) const { return GetRMS(axis); }
  double GetMaximum() const;
  void GetMaximumBin(int& ix, int& iy) const;
  double GetMinimum() const;
  double Integral() const;

  // A point drawn from the contents: the cell by the cumulative distribution at u1, uniform
  // inside it by u2 (x) and u3 (y). Throws std::runtime_error when nothing positive is held.
  void GetRandom2(double u1, double u2, double u3, double& x, double& y) const;

  class Editor {
   public:
    Editor(Editor&&) = default;
    ~Editor();
    int Nx() const { return nx_; }
    int Ny() const { return ny_; }
    const Axis& XAxis() const { return h_->x_; }
    const Axis& YAxis() const { return h_->y_; }
    int FindBinX(double x) const { return h_->x_.FindBin(x); }
    int FindBinY(double y) const { return h_->y_.FindBin(y); }
    // Index into Data() of bin (ix, iy), ix and iy in 0..n+1 (not checked).
    int Index(int ix, int iy) const { return iy * (nx_ + 2) + ix; }
    // (nx + 2) * (ny + 2) contents, row iy after row iy - 1. Writing through it makes the
    // statistics come from the contents afterwards.
    float* Data();
    // Checked access (indices outside 0..n+1 are ignored).
    int Fill(double x, double y, double w = 1.0) { return h_->FillLocked(x, y, w); }
    void SetBinContent(int ix, int iy, double c) { h_->SetBinContentLocked(ix, iy, c); }
    void AddBinContent(int ix, int iy, double w);
    double GetBinContent(int ix, int iy) const;
    void Reset() { h_->ResetLocked(); }

   private:
    friend class Hist2F;
    explicit Editor(Hist2F& h);
    std::unique_lock<std::mutex> lock_;
    Hist2F* h_;
    int nx_, ny_;
    bool raw_ = false;
  };
  Editor Edit() { return Editor(*this); }

  // Read-only scope for drawing and saving: the lock is held while it lives.
  class Reader {
   public:
    Reader(Reader&&) = default;
    int Nx() const { return h_->x_.GetNbins(); }
    int Ny() const { return h_->y_.GetNbins(); }
    const Axis& XAxis() const { return h_->x_; }
    const Axis& YAxis() const { return h_->y_; }
    int Index(int ix, int iy) const { return iy * (Nx() + 2) + ix; }
    const float* Data() const { return h_->content_.data(); }

   private:
    friend class Hist2F;
    explicit Reader(const Hist2F& h) : lock_(h.mutex_), h_(&h) {}
    std::unique_lock<std::mutex> lock_;
    const Hist2F* h_;
  };
  Reader Read() const { return Reader(*this); }

 private:
  void CopyLocked(const Hist2F& other);
  int FillLocked(double x, double y, double w);
  void SetBinContentLocked(int ix, int iy, double c);
  void ResetLocked();
  void Resize();
  // Takes the binning of x and y with zeroed cells, allocated before anything changes.
  void Rebin(const Axis& x, const Axis& y);
  bool Valid(int ix, int iy) const {
    return ix >= 0 && iy >= 0 && ix <= x_.GetNbins() + 1 && iy <= y_.GetNbins() + 1;
  }
  int IndexOf(int ix, int iy) const { return iy * (x_.GetNbins() + 2) + ix; }
  struct Sums {
    double w = 0, wx = 0, wx2 = 0, wy = 0, wy2 = 0;
  };
  Sums StatsLocked() const;

  std::vector<float> content_;  // (nx + 2) * (ny + 2)
  bool statsValid_ = true;
  Sums sums_;
  // Statistics from the contents, kept until the next change.
  mutable Sums statsCache_;
  mutable std::uint64_t statsCacheVersion_ = 0;
  mutable std::vector<double> cumulative_;
  mutable std::uint64_t cumulativeVersion_ = 0;
};

}  // namespace kit
