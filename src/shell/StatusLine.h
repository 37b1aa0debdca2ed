#pragma once

#include "startup/SettingsViewModel.h"

#include <QWidget>

namespace scrivet {

// The key's status line: a small symbol before a sentence in the tone's
// colour — a seal when a key is stored, a filled seal once saved and
// validated, a turning ring while validating, a triangle for an error.
// Empty, it takes no room.
class StatusLine final : public QWidget {
    Q_OBJECT

public:
    explicit StatusLine(QWidget *parent = nullptr);

    void display(const QString &text, SettingsViewModel::Status status, SettingsViewModel::StatusTone tone);
    const QString &text() const { return m_text; }
    QColor color() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF textRect(int width) const;

    QString m_text;
    SettingsViewModel::Status m_status = SettingsViewModel::Status::idle;
    SettingsViewModel::StatusTone m_tone = SettingsViewModel::StatusTone::secondary;
};

} // namespace scrivet
