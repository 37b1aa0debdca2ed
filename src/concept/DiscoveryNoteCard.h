#pragma once

#include <QWidget>
#include <functional>

namespace scrivet {

class WorkingNote;

// One working note: where it came from, its dimension, whether it is pinned,
// its text, and the control that pins or unpins it.
class DiscoveryNoteCard final : public QWidget {
    Q_OBJECT

public:
    DiscoveryNoteCard(const WorkingNote &note, const QString &sourceLabel, std::function<void()> onTogglePin,
                      QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_pinned;
};

} // namespace scrivet
