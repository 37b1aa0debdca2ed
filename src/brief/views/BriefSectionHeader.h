#pragma once
#include <QWidget>
#include <optional>

namespace scrivet {

// A section's header: the title upper-cased at the given size and, at the
// far end, an optional trailing text.
class BriefSectionHeader final : public QWidget {
    Q_OBJECT
public:
    BriefSectionHeader(const QString &title, const std::optional<QString> &trailing, double size,
                       QWidget *parent = nullptr);
};

} // namespace scrivet
