#pragma once
// A page whose parts scroll up and down inside it: a frameless, transparent scroll area with the
// slim scroll bars, and the widget inside it that holds the parts.
#include <QString>

class QScrollArea;
class QWidget;

namespace talvori {

// A frameless transparent area named name whose widget follows its size.
QScrollArea* make_scroll_area(const QString& name, QWidget* parent);

struct ScrollPage {
    QScrollArea* scroll;  // named prefix "_scroll"
    QWidget* inner;       // named prefix "_inner"; the page's parts go in here
};

// Fills page with a scroll area margin pixels inside its edges.
ScrollPage make_scroll_page(QWidget* page, const char* prefix, int margin);

// A plain widget named name that shows its parent's background.
QWidget* make_transparent(const QString& name, QWidget* parent);

}  // namespace talvori
