#pragma once

#include "model/project/WritingType.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace scrivet {

class Project;

// What the writing backup reads of one piece, copied out of the store so the
// Markdown can be composed and written away from the main thread. Lists keep
// the piece's stored relationship order; drafts in the Trash are left out.
struct WritingBackupPiece {
    struct Prompt {
        QUuid id;
        QString text;
        qint64 orderIndex = 0;
    };
    struct Paragraph {
        QString content;
        qint64 orderIndex = 0;
        std::optional<QUuid> promptID;
        QDateTime updatedAt;
    };
    struct Draft {
        qint64 version = 0;
        QString body;
        QDateTime createdAt;
        std::optional<QDateTime> finalizedAt;
        std::optional<QUuid> promptID;
    };

    QUuid id;
    QString title;
    WritingType writingType = WritingType::studentApplication;
    QDateTime updatedAt;
    QString seedText;
    // When every prompt group's latest draft is final: the latest final date.
    std::optional<QDateTime> finalDate;
    QList<Prompt> prompts;
    QList<Paragraph> paragraphs;
    QList<Draft> liveDrafts;

    // Copies the piece. Main thread only: it reads the store's records.
    static WritingBackupPiece of(const Project &project);
};

} // namespace scrivet
