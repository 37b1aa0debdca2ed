#pragma once

#include <QWidget>
#include <optional>

class QTextEdit;

namespace scrivet {

// The writer's note under a feedback card: a field of one to four lines
// (longer notes scroll inside it) on a faint paper fill, with a border that
// takes the accent while it has focus.
//
// The field reports every change through `noteChanged` with its whole text
// (nothing trimmed; an emptied field reports the empty text). It never saves
// anything: the caller keeps the text in its record as it changes and saves
// the store on a short debounce (and before the card goes away), never once
// per keystroke.
class NoteInput final : public QWidget {
    Q_OBJECT

public:
    explicit NoteInput(const QString &placeholder, QWidget *parent = nullptr);

    // Loads the stored note (or nothing) without reporting it back.
    void setNote(const std::optional<QString> &note);
    QString text() const;
    bool hasFocusedLook() const { return m_focused; }
    QTextEdit *editor() const { return m_editor; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void noteChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();

    QTextEdit *m_editor;
    bool m_focused = false;
    bool m_loading = false;
};

} // namespace scrivet
