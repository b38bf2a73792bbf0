#pragma once
// A widget with room around it, as pages stack their parts: the margins stand outside the
// widget and add up with the neighbours' margins.
#include <QVBoxLayout>

namespace talvori {

inline QVBoxLayout* padded(QWidget* widget, int left, int top, int right, int bottom) {
    auto* box = new QVBoxLayout;
    box->setContentsMargins(left, top, right, bottom);
    box->setSpacing(0);
    box->addWidget(widget);
    return box;
}

}  // namespace talvori
