#pragma once

#include "papercheck/core/SubmissionIssue.h"

#include <QWidget>
#include <functional>

namespace scrivet {

// One thing to fix before submitting: its severity glyph, its sentence and,
// when it points at one, its paragraph chip.
class IssueRow final : public QWidget {
    Q_OBJECT

public:
    IssueRow(const PaperCheck::SubmissionIssue &issue, std::function<void(int)> onSelectParagraph,
             QWidget *parent = nullptr);
};

} // namespace scrivet
