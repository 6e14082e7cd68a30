// The chart window on Qt: a window of its own, a child of the dialog that owns it (so that the
// dialog's modality leaves it usable), painting the chart scaled to its size with QPainter. The
// chart's texts and the points of its lines are kept as properties, for tests to read.
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <algorithm>

#include "results/run_chart.h"
#include "ui/dialog_window.h"

namespace {

QColor ColorOf(ChartColor c) { return QColor(c.red, c.green, c.blue); }

class ChartWidget : public QWidget {
 public:
  explicit ChartWidget(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName("IDD_RUN_CHART");
    setAttribute(Qt::WA_DeleteOnClose, false);  // closing hides it; the owner's dialog deletes it
    resize(800, 470);
  }

  void SetChart(const Chart& chart) {
    chart_ = chart;
    QStringList texts;
    for (const ChartText& text : chart.texts) texts << QString::fromStdWString(text.text);
    setProperty("chartTexts", texts);
    QVariantList lines;
    for (const ChartLine& line : chart.lines) lines << static_cast<int>(line.points.size());
    setProperty("chartLinePoints", lines);
    setProperty("writeSpeedFallMB", chart.writeSpeedFallMB
                                        ? QVariant(static_cast<qulonglong>(*chart.writeSpeedFallMB))
                                        : QVariant());
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (chart_.width <= 0 || chart_.height <= 0) return;
    QPainter painter(this);
    // The whole canvas, as large as the window allows, in its middle.
    const double scale = std::min(width() / chart_.width, height() / chart_.height);
    painter.fillRect(rect(), Qt::white);
    painter.translate((width() - chart_.width * scale) / 2, (height() - chart_.height * scale) / 2);
    painter.scale(scale, scale);
    // Rectangles side by side without seams; lines and texts smooth.
    for (const ChartRect& r : chart_.rects) {
      painter.fillRect(QRectF(r.x, r.y, r.width, r.height), ColorOf(r.fill));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    for (const ChartLine& line : chart_.lines) {
      QPen pen(ColorOf(line.color), line.width);
      if (line.dashed) pen.setStyle(Qt::DashLine);
      painter.setPen(pen);
      QPolygonF points;
      for (const ChartPoint& p : line.points) points << QPointF(p.x, p.y);
      painter.drawPolyline(points);
    }
    for (const ChartText& text : chart_.texts) {
      QFont font = painter.font();
      font.setPixelSize(static_cast<int>(text.size));
      painter.setFont(font);
      painter.setPen(ColorOf(text.color));
      const QString shown = QString::fromStdWString(text.text);
      const double advance = QFontMetricsF(font).horizontalAdvance(shown);
      const double shift = text.anchor == TextAnchor::kStart    ? 0
                           : text.anchor == TextAnchor::kMiddle ? advance / 2
                                                                : advance;
      painter.drawText(QPointF(text.at.x - shift, text.at.y), shown);
    }
  }

 private:
  Chart chart_;
};

class QtChartWindow : public ChartWindow {
 public:
  explicit QtChartWindow(QWidget* owner) : widget_(new ChartWidget(owner)) {}

  void Show(const Chart& chart, const wchar_t* caption) override {
    widget_->setWindowTitle(QString::fromWCharArray(caption));
    widget_->SetChart(chart);
    widget_->show();
    widget_->raise();
    widget_->activateWindow();
  }

  void Update(const Chart& chart) override {
    if (widget_->isVisible()) widget_->SetChart(chart);
  }

 private:
  ChartWidget* widget_;  // owned by the owner's window, with which it goes
};

}  // namespace

std::unique_ptr<ChartWindow> CreateChartWindow(DialogWindow& owner) {
  return std::make_unique<QtChartWindow>(dynamic_cast<QWidget*>(&owner));
}
