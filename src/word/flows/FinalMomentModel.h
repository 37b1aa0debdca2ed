#pragma once

#include "word/flows/FinalMoment.h"
#include "word/flows/WordExportReport.h"

#include <QObject>
#include <optional>

namespace scrivet {

class WorkspaceFinishing;
class WorkspaceStore;
class WorkspaceWordExport;

// The finishing sheet's words and actions for one final moment: the
// eyebrow, title, summary and body (or the failure to save the final
// version), the Word export's help, the export report to show inside the
// sheet, and the copy, save, export and dismiss actions. The sheet only
// lays it out.
class FinalMomentModel final : public QObject {
    Q_OBJECT

public:
    FinalMomentModel(const FinalMoment &moment, WorkspaceFinishing &finishing, WorkspaceWordExport &wordExport,
                     const WorkspaceStore &workspace, QObject *parent = nullptr);

    const FinalMoment &moment() const { return m_moment; }
    // "READY TO SUBMIT" for student work, else "FINAL".
    QString eyebrow() const;
    // "Ready to submit" or "Final".
    QString accessibleName() const;
    // "“Title” is ready to submit." or "“Title” is done."
    QString title() const;
    QString summaryLine() const { return m_moment.summaryLine(); }
    // The failure to save the final version when there is one, else body().
    QString bodyText() const;
    bool bodyIsFailure() const;
    // The Word export help for the moment's piece.
    const QString &exportHelp() const { return m_exportHelp; }
    // The Word export's report, when it came from this sheet.
    std::optional<WordExportReport> report() const;

    void copyText();
    void saveAsMarkdown();
    void exportToWord();
    // Done or dismissed: clears the moment and its report.
    void dismiss();

    // "It's saved as v…" for the moment.
    static QString body(const FinalMoment &moment);
    static QString exportHelp(const FinalMoment &moment, const WorkspaceStore &workspace);

signals:
    void reportChanged();
    void bodyChanged();

private:
    FinalMoment m_moment;
    WorkspaceFinishing &m_finishing;
    WorkspaceWordExport &m_wordExport;
    QString m_exportHelp;
};

} // namespace scrivet
