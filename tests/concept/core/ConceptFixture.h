/*
 * Builds the room's surroundings for a test: a workspace and store from WorkspaceFixture, the
 * fakes as public members, and a view model wired to them. A test usually makes a piece active,
 * adds turns, calls makeViewModel() and onAppear(), then drives the fakes and reads the model, the
 * records or the presence mode. View models made here share the fakes, the store and the presence
 * controller, so one can be closed and another opened to look at what outlasts a room.
 */
#pragma once

// The Concept view model over a real store in a temporary folder, with
// scripted stand-ins for its model services.

#include "ConceptFakes.h"
#include "WorkspaceFixture.h"
#include "concept/core/ConceptViewModel.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/Prompt.h"
#include "workspace/MentorPresenceController.h"

#include <QPromise>
#include <QSignalSpy>
#include <deque>

namespace scrivet::test {

class ConceptFixture : public WorkspaceFixture {
public:
    // Held by shared pointer because the view model's services take the same objects; the test
    // keeps its own handle to script them and to read what was asked.
    std::shared_ptr<FakeDiscovery> discovery = std::make_shared<FakeDiscovery>();
    std::shared_ptr<FakeOpener> opener = std::make_shared<FakeOpener>();
    std::shared_ptr<FakeQuality> quality = std::make_shared<FakeQuality>();
    std::shared_ptr<FakeNotes> notes = std::make_shared<FakeNotes>();
    std::shared_ptr<FakeHarvest> harvest = std::make_shared<FakeHarvest>();
    std::shared_ptr<FakePrelude> prelude = std::make_shared<FakePrelude>();
    MentorPresenceController presence;
    QTemporaryDir transcriptDir;

    // Which optional services the view model gets.
    struct Options {
        // The opener is on by default, so a seeded piece without turns begins with it; tests
        // switch the other services on by name, as in {.quality = true}.
        bool opener = true;
        bool quality = false;
        bool harvest = false;
        bool prelude = false;
        std::optional<QString> transcriptFolder;
        std::optional<QString> fallbackFolder;
    };

    std::unique_ptr<ConceptViewModel> makeViewModel(Options options)
    {
        // A service that is switched off is passed as null, though its fake still exists.
        // Discovery and the notes service are always given.
        ConceptServices services{discovery,
                                 notes,
                                 options.opener ? opener : nullptr,
                                 options.quality ? quality : nullptr,
                                 options.harvest ? harvest : nullptr,
                                 options.prelude ? prelude : nullptr};
        ConceptTranscripts transcripts{TranscriptStore(options.transcriptFolder.value_or(transcriptDir.path())),
                                       options.fallbackFolder};
        // The clock and the waits come from the fixture, so a test moves timed steps on itself
        // instead of sleeping.
        auto model = std::make_unique<ConceptViewModel>(std::move(services), std::move(transcripts), context(), clock(),
                                                        waits());
        model->setWorkspace(&workspace());
        model->setMentorStore(&mentor());
        model->setPresenceController(&presence);
        return model;
    }
    std::unique_ptr<ConceptViewModel> makeViewModel() { return makeViewModel(Options{}); }

    // A piece made active, with one prompt when `withPrompt`.
    Project *activePiece(const QString &seed = QStringLiteral("A letter to my brother about the boat"),
                         bool withPrompt = true)
    {
        Project *piece = project(QStringLiteral("Piece"));
        piece->seedText.set(seed);
        if (withPrompt)
            prompt(piece, QStringLiteral("Write about the boat."));
        // Saved before the piece is made active, so the room starts from stored records.
        context().save();
        workspace().setActiveProject(piece);
        return piece;
    }

    // Adds a turn without saving. The order index is taken as given, so tests can make ties and
    // gaps on purpose.
    InterviewTurn *turn(Project *piece, InterviewSpeaker speaker, const QString &text, qint64 orderIndex,
                        std::optional<QUuid> promptID)
    {
        auto *t = context().insert(std::make_unique<InterviewTurn>(speaker, text, orderIndex, promptID, clock()));
        t->project.set(piece);
        return t;
    }

    WorkingNote *note(Project *piece, const QString &text, std::optional<CoverageDimension> dimension,
                      bool pinned = false, std::optional<double> surprise = std::nullopt)
    {
        WorkingNote::Material material;
        material.text = text;
        material.dimension = dimension;
        material.pinned = pinned;
        material.surpriseScore = surprise;
        auto *n = context().insert(std::make_unique<WorkingNote>(material, clock()));
        n->project.set(piece);
        return n;
    }

    // Empty when no prompt is active, so it can be passed straight on as a turn's prompt.
    std::optional<QUuid> activePromptID()
    {
        return workspace().activePrompt() ? std::optional(workspace().activePrompt()->id()) : std::nullopt;
    }
};

} // namespace scrivet::test
