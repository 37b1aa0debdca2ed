#pragma once

#include "core/Text.h"

#include <QString>
#include <QStringView>
#include <deque>
#include <optional>

namespace scrivet {

// The last edits of a text that is changed in place, each kept as the place
// it changed and the units it took away. A reader that keeps a revision
// instead of a copy of the text learns from here what changed since: the
// stretch where the text then and the text now differ, whether the two are
// equal, or the text then itself. Edits beyond the last `editLimit`, or
// beyond `removedLimit` units taken away in all, are forgotten, and so is
// everything before a change told by `restart`; what was forgotten is not
// known (none).
class TextEditJournal {
public:
    static constexpr qsizetype defaultEditLimit = 4096;
    static constexpr qsizetype defaultRemovedLimit = qsizetype(1) << 20;

    explicit TextEditJournal(qsizetype editLimit = defaultEditLimit, qsizetype removedLimit = defaultRemovedLimit);

    // Counts every edit and restart.
    quint64 revision() const { return m_revision; }
    // The text's length now.
    qsizetype length() const { return m_length; }

    // The text, `removed` at `at`, now holds `added` units there instead.
    void record(qsizetype at, QStringView removed, qsizetype added);
    // The text changed in a way no edit tells; it is `length` units now.
    void restart(qsizetype length);

    // Where the text at `revision` and the text now differ: they agree
    // before `at` and after its `removed` and `added` units (the stretch may
    // be wider than the change, never narrower). None when not known.
    std::optional<text::ChangedStretch> changedSince(quint64 revision) const;
    // Whether `now` (the text at this revision) equals the text at `revision`.
    std::optional<bool> sameAsAt(quint64 revision, QStringView now) const;
    // The text at `revision`, from `now` (the text at this revision).
    std::optional<QString> textAt(quint64 revision, QStringView now) const;

private:
    struct Edit {
        // The revision the edit made.
        quint64 revision = 0;
        qsizetype at = 0;
        QString removed;
        qsizetype added = 0;
        // The units after the edit's stretch.
        qsizetype after = 0;
    };

    bool knows(quint64 revision) const { return revision >= m_knownFrom && revision <= m_revision; }
    // The text at `revision` between `stretch.at` and the end of its
    // `removed` units, from the same stretch of `now`.
    QString undoneStretch(quint64 revision, const text::ChangedStretch &stretch, QStringView now) const;

    qsizetype m_editLimit;
    qsizetype m_removedLimit;
    std::deque<Edit> m_edits;
    quint64 m_revision = 0;
    // The oldest revision the edits kept lead from.
    quint64 m_knownFrom = 0;
    qsizetype m_length = 0;
    qsizetype m_removedUnits = 0;
};

} // namespace scrivet
