#pragma once

#include <QDialog>

namespace scrivet {

// A sheet: a dialog that blocks only the window it belongs to, on the paper
// background with the application's fonts. Screens put their content in it.
class Sheet : public QDialog {
    Q_OBJECT

public:
    explicit Sheet(QWidget *window);
};

} // namespace scrivet
