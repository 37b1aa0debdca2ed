#pragma once

#include <QString>
#include <optional>

namespace scrivet {

class CompositionViewModel;

// The selection actions over the editor: the passage the writer selected, a
// note for the mentor, "Add to Discussion" and "Request Feedback". Holds the
// band's state; the editor pane shows it. Main thread.
class SelectionActions {
public:
    // A passage needs this many characters after trimming.
    static constexpr qsizetype minimumPassageLength = 20;
    static inline const QString queuedConfirmation = QStringLiteral("Added to Discussion queue");

    const std::optional<QString> &selectedPassage() const { return m_selectedPassage; }
    const QString &annotationNote() const { return m_annotationNote; }
    // Typing a note freezes the passage until the note is sent or dismissed.
    void setAnnotationNote(const QString &note) { m_annotationNote = note; }

    // On every selection change. The view model's selection passage follows
    // the rule whatever the note holds; the band's passage only while no
    // note is typed. `selectionStart` is where the selection begins in the
    // buffer (UTF-16), so the read anchors at the occurrence the writer chose.
    void selectionChanged(CompositionViewModel &model, const QString &selectedText,
                          std::optional<qsizetype> selectionStart = std::nullopt);
    void dismiss();

    // Queues the passage with the note. Returns the confirmation to show
    // only when an item was inserted; the band clears either way.
    std::optional<QString> addToDiscussion(CompositionViewModel &model);

    // Off while a passage read runs, so the passage and the note are not
    // dropped by a request the view model would ignore.
    static bool canRequestFeedback(const CompositionViewModel &model);
    // Says why the button is off; empty while it is on.
    static QString requestFeedbackToolTip(const CompositionViewModel &model);
    // Asks for the read and clears the band; refused (both kept) while a
    // read runs. Returns whether it asked.
    bool requestFeedback(CompositionViewModel &model);

    // "Add a note (optional) — e.g., "is this metaphor landing?""
    static QString notePlaceholder();

private:
    void clear();

    std::optional<QString> m_selectedPassage;
    std::optional<qsizetype> m_selectionStart;
    QString m_annotationNote;
};

} // namespace scrivet
