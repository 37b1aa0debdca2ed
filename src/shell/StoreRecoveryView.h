#pragma once

#include <QWidget>

namespace scrivet {

class StoreRecoveryViewModel;

// The main window's only content when the store did not open: the title,
// the explanation, the store and backups paths with "Show in File Manager",
// the full error in a well, "Copy details" and "Quit Scrivet" (Return).
class StoreRecoveryView final : public QWidget {
    Q_OBJECT

public:
    explicit StoreRecoveryView(StoreRecoveryViewModel &model, QWidget *parent = nullptr);

signals:
    void quitRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *pathRow(const QString &label, const QString &path, const QString &objectName);

    StoreRecoveryViewModel &m_model;
};

} // namespace scrivet
