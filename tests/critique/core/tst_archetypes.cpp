/*
 * Checks the built-in reader archetypes, the loading of a list from a JSON file and the reader
 * text an archetype yields. The built-in list is also what loading falls back on, so the first
 * test pins its ids and the loading test compares against it. A file is taken whole or not at all:
 * one bad element discards its good neighbours too.
 */
#include "critique/core/RecipientArchetype.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace scrivet;

class tst_archetypes : public QObject {
    Q_OBJECT

private slots:
    void builtInList()
    {
        const QList<RecipientArchetype> &list = builtInRecipientArchetypes();
        QCOMPARE(list.size(), 4);
        QStringList ids;
        for (const RecipientArchetype &archetype : list) {
            ids.append(archetype.id);
            QCOMPARE(archetype.caresAbout.size(), 4);
            QVERIFY(archetype.conditioning.startsWith(QStringLiteral("Read as")));
        }
        // Order counts here as well as content; readerText picks the executive by its index, 2.
        QCOMPARE(ids,
                 (QStringList{QStringLiteral("admissions-reader"), QStringLiteral("hiring-manager"),
                              QStringLiteral("skeptical-executive"), QStringLiteral("literary-editor")}));
        // The shipped resource holds the same four.
        QCOMPARE(loadRecipientArchetypes(), list);
    }

    void loading_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("ids"); // empty: the built-in list
        const QByteArray good =
            R"({"id":"a","label":"A","blurb":"b","caresAbout":["x"],"conditioning":"Read as a.","extra":1})";
        // A null array means no file is written, unlike the next row, whose file exists and holds
        // an empty list.
        QTest::newRow("missing file") << QByteArray() << QStringList();
        QTest::newRow("empty array") << QByteArray("[]") << QStringList();
        // The first element is valid and the second lacks its conditioning, yet the result is the
        // built-in list and not just "a".
        QTest::newRow("one incomplete element")
            << QByteArray("[" + good + R"(,{"id":"b","label":"B","blurb":"b","caresAbout":[]}])") << QStringList();
        QTest::newRow("caresAbout a string")
            << QByteArray(R"([{"id":"a","label":"A","blurb":"b","caresAbout":"x","conditioning":"c"}])")
            << QStringList();
        QTest::newRow("not JSON") << QByteArray("[{") << QStringList();
        // A valid file replaces the built-in list instead of adding to it, so "a" is the only id.
        QTest::newRow("extra key ignored") << QByteArray("[" + good + "]") << QStringList{QStringLiteral("a")};
    }

    void loading()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, ids);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("recipient-archetypes.json"));
        // Tests for null, not empty, to keep a missing file apart from a blank one. Leaving the
        // block closes the file, so its bytes are on disk before the load.
        if (!file.isNull()) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file);
        }
        const QList<RecipientArchetype> list = loadRecipientArchetypes(path);
        if (ids.isEmpty()) {
            // Compares whole archetypes, so a fallback mixed with elements from the file would
            // fail.
            QCOMPARE(list, builtInRecipientArchetypes());
            return;
        }
        QStringList found;
        for (const RecipientArchetype &archetype : list)
            found.append(archetype.id);
        QCOMPARE(found, ids);
    }

    // Picking an archetype reads as it: its label in lower case, then its
    // conditioning paragraph.
    void readerText()
    {
        const RecipientArchetype &executive = builtInRecipientArchetypes().at(2);
        const Recipient reader = executive.recipient();
        QCOMPARE(reader.kind, Recipient::Kind::archetype);
        QCOMPARE(reader.archetypeID, QStringLiteral("skeptical-executive"));
        // The optional fields stay unset, and the text below is exactly the label line and the
        // conditioning, with no separate list of cares.
        QVERIFY(!reader.origin && !reader.caresAbout);
        QCOMPARE(reader.promptContext(),
                 QStringLiteral("This draft will be read by a skeptical executive.\n") + executive.conditioning);
    }
};

QTEST_GUILESS_MAIN(tst_archetypes)
#include "tst_archetypes.moc"
