// Canvases and pads: division, selection, what a draw clears, style at creation and at update,
// snapshots, and a worker drawing while a reader takes snapshots.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "kit/Box.h"
#include "kit/Canvas.h"
#include "kit/Ellipse.h"
#include "kit/Function.h"
#include "kit/Graph.h"
#include "kit/Hist.h"
#include "kit/Line.h"
#include "kit/Style.h"
#include "kit/Text.h"

namespace {

using namespace kit;

// Exercises kit canvases without a window: a test creates a Canvas, divides it, draws into pads
// reached through cd, and checks the result through getters or a Snapshot. The global Style is
// shared by the whole process and is read when pads are made and when a canvas is updated. The
// fixture therefore resets it before and after each test, so margins or fit options set in one
// cannot leak into the next. The last test runs the same calls from a worker thread while the main
// thread takes snapshots.
class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override { Style::Global().Reset(); }
  void TearDown() override { Style::Global().Reset(); }
};

// Each cell is half the canvas, shrunk by 0.004 on every side: pad 2 spans 0.5 + 0.004 to 1 -
// 0.004 in both directions. Since y grows upwards, the top row has the larger y values although it
// holds pads 1 and 2.
TEST_F(CanvasTest, DivideNumbersLeftToRightThenTopToBottom) {
  auto c = Canvas::Create("DriftPCanvas", "", 600, 380);
  c->Divide(2, 2, 0.004, 0.004);
  ASSERT_EQ(c->NumberOfPads(), 4);
  struct Case {
    int n;
    PadRect r;
  } cases[] = {
      {1, {0.004, 0.504, 0.496, 0.996}},
      {2, {0.504, 0.504, 0.996, 0.996}},
      {3, {0.004, 0.004, 0.496, 0.496}},
      {4, {0.504, 0.004, 0.996, 0.496}},
  };
  const CanvasSnapshot s = c->Snapshot();
  for (const Case& k : cases) {
    // Pad numbers start at 1, the snapshot's vector at 0.
    const PadRect r = s.pad.pads[k.n - 1].rect;
    EXPECT_NEAR(r.xlow, k.r.xlow, 1e-12) << k.n;
    EXPECT_NEAR(r.ylow, k.r.ylow, 1e-12) << k.n;
    EXPECT_NEAR(r.xup, k.r.xup, 1e-12) << k.n;
    EXPECT_NEAR(r.yup, k.r.yup, 1e-12) << k.n;
    EXPECT_EQ(s.pad.pads[k.n - 1].number, k.n);
  }
  // A sub-pad divided again lies inside its parent.
  c->cd(2)->Divide(2, 1, 0.01, 0.01);
  const PadSnapshot inner = c->Snapshot().pad.pads[1].pads[1];
  EXPECT_EQ(inner.path, "2_2");
  // Rectangles of nested pads are given in canvas coordinates. Pad 2 starts at 0.504 and is 0.492
  // wide; its right half starts at 0.5 + 0.01 of that, so at 0.504 + 0.51 * 0.492 = 0.75492.
  EXPECT_NEAR(inner.rect.xlow, 0.504 + 0.51 * 0.492, 1e-12);
  EXPECT_NEAR(inner.rect.yup, 0.504 + 0.99 * 0.492, 1e-12);
}

TEST_F(CanvasTest, CdSelectsAPadOrTheCanvasItself) {
  auto c = Canvas::Create("c", "", 100, 100);
  EXPECT_EQ(c->cd(0).get(), c.get());
  EXPECT_EQ(c->cd(3).get(), c.get()) << "a missing pad gives the canvas, never out of range";
  c->Divide(2, 1);
  auto p2 = c->cd(2);
  EXPECT_EQ(p2->GetNumber(), 2);
  EXPECT_EQ(c->GetCurrentPad().get(), p2.get());
  EXPECT_EQ(c->GetPad(5), nullptr);
  EXPECT_EQ(p2->cd(1).get(), p2.get()) << "an undivided pad has no sub-pads";
}

TEST_F(CanvasTest, NewPadsTakeTheStyleMarginsAndClearKeepsMargins) {
  // Has to be set before Divide, because the pads pick up their margins when they are created.
  Style::Global().SetPadRightMargin(0.2);
  auto c = Canvas::Create("c", "", 100, 100);
  // These margins differ from the style's, so the checks can tell whether a sub-pad took its
  // values from the style (0.2 right, 0.1 left) or from its parent (0.15).
  c->SetMargin(0.15, 0.15, 0.15, 0.1);
  c->Divide(2, 2);
  EXPECT_EQ(c->cd(1)->GetRightMargin(), 0.2) << "pads of a division take the style's margins";
  EXPECT_EQ(c->cd(1)->GetLeftMargin(), 0.1);
  c->Draw(std::make_shared<Line>(0, 0, 1, 1));
  c->Clear();
  EXPECT_EQ(c->NumberOfPads(), 0);
  EXPECT_EQ(c->NumberOfItems(), 0);
  EXPECT_EQ(c->GetLeftMargin(), 0.15);
}

TEST_F(CanvasTest, WhatADrawClears) {
  auto c = Canvas::Create("c", "", 100, 100);
  auto h = std::make_shared<Hist2F>("dhist", "", 2, 0, 1, 2, 0, 1);
  auto g = std::make_shared<Graph>();
  struct Step {
    // The rows build on each other in one canvas, so every count depends on the rows before. The
    // histogram appears twice in a row of draws and counts twice, which gives 3 after
    // "SAMESCONT2". A function clears the pad like a histogram unless it is drawn with SAME.
    std::shared_ptr<Object> object;
    const char* option;
    int itemsAfter;
  } steps[] = {
      {std::make_shared<Line>(0, 0, 1, 1), "", 1},
      {h, "COLZ", 1},                 // a histogram without SAME starts the pad again
      {std::make_shared<Box>(0, 0, 1, 1), "", 2},
      {h, "SAMESCONT2", 3},
      {g, "L", 4},
      {g, "AL", 1},                   // a graph with axes starts the pad again
      {std::make_shared<Function>("f", "gaus", 0, 1), "SAME", 2},
      {std::make_shared<Function>("f", "gaus", 0, 1), "", 1},
  };
  for (const Step& s : steps) {
    c->Draw(s.object, s.option);
    EXPECT_EQ(c->NumberOfItems(), s.itemsAfter) << s.option;
  }
  c->Divide(2, 1);
  c->Draw(h, "COL");
  EXPECT_EQ(c->NumberOfPads(), 0) << "it also removes the sub-pads";
  // A null object is ignored: it neither adds an item nor clears the histogram already there.
  c->Draw(nullptr);
  EXPECT_EQ(c->NumberOfItems(), 1);
}

TEST_F(CanvasTest, UpdateBumpsTheVersionAndKeepsTheStyle) {
  auto c = Canvas::Create("OscilloscopeCanvas", "", 600, 520);
  const auto v0 = c->Version();
  c->cd(0)->Draw(std::make_shared<Hist1F>("h", "", 10, 0, 1));
  EXPECT_EQ(c->Version(), v0) << "drawing alone does not ask for a repaint";
  // The option is 1 only around the Update and goes back to 0 before the snapshot, so a snapshot
  // that read the global style directly would give 0.
  Style::Global().SetOptFit(1);
  c->Update();
  EXPECT_GT(c->Version(), v0);
  Style::Global().SetOptFit(0);
  EXPECT_EQ(c->Snapshot().style.optFit, 1) << "the view paints with the style of the update";
  c->Divide(2, 1);
  // The global option is 0 by now. Updating through the sub-pad must refresh the style held by the
  // whole canvas, replacing the 1 kept so far.
  c->cd(2)->Update();
  EXPECT_EQ(c->Snapshot().style.optFit, 0) << "a pad's update is its canvas's";
}

TEST_F(CanvasTest, SnapshotsHoldTheLiveObjects) {
  auto c = Canvas::Create("CurrentsCanvas", "", 600, 520);
  c->Divide(1, 2);
  auto h = std::make_shared<Hist1F>("tvthhist", "", 800, 0, 8);
  c->cd(1)->Draw(h);
  auto e = std::make_shared<Ellipse>();
  c->cd(2)->Draw(e);
  h->Fill(1.0);  // after drawing: the pad shows the new contents
  const CanvasSnapshot s = c->Snapshot();
  // The list starts with the canvas itself, followed by its sub-pads, hence 3 entries for a
  // division into 2.
  const std::vector<const PadSnapshot*> pads = FlattenPads(s.pad);
  ASSERT_EQ(pads.size(), 3u);
  EXPECT_EQ(pads[0]->path, "0");
  EXPECT_EQ(pads[1]->path, "1");
  EXPECT_EQ(pads[2]->path, "2");
  auto shown = std::dynamic_pointer_cast<Hist1F>(pads[1]->items.at(0).object);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->GetEntries(), 1);
  const Ellipse::Data d = std::dynamic_pointer_cast<Ellipse>(pads[2]->items.at(0).object)->Get();
  EXPECT_EQ(d.x, 0);
  EXPECT_EQ(d.r1, 1);
  EXPECT_EQ(d.r2, 1);
  EXPECT_EQ(d.phimax, 360);
  EXPECT_EQ(d.theta, 0);
  EXPECT_EQ(s.width, 600);
  EXPECT_EQ(s.name, "CurrentsCanvas");
}

TEST_F(CanvasTest, DrawEllipseCopiesAttributesIntoANewEllipse) {
  auto c = Canvas::Create("DriftCanvas", "", 600, 140);
  Ellipse window;
  window.SetFillStyle(0);
  window.SetLineColor(2);
  // The arguments set the centre, the two radii, the angle range and the rotation; fill and line
  // come from the ellipse the call is made on.
  auto drawn = window.DrawEllipse(*c, 100, 50, 5, 5, 0, 360, 0);
  const Ellipse::Data d = drawn->Get();
  EXPECT_EQ(d.x, 100);
  EXPECT_EQ(d.r2, 5);
  EXPECT_EQ(d.fill.style, 0);
  EXPECT_EQ(d.line.color, 2);
  EXPECT_EQ(c->NumberOfItems(), 1);
  EXPECT_EQ(window.Get().x, 0) << "the window's own ellipse is unchanged";
}

TEST_F(CanvasTest, AWorkerRedrawsWhileAReaderTakesSnapshots) {
  auto c = Canvas::Create("DriftPCanvas", "", 600, 380);
  auto chist = std::make_shared<Hist2F>("chist", "", 50, 0, 50, 50, 0, 50);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int n = 0; n < 300; ++n) {
      // Happens 10 times in 300 rounds, so a snapshot may fall between Clear and Divide and find
      // no sub-pads. The division has to precede the cd calls below, or they would select the
      // canvas.
      if (n % 30 == 0) {
        c->Clear();
        c->Divide(2, 1, 0.004, 0.004);
      }
      chist->Fill(n % 50, n % 50);
      auto p1 = c->cd(1);
      // Drawn without SAME, the histogram empties the pad first. Each round thus ends with three
      // items in pad 1 instead of piling up boxes and texts.
      p1->Draw(chist, "COLZ BB FB");
      p1->Draw(std::make_shared<Box>(0, 49, 10, 50));
      p1->Draw(std::make_shared<Text>(5, 10, " Time = "));
      c->cd(2)->Draw(chist, "COLZ");
      c->Update();
    }
    done = true;
  });
  std::size_t seen = 0;
  // A failed ASSERT_TRUE returns from this lambda only, which is possible because it returns
  // nothing; the worker is still joined afterwards.
  auto look = [&] {
    const CanvasSnapshot s = c->Snapshot();
    for (const PadSnapshot* p : FlattenPads(s.pad))
      for (const DrawItem& it : p->items) {
        ASSERT_TRUE(it.object);
        seen += it.object->Version() > 0;
      }
  };
  while (!done) look();
  worker.join();
  // The worker may end before the reader's first look; the last look still sees its drawing.
  look();
  // Shows that the snapshots were not all empty, as the null check alone would pass without any
  // items.
  EXPECT_GT(seen, 0u);
  EXPECT_EQ(chist->GetEntries(), 300);
}

}  // namespace
