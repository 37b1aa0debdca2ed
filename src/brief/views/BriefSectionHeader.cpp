#include "brief/views/BriefSectionHeader.h"

#include "brief/views/BriefViewKit_p.h"

namespace scrivet {

BriefSectionHeader::BriefSectionHeader(const QString &title, const std::optional<QString> &trailing, double size,
                                       QWidget *parent)
    : QWidget(parent)
{
    QHBoxLayout *layout = detail::row(0, this);
    layout->addWidget(detail::sectionHeader(title, trailing, size));
    setAccessibleName(title);
}

} // namespace scrivet
