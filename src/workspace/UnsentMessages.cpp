#include "workspace/UnsentMessages.h"

#include "core/JsonError.h"
#include "model/project/Project.h"
#include "store/Context.h"
#include "workspace/ContinuousClock.h"
#include "workspace/WorkspaceStore.h"

#include <QLoggingCategory>
#include <algorithm>
#include <array>
#include <tuple>

Q_LOGGING_CATEGORY(lcUnsentMessages, "scrivet.workspace.unsent-messages")

namespace scrivet {

namespace {

// The names the fields are written under.
constexpr std::array<std::pair<UnsentMessages::Field, const char16_t *>, 4> fieldNames{{
    {UnsentMessages::Field::conceptAnswer, u"conceptAnswer"},
    {UnsentMessages::Field::conceptNote, u"conceptNote"},
    {UnsentMessages::Field::assemblyMessage, u"assemblyMessage"},
    {UnsentMessages::Field::compositionMessage, u"compositionMessage"},
}};

QString nameOf(UnsentMessages::Field field)
{
    for (const auto &[value, name] : fieldNames) {
        if (value == field)
            return QString::fromUtf16(name);
    }
    return {};
}

std::optional<UnsentMessages::Field> fieldNamed(QStringView name)
{
    for (const auto &[value, fieldName] : fieldNames) {
        if (name == QStringView(fieldName))
            return value;
    }
    return std::nullopt;
}

// The file beside a store file; none for a store held in memory.
std::optional<KeptChangesFile> fileBeside(const QString &storePath)
{
    if (storePath.isEmpty() || storePath.startsWith(u':'))
        return std::nullopt;
    return KeptChangesFile(storePath,
                           KeptChangesFile::Layout{.fileName = QString::fromLatin1(UnsentMessages::fileName),
                                                   .listMember = QStringLiteral("texts"),
                                                   .nameMember = QStringLiteral("field")},
                           FileManager(QString()));
}

} // namespace

UnsentMessages::UnsentMessages(WorkspaceStore &workspace)
    : m_workspace(workspace)
    , m_file(fileBeside(workspace.modelContext().path()))
{
    read();
}

UnsentMessages::~UnsentMessages()
{
    writeOwed();
}

UnsentMessages::Key UnsentMessages::keyOf(Field field, const QUuid &projectID, const std::optional<QUuid> &promptID)
{
    // A piece without prompts keeps its text under the null id.
    return {field, projectID, promptID.value_or(QUuid())};
}

QString UnsentMessages::text(Field field, const QUuid &projectID, const std::optional<QUuid> &promptID) const
{
    return m_texts.value(keyOf(field, projectID, promptID));
}

void UnsentMessages::setText(Field field, const QUuid &projectID, const std::optional<QUuid> &promptID,
                             const QString &text)
{
    const Key key = keyOf(field, projectID, promptID);
    if (text.trimmed().isEmpty()) {
        if (!m_texts.remove(key))
            return;
    } else {
        const auto found = m_texts.constFind(key);
        if (found != m_texts.cend() && *found == text)
            return;
        m_texts.insert(key, text);
    }
    scheduleWrite();
}

void UnsentMessages::scheduleWrite()
{
    if (!m_file)
        return;
    m_writeOwed = true;
    if (m_writeScheduled)
        return;
    m_writeScheduled = true;
    m_workspace.continuousClock().after(writeDelay, this, [this] {
        m_writeScheduled = false;
        writeOwed();
    });
}

void UnsentMessages::writeOwed()
{
    if (!m_writeOwed || !m_file)
        return;
    try {
        m_file->write(entries());
        m_writeOwed = false;
    } catch (const FileError &error) {
        qCWarning(lcUnsentMessages).noquote() << QStringLiteral("unsent text not written: %1").arg(error.detail());
    }
}

QList<KeptChangesFile::Entry> UnsentMessages::entries() const
{
    // In a fixed order, so the same texts give the same file.
    QList<Key> keys = m_texts.keys();
    std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        return std::tuple(a.projectID, a.promptID, int(a.field)) < std::tuple(b.projectID, b.promptID, int(b.field));
    });
    QList<KeptChangesFile::Entry> entries;
    for (const Key &key : keys) {
        entries.append(KeptChangesFile::Entry{key.projectID,
                                              key.promptID.isNull() ? std::nullopt : std::optional(key.promptID),
                                              m_texts.value(key), nameOf(key.field)});
    }
    return entries;
}

void UnsentMessages::read()
{
    if (!m_file)
        return;
    KeptChangesFile::Contents contents;
    bool whole = true;
    try {
        contents = m_file->readContents();
        if (contents.readFrom.isEmpty())
            return;
    } catch (const FileError &error) {
        qCWarning(lcUnsentMessages).noquote() << QStringLiteral("unsent text not read: %1").arg(error.detail());
        whole = false;
    } catch (const JsonError &error) {
        qCWarning(lcUnsentMessages).noquote() << QStringLiteral("unsent text does not decode: %1").arg(error.detail());
        whole = false;
    }
    whole = whole && !contents.skippedSome;
    store::Context &context = m_workspace.modelContext();
    for (const KeptChangesFile::Entry &entry : std::as_const(contents.entries)) {
        const std::optional<Field> field = fieldNamed(entry.name);
        if (!field) {
            whole = false;
            continue;
        }
        // The texts of a piece deleted for good go with it.
        if (entry.text.trimmed().isEmpty() || !context.object<Project>(entry.projectID))
            continue;
        m_texts.insert(keyOf(*field, entry.projectID, entry.promptID), entry.text);
    }
    m_lastMomentUnread = contents.newestTorn;
    if (whole) {
        removeCutCopy(contents);
        return;
    }
    // The texts this build cannot read are the writer's too: the file is
    // kept aside whole. It stays in its place, where the next launch reads
    // it, until the write of what was read takes that place; with nothing
    // read, it goes at once.
    try {
        m_keptAside = m_texts.isEmpty() ? m_file->putAside(contents.readFrom) : m_file->linkAside(contents.readFrom);
        m_writeOwed = !m_texts.isEmpty();
    } catch (const FileError &error) {
        qCWarning(lcUnsentMessages).noquote() << QStringLiteral("unsent text not kept aside: %1").arg(error.detail());
    }
}

void UnsentMessages::removeCutCopy(const KeptChangesFile::Contents &contents) const
{
    // Read from the file, the copy cut short is in the temporary file of
    // the write killed before its rename, and holds nothing to read.
    if (!contents.newestTorn || contents.readFrom != m_file->path())
        return;
    try {
        m_file->files().removeItem(m_file->temporaryPath());
    } catch (const FileError &error) {
        qCWarning(lcUnsentMessages).noquote() << QStringLiteral("cut unsent text not removed: %1").arg(error.detail());
    }
}

} // namespace scrivet
