/*
 * Lets a test hold a scoring run open, look at the state in between, and then decide how it ends.
 * Code under test calls scoreFits, which stores its arguments in calls and returns an unfinished
 * future; answer or fail then closes the latest one, so a call must have been made first.
 * MaterialFixture supplies the data for such a run: one project inserted at construction, to which
 * addPrompt and addNote attach their objects.
 */
#pragma once

// A piece with prompts and working notes in a store file in a temporary
// folder, a manual clock, and a scoring service whose answer the test gives.

#include "core/Clock.h"
#include "material/core/MaterialFitServicing.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "store/Context.h"

#include <QPromise>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <memory>

namespace scrivet::test {

// Records each call and leaves its future open until the test answers it.
class ControlledFitService final : public MaterialFitServicing {
public:
    struct Call {
        std::optional<QString> objective;
        std::vector<PromptInput> prompts;
        std::vector<NoteInput> notes;
        // Held here because a QPromise destroyed before it finishes cancels its future; the shared
        // pointer also keeps Call copyable, which a move-only QPromise would not.
        std::shared_ptr<QPromise<std::vector<NoteFitResult>>> promise;
    };

    QFuture<std::vector<NoteFitResult>> scoreFits(const std::optional<QString> &objective,
                                                  const std::vector<PromptInput> &prompts,
                                                  const std::vector<NoteInput> &notes) override
    {
        auto promise = std::make_shared<QPromise<std::vector<NoteFitResult>>>();
        promise->start();
        calls.push_back({objective, prompts, notes, promise});
        return promise->future();
    }

    void answer(std::vector<NoteFitResult> results)
    {
        calls.back().promise->addResult(std::move(results));
        // A result alone leaves the future running; finish is what lets a waiter go on.
        calls.back().promise->finish();
    }

    template <typename Error>
    void fail(Error error)
    {
        calls.back().promise->setException(std::make_exception_ptr(std::move(error)));
        calls.back().promise->finish();
    }

    std::vector<Call> calls;
};

class MaterialFixture {
public:
    MaterialFixture()
    {
        // No busy wait, so a lock held by another connection fails a save at once.
        m_context = store::Context::open(storePath(), nullptr, store::OpenOptions{0});
        m_project = m_context->insert(std::make_unique<Project>(QStringLiteral("Applications"), QString(), std::nullopt,
                                                                std::nullopt, Phase::discovery, m_clock));
    }

    store::Context &context() { return *m_context; }
    Project &project() { return *m_project; }
    ManualClock &clock() { return m_clock; }
    QString storePath() const { return m_dir.filePath(QStringLiteral("scrivet.store")); }

    Prompt *addPrompt(QString text, qint64 orderIndex, std::optional<qint64> wordLimit = std::nullopt)
    {
        return m_context->insert(
            std::make_unique<Prompt>(std::move(text), wordLimit, orderIndex, Phase::discovery, m_project, m_clock));
    }

    WorkingNote *addNote(QString text, std::optional<double> surprise = std::nullopt,
                         std::optional<CoverageDimension> dimension = std::nullopt)
    {
        WorkingNote::Material material;
        material.text = std::move(text);
        material.surpriseScore = surprise;
        material.dimension = dimension;
        auto *note = m_context->insert(std::make_unique<WorkingNote>(std::move(material), m_clock));
        note->project.set(m_project);
        // Moves time on after each note, so the next one is made at a later clock reading. Prompts
        // don't do this; their order comes from orderIndex.
        m_clock.advance(1000);
        return note;
    }

private:
    // Declared before the context, so it is destroyed after it: the store is closed before its
    // folder is removed.
    QTemporaryDir m_dir;
    ManualClock m_clock{QDateTime(QDate(2026, 5, 4), QTime(9, 0), QTimeZone::utc())};
    std::unique_ptr<store::Context> m_context;
    Project *m_project = nullptr;
};

} // namespace scrivet::test
