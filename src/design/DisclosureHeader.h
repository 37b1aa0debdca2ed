#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QString>

namespace scrivet {

// The header of a part that opens and closes: a chevron that points right
// when closed and down when open, the title in upper case with letter spacing,
// and a summary at the far end. The whole row is one chromeless button: its
// owner answers clicked() and sets the new state.
class DisclosureHeader final : public QAbstractButton {
    Q_OBJECT

public:
    DisclosureHeader(const QString &title, const QString &summary, bool expanded, QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QString title() const { return m_title; }
    QString summary() const { return m_summary; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QString m_summary;
    bool m_expanded;
    QFont m_titleFont;
    QFont m_summaryFont;
};

} // namespace scrivet
