#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QTextEdit;

namespace scrivet {

// The editor's own find bar, over its top edge: a search field, the match
// count, previous and next, Done. It selects the match in the editor and
// never changes the text or its undo history. Escape or Done closes it.
class EditorFindBar final : public QWidget {
    Q_OBJECT

public:
    explicit EditorFindBar(QTextEdit &editor, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    // "3 of 12", "No matches" or nothing.
    QString countText() const;
    void open(const QString &text);
    void close();
    // Selects the next (previous) match after (before) the selection, wrapping.
    void findNext();
    void findPrevious();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search(bool backward);
    void updateCount();

    QTextEdit &m_editor;
    QLineEdit *m_field = nullptr;
    QLabel *m_count = nullptr;
};

} // namespace scrivet
