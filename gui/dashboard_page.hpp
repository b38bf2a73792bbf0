#pragma once
// The telemetry dashboard: last frame, value cards, plot and framing line.
// For now an empty frame under its page key.
#include "gui/page.hpp"

namespace talvori {

class DashboardPage final : public Page {
    Q_OBJECT
  public:
    DashboardPage(WindowState& state, QWidget* parent) : Page("tab_dashboard", state, parent) {}
    void relabel() override {}
};

}  // namespace talvori
