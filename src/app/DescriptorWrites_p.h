#pragma once

#include <QByteArray>
#include <cerrno>
#include <unistd.h>

namespace scrivet::detail {

// Writes every byte at the descriptor's position, retrying short writes and
// interrupted calls.
inline bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Closes the descriptor, keeping the first error (errno) of the caller's
// sequence when there was one.
inline bool closeKeepingError(int fd, bool ok)
{
    const int saved = errno;
    const bool closed = ::close(fd) == 0;
    if (!ok)
        errno = saved;
    return ok && closed;
}

} // namespace scrivet::detail
