#pragma once

#include "composition/services/ProposedReviewChange.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>
#include <vector>

namespace scrivet {

// The parsed reply of a review pass: the usable changes, a sentence for each
// one left out, and whether the reply finished properly.
struct ReviewChangeList {
    // In the order they appeared.
    std::vector<ProposedReviewChange> changes;
    // One sentence per change left out, in order.
    QStringList dropped;
    // The list was not closed, the last change was cut off, or the reply
    // stopped at the token limit.
    bool incomplete = false;
    // The reply held "<changes>".
    bool sawChangesTag = false;
    // The whole reply text as received.
    QString raw;

    friend bool operator==(const ReviewChangeList &, const ReviewChangeList &) = default;

    // The whole reply read with the last stop reason. Pure.
    static ReviewChangeList parse(const QString &text, const std::optional<QString> &stopReason);
    // A change from its attributes, its cleaned text and its number in the
    // reply (from 1), or the sentence saying why it was left out.
    static std::variant<ProposedReviewChange, QString> buildChange(const QHash<QString, QString> &attributes,
                                                                   const QString &text, qsizetype number);
    // name=value pairs of an opening tag, names lower-cased; values double-
    // or single-quoted or bare. A later pair of one name wins.
    static QHash<QString, QString> changeAttributes(QStringView attributeText);
    // Trimmed, without one leading "[¶N]" label.
    static QString cleanChangeText(QStringView text);
};

} // namespace scrivet
