#pragma once

#include <QWidget>

class QLabel;

namespace scrivet {

class AssemblyBlock;

class SelectableText;

// A directive from the mentor in the scaffold: an optional section header
// behind a small dot, and the instruction in italics. Reads its block only.
class PromptBlockView final : public QWidget {
    Q_OBJECT

public:
    explicit PromptBlockView(const AssemblyBlock &block, QWidget *parent = nullptr);

    QLabel *header() const { return m_header; }
    SelectableText *directive() const { return m_directive; }

private:
    QLabel *m_header = nullptr;
    SelectableText *m_directive;
};

} // namespace scrivet
