#pragma once
#include "brief/engine/BriefTextLayout.h"
#include <QHash>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

namespace scrivet {

// A brief document's text formatted for reading: headings, paragraphs,
// lists, tables and page marks, as `BriefTextLayout` laid it out. Every
// text can be selected. What can be made and measured in a few milliseconds
// is made at once and the rest a few milliseconds per turn of the event loop,
// so a long document never stalls the window. `blockWidget(id)` finds (making it first if need be) a block's
// view, so an outline can scroll to it.
class BriefReadingText final : public QWidget {
    Q_OBJECT
public:
    explicit BriefReadingText(const std::vector<BriefTextLayout::Block> &blocks, QWidget *parent = nullptr);
    QWidget *blockWidget(qint64 blockID);
    bool isComplete() const { return m_made == m_source.size(); }

private:
    void makeUpTo(size_t count);
    void makeFor(qint64 budgetMs);
    // Makes views while `more` says so, at least one.
    void make(const std::function<bool()> &more);
    void makeBatch();
    std::vector<BriefTextLayout::Block> m_source;
    size_t m_made = 0;
    QVBoxLayout *m_layout;
    QHash<qint64, QWidget *> m_blocks;
};

} // namespace scrivet
