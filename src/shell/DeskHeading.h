#pragma once

#include <QWidget>

namespace scrivet {

// A large title in Faculty Glyphic at 56 pt, in ink, closed by a full stop in
// amber: the heading of the desk and of the nothing-underway screen.
// Accessible as a heading named by the title with its full stop.
class DeskHeading final : public QWidget {
    Q_OBJECT

public:
    explicit DeskHeading(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    const QString &title() const { return m_title; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
};

} // namespace scrivet
