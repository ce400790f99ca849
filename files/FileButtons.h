#pragma once
// The report colours of the three file buttons: green with the button's own label after success,
// red with "sure?", "XXX" or "?" otherwise; the text is black.

#include <QPushButton>

#include "window/Look.h"

inline void ReportOnButton(QPushButton* button, bool ok, const char* label) {
  look::PaintButton(button, ok ? 0x00ff00 : 0xff0000, 0x000001);
  button->setText(QString::fromLatin1(label));
}
