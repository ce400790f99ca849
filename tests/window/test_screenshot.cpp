// A picture of the window for the documentation: the whole window with the first page in front,
// and below it the plot side with each of the other pages in front. Runs only when
// VQ_SCREENSHOT_DIR names the folder to write it to.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <cstdlib>

#include "WindowFixture.h"

namespace {

TEST(Screenshot, EveryPage) {
  const char* dir = std::getenv("VQ_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "VQ_SCREENSHOT_DIR not set";
  const QString folder = QString::fromLocal8Bit(dir);
  windowtest::WorkFolder work;
  windowtest::Console console;
  auto gui = windowtest::StartWindow();
  auto settle = [] {
    for (int k = 0; k < 10; ++k) QCoreApplication::processEvents();
  };
  settle();
  const QImage window = gui->grab().toImage();
  std::vector<QImage> pages;
  for (int i = 1; i < gui->plotTab->count(); ++i) {
    gui->plotTab->setCurrentIndex(i);
    settle();
    pages.push_back(gui->plotTab->grab().toImage());
    ASSERT_TRUE(gui->grab().save(QString("%1/window-page%2.png").arg(folder).arg(i + 1)));
  }
  gui->plotTab->setCurrentIndex(0);
  ASSERT_TRUE(window.save(folder + "/window-page1.png"));

  const int w = window.width();
  const int pw = w / static_cast<int>(pages.size());
  const int ph = pages[0].height() * pw / pages[0].width();
  QImage all(w, window.height() + ph, QImage::Format_RGB32);
  all.fill(Qt::white);
  QPainter painter(&all);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(0, 0, window);
  for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
    painter.drawImage(QRect(i * pw, window.height(), pw, ph), pages[i]);
  }
  painter.end();
  ASSERT_TRUE(all.save(folder + "/window.png"));
}

}  // namespace
