#pragma once
// A number entry that behaves the way the window's settings need: real values are shown with "%g"
// in the C locale and the value held is what the text says; integer values are rounded half away
// from zero; the value always lies within the entry's limits (a value put in by code or from a file
// is clamped as well as one typed by the user). The entry has no handler of its own: ValueChanged
// only lets the window keep its mirror of live values current.

#include <QLineEdit>

class NumberEntry : public QLineEdit {
  Q_OBJECT

 public:
  enum Style { kInteger, kReal };
  enum Attribute { kAnyNumber, kNonNegative };

  // digits: width of the text field in digits. Without limits a non-negative entry is still
  // bounded below by 0.
  NumberEntry(QWidget* parent, double value, int digits, Style style, Attribute attribute);
  NumberEntry(QWidget* parent, double value, int digits, Style style, Attribute attribute,
              double minimum, double maximum);

  // Puts a value in, clamped into the limits; NaN, and infinities without limits, are refused
  // and the held value stays.
  void SetNumber(double value);
  double GetNumber() const { return value_; }
  long GetIntNumber() const;

  // Changes the limits and clamps the held value into them.
  void SetLimits(double minimum, double maximum);
  void RemoveLimits();
  bool HasLimits() const { return limited_; }
  double GetMinimum() const { return minimum_; }
  double GetMaximum() const { return maximum_; }
  Style GetStyle() const { return style_; }
  Attribute GetAttribute() const { return attribute_; }

  // The text a value is shown with.
  static QString Format(double value, Style style);

 signals:
  void ValueChanged(double value);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  double Clamp(double v) const;
  // The number the text reads, when the whole text is one; partial texts ("-", "1e") are not.
  static bool Parse(const QString& text, double& value);
  void Hold(double v);
  void OnTextEdited(const QString& text);
  void Verify();

  Style style_;
  Attribute attribute_;
  bool limited_ = false;
  double minimum_ = 0.0;
  double maximum_ = 0.0;
  double value_ = 0.0;
};
