#include "WordPackages.h"
#include "word/reader/DocxReader.h"
#include "word/reader/EarlierImportDraft.h"

#include <QTest>

using namespace scrivet;
using namespace wordtest;

namespace {

// Paragraphs whose two readings differ (an asterisk, a backslash, a line
// break), one whose readings agree, and a footnote with an asterisk.
QByteArray mixedDocument()
{
    return docx(p(QStringLiteral("Multiply 5*3*2 now.")) + p(QStringLiteral("Path C:\\new\\*")) +
                    QStringLiteral("<w:p><w:r><w:t>Roses</w:t><w:br/><w:t>are red</w:t></w:r></w:p>") +
                    QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">Plain words</w:t></w:r>"
                                   "<w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>"),
                QStringLiteral("<w:footnote w:id=\"1\"><w:p><w:r><w:t>See 2*3.</w:t></w:r></w:p></w:footnote>"));
}

// A paragraph whose readings differ, with a footnote whose readings differ.
QByteArray notedDocument()
{
    return docx(QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">Path C:\\new\\*</w:t></w:r>"
                               "<w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>"),
                QStringLiteral("<w:footnote w:id=\"1\"><w:p><w:r><w:t>See 2*3.</w:t></w:r></w:p></w:footnote>"));
}

const QStringList earlierParagraphs{QStringLiteral("Multiply 5*3*2 now."), QStringLiteral("Path C:\\new\\*"),
                                    QStringLiteral("Roses are red"), QStringLiteral("Plain words[^1]"),
                                    QStringLiteral("[^1]: See 2*3.")};
const QStringList currentParagraphs{QStringLiteral("Multiply 5\\*3\\*2 now."), QStringLiteral("Path C:\\\\new\\\\\\*"),
                                    QStringLiteral("Roses\nare red"), QStringLiteral("Plain words[^1]"),
                                    QStringLiteral("[^1]: See 2\\*3.")};

} // namespace

class TestEarlierImportDraft : public QObject {
    Q_OBJECT

private slots:
    void theFixtureReadsBothWays()
    {
        const QByteArray original = mixedDocument();
        QCOMPARE(DocxReader::read(original, QStringLiteral("x"), ImportForm::beforeLiteralEscapes).bodyMarkdown,
                 earlierParagraphs.join(QStringLiteral("\n\n")));
        QCOMPARE(DocxReader::read(original, QStringLiteral("x")).bodyMarkdown,
                 currentParagraphs.join(QStringLiteral("\n\n")));
    }

    // Each paragraph that still reads as the earlier import stored it takes
    // the current reading; one the writer changed, added or moved stays.
    void aDraftOfTheEarlierImportIsBroughtParagraphByParagraph_data()
    {
        QTest::addColumn<QStringList>("draft");
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<QStringList>("brought");
        QTest::newRow("untouched") << earlierParagraphs << true << currentParagraphs;
        QStringList edited = earlierParagraphs;
        edited[1] = QStringLiteral("Path C:\\new\\* is *mine*");
        QStringList editedBrought = currentParagraphs;
        editedBrought[1] = QStringLiteral("Path C:\\\\new\\\\\\* is *mine*");
        QTest::newRow("one paragraph edited") << edited << true << editedBrought;
        QStringList added = earlierParagraphs;
        added.insert(1, QStringLiteral("Multiply 5*3*2 now."));
        QStringList addedBrought = currentParagraphs;
        addedBrought.insert(1, added[1]);
        QTest::newRow("a paragraph the writer added") << added << true << addedBrought;
        QTest::newRow("the current reading") << currentParagraphs << false << currentParagraphs;
        QStringList typed = currentParagraphs;
        typed[2] = QStringLiteral("Roses are red");
        QTest::newRow("the current reading, one edited to the earlier") << typed << false << QStringList();
    }

    void aDraftOfTheEarlierImportIsBroughtParagraphByParagraph()
    {
        QFETCH(QStringList, draft);
        QFETCH(bool, earlier);
        QFETCH(QStringList, brought);
        const EarlierImportDraft readings(mixedDocument());
        QCOMPARE(readings.isEarlierForm(draft), earlier);
        if (earlier)
            QCOMPARE(readings.currentForm(draft), brought);
    }

    // The import's paragraphs take the current reading however the writer's
    // were written; one of the writer's is escaped when it was written while
    // a backslash was text, and stays as it is when it was written in the
    // current form.
    void theWritersParagraphsKeepTheFormTheyWereWrittenIn_data()
    {
        QTest::addColumn<bool>("writtenCurrent");
        QTest::addColumn<QString>("brought");
        QTest::newRow("when a backslash was text") << false << u"Saved to C:\\\\\\\\new, 5\\\\\\*3 times."_qs;
        QTest::newRow("in the current form") << true << u"Saved to C:\\\\new, 5\\*3 times."_qs;
    }

    void theWritersParagraphsKeepTheFormTheyWereWrittenIn()
    {
        QFETCH(bool, writtenCurrent);
        QFETCH(QString, brought);
        const EarlierImportDraft readings(mixedDocument());
        QStringList draft = earlierParagraphs;
        draft.insert(1, u"Saved to C:\\\\new, 5\\*3 times."_qs);
        QStringList expected = currentParagraphs;
        expected.insert(1, brought);
        QVERIFY(readings.isEarlierForm(draft));
        QCOMPARE(readings.currentForm(
                     draft, writtenCurrent ? EarlierImportDraft::Edits::current : EarlierImportDraft::Edits::earlier),
                 expected);
    }

    // A draft whose notes the writer renumbered (a note added before) is
    // known and brought all the same, each paragraph keeping its numbers.
    void aDraftWithRenumberedNotesIsBrought_data()
    {
        QTest::addColumn<QStringList>("draft");
        QTest::addColumn<QStringList>("brought");
        QTest::newRow("as imported") << QStringList{u"Path C:\\new\\*[^1]"_qs, u"[^1]: See 2*3."_qs}
                                     << QStringList{u"Path C:\\\\new\\\\\\*[^1]"_qs, u"[^1]: See 2\\*3."_qs};
        QTest::newRow("a note added before")
            << QStringList{u"Mine[^1]."_qs, u"Path C:\\new\\*[^2]"_qs, u"[^1]: Added."_qs, u"[^2]: See 2*3."_qs}
            << QStringList{u"Mine[^1]."_qs, u"Path C:\\\\new\\\\\\*[^2]"_qs, u"[^1]: Added."_qs,
                           u"[^2]: See 2\\*3."_qs};
    }

    void aDraftWithRenumberedNotesIsBrought()
    {
        QFETCH(QStringList, draft);
        QFETCH(QStringList, brought);
        const EarlierImportDraft readings(notedDocument());
        QVERIFY(readings.isEarlierForm(draft));
        QCOMPARE(readings.currentForm(draft), brought);
    }

    // A document whose readings agree gives nothing to bring.
    void aDocumentWithoutEscapesTellsNoEarlierForm()
    {
        const EarlierImportDraft readings(docx(p(QStringLiteral("Plain words."))));
        const QStringList draft{QStringLiteral("Plain words.")};
        QVERIFY(!readings.isEarlierForm(draft));
        QCOMPARE(readings.currentForm(draft), draft);
    }
};

QTEST_MAIN(TestEarlierImportDraft)
#include "tst_earlier_import_draft.moc"
