#pragma once
// An on/off switch: a rounded track with a sliding knob, its caption to the right. Where the
// caption does not fit on one line it wraps at blanks and the switch grows taller.
#include <QAbstractButton>

namespace talvori {

class SwitchButton final : public QAbstractButton {
    Q_OBJECT
  public:
    explicit SwitchButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRect text_rect(int width, int height) const;
};

}  // namespace talvori
