#pragma once

#include "model/project/TagColor.h"

#include <QWidget>

namespace scrivet {

class Tag;

// One library tag as a small capsule: a dot in the tag's colour and its name.
class TagChip final : public QWidget {
    Q_OBJECT

public:
    explicit TagChip(const Tag &tag, QWidget *parent = nullptr);
    TagChip(const QString &name, TagColor color, QWidget *parent = nullptr);

    QColor swatchColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    TagColor m_color;
};

} // namespace scrivet
