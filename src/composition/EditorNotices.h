#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

namespace scrivet {

class CompositionViewModel;
class WorkspaceStore;
struct RestoreNotice;

// A full-width band above the editor column: a tint, padding and a thin
// line along its bottom edge. Hidden until shown.
class EditorBand final : public QWidget {
    Q_OBJECT

public:
    EditorBand(QWidget *content, const QColor &background, const QColor &bottomLine, int verticalPadding,
               int horizontalPadding = 40, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background;
    QColor m_bottomLine;
};

// "Restored from v3 / You're now editing v4 — start typing to dismiss."
class RestoredVersionBanner final : public QWidget {
    Q_OBJECT

public:
    RestoredVersionBanner(WorkspaceStore &workspace, QWidget *parent = nullptr);
    void show(const RestoreNotice &notice);

signals:
    // The close button: the notice and the pane's baseline go.
    void dismissed();

private:
    WorkspaceStore &m_workspace;
    QLabel *m_title;
    QLabel *m_detail;
};

// A refused commit: its sentence, "Keep it" for a sudden growth, "Go back to
// last save", and a close mark that only hides the sentence.
class CommitFailureBanner final : public QWidget {
    Q_OBJECT

public:
    explicit CommitFailureBanner(CompositionViewModel &viewModel, QWidget *parent = nullptr);
    void refresh();

private:
    CompositionViewModel &m_viewModel;
    QLabel *m_message;
    QWidget *m_keep;
};

// A passage read running: a spinner, the title and the passage's preview.
class PassageProgressNotice final : public QWidget {
    Q_OBJECT

public:
    explicit PassageProgressNotice(QWidget *parent = nullptr);
    void setPreview(const QString &preview);

private:
    QLabel *m_detail;
};

// A failed passage read, with a close mark.
class PassageErrorNotice final : public QWidget {
    Q_OBJECT

public:
    explicit PassageErrorNotice(CompositionViewModel &viewModel, QWidget *parent = nullptr);
    void setMessage(const QString &message);

private:
    QLabel *m_message;
};

// In place of the pane when drafting failed: the sentence and "Try again".
class GenerationFailureView final : public QWidget {
    Q_OBJECT

public:
    GenerationFailureView(CompositionViewModel &viewModel, WorkspaceStore &workspace, QWidget *parent = nullptr);
    void setMessage(const QString &message);
    QString message() const;

private:
    QLabel *m_message;
};

// The close mark of the room's bands.
class CloseGlyphButton final : public QWidget {
    Q_OBJECT

public:
    CloseGlyphButton(double size, double opacity, const QString &toolTip, QWidget *parent = nullptr);
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    double m_size;
    double m_opacity;
};

} // namespace scrivet
