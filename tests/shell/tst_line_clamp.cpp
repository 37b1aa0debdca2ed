/*
 * Checks how long text is shortened to a number of wrapped lines: first the general clamp, then
 * the mentor's quoted turn and the prompt title. The place of the cut depends on the font, so
 * results are measured with drawnLines() and tested for their beginning and ending, not compared
 * with a fixed string. Only text that fits has an exact expected result.
 */
#include "shell/core/LineClamp.h"
#include "shell/core/MentorStatusText.h"
#include "shell/core/PromptSidebarModel.h"

#include <QFontMetricsF>
#include <QTest>
#include <QTextLayout>

using namespace scrivet;

namespace {

// The lines a wrapped label draws for the text at the width.
int drawnLines(const QString &text, const QFont &font, qreal width)
{
    const QFontMetricsF metrics(font);
    // The measured height can differ a little from a whole number of line spacings, so the
    // quotient is rounded: 47.5 over a spacing of 16 is 2.97 and counts as 3. The 1e6 height keeps
    // the rectangle from limiting the text.
    return qRound(metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height() /
                  metrics.lineSpacing());
}

// The separator goes only between pieces, so the text never ends in one: "a" three times with a
// space gives "a a a".
QString repeated(const QString &piece, int count, const QString &separator)
{
    QStringList pieces;
    for (int i = 0; i < count; ++i)
        pieces.append(piece);
    return pieces.join(separator);
}

QFont bodyFont()
{
    QFont font;
    font.setPointSizeF(13);
    return font;
}

} // namespace

// Whatever the machine's fonts, a cut text keeps its beginning, fits in its
// lines with the ending, and breaks between words where the text has spaces.
class TestLineClamp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aLongTextIsCutOnceToItsLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<bool>("hasSpaces");
        // No spaces at all: any Chinese or Japanese sentence.
        QTest::newRow("200 CJK characters, three lines")
            << repeated(QStringLiteral("\u6587\u7AE0\u3092\u66F8\u304F"), 40, QString()) << 3 << false;
        // 1,000 words of 8 letters and 999 spaces make 8,999 characters, far more than two lines
        // hold.
        QTest::newRow("a 1,000-word prompt, two lines")
            << repeated(QStringLiteral("consider"), 1000, QStringLiteral(" ")) << 2 << true;
        // With no space to break at, the cut has to fall inside the word.
        QTest::newRow("one word longer than the lines") << repeated(QStringLiteral("a"), 2000, QString()) << 2 << false;
        QTest::newRow("words of many lengths")
            << repeated(QStringLiteral("a sentence with extraordinarily various words"), 60, QStringLiteral(" ")) << 3
            << true;
    }
    void aLongTextIsCutOnceToItsLines()
    {
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        QFETCH(bool, hasSpaces);
        const QFont font = bodyFont();
        const qreal width = 232;
        const QString ending = QStringLiteral("\u2026");
        const QString shown = LineClamp::clamp(text, font, width, maxLines, ending);
        QVERIFY(shown.endsWith(ending));
        const QString kept = shown.chopped(ending.size());
        // Every text starts with the empty string, so without this the next check would pass on a
        // result that is only the ending.
        QVERIFY(!kept.isEmpty());
        QVERIFY(text.startsWith(kept));
        // Measured with the ending included, since it takes up room on the last line.
        QVERIFY(drawnLines(shown, font, width) <= maxLines);
        // Most of the last line is used.
        QVERIFY(drawnLines(kept, font, width) >= maxLines - 1);
        // The first character left out must be a space. If "consider consider" is kept, its size
        // is 17 and text.at(17) is the space after the second word; a cut inside a word, or one
        // that kept the space, would find a letter.
        if (hasSpaces)
            QCOMPARE(text.at(kept.size()), QLatin1Char(' '));
    }

    void aTextThatFitsIsShownWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("a short line") << QStringLiteral("Why I left the city");
        QTest::newRow("a few ideographs") << QStringLiteral("\u6587\u7AE0\u3092\u66F8\u304F");
    }
    void aTextThatFitsIsShownWhole()
    {
        QFETCH(QString, text);
        // Equality also rules out an added ending, even for the empty text.
        QCOMPARE(LineClamp::clamp(text, bodyFont(), 232, 2, QStringLiteral("\u2026")), text);
    }

    void theMentorsLastTurnStaysQuotedWhenCut()
    {
        const QString turn = repeated(QStringLiteral("\u6587\u7AE0\u3092\u66F8\u304F"), 40, QString());
        QFont italic = bodyFont();
        italic.setItalic(true);
        const QString shown = MentorStatusText::lastTurnShown(turn, italic, 232);
        QVERIFY(shown.startsWith(QStringLiteral("\u201C\u6587")));
        // The ellipsis belongs inside the closing quotation mark.
        QVERIFY(shown.endsWith(QStringLiteral("\u2026\u201D")));
        // The two quotation marks and the ellipsis add 3 characters, so being shorter than 200
        // means at least 4 of the turn were left out.
        QVERIFY(shown.size() < turn.size());
        QVERIFY(drawnLines(shown, italic, 232) <= 3);
        // A turn that fits gains the quotation marks but no ellipsis.
        QCOMPARE(MentorStatusText::lastTurnShown(QStringLiteral("Tell me more."), italic, 232),
                 QStringLiteral("\u201CTell me more.\u201D"));
    }

    void aPromptTitleIsCutToTwoLinesAtAWord()
    {
        const QString title = repeated(QStringLiteral("Describe"), 3000, QStringLiteral(" "));
        const QString shown = PromptSidebarModel::titleShown(title, bodyFont(), 183);
        // A cut after a whole "Describe" leaves its e right before the ellipsis; a space kept
        // there would fail.
        QVERIFY(shown.endsWith(QStringLiteral("e\u2026")));
        QVERIFY(drawnLines(shown, bodyFont(), 183) <= 2);
    }
};

QTEST_MAIN(TestLineClamp)
#include "tst_line_clamp.moc"
