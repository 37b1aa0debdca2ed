#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <vector>

namespace scrivet {

class Project;

// What another prompt of the same piece (a sibling) already draws on: its
// text, its harvest's summary, an excerpt of its latest draft and the notes
// the writer reserved for it. Draft generation and scaffolding put it in
// front of the model so one story does not anchor two answers.
struct SiblingPromptMaterial {
    QString promptText;
    std::optional<QString> harvestSummary;
    // At most 1,500 characters and the cut mark.
    std::optional<QString> draftExcerpt;
    // Oldest first, at most 8, each at most 240 characters and the cut mark.
    QStringList assignedNotes;

    friend bool operator==(const SiblingPromptMaterial &, const SiblingPromptMaterial &) = default;

    static constexpr qsizetype draftLimit = 1500;
    static constexpr qsizetype noteLimit = 240;
    static constexpr qsizetype maxNotes = 8;

    // The project's other prompts in prompt order, each with its material;
    // a sibling with none is left out. Empty without a prompt id. Reads
    // records: main thread.
    static std::vector<SiblingPromptMaterial> collect(const Project &project, const std::optional<QUuid> &promptID);
    // The context block for a model request; none for an empty list.
    static std::optional<QString> promptBlock(const std::vector<SiblingPromptMaterial> &siblings);
    // The text trimmed; when longer than `limit` characters, cut back to the
    // last space within them (or at the limit without one) and " […]" added.
    static QString excerpt(QStringView text, qsizetype limit);
};

} // namespace scrivet
