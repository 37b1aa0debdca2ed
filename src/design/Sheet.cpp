#include "design/Sheet.h"

#include "design/core/Palette.h"
#include "design/core/TextStyles.h"

namespace scrivet {

Sheet::Sheet(QWidget *window) : QDialog(window)
{
    setWindowModality(Qt::WindowModal);
    setModal(true);
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Palette::paper());
    colors.setColor(QPalette::WindowText, Palette::ink());
    setPalette(colors);
    setFont(TextStyles::sans(13).font());
}

} // namespace scrivet
