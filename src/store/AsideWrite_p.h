#pragma once

// The write of Context::saveAside(): every pending change of the context
// written in one transaction on a worker, while the records count as saved.

#include "store/Context_p.h"

#include <QFuture>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace scrivet::store {

class Context::Private::AsideWrite {
public:
    // Takes every pending change out of `context`: copies of the values its
    // statements bind (so the worker reads no record, and a long text is
    // encoded for SQLite there), its inserted records counted as stored and
    // its changed ones as saved. The statements run on a worker of
    // writePool() in one transaction. `context` has pending changes and no
    // write under way.
    AsideWrite(Private &context, quint64 serial);
    AsideWrite(const AsideWrite &) = delete;
    AsideWrite &operator=(const AsideWrite &) = delete;

    // Which write of the context this is.
    quint64 serial() const { return m_serial; }
    // Ends when the transaction has been committed or rolled back.
    const QFuture<void> &future() const { return m_future; }

    // What the write holds: records that may not be in the file yet, and
    // deleted ones whose rows may still be.
    const std::vector<Record *> &inserted() const { return m_inserted; }
    const std::vector<Record *> &updated() const { return m_updated; }
    const std::vector<Record *> &deleted() const { return m_deleted; }
    const std::vector<LinkChange> &linkChanges() const { return m_linkChanges; }
    bool holds(const Entity &entity) const;

    // Waits for the transaction and gives why it failed; none once it is
    // committed.
    std::optional<QString> wait() const;

    // Waits for the transaction and takes its outcome into `context`. Once
    // committed, the deleted records leave memory and what was written is
    // given. On failure nothing was written: the changes are pending again,
    // ahead of any made since, and the error is given.
    std::variant<ChangeSet, StoreError> finish(Private &context);

private:
    // Puts the changes of a failed write back among the context's pending ones.
    void restore(Private &context);

    quint64 m_serial;
    std::vector<Record *> m_inserted;
    std::vector<Record *> m_updated;
    std::vector<Record *> m_deleted;
    std::vector<LinkChange> m_linkChanges;
    ChangeSet m_saved;
    std::shared_ptr<std::optional<QString>> m_failure;
    QFuture<void> m_future;
};

} // namespace scrivet::store
