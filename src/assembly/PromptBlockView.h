#pragma once

#include <QWidget>

class QLabel;

namespace scrivet {

class AssemblyBlock;

// A directive from the mentor in the scaffold: an optional section header
// behind a small dot, and the instruction in italics. Reads its block only.
class PromptBlockView final : public QWidget {
    Q_OBJECT

public:
    explicit PromptBlockView(const AssemblyBlock &block, QWidget *parent = nullptr);

    // A `QLabel` and a `SelectableText`, or each a `LongText` when long.
    QWidget *header() const { return m_header; }
    QWidget *directive() const { return m_directive; }

private:
    QWidget *m_header = nullptr;
    QWidget *m_directive;
};

} // namespace scrivet
