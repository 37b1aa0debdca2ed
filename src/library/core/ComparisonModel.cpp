/*
 * Compares two versions of a draft paragraph by paragraph and steps through the changes. request
 * starts a build on the worker pool; its result comes back through a watcher to deliver, which
 * takes it if its key is still wanted and sends the navigator to the first change. The worker sees
 * nothing but its own copy of the key.
 */
#include "library/core/ComparisonModel.h"

#include "core/Text.h"
#include "core/WorkPool.h"
#include "model/project/Draft.h"

#include <QtConcurrent/QtConcurrentRun>

namespace scrivet {

// The bodies count as well as the ids, so a draft edited since the last build gives a different
// key and is compared afresh.
ComparisonModel::Key ComparisonModel::Key::of(const Draft &earlier, const Draft &later)
{
    return Key{earlier.id(), later.id(), earlier.body(), later.body()};
}

namespace {

std::vector<TextRange> textRanges(const QList<ParagraphDiff::Range> &ranges)
{
    std::vector<TextRange> converted;
    converted.reserve(static_cast<size_t>(ranges.size()));
    for (const ParagraphDiff::Range &range : ranges)
        converted.push_back(TextRange{range.location, range.length});
    return converted;
}

} // namespace

ComparisonModel ComparisonModel::build(const Key &key)
{
    ComparisonModel model;
    model.key = key;
    const QList<ParagraphDiff::AlignedPair> pairs =
        ParagraphDiff::align(text::splitIntoParagraphs(key.earlierBody), text::splitIntoParagraphs(key.laterBody));
    model.rows.reserve(pairs.size());
    for (const ParagraphDiff::AlignedPair &pair : pairs) {
        ComparisonRow row;
        row.id = pair.id;
        row.kind = pair.kind;
        if (pair.leftText)
            row.left = ManuscriptDisplay(*pair.leftText);
        if (pair.rightText)
            row.right = ManuscriptDisplay(*pair.rightText);
        // The words are compared in the display text, not the stored paragraph, so that the ranges
        // fit what the row shows.
        if (pair.kind == ParagraphDiff::HunkKind::modified && row.left && row.right) {
            const ParagraphDiff::Highlights marks = ParagraphDiff::wordHighlights(row.left->text, row.right->text);
            row.leftHighlights = textRanges(marks.earlier);
            row.rightHighlights = textRanges(marks.later);
        }
        if (pair.kind != ParagraphDiff::HunkKind::identical)
            model.changeIDs.append(pair.id);
        model.rows.append(std::move(row));
    }
    return model;
}

// The index counts from 0: index 1 of 5 reads "Change 2 of 5", and with no changes the cap gives
// "Change 0 of 0".
QString changePositionText(int currentIndex, int count)
{
    return QStringLiteral("Change %1 of %2")
        .arg(QString::number(std::min(currentIndex + 1, count)), QString::number(count));
}

ComparisonBuilder::ComparisonBuilder(QObject *parent) : QObject(parent)
{
}

// The watchers are children, deleted after this object's own members are gone. Disconnecting first
// keeps a finished handler from touching m_watchers by then.
ComparisonBuilder::~ComparisonBuilder()
{
    // A build still running finishes on its own; its result goes nowhere.
    for (QFutureWatcher<ComparisonModel> *watcher : std::as_const(m_watchers))
        watcher->disconnect(this);
}

void ComparisonBuilder::request(const ComparisonModel::Key &key)
{
    // Held, or being built, already.
    if (m_wanted && *m_wanted == key)
        return;
    m_wanted = key;
    // Back to the held key while another build runs: that build's result no longer matches
    // m_wanted, so deliver will drop it.
    if (m_model && m_model->key == key) {
        m_building = false;
        return;
    }
    m_building = true;
    auto *watcher = new QFutureWatcher<ComparisonModel>(this);
    m_watchers.append(watcher);
    // Connected before setFuture, so that a build finishing at once is not missed.
    connect(watcher, &QFutureWatcher<ComparisonModel>::finished, this, [this, watcher] {
        m_watchers.removeOne(watcher);
        watcher->deleteLater();
        if (watcher->future().isValid() && watcher->future().resultCount() > 0)
            deliver(watcher->future().result());
    });
    watcher->setFuture(QtConcurrent::run(workPool(), [key] { return ComparisonModel::build(key); }));
}

// Asking for A, then B, then A again starts three builds. The first A to finish is taken, the
// other A is dropped as already held, and B as stale.
void ComparisonBuilder::deliver(ComparisonModel model)
{
    // A build for a key asked for earlier is stale: dropped.
    if (!m_wanted || !(model.key == *m_wanted))
        return;
    // Held already: nothing new to show.
    if (m_model && m_model->key == model.key && !m_building)
        return;
    m_building = false;
    m_model = std::move(model);
    // Listeners here still see the old index, which may lie past the new changes; currentChangeID
    // then gives none.
    emit modelChanged();
    setCurrentIndex(0);
}

void ComparisonBuilder::previous()
{
    setCurrentIndex(std::max(m_currentIndex - 1, 0));
}

void ComparisonBuilder::next()
{
    // With no changes the inner bound is -1; the outer max keeps the index at 0.
    setCurrentIndex(std::max(std::min(m_currentIndex + 1, changeCount() - 1), 0));
}

std::optional<int> ComparisonBuilder::currentChangeID() const
{
    if (!m_model || m_currentIndex < 0 || m_currentIndex >= m_model->changeIDs.size())
        return std::nullopt;
    return m_model->changeIDs.at(m_currentIndex);
}

void ComparisonBuilder::setCurrentIndex(int index)
{
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    emit currentIndexChanged();
}

} // namespace scrivet
