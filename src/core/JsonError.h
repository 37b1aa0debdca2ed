#pragma once

#include <QString>

namespace scrivet {

// Thrown when a value cannot be encoded or a JSON text does not decode into
// the value asked for. Typed views catch it and fall back to their defaults.
class JsonError {
public:
    enum class Kind {
        notJson, // the text is not JSON at all
        wrongShape, // valid JSON, but not the value asked for
        notWritable, // the value cannot be written as JSON
    };

    JsonError(Kind kind, QString detail) : m_kind(kind), m_detail(std::move(detail)) { }
    // The usual failure: JSON that does not hold the value asked for.
    explicit JsonError(QString detail) : JsonError(Kind::wrongShape, std::move(detail)) { }

    Kind kind() const { return m_kind; }
    // The sentence a screen shows.
    QString description() const;
    // What exactly did not fit ("The key \"id\" is missing."), for the log.
    const QString &detail() const { return m_detail; }

private:
    Kind m_kind;
    QString m_detail;
};

} // namespace scrivet
