/*
 * Checks the text that tells a draft what its sibling prompts have already used. Each row of the
 * block test fills a project, then collect() gathers the siblings' summaries, drafts and reserved
 * notes, and promptBlock() turns them into one optional text that is compared whole. The excerpt
 * test covers the shortening of long texts by itself. Prompt order, draft versions and harvest
 * times decide what is chosen, so the helpers let a row set them or move the clock.
 */
#include "MaterialFixture.h"
#include "material/core/SiblingPromptMaterial.h"
#include "model/discovery/DiscoveryHarvestRecord.h"
#include "model/project/Draft.h"

#include <QTest>
#include <functional>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// The prompt being drafted, its siblings, and what they hold.
struct Piece {
    MaterialFixture fixture;
    // Set by block() before a row's setup runs, because the prompt needs the fixture to exist.
    Prompt *current = nullptr;

    // The order decides a sibling's place in the block, but the number shown there is counted
    // afresh from 1.
    Prompt *sibling(QString text, qint64 order) { return fixture.addPrompt(std::move(text), order); }

    // The version is given by the caller, so rows can add drafts out of order. A trashed draft
    // stays in the project and differs only in having a deletion date.
    void draft(Prompt *prompt, qint64 version, QString body, bool trashed = false)
    {
        // The context takes ownership, and the pointer it returns is used to link the draft to its
        // prompt by id and to the project.
        auto *d = fixture.context().insert(
            std::make_unique<Draft>(DraftKind::fullDraft, std::move(body), version, fixture.clock()));
        d->promptID.set(prompt->id());
        d->project.set(&fixture.project());
        if (trashed)
            d->deletedAt.set(fixture.clock().now());
    }

    DiscoveryHarvestRecord *harvest(Prompt *prompt, DiscoveryHarvest harvest)
    {
        // Gives each harvest a later time than the one before; otherwise the rows about the newest
        // harvest would have nothing to tell them apart.
        fixture.clock().advance(1000);
        return fixture.context().insert(std::make_unique<DiscoveryHarvestRecord>(harvest, harvest.mode(), prompt->id(),
                                                                                 &fixture.project(), fixture.clock()));
    }

    // Reserves by prompt id on a new note, so repeated calls give one prompt several notes in the
    // order of the calls.
    void reserve(Prompt *prompt, QString text) { fixture.addNote(std::move(text))->assignedPromptID.set(prompt->id()); }
};

DiscoveryHarvest narrative(QString summary)
{
    NarrativeHarvest harvest;
    harvest.narrativeSummary = std::move(summary);
    return {harvest};
}

// Differs from narrative() only in the type of harvest, which lets a row show that the mode plays
// no part in picking the newest.
DiscoveryHarvest analytical(QString summary)
{
    AnalyticalHarvest harvest;
    harvest.narrativeSummary = std::move(summary);
    return {harvest};
}

using Setup = std::function<void(Piece &)>;

// Written out in full instead of being read from the code under test, so a changed word in the
// instructions makes the rows fail.
const QString rule = QStringLiteral(
    "SIBLING DRAFTS IN THIS PROJECT \u2014 the writer is drafting several related prompts together, sharing one "
    "profile and voice. Lead with THIS prompt's material above. Do NOT reuse a story, anecdote, or central example a "
    "sibling below has already used; where the strongest material overlaps, take a different angle or draw on "
    "different material. A reader seeing every draft should not meet the same story twice.");
// Starts with a space because it is joined straight onto the end of rule. It is expected only when
// some sibling has reserved notes.
const QString reservedRule = QStringLiteral(
    " Some siblings list material the writer RESERVED for that prompt \u2014 a story reserved for a sibling must not "
    "anchor this draft; a brief, glancing mention is acceptable, building the Opening or a central section around it "
    "is not.");

} // namespace

class TestSiblingMaterial : public QObject {
    Q_OBJECT

private slots:
    // An empty expected text stands for no block at all, not for an empty one. Expected blocks
    // begin with the rule, followed by the siblings in order.
    void block_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("withPromptID");
        QTest::addColumn<QString>("expected");

        // There is a sibling with a draft here, so the block is missing purely because no current
        // prompt was named.
        QTest::newRow("no prompt id") << Setup([](Piece &p) {
            p.draft(p.sibling(QStringLiteral("B"), 1), 1, QStringLiteral("x"));
        }) << false << QString();
        QTest::newRow("a single prompt") << Setup([](Piece &) {}) << true << QString();
        // The first sibling holds nothing and is dropped before numbering, so Second becomes
        // number 1 although its order is 2. The line breaks around its draft are trimmed.
        QTest::newRow("empty sibling left out, numbers do not skip") << Setup([](Piece &p) {
            p.sibling(QStringLiteral("Empty"), 1);
            p.draft(p.sibling(QStringLiteral("Second"), 2), 1, QStringLiteral("\n\nIts text.\n"));
        }) << true << rule + QStringLiteral("\n\u2014 Sibling prompt 1: Second\n  Its draft so far: Its text.");
        // Two siblings have reserved notes, yet the extra rule appears once. The notes for B stay
        // in the order they were added, even with one for C in between.
        QTest::newRow("reserved notes only, rule added once") << Setup([](Piece &p) {
            Prompt *b = p.sibling(QStringLiteral("B"), 1);
            Prompt *c = p.sibling(QStringLiteral("C"), 2);
            p.reserve(b, QStringLiteral("The flood"));
            p.reserve(c, QStringLiteral("The choir"));
            p.reserve(b, QStringLiteral("The bakery"));
        }) << true
                                                              << rule + reservedRule +
                QStringLiteral("\n\u2014 Sibling prompt 1: B\n"
                               "  Material the writer reserved for this prompt: The flood\n"
                               "  Material the writer reserved for this prompt: The bakery\n"
                               "\u2014 Sibling prompt 2: C\n"
                               "  Material the writer reserved for this prompt: The choir");
        // Of versions 1, 3, 2 and a trashed 4, version 3 is used, so neither the last insert nor
        // the highest number alone decides. C has only a trashed draft and is left out altogether.
        QTest::newRow("highest live version; the Trash is skipped") << Setup([](Piece &p) {
            Prompt *b = p.sibling(QStringLiteral("B"), 1);
            p.draft(b, 1, QStringLiteral("one"));
            p.draft(b, 3, QStringLiteral("three"));
            p.draft(b, 2, QStringLiteral("two"));
            p.draft(b, 4, QStringLiteral("four"), true);
            p.draft(p.sibling(QStringLiteral("C"), 2), 1, QStringLiteral("trashed"), true);
        }) << true << rule + QStringLiteral("\n\u2014 Sibling prompt 1: B\n  Its draft so far: three");
        // The unreadable newest harvest is not replaced by the older one that could be read. The
        // sibling still appears, because its draft is listed independently of the summary.
        QTest::newRow("newest harvest undecodable gives no summary") << Setup([](Piece &p) {
            Prompt *b = p.sibling(QStringLiteral("B"), 1);
            p.harvest(b, narrative(QStringLiteral("old")));
            p.harvest(b, narrative(QStringLiteral("new")))->harvestJSON.set(QByteArray("{broken"));
            p.draft(b, 1, QStringLiteral("d"));
        }) << true << rule + QStringLiteral("\n\u2014 Sibling prompt 1: B\n  Its draft so far: d");
        // An analytical harvest replaces an older narrative one. There is no draft, which shows
        // that a summary alone is enough to list a sibling.
        QTest::newRow("newer harvest wins, any mode")
            << Setup([](Piece &p) {
                   Prompt *b = p.sibling(QStringLiteral("B"), 1);
                   p.harvest(b, narrative(QStringLiteral("old")));
                   p.harvest(b, analytical(QStringLiteral("An argument about rivers.")));
               })
            << true
            << rule + QStringLiteral("\n\u2014 Sibling prompt 1: B\n  Material it drew on: An argument about rivers.");
        // With notes 1 to 11 the limit of eight keeps 1 to 8 and drops 9, 10 and 11, so the newest
        // are the ones that give way.
        QTest::newRow("eight oldest of eleven notes") << Setup([](Piece &p) {
            Prompt *b = p.sibling(QStringLiteral("B"), 1);
            for (int i = 1; i <= 11; ++i)
                p.reserve(b, QString::number(i));
        }) << true << rule + reservedRule + QStringLiteral("\n\u2014 Sibling prompt 1: B") + [] {
            QString lines;
            for (int i = 1; i <= 8; ++i)
                lines += QStringLiteral("\n  Material the writer reserved for this prompt: %1").arg(i);
            return lines;
        }();
        // A draft with no text still counts as a draft, so the sibling is listed with its labels
        // and nothing after them.
        QTest::newRow("empty draft and empty prompt text")
            << Setup([](Piece &p) { p.draft(p.sibling(QString(), 1), 1, QString()); }) << true
            << rule + QStringLiteral("\n\u2014 Sibling prompt 1: \n  Its draft so far: ");
        // Orders 5 and -1 put B before C although C was added first, and the current prompt at 0
        // takes no number between them. Within a sibling the summary comes first, then the draft,
        // then the notes.
        QTest::newRow("all three, in prompt order") << Setup([](Piece &p) {
            Prompt *c = p.sibling(QStringLiteral("C"), 5);
            Prompt *b = p.sibling(QStringLiteral("B"), -1);
            p.harvest(c, narrative(QStringLiteral("Summary")));
            p.draft(c, 1, QStringLiteral("Draft"));
            p.reserve(c, QStringLiteral("Note"));
            p.draft(b, 1, QStringLiteral("Before"));
        }) << true
                                                    << rule + reservedRule +
                QStringLiteral("\n\u2014 Sibling prompt 1: B\n  Its draft so far: Before\n"
                               "\u2014 Sibling prompt 2: C\n  Material it drew on: Summary\n"
                               "  Its draft so far: Draft\n  Material the writer reserved for this prompt: Note");
    }

    // The current prompt gets a draft and a reserved note of its own in each row. Neither may show
    // up in the result, so a row that expects no block also proves that they are ignored.
    void block()
    {
        QFETCH(Setup, setup);
        QFETCH(bool, withPromptID);
        QFETCH(QString, expected);
        Piece piece;
        piece.current = piece.fixture.addPrompt(QStringLiteral("Current"), 0);
        piece.draft(piece.current, 1, QStringLiteral("my own draft"));
        piece.reserve(piece.current, QStringLiteral("my own note"));
        setup(piece);
        const std::vector<SiblingPromptMaterial> siblings = SiblingPromptMaterial::collect(
            piece.fixture.project(), withPromptID ? std::optional(piece.current->id()) : std::nullopt);
        const std::optional<QString> block = SiblingPromptMaterial::promptBlock(siblings);
        // Checks first whether there is a block at all, since the text can only be compared when
        // there is one.
        QCOMPARE(block.has_value(), !expected.isEmpty());
        if (block)
            QCOMPARE(*block, expected);
    }

    void excerpt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        // Groups of five characters, 1500 in all, with a space at the end of each group; the sums
        // in the rows below rest on this.
        const QString words = QStringLiteral("abcd ").repeated(300);
        // 1499 characters and the x make exactly 1500 once the white space at both ends is gone.
        // The limit is applied after trimming, so nothing is cut.
        QTest::newRow("exactly the limit after trimming") << QStringLiteral("\n\n") + words.left(1499) +
                QStringLiteral("x  \n") << 1500 << words.left(1499) + QStringLiteral("x");
        // At 1501 characters the text is cut back to the last space within the limit, which leaves
        // 1494. The marker is then added.
        QTest::newRow("one over: back to the last space")
            << words.left(1499) + QStringLiteral("xy") << 1500 << words.left(1494) + QStringLiteral(" [\u2026]");
        // The marker comes on top of the limit, so the result here is 244 characters long for a
        // limit of 240.
        QTest::newRow("no space: cut at the limit") << QStringLiteral("x").repeated(300) << 240
                                                    << QStringLiteral("x").repeated(240) + QStringLiteral(" [\u2026]");
        // Cutting back looks for a space only. The tab at the third place is passed over and the
        // text is cut hard after five characters.
        QTest::newRow("a tab is not a space") << QStringLiteral("ab\tcdef") << 5 << QStringLiteral("ab\tcd [\u2026]");
        // Each family is one visible character made of several code points. Three of them fit a
        // limit of 3, where counting code units would have cut the text and split an emoji.
        QTest::newRow("characters are graphemes")
            << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467").repeated(3) << 3
            << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467").repeated(3);
    }

    void excerpt()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(SiblingPromptMaterial::excerpt(text, limit), expected);
    }
};

// Needs no GUI, as the tests handle only stored data and text.
QTEST_GUILESS_MAIN(TestSiblingMaterial)
#include "tst_sibling_material.moc"
