#pragma once

#include <QHash>
#include <QUuid>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace scrivet {

class CompositionViewModel;
class InterviewTurn;

namespace detail {
class MarginText;
}

// One discovery turn, compact: the speaker in small capitals (ochre for
// the mentor, half-strength ink for the writer) over the turn's text. The
// brief tab's folded discovery conversation shows the same rows.
class CompactTurn final : public QWidget {
    Q_OBJECT

public:
    explicit CompactTurn(const InterviewTurn &turn, QWidget *parent = nullptr);

    void setTurn(const InterviewTurn &turn);
    QString speaker() const;
    QString text() const;

private:
    QLabel *m_speaker;
    detail::MarginText *m_text;
};

// The discovery interview as a compact transcript, one row per turn in
// interview order, "No discovery turns yet." without any. Rows are kept by
// the turn's id and follow the view model's list in place.
class DiscoveryTab final : public QWidget {
    Q_OBJECT

public:
    explicit DiscoveryTab(CompositionViewModel &viewModel, QWidget *parent = nullptr);

    QList<CompactTurn *> turnViews() const;
    bool showsEmptyText() const;

    // A column of compact turns for the view model's discovery turns, 14
    // points apart (the brief tab's disclosure).
    static QWidget *transcript(const CompositionViewModel &viewModel);

private:
    void refresh();

    CompositionViewModel &m_viewModel;
    QVBoxLayout *m_column;
    QWidget *m_empty;
    QHash<QUuid, CompactTurn *> m_rows;
};

} // namespace scrivet
