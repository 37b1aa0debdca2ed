/*
 * Feeds tagged replies to the stream parser and checks the partials it emits and the aggregate
 * carried by the final Completed. Text deltas go in, items such as findings come out as they are
 * recognised, and sections come out when their closing tag arrives. Replies are read from fixture
 * files or written inline, given whole, cut at many places or ended early. The last cases cover
 * two static helpers that work on plain text and need no parser state.
 */
#include "critique/engine/CritiqueStreamParser.h"

#include "../../discovery/StreamFeeding.h"

#include <QtTest>

using namespace scrivet;
using P = CritiqueStreamParser;

namespace {

// The folder comes from the environment variable, which must be set before the program starts. A
// file that cannot be opened ends the whole run through qFatal, not just the current test.
QString fixture(const QString &name)
{
    QFile file(qEnvironmentVariable("SCRIVET_TEST_FIXTURES") + QStringLiteral("/critique/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

// Each call starts from a new parser, so no state leaks from one reply to the next. Passing false
// for withStop leaves out the message stop event, as when a stream breaks off.
std::vector<CritiquePartial> run(const QStringList &deltas, bool withStop = true)
{
    return runParser(P(), deltaEvents(deltas, withStop));
}

// The events other than text deltas, grouped by kind in the order each kind
// arrived: how deltas are cut changes how kinds interleave, never this.
std::vector<CritiquePartial> byKind(const std::vector<CritiquePartial> &partials)
{
    std::vector<CritiquePartial> kept;
    for (const CritiquePartial &p : partials) {
        if (!p.as<CritiquePartial::TextDelta>())
            kept.push_back(p);
    }
    // The sort has to be stable: two findings compare as equal because only the kind is looked at,
    // and a plain sort could swap them and hide or invent a difference in order.
    std::stable_sort(kept.begin(), kept.end(), [](const CritiquePartial &a, const CritiquePartial &b) {
        return a.value.index() < b.value.index();
    });
    return kept;
}

// Needs a list whose last partial is Completed. The result refers into that list, so a temporary
// list may be passed only if the value is used within the same expression.
const CritiqueAggregate &completed(const std::vector<CritiquePartial> &partials)
{
    return partials.back().as<CritiquePartial::Completed>()->aggregate;
}

// A partial of another kind makes as<T>() return null, so the predicate counts the partials that
// hold exactly a T.
template <typename T>
int count(const std::vector<CritiquePartial> &partials)
{
    return int(std::count_if(partials.begin(), partials.end(), [](const CritiquePartial &p) { return p.as<T>(); }));
}

} // namespace

class tst_stream_parser : public QObject {
    Q_OBJECT

private slots:
    void goldenReply()
    {
        const std::vector<CritiquePartial> out = run({fixture(QStringLiteral("reply-academic.txt"))});
        const CritiqueAggregate &a = completed(out);
        QCOMPARE(a.readiness, CritiqueReadiness::close);
        QCOMPARE(a.readinessNote, QStringLiteral("the method section never says why the archive was chosen."));
        // The score has no value, yet its section still counts as closed and still emits a
        // NumericScore partial in the list of kinds below.
        QCOMPARE(a.numericScore, std::nullopt);
        QCOMPARE(a.disengagementParagraph, 4);
        QCOMPARE(a.disengagementReason, QStringLiteral("the list of holdings drags"));
        QVERIFY(a.recipientSimulation->startsWith(QStringLiteral("As the grader")));
        QCOMPARE(a.findings.size(), 2);
        QCOMPARE(a.findings[0].quotedSubstring, QStringLiteral("we chose the archive"));
        QCOMPARE(a.findings[0].confidence, 85);
        QCOMPARE(a.findings[1].number, 2);
        QCOMPARE(a.findings[1].paragraphAnchor, 6);
        QCOMPARE(a.findings[1].noteAnchor, 2);
        // The entity stays as written in the reply; the parser does not turn it into a plain
        // ampersand.
        QCOMPARE(a.findings[1].readerImpact, QStringLiteral("The grader may skip notes &amp; miss it."));
        QCOMPARE(a.rubric.size(), 2);
        QCOMPARE(a.rubric[0].paragraphs, (std::vector<qint64>{0, 2, 3}));
        QCOMPARE(a.rubric[1].id, QStringLiteral("evidence"));
        QCOMPARE(a.confirmations.size(), 1);
        QCOMPARE(a.mechanics.size(), 2);
        QCOMPARE(a.mechanics[0].quote, QStringLiteral("the ledgers was"));
        QCOMPARE(a.mechanics[1].note, QStringLiteral("2"));
        QVERIFY(a.findingsClosed && a.fullCritiqueClosed);
        QVERIFY(a.fullCritique.endsWith(QStringLiteral("choice of archive.")));
        // These are the eleven section kinds from Readiness to FullCritique in the order checked
        // below. Items such as Finding or RubricLine are not sections and do not count.
        QCOMPARE(a.closedSections.size(), 11);

        // One delta: the items first, then the sections in their fixed order.
        QList<int> kinds;
        for (const CritiquePartial &p : out)
            kinds.append(int(p.value.index()));
        using C = CritiquePartial;
        // Puts a default-made partial into the variant and reads its index, so the expected list
        // names kinds and stays right if the variant's alternatives are reordered.
        const auto index = [](auto tag) { return int(decltype(C::value)(tag).index()); };
        QCOMPARE(kinds, (QList<int>{index(C::TextDelta{}),       index(C::Finding{}),
                                    index(C::Finding{}),         index(C::RubricLine{}),
                                    index(C::RubricLine{}),      index(C::Confirmation{}),
                                    index(C::MechanicsItem{}),   index(C::MechanicsItem{}),
                                    index(C::Readiness{}),       index(C::NumericScore{}),
                                    index(C::CentralArgument{}), index(C::OpeningHook{}),
                                    index(C::Disengagement{}),   index(C::RecipientSimulation{}),
                                    index(C::Findings{}),        index(C::Rubric{}),
                                    index(C::Confirmations{}),   index(C::Mechanics{}),
                                    index(C::FullCritique{}),    index(C::Completed{})}));
    }

    void everyCutGivesWhatOneDeltaGives_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("whole") << QStringLiteral("reply-academic.txt");
        QTest::newRow("stops in findings") << QStringLiteral("reply-cut-in-findings.txt");
        QTest::newRow("stops in confirmations") << QStringLiteral("reply-cut-in-confirmations.txt");
    }
    void everyCutGivesWhatOneDeltaGives()
    {
        QFETCH(QString, name);
        const QString reply = fixture(name);
        // The uncut reply serves as the reference. Completed is among the partials kept by byKind,
        // so the whole aggregate has to match for every cut as well.
        const std::vector<CritiquePartial> expected = byKind(run({reply}));
        for (const QStringList &deltas : everySplit(reply)) {
            const std::vector<CritiquePartial> out = run(deltas);
            QString text;
            for (const CritiquePartial &p : out) {
                if (const auto *delta = p.as<CritiquePartial::TextDelta>())
                    text += delta->text;
            }
            // Joining the text deltas must give back the reply exactly, tags included, which shows
            // that no cut loses or repeats a character.
            QCOMPARE(text, reply);
            // The lists are compared by hand so that a failure names the cut, by its number of
            // deltas and the length of the first, instead of only saying that two vectors differ.
            if (byKind(out) != expected)
                QFAIL(qPrintable(QStringLiteral("cut into %1 deltas, first %2 long")
                                     .arg(QString::number(deltas.size()), QString::number(deltas.first().size()))));
        }
    }

    void cutInFindings()
    {
        const std::vector<CritiquePartial> out = run({fixture(QStringLiteral("reply-cut-in-findings.txt"))});
        // The finding that was complete before the cut has already gone out as an item, but the
        // section never closed, so there is no Findings partial and the aggregate's list stays
        // empty. A reader of the aggregate can therefore tell a partial list from a finished one.
        QCOMPARE(count<CritiquePartial::Finding>(out), 1);
        QCOMPARE(count<CritiquePartial::Findings>(out), 0);
        QVERIFY(completed(out).findings.isEmpty());
        QVERIFY(!completed(out).findingsClosed);
        QVERIFY(!completed(out).closedSections.contains(QStringLiteral("findings")));
    }

    void cutInConfirmations()
    {
        const std::vector<CritiquePartial> out =
            run({fixture(QStringLiteral("reply-cut-in-confirmations.txt"))}, false);
        // Confirmations behave differently from findings: the section is still open, yet the one
        // complete item is kept in the aggregate. The two findings are there because their section
        // closed before the cut. No stop event is sent here, and the list must still end with
        // Completed.
        QCOMPARE(count<CritiquePartial::Confirmation>(out), 1);
        QCOMPARE(count<CritiquePartial::Confirmations>(out), 0);
        QCOMPARE(completed(out).confirmations.size(), 1);
        QCOMPARE(completed(out).findings.size(), 2);
        QVERIFY(!completed(out).fullCritiqueClosed);
    }

    void splitClosingTag()
    {
        P parser;
        // Half a closing tag must not close the section, so the first delta yields its own text
        // delta and nothing else.
        QCOMPARE(parser.take(AnthropicStreamEvent::textDelta(QStringLiteral("<readiness>maybe</readi"))).size(),
                 std::size_t(1));
        const std::vector<CritiquePartial> out = parser.take(AnthropicStreamEvent::textDelta(QStringLiteral("ness>")));
        QCOMPARE(out.size(), std::size_t(2));
        QVERIFY(out[0].as<CritiquePartial::TextDelta>());
        // The word "maybe" is not a readiness level, so the section closes with a default
        // Readiness instead of being dropped.
        QCOMPARE(*out[1].as<CritiquePartial::Readiness>(), (CritiquePartial::Readiness{}));
    }

    void laterSectionsIgnored()
    {
        const std::vector<CritiquePartial> out =
            run({QStringLiteral("<opening_hook>a</opening_hook><opening_hook>b</opening_hook>"
                                "<findings></findings><findings><finding category=\"tonal\"><summary>s</summary>"
                                "<reader_impact>r</reader_impact><recommendation>d</recommendation></finding>"
                                "</findings><recipient_simulation>None</recipient_simulation>")});
        // The first closed section of a name wins. The second opening hook is ignored, and the
        // finding in the second findings block is not even emitted as an item, because the empty
        // first block has already closed that section.
        QCOMPARE(count<CritiquePartial::OpeningHook>(out), 1);
        QCOMPARE(count<CritiquePartial::Finding>(out), 0);
        QCOMPARE(completed(out).openingHook, QStringLiteral("a"));
        QVERIFY(completed(out).findingsClosed);
        // The text "None" still closes the section and emits its partial, but the aggregate stores
        // it as no value.
        QCOMPARE(count<CritiquePartial::RecipientSimulation>(out), 1);
        QCOMPARE(completed(out).recipientSimulation, std::nullopt);
    }

    void unrecognisedTags()
    {
        const std::vector<CritiquePartial> out =
            run({QStringLiteral("<Readiness>ready</Readiness><readiness x=\"1\">ready</readiness>< readiness>ready"
                                "</readiness>")});
        // Only the text delta and Completed remain. A tag has to match exactly, so a capital
        // letter, an attribute or a space after the bracket each keeps the section from opening,
        // and the closing tags left over have no effect.
        QCOMPARE(out.size(), std::size_t(2));
        QVERIFY(completed(out).closedSections.isEmpty());
    }

    void stopReasonAndTokens()
    {
        P parser;
        parser.take(AnthropicStreamEvent::messageDelta(QStringLiteral("max_tokens"), 120));
        // A message delta without values treats its two fields differently: the missing stop
        // reason replaces "max_tokens" with nothing, while the missing token count leaves 120 in
        // place.
        parser.take(AnthropicStreamEvent::messageDelta(std::nullopt, std::nullopt));
        AnthropicResponse::Usage usage;
        // A usage of 0 on the stop event must not overwrite the 120 tokens already reported.
        usage.outputTokens = 0;
        const std::vector<CritiquePartial> out = parser.take(AnthropicStreamEvent::messageStop(usage));
        QVERIFY(parser.isFinished());
        QCOMPARE(completed(out).stopReason, std::nullopt);
        QCOMPARE(completed(out).outputTokens, 120);
        // Once the stop event has produced Completed, the parser is finished: further text and a
        // call to finish() yield nothing, so a consumer sees one completion.
        QVERIFY(parser.take(AnthropicStreamEvent::textDelta(QStringLiteral("<x>"))).empty());
        QVERIFY(parser.finish().empty());

        P cut;
        cut.take(AnthropicStreamEvent::messageDelta(QStringLiteral("max_tokens"), 50));
        usage.outputTokens = 8000;
        // Here no later message delta clears the reason, so the one given before the stop event
        // reaches the aggregate.
        QCOMPARE(completed(cut.take(AnthropicStreamEvent::messageStop(usage))).stopReason,
                 QStringLiteral("max_tokens"));
        QCOMPARE(completed(cut.finish().empty() ? std::vector<CritiquePartial>{{CritiquePartial::Completed{}}}
                                                : std::vector<CritiquePartial>{})
                     .outputTokens,
                 std::nullopt);
    }

    void trailingOpen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("open");
        // The unfinished "<fin" at the end is dropped because it may be the start of a tag, and
        // the newline in front and the space behind are trimmed.
        QTest::newRow("unfinished tag cut") << QStringLiteral("<full_critique>\nDear writer, the <fin")
                                            << std::optional<QString>(QStringLiteral("Dear writer, the"));
        QTest::newRow("closed") << QStringLiteral("<full_critique>Done</full_critique>") << std::optional<QString>();
        QTest::newRow("absent") << QStringLiteral("<findings>") << std::optional<QString>();
        // A tag that already has its closing bracket is ordinary text here and stays, so only a
        // trailing piece without one is cut.
        QTest::newRow("finished inner tag kept")
            << QStringLiteral("<full_critique>a <b> c") << std::optional<QString>(QStringLiteral("a <b> c"));
    }
    void trailingOpen()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, open);
        QCOMPARE(P::trailingOpenSection(u"full_critique", text), open);
    }

    void cutOffNotice_data()
    {
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QString>("phrase");
        // An empty list does not leave a gap in the sentence: the closing letter is named by
        // default. Two names are joined by "and", while three take commas with one before "and".
        QTest::newRow("none") << QStringList{} << QStringLiteral("the closing letter");
        QTest::newRow("two") << QStringList{QStringLiteral("the confirmations"), QStringLiteral("the closing letter")}
                             << QStringLiteral("the confirmations and the closing letter");
        QTest::newRow("three") << QStringList{QStringLiteral("the rubric levels"), QStringLiteral("the confirmations"),
                                              QStringLiteral("the closing letter")}
                               << QStringLiteral("the rubric levels, the confirmations, and the closing letter");
    }
    void cutOffNotice()
    {
        QFETCH(QStringList, missing);
        QFETCH(QString, phrase);
        // Only the phrase varies between rows; the text around it is fixed and compared in full.
        QCOMPARE(P::cutOffNotice(missing),
                 QStringLiteral("The reading stopped after its findings. The findings are "
                                "complete; ") +
                     phrase +
                     QStringLiteral(" may be missing or partial. Re-read this draft for "
                                    "the rest."));
    }
};

QTEST_GUILESS_MAIN(tst_stream_parser)
#include "tst_stream_parser.moc"
