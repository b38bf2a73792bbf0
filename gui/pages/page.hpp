#pragma once
// One page of the window's content area. Its object name is its page key; it owns and builds
// its widgets and sets their texts again when the language changes.
#include <QWidget>
#include <functional>
#include <string_view>

#include "language.hpp"

namespace talvori {

// Whether no frame has been taken in since the window was built or last reset: the pages that
// show initial texts until the first frame relabel those only then.
using NoFrameYet = std::function<bool()>;

class Page : public QWidget {
    Q_OBJECT
  public:
    // Sets every catalogue text of the page again in the window's current language.
    virtual void relabel() = 0;

  protected:
    Page(const char* page_key, const Language& language, QWidget* parent)
        : QWidget(parent), language_(language) {
        setObjectName(page_key);
    }
    QString t(std::string_view key) const { return language_.t(key); }

    const Language& language_;
};

}  // namespace talvori
