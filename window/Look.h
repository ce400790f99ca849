#pragma once
// Small helpers for building the window: plain-text labels, colours given as 0xRRGGBB, group
// frames, and rows packed from both edges (widgets hinted to the right are packed from the right
// edge in the order they are added, so the first of them stands rightmost).

#include <QString>
#include <cstdint>
#include <initializer_list>

class QBoxLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace look {

// A label that shows its text exactly as given (no rich text, no mnemonics).
QLabel* Label(const QString& text, QWidget* parent);

// Text colour of a label, check box, radio or button; the disabled look still greys it.
void SetTextColor(QWidget* w, std::uint32_t rgb);
// Background of a label.
void SetBackground(QLabel* label, std::uint32_t rgb);
// Background and text colour of a push button (a button's report colours go through it too).
void PaintButton(QPushButton* button, std::uint32_t background, std::uint32_t text);
// The background colour a button was last painted with, or -1 when it never was.
long ButtonBackground(const QPushButton* button);
// The background colour last set on a label with SetBackground, or -1.
long LabelBackground(const QLabel* label);
// Text colour last set with SetTextColor or PaintButton, or -1.
long TextColor(const QWidget* w);

// A group frame with a horizontal or vertical layout of tight margins. The title is shown as
// given: ampersands are not mnemonics.
QGroupBox* Group(const QString& title, bool horizontal, QWidget* parent);
// A plain frame with a horizontal or vertical layout and no margins.
QWidget* Frame(bool horizontal, QWidget* parent);
QBoxLayout* LayoutOf(QWidget* w);

// Fills a horizontal layout: left widgets from the left edge in order, right widgets from the right
// edge in the order given (the first one rightmost).
void PackRow(QBoxLayout* row, std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right);

}  // namespace look
