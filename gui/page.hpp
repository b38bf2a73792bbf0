#pragma once
// One page of the window's content area. Its object name is its page key; it owns and builds
// its widgets and sets their texts again when the language changes.
#include <QWidget>
#include <string_view>

#include "gui/window_state.hpp"

namespace talvori {

class Page : public QWidget {
    Q_OBJECT
  public:
    // Sets every catalogue text of the page again in the window's current language.
    virtual void relabel() = 0;

  protected:
    Page(const char* page_key, WindowState& state, QWidget* parent)
        : QWidget(parent), state_(state) {
        setObjectName(page_key);
    }
    QString t(std::string_view key) const { return state_.t(key); }

    WindowState& state_;
};

}  // namespace talvori
