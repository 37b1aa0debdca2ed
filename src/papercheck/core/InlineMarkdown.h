#pragma once

#include <QString>
#include <vector>

namespace scrivet::InlineMarkdown {

// One stretch of a message in one style.
struct Run {
    QString text;
    bool italic = false;
    bool bold = false;
    bool code = false;

    friend bool operator==(const Run &, const Run &) = default;
};

// A message read as inline Markdown, but only its emphasis ("*a*", "_a_"),
// strong emphasis ("**a**", "__a__"), code spans ("`a`") and backslash
// escapes: links, images, autolinks and HTML stay literal text, so quoting
// a writer's note can never make it act. Adjacent runs of one style are
// joined; nothing fails.
std::vector<Run> runs(const QString &text);

} // namespace scrivet::InlineMarkdown
