#pragma once

#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace scrivet {

class LinkButton;
class MaterialMapViewModel;

namespace detail {
class CapsuleButton;
class CloseButton;
} // namespace detail

// The material map's content: a header with the piece's title, Recompute and
// close; a banner for a failed run or a stale map; then the empty state, the
// introduction or the map itself (prompt filter chips over the note list). It
// shows its view model and forwards the writer's clicks; it decides nothing.
class MaterialMapView final : public QWidget {
    Q_OBJECT

public:
    // Rows are built this many at a time as the list scrolls.
    static constexpr qsizetype rowBatch = 30;

    explicit MaterialMapView(std::shared_ptr<MaterialMapViewModel> viewModel, QWidget *parent = nullptr);
    ~MaterialMapView() override;

    MaterialMapViewModel &viewModel() const { return *m_viewModel; }

Q_SIGNALS:
    // The close button was pressed.
    void closeRequested();
    // The banner's failure is mended in Settings: the writer asked for it.
    void settingsRequested();

private:
    void refresh();
    void refreshHeader();
    void refreshBanner();
    void refreshBody();
    QWidget *messageBlock(const QString &title, const QString &body);
    QWidget *emptyState();
    QWidget *introduction();
    QWidget *map();
    QWidget *filterBar();
    void startScoring();
    void appendRows(qsizetype count);
    void appendRowsNearTheEnd();

    enum class Body { none, empty, introduction, map };

    std::shared_ptr<MaterialMapViewModel> m_viewModel;
    QLabel *m_title;
    detail::CapsuleButton *m_recompute;
    detail::CloseButton *m_close;
    QWidget *m_banner;
    QLabel *m_bannerSentence;
    LinkButton *m_bannerButton;
    QVBoxLayout *m_bodyHolder;
    QWidget *m_body = nullptr;
    Body m_bodyKind = Body::none;
    QScrollArea *m_list = nullptr;
    // The note list builds its rows as they scroll into view: these notes,
    // in list order, have no row yet.
    QList<QUuid> m_unbuiltNotes;
    QVBoxLayout *m_rows = nullptr;
    qsizetype m_builtRows = 0;
    std::optional<int> m_pendingScroll;
    QLabel *m_saveError;
};

} // namespace scrivet
