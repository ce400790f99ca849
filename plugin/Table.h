#pragma once
// The table window: a scrollable row of columns, each a stack of cells. Column 0 holds a blank
// corner button over the line buttons, row 0 the column buttons, and every other cell is an empty
// entry to type into. The window keeps no pointer to what it builds: every widget is its child, so
// closing the window deletes them with it.

#include <QWidget>

class Table : public QWidget {
 public:
  // A top-level window of width x height pixels (parent nullptr), shown at once.
  Table(QWidget* parent, int width, int height, int columns, int rows);

 private:
  void Create(int columns, int rows);
};
