/*
 * Builds labels, groups, frames and rows for the window and sets widget colours. Each colour
 * setter changes the palette or style sheet and also stores the 0xRRGGBB number on the widget, in
 * the dynamic properties vqBackground and vqTextColor. The getters read only those properties, so
 * a colour changed by other means goes unnoticed. Group and Frame install the box layout that
 * LayoutOf later hands out.
 */
#include "window/Look.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <vector>

namespace look {
namespace {
QColor Rgb(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff); }
// Padded to six digits, since a style sheet colour needs them: 0x0000ff gives "#0000ff", not
// "#ff".
QString Hex(std::uint32_t rgb) { return QString("#%1").arg(rgb & 0xffffff, 6, 16, QLatin1Char('0')); }
}  // namespace

QLabel* Label(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// Three roles are set because labels, buttons and entry fields draw their text with different
// ones.
void SetTextColor(QWidget* w, std::uint32_t rgb) {
  QPalette p = w->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::WindowText, Rgb(rgb));
    p.setColor(group, QPalette::ButtonText, Rgb(rgb));
    p.setColor(group, QPalette::Text, Rgb(rgb));
  }
  w->setPalette(p);
  w->setProperty("vqTextColor", static_cast<qlonglong>(rgb));
}

void SetBackground(QLabel* label, std::uint32_t rgb) {
  label->setAutoFillBackground(true);
  QPalette p = label->palette();
  // Disabled is included here, unlike for text, so a label keeps its background when it is greyed.
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) p.setColor(group, QPalette::Window, Rgb(rgb));
  label->setPalette(p);
  label->setProperty("vqBackground", static_cast<qlonglong>(rgb));
}

void PaintButton(QPushButton* button, std::uint32_t background, std::uint32_t text) {
  // The disabled rule is needed because the first rule's text colour would otherwise hold for a
  // disabled button too.
  button->setStyleSheet(QString("QPushButton { background-color: %1; color: %2; border: 1px solid #7a7a7a;"
                                " border-radius: 3px; padding: 3px 8px; }"
                                " QPushButton:pressed { border: 2px inset #7a7a7a; }"
                                " QPushButton:disabled { color: #8a8a8a; }")
                            .arg(Hex(background), Hex(text)));
  button->setProperty("vqBackground", static_cast<qlonglong>(background));
  button->setProperty("vqTextColor", static_cast<qlonglong>(text));
}

long ButtonBackground(const QPushButton* button) {
  const QVariant v = button->property("vqBackground");
  return v.isValid() ? static_cast<long>(v.toLongLong()) : -1;
}

long LabelBackground(const QLabel* label) {
  const QVariant v = label->property("vqBackground");
  return v.isValid() ? static_cast<long>(v.toLongLong()) : -1;
}

long TextColor(const QWidget* w) {
  const QVariant v = w->property("vqTextColor");
  return v.isValid() ? static_cast<long>(v.toLongLong()) : -1;
}

QGroupBox* Group(const QString& title, bool horizontal, QWidget* parent) {
  QString shown = title;
  // Qt reads "&" as a mnemonic mark and "&&" as a plain ampersand.
  shown.replace("&", "&&");
  auto* group = new QGroupBox(shown, parent);
  // The cast gives both arms of the conditional a common type; the two layout classes do not
  // convert to each other.
  QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(group)) : new QVBoxLayout(group);
  layout->setContentsMargins(4, 2, 4, 3);
  layout->setSpacing(2);
  return group;
}

QWidget* Frame(bool horizontal, QWidget* parent) {
  auto* frame = new QWidget(parent);
  QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(frame)) : new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  return frame;
}

// The cast is unchecked: the widget's layout must be a QBoxLayout.
QBoxLayout* LayoutOf(QWidget* w) { return static_cast<QBoxLayout*>(w->layout()); }

void PackRow(QBoxLayout* row, std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right) {
  for (QWidget* w : left) row->addWidget(w);
  row->addStretch(1);
  std::vector<QWidget*> r(right);
  // Added in reverse after the stretch: {ex, ey, field} goes in as field, ey, ex, which leaves ex
  // at the right edge.
  for (auto it = r.rbegin(); it != r.rend(); ++it) row->addWidget(*it);
}

}  // namespace look
