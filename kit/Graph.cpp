/*
 * Keeps the points of a graph as two parallel arrays, together with its titles, axis styles,
 * limits and drawing attributes. Both arrays must have the same length, since the point methods
 * check an index against x_ alone; whatever changes the number of points therefore changes both
 * under one lock. Axis defaults come from the global style at construction, and the setters then
 * alter this graph's own copy. Getters return copies, so a caller can go on working without the
 * lock.
 */
#include "kit/Graph.h"

#include <algorithm>
#include <cctype>

#include "kit/Style.h"

namespace kit {

Graph::Graph() { TakeStyle(); }

// A null array or n <= 0 gives an empty graph.
Graph::Graph(int n, const double* x, const double* y) {
  TakeStyle();
  if (n > 0 && x && y) {
    x_.assign(x, x + n);
    y_.assign(y, y + n);
  }
}

// Lengths are taken from the members, because the arguments have been moved from by then. Five x
// and three y values leave three points.
Graph::Graph(std::vector<double> x, std::vector<double> y) : x_(std::move(x)), y_(std::move(y)) {
  TakeStyle();
  const std::size_t n = std::min(x_.size(), y_.size());
  x_.resize(n);
  y_.resize(n);
}

// Index 0 of the style arrays is X and 1 is Y. The values are copied once, so a later change of
// the global style does not reach an existing graph. No lock is taken, as only constructors call
// this.
void Graph::TakeStyle() {
  const StyleData s = Style::Global().Snapshot();
  AxisStyle* axes[2] = {&xs_, &ys_};
  for (int i = 0; i < 2; ++i) {
    axes[i]->labelSize = s.labelSize[i];
    axes[i]->labelOffset = s.labelOffset[i];
    axes[i]->titleSize = s.titleSize[i];
    axes[i]->titleOffset = s.titleOffset[i];
  }
}

// TakeStyle() is not called: the copy keeps the axis styles of its source. A new member must be
// added here and in operator=.
Graph::Graph(const Graph& o) : Object(o) {
  std::lock_guard lock(o.mutex_);
  x_ = o.x_;
  y_ = o.y_;
  title_ = o.title_;
  xs_ = o.xs_;
  ys_ = o.ys_;
  hasMin_ = o.hasMin_;
  hasMax_ = o.hasMax_;
  min_ = o.min_;
  max_ = o.max_;
  line_ = o.line_;
  marker_ = o.marker_;
  fill_ = o.fill_;
}

Graph& Graph::operator=(const Graph& o) {
  if (this == &o) return *this;
  Object::operator=(o);
  // Both mutexes are taken together, so two threads assigning in opposite directions cannot
  // deadlock. The self-assignment test above keeps one mutex from being locked twice.
  std::scoped_lock lock(mutex_, o.mutex_);
  x_ = o.x_;
  y_ = o.y_;
  title_ = o.title_;
  xs_ = o.xs_;
  ys_ = o.ys_;
  hasMin_ = o.hasMin_;
  hasMax_ = o.hasMax_;
  min_ = o.min_;
  max_ = o.max_;
  line_ = o.line_;
  marker_ = o.marker_;
  fill_ = o.fill_;
  return *this;
}

int Graph::GetN() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(x_.size());
}

// Growing adds points at (0, 0), shrinking drops points from the end, and a negative n empties the
// graph.
void Graph::Set(int n) {
  std::lock_guard lock(mutex_);
  n = std::max(0, n);
  x_.resize(n, 0.0);
  y_.resize(n, 0.0);
  Touch();
}

// Writing beyond the end fills the gap with zeros: SetPoint(5, ...) on a graph of two points makes
// six, with points 2 to 4 at (0, 0).
void Graph::SetPoint(int i, double x, double y) {
  std::lock_guard lock(mutex_);
  if (i < 0) return;
  if (static_cast<std::size_t>(i) >= x_.size()) {
    x_.resize(i + 1, 0.0);
    y_.resize(i + 1, 0.0);
  }
  x_[i] = x;
  y_[i] = y;
  Touch();
}

// Both lists are cut to the shorter one before they replace the old points, which keeps the arrays
// equally long.
void Graph::SetPoints(std::vector<double> x, std::vector<double> y) {
  std::lock_guard lock(mutex_);
  const std::size_t n = std::min(x.size(), y.size());
  x.resize(n);
  y.resize(n);
  x_ = std::move(x);
  y_ = std::move(y);
  Touch();
}

void Graph::AddPoint(double x, double y) {
  std::lock_guard lock(mutex_);
  x_.push_back(x);
  y_.push_back(y);
  Touch();
}

void Graph::GetPoint(int i, double& x, double& y) const {
  std::lock_guard lock(mutex_);
  if (i < 0 || static_cast<std::size_t>(i) >= x_.size()) {
    x = y = 0.0;
    return;
  }
  x = x_[i];
  y = y_[i];
}

std::vector<double> Graph::GetX() const {
  std::lock_guard lock(mutex_);
  return x_;
}

std::vector<double> Graph::GetY() const {
  std::lock_guard lock(mutex_);
  return y_;
}

// Reads both arrays under one lock. GetX() followed by GetY() could straddle a change by another
// thread and return lists that do not match.
void Graph::GetPoints(std::vector<double>& x, std::vector<double>& y) const {
  std::lock_guard lock(mutex_);
  x = x_;
  y = y_;
}

// Only the first two semicolons split: "a;b;c;d" gives the title "a", the x title "b" and the y
// title "c;d". Without a semicolon the axis titles stay, while "a;" empties the x title.
void Graph::SetTitle(const std::string& title) {
  std::lock_guard lock(mutex_);
  std::string parts[3];
  int k = 0;
  for (char c : title) {
    if (c == ';' && k < 2)
      ++k;
    else
      parts[k] += c;
  }
  title_ = parts[0];
  if (k >= 1) xs_.title = parts[1];
  if (k >= 2) ys_.title = parts[2];
  Touch();
}

std::string Graph::GetTitle() const {
  std::lock_guard lock(mutex_);
  return title_;
}

void Graph::SetXTitle(const std::string& t) {
  std::lock_guard lock(mutex_);
  xs_.title = t;
  Touch();
}

void Graph::SetYTitle(const std::string& t) {
  std::lock_guard lock(mutex_);
  ys_.title = t;
  Touch();
}

namespace {
// The pointer leads into the graph's own styles, so callers use it only while they hold the mutex.
// Lower-case letters work too; another letter gives null, and the setters then change no style.
// The cast is needed because toupper() is undefined for negative char values.
AxisStyle* Pick(char axis, AxisStyle& x, AxisStyle& y) {
  switch (std::toupper(static_cast<unsigned char>(axis))) {
    case 'X': return &x;
    case 'Y': return &y;
    default: return nullptr;
  }
}
}  // namespace

void Graph::SetTitleSize(double size, char axis) {
  std::lock_guard lock(mutex_);
  if (AxisStyle* a = Pick(axis, xs_, ys_)) a->titleSize = size;
  Touch();
}

void Graph::SetTitleOffset(double offset, char axis) {
  std::lock_guard lock(mutex_);
  if (AxisStyle* a = Pick(axis, xs_, ys_)) a->titleOffset = offset;
  Touch();
}

void Graph::SetLabelSize(double size, char axis) {
  std::lock_guard lock(mutex_);
  if (AxisStyle* a = Pick(axis, xs_, ys_)) a->labelSize = size;
  Touch();
}

void Graph::SetLabelOffset(double offset, char axis) {
  std::lock_guard lock(mutex_);
  if (AxisStyle* a = Pick(axis, xs_, ys_)) a->labelOffset = offset;
  Touch();
}

void Graph::SetNdivisions(int n, char axis, bool optimize) {
  std::lock_guard lock(mutex_);
  if (AxisStyle* a = Pick(axis, xs_, ys_)) {
    a->ndivisions = n;
    a->optimizeDivisions = optimize;
  }
  Touch();
}

// An x range goes into the axis style, where GraphFrame() clips it to the padded data range. A y
// range replaces the minimum and maximum, which that routine takes as they are. With lo >= hi the
// range is switched off, for y together with earlier SetMinimum() and SetMaximum() calls.
void Graph::SetAxisRange(double lo, double hi, char axis) {
  std::lock_guard lock(mutex_);
  const char a = static_cast<char>(std::toupper(static_cast<unsigned char>(axis)));
  if (a == 'X') {
    xs_.rangeSet = lo < hi;
    xs_.rangeLo = lo;
    xs_.rangeHi = hi;
  } else if (a == 'Y') {
    hasMin_ = hasMax_ = lo < hi;
    min_ = lo;
    max_ = hi;
  }
  Touch();
}

void Graph::SetMinimum(double v) {
  std::lock_guard lock(mutex_);
  hasMin_ = true;
  min_ = v;
  Touch();
}

void Graph::SetMaximum(double v) {
  std::lock_guard lock(mutex_);
  hasMax_ = true;
  max_ = v;
  Touch();
}

bool Graph::HasMinimum() const {
  std::lock_guard lock(mutex_);
  return hasMin_;
}

bool Graph::HasMaximum() const {
  std::lock_guard lock(mutex_);
  return hasMax_;
}

// The number counts only while HasMinimum() is true. Flag and value are read under separate locks,
// so work on a copy of the graph, as GraphFrame() does, when they must agree.
double Graph::GetMinimumSet() const {
  std::lock_guard lock(mutex_);
  return min_;
}

double Graph::GetMaximumSet() const {
  std::lock_guard lock(mutex_);
  return max_;
}

AxisStyle Graph::GetXAxisStyle() const {
  std::lock_guard lock(mutex_);
  return xs_;
}

AxisStyle Graph::GetYAxisStyle() const {
  std::lock_guard lock(mutex_);
  return ys_;
}

// Generates the attribute setters, so that locking, storing and Touch() are the same in each;
// values are stored unchecked.
#define KIT_SETTER(Name, member, Type) \
  void Graph::Name(Type v) {           \
    std::lock_guard lock(mutex_);      \
    member = v;                        \
    Touch();                           \
  }
KIT_SETTER(SetLineColor, line_.color, int)
KIT_SETTER(SetLineStyle, line_.style, int)
KIT_SETTER(SetLineWidth, line_.width, int)
KIT_SETTER(SetMarkerColor, marker_.color, int)
KIT_SETTER(SetMarkerStyle, marker_.style, int)
KIT_SETTER(SetMarkerSize, marker_.size, double)
KIT_SETTER(SetFillColor, fill_.color, int)
KIT_SETTER(SetFillStyle, fill_.style, int)
#undef KIT_SETTER

LineAttributes Graph::GetLine() const {
  std::lock_guard lock(mutex_);
  return line_;
}

MarkerAttributes Graph::GetMarker() const {
  std::lock_guard lock(mutex_);
  return marker_;
}

FillAttributes Graph::GetFill() const {
  std::lock_guard lock(mutex_);
  return fill_;
}

}  // namespace kit
