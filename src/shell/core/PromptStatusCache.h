#pragma once

#include "workspace/PromptStatus.h"

#include <QHash>
#include <QUuid>
#include <array>

namespace scrivet {

class Prompt;

namespace store {
class Context;
}

// Each prompt's status, worked out once and kept until a record it is made
// from (a prompt, draft, interview turn or discovery harvest) is inserted,
// changed or deleted, so a list of prompts does not scan the piece's records
// at every repaint.
class PromptStatusCache {
public:
    explicit PromptStatusCache(store::Context &context);

    PromptStatus status(const Prompt &prompt);
    // How many statuses were worked out afresh since the cache was made.
    qint64 computations() const { return m_computations; }

private:
    using Stamps = std::array<quint64, 5>;
    Stamps currentStamps() const;

    store::Context &m_context;
    Stamps m_stamps{};
    QHash<QUuid, PromptStatus> m_statuses;
    qint64 m_computations = 0;
};

} // namespace scrivet
