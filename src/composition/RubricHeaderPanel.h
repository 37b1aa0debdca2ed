#pragma once

#include "brief/engine/RubricStanding.h"
#include "design/Popover.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;
class QGridLayout;
class QLabel;

namespace scrivet {

// The rubric's criteria under the editor header's pills, in two columns:
// each criterion's short name and estimated level (brown when it is low),
// opening a popover with the criterion in full; a footer with the reading's
// freshness and a link that shows the brief in the margin.
class RubricHeaderPanel final : public QWidget {
    Q_OBJECT

public:
    RubricHeaderPanel(const RubricStanding &standing, const QString &title, std::function<void(int)> onSelectParagraph,
                      std::function<void()> onOpenPanel, QWidget *parent = nullptr);
    ~RubricHeaderPanel() override;

    // Recomputes every cell from the standing; an open popover closes when
    // the criteria change.
    void setStanding(const RubricStanding &standing, const QString &title);

    const std::optional<QString> &openCriterion() const { return m_openCriterion; }
    Popover *popover() const { return m_popover; }
    // The criterion cells in the brief's order.
    const QList<QAbstractButton *> &cells() const { return m_cells; }
    QAbstractButton *cellFor(const QString &criterionID) const;
    QString footerNote() const;
    QAbstractButton *openPanelButton() const { return m_openPanel; }
    // The grid's rows and columns as laid out: criterion ids, empty where a
    // cell stands empty.
    QList<QStringList> gridIDs() const;

private:
    void rebuild();
    void openCriterionPopover(const QString &criterionID);
    void closePopover();

    RubricStanding m_standing;
    QString m_title;
    std::function<void(int)> m_onSelectParagraph;
    std::function<void()> m_onOpenPanel;
    std::optional<QString> m_openCriterion;
    QPointer<Popover> m_popover;
    QWidget *m_grid;
    QGridLayout *m_gridLayout;
    QList<QAbstractButton *> m_cells;
    QLabel *m_note;
    QAbstractButton *m_openPanel;
};

} // namespace scrivet
