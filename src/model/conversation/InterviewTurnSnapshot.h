#pragma once

#include "model/conversation/InterviewSpeaker.h"

#include <QString>
#include <QUuid>

namespace scrivet {

// One turn of the discovery interview as a model request carries it, copied
// when the request is built.
struct InterviewTurnSnapshot {
    QUuid id;
    InterviewSpeaker speaker = InterviewSpeaker::writer;
    QString text;

    friend bool operator==(const InterviewTurnSnapshot &, const InterviewTurnSnapshot &) = default;
};

} // namespace scrivet
