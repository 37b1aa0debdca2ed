#pragma once

#include "concept/PinnableText.h"

#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace scrivet {

class LongText;

// The mentor's opening message while it streams in, with the phrase of the
// writer's prompt it is anchored on quoted and marked. A long opener is shown
// in a long text, laid out only where it is seen.
class OpenerStreamingMessage final : public QWidget {
    Q_OBJECT

public:
    explicit OpenerStreamingMessage(QWidget *parent = nullptr);

    void setContent(const QString &text, const std::optional<QString> &promptAnchor);
    // Adds to the end of the text shown: a streamed opener costs each piece
    // its own length, however long it has grown. With nothing added, a
    // changed anchor is still marked.
    void appendContent(const QString &added, const std::optional<QString> &promptAnchor);
    qsizetype contentLength() const { return m_length; }

    // Where the anchor is marked: the first of the anchor in curly quotes, in
    // straight double quotes, in straight single quotes, or bare; none when
    // no anchor or none of them occurs.
    static std::optional<std::pair<qsizetype, qsizetype>> anchorRange(const QString &text, const QString &anchor);

private:
    // Where each form of the anchor first occurs in the text shown, searched
    // up to `searched` characters: a text that grows is searched only where
    // it is new.
    struct AnchorSearch {
        QString anchor;
        QStringList forms;
        qsizetype searched = 0;
        std::array<qsizetype, 4> found{-1, -1, -1, -1};
    };
    static QStringList anchorForms(const QString &anchor);
    static PinnableText::Look bodyLook();
    QString shownText() const;
    // Shows the long text's block (made the first time) or the short one's.
    void showLong(bool longText);
    std::optional<std::pair<qsizetype, qsizetype>> searchAnchor(const QString &anchor, QStringView text);

    QLabel *m_fromPrompt;
    QVBoxLayout *m_column;
    PinnableText *m_body;
    LongText *m_longBody = nullptr;
    // The text's length, and the text while it is short: a long text is
    // held by its block alone, so it grows in place.
    qsizetype m_length = 0;
    QString m_text;
    AnchorSearch m_search;
};

} // namespace scrivet
