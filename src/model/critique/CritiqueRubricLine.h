#pragma once

#include "core/Json.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace scrivet {

// A reading's estimate of where the paper stands on one rubric criterion.
struct CritiqueRubricLine {
    QString id;
    QString name;
    QString level;
    std::vector<qint64> paragraphs;
    QString evidence;
    QString nextLevel;

    Json toJson() const;
    // Every key is required. Throws JsonError otherwise.
    static CritiqueRubricLine fromJson(const QJsonValue &value);

    // The first of `levelNames`, spelled as listed, that `level` means when
    // letter case, white space and the kind of dash are ignored.
    static std::optional<QString> matchLevel(const QString &level, const QStringList &levelNames);

    friend bool operator==(const CritiqueRubricLine &, const CritiqueRubricLine &) = default;
};

} // namespace scrivet
