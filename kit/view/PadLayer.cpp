/*
 * Forwards the plot's draw call to the stored callback and supplies its clip rectangle.
 */
#include "kit/view/PadLayer.h"

namespace kit::view {

PadLayer::PadLayer(QCustomPlot* plot, const QString& layer, QRectF clip, Painter painter,
                   QCPAxisRect* clipAxisRect)
    : QCPLayerable(plot, layer), clip_(clip), painter_(std::move(painter)), axisRect_(clipAxisRect) {}

void PadLayer::applyDefaultAntialiasingHint(QCPPainter* painter) const {
  applyAntialiasingHint(painter, mAntialiased, QCP::aePlottables);
}

void PadLayer::draw(QCPPainter* painter) {
  if (painter_) painter_(*painter);
}

QRect PadLayer::clipRect() const {
  // The QPointer turns null once the axis rect is deleted; clipping then falls back to the fixed
  // rectangle, rounded outwards.
  if (axisRect_) return axisRect_->rect();
  return clip_.toAlignedRect();
}

}  // namespace kit::view
