#pragma once
// A layout that fills its widget edge to edge with no room between its items: the parts that
// want room bring it along (see padded.hpp).
#include <QWidget>

namespace talvori {

template <typename Layout>
Layout* tight_layout(QWidget* owner) {
    auto* layout = new Layout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

}  // namespace talvori
