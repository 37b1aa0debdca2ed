#include "WordPackages.h"

#include "core/Text.h"
#include "word/reader/DocxReader.h"
#include "word/writer/DocxWriter.h"
#include "word/writer/WriteBackSession.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace scrivet;
using namespace wordtest;

namespace {

QMap<QString, QByteArray> partsOf(const QByteArray &package)
{
    const ZipArchive archive(package);
    QMap<QString, QByteArray> parts;
    for (const auto &entry : archive.entries())
        parts.insert(entry.name, archive.entryData(entry));
    return parts;
}

QString documentText(const QByteArray &package)
{
    return QString::fromUtf8(partsOf(package).value(QStringLiteral("word/document.xml")));
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(180000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

DocxWriter::WriteError writeError(const QByteArray &original, const QString &markdown)
{
    try {
        DocxWriter::write(original, markdown);
    } catch (const DocxWriter::WriteError &error) {
        return error;
    }
    return DocxWriter::WriteError::invalidOutput(QStringLiteral("no error"));
}

} // namespace

class TestWriteBack : public QObject {
    Q_OBJECT

private slots:
    // An unchanged draft gives back every part byte for byte.
    void unchangedDraftKeepsEveryPart_data()
    {
        QTest::addColumn<QString>("fixture");
        for (const char *name : {"features-libreoffice.docx", "features-pandoc.docx", "sample-libreoffice.docx",
                                 "sample-pandoc.docx"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void unchangedDraftKeepsEveryPart()
    {
        QFETCH(QString, fixture);
        const QByteArray original = wordtest::fixture(fixture);
        const ImportedDocument imported = DocxReader::read(original, fixture);
        const auto output = DocxWriter::write(original, imported.bodyMarkdown);
        QCOMPARE(partsOf(output.data), partsOf(original));
        QCOMPARE(ZipArchive(output.data).entries().size(), ZipArchive(original).entries().size());
        QCOMPARE(output.summary.paragraphsRevised + output.summary.paragraphsAdded + output.summary.paragraphsRemoved, 0);
        QCOMPARE(output.summary.tablesUpdated + output.summary.notesRevised + output.summary.notesRemoved, 0);
        QVERIFY(output.summary.warnings.isEmpty());
    }

    // Change one paragraph, delete one, add one: every other part keeps its
    // bytes, LibreOffice shows the new text and python-docx reads it.
    void realDocumentRoundTrip_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("LibreOffice") << QStringLiteral("features-libreoffice.docx");
        QTest::newRow("pandoc") << QStringLiteral("features-pandoc.docx");
    }

    void realDocumentRoundTrip()
    {
        QFETCH(QString, fixture);
        const QByteArray original = wordtest::fixture(fixture);
        const ImportedDocument imported = DocxReader::read(original, fixture);
        QStringList paragraphs = text::splitIntoParagraphs(imported.bodyMarkdown);
        // The first prose paragraph changes (its note references stay), the
        // last short paragraph without notes goes, and a new one follows the
        // changed one.
        QList<qsizetype> plain;
        for (qsizetype k = 0; k < paragraphs.size(); ++k) {
            const QString &p = paragraphs.at(k);
            if (DocxMarkdown::isNoteDefinition(p) || p.startsWith(u'#') || p.startsWith(u'|'))
                continue;
            if (plain.isEmpty() ? p.count(u' ') >= 3 : !p.contains(QStringLiteral("[^")))
                plain.append(k);
        }
        QVERIFY(plain.size() >= 3);
        const QString deleted = paragraphs.at(plain.last());
        paragraphs[plain.first()] += QStringLiteral(" Scrivet changed this.");
        paragraphs.removeAt(plain.last());
        paragraphs.insert(plain.first() + 1, QStringLiteral("A new paragraph from Scrivet & friends."));
        const auto output = DocxWriter::write(original, paragraphs.join(QStringLiteral("\n\n")));
        QCOMPARE(output.summary.paragraphsRevised, 1);
        QCOMPARE(output.summary.paragraphsAdded, 1);
        QCOMPARE(output.summary.paragraphsRemoved, 1);

        auto before = partsOf(original);
        auto after = partsOf(output.data);
        QCOMPARE(after.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (it.key() != u"word/document.xml")
                QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));

        const ImportedDocument reread = DocxReader::read(output.data, QStringLiteral("the export"));
        QVERIFY(reread.bodyMarkdown.contains(QStringLiteral("Scrivet changed this.")));
        QVERIFY(reread.bodyMarkdown.contains(QStringLiteral("A new paragraph from Scrivet & friends.")));
        QVERIFY(!text::splitIntoParagraphs(reread.bodyMarkdown).contains(deleted));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("written.docx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(output.data);
        file.close();
        if (!QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty()
            && QProcess::execute(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral("import docx")}) == 0) {
            const QString out = run(QStringLiteral("python3"),
                                    {QStringLiteral("-c"),
                                     QStringLiteral("import docx,sys\nd=docx.Document(sys.argv[1])\n"
                                                    "print('\\n'.join(p.text for p in d.paragraphs))"),
                                     path});
            QVERIFY2(out.contains(QStringLiteral("Scrivet changed this.")), qPrintable(out));
            QVERIFY(out.contains(QStringLiteral("A new paragraph from Scrivet & friends.")));
        }
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice is not installed");
        run(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("txt:Text"),
                      QStringLiteral("--outdir"), dir.path(), path});
        QFile text(dir.filePath(QStringLiteral("written.txt")));
        QVERIFY(text.open(QIODevice::ReadOnly));
        const QString converted = QString::fromUtf8(text.readAll());
        QVERIFY2(converted.contains(QStringLiteral("Scrivet changed this.")), qPrintable(converted));
        QVERIFY(converted.contains(QStringLiteral("A new paragraph from Scrivet & friends.")));
        QVERIFY(!converted.contains(deleted.left(40)) || deleted.left(40).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWriteBack)
#include "tst_write_back.moc"
