#pragma once

#include "core/Json.h"
#include "model/conversation/InterviewSpeaker.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <vector>

namespace scrivet {

// One turn of the mentor's rolling window.
struct MentorTurn {
    InterviewSpeaker speaker = InterviewSpeaker::mentor;
    QString text;
    QDateTime createdAt;

    friend bool operator==(const MentorTurn &a, const MentorTurn &b)
    {
        return a.speaker == b.speaker && a.text == b.text && a.createdAt == b.createdAt;
    }

    // {"speaker", "text", "createdAt"}, the date as ISO-8601 UTC text in whole
    // seconds; all three keys required.
    Json toJson() const;
    static MentorTurn fromJson(const QJsonValue &value);

    // The stored window: a JSON array of turns, oldest first. None when the
    // bytes do not decode; encoding gives none when a turn cannot be written.
    static std::optional<std::vector<MentorTurn>> decodeWindow(const QByteArray &bytes);
    static std::optional<QByteArray> encodeWindow(const std::vector<MentorTurn> &turns);
};

} // namespace scrivet
