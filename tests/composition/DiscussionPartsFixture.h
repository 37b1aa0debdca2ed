#pragma once

// A composition view model over the screens' fixture for the discussion
// tab's parts: a piece with one prompt and its paragraphs, the real
// conversation and review services on the fake Messages API server, and the
// redraft aim answered when the test says. The parts are shown in a host at
// the margin's width.

#include "ScreenFixture.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/RememberedMarginTabs.h"
#include "composition/services/CompositionConversationService.h"
#include "composition/services/DraftReviewService.h"
#include "model/conversation/CompositionTurn.h"
#include "model/conversation/DiscussionQueueItem.h"
#include "model/project/Mode.h"

#include <QPromise>
#include <QVBoxLayout>
#include <QWidget>

namespace scrivet::test {

// The real conversation, with the redraft aims held until answered.
struct HeldIntents final : CompositionConversing {
    explicit HeldIntents(LLMClient &client) : real(client) { }
    CompositionConversationService real;
    std::vector<std::shared_ptr<QPromise<std::optional<QString>>>> intents;

    std::unique_ptr<PartialStream<CompositionReplyPartial>> streamReply(const Request &request) override
    {
        return real.streamReply(request);
    }
    QFuture<std::optional<QString>> inferRedraftIntent(WritingType, const QString &,
                                                       const std::vector<Request::Turn> &) override
    {
        auto promise = std::make_shared<QPromise<std::optional<QString>>>();
        promise->start();
        intents.push_back(promise);
        return promise->future();
    }
    void answer(std::size_t index, std::optional<QString> intent)
    {
        intents.at(index)->addResult(intent);
        intents.at(index)->finish();
    }
};

class DiscussionPartsFixture : public ScreenFixture {
public:
    explicit DiscussionPartsFixture(const QString &writingType = QStringLiteral("personalEssay"))
    {
        piece = project(QStringLiteral("The harbor"), 1, Phase::composition);
        piece->writingTypeRaw.set(writingType);
        prompt = ScreenFixture::prompt(piece, QStringLiteral("Write about the harbor"), 0, Phase::composition);
        context().save();
        workspace().setActiveProject(piece);
    }

    RememberedMarginTabs tabs;
    Project *piece = nullptr;
    Prompt *prompt = nullptr;
    std::shared_ptr<HeldIntents> conversation = std::make_shared<HeldIntents>(llm.client);
    std::unique_ptr<CompositionViewModel> model;

    // The view model over these paragraphs, appeared.
    CompositionViewModel &open(const QStringList &paragraphs, bool withReview = true)
    {
        for (qsizetype i = 0; i < paragraphs.size(); ++i) {
            auto *paragraph = context().insert(std::make_unique<Paragraph>(paragraphs.at(i), i, clock()));
            paragraph->promptID.set(prompt->id());
            paragraph->project.set(piece);
        }
        context().save();
        CompositionViewModel::Services services;
        services.conversationService = conversation;
        if (withReview)
            services.reviewService = std::make_shared<DraftReviewService>(llm.client);
        model = std::make_unique<CompositionViewModel>(context(), std::move(services), tabs, clock());
        model->setWorkspace(&workspace());
        model->onAppear();
        drainEvents();
        return *model;
    }

    // The writer types: the buffer changes and the editor tells the model.
    void type(const QString &text)
    {
        model->setEditorBuffer(text);
        model->editorBufferDidChange();
    }

    // A writer turn already in the conversation.
    CompositionTurn *writerTurn(const QString &text)
    {
        auto *turn = context().insert(std::make_unique<CompositionTurn>(QStringLiteral("writer"), text,
                                                                        model->conversationTurns().size(), prompt->id(),
                                                                        std::nullopt, false, clock()));
        turn->project.set(piece);
        QList<CompositionTurn *> turns = model->conversationTurns();
        turns.append(turn);
        model->setConversationTurns(turns);
        return turn;
    }

    // A queued item stored a minute after the last, the queue reloaded.
    DiscussionQueueItem *queue(DiscussionQueueItem::Entry entry)
    {
        clock().advance(60'000);
        auto *item = context().insert(std::make_unique<DiscussionQueueItem>(std::move(entry), clock()));
        item->project.set(piece);
        context().save();
        model->reloadDiscussionQueue(*piece);
        return item;
    }

    // The reply the next writer turn gets.
    void scriptReply(const QString &text)
    {
        llm.server.enqueue(ScriptedReply::eventStream(
            {StreamEvents::textStream({QStringLiteral("<reply>") + text + QStringLiteral("</reply>")})}));
    }
};

// A window the width of the margin holding one part at its top.
inline std::unique_ptr<QWidget> marginHost(QWidget *part, int width = 360)
{
    auto host = std::make_unique<QWidget>();
    host->setObjectName(QStringLiteral("marginHost"));
    host->setAutoFillBackground(true);
    QPalette palette = host->palette();
    palette.setColor(QPalette::Window, QColor(0xFC, 0xFA, 0xF5));
    host->setPalette(palette);
    auto *column = new QVBoxLayout(host.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(part);
    column->addStretch(1);
    host->resize(width, 640);
    host->show();
    drainEvents();
    return host;
}

} // namespace scrivet::test
