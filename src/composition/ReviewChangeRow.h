#pragma once

#include <QColor>
#include <QUuid>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QGraphicsOpacityEffect;
class QLabel;
class QVBoxLayout;

namespace scrivet {

class CheckBox;
class ReviewChange;

namespace detail {
class ReviewRowText;
}

// One proposed change of a review pass in the review sheet: its kind and
// place, a check box for accepting it, the stale notice with "Apply it
// anyway" when the draft moved on, and the texts before and after. Keeps
// only the change's id: the sheet hands it the record and what the view
// model says about it at every refresh, and the row updates in place.
class ReviewChangeRow final : public QWidget {
    Q_OBJECT

public:
    // What the view model says about the change against the current draft.
    struct State {
        bool stale = false;
        bool willApply = false;
        std::optional<QString> currentText;
        friend bool operator==(const State &, const State &) = default;
    };

    ReviewChangeRow(const ReviewChange &change, const QColor &tint, QWidget *parent = nullptr);

    const QUuid &changeID() const { return m_changeID; }
    void refresh(const ReviewChange &change, const State &state);

    // For tests.
    CheckBox *checkBox() const { return m_check; }
    QAbstractButton *applyAnywayButton() const { return m_applyAnyway; }
    bool showsStaleNotice() const;
    QString staleText() const;
    QString kindText() const;
    QString positionText() const;
    double rowOpacity() const { return m_opacity; }

signals:
    void toggleRequested();
    void confirmStaleRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QUuid m_changeID;
    QColor m_tint;
    State m_state;
    double m_opacity = 1;
    QGraphicsOpacityEffect *m_effect;
    QLabel *m_kind;
    QLabel *m_position;
    CheckBox *m_check;
    QWidget *m_stale;
    QLabel *m_staleText;
    QWidget *m_nowReads;
    detail::ReviewRowText *m_nowReadsText;
    QAbstractButton *m_applyAnyway;
    QLabel *m_firstLabel;
    QWidget *m_firstBox;
    detail::ReviewRowText *m_firstText;
    QLabel *m_secondLabel;
    QWidget *m_secondBox;
    detail::ReviewRowText *m_secondText;
    QLabel *m_cutHint;
};

} // namespace scrivet
