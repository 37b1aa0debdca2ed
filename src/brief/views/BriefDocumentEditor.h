#pragma once
#include "brief/core/BriefDocumentEditorModel.h"
#include "brief/engine/BriefExtractionCoordinator.h"
#include "design/AlertSheet.h"
#include <QAbstractButton>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace scrivet {

class BriefExtractionView;
class BriefReadingText;
class LinkButton;
class MenuPicker;
class PrimaryButton;
class SecondaryButton;
class Switch;
class TextField;

// The Documents tab's pane for one brief document: title and role, the
// source file, an outline beside what the extraction took, the page
// selection with the size of a reading, and the text formatted or as plain
// text; below, "Remove this document" and, with unsaved edits, "Revert" and
// "Save changes". It edits its model's local copy; the handlers write.
class BriefDocumentEditor final : public QWidget {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void()> save;
        std::function<void()> revert;
        std::function<void()> extract;
        std::function<void()> remove;
    };
    BriefDocumentEditor(BriefDocumentEditorModel &model, std::optional<BriefExtractionCoordinator::Status> status,
                        Handlers handlers, QWidget *parent = nullptr);

    // A new extraction status, or a stored checklist that changed.
    void setStatus(std::optional<BriefExtractionCoordinator::Status> status);
    // Opens the removal confirmation; null once it is closed.
    AlertSheet *confirmRemoval();
    AlertSheet *removalSheet() const { return m_removal; }
    // Scrolls the text column to a block (-1 for the extraction view).
    void scrollToBlock(qint64 blockID);

private:
    void refresh();
    void scheduleRefresh();
    void rebuildOutline();
    void rebuildBody();

    BriefDocumentEditorModel &m_model;
    Handlers m_handlers;
    TextField *m_title;
    MenuPicker *m_role;
    QWidget *m_outlineColumn;
    QVBoxLayout *m_outlineLayout;
    QWidget *m_outlineDivider;
    QScrollArea *m_textScroll;
    QVBoxLayout *m_textLayout;
    BriefExtractionView *m_extraction;
    QWidget *m_pageBlock;
    TextField *m_pages;
    QLabel *m_tokens;
    QLabel *m_invalidPages;
    QWidget *m_suggestionRow;
    QLabel *m_suggestion;
    QLabel *m_glossary;
    QLabel *m_tokenWarning;
    QLabel *m_documentNote;
    Switch *m_editSwitch;
    QPlainTextEdit *m_plainText;
    QWidget *m_bodyHolder;
    QVBoxLayout *m_bodyLayout;
    BriefReadingText *m_reading = nullptr;
    std::optional<QString> m_bodyText;
    std::optional<bool> m_bodyEditing;
    SecondaryButton *m_revert;
    PrimaryButton *m_save;
    QPointer<AlertSheet> m_removal;
    QString m_outlineText;
    QTimer *m_refreshTimer;
    // The text the plain-text editor holds, as last handed either way.
    QString m_plainSynced;
};

} // namespace scrivet
