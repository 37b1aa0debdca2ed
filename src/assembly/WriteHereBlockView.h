#pragma once

#include <QWidget>
#include <functional>

class QPlainTextEdit;

namespace scrivet {

class AssemblyBlock;

// A place to write in the scaffold: a plain-text editor that starts with the
// block's stored text (read once, when the view is made) and shows the
// block's hint while empty. Every change hands the whole text to `onChange`;
// storing it is the caller's business. At least 60 points high, growing with
// its text.
class WriteHereBlockView final : public QWidget {
    Q_OBJECT

public:
    WriteHereBlockView(const AssemblyBlock &block, std::function<void(const QString &)> onChange,
                       QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }
    // What shows over the empty editor: the hint, "Write here." without
    // one; nothing while the editor holds any character.
    QString shownPlaceholder() const;
    // The outline's ink opacity: 0.4 while the editor has focus, else 0.2.
    double borderOpacity() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fit();

    QPlainTextEdit *m_editor;
    QString m_placeholder;
    std::function<void(const QString &)> m_onChange;
    bool m_loaded = false;
};

} // namespace scrivet
