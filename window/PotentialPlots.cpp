// The potential pages: the drift and weighting potential maps with the strips and the cut lines,
// the profiles along the cut, the field and gain analysis, and the slots of the two cut rows.

#include <QPushButton>
#include <memory>

#include "kit/Box.h"
#include "kit/Line.h"
#include "kit/Style.h"
#include "kit/Text.h"
#include "settings/Console.h"
#include "solver/CutAnalysis.h"
#include "solver/CutProfiles.h"
#include "solver/GainLayer.h"
#include "solver/ImpactIonisation.h"
#include "window/NumberEntry.h"
#include "window/VQGUI.h"

namespace {
constexpr int kDashed = 2;
constexpr int kRedColor = 2;

std::shared_ptr<kit::Graph> Curve(const Profile& p) { return std::make_shared<kit::Graph>(p.x, p.y); }

std::shared_ptr<kit::Graph> Curve(const std::vector<double>& x, const std::vector<double>& y) {
  return std::make_shared<kit::Graph>(x, y);
}

constexpr int kAboveAnchor = 11;  // left, baseline at the anchor
constexpr int kBelowAnchor = 13;  // left, top at the anchor

// The anchor is in the units of the plot's axes: callers pass a depth in micrometres and a field,
// gain or doping value.
void Label(kit::Pad& pad, double x, double y, const std::string& text, int align = kAboveAnchor) {
  auto label = std::make_shared<kit::Text>(x, y, text);
  label->SetTextAlign(align);
  pad.Draw(label);
}

std::shared_ptr<kit::Line> DashedLine(double x1, double y1, double x2, double y2) {
  auto line = std::make_shared<kit::Line>(x1, y1, x2, y2);
  line->SetLineStyle(kDashed);
  return line;
}
}  // namespace

// cd(n) also makes the pad current. Pad 1 holds the potential, 2 the field or one of its
// components, 3 the doping and 4 the gain. The canvas must be divided first.
std::shared_ptr<kit::Pad> VQGUI::DriftCutPad(int n) { return driftPCanvas->cd(n); }
// Pad 1 holds the weighting field along the cut, pad 2 the one across the strips or a single
// component.
std::shared_ptr<kit::Pad> VQGUI::WeightCutPad(int n) { return weightPCanvas->cd(n); }

// Writes to the global style, so the settings are not confined to the two potential pages.
void VQGUI::SetStyle() {
  kit::Style& s = kit::Style::Global();
  s.SetStatColor(0);
  s.SetStatFont(42);
  s.SetStatFontSize(0.1);
  s.SetStatTextColor(1);
  s.SetStatFormat("6.4g");
  s.SetStatBorderSize(1);
  s.SetStatH(0.1);
  s.SetStatW(0.2);
  s.SetStatX(0.9);
  s.SetStatY(0.9);
  s.SetLabelSize(0.06, "XY");
  s.SetLabelOffset(0.01, "XY");
  s.SetTitleSize(0.05, "XY");
  s.SetTitleOffset(1, "XY");
  s.SetTitleX(0.5);
  s.SetTitleY(0.995);
  s.SetTitleW(1);
  s.SetTitleH(0.1);
  s.SetTitleTextColor(1);
  s.SetPadLeftMargin(0.1);
  s.SetPadRightMargin(0.1);
}

// Copies the potentials of the sensor grid into the two map histograms, at the node columns and
// rows that MapColumns and MapRows pick. It clears both canvases and draws nothing; DrawAllGraph
// puts the maps on screen, so this has to run first whenever the potentials change.
void VQGUI::FillHist() {
  const std::vector<int> columns = MapColumns(sensorGrid.GetXMAX());
  const std::vector<int> rows = MapRows(sensorGrid.GetYMAX(), sensorGrid.GetBinSizey(), GetYMax());
  std::vector<double> xedges, yedges;
  for (int i : columns) xedges.push_back(i * sensorGrid.GetBinSizex());
  for (int j : rows) yedges.push_back(j * sensorGrid.GetBinSizey());

  driftCanvas->Clear();
  weightCanvas->Clear();
  // The nodes serve as bin edges, so there is one bin fewer than nodes: five columns give four
  // bins, and the last node only closes the map.
  const int nx = static_cast<int>(columns.size()) - 1;
  const int ny = static_cast<int>(rows.size()) - 1;
  for (bool drift : {true, false}) {
    kit::Hist2F& h = drift ? *dhist : *whist;
    h.Reset();
    // If the edges are refused, this map stays empty and the other one is still tried.
    if (!h.SetBins(xedges, yedges)) continue;
    h.SetStats(false);
    auto e = h.Edit();
    float* d = e.Data();
    // Each bin shows the node at its lower-left edge.
    for (int b = 0; b < ny; ++b) {
      // Histogram bins count from 1 and the node lists from 0, hence the + 1. The row is then
      // filled through a plain pointer, without an index computation for each bin.
      float* row = d + e.Index(1, b + 1);
      for (int a = 0; a < nx; ++a)
        row[a] = static_cast<float>(drift ? sensorGrid.Getdpot(rows[b], columns[a])
                                          : sensorGrid.Getwpot(rows[b], columns[a]));
    }
  }
}

// The boxes go on the drift map alone. A count of 2 or 50 is passed on as 3, and anything below 2
// as 1.
void VQGUI::DrawStrips() {
  // Only one strip or more than one matters to the boxes; the entry may hold any count.
  for (const StripBox& b : StripBoxes(sensorGrid, GetYMax(), GetNStrips() >= 2 ? 3 : 1)) {
    auto box = std::make_shared<kit::Box>(b.x1, b.y1, b.x2, b.y2);
    box->SetFillColor(1);
    driftCanvas->Draw(box);
  }
}

// Redraws both maps and, unless the colour is -1, the cut lines and all cut plots. The colour is
// that of the curves: the slots below pass 2, 4 or 1. The maps show what FillHist last stored,
// while the cut plots are computed afresh from the grids.
void VQGUI::DrawAllGraph(int color) {
  SetStyle();
  driftCanvas->Clear();
  weightCanvas->Clear();
  Potentials::DriftPal();
  dhist->SetStats(false);
  whist->SetStats(false);
  driftCanvas->Draw(dhist, "COLZ");
  Potentials::DriftPal();
  weightCanvas->Draw(whist, "COLZ");

  // Maps only. The cut canvases are left empty and undivided, so their numbered pads are not there
  // again until a full redraw divides them.
  if (color == -1) {
    DrawStrips();
    driftCanvas->Update();
    weightCanvas->Update();
    weightPCanvas->Clear();
    driftPCanvas->Clear();
    weightPCanvas->Update();
    driftPCanvas->Update();
    return;
  }

  const double thickness = GetYMax();
  // The cut positions come from the entries, so a slot that moves the cut must set these before it
  // calls this method.
  driftPlotPosition = driftCutEntry->GetNumber();
  weightPlotPosition = weightCutEntry->GetNumber();
  driftCanvas->Draw(DashedLine(driftPlotPosition, 0, driftPlotPosition, thickness));
  // The field contours go over the drift map, so this has to follow the drawing of dhist.
  if (GetPlotFieldHist()) DrawFieldHist();
  Potentials::DriftPal();
  weightCanvas->Draw(whist, "COLZ");
  weightCanvas->Draw(DashedLine(weightPlotPosition, 0, weightPlotPosition, thickness));
  // Drawn after the map, the contours and the cut line, so the strips lie on top of them.
  DrawStrips();
  driftCanvas->Update();
  weightCanvas->Update();

  weightPCanvas->Clear();
  driftPCanvas->Clear();
  // The canvases are divided again after Clear() because the three methods below ask for their
  // pads by number.
  weightPCanvas->Divide(2, 1, 0.002, 0.002);
  driftPCanvas->Divide(2, 2, 0.004, 0.004);
  DrawCutGraph(color);
  DrawDopDensGraph(color);
  DrawFieldsAbs(color);
  driftPCanvas->Update();
  weightPCanvas->Update();
  vq::Line() << "===== Finished DrawAllGraph ======";
}

void VQGUI::DrawCutGraph(int color) {
  const double position = driftCutEntry->GetNumber();
  const int ix = CutColumn(sensorGrid, position);
  vq::Line() << " ";
  vq::Line() << "Plotting the field cutting in x  at " << position;

  const Profile v = DriftPotentialProfile(sensorGrid, ix);
  driftCutGraph = Curve(v);
  driftCutGraph->SetTitle(" Drift Potential V [V]");
  driftCutGraph->SetXTitle("y [um]");
  driftCutGraph->SetYTitle("Potential [V]");
  driftCutGraph->SetNdivisions(5, 'X');
  // Leaves 30 % beyond the extremes: a profile from -200 to 10 gets an axis from -260 to 13.
  driftCutGraph->SetMinimum(1.3 * v.lo);
  driftCutGraph->SetMaximum(1.3 * v.hi);
  driftCutGraph->SetLineWidth(3);
  driftCutGraph->SetLineColor(color);
  DriftCutPad(1)->Draw(driftCutGraph, "AL");

  // The potential curve needs only the sensor grid and is already drawn; what follows also reads
  // the weighting field grid, which must match it in size.
  if (!FieldsFitGrid()) return;
  // The weighting page shows the drift page's cut as well.
  const Profile w = WeightingFieldProfile(sensorGrid, *weightingFieldGrid, ix);
  weightCutGraph = Curve(w);
  weightCutGraph->SetTitle("abs(VQ) along y @ the cut");
  weightCutGraph->SetXTitle("y [um]");
  weightCutGraph->SetYTitle("[10^3/m]");
  weightCutGraph->SetTitleOffset(1.5, 'Y');
  weightCutGraph->SetNdivisions(5, 'X');
  weightCutGraph->SetMinimum(0);
  weightCutGraph->SetMaximum(1.3 * w.hi);
  weightCutGraph->SetLineWidth(3);
  weightCutGraph->SetLineColor(color);
  const std::shared_ptr<kit::Pad> pad = WeightCutPad(1);
  // The margins are set at each draw because DrawAllGraph makes the pads anew.
  pad->SetLeftMargin(0.15);
  pad->SetRightMargin(0.15);
  pad->Draw(weightCutGraph, "AL");
}

void VQGUI::DrawDopDensGraph(int color) {
  const int ix = CutColumn(sensorGrid, driftCutEntry->GetNumber());
  const double thickness = GetYMax();
  const DopingProfile d = EffectiveDopingProfile(sensorGrid, ix, thickness);
  dopingGraph = Curve(d);
  dopingGraph->SetTitle(" Eff. Doping e(N_{D}f_{D}-N_{A}f_{A})+rho_{Bias}  [n/cm^{3}*10^{12}]");
  dopingGraph->SetXTitle("y [um]");
  dopingGraph->SetYTitle("Doping Density [N/cm^3]");
  dopingGraph->SetNdivisions(5, 'X');
  // The range is symmetric, which puts the zero line at mid-height and leaves room for both
  // labels: absMax 5 gives -6.5 to 6.5.
  dopingGraph->SetMinimum(-1.3 * d.absMax);
  dopingGraph->SetMaximum(1.3 * d.absMax);
  // A row index as the upper limit of an axis in micrometres: held to the data, it shows the whole
  // profile on the usual sub-micrometre rows.
  dopingGraph->SetAxisRange(2, d.lastDopedRow - 1, 'X');
  dopingGraph->SetLineWidth(3);
  dopingGraph->SetLineColor(color);
  const std::shared_ptr<kit::Pad> pad = DriftCutPad(3);
  pad->Draw(dopingGraph, "AL");
  pad->Draw(DashedLine(0, 0, thickness, 0));
  // Either side of the zero line, a little off it whatever the scale: a fixed one unit of
  // 10^12 cm^-3 is no distance beside a gain layer and lies outside the frame of a low-doped bulk.
  const double offLine = 0.02 * 2.6 * d.absMax;
  // The axis spans 2.6 absMax, so the offset is 2 % of its height: for absMax 5 the labels are
  // anchored at 0.26 and -0.26.
  Label(*pad, 10, offLine, " n-type ", kAboveAnchor);
  Label(*pad, 10, -offLine, " p-type ", kBelowAnchor);
}

// Draws the field strength as contours over whatever the drift canvas already shows. It returns
// without drawing when the field grids do not match the sensor grid.
void VQGUI::DrawFieldHist() {
  if (!FieldsFitGrid()) return;
  const int xmax = sensorGrid.GetXMAX();
  const int ymax = sensorGrid.GetYMAX();
  dfhist->Reset();
  if (dfhist->GetNbinsX() != xmax || dfhist->GetNbinsY() != ymax)
    dfhist->SetBins(xmax, 0, xmax * sensorGrid.GetBinSizex(), ymax, 0, ymax * sensorGrid.GetBinSizey());
  {
    // The inner block ends the life of the edit handle before the histogram is drawn.
    auto e = dfhist->Edit();
    float* d = e.Data();
    for (int j = 0; j < ymax; ++j) {
      const Field* f = driftFieldGrid->Row(j);
      float* row = d + e.Index(1, j + 1);
      // 1e5 is the factor between V/m and kV/cm: a stored 3e7 becomes 300.
      for (int i = 0; i < xmax; ++i) row[i] = static_cast<float>(f[i].Getabs() / 1e5);
    }
  }
  dfhist->SetStats(false);
  Potentials::DriftPal();
  driftCanvas->Draw(dfhist, "SAMESCONT2");
  driftCanvas->Update();
}

// Analyses the cut once and draws from that result the field and the gain on the drift page; the
// weighting profile across the strips is computed separately. The cut canvases are not updated
// here, which DrawAllGraph does after the call.
void VQGUI::DrawFieldsAbs(int color) {
  driftPlotPosition = driftCutEntry->GetNumber();
  if (!FieldsFitGrid()) return;
  const int ix = CutColumn(sensorGrid, driftPlotPosition);
  const CutAnalysis a = AnalyseCut(sensorGrid, *driftFieldGrid, ix, gainKind, GainParamsFrom(*this),
                                   Getygainlayerlow(*this, sensorGrid), GainRegion{gainon, ygainlow, ygainhigh});
  // The gain region is passed in and its new state stored, so it carries over from one draw to the
  // next.
  gainon = a.region.gainon;
  ygainlow = a.region.ygainlow;
  ygainhigh = a.region.ygainhigh;
  PrintCutAnalysis(a, GetBatchOn());
  const CutLabels labels = LabelsOf(a);

  fieldGraph = Curve(a.y, a.field);
  fieldGraph->SetTitle("E Amplitude |E| [kV/cm] - Dashed: breakdown field ");
  fieldGraph->SetXTitle("y [um]");
  fieldGraph->SetYTitle("|E| [kV/cm]");
  fieldGraph->SetNdivisions(5, 'X');
  fieldGraph->SetMinimum(0);
  fieldGraph->SetMaximum(1.3 * a.emax);
  fieldGraph->SetLineWidth(3);
  fieldGraph->SetLineColor(color);
  breakdownGraph = Curve(a.y, a.breakdown);
  breakdownGraph->SetLineStyle(kDashed);
  breakdownGraph->SetLineColor(kRedColor);
  const std::shared_ptr<kit::Pad> fieldPad = DriftCutPad(2);
  // With a gain layer the field axis is logarithmic and cannot start at 0, so both limits are
  // replaced: emin 20 and emax 400 give 10 to 800 instead of 0 to 520.
  if (GetDopinggainlayerValue() != 0) {
    fieldPad->SetLogy(1);
    fieldGraph->SetMinimum(0.5 * a.emin);
    fieldGraph->SetMaximum(2 * a.emax);
  }
  // The field graph sets up the frame and the breakdown curve is added as a bare line, so the
  // order matters.
  fieldPad->Draw(fieldGraph, "");
  fieldPad->Draw(breakdownGraph, "L");
  // The heights are fractions of the peak, which keeps the three texts apart: for emax 400 they
  // stand at 400, 80 and 200.
  Label(*fieldPad, 0.5, a.emax, labels.maxField);
  Label(*fieldPad, 0.5, 0.2 * a.emax, labels.bulkField);
  Label(*fieldPad, 0.5, 0.5 * a.emax, labels.gainLength);

  gainElectronsGraph = Curve(a.y, a.gainElectrons);
  gainElectronsGraph->SetTitle("Incremental gain  as a function of y");
  gainElectronsGraph->SetXTitle("y [um]");
  gainElectronsGraph->SetYTitle("Gain");
  gainElectronsGraph->SetNdivisions(5, 'X');
  gainElectronsGraph->SetMinimum(0);
  gainElectronsGraph->SetMaximum(1.3 * a.gmax);
  gainElectronsGraph->SetLineWidth(3);
  gainElectronsGraph->SetLineColor(color);
  gainHolesGraph = Curve(a.y, a.gainHoles);
  gainHolesGraph->SetLineStyle(kDashed);
  gainHolesGraph->SetLineWidth(2);
  const std::shared_ptr<kit::Pad> gainPad = DriftCutPad(4);
  gainPad->Draw(gainElectronsGraph, "");
  gainPad->Draw(gainHolesGraph, "L");
  Label(*gainPad, 0.5, a.gmax, labels.gainElectrons);
  Label(*gainPad, 0.5, 0.5 * a.gmax, labels.gainHoles);

  // Takes no cut column, so this profile stays the same when the cut moves.
  const Profile w = WeightingFieldAcross(sensorGrid, *weightingFieldGrid);
  weightAcrossGraph = Curve(w);
  weightAcrossGraph->SetTitle("VQ along x @ 0.8 ymax");
  weightAcrossGraph->SetXTitle("x [um]");
  weightAcrossGraph->SetYTitle("[10^3/m]");
  weightAcrossGraph->SetNdivisions(4, 'X');
  weightAcrossGraph->SetTitleOffset(1.5, 'Y');
  weightAcrossGraph->SetMinimum(-1.3 * w.hi);
  weightAcrossGraph->SetMaximum(1.3 * w.hi);
  weightAcrossGraph->SetLineWidth(3);
  weightAcrossGraph->SetLineColor(color);
  const std::shared_ptr<kit::Pad> acrossPad = WeightCutPad(2);
  acrossPad->SetLeftMargin(0.15);
  acrossPad->SetRightMargin(0.15);
  acrossPad->Draw(weightAcrossGraph, "AL");
  weightAcrossGraph->SetMinimum(0);
  weightAcrossGraph->SetMaximum(1.2 * w.hi);
  weightCanvas->Update();
}

// Draws one component in pad 2 of both pages, where DrawFieldsAbs puts the field strength and the
// profile across the strips; the next full redraw brings those back. Both plots use the cut of the
// drift page. The run check comes first, so during a run the grids are not even tested.
void VQGUI::DrawFieldComponent(char component) {
  if (RefusedDuringRun("Field plot") || !FieldsFitGrid()) return;
  const bool x = component == 'x';
  driftPlotPosition = driftCutEntry->GetNumber();
  const int ix = CutColumn(sensorGrid, driftPlotPosition);
  auto style = [](kit::Graph& g) {
    g.SetXTitle("y [um]");
    g.SetNdivisions(5, 'X');
    g.SetLabelSize(0.05, 'X');
    g.SetLabelSize(0.05, 'Y');
    g.SetLabelOffset(0.01, 'X');
    g.SetLabelOffset(0.01, 'Y');
    g.SetTitleSize(0.05, 'X');
    g.SetLineWidth(3);
  };

  const Profile d = DriftComponentProfile(sensorGrid, *driftFieldGrid, ix, component);
  driftComponentGraph = Curve(d);
  driftComponentGraph->SetTitle(x ? "Drift Field Ex [kV/cm] " : "Drift Field Ey [kV/cm] ");
  style(*driftComponentGraph);
  const std::shared_ptr<kit::Pad> driftPad = DriftCutPad(2);
  // DrawFieldsAbs may have left this pad logarithmic, and a component can be negative, which a
  // logarithmic axis cannot show.
  driftPad->SetLogy(0);
  driftPad->Draw(driftComponentGraph, "AL");
  driftPCanvas->Update();

  const Profile w = WeightingComponentProfile(sensorGrid, *weightingFieldGrid, ix, component);
  weightComponentGraph = Curve(w);
  weightComponentGraph->SetTitle(x ? "Weighting Field Ex [10^3/m] " : "Weighting Field Ey");
  if (!x) weightComponentGraph->SetYTitle("[10^3/m]");
  style(*weightComponentGraph);
  WeightCutPad(2)->Draw(weightComponentGraph, "AL");
  weightPCanvas->Update();

  // Tests Ey alone: a profile from -3 to 2 changes sign along the cut and sets off the message.
  if (!x && d.hi > 0 && d.lo < 0)
    vq::Line() << " Drift Field positive and negative!! Decrease Current or Increase Bias";
}

void VQGUI::DrawFieldsAbsX() { DrawFieldComponent('x'); }
void VQGUI::DrawFieldsAbsY() { DrawFieldComponent('y'); }

void VQGUI::SetCutOnStrips() {
  if (RefusedDuringRun("Redraw") || !FieldsFitGrid()) return;
  // Must come before the redraw, which reads the cut from the entries. Colour 2 is the red of
  // kRedColor, like the text of the "On Strips" button.
  SetBothCuts(OnStripsPosition(sensorGrid));
  DrawAllGraph(2);
}

void VQGUI::SetCutBetweenStrips() {
  if (RefusedDuringRun("Redraw") || !FieldsFitGrid()) return;
  SetBothCuts(BetweenStripsPosition(sensorGrid));
  // Colour 4 sets these curves apart from the 2 of SetCutOnStrips and the 1 of a cut typed by
  // hand.
  DrawAllGraph(4);
}

void VQGUI::DrawAll() {
  if (RefusedDuringRun("Redraw") || !FieldsFitGrid()) return;
  driftPlotPosition = driftCutEntry->GetNumber();
  // Copies this page's cut to the other page, so both show the same position; DrawAllw does it the
  // other way round.
  SetBothCuts(driftPlotPosition);
  DrawAllGraph(1);
}

void VQGUI::DrawAllw() {
  if (RefusedDuringRun("Redraw") || !FieldsFitGrid()) return;
  // Starts from the weighting page's entry, so a number typed there wins over the one on the drift
  // page.
  weightPlotPosition = weightCutEntry->GetNumber();
  SetBothCuts(weightPlotPosition);
  DrawAllGraph(1);
}
