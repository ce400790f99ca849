// Pictures of the window after current runs, for the documentation: one minimum-ionising event on
// the start-up defaults with "Currents and Oscilloscope" in front (currents.png), and a batch of 50
// Landau-distributed MIPs at random positions with its pairs-per-micron histograms and their fits
// on the drift page (batch.png). Runs only when
// VQ_SCREENSHOT_DIR names the folder to write them to.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QTabWidget>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "CurrentFixture.h"

namespace {

class CurrentScreenshot : public windowtest::CurrentWindow {
 protected:
  // Lets the views poll their canvases and repaint, then grabs the whole window.
  void Save(int page, const char* name) {
    gui->plotTab->setCurrentIndex(page);
    for (int k = 0; k < 20; ++k) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(gui->grab().save(QString::fromLocal8Bit(std::getenv("VQ_SCREENSHOT_DIR")) + "/" + name));
  }
};

TEST_F(CurrentScreenshot, OneEventAndABatch) {
  if (!std::getenv("VQ_SCREENSHOT_DIR")) GTEST_SKIP() << "VQ_SCREENSHOT_DIR not set";
  RunCurrents();
  Save(2, "currents.png");
  windowtest::Pick(gui->particleCombo, 3);
  gui->randomCheck->setChecked(true);
  Batch(1, 50);
  RunCurrents();
  Save(0, "batch.png");
}

}  // namespace
