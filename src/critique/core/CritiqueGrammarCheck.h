#pragma once

#include "critique/engine/CritiqueSection.h"

#include <QObject>
#include <QUuid>
#include <functional>
#include <optional>

namespace scrivet {

class CritiqueResult;
class Project;

// The grammar-check choice on the critique screen: whether the next reading
// checks grammar and citations (kept on the piece), what the newest reading
// did, and the note telling the writer the next reading will differ. Main
// thread only.
class CritiqueGrammarCheck final : public QObject {
    Q_OBJECT

public:
    // The choice as it stood when a reading was made, for a reading that
    // does not record it.
    struct AtReading {
        QUuid readingID;
        bool value = false;
        friend bool operator==(const AtReading &, const AtReading &) = default;
    };

    // The piece shown, its newest whole-draft reading, whether a reading
    // runs, and how the context is saved.
    struct Sources {
        std::function<Project *()> piece;
        std::function<CritiqueResult *()> latestReading;
        std::function<bool()> reading;
        std::function<bool()> save;
    };

    explicit CritiqueGrammarCheck(Sources sources, QObject *parent = nullptr);

    bool includeMechanics() const;
    // Keeps the choice on the piece and saves; the newest reading keeps the
    // choice it was made with.
    void setIncludeMechanics(bool value);
    MechanicsNoteState noteState() const;

    const std::optional<AtReading> &atReading() const { return m_atReading; }
    void setAtReading(const std::optional<AtReading> &value);
    // Notes the choice the newest reading was made with, once per reading,
    // unless a reading runs.
    void recordAtReading(bool previous);
    std::optional<bool> latestReadingIncluded() const;

signals:
    void changed();

private:
    Sources m_sources;
    std::optional<AtReading> m_atReading;
};

} // namespace scrivet
