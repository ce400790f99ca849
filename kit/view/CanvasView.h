#pragma once
// The widget that shows a kit::Canvas: every pad becomes a QCustomPlot axis rect placed in the
// pad's part of the widget with the pad's margins, and every object drawn into the pad is painted
// there in draw order (colour maps and contours from cached images and lines, histograms as steps,
// markers or bars, graphs, functions, lines, boxes, ellipses, texts, titles, statistics and fit
// boxes, palette bars, free axes). Zooming and dragging are QCustomPlot's.
//
// Threads: the widget lives on the GUI thread and is never touched by a worker. It polls the
// canvas's version (an atomic read) every 40 ms, or on NotifyChanged(), and rebuilds from a fresh
// snapshot when the canvas was updated. Workers only fill kit objects and call Canvas::Update().

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class QCustomPlot;

namespace kit {

class Canvas;

class CanvasView : public QWidget {
  Q_OBJECT

 public:
  explicit CanvasView(std::shared_ptr<Canvas> canvas, QWidget* parent = nullptr);
  ~CanvasView() override;

  std::shared_ptr<Canvas> GetCanvas() const;
  void SetCanvas(std::shared_ptr<Canvas> canvas);

  // The canvas's requested size; the widget may still be made smaller.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // Rebuilds from the canvas now (GUI thread).
  void Refresh();

  // The canvas as it is now, drawn at width x height pixels (0: the canvas's requested size),
  // whether or not the widget is shown. False, with nothing written, when the file cannot be
  // written.
  bool RenderPng(const QString& path, int width = 0, int height = 0);
  QByteArray RenderPngBytes(int width = 0, int height = 0);
  QImage RenderImage(int width = 0, int height = 0);
  // The same without a widget of one's own (makes a hidden view for the call; GUI thread).
  static QByteArray RenderCanvasPng(const std::shared_ptr<Canvas>& canvas, int width = 0,
                                    int height = 0);

  QCustomPlot* Plot() const;
  // Milliseconds the last rebuild and replot took.
  double LastBuildMs() const;

  // Where the last paint put each axis' tick labels and title (widget pixels), with the pad's
  // rectangle and title: what a check of the layout needs. Axis 'z' is a colour map's palette,
  // 'g' a free-standing axis.
  struct AxisTextBoxes {
    std::string pad;  // the pad's path: "0" the canvas itself, "3" its pad 3
    char axis = 'x';
    QRectF padRect;
    std::vector<QRectF> labels;
    QRectF title;     // null when the axis has no title
    QRectF padTitle;  // the pad's own title, null when it shows none
  };
  std::vector<AxisTextBoxes> AxisTexts() const;
  // Where the last build put each statistics or fit box, its text size and, line by line, the box
  // of every text in it (key and value, or the centred name), in widget pixels.
  struct StatsBoxTexts {
    std::string pad;
    QRectF padRect, box;
    double textPx = 0.0;
    std::vector<std::vector<QRectF>> lines;
  };
  std::vector<StatsBoxTexts> StatsBoxes() const;

 public slots:
  // Asks for a rebuild at the next poll; may be invoked through a queued connection.
  void NotifyChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Poll();
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace kit
