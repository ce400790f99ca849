// The plot side of the window: five pages of canvases, the cut rows of the two potential pages,
// the information panel of the currents page, and the plot objects that live with the window.

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "kit/view/CanvasView.h"
#include "window/Look.h"
#include "window/NumberEntry.h"
#include "window/VQGUI.h"

namespace {

// Installs a vertical layout on the page, which look::LayoutOf needs when the canvases and rows
// are added.
QWidget* NewPage(QTabWidget* tab, const QString& title) {
  auto* page = new QWidget(tab);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(1);
  tab->addTab(page, title);
  return page;
}

}  // namespace

// Stores the new canvas in the member passed by reference and builds a view on it. The name also
// becomes the view's Qt object name, so it should be unique within the window if widgets are
// looked up by name.
kit::CanvasView* VQGUI::MakeCanvasView(std::shared_ptr<kit::Canvas>& canvas, const char* name, int w, int h,
                                       QWidget* parent) {
  canvas = kit::Canvas::Create(name, name, w, h);
  auto* view = new kit::CanvasView(canvas, parent);
  view->setObjectName(QString::fromLatin1(name));
  return view;
}

// The order of the NewPage calls fixes the tab order, and the order of addWidget calls fixes each
// page from top to bottom. This has to run before SetCanvasMargins, which dereferences the
// canvases made here.
void VQGUI::BuildPlotPages() {
  plotTab = new QTabWidget(this);

  // "Drift Potential": the map, the cut row, the four cut plots.
  QWidget* drift = NewPage(plotTab, "Drift Potential");
  driftCanvasView = MakeCanvasView(driftCanvas, "DriftCanvas", 600, 140, drift);
  // The numbers are stretch factors. The cut row has none, so spare height is shared 140 to 400
  // between map and cut plots, about 26 % for the map.
  look::LayoutOf(drift)->addWidget(driftCanvasView, 140);
  look::LayoutOf(drift)->addWidget(BuildCutRow(drift, true));
  driftPCanvasView = MakeCanvasView(driftPCanvas, "DriftPCanvas", 600, 380, drift);
  look::LayoutOf(drift)->addWidget(driftPCanvasView, 400);

  QWidget* weight = NewPage(plotTab, "Weighting Potential");
  weightCanvasView = MakeCanvasView(weightCanvas, "weightCanvas", 600, 220, weight);
  // Here the shares are 220 to 400, so the weighting map gets about 35 % of the spare height.
  look::LayoutOf(weight)->addWidget(weightCanvasView, 220);
  look::LayoutOf(weight)->addWidget(BuildCutRow(weight, false));
  weightPCanvasView = MakeCanvasView(weightPCanvas, "weightPCanvas", 600, 300, weight);
  look::LayoutOf(weight)->addWidget(weightPCanvasView, 400);

  QWidget* currents = NewPage(plotTab, "Currents and Oscilloscope");
  currentsCanvasView = MakeCanvasView(currentsCanvas, "CurrentsCanvas", 600, 520, currents);
  // With the only stretch on the page, the canvas takes the spare height and the information panel
  // keeps its own.
  look::LayoutOf(currents)->addWidget(currentsCanvasView, 1);
  look::LayoutOf(currents)->addWidget(BuildInfoPanel(currents));

  QWidget* electronicsI = NewPage(plotTab, "Electronics I");
  oscilloscopeCanvasView = MakeCanvasView(oscilloscopeCanvas, "OscilloscopeCanvas", 600, 520, electronicsI);
  look::LayoutOf(electronicsI)->addWidget(oscilloscopeCanvasView);

  QWidget* electronicsII = NewPage(plotTab, "Electronics II");
  electronicsIICanvasView = MakeCanvasView(electronicsIICanvas, "ElectronicsIICanvas", 600, 520, electronicsII);
  look::LayoutOf(electronicsII)->addWidget(electronicsIICanvasView);

  plotTab->setCurrentIndex(0);
}

// One builder serves both potential pages. The flag picks the captions of the field buttons, the
// slot behind "Draw" and the set of members that receive the widgets; the other four buttons use
// the same slots on both pages.
QWidget* VQGUI::BuildCutRow(QWidget* page, bool drift) {
  QWidget* row = look::Frame(true, page);
  auto* onStrips = new QPushButton("On Strips", row);
  auto* betweenStrips = new QPushButton("Between Strips", row);
  // An integer entry, so a cut lies at a whole number: 12.5 put in by code is held and shown as
  // 13.
  auto* cut = new NumberEntry(row, 0, 8, NumberEntry::kInteger, NumberEntry::kAnyNumber);
  auto* draw = new QPushButton("Draw", row);
  auto* ex = new QPushButton(drift ? "Ex" : "|Ex|", row);
  auto* ey = new QPushButton(drift ? "Ey" : "|Ey|", row);
  look::SetTextColor(onStrips, 0xff0000);
  look::SetTextColor(betweenStrips, 0x0000ff);

  connect(onStrips, &QPushButton::clicked, this, &VQGUI::SetCutOnStrips);
  connect(betweenStrips, &QPushButton::clicked, this, &VQGUI::SetCutBetweenStrips);
  // The conditional can choose between the slots because both member pointers have the same type.
  connect(draw, &QPushButton::clicked, this, drift ? &VQGUI::DrawAll : &VQGUI::DrawAllw);
  connect(ex, &QPushButton::clicked, this, &VQGUI::DrawFieldsAbsX);
  connect(ey, &QPushButton::clicked, this, &VQGUI::DrawFieldsAbsY);
  // There is no plot to cut when the row is built, so the buttons start disabled; the cut entry
  // can be used at once.
  for (QPushButton* b : {onStrips, betweenStrips, draw, ex, ey}) SetButtonEnabled(b, false);

  QLabel* field = look::Label("Field:", row);
  // The right-hand list is packed from the edge inwards, so the row reads "Field:", then the Ey
  // button, then the Ex button.
  look::PackRow(look::LayoutOf(row), {look::Label("Plotting at:", row), onStrips, betweenStrips, cut, draw}, {ex, ey, field});
  QBoxLayout* layout = look::LayoutOf(row);
  // The five left widgets take indices 0 to 4 and the stretch 5, which puts the field label at 6.
  // The gap goes in at 6 and so stands between the stretch and the label.
  layout->insertSpacing(layout->indexOf(field), 30);

  // The members let other methods reach the widgets: DrawAll reads driftCutEntry, for example, and
  // DrawAllw reads weightCutEntry.
  if (drift) {
    driftOnStripsButton = onStrips;
    driftBetweenStripsButton = betweenStrips;
    driftCutEntry = cut;
    driftDrawButton = draw;
    driftExButton = ex;
    driftEyButton = ey;
  } else {
    weightOnStripsButton = onStrips;
    weightBetweenStripsButton = betweenStrips;
    weightCutEntry = cut;
    weightDrawButton = draw;
    weightExButton = ex;
    weightEyButton = ey;
  }
  return row;
}

// Builds the panel from top to bottom and fills chargeValueLabels, lorentzAngleLabels and
// lifetimeLabels, through which the numbers can be changed later. Each value starts as "0".
QWidget* VQGUI::BuildInfoPanel(QWidget* page) {
  currentsInfoPanel = look::Frame(false, page);
  QBoxLayout* panel = look::LayoutOf(currentsInfoPanel);

  // Colour key of the current curves.
  QWidget* legend = look::Frame(true, currentsInfoPanel);
  const std::pair<const char*, std::uint32_t> keys[] = {
      {"Electrons", 0xff0000}, {"Gain El.", 0xff00ff}, {"Holes", 0x0066ff}, {"Gain Holes", 0x00ffff}, {"Total", 0x00ff00}};
  for (const auto& [text, rgb] : keys) {
    QLabel* key = look::Label(text, legend);
    key->setAlignment(Qt::AlignCenter);
    look::SetBackground(key, rgb);
    // Equal stretch factors share the spare width evenly among the keys.
    look::LayoutOf(legend)->addWidget(key, 1);
  }
  panel->addWidget(legend);

  QLabel* scope = look::Label("- Oscilloscope [mV]", currentsInfoPanel);
  scope->setAlignment(Qt::AlignCenter);
  look::SetBackground(scope, 0xffffff);
  panel->addWidget(scope);

  // Makes a white value field that starts at "0". The expanding policy lets it take spare width,
  // which the captions beside it do not ask for.
  auto value = [](QWidget* parent) {
    QLabel* v = look::Label("0", parent);
    look::SetBackground(v, 0xffffff);
    v->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return v;
  };

  QGroupBox* charges = look::Group("Charge Collection", true, currentsInfoPanel);
  // Made without a parent because the group already has a box layout; addLayout below nests the
  // grid in it and takes ownership.
  auto* grid = new QGridLayout();
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(2);
  grid->setVerticalSpacing(1);
  look::LayoutOf(charges)->addLayout(grid);
  const char* captions[3][3] = {
      {"e- charges (e): ", " h+ charges (e): ", " e- + h+ charges (e): "},
      {"Gain e- charges (e): ", " Gain h+ charges (e): ", " Gain e- + h+ charges (e): "},
      {"Total e- charges (e): ", " Total h+ charges (e): ", " Total Charges (e): "}};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Captions stand in even grid columns and values in odd ones: col 2 uses columns 4 and 5.
      grid->addWidget(look::Label(captions[row][col], charges), row, 2 * col);
      QLabel* v = value(charges);
      // The labels are stored row by row: row 1, col 2, the sum of the gain charges, is index 5.
      // Code that fills the values must keep to this order.
      chargeValueLabels[3 * row + col] = v;
      grid->addWidget(v, row, 2 * col + 1);
      grid->setColumnStretch(2 * col + 1, 1);
    }
  }
  // The first value is made wider than its text from the start.
  chargeValueLabels[0]->setMinimumWidth(chargeValueLabels[0]->sizeHint().width() + 220);
  panel->addWidget(charges);

  // Builds a titled row of two captioned values and stores the labels in the caller's array,
  // electrons at index 0 and holes at index 1.
  auto pairGroup = [&](const char* title, const char* e, const char* h, std::array<QLabel*, 2>& values) {
    QGroupBox* group = look::Group(title, true, currentsInfoPanel);
    look::LayoutOf(group)->addWidget(look::Label(e, group));
    values[0] = value(group);
    look::LayoutOf(group)->addWidget(values[0], 1);
    look::LayoutOf(group)->addWidget(look::Label(h, group));
    values[1] = value(group);
    look::LayoutOf(group)->addWidget(values[1], 1);
    panel->addWidget(group);
  };
  pairGroup("Lorentz Drift", "e- Lorentz Angle [D]: ", "h+ Lorentz Angle [D]: ", lorentzAngleLabels);
  pairGroup("Carriers lifetime", "e- lifetime [ns]: ", "h+ lifetime [ns]: ", lifetimeLabels);
  return currentsInfoPanel;
}

// Needs the canvases from BuildPlotPages. The cut canvases are also divided here, so that their
// numbered pads exist.
void VQGUI::SetCanvasMargins() {
  auto margins = [](kit::Pad& pad, double side) { pad.SetMargin(side, side, 0.15, 0.1); };
  margins(*driftCanvas, 0.15);
  driftPCanvas->Divide(2, 2, 0.004, 0.004);
  margins(*driftPCanvas, 0.15);
  // Selects the pad that GetCurrentPad() returns further down, so no other cd() on this canvas may
  // come between.
  driftPCanvas->cd(1);
  margins(*weightCanvas, 0.15);
  weightPCanvas->Divide(2, 1, 0.002, 0.002);
  margins(*weightPCanvas, 0.15);
  margins(*currentsCanvas, 0.15);
  margins(*oscilloscopeCanvas, 0.2);
  margins(*electronicsIICanvas, 0.2);
  // The two upper cut plots of the drift page leave room for their colour scales.
  driftPCanvas->GetCurrentPad()->SetRightMargin(0.2);
  driftPCanvas->cd(2)->SetRightMargin(0.2);
}

// Creates the objects with placeholder contents, so the pointers are valid before anything has
// been computed.
void VQGUI::CreatePlotObjects() {
  ellipse = std::make_shared<kit::Ellipse>();
  const char* mapTitle = " ; x [um]; y [um]";
  // A single bin from 0 to 1 on each axis; FillHist gives this map and whist their real bins, and
  // DrawFieldHist does so for dfhist.
  dhist = std::make_shared<kit::Hist2F>("dhist", mapTitle, 1, 0, 1, 1, 0, 1);
  whist = std::make_shared<kit::Hist2F>("whist", mapTitle, 1, 0, 1, 1, 0, 1);
  dfhist = std::make_shared<kit::Hist2F>("dfhist", " ", 1, 0, 1, 1, 0, 1);
  chist = std::make_shared<kit::Hist2F>("chist", mapTitle, 1, 0, 1, 1, 0, 1);
  chhist = std::make_shared<kit::Hist2F>("chhist", mapTitle, 1, 0, 1, 1, 0, 1);
  ctothist = std::make_shared<kit::Hist2F>("ctothist", mapTitle, 1, 0, 1, 1, 0, 1);
  exthist = std::make_shared<kit::Hist2F>("Exthist", mapTitle, 1, 0, 1, 1, 0, 1);
  // 250 bins over 0.5 ns make 2 ps a bin, the same as for bbjhist.
  jhist = std::make_shared<kit::Hist1F>("jhist", "CSA Jitter; Time [ns]; ", 250, 0, 0.5);
  enhist = std::make_shared<kit::Hist1F>("Enhist", "Entries; # of e-h pairs;", 100, 0, 1000);
  bbjhist = std::make_shared<kit::Hist1F>("BBjhist", "BB Jitter; Time [ns]; ", 250, 0, 0.5);
  // 800 bins over 8 ns and, for bbtvthhist, 600 over 6 ns both give 10 ps a bin, so the heights of
  // the two can be compared. Changing one range calls for changing its bin count too.
  tvthhist = std::make_shared<kit::Hist1F>("tvthhist", " CSA Time Resolution; Time [ns]; Entries  ", 800, 0, 8);
  bbtvthhist = std::make_shared<kit::Hist1F>("BBtvthhist", " BB Time Resolution; Time [ns]; Entries ", 600, 0, 6);
  // The bins are 0.08 ns wide along x and 0.02 ns along y; the BB histogram below has finer ones,
  // 0.04 ns and 0.012 ns.
  twtothist = std::make_shared<kit::Hist2F>(
      "twtothist", "CSA Time Over Threshold; Time over Threshold [ns];  T_arrival;  ", 250, 0, 20, 250, 0, 5);
  bbtwtothist = std::make_shared<kit::Hist2F>(
      "BBtwtothist", "BB Time Over Threshold; Time over Threshold [ns]; T_arrival;  ", 250, 0, 10, 250, 0, 3);
  measEnhist = std::make_shared<kit::Hist1F>("MeasEnhist", "Entries; Measured <#> of e-h pairs per micron;", 100, 0, 5000);
  // The two histograms share marker style and size and differ in colour alone, 2 here and 4 for
  // BB.
  twtothist->SetMarkerColor(2);
  twtothist->SetMarkerStyle(2);
  twtothist->SetMarkerSize(0.4);
  bbtwtothist->SetMarkerColor(4);
  bbtwtothist->SetMarkerStyle(2);
  bbtwtothist->SetMarkerSize(0.4);
  // Empty graphs. DrawCutGraph and DrawDopDensGraph put new objects in these pointers instead of
  // refilling the old ones, so a copy of the pointer taken earlier keeps the earlier curve.
  driftCutGraph = std::make_shared<kit::Graph>();
  weightCutGraph = std::make_shared<kit::Graph>();
  dopingGraph = std::make_shared<kit::Graph>();
}
