// A picture of both potential pages after "Potentials" on a sensor with a gain implant, for the
// documentation: the drift page and the weighting page side by side. Runs only when
// VQ_SCREENSHOT_DIR names the folder to write it to.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <cstdlib>

#include "PotentialFixture.h"

namespace {

class PotentialScreenshot : public windowtest::PotentialWindow {};

TEST_F(PotentialScreenshot, BothPotentialPagesOfAGainSensor) {
  const char* dir = std::getenv("VQ_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "VQ_SCREENSHOT_DIR not set";
  windowtest::MakeGainSensor(*gui);
  Press(gui->potentialsButton);
  ASSERT_EQ(gui->statusLabel->text().toStdString(), "Done");
  ASSERT_TRUE(gui->gainon);

  auto settle = [] {
    for (int k = 0; k < 10; ++k) QCoreApplication::processEvents();
  };
  std::vector<QImage> pages;
  for (int i : {0, 1}) {
    gui->plotTab->setCurrentIndex(i);
    settle();
    pages.push_back(gui->plotTab->grab().toImage());
  }
  const int gap = 8;
  QImage both(pages[0].width() + gap + pages[1].width(), std::max(pages[0].height(), pages[1].height()),
              QImage::Format_RGB32);
  both.fill(Qt::white);
  QPainter painter(&both);
  painter.drawImage(0, 0, pages[0]);
  painter.drawImage(pages[0].width() + gap, 0, pages[1]);
  painter.end();
  ASSERT_TRUE(both.save(QString::fromLocal8Bit(dir) + "/potentials-gain.png"));
}

}  // namespace
