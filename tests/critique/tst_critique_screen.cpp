#include "PlainSql.h"
#include "ScreenFixture.h"
#include "Screenshot.h"
#include "ScrollPlace.h"
#include "TabCycle.h"
#include "ThreadPoolHold.h"
#include "core/CritiqueTestSupport.h"
#include "core/WorkPool.h"
#include "critique/CompletedCritiqueView.h"
#include "critique/CritiqueParts.h"
#include "critique/CritiqueScreens.h"
#include "critique/CritiqueView.h"
#include "critique/MarginCanvas.h"
#include "critique/ReaderExperienceViews.h"
#include "critique/ReaderExperienceViews_p.h"
#include "critique/RecipientSurface.h"
#include "critique/StreamingProgress.h"
#include "critique/core/CritiqueKeeper.h"
#include "critique/engine/CritiqueSections.h"
#include "design/ManuscriptParagraphText.h"
#include "design/NoteInput.h"
#include "design/ScrivetFonts.h"
#include "design/SelectableText.h"
#include "design/SelectableText_p.h"
#include "design/Transitions.h"
#include "design/core/Motion.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "shell/core/GenericFeedbackNudgeModel.h"
#include "shell/parts/GenericFeedbackNudge.h"
#include "shell/parts/ScreenRegistry.h"
#include "workspace/PieceModelWork.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;
using Kind = CritiqueViewModel::Phase::Kind;

namespace {

const QSize critiqueScreenSize(1440, 900);

// A whole reading, its pieces 40 ms apart: long enough to be seen streaming.
ScriptedReply slowReading()
{
    return readingReply(readingDeltas(), QStringLiteral("end_turn"), 40);
}

// As slowReading, the second and third findings each held back until the
// test lets them go (FakeMessagesServer::releaseHeld).
ScriptedReply readingHeldAtFindings()
{
    ScriptedReply reply = slowReading();
    const QStringList deltas = readingDeltas();
    for (qsizetype i = 0; i < deltas.size(); ++i) {
        // The first piece starts the message; each delta has its own.
        if (deltas.at(i).startsWith(QStringLiteral("<finding category=\"tonal\"")) ||
            deltas.at(i).startsWith(QStringLiteral("<finding category=\"audience\"")))
            reply.pieces[i + 1].held = true;
    }
    return reply;
}

// A reading of two findings whose summaries and advice each take two lines
// in a card, its delta `held` held back until the test lets it go: 2 holds
// the second finding, 5 the letter's end.
ScriptedReply readingOfTwoLineFindings(int held)
{
    QStringList deltas{
        QStringLiteral("<readiness>close: nearly there</readiness>\n<central_argument>The essay argues that the "
                       "claim holds.</central_argument>\n<opening_hook>It opens on the claim.</opening_hook>\n"
                       "<findings>\n"),
    };
    for (const QString &paragraph : {QStringLiteral("0"), QStringLiteral("2")})
        deltas.append(QStringLiteral("<finding category=\"structural\" paragraph=\"%1\"><summary>The aside about "
                                     "the weather stalls the argument for a while.</summary><reader_impact>The "
                                     "reader loses the thread.</reader_impact><recommendation>Cut the aside, or "
                                     "move it after the claim it delays.</recommendation></finding>\n")
                          .arg(paragraph));
    deltas << QStringLiteral("</findings>\n<full_critique>Dear writer, ") << QStringLiteral("this is close.")
           << QStringLiteral("</full_critique>");
    ScriptedReply reply = readingReply(deltas);
    // The first piece starts the message; each delta has its own.
    reply.pieces[held + 1].held = true;
    return reply;
}

// A reading whose letter, `line` over and over, runs past what is read on
// the main thread.
ScriptedReply longLetterReading(const QString &line)
{
    QString letter;
    while (letter.size() < CritiqueViewModel::letterReadAsideFrom)
        letter += line;
    QStringList deltas = readingDeltas(false);
    deltas.append(QStringLiteral("<full_critique>%1</full_critique>").arg(letter));
    return readingReply(deltas);
}

// A draft of twelve paragraphs of five sentences: longer than the room's
// view at its size.
QString twelveParagraphs()
{
    QStringList paragraphs;
    for (int i = 1; i <= 12; ++i)
        paragraphs.append(
            QStringLiteral("Paragraph %1 opens on the harbour. The ledgers lie open on the table, one line a "
                           "day. The sisters keep to their own sides and wait. Nobody names the house, "
                           "though both of them think of it. The kettle ticks as it cools.")
                .arg(i));
    return paragraphs.join(QStringLiteral("\n\n"));
}

// A screen fixture whose pieces read like the view model tests'.
class ScreenEnv : public ScreenFixture {
public:
    ScreenEnv()
    {
        // Controls jump to their end: nothing here waits for an animation
        // unless it turns motion on itself.
        setReduceMotion(true);
        CritiqueSectionMemory::shared()->lastSection.clear();
        CritiqueSectionMemory::shared()->seenReadings.clear();
        screen = std::make_unique<ScreenContext>(screenContext());
    }

    Project *piece(const QString &body = threeParagraphs, bool withDraft = true)
    {
        Project *p = project(QStringLiteral("The Claim"));
        p->writingTypeRaw.set(QStringLiteral("personalEssay"));
        Prompt *pr = prompt(p, QStringLiteral("Prompt"));
        int order = 0;
        for (const QString &text : text::splitIntoParagraphs(body)) {
            Paragraph *para = paragraph(p, text);
            para->promptID.set(pr->id());
            para->orderIndex.set(order++);
        }
        if (withDraft) {
            Draft *d = draft(p, pr->id(), 1, 5);
            d->body.set(body);
        } else {
            p->seedText.set(body);
        }
        context().save();
        workspace().setActiveProject(p);
        workspace().setActivePrompt(pr);
        clock().set(clock().now().addSecs(600));
        return p;
    }

    // The piece of `body`, the replies the model gives in turn, and the
    // room opened on it, which reads the unread draft at once.
    std::unique_ptr<CritiqueView> openOn(const QList<ScriptedReply> &replies, const QString &body = threeParagraphs)
    {
        piece(body);
        for (const ScriptedReply &reply : replies)
            llm.server.enqueue(reply);
        return open();
    }

    std::unique_ptr<CritiqueView> open()
    {
        auto view = std::make_unique<CritiqueView>(*screen);
        view->resize(critiqueScreenSize);
        view->show();
        view->appeared();
        return view;
    }

    bool waitIdle(CritiqueView &view, int ms = 10000)
    {
        CritiqueViewModel *vm = view.viewModel();
        if (!vm->isBusy())
            return true;
        QSignalSpy idle(vm, &CritiqueViewModel::becameIdle);
        return idle.wait(ms) || !vm->isBusy();
    }

    std::unique_ptr<ScreenContext> screen;
};

template <typename T>
T *shownIn(CritiqueView &view)
{
    drainEvents();
    return qobject_cast<T *>(view.content());
}

} // namespace

class tst_critique_screen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }

    void registered()
    {
        ScreenRegistry registry;
        registerCritiqueScreens(registry);
        QVERIFY(registry.hasScreen(ContentScreen::critique));
    }

    // Before any reading: the draft in the editor; typing a blank draft
    // turns "Run critique" off.
    void surface()
    {
        ScreenEnv env;
        env.piece(threeParagraphs, false);
        auto view = env.open();
        auto *surface = shownIn<RecipientSurface>(*view);
        QVERIFY(surface);
        QCOMPARE(surface->editor()->toPlainText(), threeParagraphs);
        QVERIFY(surface->runButton()->isEnabled());
        QVERIFY(windowScreenshot(view.get(), critiqueScreenSize, QStringLiteral("critique-surface")));
        surface->editor()->setPlainText(QStringLiteral("  \n\n "));
        QVERIFY(!surface->runButton()->isEnabled());
        surface->editor()->setPlainText(QStringLiteral("A"));
        QVERIFY(surface->runButton()->isEnabled());
        QCOMPARE(view->viewModel()->draftBody(), QStringLiteral("A"));
    }

    // The draft to critique takes no tab: Tab, sent with its tab character,
    // moves on towards "Run critique".
    void theDraftFieldTakesNoTab()
    {
        ScreenEnv env;
        env.piece(threeParagraphs, false);
        auto view = env.open();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        auto *surface = shownIn<RecipientSurface>(*view);
        QVERIFY(surface);
        QPlainTextEdit *editor = surface->editor();
        editor->setFocus(Qt::TabFocusReason);
        pressTabKey(editor);
        QCOMPARE(editor->toPlainText(), threeParagraphs);
        QVERIFY(QApplication::focusWidget() && QApplication::focusWidget() != editor);
    }

    // Every stop of the room's Tab cycle shows where the keyboard is: on the
    // draft to critique with the reader picker's tabs and cards, on a
    // reading as it streams, and on a finished reading under the voice
    // nudge, its header's chips, its sections and both "Start revising", in
    // either section.
    void everyStopShowsTheFocus_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("the draft to critique")
            << QString()
            << QStringList{QStringLiteral("critique-tab-archetype"), QStringLiteral("critique-tab-custom"),
                           QStringLiteral("scrivet::RecipientArchetypeCard"), QStringLiteral("critique-run")};
        QTest::newRow("a reading streaming") << QStringLiteral("streaming")
                                             << QStringList{QStringLiteral("critique-streaming-scroll"),
                                                            QStringLiteral("scrivet::CritiqueSectionSegment")};
        const QStringList reading{QStringLiteral("nudgeSetUpVoice"),
                                  QStringLiteral("nudgeNotNow"),
                                  QStringLiteral("critique-reader-chip"),
                                  QStringLiteral("critique-options-chip"),
                                  QStringLiteral("critique-readings-chip"),
                                  QStringLiteral("critique-start-revising"),
                                  QStringLiteral("scrivet::CritiqueSectionSegment"),
                                  QStringLiteral("critique-completed-scroll")};
        QTest::newRow("a reading's findings") << QStringLiteral("findings") << reading;
        QTest::newRow("its reader's experience") << QStringLiteral("readerExperience") << reading;
    }
    void everyStopShowsTheFocus()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, named);
        ScreenEnv env;
        std::unique_ptr<CritiqueView> view;
        if (state.isEmpty()) {
            env.piece(threeParagraphs, false);
            view = env.open();
            QVERIFY(shownIn<RecipientSurface>(*view));
        } else if (state == u"streaming") {
            view = env.openOn({readingHeldAtFindings()});
            QSignalSpy arrivals(view->viewModel(), &CritiqueViewModel::findingAppended);
            QVERIFY(arrivals.wait(10000));
            QVERIFY(shownIn<StreamingProgress>(*view));
        } else {
            view = env.openOn({readingReply(readingDeltas())});
            QVERIFY(env.waitIdle(*view));
            view->viewModel()->showSection(*enumFromRaw<CritiqueSection>(state));
            QVERIFY(shownIn<CompletedCritiqueView>(*view));
            QVERIFY(view->nudge());
        }
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        const QList<TabStop> stops = walkTabCycle(view.get());
        const QStringList names = stopNames(stops);
        for (const QString &name : std::as_const(named))
            QVERIFY2(names.contains(name), qPrintable(name + QStringLiteral(" not in ") + names.join(u", ")));
        const QStringList unseen = stopsShowingNoFocus(stops);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(", "))));
    }

    // An unread draft is read as the room opens: the cards arrive one by
    // one on rows built once, then the finished reading shows over the
    // draft with its tints, discs, mechanics and the unplaced group.
    void readsOnOpenAndShowsTheFinishedCanvas()
    {
        ScreenEnv env;
        auto view = env.openOn({readingHeldAtFindings()});
        auto *streaming = shownIn<StreamingProgress>(*view);
        QVERIFY(streaming);
        StreamingCanvas *canvas = streaming->canvas();
        QCOMPARE(canvas->rowCount(), 3);
        QSignalSpy arrivals(view->viewModel(), &CritiqueViewModel::findingAppended);
        QVERIFY(arrivals.wait(10000));
        drainEvents();
        QCOMPARE(arrivals.size(), 1);
        QCOMPARE(canvas->rowBuilds(), 1);
        QVERIFY(canvas->row(1)->findChild<QWidget *>(QStringLiteral("critique-streaming-finding-1")));
        QVERIFY(windowScreenshot(view.get(), critiqueScreenSize, QStringLiteral("critique-streaming")));
        QCOMPARE(streaming->header()->countLabel()->text(), QStringLiteral("1"));
        // With motion a new card unrolls into its margin and fades in; under
        // reduce motion (the first card) it stands at once.
        QVERIFY(!transitions::isPlaying(
            canvas->row(1)->findChild<QWidget *>(QStringLiteral("critique-streaming-finding-1"))));
        {
            setReduceMotion(false);
            const auto restore = qScopeGuard([] { setReduceMotion(true); });
            env.llm.server.releaseHeld();
            QVERIFY(arrivals.wait(10000));
            auto *arrived = canvas->row(2)->findChild<QWidget *>(QStringLiteral("critique-streaming-finding-2"));
            QVERIFY(arrived);
            QVERIFY(transitions::isPlaying(arrived));
            // Held half way: moved toward the margin's trailing edge, a
            // little smaller and half faded.
            auto *arrival = arrived->findChild<QVariantAnimation *>();
            QVERIFY(arrival);
            arrival->pause();
            arrival->setCurrentTime(arrival->duration() / 2);
            for (int i = 0; i < 4; ++i)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QVERIFY(windowScreenshot(view.get(), screenSize, QStringLiteral("critique-streaming-finding-arriving")));
            arrival->resume();
        }
        QCOMPARE(canvas->rowBuilds(), 1);
        QCOMPARE(canvas->row(2)->findChildren<QWidget *>(QStringLiteral("critique-streaming-finding-2")).size(), 1);

        QSignalSpy third(view->viewModel(), &CritiqueViewModel::findingAppended);
        env.llm.server.releaseHeld();
        QVERIFY(third.wait(10000));
        QVERIFY(canvas->unplacedGroup()->isVisibleTo(canvas));
        QVERIFY(canvas->unplacedGroup()->findChild<QWidget *>(QStringLiteral("critique-streaming-finding-3")));
        QCOMPARE(canvas->rowBuilds(), 1);

        QVERIFY(env.waitIdle(*view));
        auto *completed = shownIn<CompletedCritiqueView>(*view);
        QVERIFY(completed);
        MarginCanvas *margin = completed->marginCanvas();
        QVERIFY(margin);
        QVERIFY(margin->row(1)->findChild<QWidget *>(QStringLiteral("critique-finding-1")));
        QVERIFY(margin->row(0)->findChild<QWidget *>(QStringLiteral("critique-confirmation-1")));
        QVERIFY(margin->row(2)->findChild<QWidget *>(QStringLiteral("critique-mechanics")));
        QVERIFY(margin->unplacedGroup());
        QVERIFY(margin->unplacedGroup()->findChild<QWidget *>(QStringLiteral("critique-finding-3")));
        QVERIFY(!completed->failureBand()->isVisible());
        QVERIFY(env.workspace().backgroundLLM().isClear());
        // Voice not set up: the nudge shows in a band above the reading.
        QVERIFY(view->nudge());
        QVERIFY(windowScreenshot(view.get(), critiqueScreenSize, QStringLiteral("critique-finished-nudge")));
        screenshot(margin, QStringLiteral("critique-finished-canvas"));
        emit view->nudge()->answered();
        drainEvents();
        QVERIFY(!view->nudge());
        completed->selectParagraph(1);
        drainEvents();
        QCOMPARE(margin->tint(), 1.0);
        QVERIFY(windowScreenshot(view.get(), critiqueScreenSize, QStringLiteral("critique-finished")));
        // Under reduce motion a cleared tint goes at once; with motion it
        // fades out over 0.4 s.
        margin->setHighlightedParagraph(std::nullopt);
        QCOMPARE(margin->tint(), 0.0);
        margin->setHighlightedParagraph(1);
        setReduceMotion(false);
        const auto restore = qScopeGuard([] { setReduceMotion(true); });
        margin->setHighlightedParagraph(std::nullopt);
        QVERIFY(margin->tint() > 0.0);
        QTRY_COMPARE(margin->tint(), 0.0);
    }

    // A reading that lands while its reader's experience shows builds its
    // letter once: the letter the streaming screen built shows in the
    // finished reading, and stays when the section is built again. Its text
    // is laid out once per width it shows at, the streaming screen's column
    // and the finished reading's, and at no other.
    void theLetterIsBuiltOnce()
    {
        ScreenEnv env;
        const int built = detail::closingLettersBuilt();
        const int laidOut = detail::selectableTextLayouts();
        auto view = env.openOn({slowReading()});
        CritiqueViewModel *vm = view->viewModel();
        vm->showSection(CritiqueSection::readerExperience);
        auto *streaming = shownIn<StreamingProgress>(*view);
        QVERIFY(streaming);
        QTRY_VERIFY_WITH_TIMEOUT(streaming->letter(), 10000);
        const QPointer<ClosingLetter> streamed = streaming->letter();
        drainEvents();
        const int streamedWidth = streamed->text()->width();
        QVERIFY(env.waitIdle(*view));
        auto *completed = shownIn<CompletedCritiqueView>(*view);
        QVERIFY(completed);
        QCOMPARE(completed->findChild<ClosingLetter *>(), streamed.data());
        QVERIFY(streamed->isVisible());
        const int finishedWidth = streamed->text()->width();
        QCOMPARE(streamed->text()->toPlainText(), QStringLiteral("Dear writer, this is close."));
        vm->showSection(CritiqueSection::findings);
        drainEvents();
        QVERIFY(!streamed->isVisible());
        vm->showSection(CritiqueSection::readerExperience);
        drainEvents();
        QCOMPARE(completed->findChild<ClosingLetter *>(), streamed.data());
        QVERIFY(streamed->isVisible());
        QCOMPARE(detail::closingLettersBuilt() - built, 1);
        QCOMPARE(detail::selectableTextLayouts() - laidOut, streamedWidth == finishedWidth ? 1 : 2);
    }

    void streamingFindingCardsShowTheirTextWhole_data()
    {
        QTest::addColumn<int>("held");
        QTest::addColumn<QString>("activity");
        QTest::addColumn<int>("cards");
        QTest::newRow("among the findings") << 2 << QStringLiteral("Drafting findings\u2026") << 1;
        QTest::newRow("in the letter") << 5 << QStringLiteral("Writing the letter\u2026") << 2;
    }

    // A finding card that arrives as the reading streams is as tall as its
    // text at the margin's width: a summary and advice of two lines show
    // whole, as in the finished reading.
    void streamingFindingCardsShowTheirTextWhole()
    {
        QFETCH(int, held);
        QFETCH(QString, activity);
        QFETCH(int, cards);
        ScreenEnv env;
        auto view = env.openOn({readingOfTwoLineFindings(held)});
        auto *streaming = shownIn<StreamingProgress>(*view);
        QVERIFY(streaming);
        const auto arrived = [&] {
            return streaming->canvas()->findChildren<QWidget *>(
                QRegularExpression(QStringLiteral("^critique-streaming-finding-")));
        };
        QTRY_VERIFY_WITH_TIMEOUT(streaming->header()->activityLabel()->text() == activity && arrived().size() == cards,
                                 10000);
        drainEvents();
        QVERIFY(windowScreenshot(view.get(), critiqueScreenSize,
                                 QStringLiteral("critique-streaming-two-line-cards-") +
                                     QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
        for (QWidget *card : arrived()) {
            const auto texts = card->findChildren<QLabel *>();
            QCOMPARE(std::count_if(texts.begin(), texts.end(), [](const QLabel *text) { return text->wordWrap(); }), 2);
            for (QLabel *text : texts) {
                if (!text->wordWrap())
                    continue;
                const int needed = text->heightForWidth(text->width());
                QVERIFY2(needed > text->fontMetrics().lineSpacing(), qPrintable(text->text()));
                QVERIFY2(text->height() >= needed,
                         qPrintable(QStringLiteral("%1: %2 high, its text %3")
                                        .arg(text->text(), QString::number(text->height()), QString::number(needed))));
            }
        }
        env.llm.server.releaseHeld();
        QVERIFY(env.waitIdle(*view));
    }

    void theLetterIsLaidOutOnceWhereItShows_data()
    {
        QTest::addColumn<bool>("opened");
        QTest::newRow("the room opened on it") << true;
        QTest::newRow("switched to") << false;
    }

    // A stored reading's letter shown as the room opens on its reader's
    // experience, or as the writer switches to it, is laid out once, at the
    // width it shows at: no layout at a width the view has before it is
    // placed.
    void theLetterIsLaidOutOnceWhereItShows()
    {
        QFETCH(bool, opened);
        QStringList deltas = readingDeltas(false);
        QStringList letter;
        for (int i = 0; i < 12; ++i)
            letter.append(QStringLiteral("The ledgers hold the entry, and the silences weigh more than the lines "
                                         "it keeps; the paper should say so sooner, and lean on it."));
        deltas.append(QStringLiteral("<full_critique>%1</full_critique>").arg(letter.join(QStringLiteral("\n\n"))));
        ScreenEnv env;
        auto view = env.openOn({readingReply(deltas)});
        QVERIFY(env.waitIdle(*view));
        view->viewModel()->showSection(opened ? CritiqueSection::readerExperience : CritiqueSection::findings);
        view.reset();
        drainEvents();

        const int before = detail::selectableTextLayouts();
        view = env.open();
        drainEvents();
        if (!opened) {
            view->viewModel()->showSection(CritiqueSection::readerExperience);
            drainEvents();
        }
        auto *completed = shownIn<CompletedCritiqueView>(*view);
        QVERIFY(completed);
        auto *shown = completed->findChild<ClosingLetter *>();
        QVERIFY(shown && shown->text());
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->text()->height(), shown->text()->heightForWidth(shown->text()->width()));
        QCOMPARE(detail::selectableTextLayouts() - before, 1);
        QVERIFY(windowScreenshot(view.get(), critiqueScreenSize,
                                 QStringLiteral("critique-letter-laid-out-once-") +
                                     QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
    }

    // A section reading fades the rows outside its section while it streams.
    void sectionReadingStreams()
    {
        const QString body = QStringLiteral(
            "# Introduction\n\nThe opening paragraph sets out the claim.\n\nA second thought.\n\n# Methods\n\nThe "
            "second paragraph wanders off into a long aside about weather.\n\nThe closing paragraph returns.");
        ScreenEnv env;
        auto view = env.openOn(
            {readingReply(readingDeltas()), readingReply(readingDeltas(), QStringLiteral("end_turn"), 80)}, body);
        QVERIFY(env.waitIdle(*view));
        const QList<CritiqueSectionScope> sections = CritiqueSections::sections(body);
        QVERIFY(sections.size() >= 2);
        view->viewModel()->startReading(false, sections.at(1));
        auto *streaming = shownIn<StreamingProgress>(*view);
        QVERIFY(streaming);
        QVERIFY(streaming->header()->readingLine()->toolTip().startsWith(
            QStringLiteral("Reading the whole paper, reporting on ")));
        QVERIFY(streaming->canvas()->row(0)->graphicsEffect());
        QVERIFY(!streaming->canvas()->row(int(sections.at(1).firstParagraph))->graphicsEffect());
        QSignalSpy arrivals(view->viewModel(), &CritiqueViewModel::findingAppended);
        QVERIFY(arrivals.wait(10000));
        drainEvents();
        QVERIFY(streaming->canvas()->row(4)->findChild<QWidget *>(QStringLiteral("critique-streaming-finding-1")));
        QVERIFY(windowScreenshot(view.get(), critiqueScreenSize, QStringLiteral("critique-section-streaming")));
        QVERIFY(env.waitIdle(*view));
    }

    // An earlier whole-paper reading is shown read-only.
    void earlierReading()
    {
        ScreenEnv env;
        auto view = env.openOn({readingReply(readingDeltas()), readingReply(readingDeltas())});
        QVERIFY(env.waitIdle(*view));
        CritiqueResult *first = view->viewModel()->latestReading();
        CritiqueFinding *finding = CritiqueViewModel::undismissedFindings(first).first();
        finding->writerNote.set(QStringLiteral("I like this aside."));
        env.clock().set(env.clock().now().addSecs(60));
        view->viewModel()->startReading(false, std::nullopt);
        QVERIFY(env.waitIdle(*view));
        view->viewModel()->selectReading(first->id());
        auto *completed = shownIn<CompletedCritiqueView>(*view);
        QVERIFY(completed);
        QCOMPARE(&completed->result(), first);
        QVERIFY(view->viewModel()->isReadOnly());
        QVERIFY(completed->marginCanvas()->findChildren<NoteInput *>().isEmpty());
        QVERIFY(windowScreenshot(view.get(), critiqueScreenSize, QStringLiteral("critique-earlier-reading")));
    }

    // Asked for one kept reading (the margin's way to the reading of an
    // earlier version), the screen opens on it and leaves the unread newer
    // version unread.
    void opensOnTheReadingAskedFor()
    {
        ScreenEnv env;
        Project *p = env.piece();
        env.llm.server.enqueue(readingReply(readingDeltas()));
        QUuid firstID;
        {
            auto view = env.open();
            QVERIFY(env.waitIdle(*view));
            firstID = view->viewModel()->latestReading()->id();
            view->leaving();
        }
        Draft *newer = env.draft(p, env.workspace().activePrompt()->id(), 2, 30);
        newer->body.set(threeParagraphs);
        env.context().save();

        env.workspace().openCritiqueReading(firstID);
        auto view = env.open();
        QVERIFY(!view->viewModel()->isBusy());
        auto *completed = shownIn<CompletedCritiqueView>(*view);
        QVERIFY(completed);
        QCOMPARE(completed->result().id(), firstID);
        QVERIFY(view->viewModel()->isViewingEarlierReading());
        QVERIFY(!env.workspace().takePendingCritiqueReading(*p));
    }

    // A failed re-read shows a band over the earlier reading; "Try again"
    // reads the same scope again.
    void failureBand()
    {
        ScreenEnv env;
        auto view = env.openOn({readingReply(readingDeltas()),
                                ScriptedReply::eventStream({StreamEvents::messageStart(),
                                                            StreamEvents::error(QStringLiteral("overloaded_error"),
                                                                                QStringLiteral("Overloaded"))}),
                                readingReply(readingDeltas())});
        QVERIFY(env.waitIdle(*view));
        view->viewModel()->startReading(false, std::nullopt);
        QVERIFY(env.waitIdle(*view));
        QCOMPARE(view->viewModel()->phase().kind, Kind::failed);
        auto *completed = shownIn<CompletedCritiqueView>(*view);
        QVERIFY(completed);
        QVERIFY(completed->failureBand()->isVisible());
        QVERIFY(windowScreenshot(view.get(), critiqueScreenSize, QStringLiteral("critique-failure-band")));
        auto *retry =
            completed->failureBand()->findChild<QAbstractButton *>(QStringLiteral("critique-failure-band-retry"));
        retry->click();
        QCOMPARE(view->viewModel()->phase().kind, Kind::streaming);
        QVERIFY(env.waitIdle(*view));
        QCOMPARE(view->viewModel()->phase().kind, Kind::completed);
        QCOMPARE(env.llm.server.requests().size(), 3);
    }

    // A reading that finishes after the writer left, while the store
    // refuses saves: the return shows it with the save sentence, and "Try
    // again" stores it without a second model call.
    void refusedSaveAfterLeavingIsStoredOnTryAgain()
    {
        ScreenEnv env;
        auto view = env.openOn({slowReading()});
        Project *p = env.workspace().activeProject();
        QVERIFY(view->viewModel()->isReading());
        view->leave();
        view.reset();
        {
            PlainSql other(env.path());
            QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QTRY_VERIFY_WITH_TIMEOUT(env.workspace().pieceWork().runningCount(p->id()) == 0, 10000);
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        }
        QVERIFY(CritiqueKeeper::of(env.workspace()).holds(p->id()));

        auto again = env.open();
        CritiqueViewModel *vm = again->viewModel();
        QCOMPARE(vm->phase().kind, Kind::failed);
        QVERIFY2(vm->phase().message.startsWith(QStringLiteral("Saved draft, but couldn't write result: ")),
                 qPrintable(vm->phase().message));
        auto *completed = shownIn<CompletedCritiqueView>(*again);
        QVERIFY(completed);
        QVERIFY(completed->failureBand()->isVisible());
        completed->failureBand()->findChild<QAbstractButton *>(QStringLiteral("critique-failure-band-retry"))->click();
        QCOMPARE(vm->phase().kind, Kind::completed);
        QCOMPARE(env.llm.server.requests().size(), 1);
        QVERIFY(!env.context().hasChanges());
        QCOMPARE(vm->readings().size(), 1);
        QVERIFY(!CritiqueKeeper::of(env.workspace()).holds(p->id()));
    }

    // Leaving mid-run keeps the reading going on the piece's work; the
    // return shows it running and starts no second reading; the holds go
    // when it ends, and the return shows what landed.
    void leavingMidRun()
    {
        ScreenEnv env;
        auto view = env.openOn({slowReading()});
        Project *p = env.workspace().activeProject();
        QVERIFY(view->viewModel()->isReading());
        view->leave();
        view.reset();
        QCOMPARE(env.workspace().pieceWork().runningCount(p->id()), 1);
        QVERIFY(!env.workspace().backgroundLLM().isClear());

        auto again = env.open();
        QVERIFY(shownIn<StreamingProgress>(*again));
        QVERIFY(windowScreenshot(again.get(), screenSize, QStringLiteral("critique-reading-taken-up")));
        QVERIFY(env.waitIdle(*again));
        QCOMPARE(env.llm.server.requests().size(), 1);
        QVERIFY(env.workspace().backgroundLLM().isClear());
        QVERIFY(shownIn<CompletedCritiqueView>(*again));
    }

    // The return shows the reading's text and findings so far, and they go
    // on arriving there.
    void aReturnShowsTheReadingSoFar()
    {
        ScreenEnv env;
        auto view = env.openOn({slowReading()});
        QSignalSpy firstFinding(view->viewModel(), &CritiqueViewModel::findingAppended);
        QVERIFY(firstFinding.wait(10000));
        const QString streamed = view->viewModel()->rawBuffer();
        view->leave();
        view.reset();

        auto again = env.open();
        CritiqueViewModel *vm = again->viewModel();
        QVERIFY(shownIn<StreamingProgress>(*again));
        QVERIFY2(vm->rawBuffer().startsWith(streamed), qPrintable(vm->rawBuffer()));
        const qsizetype findingsAtTheReturn = vm->aggregate().findings.size();
        QVERIFY(findingsAtTheReturn >= 1);
        QVERIFY(vm->completedSections().contains(QStringLiteral("central_argument")));
        QVERIFY(windowScreenshot(again.get(), screenSize, QStringLiteral("critique-reading-taken-up-so-far")));
        QSignalSpy more(vm, &CritiqueViewModel::findingAppended);
        QVERIFY(env.waitIdle(*again));
        QCOMPARE(more.count(), 3 - findingsAtTheReturn);
        QCOMPARE(env.llm.server.requests().size(), 1);
        QVERIFY(shownIn<CompletedCritiqueView>(*again));
    }

    // The section the writer leaves the screen on is kept for the piece: a
    // screen that comes back while the reading still runs opens on the
    // findings, as every running reading does, and one that comes back after
    // the reading has landed opens where the writer left it.
    void returnOpensOnTheRememberedSection_data()
    {
        QTest::addColumn<CritiqueSection>("left");
        QTest::addColumn<bool>("landedFirst");
        QTest::addColumn<CritiqueSection>("expected");
        const auto findings = CritiqueSection::findings;
        const auto reader = CritiqueSection::readerExperience;
        QTest::newRow("running, left on findings") << findings << false << findings;
        QTest::newRow("running, left on the reader") << reader << false << findings;
        QTest::newRow("landed, left on findings") << findings << true << findings;
        QTest::newRow("landed, left on the reader") << reader << true << reader;
    }

    void returnOpensOnTheRememberedSection()
    {
        QFETCH(CritiqueSection, left);
        QFETCH(bool, landedFirst);
        QFETCH(CritiqueSection, expected);
        ScreenEnv env;
        auto view = env.openOn({slowReading()});
        Project *p = env.workspace().activeProject();
        QSignalSpy firstFinding(view->viewModel(), &CritiqueViewModel::findingAppended);
        QVERIFY(firstFinding.wait(10000));
        view->viewModel()->showSection(left);
        view->leave();
        view.reset();
        if (landedFirst)
            QTRY_COMPARE_WITH_TIMEOUT(env.workspace().pieceWork().runningCount(p->id()), 0, 10000);

        auto again = env.open();
        QCOMPARE(again->viewModel()->isReading(), !landedFirst);
        QCOMPARE(again->viewModel()->activeSection(), expected);
        QVERIFY(env.waitIdle(*again));
        QCOMPARE(env.llm.server.requests().size(), 1);
        // A reading that lands under the returned screen leaves it where it is.
        QCOMPARE(again->viewModel()->activeSection(), expected);
    }

    // Every paragraph of the page wraps at one width, while the reading
    // streams and once it has landed: the heading, a paragraph with notes
    // in its margin, a tinted quote, and plain paragraphs alike, whether
    // the window leaves the column its full width or squeezes it.
    // A reading whose letter runs long shows in the room as it lands, and
    // when the room opens on it again the letter, read off the main thread,
    // joins the reader's experience.
    void aLongLetterInTheRoom()
    {
        ScreenEnv env;
        auto view = env.openOn({longLetterReading(QStringLiteral(
            "## The ledgers\n\nThe entry is *telling*, and the silences weigh more than the lines it keeps. The "
            "paper should say so sooner, and lean on it.\n\n"))});
        QVERIFY(env.waitIdle(*view));
        view->viewModel()->showSection(CritiqueSection::readerExperience);
        auto *completed = shownIn<CompletedCritiqueView>(*view);
        QVERIFY(completed);
        auto *shown = completed->findChild<ClosingLetter *>();
        QVERIFY(shown);
        QVERIFY(shown->pagedText());
        QVERIFY(QTest::qWaitFor([&] { return !shown->pagedText()->isMeasuring(shown->pagedText()->width()); }, 30000));
        QVERIFY(windowScreenshot(view.get(), critiqueScreenSize, QStringLiteral("critique-long-letter-room")));

        view.reset();
        drainEvents();
        view = env.open();
        QSignalSpy read(view->viewModel(), &CritiqueViewModel::letterRead);
        QVERIFY(read.wait(30000));
        drainEvents();
        completed = shownIn<CompletedCritiqueView>(*view);
        QVERIFY(completed);
        QVERIFY(completed->findChild<ClosingLetter *>());
    }

    // Leaving the room while a long letter stored earlier is read off the
    // main thread: the reading ends on its worker and lands nowhere.
    void leavingWhileALongLetterIsRead()
    {
        ScreenEnv env;
        auto view = env.openOn({longLetterReading(
            QStringLiteral("## The ledgers\n\nThe entry is *telling*, and the silences weigh more than the lines it "
                           "keeps.\n\n"))});
        QVERIFY(env.waitIdle(*view));
        view->viewModel()->showSection(CritiqueSection::readerExperience);
        view.reset();
        drainEvents();
        workPool()->waitForDone();

        ThreadPoolHold hold;
        view = env.open();
        QSignalSpy read(view->viewModel(), &CritiqueViewModel::letterRead);
        drainEvents();
        CritiqueResult *reading = view->viewModel()->latestReading();
        QVERIFY(reading);
        // Being read aside, not at hand.
        QCOMPARE(view->viewModel()->closingLetter(*reading), std::nullopt);
        view.reset();
        hold.release();
        drainEvents();
        QCOMPARE(read.size(), 0);
    }

    void aParagraphLinkBringsItsRowIntoView_data()
    {
        QTest::addColumn<int>("paragraph");
        QTest::addColumn<bool>("fromFindings");
        QTest::newRow("from the reader's experience") << 6 << false;
        QTest::newRow("the last from the reader's experience") << 11 << false;
        QTest::newRow("within the findings") << 6 << true;
    }

    // A paragraph link switches to the findings and brings the paragraph's
    // row, lit, to the middle of the view once the rows are laid out (to
    // the end of the range for the last), wholly in view.
    void aParagraphLinkBringsItsRowIntoView()
    {
        QFETCH(int, paragraph);
        QFETCH(bool, fromFindings);
        ScreenEnv env;
        auto view = env.openOn({readingReply(readingDeltas())}, twelveParagraphs());
        QVERIFY(env.waitIdle(*view));
        auto *completed = shownIn<CompletedCritiqueView>(*view);
        QVERIFY(completed);
        if (!fromFindings)
            view->viewModel()->showSection(CritiqueSection::readerExperience);
        drainEvents();
        auto *scroll = completed->findChild<QScrollArea *>(QStringLiteral("critique-completed-scroll"));
        QVERIFY(scroll);
        QScrollBar *bar = scroll->verticalScrollBar();

        completed->selectParagraph(paragraph);
        QCOMPARE(view->viewModel()->activeSection(), CritiqueSection::findings);
        const auto row = [&] {
            return completed->marginCanvas() ? completed->marginCanvas()->row(paragraph) : nullptr;
        };
        const auto centredInView = [&] {
            const std::optional<QRect> place = placeInView(*scroll, row());
            const QRect shown = scroll->viewport()->rect();
            return place && shown.contains(*place) &&
                (std::abs(place->center().y() - shown.center().y()) <= 1 || bar->value() == bar->maximum());
        };
        // The rows longer than the view; once laid out, they stay put.
        QTRY_VERIFY2(bar->maximum() > 0 && centredInView(), qPrintable(describePlace(*scroll, row())));
        drainEvents();
        QVERIFY2(centredInView(), qPrintable(describePlace(*scroll, row())));
        QVERIFY(windowScreenshot(view.get(), critiqueScreenSize,
                                 QStringLiteral("critique-paragraph-link-") +
                                     QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
    }

    // Findings of a reading of one section open with the section's first
    // paragraph at the top of the view, once the rows are laid out; coming
    // back to the findings brings it there in the same turn as the switch.
    void aSectionReadingOpensAtItsSection()
    {
        QStringList parts;
        for (const QString &title : {QStringLiteral("Harbour"), QStringLiteral("Ledgers")})
            parts << QStringLiteral("# ") + title << twelveParagraphs();
        const QString body = parts.join(QStringLiteral("\n\n"));
        const QList<CritiqueSectionScope> sections = CritiqueSections::sections(body);
        QCOMPARE(sections.size(), 2);
        const int first = int(sections.at(1).firstParagraph);
        ScreenEnv env;
        auto view = env.openOn({readingReply(readingDeltas()), readingReply(readingDeltas())}, body);
        QVERIFY(env.waitIdle(*view));
        view->viewModel()->startReading(false, sections.at(1));
        QVERIFY(env.waitIdle(*view));
        auto *completed = shownIn<CompletedCritiqueView>(*view);
        QVERIFY(completed);
        auto *scroll = completed->findChild<QScrollArea *>(QStringLiteral("critique-completed-scroll"));
        QVERIFY(scroll);
        const auto row = [&] { return completed->marginCanvas() ? completed->marginCanvas()->row(first) : nullptr; };
        for (const bool back : {false, true}) {
            if (back) {
                view->viewModel()->showSection(CritiqueSection::readerExperience);
                drainEvents();
                view->viewModel()->showSection(CritiqueSection::findings);
                QVERIFY2(atTopOfView(*scroll, row()), qPrintable(describePlace(*scroll, row())));
            }
            QTRY_VERIFY2(atTopOfView(*scroll, row()), qPrintable(describePlace(*scroll, row())));
            drainEvents();
            QVERIFY2(atTopOfView(*scroll, row()), qPrintable(describePlace(*scroll, row())));
        }
        QVERIFY(windowScreenshot(view.get(), critiqueScreenSize, QStringLiteral("critique-section-reading-opens")));
    }

    void paragraphsWrapAtOneWidth_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("wide window") << QSize(1545, 1000);
        QTest::newRow("narrow window") << QSize(1100, 900);
    }

    void paragraphsWrapAtOneWidth()
    {
        QFETCH(QSize, window);
        QString body = QStringLiteral("# Morning Notes\n\n") + threeParagraphs;
        for (int i = 1; i <= 3; ++i)
            body += QStringLiteral("\n\nParagraph %1. The kettle ticked as it cooled, and the two sisters kept to "
                                   "their own sides of the table, each waiting for the other to name the house.")
                        .arg(i);
        ScreenEnv env;
        auto view = env.openOn({slowReading()}, body);
        view->resize(window);
        const auto proseWidths = [](int rows, const std::function<QWidget *(int)> &row) {
            QList<int> widths;
            for (int i = 0; i < rows; ++i)
                widths.append(row(i)->findChild<ManuscriptParagraphText *>()->width());
            return widths;
        };
        const auto allEqual = [](const QList<int> &widths) {
            return !widths.isEmpty() && widths.count(widths.first()) == widths.size();
        };

        auto *streaming = shownIn<StreamingProgress>(*view);
        QVERIFY(streaming);
        QSignalSpy arrivals(view->viewModel(), &CritiqueViewModel::findingAppended);
        QVERIFY(arrivals.wait(10000));
        drainEvents();
        StreamingCanvas *live = streaming->canvas();
        QCOMPARE(live->rowCount(), 7);
        const QList<int> liveWidths = proseWidths(live->rowCount(), [live](int i) { return live->row(i); });
        QVERIFY2(allEqual(liveWidths), qPrintable(QDebug::toString(liveWidths)));
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        QVERIFY(windowScreenshot(view.get(), window, QStringLiteral("critique-paragraph-widths-streaming-") + tag));

        QVERIFY(env.waitIdle(*view));
        auto *completed = shownIn<CompletedCritiqueView>(*view);
        QVERIFY(completed);
        drainEvents();
        MarginCanvas *page = completed->marginCanvas();
        int withNotes = 0;
        for (int i = 0; i < 7; ++i)
            withNotes += page->row(i)->findChildren<LeadingBarFrame *>().isEmpty() ? 0 : 1;
        QVERIFY(withNotes > 0 && withNotes < 7);
        const QList<int> pageWidths = proseWidths(7, [page](int i) { return page->row(i); });
        QVERIFY2(allEqual(pageWidths), qPrintable(QDebug::toString(pageWidths)));
        screenshot(page, QStringLiteral("critique-paragraph-widths-page-") + tag);
    }
};

QTEST_MAIN(tst_critique_screen)
#include "tst_critique_screen.moc"
