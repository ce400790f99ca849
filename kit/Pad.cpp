/*
 * Builds the pad tree of a canvas, records what is drawn in each pad, and copies the whole tree
 * for a view to paint. The pads of one canvas share a Tree holding the lock, the version number,
 * the current pad and the style of the last Update. Callers divide a pad, choose a sub-pad with
 * cd, draw into it and then call Update, which stores the global style and raises the version.
 * Methods ending in Locked take no lock themselves, so their caller must already hold the tree's.
 */
#include "kit/Pad.h"

#include <algorithm>
#include <cctype>

#include "kit/Canvas.h"
#include "kit/Function.h"
#include "kit/Graph.h"
#include "kit/Hist.h"

namespace kit {

namespace {
std::string Upper(const std::string& s) {
  std::string u = s;
  // std::toupper is undefined for negative values other than EOF, so a char above 127 must pass
  // through unsigned char first.
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}
}  // namespace

Pad::Pad(Key, std::shared_ptr<Tree> tree, int number, std::string path, PadRect rect)
    : tree_(std::move(tree)), number_(number), path_(std::move(path)), rect_(rect) {
  // The margins are copied once here, so a later change of the global style leaves existing pads
  // as they are.
  const StyleData s = Style::Global().Snapshot();
  left_ = s.padLeftMargin;
  right_ = s.padRightMargin;
  bottom_ = s.padBottomMargin;
  top_ = s.padTopMargin;
}

// In a 2 by 2 division with margins 0.01, pad 2 (ix 1, iy 0) spans 0.51 to 0.99 both across and
// upwards: the top right, because rows count downwards while y points up. Counts below 1 become 1.
// Objects already drawn in this pad stay.
void Pad::Divide(int nx, int ny, double xmargin, double ymargin) {
  nx = std::max(1, nx);
  ny = std::max(1, ny);
  std::lock_guard lock(tree_->mutex);
  // An old sub-pad that a caller still holds lives on, but snapshots no longer reach it.
  pads_.clear();
  const double w = rect_.xup - rect_.xlow, h = rect_.yup - rect_.ylow;
  int n = 1;
  for (int iy = 0; iy < ny; ++iy) {
    for (int ix = 0; ix < nx; ++ix, ++n) {
      // Cell fractions of this pad; a margin larger than half a cell leaves a thin pad.
      double x1 = double(ix) / nx + xmargin, x2 = double(ix + 1) / nx - xmargin;
      double y1 = 1.0 - double(iy + 1) / ny + ymargin, y2 = 1.0 - double(iy) / ny - ymargin;
      // Crossed edges meet in the middle instead of giving a flipped rectangle. With nx 60 and
      // xmargin 0.01 the first cell would run from 0.01 to 0.0067, so both edges become 0.0083.
      if (x2 <= x1) x1 = x2 = 0.5 * (x1 + x2);
      if (y2 <= y1) y1 = y2 = 0.5 * (y1 + y2);
      // Scaling by this pad's own rectangle keeps rect_ in canvas fractions at any depth, so no
      // reader has to walk up through the parents.
      PadRect r{rect_.xlow + x1 * w, rect_.ylow + y1 * h, rect_.xlow + x2 * w, rect_.ylow + y2 * h};
      const std::string path = number_ == 0 && path_ == "0" ? std::to_string(n)
                                                            : path_ + "_" + std::to_string(n);
      pads_.push_back(std::make_shared<Pad>(Key{}, tree_, n, path, r));
    }
  }
}

std::shared_ptr<Pad> Pad::cd(int n) {
  std::lock_guard lock(tree_->mutex);
  std::shared_ptr<Pad> p;
  if (n >= 1 && n <= static_cast<int>(pads_.size())) p = pads_[n - 1];
  else p = shared_from_this();
  // The tree holds the current pad weakly. Pads own the tree through tree_, so a shared pointer
  // here would form a cycle that is never freed.
  tree_->current = p;
  return p;
}

std::shared_ptr<Pad> Pad::GetPad(int n) const {
  std::lock_guard lock(tree_->mutex);
  if (n >= 1 && n <= static_cast<int>(pads_.size())) return pads_[n - 1];
  return nullptr;
}

int Pad::NumberOfPads() const {
  std::lock_guard lock(tree_->mutex);
  return static_cast<int>(pads_.size());
}

void Pad::ClearLocked() {
  items_.clear();
  pads_.clear();
}

void Pad::Clear() {
  std::lock_guard lock(tree_->mutex);
  ClearLocked();
}

// The option is matched without regard to case but stored as given. "SAME" is found anywhere in
// it, so "samescont2" keeps the pad's contents. Objects that are neither histogram, function nor
// graph never clear the pad, and a null object is ignored.
void Pad::Draw(std::shared_ptr<Object> object, const std::string& option) {
  if (!object) return;
  const std::string opt = Upper(option);
  const bool same = opt.find("SAME") != std::string::npos;
  bool clears = false;
  if (dynamic_cast<HistBase*>(object.get()) || dynamic_cast<Function*>(object.get()))
    clears = !same;
  else if (dynamic_cast<Graph*>(object.get()))
    clears = opt.find('A') != std::string::npos;
  // Clearing and appending under one hold of the lock keeps a snapshot from catching the pad empty
  // in between.
  std::lock_guard lock(tree_->mutex);
  if (clears) ClearLocked();
  items_.push_back({std::move(object), option});
}

// "AXIS" does not contain "SAME", so Draw clears the pad before adding the frame. Histograms and
// functions meant to appear inside it must be drawn afterwards with "SAME".
void Pad::DrawFrame(double xmin, double ymin, double xmax, double ymax, const std::string& title) {
  auto frame = std::make_shared<Hist1F>("hframe", title, 1000, xmin, xmax);
  frame->SetMinimum(ymin);
  frame->SetMaximum(ymax);
  frame->SetStats(false);
  Draw(frame, "AXIS");
}

int Pad::NumberOfItems() const {
  std::lock_guard lock(tree_->mutex);
  return static_cast<int>(items_.size());
}

std::vector<DrawItem> Pad::Items() const {
  std::lock_guard lock(tree_->mutex);
  return items_;
}

void Pad::Update() {
  const StyleData style = Style::Global().Snapshot();
  std::lock_guard lock(tree_->mutex);
  tree_->style = style;
  tree_->hasStyle = true;
  // The version is raised after the style is stored, so a thread that sees the new number and then
  // takes the lock finds that style or a later one.
  tree_->version.fetch_add(1, std::memory_order_acq_rel);
}

// Setters change only the pad's state. The version moves in Update alone, so a series of settings
// can be made before asking for one repaint.
#define KIT_PAD_SETTER(Name, member, Type) \
  void Pad::Name(Type v) {                 \
    std::lock_guard lock(tree_->mutex);    \
    member = v;                            \
  }
KIT_PAD_SETTER(SetLeftMargin, left_, double)
KIT_PAD_SETTER(SetRightMargin, right_, double)
KIT_PAD_SETTER(SetBottomMargin, bottom_, double)
KIT_PAD_SETTER(SetTopMargin, top_, double)
KIT_PAD_SETTER(SetGridx, gridx_, bool)
KIT_PAD_SETTER(SetGridy, gridy_, bool)
KIT_PAD_SETTER(SetFillColor, fillColor_, int)
#undef KIT_PAD_SETTER

void Pad::SetMargin(double left, double right, double bottom, double top) {
  std::lock_guard lock(tree_->mutex);
  left_ = left;
  right_ = right;
  bottom_ = bottom;
  top_ = top;
}

void Pad::SetLogx(int on) {
  std::lock_guard lock(tree_->mutex);
  logx_ = on != 0;
}

void Pad::SetLogy(int on) {
  std::lock_guard lock(tree_->mutex);
  logy_ = on != 0;
}

void Pad::SetLogz(int on) {
  std::lock_guard lock(tree_->mutex);
  logz_ = on != 0;
}

void Pad::SetGrid(bool x, bool y) {
  std::lock_guard lock(tree_->mutex);
  gridx_ = x;
  gridy_ = y;
}

#define KIT_PAD_GETTER(Name, member, Type) \
  Type Pad::Name() const {                 \
    std::lock_guard lock(tree_->mutex);    \
    return member;                         \
  }
KIT_PAD_GETTER(GetLeftMargin, left_, double)
KIT_PAD_GETTER(GetRightMargin, right_, double)
KIT_PAD_GETTER(GetBottomMargin, bottom_, double)
KIT_PAD_GETTER(GetTopMargin, top_, double)
KIT_PAD_GETTER(GetLogx, logx_, bool)
KIT_PAD_GETTER(GetLogy, logy_, bool)
KIT_PAD_GETTER(GetLogz, logz_, bool)
#undef KIT_PAD_GETTER

void Pad::SnapshotLocked(PadSnapshot& out) const {
  out.number = number_;
  out.path = path_;
  out.rect = rect_;
  out.leftMargin = left_;
  out.rightMargin = right_;
  out.bottomMargin = bottom_;
  out.topMargin = top_;
  out.logx = logx_;
  out.logy = logy_;
  out.logz = logz_;
  out.gridx = gridx_;
  out.gridy = gridy_;
  out.fillColor = fillColor_;
  out.items = items_;
  // The children are sized first and then filled in place, so no snapshot is built and copied
  // again on the way up. The lock is shared by the whole tree, so the recursion takes no other.
  out.pads.resize(pads_.size());
  for (std::size_t i = 0; i < pads_.size(); ++i) pads_[i]->SnapshotLocked(out.pads[i]);
}

PadSnapshot Pad::Snapshot() const {
  std::lock_guard lock(tree_->mutex);
  PadSnapshot s;
  SnapshotLocked(s);
  return s;
}

// The pointers refer into root and hold only while it lives and its pads vectors are unchanged.
std::vector<const PadSnapshot*> FlattenPads(const PadSnapshot& root) {
  std::vector<const PadSnapshot*> out;
  std::vector<const PadSnapshot*> stack{&root};
  while (!stack.empty()) {
    const PadSnapshot* p = stack.back();
    stack.pop_back();
    out.push_back(p);
    // Pushing in reverse makes the first sub-pad come off the stack first. A canvas with pads 1
    // and 2, where 2 holds 2_1, gives 0, 1, 2, 2_1.
    for (auto it = p->pads.rbegin(); it != p->pads.rend(); ++it) stack.push_back(&*it);
  }
  return out;
}

// ---------------------------------------------------------------- Canvas

std::shared_ptr<Canvas> Canvas::Create(const std::string& name, const std::string& title,
                                       int width, int height) {
  return std::make_shared<Canvas>(CanvasKey{}, name, title, width, height);
}

// A canvas is the root pad: number 0, path "0", the full rectangle, and a new Tree that its
// sub-pads will share. Sizes below 1 pixel become 1.
Canvas::Canvas(CanvasKey, const std::string& name, const std::string& title, int width, int height)
    : Pad(Key{}, std::make_shared<Tree>(), 0, "0", PadRect{}),
      name_(name),
      title_(title),
      width_(std::max(1, width)),
      height_(std::max(1, height)) {}

std::string Canvas::GetName() const { return name_; }
std::string Canvas::GetTitle() const { return title_; }

int Canvas::GetWw() const {
  std::lock_guard lock(tree_->mutex);
  return width_;
}

int Canvas::GetWh() const {
  std::lock_guard lock(tree_->mutex);
  return height_;
}

void Canvas::SetCanvasSize(int width, int height) {
  std::lock_guard lock(tree_->mutex);
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

std::shared_ptr<Pad> Canvas::GetCurrentPad() const {
  std::lock_guard lock(tree_->mutex);
  // The weak pointer is empty before the first cd, and also once the current pad was destroyed by
  // Divide or Clear; the canvas itself then stands in.
  if (auto p = tree_->current.lock()) return p;
  return std::const_pointer_cast<Pad>(shared_from_this());
}

CanvasSnapshot Canvas::Snapshot() const {
  CanvasSnapshot s;
  {
    std::lock_guard lock(tree_->mutex);
    s.name = name_;
    s.title = title_;
    s.width = width_;
    s.height = height_;
    s.version = tree_->version.load(std::memory_order_acquire);
    if (tree_->hasStyle) s.style = tree_->style;
    SnapshotLocked(s.pad);
    // Returning here keeps the style of the last Update. Otherwise the block ends first, so the
    // tree's lock is released before the global style is read.
    if (tree_->hasStyle) return s;
  }
  s.style = Style::Global().Snapshot();  // never updated: the style as it is now
  return s;
}

}  // namespace kit
