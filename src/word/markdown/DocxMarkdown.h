#pragma once

#include <QString>
#include <QStringList>

namespace scrivet {

// The Markdown-like dialect a draft's body is kept in.
class DocxMarkdown {
public:
    DocxMarkdown() = delete;

    // The paragraphs of a body in order: runs of lines separated by lines
    // that are empty or hold only horizontal white space, each run joined
    // with line feeds and trimmed; empty runs are dropped.
    static QStringList paragraphs(const QString &text);
};

} // namespace scrivet
