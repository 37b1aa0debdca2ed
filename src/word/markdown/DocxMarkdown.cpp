#include "word/markdown/DocxMarkdown.h"

#include "core/Text.h"

namespace scrivet {

namespace {

bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool isBlankLine(QStringView line)
{
    return std::all_of(line.begin(), line.end(), isHorizontalSpace);
}

} // namespace

QStringList DocxMarkdown::paragraphs(const QString &text)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList found;
    QStringList run;
    const auto closeRun = [&] {
        if (run.isEmpty())
            return;
        const QString paragraph = text::trimmed(run.join(u'\n'));
        if (!paragraph.isEmpty())
            found.append(paragraph);
        run.clear();
    };
    for (const QStringView line : QStringView(unified).split(u'\n')) {
        if (isBlankLine(line))
            closeRun();
        else
            run.append(line.toString());
    }
    closeRun();
    return found;
}

} // namespace scrivet
