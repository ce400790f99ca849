// Stop, close, and what calculations show through the window from another thread.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "WindowFixture.h"
#include "window/Look.h"
#include "window/WindowDisplay.h"

namespace {

using windowtest::Console;
using windowtest::StartWindow;
using windowtest::WorkFolder;

// Exercises stopping, closing and updating the window across threads. A Settings copy taken from
// the window shares the stop flag and the display with it, so a worker that holds only the copy
// can see a stop and report progress. The display tests let the worker finish first, then run the
// pending events by hand and read the labels. The close tests run the real event loop in a child
// process, because closing ends the program.
TEST(Stop, SetsTheFlagOnceAndReportsASecondStop) {
  WorkFolder folder;
  Console console;
  auto gui = StartWindow();
  // Drops the text captured so far, so that the emptiness check below concerns only the stop
  // calls.
  console.Clear();
  EXPECT_EQ(gui->SetStopOn(), 0);
  EXPECT_TRUE(gui->Getstopped());
  EXPECT_EQ(gui->SetStopOn(), 1);
  EXPECT_TRUE(gui->Getstopped());
  EXPECT_EQ(gui->ThreadstopPotential(), 1);
  EXPECT_EQ(gui->ThreadstopCurrents(), 1);  // nothing to release
  EXPECT_TRUE(console.Text().empty());
  // The button does the same, and a run's copy of the settings sees the flag.
  gui->Setstopped(false);
  // The copy is taken while the flag is off, so the true reading after the click can only come
  // through state shared with the window.
  const Settings snapshot = *gui;
  gui->stopButton->click();
  EXPECT_TRUE(snapshot.Getstopped());
}

TEST(Display, WhatAWorkerShowsArrivesOnTheGuiThreadAsCopies) {
  WorkFolder folder;
  Console console;
  auto gui = StartWindow();
  const Settings snapshot = *gui;  // a run reports through its copy
  std::thread worker([&] {
    char buffer[16];
    std::strcpy(buffer, "12.5");
    gui->SetQLabel(buffer, "2", "3", "4", "5", "6", "7", "8", "9");
    // The buffer is reused as soon as SetQLabel returns. Label 0 must still read "12.5" later,
    // which holds only if the text was copied during the call.
    std::strcpy(buffer, "overwritten");
    gui->SetAngleLabel("1.5", "-0.5");
    gui->SetLTLabel("2.25", "1.61");
    snapshot.Show().ShowStatus("Calculating currents", statuscolor::kRed);
  });
  // Joining first means that all updates are already posted and that the checks below don't race
  // with the worker.
  worker.join();
  // Nothing is touched from the worker itself.
  EXPECT_EQ(gui->chargeValueLabels[0]->text(), "0");
  EXPECT_EQ(gui->statusLabel->text(), "Press 'Potential' and then 'Currents' ");
  // The event loop isn't running in this test, so the posted updates are delivered here.
  QCoreApplication::processEvents();
  const char* charges[] = {"12.5", "2", "3", "4", "5", "6", "7", "8", "9"};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(gui->chargeValueLabels[i]->text(), charges[i]);
  EXPECT_EQ(gui->lorentzAngleLabels[0]->text(), "1.5");
  EXPECT_EQ(gui->lorentzAngleLabels[1]->text(), "-0.5");
  EXPECT_EQ(gui->lifetimeLabels[0]->text(), "2.25");
  EXPECT_EQ(gui->lifetimeLabels[1]->text(), "1.61");
  EXPECT_EQ(gui->statusLabel->text(), "Calculating currents");
  EXPECT_EQ(gui->statusLabel->property("vqBackground").toLongLong(), 0xff0000);
}

// Counts the calls posted to an object.
class PostedCalls final : public QObject {
 public:
  // Qt delivers queued calls as MetaCall events. Returning false passes each event on to its
  // receiver; true would swallow the very updates the test checks.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MetaCall) ++count;
    return false;
  }
  int count = 0;
};

TEST(Display, AFloodOfStatusTextsAndCanvasNoticesArrivesAsTheLatestOnly) {
  WorkFolder folder;
  Console console;
  auto gui = StartWindow();
  // Delivers whatever start-up posted before the filter is installed, so that it isn't counted.
  QCoreApplication::processEvents();
  PostedCalls posted;
  gui->installEventFilter(&posted);
  const Settings snapshot = *gui;
  std::thread worker([&] {
    for (int i = 0; i < 10000; ++i) {
      // The last step, 9999, is odd, so red must be the colour that remains.
      snapshot.Show().ShowStatus("step " + std::to_string(i), i % 2 ? statuscolor::kRed : statuscolor::kGreen);
      snapshot.Show().CanvasChanged(i % 2 ? "CurrentsCanvas" : "DriftPCanvas");
    }
  });
  worker.join();
  QCoreApplication::processEvents();
  gui->removeEventFilter(&posted);
  // The loop makes 20000 calls and no event is processed until the worker has ended. At most two
  // posted calls means that new notices are merged into one still pending.
  EXPECT_LE(posted.count, 2);
  EXPECT_EQ(gui->statusLabel->text(), "step 9999");
  EXPECT_EQ(gui->statusLabel->property("vqBackground").toLongLong(), statuscolor::kRed);
}

TEST(Display, ADetachedDisplayShowsNothing) {
  WorkFolder folder;
  Console console;
  auto gui = StartWindow();
  auto display = gui->GetWindowDisplay();
  display->Detach();
  // Tries both a worker and the GUI thread. The events are processed before the check, so a posted
  // update would have had its chance to show.
  std::thread([&] { display->ShowStatus("late", statuscolor::kGreen); }).join();
  display->ShowStatus("late", statuscolor::kGreen);
  QCoreApplication::processEvents();
  EXPECT_EQ(gui->statusLabel->text(), "Press 'Potential' and then 'Currents' ");
}

TEST(PlotStyle, SetHStyleGivesTheCommonAxisStyle) {
  kit::Hist1F h("h", "t;x;y", 10, 0, 1);
  VQGUI::SetHStyle(&h, 0.06);
  // The size passes through single precision: 0.06 becomes about 0.0599999987, so an exact
  // comparison with the double 0.06 would fail.
  const double size = static_cast<float>(0.06);
  const kit::AxisStyle x = h.GetAxis('X').style;
  const kit::AxisStyle y = h.GetAxis('Y').style;
  EXPECT_EQ(x.titleSize, size);
  EXPECT_EQ(y.titleSize, size);
  EXPECT_EQ(x.labelSize, size);
  EXPECT_EQ(y.labelSize, size);
  EXPECT_DOUBLE_EQ(x.titleOffset, 0.9);
  EXPECT_DOUBLE_EQ(y.titleOffset, 0.6);
  EXPECT_EQ(y.ndivisions, 4);
  EXPECT_TRUE(y.optimizeDivisions);
}

// " Exit " and the window manager's close end the program with status 0, also while a worker runs:
// the worker sees the stop flag and is waited for.
void CloseAndExit(bool byButton) {
  WorkFolder folder;
  Console console;
  auto gui = StartWindow();
  std::atomic<bool> workerEnded{false};
  const Settings snapshot = *gui;
  // Stands in for a currents run. It ends only on the stop flag, so a close that waited without
  // raising the flag would hang.
  gui->currentsThread = std::thread([&] {
    while (!snapshot.Getstopped()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    workerEnded = true;
  });
  // A zero timer fires once exec() is running, so the close happens inside the loop whose return
  // value is tested. A quit before exec() would have no effect on it.
  QTimer::singleShot(0, gui.get(), [&] {
    if (byButton) {
      gui->exitButton->click();
    } else {
      gui->close();
    }
  });
  const int status = QApplication::exec();
  // Leaves at once without running destructors, so a thread still joinable can't turn the result
  // into a terminate. The exit code carries the verdict: 0 if all three conditions hold, otherwise
  // 3.
  std::_Exit(status == 0 && workerEnded && !gui->currentsThread.joinable() ? 0 : 3);
}

TEST(CloseDeathTest, ExitButtonEndsWithStatusZero) {
  // This style starts the test program afresh for the child instead of carrying on from a fork,
  // which suits code that starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CloseAndExit(true), ::testing::ExitedWithCode(0), "");
}

TEST(CloseDeathTest, WindowManagerCloseEndsWithStatusZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CloseAndExit(false), ::testing::ExitedWithCode(0), "");
}

}  // namespace
