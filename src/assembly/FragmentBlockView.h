#pragma once

#include <QWidget>

class QLabel;

namespace scrivet {

class AssemblyBlock;

class SelectableText;

// A fragment of the writer's own words in the scaffold, quoted, with where
// it came from. Reads its block only.
class FragmentBlockView final : public QWidget {
    Q_OBJECT

public:
    explicit FragmentBlockView(const AssemblyBlock &block, QWidget *parent = nullptr);

    QLabel *source() const { return m_source; }
    SelectableText *quote() const { return m_quote; }

private:
    QLabel *m_source = nullptr;
    SelectableText *m_quote;
};

} // namespace scrivet
