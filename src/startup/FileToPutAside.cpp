#include "startup/FileToPutAside.h"

#include <algorithm>
#include <array>

namespace scrivet {

namespace {

void logPuttingAside(const QString &line)
{
    qWarning("%s", qUtf8Printable(QStringLiteral("[FileToPutAside] ") + line));
}

} // namespace

FileToPutAside::FileToPutAside(UnsavedChangesFile file, QString readFrom)
    : m_file(std::move(file))
    , m_readFrom(std::move(readFrom))
{
}

QString FileToPutAside::place() const
{
    return m_readFrom.isEmpty() ? m_file.path() : m_readFrom;
}

std::optional<QString> FileToPutAside::keepBeforeACopy()
{
    try {
        m_keptAt = m_file.linkAside(m_readFrom);
    } catch (const FileError &error) {
        logPuttingAside(error.detail());
    }
    return m_keptAt;
}

QString FileToPutAside::putAside() const
{
    QString readFrom = m_readFrom;
    if (m_keptAt) {
        // Kept in the folder already: what is left is its name in its place,
        // the file's own or (once a write began over it) the temporary file
        // read now in the file's. A copy that took that place holds what
        // came back, and nothing is left to remove.
        const std::array places{m_file.path(), m_file.temporaryPath()};
        const auto inPlace = std::ranges::find_if(
            places, [this](const QString &path) { return FileManager::isSameFile(path, *m_keptAt); });
        if (inPlace == places.end())
            return *m_keptAt;
        readFrom = *inPlace;
    }
    try {
        return m_file.putAside(readFrom);
    } catch (const FileError &error) {
        logPuttingAside(error.detail());
        return place();
    }
}

} // namespace scrivet
