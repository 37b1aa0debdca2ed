#pragma once

#include "design/AlertSheet.h"

#include "library/core/ShelfModels.h"
#include "shell/parts/ScreenWidget.h"
#include <QAbstractButton>

#include <QPointer>

class QScrollArea;

namespace scrivet {

struct ScreenContext;

// The Archive: archived pieces, newest archived first, each to open, to move
// back to the Library or to move to the Trash.
class ArchiveView final : public ScreenWidget {
    Q_OBJECT

public:
    explicit ArchiveView(const ScreenContext &context, QWidget *parent = nullptr);
    ArchiveModel &model() { return m_model; }

private:
    void rebuild();

    ArchiveModel m_model;
    QScrollArea *m_scroll;
};

// The Trash: trashed pieces and drafts with their countdowns, restoring,
// deleting one for good and emptying, each after its confirmation.
class TrashView final : public ScreenWidget {
    Q_OBJECT

public:
    explicit TrashView(const ScreenContext &context, QWidget *parent = nullptr);
    TrashModel &model() { return m_model; }
    // The confirmation shown now, if any.
    AlertSheet *confirmation() const { return m_alert; }

private:
    void rebuild();
    void showDeleteConfirmation();
    void showEmptyConfirmation();

    TrashModel m_model;
    QWidget *m_emptyButton;
    QScrollArea *m_scroll;
    QPointer<AlertSheet> m_alert;
};

} // namespace scrivet
