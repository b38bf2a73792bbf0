#pragma once
// Lays widgets out left to right and starts a new line where the next one does not fit, so a
// tool bar stays readable in a narrow window. A widget added with Qt::AlignRight goes to the
// right end of its line. The layout's height follows its width.
#include <QLayout>
#include <QList>

namespace talvori {

class FlowLayout final : public QLayout {
  public:
    explicit FlowLayout(QWidget* parent, int spacing);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    void addWidget(QWidget* widget, Qt::Alignment alignment);
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

  private:
    // Places the items in rect (only measures when apply is false); returns the height used.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
};

}  // namespace talvori
