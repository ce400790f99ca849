/*
 * Keeps a held number and the text of a line edit in step. While the user types, OnTextEdited
 * parses and clamps the text into the held value but leaves the text alone. When editing ends or
 * the entry is disabled, Verify writes the held value back as text. Code enters values through
 * SetNumber, and changes made by these paths are announced in Hold.
 */
#include "window/NumberEntry.h"

#include <QEvent>
#include <QRegularExpressionValidator>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

NumberEntry::NumberEntry(QWidget* parent, double value, int digits, Style style, Attribute attribute)
    : QLineEdit(parent), style_(style), attribute_(attribute) {
  // Only texts on the way to a number of the entry's kind; the value itself is taken when the
  // text parses whole.
  const QString sign = attribute == kAnyNumber ? "[+-]?" : "\\+?";
  // Every part is optional, so "", "." and "1e" can be typed on the way to a number; Parse turns
  // them down.
  const QString body = style == kInteger ? "[0-9]*" : "[0-9]*\\.?[0-9]*([eE][+-]?[0-9]*)?";
  setValidator(new QRegularExpressionValidator(QRegularExpression(sign + body), this));
  const QFontMetrics fm = fontMetrics();
  const int height = sizeHint().height();
  setFixedWidth(digits * fm.horizontalAdvance(QLatin1Char('0')) + 8 + 2 * height / 3);
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  connect(this, &QLineEdit::textEdited, this, &NumberEntry::OnTextEdited);
  connect(this, &QLineEdit::editingFinished, this, &NumberEntry::Verify);
  // No limits are set yet, so this only rounds an integer and lifts a negative value to 0 where
  // needed.
  value_ = Clamp(std::isfinite(value) ? value : 0.0);
  if (style_ == kReal) {
    const QString text = Format(value_, style_);
    // "%g" keeps six significant digits: 0.1234567 is shown as 0.123457, and that is what is held.
    value_ = std::strtod(text.toLatin1().constData(), nullptr);
  }
  setText(Format(value_, style_));
}

NumberEntry::NumberEntry(QWidget* parent, double value, int digits, Style style, Attribute attribute,
                         double minimum, double maximum)
    : NumberEntry(parent, 0.0, digits, style, attribute) {
  limited_ = true;
  minimum_ = minimum;
  maximum_ = maximum;
  // Gives the entry a legal value first, which stays if SetNumber refuses the given one, such as
  // NaN.
  value_ = Clamp(0.0);
  setText(Format(value_, style_));
  SetNumber(value);
}

QString NumberEntry::Format(double value, Style style) {
  // An integer shows every digit: the largest double has 309 of them.
  const char* format = style == kInteger ? "%.0f" : "%g";
  // The first call only measures the length; the second writes, with one more byte for the
  // terminator.
  std::string text(static_cast<std::size_t>(std::snprintf(nullptr, 0, format, value)), '\0');
  std::snprintf(text.data(), text.size() + 1, format, value);
  // "%.0f" of -0.4 rounded is "-0"; the entry shows a plain 0.
  if (text == "-0") return QStringLiteral("0");
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// With limits an infinity becomes the nearer limit. NaN fails each comparison and passes through,
// so callers must keep it out.
double NumberEntry::Clamp(double v) const {
  if (style_ == kInteger) v = std::round(v);  // half away from zero
  if (attribute_ == kNonNegative && v < 0) v = 0;
  if (limited_) {
    if (v < minimum_) v = minimum_;
    if (v > maximum_) v = maximum_;
  }
  return v;
}

void NumberEntry::Hold(double v) {
  // An unchanged value sends no signal, so a listener that sets the same value again causes no
  // loop.
  if (v == value_) return;
  value_ = v;
  emit ValueChanged(value_);
}

void NumberEntry::SetNumber(double value) {
  if (std::isnan(value)) return;
  double v = Clamp(value);
  if (!std::isfinite(v)) return;
  const QString text = Format(v, style_);
  // The held value is the one the text shows.
  if (style_ == kReal) v = std::strtod(text.toLatin1().constData(), nullptr);
  // setText does not emit textEdited, so OnTextEdited is not run from here.
  setText(text);
  Hold(v);
}

long NumberEntry::GetIntNumber() const { return std::lround(value_); }

void NumberEntry::SetLimits(double minimum, double maximum) {
  limited_ = true;
  minimum_ = minimum;
  maximum_ = maximum;
  SetNumber(value_);
}

void NumberEntry::RemoveLimits() { limited_ = false; }

bool NumberEntry::Parse(const QString& text, double& value) {
  const QByteArray bytes = text.trimmed().toLatin1();
  if (bytes.isEmpty()) return false;
  char* end = nullptr;
  const double v = std::strtod(bytes.constData(), &end);
  // For "1e" strtod stops after the 1, short of the end, so the text is refused.
  if (end != bytes.constData() + bytes.size()) return false;
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}

// With limits 10 to 100, typing "5" on the way to "50" holds 10 while the text still reads "5".
void NumberEntry::OnTextEdited(const QString& text) {
  double v = 0;
  if (!Parse(text, v)) return;
  v = Clamp(v);
  if (std::isfinite(v)) Hold(v);
}

// For a real entry this may also change the value: a typed 1.2345678 is held as such until here,
// then becomes 1.23457 and is signalled again.
void NumberEntry::Verify() {
  // The text goes back to what the entry holds.
  SetNumber(value_);
}

void NumberEntry::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange && !isEnabled()) Verify();
  QLineEdit::changeEvent(event);
}
