#pragma once

#include "shell/parts/ScreenWidget.h"

class QLabel;

namespace scrivet {

class DeskHeading;

// A plain page naming a place whose screen is not here yet (a room, the
// library, the Voice Lab, the Trash…), with an optional line under the name.
class PlacePage final : public ScreenWidget {
    Q_OBJECT

public:
    explicit PlacePage(QWidget *parent = nullptr);

    void setPlace(const QString &name, const QString &detail);
    QString placeName() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DeskHeading *m_heading;
    QLabel *m_detail;
};

} // namespace scrivet
