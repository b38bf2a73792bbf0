#pragma once
// A drop-down choice painted as a coloured button with a darker arrow segment on its right.
#include <QComboBox>

namespace talvori {

class OptionMenu final : public QComboBox {
    Q_OBJECT
  public:
    // colour: the face; button_colour: the arrow segment.
    OptionMenu(const char* colour, const char* button_colour, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace talvori
