#pragma once

#include "critique/engine/CritiquePartial.h"
#include "model/critique/CritiqueSectionScope.h"
#include "model/critique/Recipient.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QUuid>
#include <optional>

namespace scrivet {

// A reading as it streams, kept with the piece's work rather than with the
// screen that started it: what it reads and for whom, when it started, and
// every partial so far in order (text deltas that follow one another run
// together), so that a screen coming back while it runs shows its text so far
// and follows it from there, without a second model call. Main thread only.
class CritiqueLiveReading final : public QObject {
    Q_OBJECT

public:
    // What a reading reads, and for whom.
    struct Setup {
        QUuid projectID;
        std::optional<QUuid> promptID;
        // The exact text read.
        QString body;
        std::optional<Recipient> recipient;
        bool includeMechanics = false;
        std::optional<CritiqueSectionScope> sectionScope;
    };

    CritiqueLiveReading(Setup setup, QDateTime startedAt);

    const Setup &setup() const { return m_setup; }
    const QDateTime &startedAt() const { return m_startedAt; }
    const QList<CritiquePartial> &partials() const { return m_partials; }

    // Keeps the partial and tells of it.
    void add(const CritiquePartial &partial);

signals:
    void arrived(const scrivet::CritiquePartial &partial);

private:
    Setup m_setup;
    QDateTime m_startedAt;
    QList<CritiquePartial> m_partials;
};

} // namespace scrivet
