#pragma once

#include "papercheck/core/NoteFlag.h"

#include <QWidget>
#include <functional>

namespace scrivet {

// One note-form flag: the note's number, its sentence with emphasis and code
// shown as styling, and the chip of the note's paragraph.
class NoteFlagRow final : public QWidget {
    Q_OBJECT

public:
    NoteFlagRow(const PaperCheck::NoteFlag &flag, std::function<void(int)> onSelectParagraph,
                QWidget *parent = nullptr);
};

} // namespace scrivet
