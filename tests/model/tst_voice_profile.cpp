/*
 * Checks a stored voice profile: its decisions and portrait reading, its samples, and the launch
 * steps that bring older data up to date. Tests seed a profile and samples through the helpers,
 * then either reload one record or run the launch steps and reopen the store, so results are read
 * from what was saved. Reopening replaces the objects in use, so ids are carried across it and
 * pointers are fetched again. The clock moves only when a test advances it, which lets dates be
 * compared exactly.
 */
#include "RecordStoreFixture.h"
#include "model/voice/VoiceLaunchMigrations.h"
#include "model/voice/VoiceProfile.h"
#include "model/voice/VoiceSample.h"

#include <QDir>
#include <QTest>

using namespace scrivet;

namespace {

// Gives lists and nested parts some content, so that a part lost in storage shows up as an
// inequality. The headline "reach" value is also relied on by the test that cuts that key out of
// the encoded text.
VoicePortraitReading someReading(const QDateTime &when)
{
    VoicePortraitReading r;
    r.generatedAt = when;
    r.materialFingerprint = QStringLiteral("abc");
    r.headline = QStringLiteral("Plain, then sudden.");
    r.portrait = {"You write short."};
    r.signatureMoves = {{"The turn", "A late pivot.", "But then it rained."}};
    r.avoids = {"ornament"};
    r.reach = QStringLiteral("warmer");
    r.brief.summary = QStringLiteral("Short and plain.");
    r.brief.dos = {"cut"};
    r.brief.byMode = {{"narrative", "more scene"}};
    return r;
}

} // namespace

class TestVoiceProfile : public QObject {
    Q_OBJECT

    std::unique_ptr<test::RecordStore> m_store;

    store::Context &context() { return m_store->context(); }

    // A non-empty sampleText sets up a profile in the legacy form, with its one sample held as
    // text on the profile itself. populatedAt can be given separately from the creation time,
    // which is the clock's current time.
    VoiceProfile *newProfile(QString sampleText = QString(), std::optional<QDateTime> populatedAt = std::nullopt)
    {
        return context().insert(std::make_unique<VoiceProfile>(QUuid::createUuid(), std::move(populatedAt),
                                                               std::move(sampleText), m_store->clock().now()));
    }

    // The helper takes the file name before the work type, while the VoiceSample constructor takes
    // them the other way round; keep the two orders apart when editing. The text is the same for
    // each sample, so a migrated one can be told apart by its text.
    VoiceSample *addSample(VoiceProfile *profile, QString title = QStringLiteral("A title"),
                           std::optional<QString> filename = std::nullopt, QString workType = QStringLiteral("essay"),
                           std::optional<QString> mode = QStringLiteral("analytical"))
    {
        return context().insert(std::make_unique<VoiceSample>(QStringLiteral("Some text."), std::move(title),
                                                              std::move(workType), std::move(filename), std::move(mode),
                                                              profile, m_store->clock()));
    }

    // The migration runs first so that the sample it creates also gets its title and mode from the
    // two fill steps. The reopen makes earlier record pointers unusable, so callers must continue
    // with the returned profile or look records up by id.
    VoiceProfile *profileAfterLaunch()
    {
        voiceLaunch::migrateLegacyVoiceSample(context(), m_store->clock());
        voiceLaunch::fillBlankVoiceSampleTitles(context());
        voiceLaunch::fillMissingVoiceSampleModes(context());
        m_store->reopen();
        return voiceLaunch::firstProfile(context());
    }

    // Lists the files in the "Undecodable" folder beside the store. A folder that does not exist
    // gives an empty list, so tests can use this to show that nothing was kept.
    QStringList keptCopies() const
    {
        return QDir(QFileInfo(m_store->path()).dir().filePath(QStringLiteral("Undecodable"))).entryList(QDir::Files);
    }

private Q_SLOTS:
    void init() { m_store = std::make_unique<test::RecordStore>(); }

    void newProfileReadsEmpty()
    {
        // The id is copied before the reload, and the empty state is then read from the stored
        // record rather than from the new object.
        const QUuid id = newProfile()->id();
        VoiceProfile *profile = m_store->reload<VoiceProfile>(QUuid(id));
        QCOMPARE(profile->decisions(), VoiceDecisions{});
        QVERIFY(!profile->reading());
        QVERIFY(profile->samples().isEmpty());
        QVERIFY(profile->evidence().isEmpty());
        QVERIFY(!profile->populatedAt());
    }

    void decisionsAndReadingRoundTrip()
    {
        VoiceProfile *profile = newProfile();
        VoiceDecisions decisions;
        decisions.wonts = {"raised-voice"};
        decisions.briefTravels = false;
        profile->setDecisions(decisions);
        const VoicePortraitReading reading = someReading(m_store->clock().now());
        profile->setReading(reading);
        profile = m_store->reload<VoiceProfile>(QUuid(profile->id()));
        QCOMPARE(profile->decisions(), decisions);
        QCOMPARE(profile->reading(), std::optional(reading));

        // Setting no reading clears the stored JSON. No copy is kept, because the values replaced
        // so far could all be decoded.
        profile->setReading(std::nullopt);
        QVERIFY(!profile->readingJSON());
        QVERIFY(keptCopies().isEmpty());

        // A reading missing one of its top-level keys reads as none.
        QByteArray partial = *reading.encode();
        // The comma goes with the key so that the rest remains valid JSON and only the missing key
        // is tested. The size check below proves that the text was found; a change in key order or
        // spacing would otherwise leave the reading whole.
        partial.replace("\"reach\":\"warmer\",", "");
        QVERIFY(partial.size() < reading.encode()->size());
        profile->readingJSON.set(partial);
        QVERIFY(!profile->reading());
    }

    // Undecodable decisions read as the default; the write that replaces
    // them keeps a copy of the old bytes beside the store.
    void undecodableDecisionsAreKeptBeforeTheNextWrite()
    {
        VoiceProfile *profile = newProfile();
        // introDismissed is readable here, but the bad verdict fails the decode as a whole, so the
        // profile reports plain defaults.
        const QByteArray stored = R"({"introDismissed":true,"verdictOverrides":{"plainOrnate":"Work"}})";
        profile->decisionsJSON.set(stored);
        profile = m_store->reload<VoiceProfile>(QUuid(profile->id()));
        QCOMPARE(profile->decisions(), VoiceDecisions{});

        VoiceDecisions changed = profile->decisions();
        changed.introDismissed = true;
        profile->setDecisions(changed);
        // Saves before looking for the copy, so the check covers the finished write. By now the
        // profile must already return the new decisions.
        QVERIFY(context().save());
        QCOMPARE(profile->decisions(), changed);

        const QStringList kept = keptCopies();
        QCOMPARE(kept.size(), 1);
        QVERIFY(kept.first().startsWith(u"VoiceProfile-"));
        QFile copy(QFileInfo(m_store->path()).dir().filePath(QStringLiteral("Undecodable/") + kept.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // The copy has to match byte for byte, including the part that could not be decoded.
        QCOMPARE(copy.readAll(), stored);

        // Text that is not JSON at all is treated like JSON with a bad value: it reads as the
        // default.
        profile->decisionsJSON.set("not json");
        QCOMPARE(profile->decisions(), VoiceDecisions{});
    }

    void sampleTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("filename"); // "-" for none
        QTest::addColumn<QString>("shown");
        // A title with visible text wins over the file name and is shown trimmed.
        QTest::newRow("title trimmed") << "  My essay \n"
                                       << "x.docx"
                                       << "My essay";
        QTest::newRow("blank title, Word file") << "   "
                                                << "Essay draft.docx"
                                                << "Essay draft";
        // Only the last extension is cut, so "notes.final.txt" becomes "notes.final".
        QTest::newRow("two extensions") << ""
                                        << "notes.final.txt"
                                        << "notes.final";
        // A dot in first position does not start an extension; cutting there would leave nothing
        // of ".notes".
        QTest::newRow("leading dot only") << ""
                                          << ".notes"
                                          << ".notes";
        // Here the dot comes second, so ".txt" is cut and a single space remains. That is blank,
        // and the fixed title is used instead.
        QTest::newRow("extension only, nothing left") << ""
                                                      << " .txt"
                                                      << "Untitled sample";
        QTest::newRow("no file name") << " "
                                      << "-"
                                      << "Untitled sample";
    }
    void sampleTitles()
    {
        QFETCH(QString, title);
        QFETCH(QString, filename);
        QFETCH(QString, shown);
        const std::optional<QString> name = filename == u"-" ? std::nullopt : std::optional(filename);
        QCOMPARE(addSample(newProfile(), title, name)->displayTitle(), shown);
        // Without a file name the function returns no title; the fixed text is supplied elsewhere,
        // by displayTitle in the rows above.
        QVERIFY(!VoiceSample::titleFromFilename(std::nullopt));
    }

    void sampleModes()
    {
        VoiceProfile *profile = newProfile();
        // "unsure" is valid stored text but not a mode, so mode() gives none, just as for a sample
        // with nothing stored. Use modeRaw to tell the two apart.
        QVERIFY(!addSample(profile, "t", std::nullopt, "essay", QStringLiteral("unsure"))->mode());
        QVERIFY(!addSample(profile, "t", std::nullopt, "essay", std::nullopt)->mode());
        QCOMPARE(addSample(profile, "t", std::nullopt, "essay", QStringLiteral("reflective"))->mode(),
                 std::optional(Mode::reflective));
    }

    void legacySampleMovesIntoTheLibrary()
    {
        const QDateTime created = m_store->clock().now();
        newProfile(QStringLiteral("  One paragraph of mine.\n  "));
        // One minute passes between creation and launch, so the two dates below cannot match by
        // accident. The sample keeps the profile's creation time as addedAt and takes the
        // migration time as updatedAt.
        m_store->clock().advance(60'000);
        VoiceProfile *profile = profileAfterLaunch();
        QCOMPARE(profile->sampleText(), QString());
        const QList<VoiceSample *> samples = profile->samples();
        QCOMPARE(samples.size(), 1);
        QCOMPARE(samples[0]->text(), QStringLiteral("One paragraph of mine."));
        QCOMPARE(samples[0]->workTypeRaw(), QStringLiteral("other"));
        QVERIFY(!samples[0]->sourceFilename());
        QCOMPARE(samples[0]->addedAt(), created);
        QCOMPARE(samples[0]->updatedAt(), m_store->clock().now());
        // The migrated sample has no file name and the work type "other", so the fill steps settle
        // on the fallback title and "unsure".
        QCOMPARE(samples[0]->title(), QStringLiteral("Untitled sample"));
        QCOMPARE(samples[0]->modeRaw(), std::optional(QStringLiteral("unsure")));
    }

    void legacySampleTakesThePopulatedDate()
    {
        // Three days before the creation time, to show that the populated date is preferred when
        // there is one.
        const QDateTime populated = m_store->clock().now().addDays(-3);
        newProfile(QStringLiteral("Text."), populated);
        QCOMPARE(profileAfterLaunch()->samples().first()->addedAt(), populated);
    }

    // The legacy text is kept as a sample beside existing ones while there is
    // room, and left in place when the library is full.
    void legacySampleBesideOthers_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("textLeft");
        QTest::newRow("one sample already") << 1 << 2 << false;
        // The library holds twelve samples. Eleven leave room for one more, giving 12 and an
        // emptied text; with twelve the count stays and the text remains on the profile, so no
        // words are lost.
        QTest::newRow("eleven samples") << 11 << 12 << false;
        QTest::newRow("library full") << 12 << 12 << true;
    }
    void legacySampleBesideOthers()
    {
        QFETCH(int, existing);
        QFETCH(int, after);
        QFETCH(bool, textLeft);
        VoiceProfile *profile = newProfile(QStringLiteral("Legacy words."));
        for (int i = 0; i < existing; ++i)
            addSample(profile);
        profile = profileAfterLaunch();
        QCOMPARE(profile->samples().size(), after);
        QCOMPARE(profile->sampleText(), textLeft ? QStringLiteral("Legacy words.") : QString());
        // Searches all samples, so the test does not depend on where the migrated one is placed in
        // the list.
        bool migrated = false;
        for (VoiceSample *sample : profile->samples())
            migrated = migrated || sample->text() == u"Legacy words.";
        QCOMPARE(migrated, !textLeft);
    }

    void blankLegacyTextChangesNothing()
    {
        newProfile(QStringLiteral(" \n\t "));
        VoiceProfile *profile = profileAfterLaunch();
        QVERIFY(profile->samples().isEmpty());
        // Blank text is not even trimmed away: the profile keeps the same whitespace it started
        // with.
        QCOMPARE(profile->sampleText(), QStringLiteral(" \n\t "));
        voiceLaunch::migrateLegacyVoiceSample(context(), m_store->clock()); // and no profile at all is fine
    }

    void launchFillsTitlesAndModes()
    {
        VoiceProfile *profile = newProfile();
        // Covers the outcomes of both fill steps. A title comes from the file name or the
        // fallback, and "poem" yields "artistic", while "other" and the unlisted "screenplay"
        // yield "unsure". The third sample already has both values and must keep them.
        const QUuid word = addSample(profile, "  ", QStringLiteral("Essay draft.docx"), "poem", std::nullopt)->id();
        const QUuid bare = addSample(profile, "", std::nullopt, "other", std::nullopt)->id();
        const QUuid kept = addSample(profile, "Mine", std::nullopt, "shortStory", QStringLiteral("reflective"))->id();
        const QUuid odd = addSample(profile, "Odd", std::nullopt, "screenplay", std::nullopt)->id();
        profileAfterLaunch();
        // Looks samples up by id in the reopened store, since the objects created above belong to
        // the state before the reopen.
        const auto sample = [&](const QUuid &id) { return context().object<VoiceSample>(id); };
        QCOMPARE(sample(word)->title(), QStringLiteral("Essay draft"));
        QCOMPARE(sample(word)->modeRaw(), std::optional(QStringLiteral("artistic")));
        QCOMPARE(sample(bare)->title(), QStringLiteral("Untitled sample"));
        QCOMPARE(sample(bare)->modeRaw(), std::optional(QStringLiteral("unsure")));
        QCOMPARE(sample(kept)->title(), QStringLiteral("Mine"));
        QCOMPARE(sample(kept)->modeRaw(), std::optional(QStringLiteral("reflective")));
        QCOMPARE(sample(odd)->modeRaw(), std::optional(QStringLiteral("unsure")));
    }

    void deletingTheProfileDeletesItsSamples()
    {
        VoiceProfile *profile = newProfile();
        addSample(profile);
        const QUuid sampleID = addSample(profile)->id();
        m_store->reopen();
        // Removing one sample must leave its profile and the other sample alone. Removing the
        // profile afterwards takes the last sample along, and firstProfile then returns null.
        context().remove(context().object<VoiceSample>(sampleID));
        m_store->reopen();
        QCOMPARE(voiceLaunch::firstProfile(context())->samples().size(), 1);
        context().remove(voiceLaunch::firstProfile(context()));
        m_store->reopen();
        QCOMPARE(m_store->rows(QStringLiteral("VoiceSample")), 0);
        QVERIFY(!voiceLaunch::firstProfile(context()));
    }
};

QTEST_GUILESS_MAIN(TestVoiceProfile)
#include "tst_voice_profile.moc"
