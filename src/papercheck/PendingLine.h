#pragma once

#include <QWidget>

namespace scrivet {

// A small turning indicator and a quiet line: something is on its way.
class PendingLine final : public QWidget {
    Q_OBJECT

public:
    explicit PendingLine(const QString &text, QWidget *parent = nullptr);
};

} // namespace scrivet
