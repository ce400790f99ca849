#include "Table.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QString>

namespace {

// Space around every cell, in pixels; neighbouring cells share none of it.
constexpr int kCellMarginPx = 1;

// The cell in column c, row r; column 0 and row 0 are labels with nothing connected to them.
QWidget* MakeCell(int column, int row) {
  if (column == 0 && row == 0) return new QPushButton(QString(19, QLatin1Char(' ')));
  if (column == 0) return new QPushButton(QString::asprintf("      Line %d      ", row));
  if (row == 0) return new QPushButton(QString::asprintf("Column %d", column));
  return new QLineEdit;
}

}  // namespace

Table::Table(QWidget* parent, int width, int height, int columns, int rows) : QWidget(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  resize(width, height);
  Create(columns, rows);
}

void Table::Create(int columns, int rows) {
  // The scroll area fills the window; its content follows the viewport's size where it is smaller.
  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(0, 0, 0, 0);
  auto* canvas = new QScrollArea;
  canvas->setWidgetResizable(true);
  frame->addWidget(canvas);

  auto* container = new QWidget;
  auto* containerLayout = new QVBoxLayout(container);
  containerLayout->setContentsMargins(20, 10, 20, 0);  // left, top, right, bottom

  // The columns stand side by side, top-aligned, each as wide as its widest cell. Rows are not
  // aligned across columns: a button and an entry differ in height.
  auto* rowFrame = new QWidget;
  auto* rowLayout = new QHBoxLayout(rowFrame);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(0);
  for (int c = 0; c < columns; ++c) {
    auto* columnFrame = new QWidget;
    auto* columnLayout = new QVBoxLayout(columnFrame);
    columnLayout->setContentsMargins(kCellMarginPx, kCellMarginPx, kCellMarginPx, kCellMarginPx);
    columnLayout->setSpacing(2 * kCellMarginPx);
    for (int r = 0; r < rows; ++r) columnLayout->addWidget(MakeCell(c, r));
    rowLayout->addWidget(columnFrame, 0, Qt::AlignLeft | Qt::AlignTop);
  }
  containerLayout->addWidget(rowFrame, 0, Qt::AlignHCenter | Qt::AlignTop);
  canvas->setWidget(container);

  // Shown at the size it was given, not at its natural size, and with no title of its own.
  show();
}
