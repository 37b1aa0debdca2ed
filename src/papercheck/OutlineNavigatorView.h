#pragma once

#include "papercheck/core/OutlineNavigatorModel.h"

#include <QWidget>

class QVBoxLayout;

namespace scrivet {

// The outline as a list: one row per section, indented by depth, with its
// words label and, when findings are counted, their number. The current
// section is marked. A click goes to the section's first paragraph.
class OutlineNavigatorView final : public QWidget {
    Q_OBJECT

public:
    explicit OutlineNavigatorView(OutlineNavigatorModel *model, QWidget *parent = nullptr);

private:
    void rebuild();

    OutlineNavigatorModel *m_model;
    QVBoxLayout *m_stack;
};

} // namespace scrivet
