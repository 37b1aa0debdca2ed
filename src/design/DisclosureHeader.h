#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>

namespace scrivet {

class BusyIndicator;

// The header of a part that opens and closes: a chevron that points right
// when closed and down when open, the title in upper case with letter spacing,
// and a summary at the far end. The whole row is one chromeless button: its
// owner answers clicked() and sets the new state.
class DisclosureHeader final : public QAbstractButton {
    Q_OBJECT

public:
    // How the title and the summary are set.
    struct Look {
        QFont titleFont;
        QColor titleColor;
        QFont summaryFont;
        QColor summaryColor;
        // The summary follows the title on its baseline, cut at the end when
        // the row is too narrow, instead of standing at the far end.
        bool summaryFollowsTitle = false;
    };
    // Small capitals in secondary ink, a muted summary at the far end.
    static Look standardLook();

    DisclosureHeader(const QString &title, const QString &summary, bool expanded, QWidget *parent = nullptr);
    DisclosureHeader(const QString &title, const QString &summary, bool expanded, Look look, QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QString title() const { return m_title; }
    QString summary() const { return m_summary; }
    // Shows another summary; the accessible name becomes the title and it.
    void setSummary(const QString &summary);
    // A small busy indicator after the summary while work for the part runs.
    void setBusy(bool busy);
    BusyIndicator *busyIndicator() const { return m_busy; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void paintSummaryAtEnd(QPainter &painter);
    void paintSummaryAfterTitle(QPainter &painter);
    // Where the summary begins and how wide it may run, after the title.
    double summaryStart() const;
    double summaryRoom() const;
    void placeBusyIndicator();

    // As given, for the accessible name; shown in upper case.
    QString m_givenTitle;
    QString m_title;
    QString m_summary;
    bool m_expanded;
    Look m_look;
    BusyIndicator *m_busy = nullptr;
};

} // namespace scrivet
