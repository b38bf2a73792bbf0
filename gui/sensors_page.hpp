#pragma once
// The attitude-sensor page: sensor cards, the sample table and its export.
// For now an empty frame under its page key.
#include "gui/page.hpp"

namespace talvori {

class SensorsPage final : public Page {
    Q_OBJECT
  public:
    SensorsPage(WindowState& state, QWidget* parent) : Page("tab_sensors", state, parent) {}
    void relabel() override {}
};

}  // namespace talvori
