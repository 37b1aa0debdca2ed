#pragma once

#include "word/flows/WordImportFlow.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

class QWidget;

namespace scrivet {

class FileChooser;
class WorkspaceStore;

// The new-draft desk's "Word file" on screen: runs the import flow over a
// window, shows its summary sheet while a file waits for confirmation, and
// the alert "Couldn't open that Word file" when the file cannot be read.
//
//   auto *import = new DeskWordImport(workspace, chooser, window, window);
//   connect(import, &DeskWordImport::finished, ...);   // the new piece's id
//   import->start();
class DeskWordImport final : public QObject {
    Q_OBJECT

public:
    // The store and the chooser must outlive this; `window` is where the
    // sheets stand.
    DeskWordImport(WorkspaceStore &workspace, FileChooser &chooser, QWidget *window, QObject *parent = nullptr);

    void start();
    WordImportFlow &flow() { return m_flow; }

signals:
    // The new piece is active; the composition room opens it with the file.
    void finished(const QUuid &projectID);
    // The file could not be read; the alert is up with this sentence.
    void failed(const QString &sentence);
    void cancelled();

private:
    void showPending();
    void showError();

    WordImportFlow m_flow;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_sheet;
};

} // namespace scrivet
