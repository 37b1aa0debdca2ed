/*
 * Drives the voice lab's mirror screen, which puts a finding about the writer's draft before them
 * and takes an answer. A test builds a finding and passes it to open(), which stores it as pending
 * and sets the lab's destination before the screen is created. The test then presses widgets found
 * by object name and checks the reply, the screen the lab moves to and the stored decisions. The
 * pending finding is the state to watch: an accepted answer clears it, while a refused or disabled
 * one leaves it in place.
 */
#include "ScreenFixture.h"
#include "Screenshot.h"
#include "design/ScrivetFonts.h"
#include "design/core/ToolTipText.h"
#include "shell/parts/ScreenRegistry.h"
#include "voicelab/VoiceLabMirrorView.h"
#include "voicelab/VoiceLabScreens.h"
#include "voicelab/VoiceLabStyle.h"
#include "voicelab/VoiceLabView.h"
#include "voicelab/models/VoiceLabMirrorModel.h"
#include "voicelab/models/VoiceLabRouterModel.h"
#include "workspace/WorkspaceVoice.h"

#include <QAbstractButton>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace scrivet;
using namespace scrivet::test;
using Kind = VoiceLabScreen::Kind;
using Outcome = VoiceDecisions::MirrorFinding::Outcome;

namespace {

// Used for the window and for its screenshots alike.
const QSize mirrorWindowSize(1440, 900);

// The writer's own version of the weekend paragraph. Keeping it in the sitting is what gives the
// hedged to committed axis a write mark.
const QString weekend = QStringLiteral(
    "It rained for all of Saturday, so we stayed inside and did some chores we had been putting off. The house was "
    "quiet and a bit cold. On Sunday the weather cleared, and we went for a stroll by the lake. It was a good weekend "
    "overall, partly useful and partly restful.");

// A missing widget is named in the log before null is returned, and the type must match as well as
// the name.
template <typename T>
T *findMirror(QWidget *root, const QString &name)
{
    T *found = root->findChild<T *>(name);
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

// Asks whether the widget would show inside root, so a folded branch and a widget that was never
// built both count as not shown.
bool mirrorShown(QWidget *root, const QString &name)
{
    QWidget *widget = root->findChild<QWidget *>(name);
    return widget && widget->isVisibleTo(root);
}

} // namespace

// The tests differ in the finding they open with and in what the workspace already holds; the
// mirror opens the same way in each.
class TestVoiceLabMirrorScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<ScreenFixture> m_fixture;
    // Parent of the screen through its layout, and reset before the fixture.
    std::unique_ptr<QWidget> m_window;
    WorkspaceVoice &voice() { return m_fixture->workspace().voice(); }

    // Builds a complete finding from an outcome and an axis. It reads the fixture's clock, so
    // init() must have run. Two calls with the same arguments give the same sentences, which lets
    // a test compare the screen with a second copy.
    VoiceDecisions::MirrorFinding finding(Outcome outcome = Outcome::confirmed,
                                          VoiceAxis axis = VoiceAxis::hedgedCommitted)
    {
        VoiceDecisions::MirrorFinding f;
        f.outcome = outcome;
        f.axis = axis;
        // The register of the sitting's weekend paragraph, which gives a write mark.
        f.mode = axis == VoiceAxis::hedgedCommitted
            ? std::optional(VoiceSittingContent::paragraphSource(u"weekend")->mode)
            : std::nullopt;
        f.pieceTitle = QStringLiteral("Letter to the council");
        // A fixed identifier, so the finding is the same from run to run.
        f.draftID = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
        f.draftVersion = 3;
        f.draftDate = m_fixture->clock().now();
        // The quoted sentences belong to a confirmed finding. For a disconfirmed one they stay
        // unset, and the screen then has no card to show for them.
        if (outcome == Outcome::confirmed) {
            f.chose = QStringLiteral("The bridge will close in May, and the council knows why.");
            f.wrote = QStringLiteral("It seems the bridge might perhaps close at some point in May, I think.");
            // Two sentences, which is where the count in "See the others like it (2)" comes from.
            f.others = {QStringLiteral("Perhaps the council could, it seems, reconsider."),
                        QStringLiteral("I think it may be worth asking again.")};
            // Each entry pairs a sentence with the reason it was let be; this one entry gives the
            // single left-alone widget.
            f.leftAlone = {{QStringLiteral("Maybe not."), QStringLiteral("It answers a question, so doubt fits.")}};
        }
        return f;
    }

    // Stores the finding and an active gap in one update. The gap takes its axis and mode from the
    // finding, so the two describe the same thing when an answer acts on them.
    void pend(const VoiceDecisions::MirrorFinding &f)
    {
        QVERIFY(voice().updateVoiceDecisions([&](VoiceDecisions &d) {
            d.pendingFinding = f;
            d.activeGap =
                VoiceDecisions::GapState{f.axis, f.mode, VoiceDecisions::GapState::Stage::listening, true, {}};
        }));
    }

    // Stores the finding, builds the screen and returns the lab with the mirror on view.
    VoiceLabView *open(const VoiceDecisions::MirrorFinding &f)
    {
        pend(f);
        // Set before the screen exists, so the lab finds its destination as it appears and needs
        // no separate call to its router.
        voice().setVoiceLabDestination(VoiceLabDestination::mirror);
        ScreenRegistry registry;
        registerVoiceLabScreens(registry);
        m_window = std::make_unique<QWidget>();
        m_window->resize(mirrorWindowSize);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        ScreenWidget *screen = registry.makeScreen(ContentScreen::voiceLab, m_fixture->screenContext());
        // The layout gives the screen to the window, which deletes it in cleanup(); the registry
        // is gone once this function returns.
        layout->addWidget(screen);
        m_window->show();
        screen->appeared();
        QCoreApplication::processEvents();
        auto *view = qobject_cast<VoiceLabView *>(screen);
        // The function returns a pointer, so QVERIFY's bare return would not compile here, and a
        // wrong screen is reported as a warning.
        if (!qobject_cast<VoiceLabMirrorView *>(view->screenWidget()))
            qWarning("the mirror is not on view");
        return view;
    }

    // Fails at the press itself if the button is missing, hidden or disabled, then runs the events
    // the press has queued. A test that means to press a disabled button calls QTest::mouseClick
    // instead.
    static void click(QWidget *root, const QString &name)
    {
        auto *button = findMirror<QAbstractButton>(root, name);
        QVERIFY(button);
        QVERIFY2(button->isVisibleTo(root), qPrintable(name));
        QVERIFY2(button->isEnabled(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

private slots:
    // Done once for the class, ahead of the first layout, so sizes and screenshots use the right
    // fonts.
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }
    // Runs for each data row too, so an answer given in one row of the tree is not remembered in
    // the next.
    void init()
    {
        m_fixture = std::make_unique<ScreenFixture>();
        // A set time keeps the draft's date independent of the machine's clock.
        m_fixture->clock().set(WorkspaceFixture::at(2));
    }
    // The screen works on the fixture's workspace, so its window has to be gone before the
    // workspace is.
    void cleanup()
    {
        m_window.reset();
        m_fixture.reset();
    }

    // Checks the resting state first, then unfolds and folds the list of similar sentences.
    void aConfirmedFindingShowsBothSentencesAndTheOthers()
    {
        VoiceLabView *view = open(finding());
        QWidget *mirror = view->screenWidget();
        QCOMPARE(findMirror<QWidget>(mirror, QStringLiteral("mirrorEyebrow"))->accessibleName(),
                 QStringLiteral("Today's draft · Letter to the council"));
        QCOMPARE(findMirror<VoiceLabText>(mirror, QStringLiteral("mirrorHeading"))->text(),
                 QStringLiteral("One you chose. One you wrote."));
        // The card's accessible name carries the whole sentence with its lead-in, so the text can
        // be checked without regard to how the card draws it.
        QCOMPARE(findMirror<QWidget>(mirror, QStringLiteral("mirrorWroteCard"))->accessibleName(),
                 QStringLiteral("You wrote, in today's draft: ") + *finding().wrote);
        // Guards against a card squeezed flat by the layout, which a check for existence would not
        // notice.
        QVERIFY(findMirror<QWidget>(mirror, QStringLiteral("mirrorChosenCard"))->height() >= 150);
        QCOMPARE(mirror->findChildren<QWidget *>(QStringLiteral("mirrorLeftAlone")).size(), 1);
        // The choices show; the answers under "That isn't me" wait for it.
        QVERIFY(mirrorShown(mirror, QStringLiteral("mirrorChoiceArea")));
        QVERIFY(!mirrorShown(mirror, QStringLiteral("mirrorAnswers")));
        QVERIFY(!mirrorShown(mirror, QStringLiteral("mirrorOthersList")));

        // The same button serves both ways. The pointer stays in use across the press, and its
        // text tells what the next press will do.
        auto *others = findMirror<QAbstractButton>(mirror, QStringLiteral("mirrorOthersLink"));
        QCOMPARE(others->text(), QStringLiteral("See the others like it (2)"));
        click(mirror, QStringLiteral("mirrorOthersLink"));
        QVERIFY(mirrorShown(mirror, QStringLiteral("mirrorOthersList")));
        QCOMPARE(others->text(), QStringLiteral("Hide the others"));
        QVERIFY(windowScreenshot(m_window.get(), mirrorWindowSize, QStringLiteral("voicelab-mirror-confirmed")));
        closeUp(findMirror<QWidget>(mirror, QStringLiteral("mirrorWroteText")),
                QStringLiteral("voicelab-mirror-hedges"), 2);
        click(mirror, QStringLiteral("mirrorOthersLink"));
        QVERIFY(!mirrorShown(mirror, QStringLiteral("mirrorOthersList")));
    }

    // Each row lists the buttons to press in order, the sentence to type if there is one, the
    // reply expected and the screen the lab ends on. An empty reply goes with the rows that leave
    // the mirror. The screen is held as an int and cast back to its kind in the test.
    void theAnswerTree_data()
    {
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("screen");
        const int mirror = static_cast<int>(Kind::mirror);
        QTest::newRow("work toward it") << QStringList{QStringLiteral("mirrorWorkTowardIt")} << QString()
                                        << QStringLiteral("It's a thread now.") << mirror;
        QTest::newRow("leave it") << QStringList{QStringLiteral("mirrorLeaveIt")} << QString()
                                  << QStringLiteral("Then it stays.") << mirror;
        QTest::newRow("I don't write like that")
            << QStringList{QStringLiteral("mirrorThatIsntMe"), QStringLiteral("mirrorDontWriteLikeThat")} << QString()
            << QString() << static_cast<int>(Kind::tray);
        QTest::newRow("not my voice") << QStringList{QStringLiteral("mirrorThatIsntMe"),
                                                     QStringLiteral("mirrorNotMyVoice")}
                                      << QString() << QString() << static_cast<int>(Kind::portrait);
        QTest::newRow("admire") << QStringList{QStringLiteral("mirrorThatIsntMe"), QStringLiteral("mirrorAdmire")}
                                << QString() << QStringLiteral("Then I mistook your taste for your aim.") << mirror;
        // Three presses deep: "That isn't me" shows the answers, "Neither" shows the sentence
        // field, and the last button sends what was typed. The spaces around the sentence are
        // deliberate, as the reply is checked with them.
        QTest::newRow("neither, then my own sentence")
            << QStringList{QStringLiteral("mirrorThatIsntMe"), QStringLiteral("mirrorNeither"),
                           QStringLiteral("mirrorUseAsReach")}
            << QStringLiteral("  The bridge closes in May. ") << QStringLiteral("That's your reach now.") << mirror;
    }
    // Walks one path through the answers. For "not my voice" it makes two presses, finds the lab
    // on the portrait with nothing pending, and returns before the checks on the reply.
    void theAnswerTree()
    {
        QFETCH(QStringList, presses);
        QFETCH(QString, sentence);
        QFETCH(QString, reply);
        QFETCH(int, screen);
        // A write mark on the axis, so "I admire it" has somewhere to move the reach.
        QVERIFY(voice().keepSittingParagraph(weekend, *VoiceSittingContent::paragraphSource(u"weekend")));
        VoiceLabView *view = open(finding());
        QWidget *mirror = view->screenWidget();
        for (const QString &press : presses) {
            // The press before this one opened the field. The button must be disabled while the
            // field is empty, and click() then requires it to be enabled, so typing is shown to be
            // what turns it on.
            if (press == QStringLiteral("mirrorUseAsReach")) {
                auto *field = findMirror<QTextEdit>(mirror, QStringLiteral("mirrorSentence"));
                QVERIFY(field->isVisibleTo(mirror));
                QVERIFY(!findMirror<QWidget>(mirror, QStringLiteral("mirrorUseAsReach"))->isEnabled());
                field->setFocus();
                QTest::keyClicks(field, sentence);
                // Typing must not replace the mirror, or the field would lose its text and focus.
                QCOMPARE(view->screenWidget(), mirror);
            }
            click(mirror, press);
            if (press == QStringLiteral("mirrorThatIsntMe"))
                QVERIFY(findMirror<QAbstractButton>(mirror, QStringLiteral("mirrorThatIsntMe"))->isChecked());
        }
        QCOMPARE(static_cast<int>(view->model().screen()->kind), screen);
        // Every answer clears the pending finding.
        QVERIFY(!voice().voiceDecisions().pendingFinding);
        // On the tray or the portrait the mirror is no longer the widget on view, so its pointer
        // is not used past this point.
        if (static_cast<Kind>(screen) != Kind::mirror)
            return;
        QVERIFY(!mirrorShown(mirror, QStringLiteral("mirrorChoiceArea")));
        QCOMPARE(findMirror<VoiceLabText>(mirror, QStringLiteral("mirrorReplyHeading"))->text(), reply);
        // The reply quotes the sentence as it was typed, so the outer spaces stand inside the
        // quotation marks.
        if (!sentence.isEmpty())
            QCOMPARE(findMirror<VoiceLabText>(mirror, QStringLiteral("mirrorReplySentence"))->text(),
                     QStringLiteral("“") + sentence + QStringLiteral("”"));
        if (presses.size() == 1)
            QVERIFY(windowScreenshot(m_window.get(), mirrorWindowSize, QStringLiteral("voicelab-mirror-reply")));
        // The link under the reply only leaves.
        const VoiceDecisions before = voice().voiceDecisions();
        click(mirror, QStringLiteral("mirrorBackToPortrait"));
        QCOMPARE(view->model().screen()->kind, Kind::portrait);
        QCOMPARE(voice().voiceDecisions(), before);
    }

    // "That isn't me" again folds the field away; "Neither…" brings it back
    // with its text and its refusal.
    void theSentenceFieldKeepsItsTextAcrossTheBranches()
    {
        // This axis gets no mode from finding(), and a sentence cannot be placed on it, which is
        // what brings out the refusal.
        VoiceLabView *view = open(finding(Outcome::confirmed, VoiceAxis::coolWarm));
        QWidget *mirror = view->screenWidget();
        click(mirror, QStringLiteral("mirrorThatIsntMe"));
        QVERIFY(mirrorShown(mirror, QStringLiteral("mirrorAnswers")));
        click(mirror, QStringLiteral("mirrorNeither"));
        QVERIFY(!mirrorShown(mirror, QStringLiteral("mirrorAnswers")));
        // The pointer is read again at the end of the test, after the field has been folded away
        // and brought back, so it also shows that the field is hidden and not rebuilt.
        auto *field = findMirror<QTextEdit>(mirror, QStringLiteral("mirrorSentence"));
        field->setFocus();
        // Spaces alone do not count as a sentence, so the button stays disabled.
        QTest::keyClicks(field, QStringLiteral("   "));
        QVERIFY(!findMirror<QWidget>(mirror, QStringLiteral("mirrorUseAsReach"))->isEnabled());
        // Added after the three spaces already there, which is why the text read back later begins
        // with them.
        QTest::keyClicks(field, QStringLiteral("Warmly, then."));
        // Nothing is placed on an axis the detectors cannot read.
        click(mirror, QStringLiteral("mirrorUseAsReach"));
        QVERIFY(mirrorShown(mirror, QStringLiteral("mirrorUnplaceable")));
        // A refused sentence is not an answer: the finding stays pending and the writer can choose
        // another branch.
        QVERIFY(voice().voiceDecisions().pendingFinding);
        QVERIFY(windowScreenshot(m_window.get(), mirrorWindowSize, QStringLiteral("voicelab-mirror-unplaceable")));
        click(mirror, QStringLiteral("mirrorThatIsntMe"));
        QVERIFY(mirrorShown(mirror, QStringLiteral("mirrorAnswers")));
        QVERIFY(!mirrorShown(mirror, QStringLiteral("mirrorNeitherArea")));
        click(mirror, QStringLiteral("mirrorNeither"));
        QCOMPARE(field->toPlainText(), QStringLiteral("   Warmly, then."));
        QVERIFY(mirrorShown(mirror, QStringLiteral("mirrorUnplaceable")));
        // Compared by its beginning, as the rest of the line states the claim of this particular
        // finding.
        QVERIFY(findMirror<VoiceLabText>(mirror, QStringLiteral("mirrorClaim"))
                    ->text()
                    .startsWith(QStringLiteral("Then show me what you'd have written instead. The claim: ")));
    }

    // No sitting paragraph is kept here, unlike in the answer tree, so the axis has no write mark
    // and there is nowhere to move the reach. The choice stays visible with its reason in the
    // tooltip.
    void admiringWithoutAWriteMarkIsOfferedDisabled()
    {
        VoiceLabView *view = open(finding());
        QWidget *mirror = view->screenWidget();
        click(mirror, QStringLiteral("mirrorThatIsntMe"));
        auto *admire = findMirror<QAbstractButton>(mirror, QStringLiteral("mirrorAdmire"));
        QVERIFY(admire->isVisibleTo(mirror));
        QVERIFY(!admire->isEnabled());
        // The expected text goes through plainToolTip() so that it has the same form as the one
        // set on the button.
        QCOMPARE(admire->toolTip(), plainToolTip(QStringLiteral("Not heard yet")));
        // Sent directly, since click() would fail on a disabled button. The finding still pending
        // afterwards shows that the press had no effect.
        QTest::mouseClick(admire, Qt::LeftButton);
        QVERIFY(voice().voiceDecisions().pendingFinding);
        QVERIFY(!mirror->findChild<QWidget *>(QStringLiteral("mirrorReply")));
        QVERIFY(windowScreenshot(m_window.get(), mirrorWindowSize, QStringLiteral("voicelab-mirror-not-me")));
    }

    // Answered from somewhere else meanwhile: the press changes nothing and
    // goes back to the portrait, with no reply.
    void aFindingNoLongerPendingIsNotAnswered()
    {
        VoiceLabView *view = open(finding());
        QWidget *mirror = view->screenWidget();
        // Clears the finding behind the open screen, which still offers its choices.
        voice().leaveMirrorGap();
        // Taken after the gap was left, so an equal result means the press itself stored nothing.
        const VoiceDecisions before = voice().voiceDecisions();
        click(mirror, QStringLiteral("mirrorWorkTowardIt"));
        QCOMPARE(view->model().screen()->kind, Kind::portrait);
        QCOMPARE(voice().voiceDecisions(), before);
        QVERIFY(!mirror->findChild<QWidget *>(QStringLiteral("mirrorReply")));
    }

    // A hunch that proved wrong needs no answer, so the screen explains it and offers a single way
    // out.
    void aDisconfirmedFindingOnlyLeadsBack()
    {
        VoiceLabView *view = open(finding(Outcome::disconfirmed, VoiceAxis::clippedRolling));
        QWidget *mirror = view->screenWidget();
        QCOMPARE(findMirror<VoiceLabText>(mirror, QStringLiteral("mirrorHeading"))->text(),
                 QStringLiteral("I listened, and didn't hear it."));
        QCOMPARE(findMirror<VoiceLabText>(mirror, QStringLiteral("mirrorDisconfirmedBody"))->text(),
                 QStringLiteral("I listened for how long your sentences run in today's draft, and it matched the way "
                                "you choose. My hunch was wrong, so I've let it go."));
        // The choices and the sentence card are not built for this outcome, so they cannot be
        // unfolded by another path.
        QVERIFY(!mirror->findChild<QWidget *>(QStringLiteral("mirrorChoiceArea")));
        QVERIFY(!mirror->findChild<QWidget *>(QStringLiteral("mirrorWroteCard")));
        QCOMPARE(findMirror<VoiceLabText>(mirror, QStringLiteral("mirrorMarginLead"))->text(),
                 QStringLiteral("I only tell you what I listened for when there's something to report — including "
                                "when I was wrong."));
        QVERIFY(windowScreenshot(m_window.get(), mirrorWindowSize, QStringLiteral("voicelab-mirror-disconfirmed")));
        click(mirror, QStringLiteral("mirrorClearFinding"));
        QCOMPARE(view->model().screen()->kind, Kind::portrait);
        QVERIFY(!voice().voiceDecisions().pendingFinding);
        // Clearing takes away the finding but keeps the active gap that pend() stored with it.
        QVERIFY(voice().voiceDecisions().activeGap);
    }
};

// Defines main() around this class with an application that can show widgets; the include after it
// brings in the meta-object code for the class declared here.
QTEST_MAIN(TestVoiceLabMirrorScreen)
#include "tst_voicelab_mirror_screen.moc"
