#pragma once

#include <QString>

namespace scrivet {

// Why draft generation gave no draft although every model call succeeded:
// no attempt held a usable paragraph. Model-call failures stay LLMErrors.
class DraftGenerationError {
public:
    enum class Kind { emptyDraft };

    static DraftGenerationError emptyDraft() { return DraftGenerationError(Kind::emptyDraft); }

    Kind kind() const { return m_kind; }
    // "Scrivet didn't return a draft. Try again."
    QString description() const;
    // For the log.
    QString detail() const;

    friend bool operator==(const DraftGenerationError &, const DraftGenerationError &) = default;

private:
    explicit DraftGenerationError(Kind kind) : m_kind(kind) { }

    Kind m_kind;
};

} // namespace scrivet
