#pragma once

#include "design/Sheet.h"
#include "word/flows/FinalMomentModel.h"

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

    const FinalMoment &moment() const { return m_model.moment(); }
    FinalMomentModel &model() { return m_model; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showReport();

    FinalMomentModel m_model;
    QVBoxLayout *m_reportArea = nullptr;
    QPointer<QWidget> m_report;
};

} // namespace scrivet
