#pragma once

#include "design/Sheet.h"
#include "word/flows/FinalMoment.h"

#include <QPointer>

class QVBoxLayout;

namespace scrivet {

class WorkspaceFinishing;
class WorkspaceStore;
class WorkspaceWordExport;

// The finishing sheet: congratulates the writer on the final piece, says
// what it went through, and offers to copy the text, save it as Markdown,
// export it to Word, or close. A Word export started here reports inside
// the sheet. When the final version could not be saved, it says so and keeps
// the copy and export within reach.
class FinalMomentSheet final : public Sheet {
    Q_OBJECT

public:
    FinalMomentSheet(const FinalMoment &moment, WorkspaceFinishing &finishing, WorkspaceWordExport &wordExport,
                     WorkspaceStore &workspace, QWidget *window);

    const FinalMoment &moment() const { return m_moment; }

    // The Word export help for the moment's piece.
    static QString exportHelp(const FinalMoment &moment, const WorkspaceStore &workspace);
    // "It's saved as v…" for the moment.
    static QString body(const FinalMoment &moment);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showReport();

    FinalMoment m_moment;
    WorkspaceFinishing &m_finishing;
    WorkspaceWordExport &m_wordExport;
    QVBoxLayout *m_reportArea = nullptr;
    QPointer<QWidget> m_report;
};

} // namespace scrivet
