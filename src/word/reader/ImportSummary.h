#pragma once

#include <QList>
#include <QString>

namespace scrivet {

// What an import did to a Word document: what came through, what was left
// out or changed on the way, and the words of the result.
struct ImportSummary {
    struct Heading {
        QString text;
        int level = 1;
        // The level came from the paragraph's style, not its numbering or
        // bold look.
        bool fromStyle = false;
        bool operator==(const Heading &) const = default;
    };

    int paragraphCount = 0;
    QList<Heading> headings;
    int noteCount = 0;
    int tableCount = 0;
    int omittedFigureCount = 0;
    int omittedEquationCount = 0;
    int frontMatterParagraphCount = 0;
    bool hasTrackedChanges = false;
    int joinedMultiParagraphNoteCount = 0;
    int unreferencedNoteCount = 0;
    qsizetype academicWordCount = 0;

    bool operator==(const ImportSummary &) const = default;
};

} // namespace scrivet
