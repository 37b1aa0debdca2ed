#include "startup/UnsavedChangesKeeper.h"

#include "core/WhenFinished.h"
#include "core/WorkPool.h"
#include "startup/UnsavedTextRecovery.h"
#include "store/Context.h"
#include "workspace/WorkspaceStore.h"

#include <QtConcurrent/QtConcurrentRun>

namespace scrivet {

namespace {

void log(const FileError &error)
{
    qWarning("%s", qUtf8Printable(QStringLiteral("[UnsavedChangesKeeper] ") + error.detail()));
}

} // namespace

UnsavedChangesKeeper::UnsavedChangesKeeper(WorkspaceStore &workspace, UnsavedTextFile file, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_file(std::move(file))
{
    store::Context &context = workspace.modelContext();
    connect(&context, &store::Context::saveFailed, this, [this] { keep(UnsavedTextRecovery::unsaved(m_workspace)); });
    connect(&context, &store::Context::didSave, this, &UnsavedChangesKeeper::removeFile);
}

UnsavedChangesKeeper::~UnsavedChangesKeeper()
{
    m_writing.waitForFinished();
}

void UnsavedChangesKeeper::finish()
{
    m_writing.waitForFinished();
    if (m_next) {
        start(*std::exchange(m_next, std::nullopt));
        m_writing.waitForFinished();
    }
}

void UnsavedChangesKeeper::keep(UnsavedSnapshot snapshot)
{
    m_kept = true;
    if (m_writing.isRunning())
        m_next = std::move(snapshot);
    else
        start(std::move(snapshot));
}

void UnsavedChangesKeeper::start(UnsavedSnapshot snapshot)
{
    m_writing = QtConcurrent::run(workPool(), [file = m_file, snapshot = std::move(snapshot)] {
        try {
            UnsavedTextRecovery::write(snapshot, file);
        } catch (const FileError &error) {
            log(error);
        }
    });
    whenFinished(this, m_writing, [this](QFuture<void>) {
        if (m_next && !m_writing.isRunning())
            start(*std::exchange(m_next, std::nullopt));
    });
}

void UnsavedChangesKeeper::removeFile()
{
    if (!std::exchange(m_kept, false))
        return;
    m_next.reset();
    m_writing.waitForFinished();
    try {
        m_file.write({});
    } catch (const FileError &error) {
        log(error);
    }
}

} // namespace scrivet
