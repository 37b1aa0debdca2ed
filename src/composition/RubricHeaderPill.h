#pragma once

#include "brief/engine/RubricStanding.h"
#include "composition/core/RubricPillSummary.h"

#include <QWidget>

namespace scrivet {

class HeaderPillLabel;

// The rubric's pill in the editor header: the brief's kind, how many
// criteria meet the rubric, how many sit at each low level (as warnings),
// how many are unrated, and whether the reading is of an earlier draft.
// While the panel is open it shows only the title. A click asks for the
// panel to open or close; the editor pane owns that flag.
class RubricHeaderPill final : public QWidget {
    Q_OBJECT

public:
    explicit RubricHeaderPill(QWidget *parent = nullptr);

    void setStanding(const RubricStanding &standing, const QString &title);
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }

    HeaderPillLabel *label() const { return m_label; }
    const RubricPillSummary &summary() const { return m_summary; }

signals:
    // The writer clicked: the panel should open (true) or close.
    void expandRequested(bool expanded);

private:
    void refresh();

    HeaderPillLabel *m_label;
    RubricPillSummary m_summary;
    QString m_title;
    bool m_expanded = false;
};

} // namespace scrivet
