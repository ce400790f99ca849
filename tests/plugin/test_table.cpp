// The table the entry opens inside a running QApplication: its cells column by column, its layout,
// its scrolling, and what closing it releases.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "PluginSupport.h"

namespace {

using Column = std::vector<std::string>;
using Cells = std::vector<Column>;

const std::string kCorner = "                   ";  // 19 blanks
const std::string kEntry = "[]";                   // an empty entry

// The widgets of one table, reached through the window's layouts as a user sees them.
struct Tree {
  QScrollArea* canvas = nullptr;
  QWidget* container = nullptr;
  QWidget* rowFrame = nullptr;
  std::vector<QWidget*> columns;
  std::vector<std::vector<QWidget*>> cells;
};

std::vector<QWidget*> LaidOut(QWidget* parent) {
  std::vector<QWidget*> widgets;
  if (!parent->layout()) return widgets;
  for (int i = 0; i < parent->layout()->count(); ++i) {
    if (QWidget* w = parent->layout()->itemAt(i)->widget()) widgets.push_back(w);
  }
  return widgets;
}

Tree Read(QWidget* window) {
  Tree tree;
  const auto top = LaidOut(window);
  if (top.size() != 1 || !(tree.canvas = qobject_cast<QScrollArea*>(top[0]))) return tree;
  tree.container = tree.canvas->widget();
  if (!tree.container) return tree;
  const auto rows = LaidOut(tree.container);
  if (rows.size() != 1) return tree;
  tree.rowFrame = rows[0];
  tree.columns = LaidOut(tree.rowFrame);
  for (QWidget* column : tree.columns) tree.cells.push_back(LaidOut(column));
  return tree;
}

// A button reads as its text, an entry as its text in brackets.
Cells Describe(const Tree& tree) {
  Cells cells;
  for (const auto& column : tree.cells) {
    Column texts;
    for (QWidget* cell : column) {
      if (auto* button = qobject_cast<QPushButton*>(cell)) {
        texts.push_back(button->text().toStdString());
      } else if (auto* entry = qobject_cast<QLineEdit*>(cell)) {
        texts.push_back("[" + entry->text().toStdString() + "]");
      } else {
        texts.push_back("?");
      }
    }
    cells.push_back(texts);
  }
  return cells;
}

void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Every test starts and ends without windows of its own; what it opened is closed and deleted.
class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(plugintest::Lorvish(), nullptr);
    ASSERT_TRUE(QApplication::topLevelWidgets().isEmpty());
  }
  void TearDown() override {
    QApplication::closeAllWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The one window that lorvish(columns, rows) adds.
  static QWidget* Open(int columns, int rows) {
    const QWidgetList before = QApplication::topLevelWidgets();
    plugintest::Lorvish()(columns, rows);
    QWidget* opened = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (before.contains(w)) continue;
      EXPECT_EQ(opened, nullptr) << "more than one window";
      opened = w;
    }
    EXPECT_NE(opened, nullptr) << "no window";
    Settle();
    return opened;
  }

  // Deletes what closing leaves to the event loop.
  static void CloseAndFlush(QWidget* window) {
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

struct CellCase {
  int columns, rows;
  Cells cells;
};

TEST_F(TableTest, CellsColumnByColumn) {
  const std::vector<CellCase> cases = {
      {3, 4,
       {{kCorner, "      Line 1      ", "      Line 2      ", "      Line 3      "},
        {"Column 1", kEntry, kEntry, kEntry},
        {"Column 2", kEntry, kEntry, kEntry}}},
      {1, 1, {{kCorner}}},
      {2, 2, {{kCorner, "      Line 1      "}, {"Column 1", kEntry}}},
      {1, 3, {{kCorner, "      Line 1      ", "      Line 2      "}}},
      {3, 1, {{kCorner}, {"Column 1"}, {"Column 2"}}},
      {0, 5, {}},       // an empty row frame
      {-1, 3, {}},
      {0, 0, {}},
      {-4, -4, {}},
      {3, 0, {{}, {}, {}}},  // empty column frames
      {2, -1, {{}, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "lorvish(" << c.columns << ", " << c.rows << ")");
    QWidget* window = Open(c.columns, c.rows);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(400, 200));
    EXPECT_TRUE(window->windowTitle().isEmpty());
    const Tree tree = Read(window);
    ASSERT_NE(tree.rowFrame, nullptr) << "window, scroll area, container, row frame";
    EXPECT_EQ(Describe(tree), c.cells);
    CloseAndFlush(window);
  }
}

// Margins as laid out: the row frame 10 px below the container's top and centred between margins of
// 20 px; columns side by side from their tops; cells 1 px inside their column and 2 px apart, each as
// wide as its column.
TEST_F(TableTest, LayoutOfFramesAndCells) {
  for (const auto& [columns, rows] : std::vector<std::pair<int, int>>{{1, 1}, {3, 4}}) {
    SCOPED_TRACE(testing::Message() << "lorvish(" << columns << ", " << rows << ")");
    QWidget* window = Open(columns, rows);
    ASSERT_NE(window, nullptr);
    const Tree tree = Read(window);
    ASSERT_EQ(tree.columns.size(), static_cast<size_t>(columns));
    EXPECT_EQ(tree.canvas->geometry(), window->rect());

    // Seen in the scroll area's viewport, scrolled to its origin.
    const QRect row = tree.rowFrame->geometry();
    const QWidget* viewport = tree.canvas->viewport();
    const int left = tree.rowFrame->mapTo(viewport, QPoint(0, 0)).x();
    const int right = std::max(viewport->width(), tree.container->width()) - (left + row.width());
    EXPECT_EQ(tree.rowFrame->mapTo(viewport, QPoint(0, 0)).y(), 10);
    EXPECT_GE(left, 20);
    EXPECT_LE(std::abs(left - right), 1) << "centred: " << left << " px left, " << right << " px right";

    int x = 0;
    for (size_t c = 0; c < tree.columns.size(); ++c) {
      const QRect column = tree.columns[c]->geometry();
      EXPECT_EQ(column.topLeft(), QPoint(x, 0)) << "column " << c;
      x += column.width();
      int y = 1;
      for (QWidget* cell : tree.cells[c]) {
        EXPECT_EQ(cell->geometry(), QRect(1, y, column.width() - 2, cell->height())) << "column " << c;
        y += cell->height() + 2;
      }
      EXPECT_EQ(column.height(), y - 1) << "column " << c << " as tall as its cells";
    }
    EXPECT_EQ(x, row.width());
    CloseAndFlush(window);
  }
}

// The window keeps its size; a table larger than it scrolls.
TEST_F(TableTest, ScrollsWhatDoesNotFit) {
  QWidget* small = Open(1, 1);
  ASSERT_NE(small, nullptr);
  QScrollArea* canvas = Read(small).canvas;
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(canvas->horizontalScrollBar()->maximum(), 0);
  CloseAndFlush(small);

  QWidget* large = Open(8, 20);
  ASSERT_NE(large, nullptr);
  canvas = Read(large).canvas;
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(large->size(), QSize(400, 200));
  EXPECT_GT(canvas->verticalScrollBar()->maximum(), 0);
  EXPECT_GT(canvas->horizontalScrollBar()->maximum(), 0);
  const Tree tree = Read(large);
  ASSERT_EQ(tree.cells.size(), 8u);
  EXPECT_EQ(Describe(tree)[7].front(), "Column 7");
  EXPECT_EQ(Describe(tree)[0].back(), "      Line 19      ");
}

// Closing deletes the window and every object in it; the next window is built the same.
TEST_F(TableTest, ClosingReleasesEverything) {
  Cells first;
  qsizetype firstCount = 0;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(testing::Message() << "window " << round + 1);
    QWidget* window = Open(3, 4);
    ASSERT_NE(window, nullptr);
    std::vector<QPointer<QObject>> owned = {window};
    for (QObject* o : window->findChildren<QObject*>()) owned.emplace_back(o);
    const Cells cells = Describe(Read(window));
    if (round == 0) {
      first = cells;
      firstCount = static_cast<qsizetype>(owned.size());
      EXPECT_GT(firstCount, 3 * 4 + 3 + 3);  // cells, column frames and the frames around them
    } else {
      EXPECT_EQ(cells, first);
      EXPECT_EQ(static_cast<qsizetype>(owned.size()), firstCount);
    }
    CloseAndFlush(window);
    int alive = 0;
    for (const auto& o : owned) alive += o ? 1 : 0;
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
  }
}

// Each call opens a window of its own; closing one leaves the others whole.
TEST_F(TableTest, SeveralCallsSeveralWindows) {
  QWidget* a = Open(2, 3);
  QWidget* b = Open(3, 2);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(QApplication::topLevelWidgets().size(), 2);
  CloseAndFlush(a);
  ASSERT_EQ(QApplication::topLevelWidgets().size(), 1);
  EXPECT_EQ(QApplication::topLevelWidgets().front(), b);
  EXPECT_TRUE(b->isVisible());
  EXPECT_EQ(Describe(Read(b)),
            (Cells{{kCorner, "      Line 1      "}, {"Column 1", kEntry}, {"Column 2", kEntry}}));
}

// Called from another thread, the opening waits for the application's thread, which builds the window.
TEST_F(TableTest, CallFromAnotherThreadOpensOnTheApplicationsThread) {
  std::thread caller([] { plugintest::Lorvish()(2, 3); });
  caller.join();
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "no widget may be made off the GUI thread";
  Settle();
  ASSERT_EQ(QApplication::topLevelWidgets().size(), 1);
  QWidget* window = QApplication::topLevelWidgets().front();
  EXPECT_EQ(window->thread(), QThread::currentThread());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(Describe(Read(window)), (Cells{{kCorner, "      Line 1      ", "      Line 2      "},
                                           {"Column 1", kEntry, kEntry}}));
}

}  // namespace
