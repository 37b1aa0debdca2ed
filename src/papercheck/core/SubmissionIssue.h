#pragma once

#include <QString>
#include <optional>

namespace scrivet::PaperCheck {

// One thing to fix before handing the paper in: a placeholder, a numbering
// slip, a note that does not pair up, or a body over the limit.
struct SubmissionIssue {
    enum class Kind {
        placeholder,
        numberingGap,
        numberingDuplicate,
        numberingOrder,
        headingFormat,
        noteWithoutDefinition,
        definitionWithoutNote,
        duplicateNote,
        noteNumberingGap,
        overWordLimit,
    };
    // Ordered: info < warning < problem.
    enum class Severity { info = 0, warning = 1, problem = 2 };

    Kind kind = Kind::placeholder;
    Severity severity = Severity::info;
    QString message;
    std::optional<int> paragraph; // none for an issue about the whole paper

    static QString rawValue(Kind kind);
    // Kind, "-", paragraph (−1 without one), "-", message.
    QString identity() const;

    friend bool operator==(const SubmissionIssue &, const SubmissionIssue &) = default;
};

} // namespace scrivet::PaperCheck
