/*
 * Checks how a project stands against its rubric, from the naming and colouring of criteria up to
 * lookups in a real store. RubricStanding::make pairs each criterion with a line of a reading, and
 * briefLookups finds the reading and the audit that apply to a project. The lookup tests share a
 * store, a project and a hand-moved clock. init builds a new store and project before each run of
 * a test, and the helpers move the clock forward before they add a draft or a reading, since the
 * order in time decides which one is newest.
 */
#include "brief/engine/ProjectBriefLookups.h"
#include "brief/engine/RubricStanding.h"

#include "core/Clock.h"
#include "core/Uuid.h"
#include "model/brief/BriefDocument.h"
#include "model/critique/CritiqueResult.h"
#include "model/critique/CritiqueSectionScope.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "store/Context.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace scrivet;
using namespace Qt::StringLiterals;

using Tone = RubricLevelTone;
using Freshness = RubricStanding::Freshness;
using Criterion = BriefChecklist::RubricCriterion;

namespace {

// Without a short name, one is derived from the full name.
Criterion criterion(const QString &id, const QString &name, std::optional<QString> shortName = std::nullopt)
{
    return {id, name, std::nullopt, std::nullopt, std::nullopt, std::move(shortName)};
}

CritiqueRubricLine line(const QString &id, const QString &name, const QString &level)
{
    return {id, name, level, {2}, u"Evidence."_s, u"Next."_s};
}

BriefChecklist rubricChecklist()
{
    BriefChecklist checklist;
    // The second criterion brings its own short name, padded with spaces, so that trimming and its
    // precedence over the derived "Thesis" can be seen.
    checklist.rubric = {criterion(u"c1"_s, u"Use of evidence"_s), criterion(u"c2"_s, u"Thesis (20%)"_s, u"  Claim "_s),
                        criterion(u"c3"_s, u"Structure"_s)};
    // Levels run from best to worst; the tone of a level comes from its position in this list.
    checklist.rubricLevels = {u"Above"_s, u"Meets+"_s, u"Meets"_s};
    checklist.requirements = {{u"R1"_s, u"Argument"_s, u"State a thesis."_s, false}};
    return checklist;
}

} // namespace

class TestRubricStanding : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Owns the objects passed to insert; the helpers and tests hold plain pointers that end with
    // it.
    std::unique_ptr<store::Context> m_context;
    // Moves only when a helper sets it. It is not set back between tests, so only the distances
    // between times matter, not the times themselves.
    ManualClock m_clock{QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc())};
    // Belongs to the context and is replaced by each init; it must not be used once cleanup has
    // closed the store.
    Project *m_project = nullptr;

    Draft *addDraft(const QString &body, int minutesLater)
    {
        // The clock has to move before the draft is made, because the draft takes its time from
        // it. With equal times it would be unclear which draft is newest.
        m_clock.set(m_clock.now().addSecs(60 * minutesLater));
        auto *draft = m_context->insert(std::make_unique<Draft>(DraftKind::fullDraft, body, 1, m_clock));
        draft->project.set(m_project);
        return draft;
    }

    CritiqueResult *addReading(Draft *draft, int minutesLater)
    {
        m_clock.set(m_clock.now().addSecs(60 * minutesLater));
        // One id serves both the reading and the name of its results file, so the two belong
        // together.
        const QUuid id = newUuid();
        auto *reading = m_context->insert(std::make_unique<CritiqueResult>(id, CritiqueResult::Reading{}, m_clock.now(),
                                                                           CritiqueResult::resultsFileName(id)));
        reading->draft.set(draft);
        return reading;
    }

    void storeAudit(CritiqueResult *reading, const QString &body)
    {
        RequirementsAudit audit;
        // The hash is taken from the text passed in, not from the draft. For the audit to count as
        // current, the caller has to pass the same body that the draft was given.
        audit.draftBodyHash = RequirementsAudit::hashBody(body);
        audit.createdAt = reading->createdAt();
        audit.isComplete = true;
        reading->setRequirementsAudit(audit.toJson());
    }

private slots:
    void init()
    {
        // The directory lasts as long as the test object, so each run needs a file name of its own
        // to start with an empty store.
        m_context = store::Context::open(m_dir.filePath(u"standing-%1.store"_s.arg(newUuid().toString(QUuid::Id128))));
        QVERIFY(m_context);
        m_project = m_context->insert(
            std::make_unique<Project>(u"Paper"_s, QString(), std::nullopt, std::nullopt, Phase::composition, m_clock));
        // Only an academic paper has a standing; with another writing type the lookup would give
        // nothing.
        m_project->writingTypeRaw.set(u"academicPaper"_s);
        auto *document = m_context->insert(
            std::make_unique<BriefDocument>(BriefRole::rubric, u"Rubric"_s, u"The rubric."_s, std::nullopt, m_clock));
        document->project.set(m_project);
        document->setExtractedChecklist(rubricChecklist());
    }

    void cleanup()
    {
        // Saving here also checks that what each test leaves behind can be written to the store.
        QVERIFY(m_context->save());
        m_context.reset();
    }

    void shortNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortName");
        // A label made of a word and a number is kept and the text after the colon dropped. In the
        // next row the bare number goes instead, and the name is cut at "and".
        QTest::newRow("criterion label") << u"Criterion 1: Critical analysis of sources"_s << u"Criterion 1"_s;
        QTest::newRow("numbered, joined")
            << u"1. Critical analysis and evaluation of sources"_s << u"Critical analysis"_s;
        // "Use of" is dropped from the front and the remaining word gets a capital. "Demonstrates"
        // is not such a lead-in, so the next name is only cut at its "of".
        QTest::newRow("lead-in verb") << u"Use of evidence"_s << u"Evidence"_s;
        QTest::newRow("only base forms lead in")
            << u"Demonstrates understanding of theory"_s << u"Demonstrates understanding"_s;
        QTest::newRow("bracket") << u"Thesis (20%)"_s << u"Thesis"_s;
        QTest::newRow("em dash") << u"Structure \u2014 clarity and flow"_s << u"Structure"_s;
        QTest::newRow("roman numeral and comma") << u"IV. Argument, structure and style"_s << u"Argument"_s;
        QTest::newRow("ampersand") << u"Analysis & evaluation"_s << u"Analysis"_s;
        QTest::newRow("C label") << u"C2) Referencing accuracy"_s << u"Referencing accuracy"_s;
        QTest::newRow("lower case first") << u"analysis of the literature review quality"_s << u"Analysis"_s;
        // Nothing is left once the number is gone, so the name comes back unchanged, with its
        // trailing space.
        QTest::newRow("only a number") << u"1. "_s << u"1. "_s;
        // A first word that is only punctuation leaves nothing to show: the
        // name stands instead of an empty label.
        QTest::newRow("empty first word") << u", and more"_s << u", and more"_s;
        QTest::newRow("semicolon word") << u";"_s << u";"_s;
    }

    void shortNames()
    {
        QFETCH(QString, name);
        QTEST(RubricStanding::deriveShortName(name), "shortName");
    }

    void numberingTokens_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("label");
        // Digits count with or without a closing mark, while Roman numerals and C labels need one.
        // Lower-case numerals, a mark alone and a C without digits are refused.
        for (const char *word : {"12", "3.", "4)", "II.", "C12:"})
            QTest::newRow(word) << QString::fromUtf8(word) << true;
        for (const char *word : {"II", "C1", "iv.", ".", "C:"})
            QTest::newRow(word) << QString::fromUtf8(word) << false;
    }

    void numberingTokens()
    {
        QFETCH(QString, word);
        QTEST(RubricStanding::isNumberingToken(word), "label");
    }

    void tones_data()
    {
        QTest::addColumn<QList<Tone>>("tones");
        // The first level is top and, from two levels on, the last is bottom. The levels between
        // are spread evenly around the centre: four have no middle, and six and eight have two. A
        // single level is top, not bottom.
        QTest::newRow("1") << QList<Tone>{Tone::top};
        QTest::newRow("2") << QList<Tone>{Tone::top, Tone::bottom};
        QTest::newRow("3") << QList<Tone>{Tone::top, Tone::middle, Tone::bottom};
        QTest::newRow("4") << QList<Tone>{Tone::top, Tone::upper, Tone::lower, Tone::bottom};
        QTest::newRow("5") << QList<Tone>{Tone::top, Tone::upper, Tone::middle, Tone::lower, Tone::bottom};
        QTest::newRow("6") << QList<Tone>{Tone::top,    Tone::upper, Tone::middle,
                                          Tone::middle, Tone::lower, Tone::bottom};
        QTest::newRow("7") << QList<Tone>{Tone::top,   Tone::upper, Tone::upper, Tone::middle,
                                          Tone::lower, Tone::lower, Tone::bottom};
        QTest::newRow("8") << QList<Tone>{Tone::top,    Tone::upper, Tone::upper, Tone::middle,
                                          Tone::middle, Tone::lower, Tone::lower, Tone::bottom};
    }

    void tones()
    {
        QFETCH(QList<Tone>, tones);
        QStringList levels;
        for (qsizetype i = 0; i < tones.size(); ++i)
            levels.append(u"Level %1"_s.arg(i));
        QList<Tone> found;
        // mid(6) cuts off "Level " and leaves the number, so "Level 0" is looked up as " level
        // 0". Case and extra spaces must not prevent a match.
        for (const QString &level : levels)
            found.append(rubricTone::forLevel(u" level  "_s + level.mid(6), levels));
        QCOMPARE(found, tones);
        QCOMPARE(rubricTone::forLevel(u"Elsewhere"_s, levels), Tone::unknown);
        QCOMPARE(rubricTone::forLevel(u"Level 0"_s, {}), Tone::unknown);
    }

    void standingFromLines()
    {
        // The first line fits c1 by name only, the second by id under another name, and the third
        // has a level that the rubric does not list. None belongs to c2.
        const std::vector<CritiqueRubricLine> lines{line(u"x"_s, u"use of EVIDENCE"_s, u"meets +"_s),
                                                    line(u"c1"_s, u"Other"_s, u"Above"_s),
                                                    line(u"c3"_s, u"Structure"_s, u"Nowhere"_s)};
        const std::optional<RubricStanding> standing = RubricStanding::make(rubricChecklist(), lines, false);
        QVERIFY(standing);
        QCOMPARE(standing->freshness, Freshness::earlierDraft);
        QCOMPARE(standing->entries.size(), 3u);
        // The id match wins over an earlier match by name.
        QCOMPARE(standing->entries[0].line->name, u"Other"_s);
        QCOMPARE(standing->entries[0].shortName, u"Evidence"_s);
        QCOMPARE(standing->entries[1].shortName, u"Claim"_s);
        // A criterion without a line keeps its entry, with no level and an unknown tone.
        QVERIFY(!standing->entries[1].line);
        QCOMPARE(standing->entries[1].tone(standing->levels), Tone::unknown);
        // A level outside the rubric is still shown as it was written; only its tone is unknown.
        QCOMPARE(standing->entries[2].estimatedLevel(), u"Nowhere"_s);
        QCOMPARE(standing->entries[2].tone(standing->levels), Tone::unknown);

        BriefChecklist byName = rubricChecklist();
        byName.rubric.resize(1);
        const std::optional<RubricStanding> matched =
            RubricStanding::make(byName, std::vector<CritiqueRubricLine>{lines[0]}, true);
        // The line said "meets +", and the entry takes the spelling of the rubric. "Meets+" is the
        // second of three levels, hence the middle tone.
        QCOMPARE(matched->entries[0].line->level, u"Meets+"_s);
        QCOMPARE(matched->entries[0].tone(matched->levels), Tone::middle);
        QCOMPARE(matched->freshness, Freshness::current);

        // No list means that there was no reading, whatever the last argument says. An empty list
        // is a reading that found nothing, and it can be current.
        QCOMPARE(RubricStanding::make(rubricChecklist(), std::nullopt, true)->freshness, Freshness::noReading);
        QCOMPARE(RubricStanding::make(rubricChecklist(), std::vector<CritiqueRubricLine>{}, true)->freshness,
                 Freshness::current);
        BriefChecklist noCriteria = rubricChecklist();
        noCriteria.rubric.clear();
        // Without criteria, or without a checklist, there is no standing at all.
        QVERIFY(!RubricStanding::make(noCriteria, lines, true));
        QVERIFY(!RubricStanding::make(std::nullopt, lines, true));
    }

    void freshnessAgainstANewerDraft()
    {
        // The rubric alone is enough for a standing, even before the first draft.
        QCOMPARE(briefLookups::rubricStanding(*m_project)->freshness, Freshness::noReading);
        Draft *first = addDraft(u"First."_s, 1);
        CritiqueResult *reading = addReading(first, 1);
        reading->setRubricAssessment({line(u"c1"_s, u"Use of evidence"_s, u"Above"_s)});
        storeAudit(reading, u"First."_s);
        // A later reading of one section does not count.
        CritiqueResult *section = addReading(first, 1);
        section->setRubricAssessment({line(u"c1"_s, u"Use of evidence"_s, u"Meets"_s)});
        // A stored scope is what marks a reading as one of a section; even an empty object is
        // enough. Without it, this newer reading would win and the level would be "Meets".
        section->sectionScopeJSON.set(u"{}"_s);

        std::optional<RubricStanding> standing = briefLookups::rubricStanding(*m_project);
        QCOMPARE(standing->freshness, Freshness::current);
        QCOMPARE(standing->entries[0].estimatedLevel(), u"Above"_s);
        QCOMPARE(standing->entries[0].tone(standing->levels), Tone::top);
        QVERIFY(briefLookups::latestRequirementsAudit(*m_project)->isCurrent);

        Draft *second = addDraft(u"Second."_s, 5);
        QCOMPARE(m_project->newestLiveDraft(), second);
        standing = briefLookups::rubricStanding(*m_project);
        // The new draft has no reading yet, so the last one still supplies the levels, but it is
        // marked as belonging to an earlier draft.
        QCOMPARE(standing->freshness, Freshness::earlierDraft);
        QCOMPARE(standing->entries[0].estimatedLevel(), u"Above"_s);
        const std::optional<briefLookups::LatestAudit> audit = briefLookups::latestRequirementsAudit(*m_project);
        QVERIFY(audit && !audit->isCurrent);
        // The older audit is returned along with its own hash; only isCurrent tells that the
        // newest draft has another body.
        QCOMPARE(audit->audit.draftBodyHash, RequirementsAudit::hashBody(u"First."_s));

        // The newer draft in the trash: the reading is current again.
        second->deletedAt.set(m_clock.now());
        QCOMPARE(briefLookups::rubricStanding(*m_project)->freshness, Freshness::current);

        // Not an academic paper: no standing, but the audit is still found.
        m_project->writingTypeRaw.set(u"essay"_s);
        QVERIFY(!briefLookups::rubricStanding(*m_project));
        QVERIFY(briefLookups::latestRequirementsAudit(*m_project));
    }

    void unreadableStoredValues()
    {
        CritiqueResult *reading = addReading(addDraft(u"Body."_s, 1), 1);
        // The raw fields are written directly because the setters take structured values and could
        // not store broken text.
        reading->rubricAssessmentJSON.set(u"not json"_s);
        reading->requirementsAuditJSON.set(u"{\"items\":[]}"_s);
        const std::optional<RubricStanding> standing = briefLookups::rubricStanding(*m_project);
        // The reading still counts as current although its assessment cannot be read; its criteria
        // merely have no lines. The audit lacks required keys and is treated as absent.
        QCOMPARE(standing->freshness, Freshness::current);
        QVERIFY(!standing->entries[0].line);
        QVERIFY(!briefLookups::latestRequirementsAudit(*m_project));
    }

    void briefKindLabels()
    {
        QCOMPARE(briefLookups::briefKindLabel(*m_project), u"Rubric"_s);
        BriefDocument *document = m_project->briefDocuments().first();
        document->setRole(BriefRole::prompt);
        QCOMPARE(briefLookups::briefKindLabel(*m_project), u"Assignment"_s);
        // setRole takes only known roles, so the unknown one is written as raw text. The label
        // then falls back to "Rubric", not to the "Assignment" it showed before.
        document->roleRaw.set(u"syllabus"_s);
        QCOMPARE(briefLookups::briefKindLabel(*m_project), u"Rubric"_s);
    }
};

QTEST_GUILESS_MAIN(TestRubricStanding)
#include "tst_rubric_standing.moc"
