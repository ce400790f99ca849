/*
 * Draws one canvas view as PNG bytes, first giving a page hidden behind another tab its on-screen
 * geometry.
 */
#include "files/CanvasImage.h"

#include <QLayout>
#include <QTabWidget>

#include "kit/view/CanvasView.h"
#include "window/VQGUI.h"

namespace {

// The plot page that holds w, or nullptr.
QWidget* PageOf(QTabWidget* tab, QWidget* w) {
  for (; w; w = w->parentWidget())
    if (tab->indexOf(w) >= 0) return w;
  return nullptr;
}

}  // namespace

QByteArray CanvasPng(VQGUI& gui, kit::CanvasView* view, QSize& size) {
  QWidget* page = PageOf(gui.plotTab, view);
  QWidget* front = gui.plotTab->currentWidget();
  if (page && front && page != front && page->layout()) {
    page->resize(front->size());
    // Dropping the cached layout makes activate place the children at the new size at once, before
    // view->size() is read below.
    page->layout()->invalidate();
    page->layout()->activate();
  }
  size = view->size();
  if (size.isEmpty()) size = view->sizeHint();
  return view->RenderPngBytes(size.width(), size.height());
}
