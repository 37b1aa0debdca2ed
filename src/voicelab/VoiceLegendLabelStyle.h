#pragma once

#include <QString>

class QWidget;

namespace scrivet {

// The look of the portrait's small legend labels: the label's icon, then its
// title, in one row, vertically centred, 6 pt apart.
class VoiceLegendLabelStyle {
public:
    VoiceLegendLabelStyle() = delete;

    // A label of `icon` and `title` laid out in this style; the title takes
    // its font and colour from the label's parent.
    static QWidget *label(QWidget *icon, const QString &title);
};

} // namespace scrivet
