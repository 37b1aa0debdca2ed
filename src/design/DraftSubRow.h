#pragma once

#include <QDateTime>
#include <QWidget>

class QMenu;

namespace scrivet {

class Draft;

// One row for one draft: its kind, word count, versions badge (two or more
// versions), age and a trash button, with a context menu over the whole
// padded row. It changes nothing: each control raises its signal at once and
// any confirmation is the owner's.
class DraftSubRow final : public QWidget {
    Q_OBJECT

public:
    // `now` dates the row's age; the age is not refreshed afterwards.
    DraftSubRow(const Draft &draft, qint64 versionCount, const QDateTime &now, QWidget *parent = nullptr);

    // The context menu's items, for this row; the caller owns the menu.
    QMenu *createContextMenu(QWidget *parent);

Q_SIGNALS:
    void openVersions();
    void trash();
    void trashAllVersions();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    qint64 m_versionCount;
};

} // namespace scrivet
