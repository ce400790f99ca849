// CanvasView: what is drawn lands where it must, off screen, and repaints stay fast.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <qcustomplot.h>
#include <thread>

#include "kit/Box.h"
#include "kit/Fit.h"
#include "kit/Function.h"
#include "kit/Canvas.h"
#include "kit/Graph.h"
#include "kit/Gaxis.h"
#include "kit/Hist.h"
#include "kit/Line.h"
#include "kit/Palette.h"
#include "kit/Style.h"
#include "kit/Text.h"
#include "kit/view/CanvasView.h"

namespace {

using namespace kit;

// A canvas of W x H pixels with margins that make pixel arithmetic easy: the frame spans
// x 0..100 over pixels 100..500 and y 0..50 over pixels 250..50.
constexpr int W = 600, H = 300;

std::shared_ptr<Canvas> MakeCanvas() {
  auto c = Canvas::Create("test", "test", W, H);
  c->SetMargin(100.0 / W, 100.0 / W, 50.0 / H, 50.0 / H);
  return c;
}

QPoint Px(double x, double y) {
  return QPoint(int(std::lround(100 + x / 100.0 * 400)), int(std::lround(250 - y / 50.0 * 200)));
}

bool Near(QRgb a, QColor b, int tol = 40) {
  return std::abs(qRed(a) - b.red()) <= tol && std::abs(qGreen(a) - b.green()) <= tol &&
         std::abs(qBlue(a) - b.blue()) <= tol;
}

class CanvasViewTest : public ::testing::Test {
 protected:
  void SetUp() override { Style::Global().Reset(); }
  void TearDown() override { Style::Global().Reset(); }
};

TEST_F(CanvasViewTest, MapGraphBoxAndTextLandWhereDrawn) {
  // Two colours only, so each cell's colour is known: low half blue, high half red.
  Style::Global().SetPalette(Palette::Gradient({0, 1}, {0, 1}, {0, 0}, {1, 0}, 2));
  Style::Global().SetNumberContours(2);
  auto canvas = MakeCanvas();
  // Variable x bins: a narrow low cell 0..10 and a wide high cell 10..100.
  auto map = std::make_shared<Hist2F>("map", "", 1, 0, 1, 1, 0, 50);
  ASSERT_TRUE(map->SetBins(std::vector<double>{0, 10, 100}, std::vector<double>{0, 25, 50}));
  map->SetBinContent(1, 1, 1.0);
  map->SetBinContent(2, 1, 9.0);
  map->SetBinContent(1, 2, 9.0);
  map->SetBinContent(2, 2, 0.0);  // an exact zero stays unpainted
  map->SetStats(false);
  canvas->Draw(map, "COL");
  auto graph = std::make_shared<Graph>(std::vector<double>{0, 100}, std::vector<double>{40, 40});
  graph->SetLineColor(3);
  graph->SetLineWidth(3);
  canvas->Draw(graph, "L");
  auto box = std::make_shared<Box>(60, 5, 80, 15);
  box->SetFillColor(6);
  canvas->Draw(box);
  auto text = std::make_shared<Text>(55, 30, "MMMM");
  text->SetTextSize(0.1);
  canvas->Draw(text);
  canvas->Update();

  CanvasView view(canvas);
  const QImage img = view.RenderImage(W, H).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(img.size(), QSize(W, H));

  EXPECT_TRUE(Near(img.pixel(Px(5, 12)), Qt::blue)) << "narrow low cell";
  EXPECT_TRUE(Near(img.pixel(Px(40, 12)), Qt::red)) << "wide high cell";
  EXPECT_TRUE(Near(img.pixel(Px(5, 37)), Qt::red)) << "upper narrow cell";
  EXPECT_TRUE(Near(img.pixel(Px(90, 45)), Qt::white)) << "zero cell is not painted";
  EXPECT_TRUE(Near(img.pixel(Px(30, 40)), Qt::green)) << "graph line at y = 40";
  EXPECT_TRUE(Near(img.pixel(Px(70, 10)), Qt::magenta)) << "box fill";
  // The text covers some dark pixels right of and above its anchor (55, 30).
  int dark = 0;
  for (int x = Px(55, 0).x(); x < Px(55, 0).x() + 60; ++x)
    for (int y = Px(0, 30).y() - 25; y < Px(0, 30).y(); ++y)
      if (qGray(img.pixel(x, y)) < 80) ++dark;
  EXPECT_GT(dark, 20) << "text pixels";
  // Outside the frame (left margin) nothing of the map shows.
  EXPECT_TRUE(Near(img.pixel(50, 150), Qt::white));

  QTemporaryDir dir;
  const QString path = dir.filePath("canvas.png");
  ASSERT_TRUE(view.RenderPng(path, W, H));
  QImage back(path);
  EXPECT_EQ(back.size(), QSize(W, H));
  EXPECT_FALSE(view.RenderPngBytes(W, H).isEmpty());
}


// A map like the drift map of the default grid: 1024 x 750 cells, rows fine near the faces.
std::shared_ptr<Hist2F> DriftLikeMap(int nx, int ny) {
  auto map = std::make_shared<Hist2F>("dhist", " ; x [um]; y [um]", 1, 0, 1, 1, 0, 1);
  std::vector<double> xe(nx + 1), ye(ny + 1);
  for (int i = 0; i <= nx; ++i) xe[i] = i * 1.05;
  for (int j = 0; j <= ny; ++j) ye[j] = j < 50 ? j * 0.1 : 5 + (j - 50) * 0.4;
  EXPECT_TRUE(map->SetBins(xe, ye));
  auto e = map->Edit();
  float* d = e.Data();
  for (int iy = 1; iy <= ny; ++iy)
    for (int ix = 1; ix <= nx; ++ix) d[e.Index(ix, iy)] = float(-200.0 * iy / ny + ix % 7);
  return map;
}

// Time limits are for an optimised build; the sanitizers slow everything down several times.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kSlowdown = 10;
#else
constexpr double kSlowdown = 1;
#endif

TEST_F(CanvasViewTest, RepaintOfALargeMapIsFast) {
  auto canvas = Canvas::Create("DriftCanvas", "", 600, 300);
  auto map = DriftLikeMap(1024, 750);
  map->SetStats(false);
  canvas->Draw(map, "COLZ");
  canvas->Update();
  CanvasView view(canvas);
  view.resize(600, 300);
  view.show();
  QApplication::processEvents();
  view.Refresh();
  view.Plot()->replot();  // the first paint builds the map's picture
  QElapsedTimer t;
  t.start();
  const int repaints = 10;
  for (int i = 0; i < repaints; ++i) view.Plot()->replot();
  const double perRepaint = t.nsecsElapsed() * 1e-6 / repaints;
  EXPECT_LT(perRepaint, 25.0 * kSlowdown) << "ms per repaint of a cached map";
  t.restart();
  view.Refresh();
  view.Plot()->replot();
  EXPECT_LT(t.nsecsElapsed() * 1e-6, 50.0 * kSlowdown) << "ms for a rebuild after an update";
}

TEST_F(CanvasViewTest, FullResolutionMapOfTheGainLayerGridRendersQuickly) {
  // 2049 x 10241 cells: the picture costs pixels, not cells.
  auto canvas = Canvas::Create("DriftCanvas", "", 600, 140);
  auto map = std::make_shared<Hist2F>("dhist", "", 2049, 0, 2151, 10241, 0, 300);
  {
    auto e = map->Edit();
    float* d = e.Data();
    for (int iy = 1; iy <= e.Ny(); ++iy)
      for (int ix = 1; ix <= e.Nx(); ++ix) d[e.Index(ix, iy)] = float(iy);
  }
  canvas->Draw(map, "COLZ");
  auto contours = std::make_shared<Hist2F>(*map);
  canvas->Draw(contours, "SAMESCONT2");
  canvas->Update();
  CanvasView view(canvas);
  QElapsedTimer t;
  t.start();
  const QImage img = view.RenderImage(600, 140);
  RecordProperty("render_ms", int(t.elapsed()));
  EXPECT_LT(t.nsecsElapsed() * 1e-9, 2.0 * kSlowdown) << "seconds";
  EXPECT_EQ(img.width(), 600);
}

TEST_F(CanvasViewTest, LogScalesDegenerateRangesAndEmptyPadsDrawWithoutFault) {
  auto canvas = Canvas::Create("DriftPCanvas", "", 400, 300);
  canvas->Divide(2, 2, 0.004, 0.004);
  auto p1 = canvas->cd(1);
  p1->SetLogy(1);
  p1->Draw(std::make_shared<Graph>(std::vector<double>{0, 1, 2}, std::vector<double>{0, -1, 0}), "");
  auto p2 = canvas->cd(2);
  p2->SetLogz(1);
  p2->Draw(std::make_shared<Hist2F>("chist", "", 10, 0, 1, 10, 0, 1), "COLZ");
  canvas->cd(3)->Draw(std::make_shared<Graph>(), "AL");
  canvas->cd(3)->Draw(std::make_shared<Graph>(std::vector<double>{NAN}, std::vector<double>{1}), "L");
  auto axis = std::make_shared<Gaxis>(1, 0, 1, 1, 0, 0, 510, "+");  // a zero-width label range
  canvas->cd(4)->Draw(std::make_shared<Line>(0, 0, 1, 1));
  canvas->cd(4)->Draw(axis);
  canvas->Update();
  CanvasView view(canvas);
  const QImage img = view.RenderImage(400, 300);
  EXPECT_EQ(img.size(), QSize(400, 300));
  auto empty = Canvas::Create("ElectronicsIICanvas", "", 300, 200);
  EXPECT_FALSE(CanvasView::RenderCanvasPng(empty, 300, 200).isEmpty())
      << "an empty canvas is saved as it is";
}

// Four small profile pads as the potential pages divide them, each with labels that crowd its
// margin: tick labels and axis titles must stay inside the pad and clear of each other, and what
// the view reports must be where the ink is.
TEST_F(CanvasViewTest, AxisLabelsAndTitlesStayInsideTheirPadAndApart) {
  struct Case {
    const char* what;
    std::vector<double> x, y;
    const char* xTitle;
    const char* yTitle;
    bool logy;
    double leftMargin, topMargin, yTitleOffset;
  };
  const Case cases[] = {
      {"five-digit labels on both axes", {0, 40000}, {-15000, 15000}, "y [um]", "Doping Density [N/cm^3]",
       false, 0.1, 0.1, 1},
      {"three-digit labels, the top one at a narrow top margin", {0, 50}, {0, 250}, "y [um]",
       "Potential [V]", false, 0.1, 0.01, 1},
      {"log axis", {0, 50}, {20, 800}, "y [um]", "|E| [kV/cm]", true, 0.1, 0.1, 1},
      {"wider margin, larger title offset", {0, 50}, {0, 26}, "y [um]", "[10^3/m]", false, 0.15, 0.1, 1.5},
  };
  Style& style = Style::Global();
  style.SetLabelSize(0.06, "XY");
  style.SetLabelOffset(0.01, "XY");
  style.SetTitleSize(0.05, "XY");
  style.SetTitleOffset(1, "XY");
  auto canvas = Canvas::Create("DriftPCanvas", "", 400, 300);
  canvas->Divide(2, 2, 0.004, 0.004);
  for (int n = 1; n <= 4; ++n) {
    const Case& c = cases[n - 1];
    auto g = std::make_shared<Graph>(c.x, c.y);
    g->SetXTitle(c.xTitle);
    g->SetYTitle(c.yTitle);
    g->SetTitleOffset(c.yTitleOffset, 'Y');
    g->SetNdivisions(5, 'X');
    g->SetMinimum(c.y.front());  // a tick at each end of the frame
    g->SetMaximum(c.y.back());
    auto pad = canvas->cd(n);
    pad->SetLeftMargin(c.leftMargin);
    pad->SetTopMargin(c.topMargin);
    pad->SetLogy(c.logy);
    pad->Draw(g, "AL");
  }
  canvas->Update();
  CanvasView view(canvas);
  for (const QSize size : {QSize(400, 300), QSize(800, 600)}) {
    const QImage img = view.RenderImage(size.width(), size.height()).convertToFormat(QImage::Format_RGB32);
    const std::vector<CanvasView::AxisTextBoxes> texts = view.AxisTexts();
    ASSERT_EQ(texts.size(), 8u);
    for (int n = 1; n <= 4; ++n) {
      const std::string where = std::string(cases[n - 1].what) + " at " + std::to_string(size.width());
      std::vector<QRectF> boxes;
      for (const CanvasView::AxisTextBoxes& t : texts) {
        if (t.pad != std::to_string(n)) continue;
        SCOPED_TRACE(where + ", " + t.axis);
        ASSERT_FALSE(t.labels.empty());
        if (n == 3 && t.axis == 'y') {
          EXPECT_GE(t.labels.size(), 3u) << "a log axis of under two decades";
        }
        ASSERT_FALSE(t.title.isNull());
        for (std::size_t i = 0; i < t.labels.size(); ++i) {
          const QRectF& label = t.labels[i];
          EXPECT_TRUE(t.padRect.contains(label)) << "label cut at the pad's edge";
          EXPECT_FALSE(label.intersects(t.title)) << "title over a label";
          if (i > 0) {
            EXPECT_FALSE(label.intersects(t.labels[i - 1])) << "labels over each other";
          }
          EXPECT_GE(label.height(), 0.025 * std::min(t.padRect.width(), t.padRect.height()))
              << "labels shrunk past reading";
        }
        EXPECT_TRUE(t.padRect.contains(t.title)) << "title cut at the pad's edge";
        boxes.insert(boxes.end(), t.labels.begin(), t.labels.end());
        boxes.push_back(t.title);
      }
      // Every dark pixel of the left and bottom margins belongs to one of the reported texts.
      const QRectF pr = texts[0].pad == std::to_string(n) ? texts[0].padRect : [&] {
        for (const auto& t : texts)
          if (t.pad == std::to_string(n)) return t.padRect;
        return QRectF();
      }();
      const double frameLeft = pr.left() + cases[n - 1].leftMargin * pr.width();
      const double frameBottom = pr.bottom() - 0.1 * pr.height();
      int stray = 0;
      for (int y = int(pr.top()) + 1; y < int(pr.bottom()); ++y) {
        for (int x = int(pr.left()) + 1; x < int(pr.right()); ++x) {
          const bool margin = x < frameLeft - 2 || y > frameBottom + 2;
          if (!margin || qGray(img.pixel(x, y)) > 100) continue;
          const QPointF at(x + 0.5, y + 0.5);
          const bool known = std::any_of(boxes.begin(), boxes.end(),
                                         [&](const QRectF& b) { return b.adjusted(-1, -1, 1, 1).contains(at); });
          stray += known ? 0 : 1;
        }
      }
      EXPECT_EQ(stray, 0) << where << ": ink outside the reported label and title boxes";
    }
  }
}

TEST_F(CanvasViewTest, ALineRunningThroughTheMarginLeavesTheTickLabelsReadable) {
  // A zero line drawn from left of the axis' start, as on the doping profile, passes the "0"
  // label: neither through it nor beside it, where it would read as a minus sign.
  auto draw = [](bool withLine) {
    auto canvas = Canvas::Create("c", "", 300, 200);
    auto g = std::make_shared<Graph>(std::vector<double>{2, 50}, std::vector<double>{-1, 1});
    g->SetYTitle("Doping");
    canvas->Draw(g, "AL");
    if (withLine) canvas->Draw(std::make_shared<Line>(-20, 0, 50, 0));
    canvas->Update();
    CanvasView view(canvas);
    const QImage img = view.RenderImage(300, 200).convertToFormat(QImage::Format_RGB32);
    return std::make_pair(img, view.AxisTexts());
  };
  const auto [plain, texts] = draw(false);
  const auto [crossed, unused] = draw(true);
  // Across the column of labels, from the widest one's left edge to the frame (0.1 of 300 px).
  for (const CanvasView::AxisTextBoxes& t : texts) {
    if (t.axis != 'y') continue;
    double left = 30;
    for (const QRectF& box : t.labels) left = std::min(left, box.left());
    for (const QRectF& box : t.labels) {
      const QRect row = QRectF(QPointF(left, box.top()), QPointF(28, box.bottom())).adjusted(1, 1, -1, -1).toAlignedRect();
      EXPECT_EQ(plain.copy(row), crossed.copy(row)) << "a line beside or through the label at y " << box.center().y();
    }
  }
}

// The batch histograms of a current run: two pads one above the other, axis texts at 0.08 of the
// pad, a statistics box with fit lines in each from the potential pages' style (a fifth of the
// pad's width, a tenth of its height). At the window's size, at the canvas's own and in a pad too
// small for legible text, the box text must be readable as far as the pad has room, the box keep
// its top-right corner and stay inside its pad, and the "0"s of the two axes at the frame's corner
// must not run into each other.
TEST_F(CanvasViewTest, BatchHistogramBoxesAreLegibleAndCornerLabelsApart) {
  Style& style = Style::Global();
  style.SetStatFontSize(0.1);
  style.SetStatH(0.1);
  style.SetStatW(0.2);
  style.SetStatX(0.9);
  style.SetStatY(0.9);
  style.SetLabelSize(0.06, "XY");
  style.SetTitleSize(0.05, "XY");
  style.SetPadLeftMargin(0.1);
  style.SetPadRightMargin(0.1);
  style.SetOptFit(1);
  auto canvas = Canvas::Create("DriftPCanvas", "", 600, 380);
  canvas->Divide(1, 2, 0.004, 0.004);
  for (int n = 1; n <= 2; ++n) {
    auto h = std::make_shared<Hist1F>(n == 1 ? "Enhist" : "MeasEnhist", "", 100, 0, 1000);
    // A Landau-like spread of pairs per micron: a peak near 80, a tail to 350.
    const double counts[] = {0, 0, 0, 0, 0, 0, 5, 10, 14, 8, 4, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0};
    for (int b = 1; b <= 21; ++b) h->SetBinContent(b, counts[b - 1]);
    h->SetEntries(50);
    for (char axis : {'X', 'Y'}) {
      h->SetTitleSize(0.08, axis);
      h->SetLabelSize(0.08, axis);
    }
    h->SetTitleOffset(0.9, 'X');
    h->SetTitleOffset(0.6, 'Y');
    h->SetNdivisions(4, 'Y', true);
    h->SetXTitle("<#> of e-h per micron");
    h->SetYTitle("Events");
    h->SetRangeUser(0, 500);
    Function landau("FitLandau", "landau", 20, 1000);
    landau.SetParameter(1, 65);
    landau.SetParLimits(1, 30, 200);
    Fit(*h, landau);
    auto pad = canvas->cd(n);
    pad->SetTopMargin(0.1);
    pad->SetBottomMargin(0.2);
    pad->Draw(h);
  }
  canvas->Update();
  CanvasView view(canvas);
  const struct {
    const char* what;
    QSize size;
    double leastPx;  // the box text may not be smaller
  } sizes[] = {{"window size", {710, 555}, 10}, {"canvas size", {600, 380}, 10}, {"small", {200, 120}, 4}};
  for (const auto& c : sizes) {
    SCOPED_TRACE(c.what);
    const QImage img = view.RenderImage(c.size.width(), c.size.height()).convertToFormat(QImage::Format_RGB32);
    const std::vector<CanvasView::StatsBoxTexts> boxes = view.StatsBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const CanvasView::StatsBoxTexts& b : boxes) {
      EXPECT_GE(b.textPx, c.leastPx) << "box text too small to read";
      EXPECT_TRUE(b.padRect.contains(b.box)) << "box cut at the pad's edge";
      const QPointF corner(b.padRect.left() + 0.9 * b.padRect.width(), b.padRect.top() + 0.1 * b.padRect.height());
      EXPECT_NEAR(b.box.right(), corner.x(), 1.0) << "the box left its anchor corner";
      EXPECT_NEAR(b.box.top(), corner.y(), 1.0) << "the box left its anchor corner";
      ASSERT_EQ(b.lines.size(), 8u) << "name, entries, mean, std dev, chi2/ndf, three parameters";
      EXPECT_LE(b.box.height(), std::max(8 * 1.5 * b.textPx, 0.2 * b.padRect.height()) + 1)
          << "the box grew taller than its text needs";
      for (std::size_t i = 0; i < b.lines.size(); ++i) {
        const std::vector<QRectF>& line = b.lines[i];
        for (const QRectF& t : line)
          EXPECT_TRUE(b.box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(t)) << "line " << i << " out of its box";
        if (line.size() == 2) {
          EXPECT_LT(line[0].right(), line[1].left()) << "key and value of line " << i << " run together";
        }
        if (i > 0) {
          EXPECT_GE(line[0].center().y() - b.lines[i - 1][0].center().y(), b.textPx) << "lines " << i << " crowd";
        }
      }
      // The border is drawn where reported.
      int darkest = 255;
      for (int dy = -1; dy <= 1; ++dy)
        darkest = std::min(darkest, qGray(img.pixel(int(b.box.center().x()), int(b.box.top()) + dy)));
      EXPECT_LT(darkest, 100) << "no border at the box's top";
    }
    // Tick labels of the x and the y axis of a pad stay apart, at the corner too.
    const std::vector<CanvasView::AxisTextBoxes> texts = view.AxisTexts();
    for (const CanvasView::AxisTextBoxes& x : texts) {
      if (x.axis != 'x') continue;
      for (const CanvasView::AxisTextBoxes& y : texts) {
        if (y.axis != 'y' || y.pad != x.pad) continue;
        ASSERT_GE(y.labels.size(), 2u);
        for (const QRectF& a : x.labels)
          for (const QRectF& b : y.labels) EXPECT_FALSE(a.intersects(b)) << "pad " << x.pad << ": labels of both axes run together";
      }
    }
  }
}

// The motion display of a current run at the window's size: two tall colour maps side by side with
// log colour axes, right margins of a tenth of the pad and left margins too narrow for the y labels
// and a rotated y title side by side. The y labels must stay legible (the title goes above the
// axis where the top margin has room for it beside the pad's title, and stays beside the labels
// where it has not), the palette labels must be whole inside the pad (10^{-1} cut at the edge reads
// 10), and no text may run into another.
TEST_F(CanvasViewTest, MotionDisplayPadsKeepEveryLabelWholeAndLegible) {
  const struct {
    const char* title;
    double topMargin;
    bool roomAbove;  // the top margin beside the pad's title has room for the y title
  } pads[] = {{" e^{-} Charge Distribution", 0.1, true}, {"h^{+} Charge Distribution", 0.04, false}};
  auto canvas = Canvas::Create("DriftPCanvas", "", 600, 380);
  canvas->Divide(2, 1, 0.004, 0.004);
  for (int n = 1; n <= 2; ++n) {
    auto map = std::make_shared<Hist2F>(n == 1 ? "chist" : "chhist", " ; x [um]; y [um]", 300, 0, 900, 200, 0, 200);
    map->SetTitle(pads[n - 1].title);
    map->SetStats(false);
    for (char axis : {'X', 'Y'}) {
      map->SetTitleSize(0.05, axis);
      map->SetLabelSize(0.045, axis);
    }
    for (int iy = 60; iy <= 190; ++iy) map->SetBinContent(150, iy, 5);
    map->SetMaximum(35);  // empty cells push the colour axis down to 10^{-1}
    map->SetAxisRange(420, 485, 'X');
    auto pad = canvas->cd(n);
    pad->SetLogz(1);
    if (n == 2) pad->SetRightMargin(0.1);
    pad->SetTopMargin(pads[n - 1].topMargin);
    pad->Draw(map, "COLZ");
  }
  canvas->Update();
  CanvasView view(canvas);
  view.RenderImage(710, 555);
  const std::vector<CanvasView::AxisTextBoxes> texts = view.AxisTexts();
  ASSERT_EQ(texts.size(), 6u);
  for (const CanvasView::AxisTextBoxes& t : texts) {
    const bool roomAbove = pads[std::stoi(t.pad) - 1].roomAbove;
    SCOPED_TRACE("pad " + t.pad + ", axis " + t.axis);
    ASSERT_FALSE(t.labels.empty());
    ASSERT_FALSE(t.padTitle.isNull());
    for (const QRectF& label : t.labels) {
      EXPECT_TRUE(t.padRect.adjusted(0.5, 0.5, -0.5, -0.5).contains(label)) << "label cut at the pad's edge";
      EXPECT_FALSE(label.intersects(t.padTitle));
      if (t.axis != 'y' || roomAbove) {
        EXPECT_GE(label.height(), 11.0) << "label too small to read: its text under 10 px";
      }
    }
    if (t.axis == 'z') continue;
    ASSERT_FALSE(t.title.isNull());
    EXPECT_TRUE(t.padRect.contains(t.title));
    EXPECT_FALSE(t.title.intersects(t.padTitle)) << "axis title over the pad's title";
    for (const QRectF& label : t.labels) EXPECT_FALSE(label.intersects(t.title)) << "axis title over a label";
    if (t.axis == 'y') {
      EXPECT_EQ(t.title.width() > t.title.height(), roomAbove) << "level above the axis only where it has room";
    }
  }
}

// The currents plot's voltage axis at the right edge of the frame, for a current that is negative
// everywhere (the axis runs from below up to 0) and one that is positive: its title runs along the
// axis and stays in the pad, clear of its labels.
TEST_F(CanvasViewTest, AFreeAxisKeepsItsTitleBesideItAndInsideThePad) {
  const struct {
    double ylo, yhi;
  } cases[] = {{-8e-6, 0}, {0, 8e-6}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.ylo);
    auto canvas = Canvas::Create("CurrentsCanvas", "", 600, 500);
    auto pad = canvas->cd(0);
    pad->SetRightMargin(0.22);
    auto g = std::make_shared<Graph>(std::vector<double>{0, 1e-9, 2e-9}, std::vector<double>{0, k.ylo + k.yhi, 0});
    g->SetRangeUser(0, 2.2e-9, 'X');
    g->SetRangeUser(1.1 * k.ylo, 1.1 * k.yhi, 'Y');
    pad->Draw(g, "AL");
    const double from = k.ylo < 0 ? 0.99 * k.ylo : 0.11 * k.yhi, to = k.ylo < 0 ? 0 : 1.1 * k.yhi;
    auto axis = std::make_shared<Gaxis>(2.2e-9, from, 2.2e-9, to, k.ylo < 0 ? -0.4 : 0.04, k.ylo < 0 ? 0 : 0.4,
                                        510, "+");
    axis->SetTitle("Voltage [mV]");
    axis->SetLabelOffset(0.07);
    axis->SetTitleOffset(1.35);
    pad->Draw(axis, "");
    canvas->Update();
    CanvasView view(canvas);
    view.RenderImage(600, 500);
    const std::vector<CanvasView::AxisTextBoxes> texts = view.AxisTexts();
    const auto free = std::find_if(texts.begin(), texts.end(), [](const auto& t) { return t.axis == 'g'; });
    ASSERT_NE(free, texts.end());
    ASSERT_FALSE(free->labels.empty());
    ASSERT_FALSE(free->title.isNull());
    EXPECT_TRUE(free->padRect.contains(free->title)) << "the title leaves the pad";
    EXPECT_GT(free->title.height(), free->title.width()) << "the title runs along the axis";
    double top = free->labels.front().top(), bottom = free->labels.front().bottom();
    for (const QRectF& label : free->labels) {
      EXPECT_FALSE(label.intersects(free->title)) << "title over a label";
      top = std::min(top, label.top());
      bottom = std::max(bottom, label.bottom());
    }
    EXPECT_GE(free->title.top(), top - 1) << "the title runs past the axis' upper end";
    EXPECT_LE(free->title.bottom(), bottom + 1);
  }
}

TEST_F(CanvasViewTest, SizeHintIsTheCanvasSize) {
  CanvasView view(Canvas::Create("DriftCanvas", "", 600, 140));
  EXPECT_EQ(view.sizeHint(), QSize(600, 140));
  EXPECT_LT(view.minimumSizeHint().height(), 140);
}

TEST_F(CanvasViewTest, PicksUpWhatAWorkerDrawsAtItsUpdate) {
  auto canvas = Canvas::Create("CurrentsCanvas", "", 300, 200);
  CanvasView view(canvas);
  view.resize(300, 200);
  view.show();
  QApplication::processEvents();
  EXPECT_EQ(view.Plot()->axisRectCount(), 0);
  std::thread worker([canvas] {
    canvas->Divide(2, 1);
    for (int n = 1; n <= 2; ++n) {
      auto g = std::make_shared<Graph>(std::vector<double>{0, 1}, std::vector<double>{0, double(n)});
      canvas->cd(n)->Draw(g, "AL");
    }
    canvas->Update();
  });
  worker.join();
  QElapsedTimer t;
  t.start();
  while (view.Plot()->axisRectCount() != 2 && t.elapsed() < 3000) QApplication::processEvents();
  EXPECT_EQ(view.Plot()->axisRectCount(), 2);
}

}  // namespace
