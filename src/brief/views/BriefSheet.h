#pragma once
#include "brief/core/BriefSheetModel.h"
#include "design/AlertSheet.h"
#include "design/Sheet.h"
#include <QAbstractButton>
#include <QPointer>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace scrivet {

class BriefDocumentEditor;
class BriefOverview;
class BusyIndicator;
class TextField;

// The sheet in which the writer gives a project its brief: a header with
// the project's title and word limit, the tabs "How you're graded" and
// "Documents", and a footer to add files or pasted text and "Done".
// Everything it changes is saved at once; extractions go on after it closes.
//
//   auto *sheet = new BriefSheet(project, editorText, documentID,
//                                BriefSheetServices::from(screen, context), window);
//   sheet->open();
//
// `liveBody` is the paper's text as the presenter holds it (none for the
// brief chip); `openOn` opens the Documents tab on that document.
class BriefSheet final : public Sheet {
    Q_OBJECT
public:
    BriefSheet(Project &project, std::optional<QString> liveBody, std::optional<QUuid> openOn,
               BriefSheetServices services, QWidget *window);
    ~BriefSheet() override;

    BriefSheetModel &model() { return *m_model; }
    BriefOverview *overview() const { return m_overview; }
    BriefDocumentEditor *editor() const { return m_editor; }
    AlertSheet *errorAlert() const { return m_errorAlert; }

    void reject() override;

protected:
    // Return is the sheet's default action, "Done", wherever the keyboard
    // is, unless a multi-line text takes the key for a line break.
    void keyPressEvent(QKeyEvent *event) override;
    // Tab brings the stop it reaches into view in the scroll areas round
    // it, also from a stop outside them: a scroll area follows by itself
    // only a Tab pressed within it.
    bool focusNextPrevChild(bool next) override;

private:
    void scheduleRefresh();
    void refresh();
    void refreshHeader();
    void refreshList();
    void rebuildEditor();
    void showError();

    std::unique_ptr<BriefSheetModel> m_model;
    QLabel *m_eyebrow;
    QLabel *m_title;
    TextField *m_wordLimit;
    QAbstractButton *m_done;
    QWidget *m_suggestionHolder;
    QVBoxLayout *m_suggestionLayout;
    class TabButton *m_overviewTab;
    class TabButton *m_documentsTab;
    QStackedWidget *m_tabs;
    BriefOverview *m_overview;
    QVBoxLayout *m_listLayout;
    QWidget *m_pane;
    QVBoxLayout *m_paneLayout;
    BriefDocumentEditor *m_editor = nullptr;
    BusyIndicator *m_busy;
    QLabel *m_footerNote;
    QPointer<AlertSheet> m_errorAlert;
    bool m_refreshScheduled = false;
};

} // namespace scrivet
