#pragma once
#include "brief/core/BriefPageTally.h"
#include "brief/engine/BriefTextLayout.h"
#include "model/brief/BriefRole.h"
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

namespace scrivet {
class BriefDocument;

// The document editor's state: a local copy of one document's title, role,
// text and page selection, written into the document only by `save`, and
// every value the editor shows derived from it. The layout and outline are
// worked out once per text, not at every redraw; the page count and the
// words per page follow each edit through the pages it touched, and the page
// suggestion and glossary pages are worked out again only when a page's lead
// changed, never for a new page selection.
//
// The owner keeps the document alive while the model lives (the brief sheet
// makes a fresh model whenever it selects or loses a document).
class BriefDocumentEditorModel final : public QObject {
    Q_OBJECT
public:
    explicit BriefDocumentEditorModel(BriefDocument &document, QObject *parent = nullptr);

    BriefDocument &document() const { return m_document; }
    QUuid documentID() const { return m_id; }

    // Local state.
    const QString &title() const { return m_title; }
    BriefRole role() const { return m_role; }
    const QString &text() const { return m_text; }
    const QString &selection() const { return m_selection; }
    bool editingText() const { return m_editingText; }
    void setTitle(const QString &title);
    void setRole(BriefRole role);
    void setText(const QString &text);
    void setSelection(const QString &selection);
    void setEditingText(bool editing);

    // Derived values.
    bool hasChanges() const;
    bool selectionIsValid() const;
    qint64 pageCount() const;
    qint64 estimatedTokens() const;
    const std::vector<BriefTextLayout::Block> &blocks() const;
    const std::vector<BriefTextLayout::OutlineEntry> &outline() const;
    const std::optional<QString> &suggestedSelection() const;
    const std::vector<qint64> &glossaryPages() const;
    bool showsOutline() const { return !m_editingText && outline().size() >= 2; }
    bool showsPageBlock() const { return pageCount() >= 2; }
    bool showsTokenWarning() const { return m_role == BriefRole::reference && estimatedTokens() > 15000; }
    bool showsSuggestion() const { return suggestedSelection() && *suggestedSelection() != m_selection; }

    // Texts.
    std::optional<QString> sourceLine() const;
    QString pagesPlaceholder() const;
    QString tokensText() const;
    QString invalidPagesText() const;
    QString suggestionText() const;
    QString glossaryText() const;
    QString tokenWarningText() const;
    QString documentNote() const;
    QString removalTitle() const;
    static QString removalMessage();
    static QString noTextYet();

    // Puts the stored values back into the local state.
    void revert();
    // "Save changes": writes the four fields into the document and returns
    // whether the text, role or pages changed (the title alone does not
    // count). The caller saves the store.
    bool save();
    // Writes pending edits before the editor goes away; an invalid page
    // selection keeps the stored one. None when there was nothing to write,
    // else whether the document must be read again.
    std::optional<bool> flushPending();

signals:
    void changed();

private:
    QString storedSelection() const;
    bool writeFields(bool includeSelection);
    void replaceText(const QString &text);

    BriefDocument &m_document;
    QUuid m_id;
    QString m_title;
    BriefRole m_role;
    QString m_text;
    QString m_selection;
    bool m_editingText = false;

    BriefPageTally m_pages;
    // Moves on with every change of the text.
    quint64 m_textRevision = 0;

    // Caches keyed by the revision they were made from.
    mutable std::optional<quint64> m_layoutRevision;
    mutable std::vector<BriefTextLayout::Block> m_blocks;
    mutable std::vector<BriefTextLayout::OutlineEntry> m_outline;
    mutable std::optional<quint64> m_suggestionRevision;
    mutable std::optional<QString> m_suggestion;
    mutable std::vector<qint64> m_glossaryPages;
};

} // namespace scrivet
