#pragma once

#include <QTimer>
#include <QUuid>
#include <QWidget>
#include <chrono>
#include <optional>

class QLabel;

namespace scrivet {

class CritiqueConfirmation;
class CritiqueFinding;
class FeedbackCardActions;
class NoteInput;

namespace detail {
class MarginClampedText;
class MarginSymbol;
} // namespace detail

// One critique finding (something the reader stumbles on) or confirmation
// (something that works) in the margin's critique tab: its header with the
// category and paragraph, the summary, the second text, the writer's note and
// the three chips. It reads its record and forwards the writer's actions as
// signals; it never writes the record. Object name "feedbackCard", with the
// record's id as the property "findingID".
class FeedbackCard final : public QWidget {
    Q_OBJECT

public:
    // How long the note waits after the last keystroke before it is saved.
    static constexpr std::chrono::milliseconds noteSaveDelay{600};

    FeedbackCard(CritiqueFinding &finding, bool isQueued, QWidget *parent = nullptr);
    FeedbackCard(CritiqueConfirmation &confirmation, bool isQueued, QWidget *parent = nullptr);
    ~FeedbackCard() override;

    QUuid recordID() const { return m_id; }
    CritiqueFinding *finding() const { return m_finding; }
    CritiqueConfirmation *confirmation() const { return m_confirmation; }

    // Reads the record again. The note field keeps what the writer is typing
    // while it has focus.
    void refresh();
    void setQueued(bool isQueued);
    bool isQueued() const { return m_queued; }
    // Commits a note still waiting for its pause (noteCommitted), if any.
    void flushNote();

    NoteInput *noteInput() const { return m_note; }
    FeedbackCardActions *actions() const { return m_actions; }
    QWidget *header() const { return m_header; }
    detail::MarginClampedText *summary() const { return m_summary; }

Q_SIGNALS:
    // The header row or the summary was clicked.
    void selected();
    void addToDiscussion();
    void togglePin();
    void dismiss();
    // Every change of the note field's text.
    void noteEdited(const QString &text);
    // The note after a short pause in typing, and when the field loses focus.
    void noteCommitted(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FeedbackCard(const QUuid &id, QWidget *parent);
    void build(bool isQueued);
    std::optional<qint64> anchor() const;
    bool pinned() const;
    std::optional<QString> storedNote() const;

    CritiqueFinding *m_finding = nullptr;
    CritiqueConfirmation *m_confirmation = nullptr;
    QUuid m_id;
    bool m_queued = false;
    QWidget *m_header = nullptr;
    QLabel *m_category = nullptr;
    QLabel *m_anchor = nullptr;
    detail::MarginSymbol *m_pin = nullptr;
    detail::MarginClampedText *m_summary = nullptr;
    detail::MarginClampedText *m_second = nullptr;
    NoteInput *m_note = nullptr;
    FeedbackCardActions *m_actions = nullptr;
    QTimer m_noteTimer;
    bool m_notePending = false;
};

} // namespace scrivet
