#include "brief/views/BriefSectionHeader.h"

#include "brief/views/BriefViewKit_p.h"
#include "design/core/Palette.h"

#include <QLabel>

namespace scrivet {

using namespace detail;

BriefSectionHeader::BriefSectionHeader(const QString &title, const std::optional<QString> &trailing, double size,
                                       QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(title);
    QHBoxLayout *layout = row(8, this);
    layout->addWidget(captionLabel(title, size, 1, Palette::inkSecondary()), 0, Qt::AlignBaseline);
    if (!trailing) {
        layout->addStretch(1);
        return;
    }
    // The trailing text keeps to the right end and, in a narrow column,
    // wraps there rather than running past the edge.
    QLabel *end = briefLabel(*trailing, 11, QFont::Normal, Palette::inkMuted(), true);
    end->setAlignment(Qt::AlignRight | Qt::AlignTop);
    layout->addWidget(end, 1, Qt::AlignBaseline);
}

} // namespace scrivet
