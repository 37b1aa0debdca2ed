#pragma once

#include "word/flows/PendingWordImport.h"

#include <QObject>
#include <QStringList>
#include <optional>
#include <utility>

namespace scrivet {

// The Word import summary sheet's state and answers: what it shows, whether
// "This is an academic paper" is on, which buttons it offers, the default
// one, and what each button hands back. The sheet only lays it out.
class WordImportSummaryModel final : public QObject {
    Q_OBJECT

public:
    enum class Action { open, openWithBrief, replace, cancel };
    struct Answer {
        bool accepted = false;
        bool asAcademicPaper = false;
        bool addBriefNext = false;
        bool operator==(const Answer &) const = default;
    };

    WordImportSummaryModel(const PendingWordImport &pending, std::optional<qint64> wordLimit,
                           QObject *parent = nullptr);

    bool isUpdate() const { return m_isUpdate; }
    QString eyebrow() const;
    const QString &fileName() const { return m_fileName; }
    std::optional<QString> changeLine() const { return m_changeLine; }
    std::optional<QString> replaceNote() const { return m_replaceNote; }
    // "WHAT CAME IN": the rows in order, label and value.
    const QList<std::pair<QString, QString>> &countRows() const { return m_countRows; }
    const std::optional<QString> &overLimitLine() const { return m_overLimitLine; }
    const QStringList &setAsideItems() const { return m_setAsideItems; }

    bool showsAcademicToggle() const { return !m_isUpdate; }
    bool asAcademicPaper() const { return m_asAcademicPaper; }
    // Ignored in update mode, where the toggle is not shown.
    void setAsAcademicPaper(bool on);
    // "Open and add the assignment or rubric…", beside "Open" while the
    // toggle is on.
    bool showsOpenWithBrief() const { return !m_isUpdate && m_asAcademicPaper; }
    // The button Return presses: "Replace with this file", or "Open".
    Action defaultAction() const { return m_isUpdate ? Action::replace : Action::open; }
    // What the sheet hands back for the button.
    Answer answer(Action action) const;

signals:
    void asAcademicPaperChanged(bool on);

private:
    bool m_isUpdate;
    bool m_asAcademicPaper;
    QString m_fileName;
    std::optional<QString> m_changeLine;
    std::optional<QString> m_replaceNote;
    QList<std::pair<QString, QString>> m_countRows;
    std::optional<QString> m_overLimitLine;
    QStringList m_setAsideItems;
    PendingWordImport::Mode m_mode;
};

} // namespace scrivet
