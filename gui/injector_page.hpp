#pragma once
// The injector page: pasted hex frames, sample frames and recordings decoded in batches.
// For now an empty frame under its page key.
#include "gui/page.hpp"

namespace talvori {

class InjectorPage final : public Page {
    Q_OBJECT
  public:
    InjectorPage(WindowState& state, QWidget* parent) : Page("tab_inject", state, parent) {}
    void relabel() override {}
};

}  // namespace talvori
