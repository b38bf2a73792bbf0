#pragma once
// A check box in the window's look: a rounded square that fills with the tick colour and shows
// a white tick when on, its caption to the right.
#include <QAbstractButton>
#include <QColor>

namespace talvori {

class CheckBox final : public QAbstractButton {
    Q_OBJECT
  public:
    CheckBox(const QColor& tick_colour, const QColor& text_colour, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor tick_colour_;
    QColor text_colour_;
};

}  // namespace talvori
