#pragma once

#include <QString>
#include <QUuid>
#include <optional>

namespace scrivet {

// Identifiers are written as upper-case canonical UUID text
// ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
QString uuidText(const QUuid &id);

// Reads canonical UUID text in either case; anything else is no value.
std::optional<QUuid> uuidFromText(QStringView text);

QUuid newUuid();

} // namespace scrivet
