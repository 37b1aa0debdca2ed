#pragma once
#include "brief/core/BriefSheetModel.h"
#include <QAbstractButton>
#include <QPointer>
#include <functional>

namespace scrivet {
class BriefSheet;
class BusyIndicator;

// The small bordered chip that names a project's brief in one line
// ("Rubric · 6 criteria", "Assignment", "Add the assignment or rubric"),
// spins while a document is being read, explains the brief in its hover
// help and opens the brief sheet when clicked (or calls `onTap` instead).
class BriefChip final : public QAbstractButton {
    Q_OBJECT
public:
    BriefChip(Project &project, BriefSheetServices services, std::function<void()> onTap = {},
              QWidget *parent = nullptr);

    // The chip's title from the kind label, the number of brief documents
    // and the number of criteria of the merged checklist; headless, so the
    // critique screen names its brief the same way.
    static QString titleText(const QString &kind, qsizetype documentCount, qsizetype criteriaCount);

    QString title() const { return m_title; }
    bool hasRubricDocument() const;
    bool isReading() const;
    QColor chipColor() const;
    QString helpText() const;
    // The chip's own sheet while it is shown.
    BriefSheet *sheet() const { return m_sheet; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void clicked();

    Project &m_project;
    BriefSheetServices m_services;
    std::function<void()> m_onTap;
    QString m_title;
    BusyIndicator *m_busy;
    QPointer<BriefSheet> m_sheet;
};

} // namespace scrivet
