#pragma once

#include "model/conversation/InterviewSpeaker.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

namespace scrivet {

// The readable copy of a project's discovery interview, one file per project.
// Every field is always written and required when read; dates are ISO-8601
// UTC text in whole seconds.
struct TranscriptRecord {
    struct Turn {
        QUuid id;
        InterviewSpeaker speaker = InterviewSpeaker::mentor;
        QString text;
        QDateTime createdAt;
        qint64 orderIndex = 0;
        QList<QUuid> hiddenPromptIDs;

        friend bool operator==(const Turn &, const Turn &) = default;
    };

    QUuid projectID;
    QDateTime createdAt;
    QDateTime updatedAt;
    QList<Turn> turns;

    friend bool operator==(const TranscriptRecord &, const TranscriptRecord &) = default;

    QByteArray encoded() const;
    // Throws JsonError when a key is missing or a value has the wrong form.
    static TranscriptRecord decoded(QByteArrayView bytes);
};

} // namespace scrivet
