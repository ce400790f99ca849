// Pictures of the window after current runs, for the documentation: one minimum-ionising event on
// the start-up defaults with "Currents and Oscilloscope" in front (currents.png), a batch of 50
// Landau-distributed MIPs at random positions with its pairs-per-micron histograms and their fits
// on the drift page (batch.png), and one event on a gain sensor through the electronics
// (electronics.png). Runs only when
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

// One minimum-ionising event on a 50 um sensor with a gain layer (boron implant, Massey model) with
// the electronics on: "Electronics I" (electronics.png).
TEST_F(CurrentScreenshot, OneEventThroughTheElectronicsOfAGainSensor) {
  if (!std::getenv("VQ_SCREENSHOT_DIR")) GTEST_SKIP() << "VQ_SCREENSHOT_DIR not set";
  windowtest::MakeGainSensor(*gui);
  Press(gui->potentialsButton);
  ASSERT_EQ(gui->statusLabel->text().toStdString(), "Done");
  gui->electronicsCheck->setChecked(true);
  RunCurrents();
  Save(3, "electronics.png");
}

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
