#pragma once
// A curve of (x, y) points with its own axis attributes and ranges, as the profile and current
// plots draw it. The draw option ("AL", "L", "P", "PL", "ALP", "") is given when it is drawn into a
// pad. Every public member takes the graph's mutex; copies are consistent snapshots.

#include <string>
#include <vector>

#include "kit/Attributes.h"
#include "kit/Axis.h"
#include "kit/Object.h"

namespace kit {

class Graph : public Object {
 public:
  Graph();
  Graph(int n, const double* x, const double* y);
  Graph(std::vector<double> x, std::vector<double> y);  // the shorter length is used
  Graph(const Graph& other);
  Graph& operator=(const Graph& other);

  const char* ClassName() const override { return "Graph"; }

  int GetN() const;
  void Set(int n);  // resize; new points are (0, 0)
  // Grows the graph when i >= GetN(); negative i is ignored.
  void SetPoint(int i, double x, double y);
  void SetPoints(std::vector<double> x, std::vector<double> y);
  void AddPoint(double x, double y);
  void GetPoint(int i, double& x, double& y) const;  // (0, 0) outside
  std::vector<double> GetX() const;
  std::vector<double> GetY() const;
  void GetPoints(std::vector<double>& x, std::vector<double>& y) const;

  // "title;x title;y title", split and kept exactly.
  void SetTitle(const std::string& title);
  std::string GetTitle() const;
  void SetXTitle(const std::string& t);
  void SetYTitle(const std::string& t);

  // 'X' or 'Y'.
  void SetTitleSize(double size, char axis = 'X');
  void SetTitleOffset(double offset, char axis = 'X');
  void SetLabelSize(double size, char axis = 'X');
  void SetLabelOffset(double offset, char axis = 'X');
  void SetNdivisions(int n, char axis = 'X', bool optimize = true);
  // Range shown: x is kept inside the data's x range when drawn; y as given. lo >= hi: automatic.
  void SetAxisRange(double lo, double hi, char axis = 'X');
  void SetRangeUser(double lo, double hi, char axis = 'X') { SetAxisRange(lo, hi, axis); }
  // y range (as SetAxisRange on y).
  void SetMinimum(double v);
  void SetMaximum(double v);
  bool HasMinimum() const;
  bool HasMaximum() const;
  double GetMinimumSet() const;
  double GetMaximumSet() const;
  AxisStyle GetXAxisStyle() const;
  AxisStyle GetYAxisStyle() const;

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

 private:
  void TakeStyle();
  std::vector<double> x_, y_;
  std::string title_;
  AxisStyle xs_, ys_;
  bool hasMin_ = false, hasMax_ = false;
  double min_ = 0.0, max_ = 0.0;
  LineAttributes line_;
  MarkerAttributes marker_;
  FillAttributes fill_{0, 1001};
};

}  // namespace kit
