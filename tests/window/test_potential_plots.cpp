// The potential pages after "Set" and "Potentials": what each canvas and pad holds, the thinned
// maps, the cut-row slots and the field-component plots.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QTabWidget>
#include <algorithm>

#include "PotentialFixture.h"
#include "kit/Box.h"
#include "kit/Line.h"
#include "kit/Text.h"
#include "kit/view/CanvasView.h"
#include "solver/CutProfiles.h"

namespace {

using windowtest::FindLine;

// Presses the window's buttons and then reads back what was drawn: the items on each canvas and
// pad, the graphs' titles, ranges and colours, and the printed lines. A pad's contents are
// flattened to strings so that a whole drawing can be compared at once, and single items are then
// cast back to their type for their numbers. The profile pads exist only after "Potentials", so
// the tests of the cut-row buttons run that first. Redraws work on the state the run left in the
// window, and a loop over several buttons carries the cut from one case to the next.
template <class T>
std::shared_ptr<T> As(const kit::DrawItem& item) {
  // Null if the item holds another type. Callers dereference the result directly, so the item's
  // type should be checked first, usually with `Options`.
  return std::dynamic_pointer_cast<T>(item.object);
}

// Writes each item as class name, colon and draw option, in drawing order. A map drawn with COLZ
// becomes "Hist2F:COLZ", and an item without an option ends in the colon, as in "Box:". Comparing
// the list therefore catches missing, extra and reordered items.
std::vector<std::string> Options(const kit::Pad& pad) {
  std::vector<std::string> options;
  for (const kit::DrawItem& it : pad.Items()) options.push_back(std::string(it.object->ClassName()) + ":" + it.option);
  return options;
}

using Names = std::vector<std::string>;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class PotentialPlots : public windowtest::PotentialWindow {};

TEST_F(PotentialPlots, AFreshSetUpShowsTheFullMapsAndTheStripsOnly) {
  Press(gui->setButton);
  // One box for each of the three default strips. There is no cut line yet, because that comes
  // with the plots of a run.
  EXPECT_EQ(Options(*gui->driftCanvas), (Names{"Hist2F:COLZ", "Box:", "Box:", "Box:"}));
  EXPECT_EQ(Options(*gui->weightCanvas), (Names{"Hist2F:COLZ"}));
  // Neither count can be negative, so a sum of 0 means no pads and no items.
  EXPECT_EQ(gui->driftPCanvas->NumberOfPads() + gui->driftPCanvas->NumberOfItems(), 0);
  EXPECT_EQ(gui->weightPCanvas->NumberOfPads() + gui->weightPCanvas->NumberOfItems(), 0);
  // One bin per node, the electrodes already in place: the central strip (columns 398 to 625 of
  // the top row) at the bias, and at weighting potential 1.
  ASSERT_EQ(gui->dhist->GetNbinsX(), 1025);
  ASSERT_EQ(gui->dhist->GetNbinsY(), 2049);
  // Bins count from 1 and nodes from 0, hence the + 1: node column 500 lies inside the central
  // strip, and bin 2049 is the top row, node 2048.
  EXPECT_EQ(gui->dhist->GetBinContent(500 + 1, 2049), 200);
  EXPECT_EQ(gui->whist->GetBinContent(500 + 1, 2049), 1);
  // Column 300 lies outside the central strip, the only electrode at weighting potential 1.
  EXPECT_EQ(gui->whist->GetBinContent(300 + 1, 2049), 0);
  const auto box = As<kit::Box>(gui->driftCanvas->Items()[1])->Get();
  // The strips are drawn 1 um deep, from 199 up to the sensor face at 200.
  EXPECT_NEAR(box.y1, 199, 1e-9);
  EXPECT_EQ(box.fill.color, 1);
}

TEST_F(PotentialPlots, AfterARunTheMapsAreThinnedAndEveryPadHoldsItsCurves) {
  Press(gui->potentialsButton);
  // 1025 columns keep every column; 2049 rows every third away from the faces.
  ASSERT_EQ(gui->dhist->GetNbinsX(), 1024);
  ASSERT_EQ(gui->dhist->GetNbinsY(), 750);
  // Lists the grid row behind each row of the thinned map. Map row b is bin b + 1, so the samples
  // 0 and 749 test the first and last of the 750 rows.
  const std::vector<int> rows = MapRows(2049, gui->sensorGrid.GetBinSizey(), 200);
  for (int b : {0, 60, 400, 749})
    EXPECT_FLOAT_EQ(gui->dhist->GetBinContent(514, b + 1), gui->sensorGrid.Getdpot(rows[b], 513)) << b;

  EXPECT_EQ(Options(*gui->driftCanvas), (Names{"Hist2F:COLZ", "Line:", "Box:", "Box:", "Box:"}));
  EXPECT_EQ(Options(*gui->weightCanvas), (Names{"Hist2F:COLZ", "Line:"}));
  const kit::Line::Data cut = As<kit::Line>(gui->driftCanvas->Items()[1])->Get();
  // Equal x values make the line vertical, at the middle of the 903 um sensor: 451.5, rounded up
  // to 452.
  EXPECT_EQ(cut.x1, 452);
  EXPECT_EQ(cut.x2, 452);
  EXPECT_EQ(cut.y2, 200);
  EXPECT_EQ(cut.line.style, 2);

  // The pad lookups below need these counts, so a wrong one ends the test here.
  ASSERT_EQ(gui->driftPCanvas->NumberOfPads(), 4);
  ASSERT_EQ(gui->weightPCanvas->NumberOfPads(), 2);
  // Looks the pad up at each call instead of keeping a pointer to it.
  const auto pad = [&](int n) { return gui->driftPCanvas->GetPad(n); };
  EXPECT_EQ(Options(*pad(1)), (Names{"Graph:AL"}));
  EXPECT_EQ(Options(*pad(2)), (Names{"Graph:", "Graph:L", "Text:", "Text:", "Text:"}));
  EXPECT_EQ(Options(*pad(3)), (Names{"Graph:AL", "Line:", "Text:", "Text:"}));
  EXPECT_EQ(Options(*pad(4)), (Names{"Graph:", "Graph:L", "Text:", "Text:"}));
  EXPECT_EQ(Options(*gui->weightPCanvas->GetPad(1)), (Names{"Graph:AL"}));
  EXPECT_EQ(Options(*gui->weightPCanvas->GetPad(2)), (Names{"Graph:AL"}));
  // The pads hold the window's own graph objects, not copies, so these comparisons are of
  // identity.
  EXPECT_EQ(pad(1)->Items()[0].object, gui->driftCutGraph);
  EXPECT_EQ(pad(2)->Items()[0].object, gui->fieldGraph);
  EXPECT_EQ(pad(4)->Items()[0].object, gui->gainElectronsGraph);

  EXPECT_EQ(gui->driftCutGraph->GetTitle(), " Drift Potential V [V]");
  EXPECT_EQ(gui->driftCutGraph->GetLine(), (kit::LineAttributes{1, 1, 3}));
  EXPECT_EQ(gui->fieldGraph->GetTitle(), "E Amplitude |E| [kV/cm] - Dashed: breakdown field ");
  EXPECT_EQ(gui->breakdownGraph->GetLine().style, 2);
  EXPECT_EQ(gui->breakdownGraph->GetLine().color, 2);
  EXPECT_EQ(gui->gainHolesGraph->GetLine(), (kit::LineAttributes{1, 2, 2}));
  EXPECT_EQ(gui->dopingGraph->GetYAxisStyle().title, "Doping Density [N/cm^3]");
  EXPECT_EQ(gui->weightCutGraph->GetTitle(), "abs(VQ) along y @ the cut");
  EXPECT_EQ(gui->weightPCanvas->GetPad(1)->GetLeftMargin(), 0.15);
  EXPECT_EQ(gui->weightAcrossGraph->GetTitle(), "VQ along x @ 0.8 ymax");
  // The last range set wins: 0 to 1.2 of the largest value.
  EXPECT_EQ(gui->weightAcrossGraph->GetMinimumSet(), 0);
  EXPECT_GT(gui->weightAcrossGraph->GetMaximumSet(), 0);
  // The start-up peak doping (1.2) is not 0, so the field plot is logarithmic, species or not.
  EXPECT_TRUE(pad(2)->GetLogy());
  // A named copy keeps `begin()` and `end()` below on one and the same vector.
  const std::vector<double> field = gui->fieldGraph->GetY();
  // The lower limit is half the smallest field, but never more than 50: a smallest value of 30
  // gives 15, one of 250 gives 50.
  EXPECT_DOUBLE_EQ(gui->fieldGraph->GetMinimumSet(),
                   0.5 * std::min(100.0, *std::min_element(field.begin(), field.end())));
  EXPECT_DOUBLE_EQ(gui->fieldGraph->GetMaximumSet(), 2 * *std::max_element(field.begin(), field.end()));
  const std::string maxField = As<kit::Text>(pad(2)->Items()[2])->Get().text;
  // `rfind` with position 0 can match only at the start, so this is a prefix test that leaves the
  // printed value open.
  EXPECT_EQ(maxField.rfind(" Max E =  ", 0), 0u) << maxField;
  EXPECT_EQ(As<kit::Text>(pad(4)->Items()[2])->Get().text, " Gain_electron =  1");

  // With a peak doping of 0 the same pad goes back to a linear axis that starts at 0.
  gui->dopLevEntry->SetNumber(0);
  Press(gui->potentialsButton);
  EXPECT_FALSE(gui->driftPCanvas->GetPad(2)->GetLogy());
  EXPECT_EQ(gui->fieldGraph->GetMinimumSet(), 0);
}

// What a new user sees on the profile pads of a gain sensor at the window's own size: every tick
// label and axis title inside its pad and clear of each other, "n-type" above the zero line and
// "p-type" below it, apart however large the gain layer's doping.
TEST_F(PotentialPlots, OnAGainSensorTheProfilePadsReadCleanlyAtTheWindowsSize) {
  windowtest::MakeGainSensor(*gui);
  Press(gui->potentialsButton);
  ASSERT_TRUE(gui->gainon);
  for (int page : {0, 1}) {
    gui->plotTab->setCurrentIndex(page);
    // Showing a tab posts layout and resize events, and handling these may post more. Several
    // rounds let the view reach its final size before it is measured.
    for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();
    kit::CanvasView* view = page == 0 ? gui->driftPCanvasView : gui->weightPCanvasView;
    ASSERT_GT(view->width(), 300);
    // Drawn at the view's own size, so that the text boxes read next are those a user would see.
    view->RenderImage(view->width(), view->height());
    const std::vector<kit::CanvasView::AxisTextBoxes> texts = view->AxisTexts();
    // Two axes for each pad: four pads on the drift page give 8, two on the weighting page give 4.
    EXPECT_EQ(texts.size(), page == 0 ? 8u : 4u);
    for (const kit::CanvasView::AxisTextBoxes& t : texts) {
      SCOPED_TRACE("page " + std::to_string(page + 1) + ", pad " + t.pad + ", axis " + t.axis);
      // A null rectangle intersects nothing, so without this check a missing title would pass the
      // overlap test below.
      ASSERT_FALSE(t.title.isNull());
      EXPECT_TRUE(t.padRect.contains(t.title));
      for (const QRectF& label : t.labels) {
        EXPECT_TRUE(t.padRect.contains(label));
        EXPECT_FALSE(label.intersects(t.title));
      }
    }
  }
  const std::vector<kit::DrawItem> doping = gui->driftPCanvas->GetPad(3)->Items();
  ASSERT_EQ(doping.size(), 4u);
  const kit::TextData n = As<kit::Text>(doping[2])->Get(), p = As<kit::Text>(doping[3])->Get();
  // The order of the two texts is fixed first, since the position checks depend on which is which.
  ASSERT_EQ(n.text, " n-type ");
  ASSERT_EQ(p.text, " p-type ");
  // The height of the visible axis, which makes the distances below independent of the doping. For
  // a span of 200, "n-type" must stand above 2, "p-type" below -2, and the two less than 20 apart.
  const double span = gui->dopingGraph->GetMaximumSet() - gui->dopingGraph->GetMinimumSet();
  EXPECT_EQ(n.align % 10, 1) << "standing on its anchor";
  EXPECT_EQ(p.align % 10, 3) << "hanging from its anchor";
  EXPECT_GT(n.y, 0.01 * span);
  EXPECT_LT(p.y, -0.01 * span);
  EXPECT_LT(n.y - p.y, 0.1 * span) << "both near the line";
}

TEST_F(PotentialPlots, CutRowSlotsMoveBothCutsAndRedrawInTheirColour) {
  Press(gui->potentialsButton);
  const struct {
    const char* name;
    QPushButton* VQGUI::*button;
    const char* typedIntoWeighting;  // before the press, or null
    // 452 is the centre of the middle strip; 602 is about half a 300 um pitch further, midway to
    // the next strip.
    double cut;                      // both entries afterwards
    int color;
  } cases[] = {
      {"drift On Strips", &VQGUI::driftOnStripsButton, nullptr, 452, 2},
      {"weighting Between Strips", &VQGUI::weightBetweenStripsButton, nullptr, 602, 4},
      {"drift Draw after typing into the weighting entry", &VQGUI::driftDrawButton, "30", 602, 1},
      {"weighting Draw", &VQGUI::weightDrawButton, "300", 300, 1},
  };
  // The cases share one window and depend on their order. The third expects the 602 left by the
  // second, because the drift button takes the drift entry and overwrites the 30 typed into the
  // weighting entry; the fourth takes its 300 from the weighting entry.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.typedIntoWeighting) windowtest::Type(gui->weightCutEntry, c.typedIntoWeighting, false);
    // Cleared so that the lines searched below come from this press alone.
    console.Clear();
    Press((*gui).*c.button);
    EXPECT_EQ(gui->driftCutEntry->GetNumber(), c.cut);
    EXPECT_EQ(gui->weightCutEntry->GetNumber(), c.cut);
    EXPECT_EQ(gui->driftPlotPosition, c.cut);
    EXPECT_EQ(gui->driftCutGraph->GetLine().color, c.color);
    EXPECT_EQ(gui->fieldGraph->GetLine().color, c.color);
    EXPECT_EQ(gui->weightAcrossGraph->GetLine().color, c.color);
    EXPECT_EQ(As<kit::Line>(gui->weightCanvas->Items()[1])->Get().x1, c.cut);
    const std::vector<std::string> lines = console.Lines();
    const int plotting =
        FindLine(lines, "Plotting the field cutting in x  at " + std::to_string(static_cast<int>(c.cut)));
    EXPECT_GE(plotting, 0) << console.Text();
    // Searching for the closing line also proves the order: its index must be greater than that of
    // the plotting line.
    EXPECT_GT(FindLine(lines, "===== Finished DrawAllGraph ======"), plotting);
    // A solve would leave its progress texts here; a redraw leaves none.
    EXPECT_EQ(recorder->statuses.size(), 0u);
  }
}

TEST_F(PotentialPlots, BetweenStripsOnASingleStripStaysInsideTheGrid) {
  gui->stripNumbEntry->SetNumber(1);
  gui->strPitchEntry->SetNumber(300);
  gui->strWidthEntry->SetNumber(200);
  Press(gui->potentialsButton);
  // The columns are 0 to 512, so the position between strips, column 513, is just past the last
  // one.
  ASSERT_EQ(gui->sensorGrid.GetXMAX(), 513);
  console.Clear();
  Press(gui->driftBetweenStripsButton);
  // Column 513 wraps to 0 um, which the entries' limits hold at 2.
  EXPECT_EQ(gui->driftCutEntry->GetNumber(), 2);
  // The plot is cut at the limited value that the entry shows, not at the 0 um computed for the
  // button.
  EXPECT_GE(FindLine(console.Lines(), "Plotting the field cutting in x  at 2"), 0) << console.Text();
  EXPECT_GE(FindLine(console.Lines(), "Detector without internal gain."), 0);
}

TEST_F(PotentialPlots, RedrawsKeepTheGainStateOfEarlierCuts) {
  windowtest::MakeGainSensor(*gui);
  Press(gui->potentialsButton);
  ASSERT_TRUE(gui->gainon);
  // Kept for an exact comparison: a redraw must leave the limits untouched, not find similar ones
  // again.
  const float low = gui->ygainlow, high = gui->ygainhigh;
  // Between the strips there is no implant and no gain.
  Press(gui->driftBetweenStripsButton);
  // The gain state describes the sensor, not the current cut, so it stays on although this cut
  // meets no gain.
  EXPECT_TRUE(gui->gainon);
  EXPECT_EQ(gui->ygainlow, low);
  EXPECT_EQ(gui->ygainhigh, high);
  EXPECT_GE(FindLine(console.Lines(), "Detector with internal gain. Gain region extends from y = "), 0);
  EXPECT_NEAR(gui->gainElectronsGraph->GetY().back(), 1, 0.05);
}

TEST_F(PotentialPlots, FieldComponentButtonsReplaceTheFieldPlots) {
  Press(gui->potentialsButton);
  // A button on either page changes the plots of both, so each row lists the titles for the two
  // pages.
  const struct {
    QPushButton* VQGUI::*button;
    const char* drift;
    const char* weighting;
    const char* weightingYTitle;
  } cases[] = {
      {&VQGUI::driftExButton, "Drift Field Ex [kV/cm] ", "Weighting Field Ex [10^3/m] ", ""},
      {&VQGUI::weightEyButton, "Drift Field Ey [kV/cm] ", "Weighting Field Ey", "[10^3/m]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drift);
    console.Clear();
    Press((*gui).*c.button);
    const auto driftPad = gui->driftPCanvas->GetPad(2);
    // The single component graph takes the place of the field curve, the breakdown curve and the
    // three texts.
    EXPECT_EQ(Options(*driftPad), (Names{"Graph:AL"}));
    // A component can be negative, which a logarithmic axis cannot show, so the scale of the
    // amplitude plot must not remain.
    EXPECT_FALSE(driftPad->GetLogy());
    EXPECT_EQ(gui->driftComponentGraph->GetTitle(), c.drift);
    // One point for each grid row; the curve is not thinned like the maps.
    EXPECT_EQ(gui->driftComponentGraph->GetN(), gui->sensorGrid.GetYMAX());
    EXPECT_EQ(Options(*gui->weightPCanvas->GetPad(2)), (Names{"Graph:AL"}));
    EXPECT_EQ(gui->weightComponentGraph->GetTitle(), c.weighting);
    EXPECT_EQ(gui->weightComponentGraph->GetYAxisStyle().title, c.weightingYTitle);
    EXPECT_EQ(gui->weightComponentGraph->GetXAxisStyle().labelSize, 0.05);
    // Along the centre of a strip the drift field points one way only.
    EXPECT_EQ(console.Text().find("positive and negative"), std::string::npos);
  }

  // A field that turns over along the cut.
  auto turned = std::make_shared<FieldGrid>(*gui->driftFieldGrid);
  // The changed node must lie on the plotted cut, so its column comes from the entry's position.
  // Only the y component at row 10 is given the opposite sign.
  const int ix = CutColumn(gui->sensorGrid, gui->driftCutEntry->GetNumber());
  (*turned)(10, ix).SetField(0, 1e5);
  // The change is made on a copy, which then replaces the window's grid as a whole.
  gui->driftFieldGrid = turned;
  // Both pages' Ey buttons redraw the drift field, so both must print the warning.
  for (QPushButton* b : {gui->driftEyButton, gui->weightEyButton}) {
    console.Clear();
    Press(b);
    EXPECT_GE(FindLine(console.Lines(), " Drift Field positive and negative!! Decrease Current or Increase Bias"), 0);
  }
  console.Clear();
  // The changed node has an x component of 0, so the Ex plot gives no reason for the warning.
  Press(gui->driftExButton);
  EXPECT_EQ(console.Text().find("positive and negative"), std::string::npos);
}

TEST_F(PotentialPlots, EquipotentialOptionOverlaysTheFieldContours) {
  // Set before the run, whose drawing step adds the overlay.
  gui->equipotentialCheck->setChecked(true);
  Press(gui->potentialsButton);
  // The contours come after the cut line and before the strips, which therefore stay on top.
  EXPECT_EQ(Options(*gui->driftCanvas), (Names{"Hist2F:COLZ", "Line:", "Hist2F:SAMESCONT2", "Box:", "Box:", "Box:"}));
  EXPECT_FALSE(gui->dfhist->GetStats());
  // The histogram takes x first and counts from 1, the grid takes the row first and counts from 0:
  // bin (514, 1001) is node (1000, 513). Dividing by 1e5 turns V/m into kV/cm, so 2e7 becomes 200.
  EXPECT_FLOAT_EQ(gui->dfhist->GetBinContent(514, 1001), (*gui->driftFieldGrid)(1000, 513).Getabs() / 1e5);
}

}  // namespace
