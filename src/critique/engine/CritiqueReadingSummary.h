#pragma once

#include "model/critique/CritiqueReadiness.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QUuid>
#include <optional>

namespace scrivet {

class CritiqueResult;
class Project;

// One row of a piece's list of kept readings.
struct CritiqueReadingSummary {
    QUuid id;
    QDateTime createdAt;
    std::optional<qint64> draftVersion;
    std::optional<CritiqueReadiness> readiness;
    qint64 findingsCount = 0;
    // "Thesis Proficient · Evidence Developing".
    QString rubricSummary;
    bool ranGrammarCheck = false;
    bool isLatest = false;
    // The section read; none for a whole-paper reading.
    std::optional<QString> sectionTitle;

    // `criterionNames` maps rubric criterion ids to the brief's names.
    static CritiqueReadingSummary of(const CritiqueResult &reading, const QHash<QString, QString> &criterionNames,
                                     bool isLatest);

    // "Mar 4, 3:07 PM".
    static QString formatDate(const QDateTime &at, const QTimeZone &zone = QTimeZone::systemTimeZone());
    // "Mar 4, 3:07 PM · v3".
    QString dateVersionLine(const QTimeZone &zone = QTimeZone::systemTimeZone()) const;
    // "Close · 1 finding".
    QString verdictLine() const;

    friend bool operator==(const CritiqueReadingSummary &, const CritiqueReadingSummary &) = default;
};

// Every kept reading of the project's live drafts, newest first; equal times
// keep the drafts' stored order.
QList<CritiqueResult *> critiqueReadings(const Project &project);
// Whether a kept reading included the grammar and mechanics check: its stored
// setting, else true when it holds a mechanics item, else undetermined.
std::optional<bool> ranGrammarCheck(const CritiqueResult &reading);
// "1,234 / 1,500 words" for a paper with a limit, "812 words" otherwise.
QString critiqueWordCountLabel(const QString &text, bool isAcademicPaper, std::optional<qint64> wordLimit,
                               const QLocale &locale = QLocale());

} // namespace scrivet
