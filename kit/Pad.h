#pragma once
// Pads: rectangles of a canvas holding drawn objects in draw order, with their draw options,
// margins, log scales and sub-pads. A pad holds shared pointers to the live objects, so a
// histogram filled after it was drawn shows its new contents at the next update.
//
// Threads: every member takes the lock of the pad's canvas (one lock for the whole pad tree). A
// view never reads the tree directly: it takes a CanvasSnapshot (a copy of the tree holding the
// same object pointers) and then reads each object under that object's own lock. No member
// here locks an object, so the order "object lock, then canvas lock" (fill, then Update) is safe.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/Object.h"
#include "kit/Style.h"

namespace kit {

struct DrawItem {
  std::shared_ptr<Object> object;
  std::string option;  // as given ("COLZ", "SAMESCONT2", "AL", ...)
};

// A pad's place on its canvas, as fractions of the canvas, y upwards.
struct PadRect {
  double xlow = 0.0, ylow = 0.0, xup = 1.0, yup = 1.0;
};

struct PadSnapshot {
  int number = 0;        // 0 for the canvas, 1.. within the parent
  std::string path;      // "0" for the canvas, "2" for its pad 2, "2_1" for pad 1 of pad 2
  PadRect rect;
  double leftMargin = 0.1, rightMargin = 0.1, bottomMargin = 0.1, topMargin = 0.1;
  bool logx = false, logy = false, logz = false;
  bool gridx = false, gridy = false;
  int fillColor = 0;
  std::vector<DrawItem> items;
  std::vector<PadSnapshot> pads;
};

class Canvas;

class Pad : public std::enable_shared_from_this<Pad> {
 protected:
  friend class Canvas;
  struct Key {};  // pads are made only by Divide and Canvas
  struct Tree {
    std::recursive_mutex mutex;
    std::atomic<std::uint64_t> version{1};
    bool hasStyle = false;
    StyleData style;  // the style at the last Update
    std::weak_ptr<Pad> current;
  };

 public:
  Pad(Key, std::shared_ptr<Tree> tree, int number, std::string path, PadRect rect);
  virtual ~Pad() = default;
  Pad(const Pad&) = delete;
  Pad& operator=(const Pad&) = delete;

  // Replaces the sub-pads by nx * ny new ones, numbered 1.. left to right, then top to bottom.
  // Cell (ix, iy) spans ix/nx + xmargin .. (ix+1)/nx - xmargin across and the same with ymargin
  // downwards, as fractions of this pad. New pads take the global style's margins.
  void Divide(int nx, int ny = 1, double xmargin = 0.01, double ymargin = 0.01);
  // Sub-pad n, made the canvas's current pad. n = 0, or a pad that does not exist, gives this pad
  // itself, so a draw meant for a missing pad lands on its parent and never out of range.
  std::shared_ptr<Pad> cd(int n = 0);
  // Sub-pad n, or nullptr; does not change the current pad.
  std::shared_ptr<Pad> GetPad(int n) const;
  int GetNumber() const { return number_; }
  int NumberOfPads() const;

  // Removes the drawn objects and the sub-pads; margins and scales stay.
  void Clear();
  // Appends object with option. A histogram or function drawn without "SAME", and a graph drawn
  // with "A", first clear the pad, as the toolkit does.
  void Draw(std::shared_ptr<Object> object, const std::string& option = "");
  // A frame with the given ranges and no data (an empty histogram drawn as axes only).
  void DrawFrame(double xmin, double ymin, double xmax, double ymax, const std::string& title = "");
  // Number of objects drawn in this pad (not counting sub-pads).
  int NumberOfItems() const;
  std::vector<DrawItem> Items() const;

  // Repaint request for the whole canvas: its view shows the present state, painted with the
  // global style as it is now.
  void Update();
  void Modified() {}

  void SetLeftMargin(double m);
  void SetRightMargin(double m);
  void SetBottomMargin(double m);
  void SetTopMargin(double m);
  void SetMargin(double left, double right, double bottom, double top);
  double GetLeftMargin() const;
  double GetRightMargin() const;
  double GetBottomMargin() const;
  double GetTopMargin() const;
  void SetLogx(int on = 1);
  void SetLogy(int on = 1);
  void SetLogz(int on = 1);
  bool GetLogx() const;
  bool GetLogy() const;
  bool GetLogz() const;
  void SetGridx(bool on = true);
  void SetGridy(bool on = true);
  void SetGrid(bool x = true, bool y = true);
  void SetFillColor(int c);

  PadSnapshot Snapshot() const;

 protected:
  void SnapshotLocked(PadSnapshot& out) const;
  void ClearLocked();

  std::shared_ptr<Tree> tree_;

 private:
  int number_;
  std::string path_;
  PadRect rect_;
  double left_, right_, bottom_, top_;
  bool logx_ = false, logy_ = false, logz_ = false, gridx_ = false, gridy_ = false;
  int fillColor_ = 0;
  std::vector<DrawItem> items_;
  std::vector<std::shared_ptr<Pad>> pads_;
};

// Every pad of a snapshot, the canvas first, each pad before its sub-pads.
std::vector<const PadSnapshot*> FlattenPads(const PadSnapshot& root);

}  // namespace kit
