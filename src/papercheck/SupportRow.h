#pragma once

#include "papercheck/core/SectionSupport.h"

#include <QWidget>
#include <functional>

namespace scrivet {

// One section of the support map: its title (a click goes to it), how many
// notes it cites, and a line per long paragraph without a note.
class SupportRow final : public QWidget {
    Q_OBJECT

public:
    SupportRow(const PaperCheck::SectionSupport &section, std::function<void(int)> onSelectParagraph,
               QWidget *parent = nullptr);
};

} // namespace scrivet
