#pragma once

#include "critique/engine/CritiqueSection.h"
#include "critique/engine/CritiqueSectionMemory.h"
#include "critique/engine/SampleFixture.h"
#include "model/project/WritingType.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace scrivet {

class CritiqueResult;
class Draft;
class FixtureLoader;
class Project;

// What the critique screen starts from: the built-in samples, the text and
// kind of writing a fresh screen reads, and the section it opens on, chosen
// from the section last shown for the piece and the readings already seen
// (the memory every screen shares). Main thread only.
class CritiqueSetup final : public QObject {
    Q_OBJECT

public:
    // The piece shown, its newest live draft, its newest whole-draft reading
    // and the reading on screen.
    struct Sources {
        std::function<Project *()> piece;
        std::function<Draft *()> newestLiveDraft;
        std::function<CritiqueResult *()> latestReading;
        std::function<CritiqueResult *()> displayedReading;
    };

    // The text a fresh screen reads and the kind of writing it is.
    struct SeededDraft {
        QString body;
        WritingType writingType = WritingType::studentApplication;
        friend bool operator==(const SeededDraft &, const SeededDraft &) = default;
    };

    explicit CritiqueSetup(Sources sources,
                           std::shared_ptr<CritiqueSectionMemory> memory = CritiqueSectionMemory::shared(),
                           QObject *parent = nullptr);

    const QList<SampleFixture> &samples() const { return m_samples; }
    const std::optional<QString> &sampleLoadError() const { return m_sampleLoadError; }
    // Loads every sample, or none and the sentence saying why.
    void loadSamples(const FixtureLoader &loader);

    // The newest draft's text, else the piece's seed text; none when neither
    // has words or no piece is shown. A piece of an unknown kind reads as an
    // application.
    std::optional<SeededDraft> seededDraft() const;
    // The section the screen opens on: the findings while a reading runs or
    // when a section reading is shown, the rubric for a paper's reading not
    // yet seen, else the section last shown for the piece (the rubric only
    // for a paper). The newest reading counts as seen from then on.
    CritiqueSection chooseInitialSection(bool streaming);
    // Whether the newest draft has no reading yet.
    bool newestDraftUnread() const;

    CritiqueSectionMemory &sectionMemory() const { return *m_memory; }
    // Remembers the section for the piece shown.
    void rememberSection(CritiqueSection section);
    void noteSeen(const QUuid &readingID);

signals:
    void samplesChanged();

private:
    Sources m_sources;
    std::shared_ptr<CritiqueSectionMemory> m_memory;
    QList<SampleFixture> m_samples;
    std::optional<QString> m_sampleLoadError;
};

} // namespace scrivet
