/*
 * Checks how a WorkingNote interprets its stored raw values and how a project's notes add up to a
 * coverage map. The first tests set raw fields on a free-standing note and read them through the
 * typed getters, which must turn unusable values into a default or into nothing. The last test
 * inserts notes through a RecordStore, links them to a project and reloads that project by id
 * before it checks the result.
 */
#include "RecordStoreFixture.h"
#include "SharedMetaTypes.h"
#include "model/discovery/WorkingNote.h"

using namespace scrivet;
using namespace scrivet::test;
using namespace Qt::StringLiterals;

namespace {

// The prompt id comes from newUuid() on each call, so the tests tell fits apart by their
// rationale.
PromptFit fit(double score, const QString &rationale)
{
    return PromptFit{newUuid(), score, rationale};
}

} // namespace

class TestWorkingNotes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A raw value that matches no kind exactly, be it empty or in another case, must read as
    // mentorExtracted.
    void kindFallsBackToExtracted_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<WorkingNote::Kind>("kind");
        QTest::newRow("writerPinned") << u"writerPinned"_s << WorkingNote::Kind::writerPinned;
        QTest::newRow("mentorExtracted") << u"mentorExtracted"_s << WorkingNote::Kind::mentorExtracted;
        QTest::newRow("other case") << u"WriterPinned"_s << WorkingNote::Kind::mentorExtracted;
        QTest::newRow("empty") << QString() << WorkingNote::Kind::mentorExtracted;
    }

    void kindFallsBackToExtracted()
    {
        QFETCH(QString, raw);
        QFETCH(WorkingNote::Kind, kind);
        WorkingNote note;
        note.kindRaw.set(raw);
        QCOMPARE(note.kind(), kind);
    }

    // A missing value and an empty byte array are separate cases. The last two rows are valid JSON
    // of the wrong shape: an object in place of a list, and a fit that lacks a field.
    void undecodableFitsReadAsNone_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("json");
        QTest::newRow("absent") << std::optional<QByteArray>();
        QTest::newRow("empty") << std::optional(QByteArray());
        QTest::newRow("an object") << std::optional(R"({"promptID":"x"})"_ba);
        QTest::newRow("fit without rationale")
            << std::optional(R"([{"promptID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","score":0.5}])"_ba);
    }

    void undecodableFitsReadAsNone()
    {
        QFETCH(std::optional<QByteArray>, json);
        WorkingNote note;
        note.promptFitJSON.set(json);
        QVERIFY(note.promptFits().empty());
        QVERIFY(!note.bestPromptFit());
    }

    void bestFitKeepsTheFirstOfEqualScores()
    {
        WorkingNote note;
        // Two fits share the top score of 0.7. The earlier one must win; a search that also
        // replaced the best on equal scores would return "second".
        const std::vector<PromptFit> fits{fit(0.4, u"a"_s), fit(0.7, u"first"_s), fit(0.7, u"second"_s)};
        const QDateTime at = QDateTime::currentDateTimeUtc();
        note.setPromptFits(fits, at);
        QCOMPARE(note.promptFits(), fits);
        QCOMPARE(note.bestPromptFit()->rationale, u"first"_s);
        QCOMPARE(note.fitComputedAt(), std::optional(at));

        // A fit that cannot be written leaves no fits, never half a list.
        note.setPromptFits({fit(std::numeric_limits<double>::quiet_NaN(), u"nan"_s)}, at);
        // JSON has no way to write NaN, so the encoding fails. The field must then be empty, which
        // also means that the three fits stored before are gone.
        QVERIFY(!note.promptFitJSON());
    }

    void coverageAndOpenDimensions()
    {
        RecordStore store;
        Project *project = store.newProject();
        const auto add = [&](std::optional<CoverageDimension> dimension) {
            WorkingNote::Material material{
                u"material"_s, WorkingNote::Kind::writerPinned, dimension, true, std::nullopt, 0.5};
            // The store's context takes ownership of the note, so the returned pointer must not be
            // deleted here. Setting the project is what makes the note appear in its
            // workingNotes().
            auto *note = store.context().insert(std::make_unique<WorkingNote>(material, store.clock()));
            note->project.set(project);
            return note;
        };
        QCOMPARE(WorkingNote::coverage(project->workingNotes()).openDimensions().size(), size_t(6));
        add(CoverageDimension::voice);
        add(CoverageDimension::context);
        add(std::nullopt);
        // Overwrites the raw dimension with a spelling that names none. Like the note without a
        // dimension, it must add nothing to the map: voice and context are covered, so 4 of the 6
        // dimensions stay open.
        add(CoverageDimension::voice)->dimensionRaw.set(u"Voice"_s);

        project = store.reload<Project>(project->id());
        const CoverageMap map = WorkingNote::coverage(project->workingNotes());
        QCOMPARE(map.openDimensions(),
                 (std::vector{CoverageDimension::argument, CoverageDimension::tension, CoverageDimension::audience,
                              CoverageDimension::structure}));
        QCOMPARE(coverageDimensionLabel(CoverageDimension::audience), u"Audience"_s);
        // The four notes differ only in their dimension, so these checks hold whichever note comes
        // first.
        const WorkingNote *first = project->workingNotes().first();
        QCOMPARE(first->kind(), WorkingNote::Kind::writerPinned);
        QCOMPARE(first->pinned(), true);
        QCOMPARE(first->surpriseScore(), std::optional(0.5));
        QVERIFY(!first->promptFitJSON() && !first->assignedPromptID() && !first->fitComputedAt());

        // Deleting a note leaves the project.
        store.context().remove(project->workingNotes().first());
        project = store.reload<Project>(project->id());
        // Four notes were added and one removed.
        QCOMPARE(project->workingNotes().size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestWorkingNotes)
#include "tst_working_notes.moc"
