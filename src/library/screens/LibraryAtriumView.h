#pragma once

#include "library/core/LibraryAtriumModel.h"
#include "shell/parts/ScreenWidget.h"

#include <QHash>
#include <QPointer>
#include <QUuid>

class QGraphicsOpacityEffect;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class QVariantAnimation;

namespace scrivet {

class AtriumPieceRow;
class HeroCard;
struct ScreenContext;
namespace shelf {
class ShelfButton;
}

// The Library: the top bar with search and New, the card of the piece to
// pick up again, the tag filters, the pieces in their time buckets and the
// footer; or the empty library when there is no live piece.
class LibraryAtriumView final : public ScreenWidget {
    Q_OBJECT

public:
    explicit LibraryAtriumView(const ScreenContext &context, QWidget *parent = nullptr);
    LibraryAtriumModel &model() { return m_model; }

private:
    QWidget *buildTopBar();
    QWidget *buildEmptyLibrary();
    // Adds the links to the Trash and the Archive that hold something to
    // `row`; gives how many it added.
    int addShelfLinks(QHBoxLayout *row);
    void refreshEmptyShelfLinks();
    void refreshSearch();
    void rebuild();
    void rebuildList();
    void refreshHero();
    void refreshActiveRows();
    void animateHero(std::chrono::milliseconds duration);
    void applyHeroAppearance(double opacity, double lift);
    // Makes the next batch of rows that are still to come.
    void makeMoreRows();
    // The File menu's new-piece action when the window has one.
    void startNewPiece();

    LibraryAtriumModel m_model;
    // The moment every age on the screen is worded against: read when the
    // list is built and again when the writer comes back to the screen.
    QDateTime m_agesAt;
    QStackedLayout *m_pages = nullptr;
    QWidget *m_emptyPage = nullptr;
    QLabel *m_invitation = nullptr;
    QWidget *m_emptyShelfLinks = nullptr;
    QWidget *m_mainPage = nullptr;
    QWidget *m_searchCollapsed = nullptr;
    QWidget *m_searchExpanded = nullptr;
    QLineEdit *m_searchField = nullptr;
    QWidget *m_heroHolder = nullptr;
    QVBoxLayout *m_heroHolderLayout = nullptr;
    HeroCard *m_hero = nullptr;
    QGraphicsOpacityEffect *m_heroFade = nullptr;
    QVariantAnimation *m_heroAnimation = nullptr;
    double m_shownOpacity = 1;
    double m_shownLift = 0;
    QScrollArea *m_scroll = nullptr;
    QPointer<QWidget> m_listContent;
    QHash<QUuid, QPointer<AtriumPieceRow>> m_rows;
    // What the list still has to show: a bucket heading, or a piece's row.
    struct PendingItem {
        QString heading;
        QUuid projectID;
        bool spaced = false;
    };
    static constexpr int rowBatch = 40;
    QList<PendingItem> m_pending;
    QPointer<QVBoxLayout> m_listLayout;
    int m_insertAt = 0;
};

} // namespace scrivet
