/*
 * Holds typed but unsent text in a hash keyed by field, piece and prompt, and mirrors it to a JSON
 * file beside the store file. The constructor reads the file into the hash, setText() changes the
 * hash and starts a delayed write, and writeOwed() encodes the whole hash and replaces the file,
 * from the timer or the destructor. Two flags link these steps: one says the hash has changes the
 * file lacks, the other that a delay is already running. With no file path the texts stay in
 * memory.
 */
#include "workspace/UnsentText.h"

#include "app/FileManager.h"
#include "core/Json.h"
#include "core/JsonRead.h"
#include "core/Uuid.h"
#include "model/project/Project.h"
#include "store/Context.h"
#include "workspace/ContinuousClock.h"
#include "workspace/WorkspaceStore.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLoggingCategory>
#include <algorithm>
#include <array>
#include <tuple>

Q_LOGGING_CATEGORY(lcUnsentText, "scrivet.workspace.unsent-text")

namespace scrivet {

namespace {

const QString unsentTextHolder = QStringLiteral("scrivet-unsent-text");

// The names the fields are written under.
constexpr std::array<std::pair<UnsentText::Field, const char16_t *>, 4> fieldNames{{
    {UnsentText::Field::conceptAnswer, u"conceptAnswer"},
    {UnsentText::Field::conceptNote, u"conceptNote"},
    {UnsentText::Field::assemblyMessage, u"assemblyMessage"},
    {UnsentText::Field::compositionMessage, u"compositionMessage"},
}};

// Uses the same table as fieldNamed(), so a name written by encoded() is recognised by read(). A
// field missing from the table would be written with an empty name, and read() would skip its
// entry.
QString nameOf(UnsentText::Field field)
{
    for (const auto &[value, name] : fieldNames) {
        if (value == field)
            return QString::fromUtf16(name);
    }
    return {};
}

std::optional<UnsentText::Field> fieldNamed(QStringView name)
{
    for (const auto &[value, fieldName] : fieldNames) {
        if (name == QStringView(fieldName))
            return value;
    }
    return std::nullopt;
}

// The file beside a store file; none for a store held in memory.
QString filePathBeside(const QString &storePath)
{
    // The empty path returned here is the signal on which read(), scheduleWrite() and writeOwed()
    // do nothing. A name such as ":memory:" takes this way out.
    if (storePath.isEmpty() || storePath.startsWith(u':'))
        return {};
    return QFileInfo(storePath).absolutePath() + u'/' + QString::fromLatin1(UnsentText::fileName);
}

} // namespace

UnsentText::UnsentText(WorkspaceStore &workspace)
    : QObject(&workspace)
    , m_workspace(workspace)
    , m_filePath(filePathBeside(workspace.modelContext().path()))
{
    // of() looks the holder up by this object name among the workspace's direct children; without
    // it, each call would make another holder.
    setObjectName(unsentTextHolder);
    read();
}

UnsentText::~UnsentText()
{
    // Catches changes whose delay has not run out. As a child, this object can be deleted from the
    // workspace's QObject destructor, when the WorkspaceStore part is already gone, so writeOwed()
    // must keep to its own members and not use m_workspace.
    writeOwed();
}

UnsentText &UnsentText::of(WorkspaceStore &workspace)
{
    if (auto *found = workspace.findChild<UnsentText *>(unsentTextHolder, Qt::FindDirectChildrenOnly))
        return *found;
    // Not a leak: the constructor passes the workspace as QObject parent, which then owns the
    // holder.
    return *new UnsentText(workspace);
}

UnsentText::Key UnsentText::keyOf(Field field, const QUuid &projectID, const std::optional<QUuid> &promptID)
{
    // A piece without prompts keeps its text under the null id.
    return {field, projectID, promptID.value_or(QUuid())};
}

QString UnsentText::text(Field field, const QUuid &projectID, const std::optional<QUuid> &promptID) const
{
    return m_texts.value(keyOf(field, projectID, promptID));
}

void UnsentText::setText(Field field, const QUuid &projectID, const std::optional<QUuid> &promptID, const QString &text)
{
    const Key key = keyOf(field, projectID, promptID);
    // Only the test trims: " hi " is stored with its spaces, while a text of spaces alone removes
    // the key. Removing a key that was not there changes nothing, so no write follows.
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

void UnsentText::scheduleWrite()
{
    if (m_filePath.isEmpty())
        return;
    // Set before the check for a running delay, so a change made during that delay still counts as
    // owed when it ends.
    m_writeOwed = true;
    // Later changes share the running delay, since encoded() reads the hash only when the write
    // happens. The delay is not restarted, so steady typing cannot keep putting the write off.
    if (m_writeScheduled)
        return;
    m_writeScheduled = true;
    m_workspace.continuousClock().after(writeDelay, this, [this] {
        // Cleared whether or not the write succeeds, so the next change can start a new delay.
        m_writeScheduled = false;
        writeOwed();
    });
}

void UnsentText::writeOwed()
{
    if (!m_writeOwed || m_filePath.isEmpty())
        return;
    try {
        FileManager(QString()).writeAtomically(encoded(), m_filePath);
        // Reached only when the write did not throw. After a FileError the flag stays set, and the
        // next change or the destructor tries again.
        m_writeOwed = false;
    } catch (const FileError &error) {
        qCWarning(lcUnsentText).noquote() << QStringLiteral("unsent text not written: %1").arg(error.detail());
    }
}

QByteArray UnsentText::encoded() const
{
    // In a fixed order, so the same texts give the same file.
    QList<Key> keys = m_texts.keys();
    std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        return std::tuple(a.projectID, a.promptID, int(a.field)) < std::tuple(b.projectID, b.promptID, int(b.field));
    });
    Json::Array entries;
    for (const Key &key : keys) {
        Json entry = Json::object();
        entry.insert(QStringLiteral("field"), nameOf(key.field));
        entry.insert(QStringLiteral("projectID"), uuidText(key.projectID));
        // A left-out promptID stands for the null id: read() gets no prompt from it, and keyOf()
        // turns that back into the same key.
        if (!key.promptID.isNull())
            entry.insert(QStringLiteral("promptID"), uuidText(key.promptID));
        entry.insert(QStringLiteral("text"), m_texts.value(key));
        entries.push_back(std::move(entry));
    }
    Json file = Json::object();
    file.insert(QStringLiteral("texts"), Json::array(std::move(entries)));
    return writeJson(file, JsonWriteOptions{.sortedKeys = true, .prettyPrinted = true, .escapeSlashes = false});
}

void UnsentText::read()
{
    if (m_filePath.isEmpty())
        return;
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcUnsentText).noquote() << QStringLiteral("unsent text not read: %1").arg(file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    QJsonArray entries;
    try {
        entries = json::asArray(json::required(json::asObject(json::parse(bytes)), QStringLiteral("texts")));
    } catch (const JsonError &error) {
        // Its texts are the writer's: a copy is kept before the next write
        // replaces the file.
        qCWarning(lcUnsentText).noquote() << QStringLiteral("unsent text does not decode: %1").arg(error.detail());
        m_workspace.modelContext().preserveUndecodable(QStringLiteral("unsent-text"), bytes);
        return;
    }
    store::Context &context = m_workspace.modelContext();
    for (const QJsonValue &value : std::as_const(entries)) {
        // A value that is not an object becomes an empty object here, so it has no field name and
        // is skipped below.
        const QJsonObject entry = value.toObject();
        const std::optional<Field> field =
            fieldNamed(json::lenientString(entry, QStringLiteral("field")).value_or(QString()));
        const std::optional<QUuid> projectID =
            uuidFromText(json::lenientString(entry, QStringLiteral("projectID")).value_or(QString()));
        const std::optional<QString> promptText = json::lenientString(entry, QStringLiteral("promptID"));
        // An id that is present but malformed must not pass for a missing one. With "promptID":
        // "abc", promptText is set and promptID is not, so the entry is skipped rather than filed
        // under the null id.
        const std::optional<QUuid> promptID = promptText ? uuidFromText(*promptText) : std::nullopt;
        const QString text = json::lenientString(entry, QStringLiteral("text")).value_or(QString());
        // The texts of a piece deleted for good go with it.
        if (!field || !projectID || (promptText && !promptID) || text.trimmed().isEmpty() ||
            !context.object<Project>(*projectID))
            continue;
        // Goes straight into the hash, since setText() would schedule a write of what was just
        // read. If a key occurs twice, the later entry wins.
        m_texts.insert(keyOf(*field, *projectID, promptID), text);
    }
}

} // namespace scrivet
