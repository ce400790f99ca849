#pragma once
// A canvas of the window drawn as a PNG image for a file, on the GUI thread.

#include <QByteArray>
#include <QSize>

class VQGUI;
namespace kit {
class CanvasView;
}

// The image of the canvas that view shows, at the size it has on screen. A view on a page that is
// not in front is laid out first at the size of the page in front, so that a page never shown
// gives the image it would show, not one at some default widget size. size receives the size used;
// the result is empty when the image could not be made.
QByteArray CanvasPng(VQGUI& gui, kit::CanvasView* view, QSize& size);
