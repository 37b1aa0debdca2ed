#pragma once

#include "brief/engine/RequirementsAudit.h"

#include <variant>

namespace scrivet {

// One event of a streamed audit: a requirement verdict, a chain-link verdict,
// or the whole audit at the end of the reply.
struct RequirementsAuditPartial {
    std::variant<RequirementsAudit::Item, RequirementsAudit::Link, RequirementsAudit> value;

    static RequirementsAuditPartial item(RequirementsAudit::Item item) { return {std::move(item)}; }
    static RequirementsAuditPartial link(RequirementsAudit::Link link) { return {std::move(link)}; }
    static RequirementsAuditPartial completed(RequirementsAudit audit) { return {std::move(audit)}; }

    const RequirementsAudit::Item *asItem() const { return std::get_if<RequirementsAudit::Item>(&value); }
    const RequirementsAudit::Link *asLink() const { return std::get_if<RequirementsAudit::Link>(&value); }
    const RequirementsAudit *asCompleted() const { return std::get_if<RequirementsAudit>(&value); }

    friend bool operator==(const RequirementsAuditPartial &, const RequirementsAuditPartial &) = default;
};

} // namespace scrivet
