/*
 * Checks how a short text is split into runs of plain, italic, bold and code type. Only emphasis,
 * code spans and escapes are interpreted; links, images and HTML must come back as the characters
 * they were written with. Whole run lists are compared, so a row also fails when the same text is
 * split at other places.
 */
#include "papercheck/core/InlineMarkdown.h"

#include <QTest>

using namespace scrivet;
using Run = InlineMarkdown::Run;
using Runs = std::vector<Run>;

namespace {

// The three flags of a Run are italic, bold and code, in that order. These helpers each set one at
// most; a run with two is written out in its row.
Run plain(const QString &t)
{
    return {t, false, false, false};
}
Run italic(const QString &t)
{
    return {t, true, false, false};
}
Run bold(const QString &t)
{
    return {t, false, true, false};
}
Run code(const QString &t)
{
    return {t, false, false, true};
}

} // namespace

class TestInlineMarkdown : public QObject {
    Q_OBJECT

private slots:
    void runs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Runs>("expected");
        QTest::newRow("plain") << QStringLiteral("Note 3 cites it.") << Runs{plain(QStringLiteral("Note 3 cites it."))};
        QTest::newRow("italic title") << QStringLiteral("Note 1 cites *A Book* with no page number.")
                                      << Runs{plain(QStringLiteral("Note 1 cites ")), italic(QStringLiteral("A Book")),
                                              plain(QStringLiteral(" with no page number."))};
        QTest::newRow("underscore and strong")
            << QStringLiteral("_a_ and __b__")
            << Runs{italic(QStringLiteral("a")), plain(QStringLiteral(" and ")), bold(QStringLiteral("b"))};
        // Three stars give a single run with both flags set, not one run inside another.
        QTest::newRow("both") << QStringLiteral("***x***") << Runs{{QStringLiteral("x"), true, true, false}};
        // Stars inside a code span are text, so the run keeps them and loses just the backticks.
        QTest::newRow("code span keeps stars")
            << QStringLiteral("`*a*` b") << Runs{code(QStringLiteral("*a*")), plain(QStringLiteral(" b"))};
        QTest::newRow("link stays literal") << QStringLiteral("see [here](https://example.org) now")
                                            << Runs{plain(QStringLiteral("see [here](https://example.org) now"))};
        QTest::newRow("image stays literal")
            << QStringLiteral("![x](file:///etc/passwd)") << Runs{plain(QStringLiteral("![x](file:///etc/passwd)"))};
        QTest::newRow("html stays literal") << QStringLiteral("<b>no</b>") << Runs{plain(QStringLiteral("<b>no</b>"))};
        QTest::newRow("intraword underscore")
            << QStringLiteral("snake_case_name") << Runs{plain(QStringLiteral("snake_case_name"))};
        QTest::newRow("spaced star") << QStringLiteral("5 * 3 * 2") << Runs{plain(QStringLiteral("5 * 3 * 2"))};
        QTest::newRow("unclosed") << QStringLiteral("*open") << Runs{plain(QStringLiteral("*open"))};
        // The text holds a backslash before each star. The backslashes go, the stars stay, and the
        // result is still one plain run.
        QTest::newRow("escape") << QStringLiteral("\\*not\\*") << Runs{plain(QStringLiteral("*not*"))};
        // Empty text gives no runs at all, not one empty run.
        QTest::newRow("empty") << QString() << Runs{};
    }

    void runs()
    {
        QFETCH(QString, text);
        QFETCH(Runs, expected);
        QCOMPARE(InlineMarkdown::runs(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestInlineMarkdown)
#include "tst_inline_markdown.moc"
