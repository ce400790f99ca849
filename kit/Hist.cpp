/*
 * Holds one- and two-dimensional histograms: filling, setting and resetting cells, statistics,
 * sampling, and the titles, styles and ranges used to draw them. The base keeps axes, attributes
 * and the entry count; the derived classes add a flat float array with one extra cell at both ends
 * of an axis for what falls outside. Methods ending in Locked expect the caller to hold mutex_,
 * and public methods take it first. Fills keep running sums for mean and RMS; writing a cell
 * directly clears statsValid_, after which the sums are rebuilt from bin centres. Changes end in
 * Touch(), and the sampling tables and the 2D statistics cache are reused only while Version()
 * matches the one they were built at. An Editor holds the lock for its whole life and publishes
 * its changes once, when destroyed.
 */
#include "kit/Hist.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "kit/Style.h"

namespace kit {

// ---------------------------------------------------------------- HistBase

HistBase::HistBase() { TakeStyle(); }

// SetTitleLocked() may run without the lock here, because no other thread can reach the object
// while it is being constructed.
HistBase::HistBase(const std::string& name, const std::string& title) : Object(name) {
  TakeStyle();
  SetTitleLocked(title);
}

void HistBase::TakeStyle() {
  // One snapshot serves all three axes, so they cannot mix settings from before and after a
  // concurrent change of the global style. The values are copied in, so later style changes do not
  // reach this histogram.
  const StyleData s = Style::Global().Snapshot();
  Axis* axes[3] = {&x_, &y_, &z_};
  for (int i = 0; i < 3; ++i) {
    axes[i]->style.labelSize = s.labelSize[i];
    axes[i]->style.labelOffset = s.labelOffset[i];
    axes[i]->style.titleSize = s.titleSize[i];
    axes[i]->style.titleOffset = s.titleOffset[i];
  }
  line_.color = s.histLineColor;
}

// The data of the base are copied by the derived classes under one lock with their own, so a
// copy is one consistent state.
HistBase::HistBase(const HistBase& other) : Object(other) {}

// Assigns the Object part only. The derived operators call this first and then bring over the
// remaining fields through CopyBaseLocked() with both mutexes held.
HistBase& HistBase::operator=(const HistBase& other) {
  Object::operator=(other);
  return *this;
}

// Needs both locks. A field added to the base must be added here too, since neither the copy
// constructor nor the assignment of the base copies it.
void HistBase::CopyBaseLocked(const HistBase& o) {
  x_ = o.x_;
  y_ = o.y_;
  z_ = o.z_;
  title_ = o.title_;
  titleParts_ = o.titleParts_;
  line_ = o.line_;
  marker_ = o.marker_;
  fill_ = o.fill_;
  stats_ = o.stats_;
  contour_ = o.contour_;
  hasMax_ = o.hasMax_;
  hasMin_ = o.hasMin_;
  max_ = o.max_;
  min_ = o.min_;
  functions_ = o.functions_;
  entries_ = o.entries_;
}

// Accepts either letter case; the cast matters because toupper is undefined for negative char
// values. The pointer leads into this object, so it may be used only under the lock, and it is
// null for any other letter.
Axis* HistBase::AxisOf(char axis) {
  switch (std::toupper(static_cast<unsigned char>(axis))) {
    case 'X': return &x_;
    case 'Y': return &y_;
    case 'Z': return &z_;
    default: return nullptr;
  }
}

// Splits at the first three semicolons only; later ones stay in the z title. "h;E;N;a;b" gives
// title "h", x "E", y "N" and z "a;b". An empty part that is present does clear its axis title:
// "h;" empties the x title, while "h" leaves it alone.
void HistBase::SetTitleLocked(const std::string& title) {
  std::vector<std::string> parts(1);
  for (char c : title) {
    if (c == ';' && parts.size() < 4)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  // The number of parts is remembered so that GetFullTitle() can give back trailing empty parts.
  titleParts_ = static_cast<int>(parts.size());
  title_ = parts[0];
  // A title without axis parts leaves the axis titles as they were, as the toolkit does.
  if (parts.size() > 1) x_.style.title = parts[1];
  if (parts.size() > 2) y_.style.title = parts[2];
  if (parts.size() > 3) z_.style.title = parts[3];
}

void HistBase::SetTitle(const std::string& title) {
  std::lock_guard lock(mutex_);
  SetTitleLocked(title);
  Touch();
}

std::string HistBase::GetTitle() const {
  std::lock_guard lock(mutex_);
  return title_;
}

// Joins the titles so that SetTitle() would split them the same way. The last axis with a title
// decides how many parts are needed at least: title "h" with only a y title "N" gives "h;;N".
// titleParts_ keeps trailing separators, so "h;E;" comes back as "h;E;".
std::string HistBase::GetFullTitle() const {
  std::lock_guard lock(mutex_);
  int parts = titleParts_;
  if (!z_.style.title.empty()) parts = 4;
  else if (!y_.style.title.empty()) parts = std::max(parts, 3);
  else if (!x_.style.title.empty()) parts = std::max(parts, 2);
  std::string s = title_;
  if (parts > 1) s += ";" + x_.style.title;
  if (parts > 2) s += ";" + y_.style.title;
  if (parts > 3) s += ";" + z_.style.title;
  return s;
}

void HistBase::SetXTitle(const std::string& t) {
  std::lock_guard lock(mutex_);
  x_.style.title = t;
  Touch();
}

void HistBase::SetYTitle(const std::string& t) {
  std::lock_guard lock(mutex_);
  y_.style.title = t;
  Touch();
}

void HistBase::SetZTitle(const std::string& t) {
  std::lock_guard lock(mutex_);
  z_.style.title = t;
  Touch();
}

// In this and the next four setters an unknown axis letter changes no axis, though Touch() still
// runs.
void HistBase::SetTitleSize(double size, char axis) {
  std::lock_guard lock(mutex_);
  if (Axis* a = AxisOf(axis)) a->style.titleSize = size;
  Touch();
}

void HistBase::SetTitleOffset(double offset, char axis) {
  std::lock_guard lock(mutex_);
  if (Axis* a = AxisOf(axis)) a->style.titleOffset = offset;
  Touch();
}

void HistBase::SetLabelSize(double size, char axis) {
  std::lock_guard lock(mutex_);
  if (Axis* a = AxisOf(axis)) a->style.labelSize = size;
  Touch();
}

void HistBase::SetLabelOffset(double offset, char axis) {
  std::lock_guard lock(mutex_);
  if (Axis* a = AxisOf(axis)) a->style.labelOffset = offset;
  Touch();
}

void HistBase::SetNdivisions(int n, char axis, bool optimize) {
  std::lock_guard lock(mutex_);
  if (Axis* a = AxisOf(axis)) {
    a->style.ndivisions = n;
    a->style.optimizeDivisions = optimize;
  }
  Touch();
}

void HistBase::SetAxisRange(double lo, double hi, char axis) {
  std::lock_guard lock(mutex_);
  Axis* a = AxisOf(axis);
  if (!a) return;
  // lo >= hi, or a NaN in either, switches the range off. The two numbers are stored anyway, so
  // readers must look at rangeSet first.
  a->style.rangeSet = lo < hi;
  a->style.rangeLo = lo;
  a->style.rangeHi = hi;
  Touch();
}

// Turns bin numbers into axis coordinates, from the low edge of the first bin to the upper edge of
// the last. Clamping comes before the comparison: with 10 bins, (0, 99) shows bins 1 to 10, (12,
// 15) shows bin 10 alone, and (8, 3) switches the range off.
void HistBase::SetBinRange(int first, int last, char axis) {
  std::lock_guard lock(mutex_);
  Axis* a = AxisOf(axis);
  if (!a) return;
  first = std::clamp(first, 1, a->GetNbins());
  last = std::clamp(last, 1, a->GetNbins());
  if (last < first) {
    a->style.rangeSet = false;
  } else {
    a->style.rangeSet = true;
    a->style.rangeLo = a->GetBinLowEdge(first);
    a->style.rangeHi = a->GetBinUpEdge(last);
  }
  Touch();
}

// Returns a copy, which stays usable after the lock is released. Letters other than Y and Z give
// the x axis, whereas AxisOf() gives null.
Axis HistBase::GetAxis(char axis) const {
  std::lock_guard lock(mutex_);
  switch (std::toupper(static_cast<unsigned char>(axis))) {
    case 'Y': return y_;
    case 'Z': return z_;
    default: return x_;
  }
}

// The flag is kept apart from the value so that any number, 0 included, can be a limit.
void HistBase::SetMaximum(double v) {
  std::lock_guard lock(mutex_);
  hasMax_ = true;
  max_ = v;
  Touch();
}

void HistBase::SetMinimum(double v) {
  std::lock_guard lock(mutex_);
  hasMin_ = true;
  min_ = v;
  Touch();
}

// max_ keeps its old value, so GetMaximumSet() means something only while HasMaximum() is true.
// The minimum works the same way.
void HistBase::ResetMaximum() {
  std::lock_guard lock(mutex_);
  hasMax_ = false;
  Touch();
}

void HistBase::ResetMinimum() {
  std::lock_guard lock(mutex_);
  hasMin_ = false;
  Touch();
}

bool HistBase::HasMaximum() const {
  std::lock_guard lock(mutex_);
  return hasMax_;
}

bool HistBase::HasMinimum() const {
  std::lock_guard lock(mutex_);
  return hasMin_;
}

double HistBase::GetMaximumSet() const {
  std::lock_guard lock(mutex_);
  return max_;
}

double HistBase::GetMinimumSet() const {
  std::lock_guard lock(mutex_);
  return min_;
}

// Generates setters that lock, assign and call Touch(). The member argument is pasted as written,
// which lets it name a nested field such as line_.color. SetEntries() overwrites the same counter
// that fills advance.
#define KIT_SETTER(Name, member, Type) \
  void HistBase::Name(Type v) {        \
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
KIT_SETTER(SetStats, stats_, bool)
KIT_SETTER(SetEntries, entries_, double)
#undef KIT_SETTER

void HistBase::SetContour(int n) {
  std::lock_guard lock(mutex_);
  // Out-of-range counts are pulled in rather than refused: -5 becomes 0 and 20000 becomes 10000.
  contour_ = std::clamp(n, 0, 10000);
  Touch();
}

int HistBase::GetContour() const {
  std::lock_guard lock(mutex_);
  return contour_;
}

LineAttributes HistBase::GetLine() const {
  std::lock_guard lock(mutex_);
  return line_;
}

MarkerAttributes HistBase::GetMarker() const {
  std::lock_guard lock(mutex_);
  return marker_;
}

FillAttributes HistBase::GetFill() const {
  std::lock_guard lock(mutex_);
  return fill_;
}

bool HistBase::GetStats() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

// Names are unique in the list. A function whose name is already there replaces the old one in its
// place, so the order is kept; a new name goes to the end.
void HistBase::AddFunction(const Function& f) {
  const std::string name = f.GetName();
  std::lock_guard lock(mutex_);
  for (Function& g : functions_) {
    if (g.GetName() == name) {
      g = f;
      Touch();
      return;
    }
  }
  functions_.push_back(f);
  Touch();
}

std::vector<Function> HistBase::GetFunctions() const {
  std::lock_guard lock(mutex_);
  return functions_;
}

void HistBase::ClearFunctions() {
  std::lock_guard lock(mutex_);
  functions_.clear();
  Touch();
}

double HistBase::GetEntries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

// ---------------------------------------------------------------- Hist1F

Hist1F::Hist1F() : content_(3, 0.0f) {}

// The array is sized from the axis, not from n, so the two always agree. An axis of 100 bins needs
// 102 cells: 1 to 100 are the bins, 0 and 101 take what lies below and above.
Hist1F::Hist1F(const std::string& name, const std::string& title, int n, double lo, double hi)
    : HistBase(name, title) {
  x_.Set(n, lo, hi);
  content_.assign(x_.GetNbins() + 2, 0.0f);
}

Hist1F::Hist1F(const std::string& name, const std::string& title, const std::vector<double>& edges)
    : HistBase(name, title) {
  // A constructor has no return value to report refused edges, so it throws where SetBins()
  // returns false.
  if (!x_.Set(edges))
    throw std::invalid_argument("kit::Hist1F \"" + name + "\": bin edges must increase");
  content_.assign(x_.GetNbins() + 2, 0.0f);
}

Hist1F::Hist1F(const Hist1F& other) : HistBase(other) {
  // Only the source needs locking, since the new object is not yet visible to other threads.
  // CopyLocked() leaves out the sampling table; a new copy starts with an empty one, which
  // GetRandom() notices by its size.
  std::lock_guard lock(other.mutex_);
  CopyLocked(other);
}

// Both locks are held by the caller.
void Hist1F::CopyLocked(const Hist1F& other) {
  CopyBaseLocked(other);
  content_ = other.content_;
  statsValid_ = other.statsValid_;
  sumw_ = other.sumw_;
  sumwx_ = other.sumwx_;
  sumwx2_ = other.sumwx2_;
}

Hist1F& Hist1F::operator=(const Hist1F& other) {
  // Needed for correctness, not speed: below, self-assignment would lock the same mutex twice.
  if (this == &other) return *this;
  HistBase::operator=(other);
  // scoped_lock takes both mutexes without deadlock, even when another thread assigns in the
  // opposite direction at the same time.
  std::scoped_lock lock(mutex_, other.mutex_);
  CopyLocked(other);
  // The sampling table still describes the old contents; moving the version on makes GetRandom()
  // rebuild it.
  Touch();
  return *this;
}

// Contents are discarded, not redistributed over the new bins. Entries and attached functions go
// with them in ResetLocked().
void Hist1F::SetBins(int n, double lo, double hi) {
  std::lock_guard lock(mutex_);
  x_.Set(n, lo, hi);
  content_.assign(x_.GetNbins() + 2, 0.0f);
  ResetLocked();
}

bool Hist1F::SetBins(const std::vector<double>& edges) {
  std::lock_guard lock(mutex_);
  if (!x_.Set(edges)) return false;
  content_.assign(x_.GetNbins() + 2, 0.0f);
  ResetLocked();
  return true;
}

// The array must hold n + 1 values, as n bins have n + 1 edges. No lock is taken here because the
// vector overload takes it.
bool Hist1F::SetBins(int n, const double* edges) {
  if (n < 1 || !edges) return false;
  return SetBins(std::vector<double>(edges, edges + n + 1));
}

int Hist1F::GetNbinsX() const {
  std::lock_guard lock(mutex_);
  return x_.GetNbins();
}

int Hist1F::FindBin(double x) const {
  std::lock_guard lock(mutex_);
  return x_.FindBin(x);
}

double Hist1F::GetBinCenter(int bin) const {
  std::lock_guard lock(mutex_);
  return x_.GetBinCenter(bin);
}

double Hist1F::GetBinLowEdge(int bin) const {
  std::lock_guard lock(mutex_);
  return x_.GetBinLowEdge(bin);
}

double Hist1F::GetBinWidth(int bin) const {
  std::lock_guard lock(mutex_);
  return x_.GetBinWidth(bin);
}

// A fill of weight 2 at x = 3 adds 2 to its cell, 1 to the entries, and 2, 6 and 18 to the three
// sums. The sums use x itself rather than the bin centre, so the mean does not suffer from the bin
// width. Values outside the axis still count as entries.
int Hist1F::FillLocked(double x, double w) {
  const int bin = x_.FindBin(x);
  content_[bin] += static_cast<float>(w);
  entries_ += 1.0;
  // The toolkit's statistics count only what falls inside the axis.
  if (bin >= 1 && bin <= x_.GetNbins()) {
    sumw_ += w;
    sumwx_ += w * x;
    sumwx2_ += w * x * x;
  }
  return bin;
}

int Hist1F::Fill(double x, double w) {
  std::lock_guard lock(mutex_);
  Touch();
  return FillLocked(x, w);
}

// Cells 0 and GetNbins() + 1 may be set too; anything further out is ignored. Overwriting counts
// as one more entry. The running sums cannot follow the change, since no x value belongs to it, so
// they are marked invalid until a reset or an assignment replaces them.
void Hist1F::SetBinContentLocked(int bin, double c) {
  if (bin < 0 || bin > x_.GetNbins() + 1) return;
  content_[bin] = static_cast<float>(c);
  entries_ += 1.0;
  statsValid_ = false;
}

void Hist1F::SetBinContent(int bin, double content) {
  std::lock_guard lock(mutex_);
  SetBinContentLocked(bin, content);
  Touch();
}

void Hist1F::AddBinContent(int bin, double w) {
  std::lock_guard lock(mutex_);
  if (bin < 0 || bin > x_.GetNbins() + 1) return;
  content_[bin] += static_cast<float>(w);
  entries_ += 1.0;
  statsValid_ = false;
  Touch();
}

double Hist1F::GetBinContent(int bin) const {
  std::lock_guard lock(mutex_);
  if (bin < 0 || bin > x_.GetNbins() + 1) return 0.0;
  return content_[bin];
}

// Takes the error from the content alone: 25 gives 5 and -9 gives 3. No squared weights are kept,
// so weighted fills do not change the rule.
double Hist1F::GetBinError(int bin) const {
  return std::sqrt(std::fabs(GetBinContent(bin)));
}

std::vector<float> Hist1F::GetContents() const {
  std::lock_guard lock(mutex_);
  return content_;
}

void Hist1F::ResetLocked() {
  std::fill(content_.begin(), content_.end(), 0.0f);
  entries_ = 0.0;
  // Zero sums match zero contents exactly, so the running sums can be trusted again, even after
  // direct cell writes.
  statsValid_ = true;
  sumw_ = sumwx_ = sumwx2_ = 0.0;
  functions_.clear();  // a fit of the old contents no longer describes them
  Touch();
}

void Hist1F::Reset() {
  std::lock_guard lock(mutex_);
  ResetLocked();
}

// Scales the cells outside the axis as well. The sums take the same factor, so for nonzero c mean
// and RMS stay as they were up to rounding. The entry count is left alone, as nothing was filled.
void Hist1F::Scale(double c) {
  std::lock_guard lock(mutex_);
  for (float& v : content_) v = static_cast<float>(v * c);
  sumw_ *= c;
  sumwx_ *= c;
  sumwx2_ *= c;
  Touch();
}

// The caller holds the lock. After plain fills the running sums are returned; after direct writes
// they are rebuilt from the contents with each bin placed at its centre, so the result then
// depends on the binning. Cells outside the axis are left out either way.
void Hist1F::Stats(double& sumw, double& sumwx, double& sumwx2) const {
  if (statsValid_) {
    sumw = sumw_;
    sumwx = sumwx_;
    sumwx2 = sumwx2_;
    return;
  }
  sumw = sumwx = sumwx2 = 0.0;
  for (int i = 1; i <= x_.GetNbins(); ++i) {
    const double w = content_[i];
    const double x = x_.GetBinCenter(i);
    sumw += w;
    sumwx += w * x;
    sumwx2 += w * x * x;
  }
}

double Hist1F::GetMean() const {
  std::lock_guard lock(mutex_);
  double w, wx, wx2;
  Stats(w, wx, wx2);
  return w == 0.0 ? 0.0 : wx / w;
}

double Hist1F::GetRMS() const {
  std::lock_guard lock(mutex_);
  double w, wx, wx2;
  Stats(w, wx, wx2);
  if (w == 0.0) return 0.0;
  const double mean = wx / w;
  // Example: fills at 2 and 4 give sums 2, 6 and 20, so the mean is 3 and the RMS is sqrt(10 - 9)
  // = 1. Rounding or negative weights can push the difference below zero, and max() then keeps
  // sqrt from returning NaN.
  return std::sqrt(std::max(0.0, wx2 / w - mean * mean));
}

double Hist1F::GetMaximum() const {
  std::lock_guard lock(mutex_);
  return *std::max_element(content_.begin() + 1, content_.end() - 1);
}

// The search skips the first and last cell, but the distance is measured from begin(), so the
// result is a bin number. On a tie the lowest bin wins: cells {9, 1, 5, 5, 0} give bin 2.
int Hist1F::GetMaximumBin() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::max_element(content_.begin() + 1, content_.end() - 1) -
                          content_.begin());
}

double Hist1F::GetMinimum() const {
  std::lock_guard lock(mutex_);
  return *std::min_element(content_.begin() + 1, content_.end() - 1);
}

int Hist1F::GetMinimumBin() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::min_element(content_.begin() + 1, content_.end() - 1) -
                          content_.begin());
}

double Hist1F::Integral() const {
  std::lock_guard lock(mutex_);
  double s = 0.0;
  for (int i = 1; i <= x_.GetNbins(); ++i) s += content_[i];
  return s;
}

// The limits are pulled inside the axis, so the outer cells never count: with 10 bins, (0, 99)
// equals the full integral. An empty interval gives 0.
double Hist1F::Integral(int first, int last) const {
  std::lock_guard lock(mutex_);
  first = std::max(first, 1);
  last = std::min(last, x_.GetNbins());
  double s = 0.0;
  for (int i = first; i <= last; ++i) s += content_[i];
  return s;
}

// Turns a uniform u in [0, 1] into an x distributed like the contents, by inverting the cumulative
// sum and interpolating inside the bin. Contents 1, 0, 3 give the table 0, 1, 1, 4; u = 0.625 aims
// at 2.5, which falls in bin 3, halfway between 1 and 4, so the middle of bin 3 is returned.
double Hist1F::GetRandom(double u) const {
  std::lock_guard lock(mutex_);
  const int n = x_.GetNbins();
  // The table is rebuilt when the version has moved on or the size does not fit, which also covers
  // the first call. Repeated sampling of an unchanged histogram costs only a binary search.
  if (cumulativeVersion_ != Version() || static_cast<int>(cumulative_.size()) != n + 1) {
    cumulative_.assign(n + 1, 0.0);
    // Negative contents carry no probability.
    for (int i = 1; i <= n; ++i) cumulative_[i] = cumulative_[i - 1] + std::max(0.0f, content_[i]);
    cumulativeVersion_ = Version();
  }
  const double total = cumulative_[n];
  if (!(total > 0.0))
    throw std::runtime_error("kit::Hist1F \"" + name_ +
                             "\": cannot sample a histogram without positive contents");
  const double target = std::clamp(u, 0.0, 1.0) * total;
  // First bin whose upper cumulative value exceeds the target; empty bins are never chosen.
  int bin = static_cast<int>(std::upper_bound(cumulative_.begin() + 1, cumulative_.end(), target) -
                             cumulative_.begin());
  // With u = 1 the search finds nothing and yields n + 1. For contents 1, 3, 0 the clamp gives bin
  // 3, and the loop steps back over that empty bin to bin 2, whose upper edge is returned.
  bin = std::clamp(bin, 1, n);
  while (bin > 1 && cumulative_[bin] == cumulative_[bin - 1]) --bin;  // u == 1 lands past the end
  const double lo = cumulative_[bin - 1];
  const double span = cumulative_[bin] - lo;
  const double frac = span > 0.0 ? std::clamp((target - lo) / span, 0.0, 1.0) : 0.0;
  return x_.GetBinLowEdge(bin) + frac * x_.GetBinWidth(bin);
}

// The body runs before the lock member is destroyed, so the flag and Touch() are still protected.
// Readers waiting for the mutex therefore see the whole edit under one new version.
Hist1F::Editor::~Editor() {
  if (!lock_.owns_lock()) return;  // moved from
  if (raw_) h_->statsValid_ = false;
  h_->Touch();
}

// Writes through the pointer cannot be observed, so asking for it is enough to give up the running
// sums. The pointer covers all GetNbins() + 2 cells, must not outlive the editor, and writing
// through it leaves the entry count as it was.
float* Hist1F::Editor::Data() {
  raw_ = true;
  return h_->content_.data();
}

double Hist1F::Editor::GetBinContent(int bin) const {
  if (bin < 0 || bin > h_->x_.GetNbins() + 1) return 0.0;
  return h_->content_[bin];
}

// ---------------------------------------------------------------- Hist2F

Hist2F::Hist2F() { Resize(); }

Hist2F::Hist2F(const std::string& name, const std::string& title, int nx, double xlo, double xhi,
               int ny, double ylo, double yhi)
    : HistBase(name, title) {
  x_.Set(nx, xlo, xhi);
  y_.Set(ny, ylo, yhi);
  Resize();
}

Hist2F::Hist2F(const Hist2F& other) : HistBase(other) {
  std::lock_guard lock(other.mutex_);
  CopyLocked(other);
}

// Both locks are held by the caller.
void Hist2F::CopyLocked(const Hist2F& other) {
  CopyBaseLocked(other);
  content_ = other.content_;
  statsValid_ = other.statsValid_;
  sums_ = other.sums_;
}

Hist2F& Hist2F::operator=(const Hist2F& other) {
  if (this == &other) return *this;
  HistBase::operator=(other);
  std::scoped_lock lock(mutex_, other.mutex_);
  CopyLocked(other);
  // Neither the statistics cache nor the sampling table is copied. Both are matched against
  // Version(), so it has to change after the contents do.
  Touch();
  return *this;
}

void Hist2F::Resize() {
  // The cast comes first so that the product is formed in size_t: 50000 by 50000 bins would
  // overflow an int. Outer cells surround the map on all sides, so 3 by 2 bins take 5 * 4 = 20
  // cells.
  content_.assign(static_cast<std::size_t>(x_.GetNbins() + 2) * (y_.GetNbins() + 2), 0.0f);
  ResetLocked();
}

void Hist2F::Rebin(const Axis& x, const Axis& y) {
  // The new cells first: a map whose memory is not to be had keeps its binning and contents.
  std::vector<float> cells(static_cast<std::size_t>(x.GetNbins() + 2) * (y.GetNbins() + 2), 0.0f);
  x_ = x;
  y_ = y;
  content_.swap(cells);
  ResetLocked();
}

void Hist2F::SetBins(int nx, double xlo, double xhi, int ny, double ylo, double yhi) {
  std::lock_guard lock(mutex_);
  // Working on copies carries the axis titles and styles over, and leaves the members untouched
  // until Rebin() has its memory.
  Axis x = x_, y = y_;
  x.Set(nx, xlo, xhi);
  y.Set(ny, ylo, yhi);
  Rebin(x, y);
}

bool Hist2F::SetBins(const std::vector<double>& xedges, const std::vector<double>& yedges) {
  std::lock_guard lock(mutex_);
  Axis x = x_, y = y_;
  // Both edge lists must be accepted before anything is replaced, so a bad y list does not leave a
  // new x axis behind.
  if (!x.Set(xedges) || !y.Set(yedges)) return false;
  Rebin(x, y);
  return true;
}

bool Hist2F::SetBins(int nx, double xlo, double xhi, const std::vector<double>& yedges) {
  std::lock_guard lock(mutex_);
  Axis x = x_, y = y_;
  if (!y.Set(yedges)) return false;
  x.Set(nx, xlo, xhi);
  Rebin(x, y);
  return true;
}

bool Hist2F::SetBins(const std::vector<double>& xedges, int ny, double ylo, double yhi) {
  std::lock_guard lock(mutex_);
  Axis x = x_, y = y_;
  if (!x.Set(xedges)) return false;
  y.Set(ny, ylo, yhi);
  Rebin(x, y);
  return true;
}

int Hist2F::GetNbinsX() const {
  std::lock_guard lock(mutex_);
  return x_.GetNbins();
}

int Hist2F::GetNbinsY() const {
  std::lock_guard lock(mutex_);
  return y_.GetNbins();
}

// Out-of-range indices land in the nearest outer cell, so the result is always a valid index into
// the contents.
int Hist2F::GetBin(int ix, int iy) const {
  std::lock_guard lock(mutex_);
  ix = std::clamp(ix, 0, x_.GetNbins() + 1);
  iy = std::clamp(iy, 0, y_.GetNbins() + 1);
  return IndexOf(ix, iy);
}

int Hist2F::FindBin(double x, double y) const {
  std::lock_guard lock(mutex_);
  return IndexOf(x_.FindBin(x), y_.FindBin(y));
}

int Hist2F::FindBinX(double x) const {
  std::lock_guard lock(mutex_);
  return x_.FindBin(x);
}

int Hist2F::FindBinY(double y) const {
  std::lock_guard lock(mutex_);
  return y_.FindBin(y);
}

// The sums need both coordinates inside. A point with x inside but y outside goes to an outer cell
// and counts as an entry, yet affects neither mean.
int Hist2F::FillLocked(double x, double y, double w) {
  const int ix = x_.FindBin(x);
  const int iy = y_.FindBin(y);
  content_[IndexOf(ix, iy)] += static_cast<float>(w);
  entries_ += 1.0;
  if (ix >= 1 && ix <= x_.GetNbins() && iy >= 1 && iy <= y_.GetNbins()) {
    sums_.w += w;
    sums_.wx += w * x;
    sums_.wx2 += w * x * x;
    sums_.wy += w * y;
    sums_.wy2 += w * y * y;
  }
  return IndexOf(ix, iy);
}

int Hist2F::Fill(double x, double y, double w) {
  std::lock_guard lock(mutex_);
  Touch();
  return FillLocked(x, y, w);
}

void Hist2F::SetBinContentLocked(int ix, int iy, double c) {
  if (!Valid(ix, iy)) return;
  content_[IndexOf(ix, iy)] = static_cast<float>(c);
  entries_ += 1.0;
  statsValid_ = false;
}

void Hist2F::SetBinContent(int ix, int iy, double content) {
  std::lock_guard lock(mutex_);
  SetBinContentLocked(ix, iy, content);
  Touch();
}

void Hist2F::SetBinContent(int globalBin, double content) {
  std::lock_guard lock(mutex_);
  if (globalBin < 0 || globalBin >= static_cast<int>(content_.size())) return;
  // Cells are stored row by row with x running fastest. With 10 x bins the stride is 12, so global
  // bin 27 is ix = 27 % 12 = 3 and iy = 27 / 12 = 2.
  const int stride = x_.GetNbins() + 2;
  SetBinContentLocked(globalBin % stride, globalBin / stride, content);
  Touch();
}

void Hist2F::AddBinContent(int ix, int iy, double w) {
  std::lock_guard lock(mutex_);
  if (!Valid(ix, iy)) return;
  content_[IndexOf(ix, iy)] += static_cast<float>(w);
  entries_ += 1.0;
  statsValid_ = false;
  Touch();
}

double Hist2F::GetBinContent(int ix, int iy) const {
  std::lock_guard lock(mutex_);
  return Valid(ix, iy) ? content_[IndexOf(ix, iy)] : 0.0;
}

double Hist2F::GetBinContent(int globalBin) const {
  std::lock_guard lock(mutex_);
  if (globalBin < 0 || globalBin >= static_cast<int>(content_.size())) return 0.0;
  return content_[globalBin];
}

double Hist2F::GetBinError(int ix, int iy) const {
  return std::sqrt(std::fabs(GetBinContent(ix, iy)));
}

void Hist2F::ResetLocked() {
  std::fill(content_.begin(), content_.end(), 0.0f);
  entries_ = 0.0;
  statsValid_ = true;
  sums_ = Sums{};
  functions_.clear();
  Touch();
}

void Hist2F::Reset() {
  std::lock_guard lock(mutex_);
  ResetLocked();
}

void Hist2F::Scale(double c) {
  std::lock_guard lock(mutex_);
  for (float& v : content_) v = static_cast<float>(v * c);
  sums_.w *= c;
  sums_.wx *= c;
  sums_.wx2 *= c;
  sums_.wy *= c;
  sums_.wy2 *= c;
  Touch();
}

// The caller holds the lock. Three routes, cheapest first: the running sums, the result cached for
// this version, or a pass over all inner cells. The cache matters because asking for mean and RMS
// on both axes would otherwise repeat the full pass four times.
Hist2F::Sums Hist2F::StatsLocked() const {
  if (statsValid_) return sums_;
  if (statsCacheVersion_ == Version()) return statsCache_;
  Sums s;
  const int nx = x_.GetNbins(), ny = y_.GetNbins();
  // The x centres are the same in every row, so they are computed once; index 0 stays unused to
  // keep bin numbers as indices.
  std::vector<double> xc(nx + 1);
  for (int ix = 1; ix <= nx; ++ix) xc[ix] = x_.GetBinCenter(ix);
  for (int iy = 1; iy <= ny; ++iy) {
    // Row sums first: the y centre is common to the whole row.
    const float* row = content_.data() + IndexOf(0, iy);
    double w = 0, wx = 0, wx2 = 0;
    for (int ix = 1; ix <= nx; ++ix) {
      const double c = row[ix];
      w += c;
      wx += c * xc[ix];
      wx2 += c * xc[ix] * xc[ix];
    }
    if (w == 0.0 && wx == 0.0) continue;
    const double y = y_.GetBinCenter(iy);
    s.w += w;
    s.wx += wx;
    s.wx2 += wx2;
    s.wy += w * y;
    s.wy2 += w * y * y;
  }
  statsCache_ = s;
  statsCacheVersion_ = Version();
  return s;
}

// axis 2 selects y; any other value selects x. A zero sum of weights gives 0 instead of a division
// by zero.
double Hist2F::GetMean(int axis) const {
  std::lock_guard lock(mutex_);
  const Sums s = StatsLocked();
  if (s.w == 0.0) return 0.0;
  return (axis == 2 ? s.wy : s.wx) / s.w;
}

double Hist2F::GetRMS(int axis) const {
  std::lock_guard lock(mutex_);
  const Sums s = StatsLocked();
  if (s.w == 0.0) return 0.0;
  const double m = (axis == 2 ? s.wy : s.wx) / s.w;
  const double m2 = (axis == 2 ? s.wy2 : s.wx2) / s.w;
  return std::sqrt(std::max(0.0, m2 - m * m));
}

double Hist2F::GetMaximum() const {
  int ix, iy;
  GetMaximumBin(ix, iy);
  return GetBinContent(ix, iy);
}

void Hist2F::GetMaximumBin(int& bx, int& by) const {
  std::lock_guard lock(mutex_);
  bx = by = 1;
  // Starting below every finite value lets a map with only negative contents report its true
  // maximum. The strict comparison keeps the first of equal cells in row order: equal peaks at (5,
  // 1) and (2, 3) give (5, 1).
  float best = -std::numeric_limits<float>::infinity();
  for (int iy = 1; iy <= y_.GetNbins(); ++iy) {
    const float* row = content_.data() + IndexOf(0, iy);
    for (int ix = 1; ix <= x_.GetNbins(); ++ix) {
      if (row[ix] > best) {
        best = row[ix];
        bx = ix;
        by = iy;
      }
    }
  }
}

double Hist2F::GetMinimum() const {
  std::lock_guard lock(mutex_);
  float best = std::numeric_limits<float>::infinity();
  for (int iy = 1; iy <= y_.GetNbins(); ++iy) {
    const float* row = content_.data() + IndexOf(0, iy);
    for (int ix = 1; ix <= x_.GetNbins(); ++ix) best = std::min(best, row[ix]);
  }
  return best;
}

double Hist2F::Integral() const {
  std::lock_guard lock(mutex_);
  // Summing in double matters for large maps: a float stops growing at 16777216 when 1 is added.
  double s = 0.0;
  for (int iy = 1; iy <= y_.GetNbins(); ++iy) {
    const float* row = content_.data() + IndexOf(0, iy);
    for (int ix = 1; ix <= x_.GetNbins(); ++ix) s += row[ix];
  }
  return s;
}

// u1 picks a cell with probability proportional to its content; u2 and u3 then place the point
// evenly within that cell. Values outside [0, 1] are clamped. Throws when no inner cell is
// positive, leaving x and y unset.
void Hist2F::GetRandom2(double u1, double u2, double u3, double& x, double& y) const {
  std::lock_guard lock(mutex_);
  const int nx = x_.GetNbins(), ny = y_.GetNbins();
  const std::size_t cells = static_cast<std::size_t>(nx) * ny;
  if (cumulativeVersion_ != Version() || cumulative_.size() != cells + 1) {
    // The table covers inner cells only, numbered from 1 row by row, with a leading 0. These
    // numbers differ from the global bins of GetBin(), which include the outer cells.
    cumulative_.assign(cells + 1, 0.0);
    std::size_t k = 0;
    for (int iy = 1; iy <= ny; ++iy)
      for (int ix = 1; ix <= nx; ++ix, ++k)
        cumulative_[k + 1] = cumulative_[k] + std::max(0.0f, content_[IndexOf(ix, iy)]);
    cumulativeVersion_ = Version();
  }
  const double total = cumulative_[cells];
  if (!(total > 0.0))
    throw std::runtime_error("kit::Hist2F \"" + name_ +
                             "\": cannot sample a histogram without positive contents");
  const double target = std::clamp(u1, 0.0, 1.0) * total;
  std::size_t k = static_cast<std::size_t>(
      std::upper_bound(cumulative_.begin() + 1, cumulative_.end(), target) - cumulative_.begin());
  // As in the 1D case, u1 = 1 runs past the end and is brought back to the last cell with content.
  k = std::clamp<std::size_t>(k, 1, cells);
  while (k > 1 && cumulative_[k] == cumulative_[k - 1]) --k;
  // Undoes the numbering of the table: with nx = 3, k = 5 gives ix = 4 % 3 + 1 = 2 and iy = 4 / 3
  // + 1 = 2.
  const int ix = static_cast<int>((k - 1) % nx) + 1;
  const int iy = static_cast<int>((k - 1) / nx) + 1;
  x = x_.GetBinLowEdge(ix) + std::clamp(u2, 0.0, 1.0) * x_.GetBinWidth(ix);
  y = y_.GetBinLowEdge(iy) + std::clamp(u3, 0.0, 1.0) * y_.GetBinWidth(iy);
}

// The bin counts can be kept alongside because SetBins() needs the same mutex and so cannot change
// them while the editor lives.
Hist2F::Editor::Editor(Hist2F& h)
    : lock_(h.mutex_), h_(&h), nx_(h.x_.GetNbins()), ny_(h.y_.GetNbins()) {}

Hist2F::Editor::~Editor() {
  if (!lock_.owns_lock()) return;  // moved from
  if (raw_) h_->statsValid_ = false;
  h_->Touch();
}

float* Hist2F::Editor::Data() {
  raw_ = true;
  return h_->content_.data();
}

// Takes no lock and does not call Touch(), since the editor already holds the mutex and its
// destructor reports the change once. This keeps long loops of additions cheap. Invalid indices
// are ignored and add no entry.
void Hist2F::Editor::AddBinContent(int ix, int iy, double w) {
  if (!h_->Valid(ix, iy)) return;
  h_->content_[h_->IndexOf(ix, iy)] += static_cast<float>(w);
  h_->entries_ += 1.0;
  h_->statsValid_ = false;
}

double Hist2F::Editor::GetBinContent(int ix, int iy) const {
  return h_->Valid(ix, iy) ? h_->content_[h_->IndexOf(ix, iy)] : 0.0;
}

}  // namespace kit
