// "SaveGraph": four canvases as PNG images that show what the pads hold.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTabWidget>

#include "FilesFixture.h"
#include "kit/Canvas.h"
#include "kit/Frame.h"
#include "kit/view/CanvasView.h"
#include "window/Look.h"

namespace {

using filestest::FilesTest;
using filestest::StartWindow;
using filestest::Solve;
namespace fs = std::filesystem;

const char* const kImages[] = {"potentials.png", "Potcurrents.png", "VQ.png", "currents.png"};

QImage Image(const std::string& name) {
  return QImage("sensors/plots/" + QString::fromStdString(name), "PNG").convertToFormat(QImage::Format_RGB32);
}

// The pixel of an image of canvas where its (only) pad shows the point (x, y) of its frame.
QRgb PixelAt(const QImage& image, const kit::Canvas& canvas, double x, double y) {
  const kit::CanvasSnapshot snap = canvas.Snapshot();
  const kit::PadSnapshot& pad = snap.pad;
  const kit::Frame frame = kit::ComputeFrame(pad);
  const double w = image.width(), h = image.height();
  const double left = pad.leftMargin * w, right = (1 - pad.rightMargin) * w;
  const double top = pad.topMargin * h, bottom = (1 - pad.bottomMargin) * h;
  const int px = static_cast<int>(left + (x - frame.xlo) / (frame.xhi - frame.xlo) * (right - left));
  const int py = static_cast<int>(bottom - (y - frame.ylo) / (frame.yhi - frame.ylo) * (bottom - top));
  return image.pixel(px, py);
}

bool Reddish(QRgb c) { return qRed(c) > 200 && qBlue(c) < 80; }
bool Bluish(QRgb c) { return qBlue(c) > 150 && qRed(c) < 80; }
bool Greenish(QRgb c) { return qGreen(c) > 150 && qRed(c) < 150 && qBlue(c) < 150; }

TEST_F(FilesTest, SaveGraphWritesFourImagesThatShowTheCanvases) {
  ASSERT_TRUE(Solve(*gui));
  // An old image of the same name is replaced.
  filestest::WriteAll("sensors/plots/VQ.png", "not an image");
  console.Clear();
  gui->saveGraphButton->click();
  EXPECT_EQ(console.Text(), "Saving graph\nDone saving graph\n");
  EXPECT_EQ(gui->saveGraphButton->text(), "SaveGraph");
  EXPECT_EQ(look::ButtonBackground(gui->saveGraphButton), 0x00ff00);
  int files = 0;
  for (const auto& e : fs::directory_iterator("sensors/plots")) ++files, (void)e;
  EXPECT_EQ(files, 4);
  for (const char* name : kImages) EXPECT_FALSE(Image(name).isNull()) << name;

  // Both maps run from the back face (0 V, and 0 for the weighting potential) to the strips (the
  // bias, and 1 on the read-out strip), the two ends of the palette; a point beside the cut line
  // under the read-out strip shows each.
  const double x = 400;
  const QImage drift = Image("potentials.png");
  const QImage weighting = Image("VQ.png");
  const struct {
    const QImage& image;
    const kit::Canvas& canvas;
    double x, y;
    bool (*colour)(QRgb);
    const char* what;
  } points[] = {
      {drift, *gui->driftCanvas, x, 185, Reddish, "drift potential near the strips"},
      {drift, *gui->driftCanvas, x, 100, Greenish, "drift potential at half depth"},
      {drift, *gui->driftCanvas, x, 5, Bluish, "drift potential at the back"},
      {weighting, *gui->weightCanvas, x, 195, Reddish, "weighting potential at the read-out strip"},
      {weighting, *gui->weightCanvas, x, 5, Bluish, "weighting potential at the back"},
      {weighting, *gui->weightCanvas, 20, 190, Bluish, "weighting potential far from the read-out strip"},
  };
  for (const auto& p : points) {
    const QRgb c = PixelAt(p.image, p.canvas, p.x, p.y);
    EXPECT_TRUE(p.colour(c)) << p.what << ": " << std::hex << c;
  }

  // Nothing has been drawn into the currents canvas yet: a blank image.
  const QImage currents = Image("currents.png");
  int marked = 0;
  for (int py = 0; py < currents.height(); ++py)
    for (int px = 0; px < currents.width(); ++px) marked += currents.pixel(px, py) != qRgb(255, 255, 255);
  EXPECT_EQ(marked, 0);

  // The four pads of the cut canvas all show something.
  const QImage cuts = Image("Potcurrents.png");
  for (int quarter = 0; quarter < 4; ++quarter) {
    const int x0 = (quarter % 2) * cuts.width() / 2, y0 = (quarter / 2) * cuts.height() / 2;
    int dark = 0;
    for (int py = y0; py < y0 + cuts.height() / 2; ++py)
      for (int px = x0; px < x0 + cuts.width() / 2; ++px) dark += qGray(cuts.pixel(px, py)) < 128;
    EXPECT_GT(dark, 100) << "pad " << quarter + 1;
  }

  // The name entry plays no part: the same four names again.
  gui->dataNameEntry->setText("another");
  gui->saveGraphButton->click();
  files = 0;
  for (const auto& e : fs::directory_iterator("sensors/plots")) ++files, (void)e;
  EXPECT_EQ(files, 4);
}

TEST_F(FilesTest, APageNeverShownIsDrawnAtTheSizeOfThePageInFront) {
  gui->saveGraphButton->click();
  const QSize saved = Image("currents.png").size();
  gui->plotTab->setCurrentIndex(2);
  QApplication::processEvents();
  EXPECT_EQ(saved, gui->currentsCanvasView->size());
  EXPECT_GT(saved.height(), 200);
}

TEST_F(FilesTest, SaveGraphWithoutItsFolderReportsEveryImage) {
  fs::remove("sensors/plots");
  console.Clear();
  gui->saveGraphButton->click();
  const std::vector<std::string> lines = console.Lines();
  ASSERT_EQ(lines.size(), 5u) << console.Text();
  EXPECT_EQ(lines[0], "Saving graph");
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(lines[i + 1], std::string("Cannot save sensors/plots/") + kImages[i] +
                                ": cannot create a file in its folder: No such file or directory");
  EXPECT_EQ(gui->saveGraphButton->text(), "XXX");
  EXPECT_EQ(look::ButtonBackground(gui->saveGraphButton), 0xff0000);
  EXPECT_FALSE(fs::exists("sensors/plots"));

  fs::create_directories("sensors/plots");
  gui->saveGraphButton->click();
  EXPECT_EQ(gui->saveGraphButton->text(), "SaveGraph");
}

}  // namespace
