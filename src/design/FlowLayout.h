#pragma once

#include "design/core/FlowLayoutGeometry.h"

#include <QLayout>

namespace scrivet {

// A layout that sets its widgets like words in a paragraph: left to right at
// their ideal sizes, a new row when the next would pass the width. Rows are
// top-aligned and leading-aligned; leftover width stays at each row's end.
class FlowLayout final : public QLayout {
    Q_OBJECT

public:
    FlowLayout(double spacing, double lineSpacing, QWidget *parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    std::vector<QSizeF> idealSizes() const;

    FlowLayoutGeometry m_geometry;
    QList<QLayoutItem *> m_items;
};

} // namespace scrivet
