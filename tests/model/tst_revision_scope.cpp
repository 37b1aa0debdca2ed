/*
 * Checks the compact text form of a RevisionScope, which names either a range of paragraphs to
 * replace or a paragraph to insert after. One table demands that writing and reading are exact
 * inverses. The other covers reading alone, with looser spellings that are accepted and malformed
 * ones that give an empty optional.
 */
#include "model/conversation/RevisionScope.h"

#include <QTest>

using namespace scrivet;
using namespace Qt::StringLiterals;

class TestRevisionScope : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storedText_data()
    {
        QTest::addColumn<std::optional<RevisionScope>>("scope");
        QTest::addColumn<QString>("text");
        // A range whose ends are equal is written as one number, "3" and not "3-3".
        QTest::newRow("one paragraph") << std::optional(RevisionScope::replace(3, 3)) << "3";
        QTest::newRow("range") << std::optional(RevisionScope::replace(2, 4)) << "2-4";
        QTest::newRow("insert after") << std::optional(RevisionScope::insertAfter(5)) << "after:5";
        // Zero is valid here, meaning before the first paragraph, while the reading table refuses
        // "0" as a paragraph to replace.
        QTest::newRow("insert at top") << std::optional(RevisionScope::insertAfter(0)) << "after:0";
    }

    void storedText()
    {
        QFETCH(std::optional<RevisionScope>, scope);
        QFETCH(QString, text);
        QCOMPARE(scope->storedText(), text);
        QCOMPARE(RevisionScope::fromStoredText(text), scope);
    }

    void readingStoredText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<RevisionScope>>("scope");
        // A typed empty optional, because QtTest checks each value's type against its column and a
        // bare std::nullopt would not match.
        const std::optional<RevisionScope> none;
        QTest::newRow("en dash") << u"7–8"_s << std::optional(RevisionScope::replace(7, 8));
        QTest::newRow("pilcrows") << u"¶7-¶8"_s << std::optional(RevisionScope::replace(7, 8));
        QTest::newRow("spaces around dash") << "2 - 4" << std::optional(RevisionScope::replace(2, 4));
        QTest::newRow("after without number") << "after:" << none;
        QTest::newRow("after with word") << "after:five" << none;
        // Spaces are tolerated around a dash but not after the colon.
        QTest::newRow("after with space") << "after: 5" << none;
        QTest::newRow("words joined by dash") << "one-two" << none;
        QTest::newRow("reversed range") << "5-3" << none;
        QTest::newRow("paragraph zero") << "0" << none;
        QTest::newRow("three numbers") << "1-2-3" << none;
        QTest::newRow("empty") << "" << none;
        QTest::newRow("capitalised after") << "After:5" << none;
        // Twenty digits exceed the 64-bit range, so the text must be refused rather than wrap to
        // some valid paragraph.
        QTest::newRow("number beyond 64 bits") << "99999999999999999999" << none;
    }

    void readingStoredText()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<RevisionScope>, scope);
        QCOMPARE(RevisionScope::fromStoredText(text), scope);
    }
};

QTEST_GUILESS_MAIN(TestRevisionScope)
#include "tst_revision_scope.moc"
