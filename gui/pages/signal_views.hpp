#pragma once
// The signal page's painted views, each drawing its part of a signal snapshot: the level meter,
// the waterfall of the audio band, the eye diagram and each frame's Eb/N0 over the pass. A view
// keeps only what it draws and paints it on demand.
#include <QImage>
#include <QWidget>
#include <vector>

#include "signal_monitor.hpp"

namespace talvori {

// A view with a dark ground, a border and a caption in its top-left corner.
class SignalView : public QWidget {
    Q_OBJECT
  public:
    explicit SignalView(QWidget* parent);
    void set_caption(const QString& caption);
    virtual void show_snapshot(const SignalSnapshot& snapshot) = 0;

  protected:
    void paintEvent(QPaintEvent* event) override;
    // Draws the content inside area (below the caption).
    virtual void paint_content(QPainter& painter, const QRectF& area) = 0;

  private:
    QString caption_;
};

// A horizontal bar from -60 to 0 dBFS: the level, a peak mark, the clipping flag.
class LevelMeter final : public SignalView {
    Q_OBJECT
  public:
    explicit LevelMeter(QWidget* parent);
    void set_clipping_text(const QString& text) { clipping_text_ = text; }
    void show_snapshot(const SignalSnapshot& snapshot) override;

  protected:
    void paint_content(QPainter& painter, const QRectF& area) override;

  private:
    float level_ = SIGNAL_FLOOR_DBFS;
    float peak_ = SIGNAL_FLOOR_DBFS;
    bool clipping_ = false;
    QString clipping_text_;
};

// The spectrum's rows as an image, the latest at the top, 0 Hz at the left.
class WaterfallView final : public SignalView {
    Q_OBJECT
  public:
    explicit WaterfallView(QWidget* parent);
    void show_snapshot(const SignalSnapshot& snapshot) override;

  protected:
    void paint_content(QPainter& painter, const QRectF& area) override;

  private:
    QImage image_;
    double band_hz_ = 0;
};

// The last frame's traces, two symbol periods wide, over each other.
class EyeView final : public SignalView {
    Q_OBJECT
  public:
    explicit EyeView(QWidget* parent);
    void show_snapshot(const SignalSnapshot& snapshot) override;

  protected:
    void paint_content(QPainter& painter, const QRectF& area) override;

  private:
    std::vector<float> eye_;
};

// One dot a frame: where in the audio it ended against its Eb/N0, fixed frames marked.
class EbN0View final : public SignalView {
    Q_OBJECT
  public:
    explicit EbN0View(QWidget* parent);
    void show_snapshot(const SignalSnapshot& snapshot) override;

  protected:
    void paint_content(QPainter& painter, const QRectF& area) override;

  private:
    std::vector<EbN0Point> points_;
    double seconds_ = 0;
};

}  // namespace talvori
