/*
 * Resolves each pixel column and row to a bin once, then colours every pixel by table lookup, so
 * no bin search runs in the inner loop. Pixels that get no colour keep the transparent fill.
 */
#include "kit/view/MapImage.h"

#include <cmath>
#include <vector>

namespace kit::view {

namespace {

// Bin under the centre of each of n pixels across [lo, hi]; 0 where the pixel is outside the bins.
std::vector<int> PixelBins(const Axis& a, double lo, double hi, bool log, int n, bool reversed) {
  std::vector<int> bins(n, 0);
  const bool useLog = log && lo > 0 && hi > 0;
  const double l0 = useLog ? std::log10(lo) : lo, l1 = useLog ? std::log10(hi) : hi;
  for (int i = 0; i < n; ++i) {
    // Samples at pixel centres: 4 pixels over 0 to 8 give 1, 3, 5, 7. Reversed gives 7, 5, 3, 1,
    // which rows need because image row 0 is the top.
    const double f = (i + 0.5) / n;
    const double t = l0 + (reversed ? 1.0 - f : f) * (l1 - l0);
    const double x = useLog ? std::pow(10.0, t) : t;
    const int b = a.FindBin(x);
    bins[i] = (b >= 1 && b <= a.GetNbins()) ? b : 0;
  }
  return bins;
}

}  // namespace

QImage BuildMapImage(const Hist2F& h, const Palette& palette, const MapRequest& r) {
  const int w = std::max(1, r.width), hgt = std::max(1, r.height);
  QImage img(w, hgt, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  const bool logz = r.logz;
  // The negated comparisons also catch NaN limits.
  if (!(r.zhi > r.zlo) || (logz && !(r.zlo > 0))) return img;

  const int nc = std::max(1, r.ncontours);
  std::vector<QRgb> lut(nc);
  for (int k = 0; k < nc; ++k) {
    const Rgb c = palette.Color(palette.ColorIndexOfLevel(k, nc));
    lut[k] = qRgb(c.r, c.g, c.b);
  }
  const bool skipZeros = r.zlo >= 0.0;

  auto reader = h.Read();
  const std::vector<int> cols = PixelBins(reader.XAxis(), r.xlo, r.xhi, r.logx, w, false);
  const std::vector<int> rows = PixelBins(reader.YAxis(), r.ylo, r.yhi, r.logy, hgt, true);
  const float* data = reader.Data();
  const double zlo = r.zlo, zhi = r.zhi;
  for (int py = 0; py < hgt; ++py) {
    if (!rows[py]) continue;
    // Points at x index 0 of the row, so row[bx] takes the bin number directly.
    const float* row = data + reader.Index(0, rows[py]);
    QRgb* out = reinterpret_cast<QRgb*>(img.scanLine(py));
    for (int px = 0; px < w; ++px) {
      const int bx = cols[px];
      if (!bx) continue;
      const double z = row[bx];
      if (!std::isfinite(z) || (z == 0.0 && skipZeros) || z < zlo) continue;
      if (logz && !(z > 0)) continue;
      // Values above zhi take the top colour, while those below zlo were skipped above.
      out[px] = lut[Palette::LevelOf(std::min(z, zhi), zlo, zhi, nc, logz)];
    }
  }
  return img;
}

}  // namespace kit::view
