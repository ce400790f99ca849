// A picture of lorvish(3, 4) for a look at its layout. Runs only when VQ_SCREENSHOT_DIR names the
// folder to write it to.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>

#include "PluginSupport.h"

namespace {

TEST(Screenshot, TableThreeByFour) {
  const char* dir = std::getenv("VQ_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "VQ_SCREENSHOT_DIR not set";
  ASSERT_NE(plugintest::Lorvish(), nullptr);
  plugintest::Lorvish()(3, 4);
  ASSERT_EQ(QApplication::topLevelWidgets().size(), 1);
  QWidget* window = QApplication::topLevelWidgets().front();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  ASSERT_TRUE(window->grab().save(QString::fromLocal8Bit(dir) + "/table.png"));
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
