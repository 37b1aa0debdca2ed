#pragma once

#include <QWidget>

class QLabel;

namespace scrivet {

class AssemblyBlock;

// A fragment of the writer's own words in the scaffold, quoted, with where
// it came from. Reads its block only.
class FragmentBlockView final : public QWidget {
    Q_OBJECT

public:
    explicit FragmentBlockView(const AssemblyBlock &block, QWidget *parent = nullptr);

    // A `QLabel` and a `SelectableText`, or each a `LongText` when long.
    QWidget *source() const { return m_source; }
    QWidget *quote() const { return m_quote; }

private:
    QWidget *m_source = nullptr;
    QWidget *m_quote;
};

} // namespace scrivet
