// Classifying the pages of a reference document from their text.

#include "brief/engine/PDFReferenceImporter.h"

namespace scrivet {

namespace {

const QHash<QString, ReferencePageKind> &headingKinds()
{
    using K = ReferencePageKind;
    static const QHash<QString, ReferencePageKind> table{
        {QStringLiteral("CONTENTS"), K::contents},
        {QStringLiteral("TABLEOFCONTENTS"), K::contents},
        {QStringLiteral("ACKNOWLEDGMENTS"), K::acknowledgments},
        {QStringLiteral("ACKNOWLEDGEMENTS"), K::acknowledgments},
        {QStringLiteral("ACKNOWLEDGMENT"), K::acknowledgments},
        {QStringLiteral("PREFACE"), K::preface},
        {QStringLiteral("FOREWORD"), K::foreword},
        {QStringLiteral("FOREWARD"), K::foreword},
        {QStringLiteral("NOTES"), K::notes},
        {QStringLiteral("ENDNOTES"), K::notes},
        {QStringLiteral("BIBLIOGRAPHY"), K::bibliography},
        {QStringLiteral("SELECTEDBIBLIOGRAPHY"), K::bibliography},
        {QStringLiteral("REFERENCES"), K::bibliography},
        {QStringLiteral("WORKSCITED"), K::bibliography},
        {QStringLiteral("INDEX"), K::index},
        {QStringLiteral("GLOSSARY"), K::glossary},
        {QStringLiteral("GLOSSARYOFTERMS"), K::glossary},
        {QStringLiteral("KEYTERMS"), K::glossary},
        {QStringLiteral("DEFINITIONS"), K::glossary},
    };
    return table;
}

QString trimmedSpacesAndTabs(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start).toString();
}

} // namespace

std::optional<ReferencePageKind> PDFReferenceImporter::headingKind(const QString &line)
{
    QString letters;
    for (QChar c : line.toUpper()) {
        if (c.isLetter())
            letters += c;
        if (letters.size() > 24)
            return std::nullopt;
    }
    const auto found = headingKinds().constFind(letters);
    if (found == headingKinds().cend())
        return std::nullopt;
    return *found;
}

bool PDFReferenceImporter::startsBodyMatter(const QString &line)
{
    const QString upper = trimmedSpacesAndTabs(line.toUpper());
    for (const char *opener : {"CHAPTER", "APPENDIX", "PART", "SECTION", "INTRODUCTION", "CONCLUSION"}) {
        if (upper.startsWith(QLatin1StringView(opener)))
            return true;
    }
    return false;
}

std::vector<ReferencePageKind> PDFReferenceImporter::pageKinds(const QStringList &pages)
{
    const qsizetype count = pages.size();
    const qsizetype frontLimit = count < 3 ? 1 : count / 3;
    std::vector<ReferencePageKind> kinds;
    kinds.reserve(size_t(count));
    ReferencePageKind previous = ReferencePageKind::body;
    for (qsizetype i = 0; i < count; ++i) {
        QStringList lines;
        for (const QString &line : pages.at(i).split(u'\n')) {
            const QString trimmed = trimmedSpacesAndTabs(line);
            if (!trimmed.isEmpty())
                lines.append(trimmed);
            if (lines.size() == 2)
                break;
        }
        if (lines.isEmpty()) {
            kinds.push_back(ReferencePageKind::blank);
            continue;
        }
        std::optional<ReferencePageKind> kind = headingKind(lines.at(0));
        if (!kind && lines.size() > 1)
            kind = headingKind(lines.at(1));
        if (!kind) {
            if (startsBodyMatter(lines.at(0)))
                kind = ReferencePageKind::body;
            else if (isBackKind(previous))
                kind = previous;
            else if (isFrontKind(previous))
                kind = i < frontLimit ? previous : ReferencePageKind::body;
            else
                kind = ReferencePageKind::body;
        }
        kinds.push_back(*kind);
        previous = *kind;
    }
    std::optional<qsizetype> lastFront;
    for (qsizetype i = 0; i < std::min(frontLimit, count); ++i) {
        if (isFrontKind(kinds[size_t(i)]))
            lastFront = i;
    }
    if (lastFront) {
        for (qsizetype i = 0; i < *lastFront; ++i) {
            if (kinds[size_t(i)] == ReferencePageKind::body)
                kinds[size_t(i)] = ReferencePageKind::frontMatter;
        }
    }
    return kinds;
}

} // namespace scrivet
