#pragma once
// A QCustomPlot layerable that paints through a callback, clipped to a rectangle (a pad or its
// frame). The view draws colour maps, contours, boxes, texts and the statistics boxes with it, in
// the order the objects were drawn into the pad.

#include <qcustomplot.h>

#include <functional>

namespace kit::view {

class PadLayer : public QCPLayerable {
 public:
  using Painter = std::function<void(QCPPainter&)>;
  // clip: a fixed rectangle, or, when clipAxisRect is set, that axis rect's frame at draw time
  // (which follows the layout and zooming).
  PadLayer(QCustomPlot* plot, const QString& layer, QRectF clip, Painter painter,
           QCPAxisRect* clipAxisRect = nullptr);

 protected:
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
  void draw(QCPPainter* painter) override;
  QRect clipRect() const override;

 private:
  QRectF clip_;
  Painter painter_;
  QPointer<QCPAxisRect> axisRect_;
};

}  // namespace kit::view
