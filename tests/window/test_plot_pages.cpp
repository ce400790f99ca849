// The plot pages: canvases with their divisions and margins, the cut rows, and the plot objects
// that live as long as the window.

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "WindowFixture.h"
#include "kit/view/CanvasView.h"
#include "window/NumberEntry.h"

namespace {

using windowtest::Console;
using windowtest::StartWindow;
using windowtest::WorkFolder;

// Starts a new window for each test and checks what it holds before any button is pressed: the
// canvases, the histograms and graphs, and the layout of the two potential pages. The tests read
// the window's own fields, mostly through tables of member pointers that a loop applies to `gui`,
// so a new plot object needs one more table row. Members are built in the order written and
// destroyed in reverse, so the window starts after the folder and the console exist and goes
// before them.
class PlotPages : public ::testing::Test {
 protected:
  WorkFolder folder;
  Console console;
  std::unique_ptr<VQGUI> gui = StartWindow();
};

TEST_F(PlotPages, CanvasesHaveTheirNamesDivisionsAndMargins) {
  const struct {
    // A pointer to a member, so that a row can name a field before any window is involved; the
    // loop joins it to the window with `(*gui).*c.canvas`.
    std::shared_ptr<kit::Canvas> VQGUI::*canvas;
    const char* name;
    // 0 stands for a canvas that is not divided and is drawn on directly.
    int pads;
    double side;  // left and right margin
  } cases[] = {
      {&VQGUI::driftCanvas, "DriftCanvas", 0, 0.15},       {&VQGUI::driftPCanvas, "DriftPCanvas", 4, 0.15},
      {&VQGUI::weightCanvas, "weightCanvas", 0, 0.15},     {&VQGUI::weightPCanvas, "weightPCanvas", 2, 0.15},
      {&VQGUI::currentsCanvas, "CurrentsCanvas", 0, 0.15}, {&VQGUI::oscilloscopeCanvas, "OscilloscopeCanvas", 0, 0.2},
      {&VQGUI::electronicsIICanvas, "ElectronicsIICanvas", 0, 0.2},
  };
  for (const auto& c : cases) {
    const kit::Canvas& canvas = *((*gui).*c.canvas);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(canvas.GetName(), c.name);
    EXPECT_EQ(canvas.NumberOfPads(), c.pads);
    EXPECT_DOUBLE_EQ(canvas.GetBottomMargin(), 0.15);
    EXPECT_DOUBLE_EQ(canvas.GetTopMargin(), 0.1);
    EXPECT_DOUBLE_EQ(canvas.GetLeftMargin(), c.side);
    EXPECT_DOUBLE_EQ(canvas.GetRightMargin(), c.side);
  }
  // Comparing shared pointers checks identity: the getters must hand out the very canvases the
  // pages show, not equal ones.
  EXPECT_EQ(gui->Getcanvasp(), gui->driftCanvas);
  EXPECT_EQ(gui->Getosccanvas(), gui->oscilloscopeCanvas);
  // The upper cut plots of the drift page have room for a colour scale; the others keep the
  // margins new pads get.
  const kit::StyleData style;
  EXPECT_DOUBLE_EQ(gui->driftPCanvas->GetPad(1)->GetRightMargin(), 0.2);
  EXPECT_DOUBLE_EQ(gui->driftPCanvas->GetPad(2)->GetRightMargin(), 0.2);
  EXPECT_DOUBLE_EQ(gui->driftPCanvas->GetPad(3)->GetRightMargin(), style.padRightMargin);
  EXPECT_DOUBLE_EQ(gui->weightPCanvas->GetPad(1)->GetRightMargin(), style.padRightMargin);
  // Pads are numbered from 1. The start-up leaves pad 2 selected, not the last one created.
  EXPECT_EQ(gui->driftPCanvas->GetCurrentPad(), gui->driftPCanvas->GetPad(2));
  EXPECT_EQ(gui->driftCanvasView->GetCanvas(), gui->driftCanvas);
}

TEST_F(PlotPages, PlotObjectsHaveTheirNamesTitlesAndBins) {
  const struct {
    std::shared_ptr<kit::Hist1F> VQGUI::*hist;
    const char* name;
    const char* title;
    int bins;
    // Width of one bin, which fixes the length of the axis together with `bins`: 250 bins of 0.002
    // span 0.5 ns, 800 of 0.01 span 8 ns.
    double width;
  } oneD[] = {
      {&VQGUI::jhist, "jhist", "CSA Jitter; Time [ns]; ", 250, 0.002},
      {&VQGUI::enhist, "Enhist", "Entries; # of e-h pairs;", 100, 10},
      {&VQGUI::bbjhist, "BBjhist", "BB Jitter; Time [ns]; ", 250, 0.002},
      {&VQGUI::tvthhist, "tvthhist", " CSA Time Resolution; Time [ns]; Entries  ", 800, 0.01},
      {&VQGUI::bbtvthhist, "BBtvthhist", " BB Time Resolution; Time [ns]; Entries ", 600, 0.01},
      {&VQGUI::measEnhist, "MeasEnhist", "Entries; Measured <#> of e-h pairs per micron;", 100, 50},
  };
  for (const auto& c : oneD) {
    const kit::Hist1F& h = *((*gui).*c.hist);
    EXPECT_EQ(h.GetName(), c.name);
    EXPECT_EQ(h.GetFullTitle(), c.title);
    EXPECT_EQ(h.GetNbinsX(), c.bins);
    // The tolerance absorbs the rounding of decimal widths such as 0.002, which have no exact
    // binary form.
    EXPECT_NEAR(h.GetBinWidth(1), c.width, 1e-12) << c.name;
  }
  const struct {
    std::shared_ptr<kit::Hist2F> VQGUI::*hist;
    const char* name;
    // The 1 x 1 maps have no grid to follow yet; a set-up or a run gives them the size of the
    // sensor grid. The two 250 x 250 histograms do not depend on the grid.
    int nx, ny;
  } twoD[] = {{&VQGUI::dhist, "dhist", 1, 1},         {&VQGUI::whist, "whist", 1, 1},
              {&VQGUI::dfhist, "dfhist", 1, 1},       {&VQGUI::chist, "chist", 1, 1},
              {&VQGUI::chhist, "chhist", 1, 1},       {&VQGUI::ctothist, "ctothist", 1, 1},
              {&VQGUI::exthist, "Exthist", 1, 1},     {&VQGUI::twtothist, "twtothist", 250, 250},
              {&VQGUI::bbtwtothist, "BBtwtothist", 250, 250}};
  for (const auto& c : twoD) {
    const kit::Hist2F& h = *((*gui).*c.hist);
    EXPECT_EQ(h.GetName(), c.name);
    EXPECT_EQ(h.GetNbinsX(), c.nx);
    EXPECT_EQ(h.GetNbinsY(), c.ny);
  }
  EXPECT_EQ(gui->GetExhist()->GetFullTitle(), " ; x [um]; y [um]");
  EXPECT_EQ(gui->twtothist->GetFullTitle(), "CSA Time Over Threshold; Time over Threshold [ns];  T_arrival;  ");
  EXPECT_EQ(gui->twtothist->GetMarker(), (kit::MarkerAttributes{2, 2, 0.4}));
  EXPECT_EQ(gui->bbtwtothist->GetMarker(), (kit::MarkerAttributes{4, 2, 0.4}));
  // The graph object exists from the start but has no points until a run fills it.
  EXPECT_EQ(gui->driftCutGraph->GetN(), 0);
  ASSERT_TRUE(gui->GetEllipse());
}

TEST_F(PlotPages, CutRowsStandBetweenTheCanvasesAndEndWithTheFieldButtons) {
  struct Page {
    QWidget* upper;
    QWidget* lower;
    QPushButton* ex;
    QPushButton* ey;
  };
  const Page pages[] = {{gui->driftCanvasView, gui->driftPCanvasView, gui->driftExButton, gui->driftEyButton},
                        {gui->weightCanvasView, gui->weightPCanvasView, gui->weightExButton, gui->weightEyButton}};
  for (const Page& p : pages) {
    // The cast is unchecked, so it relies on each page using a box layout and on the canvas view
    // being a direct child of the page widget.
    QBoxLayout* page = static_cast<QBoxLayout*>(p.upper->parentWidget()->layout());
    // Stops here on another count, because `itemAt` returns null for a missing index and the lines
    // below dereference it.
    ASSERT_EQ(page->count(), 3);
    EXPECT_EQ(page->itemAt(0)->widget(), p.upper);
    EXPECT_EQ(page->itemAt(2)->widget(), p.lower);
    QBoxLayout* row = static_cast<QBoxLayout*>(page->itemAt(1)->widget()->layout());
    // The row is checked from its end, so controls added at the front do not matter: with n = 8,
    // the Ex button is item 7, Ey item 6 and the label item 5.
    const int n = row->count();
    EXPECT_EQ(row->itemAt(n - 1)->widget(), p.ex);
    EXPECT_EQ(row->itemAt(n - 2)->widget(), p.ey);
    // Gives null if the widget is not a label, which the assertion catches before the text is
    // read.
    auto* field = qobject_cast<QLabel*>(row->itemAt(n - 3)->widget());
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "Field:");
  }
  // The cut entries hold any whole number.
  gui->driftCutEntry->SetNumber(-5);
  EXPECT_EQ(gui->driftCutEntry->GetNumber(), -5);
  // A fraction is dropped from the displayed text: 451.2 reads "451".
  gui->weightCutEntry->SetNumber(451.2);
  EXPECT_EQ(gui->weightCutEntry->text(), "451");
}

}  // namespace
