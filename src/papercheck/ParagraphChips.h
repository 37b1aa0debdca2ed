#pragma once

#include <QWidget>
#include <functional>

namespace scrivet {

// Up to four "¶n" chips, one per paragraph index (from 0) in the given order,
// each showing the writer's number (from 1); a click passes the index on.
// Always at its ideal size.
class ParagraphChips final : public QWidget {
    Q_OBJECT

public:
    ParagraphChips(const std::vector<int> &paragraphs, std::function<void(int)> onSelect, QWidget *parent = nullptr);
};

} // namespace scrivet
