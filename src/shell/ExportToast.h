#pragma once

#include <QWidget>

namespace scrivet {

// A short-lived confirmation at the top of the window: a check mark and the
// message in paper on the accent, with a soft shadow.
class ExportToast final : public QWidget {
    Q_OBJECT

public:
    explicit ExportToast(QWidget *parent = nullptr);

    void setMessage(const QString &message);
    const QString &message() const { return m_message; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_message;
};

} // namespace scrivet
