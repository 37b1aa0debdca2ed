#pragma once

#include "model/project/Mode.h"

#include "design/AlertSheet.h"
#include <QList>

#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;
class QLabel;

namespace scrivet {

class VoiceSample;

// The dashed drop zone under the samples: pressing it adds a sample, files
// dropped on it are handed over in the order received, whatever their type.
class VoiceLabDropZone final : public QWidget {
    Q_OBJECT

public:
    explicit VoiceLabDropZone(QWidget *parent = nullptr);

    bool isTargetedForDrop() const { return m_targeted; }
    void setTargetedForDrop(bool targeted);

signals:
    void pressed();
    void filesDropped(const QList<QUrl> &urls);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool m_targeted = false;
};

// The writer's samples, one row each with its title, kind and date, an
// options menu and a remove control that asks first; a row for each dropped
// file still being read; and the drop zone.
// Changes nothing itself: every change is a callback to the host.
class VoiceLabSamplesPanel final : public QWidget {
    Q_OBJECT

public:
    struct Callbacks {
        std::function<void()> onAdd;
        std::function<void(const QList<QUrl> &)> onDropFiles;
        std::function<void(const QUuid &)> onRemove;
        std::function<void(const QUuid &)> onRename;
        std::function<void(const QUuid &, std::optional<Mode>)> onSetMode;
    };

    VoiceLabSamplesPanel(Callbacks callbacks, QWidget *parent = nullptr);

    void setSamples(const QList<VoiceSample *> &samples);
    // A row under the samples for each dropped file still being read.
    void setWaitingTitles(const QStringList &titles);
    VoiceLabDropZone *dropZone() const { return m_dropZone; }
    // The removal confirmation while one is open.
    AlertSheet *removalSheet() const { return m_removal; }
    // Opens the confirmation for the sample.
    void askToRemove(const QUuid &sampleID, const QString &displayTitle);

private:
    Callbacks m_callbacks;
    QLabel *m_count;
    QVBoxLayout *m_rows;
    QVBoxLayout *m_waitingRows;
    VoiceLabDropZone *m_dropZone;
    QPointer<AlertSheet> m_removal;
};

} // namespace scrivet
