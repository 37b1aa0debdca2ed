#pragma once

#include <QString>
#include <QUuid>
#include <optional>

namespace scrivet {

class Project;

// What a piece went through on its way to being final: its versions, word
// counts and critique readings, and the final text.
struct FinalMoment {
    QUuid projectID;
    std::optional<QUuid> promptID;
    // The piece's title, or "Untitled" when it is empty.
    QString title;
    // The final draft's body.
    QString text;
    qint64 firstVersion = 0;
    qint64 finalVersion = 0;
    qsizetype firstWords = 0;
    qsizetype finalWords = 0;
    // Critique readings over the prompt's live drafts.
    qsizetype readings = 0;
    bool isStudentWork = false;

    // The piece's id and the final version: "<UUID>-<version>".
    QString id() const;
    // "v1 → v3 · 812 → 1040 words · 2 critique readings", the parts that apply.
    QString summaryLine() const;

    // Words as the moment counts them: pieces between white space.
    static qsizetype wordCount(const QString &text);
    // Student work: a student writing type, or a stored one that names none.
    static bool isStudentWriting(const QString &writingTypeRaw);

    bool operator==(const FinalMoment &) const = default;
};

} // namespace scrivet
