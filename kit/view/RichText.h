#pragma once
// Paints formula text (runs of normal, sub- and superscript text from kit::ParseFormula) with a
// QPainter, anchored and aligned like the toolkit's texts.

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <string>

class QPainter;

namespace kit::view {

// The smallest text, in pixels, that reads without effort on a screen: the view lets a label or a
// box text fall below it only where its pad has no room for more.
constexpr double kLegibleTextPx = 10.0;

// A sans-serif font of the given pixel size; toolkit fonts 1x (Times) give a serif face, 2x, 6x
// and 8x bold.
QFont ToolkitFont(int font, double pixelSize);

// Width and height (ascent + descent of the base font, raised by scripts) of the text.
QSizeF MeasureText(const std::string& text, const QFont& font, bool formula);

// The box the text covers when drawn by PaintText with these arguments (the line box of its
// fonts, not only its ink), in the painter's coordinates.
QRectF TextBox(const std::string& text, QPointF at, int align, double angle, const QFont& font,
               bool formula);

// Draws the text with its anchor at `at`. align as the toolkit's: 10 * h + v, h 1 left, 2 centre,
// 3 right; v 1 bottom, 2 centre, 3 top. angle in degrees, counter-clockwise.
void PaintText(QPainter& p, const std::string& text, QPointF at, int align, double angle,
               const QFont& font, const QColor& color, bool formula);

}  // namespace kit::view
