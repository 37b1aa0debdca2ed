#include "../core/LibraryRecords.h"
#include "ScreenFixture.h"
#include "Screenshot.h"
#include "design/ManuscriptParagraphText.h"
#include "design/ScrivetFonts.h"
#include "library/screens/ShelfParts.h"
#include "library/screens/VersionsView.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

using VersionsFixture = LibraryRecordsOf<ScreenFixture>;

const QList<QSize> versionSizes{QSize(1440, 900), QSize(1080, 720)};

const QString first = QStringLiteral(
    "The river kept everything we gave it: the boots, the letters, the summer my brother learned to swim.\n\n"
    "I went back in March to see what it would return. The water was high and brown and in no hurry.\n\n"
    "My mother said the river owed us nothing. I think she meant that we owed it less than we believed.\n\n"
    "We stood on the bank until the light went.");
const QString second = QStringLiteral(
    "The river kept everything we gave it: the boots, the letters, the summer my brother finally learned to swim.\n\n"
    "I went back in March to see what it would return. The water was high and brown and in no hurry.\n\n"
    "We stood on the bank until the light went.\n\n"
    "On the drive home nobody spoke, and the radio played a song none of us knew.");

// A piece whose one prompt is active, shown from the library.
Project *pieceWithPrompt(VersionsFixture &f, Prompt **prompt)
{
    Project *piece = f.project(QStringLiteral("What the river kept"), 1, Phase::composition);
    *prompt = f.prompt(piece, QStringLiteral("Write about a place."));
    return piece;
}

void openFromLibrary(VersionsFixture &f, Project *piece)
{
    f.workspace().openLibrary();
    f.workspace().openVersionsFromLibrary(*piece, nullptr);
}

bool waitForComparison(VersionsView &view)
{
    auto *pane = view.findChild<ComparisonPane *>();
    if (!pane)
        return false;
    if (!pane->builder().isBuilding())
        return true;
    QSignalSpy built(&pane->builder(), &ComparisonBuilder::modelChanged);
    return built.wait(5000);
}

} // namespace

class TestVersionsView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }
    void noVersions();
    void oneVersionShowsFrozenText();
    void threeVersionsCompare();
    void longNoteWrapsInItsCard();
    void longComparisonMakesRowsAsNeeded();
};

void TestVersionsView::noVersions()
{
    for (const QSize size : versionSizes) {
        VersionsFixture f;
        Prompt *prompt = nullptr;
        Project *piece = pieceWithPrompt(f, &prompt);
        openFromLibrary(f, piece);
        VersionsView view(f.screenContext());
        view.resize(size);
        view.show();
        QVERIFY(view.findChild<QWidget *>(QStringLiteral("versionsEmpty"))->isVisible());
        QVERIFY(!view.findChild<QLabel *>(QStringLiteral("versionCount"))->isVisible());
        QVERIFY(windowScreenshot(&view, size, QStringLiteral("library-versions-none-%1").arg(size.width())));
        view.findChild<QAbstractButton *>(QStringLiteral("backButton"))->click();
        QCOMPARE(f.workspace().location(), WorkspaceLocation::library);
    }
}

void TestVersionsView::oneVersionShowsFrozenText()
{
    for (const QSize size : versionSizes) {
        VersionsFixture f;
        Prompt *prompt = nullptr;
        Project *piece = pieceWithPrompt(f, &prompt);
        f.version(piece, 1, first, prompt->id());
        openFromLibrary(f, piece);
        VersionsView view(f.screenContext());
        view.resize(size);
        view.show();
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("versionCount"))->text(), QStringLiteral("1 version"));
        QCOMPARE(view.findChildren<QWidget *>(QStringLiteral("versionCard")).size(), 1);
        QVERIFY(view.findChild<QLabel *>(QStringLiteral("currentMark")));
        QVERIFY(!view.findChild<QWidget *>(QStringLiteral("restoreVersion"))->isVisible());
        QWidget *frozen = view.findChild<QWidget *>(QStringLiteral("frozenDraft"));
        QVERIFY(frozen && frozen->isVisible());
        QCOMPARE(frozen->findChildren<ManuscriptParagraphText *>().size(), 4);
        QVERIFY(windowScreenshot(&view, size, QStringLiteral("library-versions-one-%1").arg(size.width())));
    }
}

void TestVersionsView::threeVersionsCompare()
{
    for (const QSize size : versionSizes) {
        VersionsFixture f;
        Prompt *prompt = nullptr;
        Project *piece = pieceWithPrompt(f, &prompt);
        Draft *v1 = f.version(piece, 1, QStringLiteral("Just a start."), prompt->id());
        Draft *v2 = f.version(piece, 2, first, prompt->id(), MintTrigger::preCritiqueAuto);
        Draft *v3 = f.version(piece, 3, second, prompt->id(), MintTrigger::postCritiqueEdits);
        Q_UNUSED(v1);
        openFromLibrary(f, piece);
        VersionsView view(f.screenContext());
        view.resize(size);
        view.show();
        QCOMPARE(view.model()->selectedDraft(), v3);
        QVERIFY(waitForComparison(view));
        drainEvents();
        auto *pane = view.findChild<ComparisonPane *>();
        QVERIFY(pane->isVisible());
        QCOMPARE(pane->positionText(), QStringLiteral("Change 1 of 3"));
        QVERIFY(windowScreenshot(&view, size, QStringLiteral("library-versions-three-%1").arg(size.width())));
        view.findChild<QAbstractButton *>(QStringLiteral("comparisonNext"))->click();
        view.findChild<QAbstractButton *>(QStringLiteral("comparisonNext"))->click();
        QCOMPARE(pane->positionText(), QStringLiteral("Change 3 of 3"));
        QVERIFY(!view.findChild<QAbstractButton *>(QStringLiteral("comparisonNext"))->isEnabled());

        // An older card offers restoring; restoring opens the workshop.
        QList<shelf::PointerArea *> cards;
        for (QWidget *card : view.findChildren<QWidget *>(QStringLiteral("versionCard")))
            cards.append(static_cast<shelf::PointerArea *>(card));
        emit cards.at(1)->clicked();
        drainEvents();
        QCOMPARE(view.model()->selectedDraft(), v2);
        QVERIFY(view.findChild<QWidget *>(QStringLiteral("restoreVersion"))->isVisible());
        QVERIFY(waitForComparison(view));
        QVERIFY(windowScreenshot(&view, size, QStringLiteral("library-versions-older-%1").arg(size.width())));
        view.findChild<QAbstractButton *>(QStringLiteral("restoreVersion"))->click();
        QCOMPARE(f.workspace().location(), WorkspaceLocation::workshop);
    }
}

void TestVersionsView::longNoteWrapsInItsCard()
{
    VersionsFixture f;
    Prompt *prompt = nullptr;
    Project *piece = pieceWithPrompt(f, &prompt);
    f.version(piece, 1, first, prompt->id());
    Draft *v2 = f.version(piece, 2, second, prompt->id());
    v2->changeSummary.set(QStringLiteral(
        "Tightened the opening so the brother arrives earlier, cut the paragraph about the mother, and added a "
        "closing image of the drive home in which nobody speaks."));
    openFromLibrary(f, piece);
    VersionsView view(f.screenContext());
    view.resize(1080, 720);
    view.show();
    QVERIFY(waitForComparison(view));
    drainEvents();
    const QList<QLabel *> notes = view.findChildren<QLabel *>(QStringLiteral("versionNote"));
    QVERIFY(notes.first()->wordWrap());
    QVERIFY(notes.first()->height() > 2 * notes.first()->fontMetrics().height());
    QVERIFY(windowScreenshot(&view, QSize(1080, 720), QStringLiteral("library-versions-long-note-1080")));
}

void TestVersionsView::longComparisonMakesRowsAsNeeded()
{
    VersionsFixture f;
    Prompt *prompt = nullptr;
    Project *piece = pieceWithPrompt(f, &prompt);
    QStringList earlier, later;
    for (int p = 0; p < 120; ++p) {
        earlier.append(QStringLiteral("Paragraph %1 says what it says in plain words.").arg(p));
        later.append(p == 5 || p == 110 ? QStringLiteral("Paragraph %1 says it in changed words.").arg(p)
                                        : earlier.last());
    }
    f.version(piece, 1, earlier.join(QStringLiteral("\n\n")), prompt->id());
    f.version(piece, 2, later.join(QStringLiteral("\n\n")), prompt->id());
    openFromLibrary(f, piece);
    VersionsView view(f.screenContext());
    view.resize(1080, 720);
    view.show();
    QVERIFY(waitForComparison(view));
    drainEvents();
    const qsizetype made = view.findChildren<QWidget *>(QStringLiteral("comparisonRow")).size();
    QVERIFY(made > 0 && made < 120);
    // Stepping to a change far down makes the rows up to it.
    view.findChild<QAbstractButton *>(QStringLiteral("comparisonNext"))->click();
    auto *pane = view.findChild<ComparisonPane *>();
    QCOMPARE(pane->positionText(), QStringLiteral("Change 2 of 2"));
    bool found = false;
    for (QWidget *row : view.findChildren<QWidget *>(QStringLiteral("comparisonRow")))
        found = found || row->property("rowID").toInt() == pane->builder().currentChangeID();
    QVERIFY(found);
}

QTEST_MAIN(TestVersionsView)
#include "tst_versions_view.moc"
