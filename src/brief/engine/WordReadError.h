#pragma once

#include <QString>

namespace scrivet {

// A Word brief that could not be read: too large or unreadable as a file,
// or refused by the Word reader with its own sentence.
class WordReadError {
public:
    enum class Kind { unreadable, tooLarge, reader };

    static WordReadError unreadable(QString filename) { return {Kind::unreadable, std::move(filename), {}}; }
    static WordReadError tooLarge(QString filename) { return {Kind::tooLarge, std::move(filename), {}}; }
    // The Word reader's failure, carried with the sentence it gives.
    static WordReadError reader(QString filename, QString sentence)
    {
        return {Kind::reader, std::move(filename), std::move(sentence)};
    }

    Kind kind() const { return m_kind; }
    const QString &filename() const { return m_filename; }
    QString description() const;
    friend bool operator==(const WordReadError &, const WordReadError &) = default;

private:
    WordReadError(Kind kind, QString filename, QString sentence)
        : m_kind(kind)
        , m_filename(std::move(filename))
        , m_sentence(std::move(sentence))
    {
    }

    Kind m_kind;
    QString m_filename;
    QString m_sentence;
};

} // namespace scrivet
