#pragma once

#include <QWidget>
#include <functional>

namespace scrivet {

// Up to four "¶n" chips, one per paragraph number in the given order; a
// click passes the number on unchanged. Always at its ideal size.
class ParagraphChips final : public QWidget {
    Q_OBJECT

public:
    ParagraphChips(const std::vector<int> &paragraphs, std::function<void(int)> onSelect, QWidget *parent = nullptr);
};

} // namespace scrivet
