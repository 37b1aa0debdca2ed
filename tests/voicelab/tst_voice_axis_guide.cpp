/*
 * Tests a fold-out guide to one axis: a header button and a panel of sections below it. Whether it
 * is open is not the view's own state; it asks the owner through a getter and requests changes
 * through a setter, and the test class plays the owner. The contents depend on the readings passed
 * in, which decide whether a section quoting the user's own lines appears. Apart from the one test
 * of animation, the tests expect reduce motion to be on, so panels appear and vanish at once.
 * Several tests also save screenshots.
 */
#include "Screenshot.h"
#include "design/ScrivetFonts.h"
#include "design/Transitions.h"
#include "design/core/Motion.h"
#include "voicelab/VoiceAxisGuideView.h"
#include "voicelab/VoiceLabStyle.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;
using EvidenceKind = VoiceEvidenceItem::Kind;
using Source = VoiceEvidenceItem::Source;

namespace {

// Builds an evidence item that counts for the guide unless an argument says otherwise, so each
// test names only what it varies.
VoiceEvidenceItem reading(double position, const QString &sentence = QStringLiteral("A line."),
                          EvidenceKind kind = EvidenceKind::write, VoiceAxis axis = VoiceAxis::plainOrnate,
                          std::optional<Mode> mode = std::nullopt, Source source = Source::draft)
{
    VoiceEvidenceItem item;
    item.kind = kind;
    item.source = source;
    item.axis = axis;
    item.mode = mode;
    item.position = position;
    // An empty string gives an item with no sentences at all, not one holding an empty sentence.
    // The "no sentences" row depends on this.
    if (!sentence.isEmpty())
        item.sentences = {sentence};
    return item;
}

// Lists the accessible names in the order the widget tree holds them. Callers compare whole lists,
// so this checks the order of the sections as well as their presence.
QStringList sectionNames(QWidget *guide)
{
    QStringList names;
    for (QWidget *section : guide->findChildren<QWidget *>(QStringLiteral("guideSection")))
        names << section->accessibleName();
    return names;
}

// Collects texts by object name in tree order, so the left card's text comes before the right
// card's.
QStringList texts(QWidget *guide, const QString &name)
{
    QStringList out;
    for (auto *text : guide->findChildren<VoiceLabText *>(name))
        out << text->text();
    return out;
}

// These headings stand in every guide. The one that depends on the readings, "In your writing", is
// inserted by sectionsShown. The two end cards aren't sections and are counted separately.
const QStringList fiveSections{QStringLiteral("What it is"), QStringLiteral("What it does to a reader"),
                               QStringLiteral("Good practice"), QStringLiteral("How Scrivet reads it")};

} // namespace

class TestVoiceAxisGuide : public QObject {
    Q_OBJECT

    bool m_open = false;
    // Counts the requests made through the setter, which tells a press on the header apart from
    // the view merely following its owner.
    int m_sets = 0;

    // The binding captures this, so the view must not outlive the test object. A test that wants
    // the panel open from the start sets m_open before calling; a later change from outside needs
    // refresh().
    std::unique_ptr<VoiceAxisGuideView> guide(std::vector<VoiceEvidenceItem> readings,
                                              VoiceAxis axis = VoiceAxis::plainOrnate)
    {
        auto view = std::make_unique<VoiceAxisGuideView>(axis, std::move(readings),
                                                         VoiceAxisGuideView::Binding{[this] { return m_open; },
                                                                                     [this](bool open) {
                                                                                         // The setter only records the request and tells the
                                                                                         // view nothing. After a press, the view has to read
                                                                                         // the state back through the getter by itself.
                                                                                         ++m_sets;
                                                                                         m_open = open;
                                                                                     }});
        // A fixed width makes wrapping and heightForWidth() repeatable from run to run.
        view->setFixedWidth(640);
        return view;
    }

    // A window takes its widget's plain size hint; give it the height its
    // wrapped text needs at the width, as a scrolled column does.
    static void fit(QWidget *view)
    {
        view->show();
        view->resize(view->width(), view->heightForWidth(view->width()));
        // Lets the resize and layout settle before anything is measured or captured.
        QCoreApplication::processEvents();
    }

    static QAbstractButton *header(QWidget *view)
    {
        return view->findChild<QAbstractButton *>(QStringLiteral("guideHeader"));
    }

    // A panel that doesn't exist counts as hidden, so the tests don't care whether it is built
    // early or late. isVisible() also needs the window itself to be shown first.
    static bool panelShown(QWidget *view)
    {
        auto *panel = view->findChild<QWidget *>(QStringLiteral("guidePanel"));
        return panel && panel->isVisible();
    }

private slots:
    // Done once, before any view exists, so that text is measured and drawn in the application's
    // own fonts.
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }
    // The owner's state belongs to the test object, which all tests share, so it is reset before
    // each function and each data row.
    void init()
    {
        m_open = false;
        m_sets = 0;
    }

    // Closed shows the header alone; a press asks the owner to open, the
    // panel follows and the header reads as selected; a second press closes.
    void theHeaderOpensAndClosesThroughTheOwner()
    {
        auto view = guide({reading(20, QStringLiteral("Nobody spoke.")), reading(70, QStringLiteral("It glittered."))});
        view->show();
        QCOMPARE(header(view.get())->text(), QStringLiteral("About plain to ornate"));
        QVERIFY(!panelShown(view.get()));
        QVERIFY(!header(view.get())->isChecked());
        screenshot(view.get(), QStringLiteral("voicelab-axis-guide-closed"));

        QTest::mouseClick(header(view.get()), Qt::LeftButton);
        // One press makes exactly one request. A second call here would mean the view also writes
        // back while it follows the owner.
        QCOMPARE(m_sets, 1);
        QVERIFY(m_open);
        QVERIFY(panelShown(view.get()));
        QVERIFY(header(view.get())->isChecked());
        fit(view.get());
        screenshot(view.get(), QStringLiteral("voicelab-axis-guide-open"));

        QTest::mouseClick(header(view.get()), Qt::LeftButton);
        QCOMPARE(m_sets, 2);
        QVERIFY(!m_open);
        QVERIFY(!panelShown(view.get()));
        QVERIFY(!header(view.get())->isChecked());
    }

    // With motion the panel unrolls and fades as the chevron turns, over
    // 0.15 s; under reduce motion (the test above) both change at once.
    void thePanelAndChevronMoveWithMotion()
    {
        auto view = guide({reading(20, QStringLiteral("Nobody spoke.")), reading(70, QStringLiteral("It glittered."))});
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        setReduceMotion(false);
        // Reduce motion is a global setting. The guard turns it back on even when a failed check
        // returns early, so the tests that follow still see instant changes.
        const auto restore = qScopeGuard([] { setReduceMotion(true); });
        QTest::mouseClick(header(view.get()), Qt::LeftButton);
        auto *panel = view->findChild<QWidget *>(QStringLiteral("guidePanel"));
        QVERIFY(panel);
        // Checked straight after the click with no wait, so the transition has to start within the
        // press itself.
        QVERIFY(transitions::isPlaying(panel));
        QTRY_VERIFY(!transitions::isPlaying(panel));
        QVERIFY(panelShown(view.get()));
        fit(view.get());
        screenshot(view.get(), QStringLiteral("voicelab-axis-guide-open-after-motion"));
        QTest::mouseClick(header(view.get()), Qt::LeftButton);
        QVERIFY(transitions::isPlaying(panel));
        // Closing plays a transition before the panel goes, so its disappearance is waited for
        // instead of checked at once.
        QTRY_VERIFY(!panelShown(view.get()));
    }

    // The owner's state alone decides: opened elsewhere, the view follows on refresh.
    void theViewFollowsTheOwnersState()
    {
        m_open = true;
        auto view = guide({});
        view->show();
        QVERIFY(panelShown(view.get()));
        m_open = false;
        view->refresh();
        QVERIFY(!panelShown(view.get()));
        // Following the owner must never call the setter, neither when the view is built open nor
        // on refresh.
        QCOMPARE(m_sets, 0);
    }

    // Each row is a set of readings and whether they earn the extra section. The first rows are
    // far enough apart but fail for another reason; the last ones test the distance.
    void sectionsShown_data()
    {
        QTest::addColumn<std::vector<VoiceEvidenceItem>>("readings");
        QTest::addColumn<bool>("inYourWriting");
        QTest::newRow("none") << std::vector<VoiceEvidenceItem>{} << false;
        // These are 80 apart, but readings of the reach kind don't count as the user's own
        // writing.
        QTest::newRow("only reach") << std::vector{reading(10, QStringLiteral("A."), EvidenceKind::reach),
                                                   reading(90, QStringLiteral("B."), EvidenceKind::reach)}
                                    << false;
        // Far apart, but with no line to quote there is nothing to put on the cards.
        QTest::newRow("no sentences") << std::vector{reading(10, QString()), reading(90, QString())} << false;
        // The guide is for plain to ornate, so readings on another axis are passed over.
        QTest::newRow("other axis")
            << std::vector{reading(10, QStringLiteral("A."), EvidenceKind::write, VoiceAxis::coolWarm),
                           reading(90, QStringLiteral("B."), EvidenceKind::write, VoiceAxis::coolWarm)}
            << false;
        QTest::newRow("one reading") << std::vector{reading(10)} << false;
        // 49.9 less 40 is 9.9, just under the 10 required. The higher reading is listed first, so
        // the input needn't be sorted.
        QTest::newRow("40 and 49.9") << std::vector{reading(49.9), reading(40)} << false;
        // Exactly 10 apart is enough: the limit is included.
        QTest::newRow("40 and 50") << std::vector{reading(50), reading(40)} << true;
    }

    // The two ends always stand between "What it does to a reader" and
    // "Good practice"; "In your writing" only with a pair 10 or more apart.
    void sectionsShown()
    {
        QFETCH(std::vector<VoiceEvidenceItem>, readings);
        QFETCH(bool, inYourWriting);
        m_open = true;
        auto view = guide(readings);
        QStringList expected = fiveSections;
        // Index 3 puts the extra heading after "Good practice" and before "How Scrivet reads it".
        if (inYourWriting)
            expected.insert(3, QStringLiteral("In your writing"));
        QCOMPARE(sectionNames(view.get()), expected);
        QCOMPARE(view->findChildren<QWidget *>(QStringLiteral("guideEnd")).size(), 2);
        // The cards come as a pair or not at all; there is never one alone.
        QCOMPARE(view->findChildren<QWidget *>(QStringLiteral("guideReading")).size(), inYourWriting ? 2 : 0);
    }

    // The left card quotes the lowest reading, the right the highest, each
    // captioned with its pole, source, mode (when it has one) and position.
    void theReadingCardsQuoteTheExtremes()
    {
        m_open = true;
        // Given out of order on purpose: 40 must end up on the left and 62.5 on the right, while
        // 45 lies between them and is not quoted.
        auto view = guide({reading(62.5, QStringLiteral("The light went everywhere at once."), EvidenceKind::write,
                                   VoiceAxis::plainOrnate, Mode::narrative, Source::upload),
                           reading(45, QStringLiteral("In between.")),
                           reading(40, QStringLiteral("He sat."), EvidenceKind::write, VoiceAxis::plainOrnate,
                                   std::nullopt, Source::ownSentence)});
        fit(view.get());
        QCOMPARE(texts(view.get(), QStringLiteral("quote")),
                 (QStringList{QStringLiteral("\u201CHe sat.\u201D"),
                              QStringLiteral("\u201CThe light went everywhere at once.\u201D")}));
        // The first reading has no mode, so its caption leaves that part out altogether. The
        // second shows its mode, and 62.5 is rounded to 63.
        QCOMPARE(texts(view.get(), QStringLiteral("caption")),
                 (QStringList{QStringLiteral("A line from the passage that read most plain \u00B7 Your own sentence "
                                             "\u00B7 40"),
                              QStringLiteral("A line from the passage that read most ornate \u00B7 Uploaded page "
                                             "\u00B7 Narrative \u00B7 63")}));
        screenshot(view.get(), QStringLiteral("voicelab-axis-guide-readings"));
    }

    // Halves round up: 62.5 gives 63 and 0.5 gives 1. Rounding halves to the even number, as some
    // formatting functions do, would give 62 and 0.
    void captionRounding_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<QString>("shown");
        QTest::newRow("62.5") << 62.5 << QStringLiteral("63");
        QTest::newRow("62.4") << 62.4 << QStringLiteral("62");
        QTest::newRow("0.5") << 0.5 << QStringLiteral("1");
        QTest::newRow("100") << 100.0 << QStringLiteral("100");
    }

    void captionRounding()
    {
        QFETCH(double, position);
        QFETCH(QString, shown);
        const QString caption = VoiceAxisGuideView::readingCaption(reading(position), QStringLiteral("Ornate"));
        QVERIFY(caption.endsWith(QStringLiteral(" \u00B7 ") + shown));
        // This reading has no mode, so the caption has three parts (line, source, position) and
        // two dots between them. A mode would add a third dot.
        QCOMPARE(caption.count(QChar(0x00B7)), 2);
    }

    // A long first sentence wraps inside its card; the two cards keep a
    // common top edge.
    void aLongLineWrapsAndTheCardsStayLevel()
    {
        m_open = true;
        const QString longLine = QStringLiteral("The harbour lay under a sky the colour of pewter, ").repeated(6);
        auto view = guide({reading(10, QStringLiteral("Short.")), reading(80, longLine)});
        fit(view.get());
        const auto cards = view->findChildren<QWidget *>(QStringLiteral("guideReading"));
        // Guards the indexing below; a missing card ends the test here instead of reading past the
        // end of the list.
        QCOMPARE(cards.size(), 2);
        // Both corners are mapped into the view, since a card's own position is relative to its
        // parent and wouldn't be comparable.
        QCOMPARE(cards[0]->mapTo(view.get(), QPoint()).y(), cards[1]->mapTo(view.get(), QPoint()).y());
        QVERIFY(cards[1]->findChild<VoiceLabText *>(QStringLiteral("quote"))->height() >
                cards[0]->findChild<VoiceLabText *>(QStringLiteral("quote"))->height());
        auto *quote = cards[1]->findChild<VoiceLabText *>(QStringLiteral("quote"));
        QVERIFY(quote->width() <= cards[1]->width());
        // The label is exactly as tall as its wrapped text needs at this width, so no line is cut
        // off and no empty space is left.
        QCOMPARE(quote->height(), quote->heightForWidth(quote->width()));
        screenshot(view.get(), QStringLiteral("voicelab-axis-guide-long"));
    }
};

// Widgets need a full QApplication, so the guiless main used for the model tests won't do here.
QTEST_MAIN(TestVoiceAxisGuide)
#include "tst_voice_axis_guide.moc"
