#pragma once
#include <QAbstractButton>
#include <QList>
#include <QVariant>

namespace scrivet {

// A pop-up picker: a framed button that shows the chosen entry's title and a
// small chevron, and opens a menu of its entries (with separators) when
// clicked. Choosing an entry sets it as current and sends `activated` with
// its index; setting the current entry from code sends nothing.
//
//   auto *role = new MenuPicker;
//   role->addEntry(u"Assignment"_s, "prompt");
//   role->addSeparator();
//   connect(role, &MenuPicker::activated, ...);
class MenuPicker final : public QAbstractButton {
    Q_OBJECT
public:
    explicit MenuPicker(QWidget *parent = nullptr);

    // Adds an entry; returns its index.
    int addEntry(const QString &title, const QVariant &data = {});
    void addSeparator();
    void clearEntries();
    int count() const { return int(m_entries.size()); }
    QString entryTitle(int index) const;
    QVariant entryData(int index) const;
    // The first entry carrying the data, or -1.
    int findData(const QVariant &data) const;

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    QVariant currentData() const { return entryData(m_current); }
    // Chooses the entry as the writer would, sending `activated`.
    void activate(int index);
    // Whether the menu is open (tests close it with Escape or `closeMenu`).
    bool isMenuOpen() const;
    // The open menu, for pictures; null while closed.
    QWidget *menu() const;
    void closeMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Entry {
        QString title;
        QVariant data;
        bool separator = false;
    };
    void openMenu();
    QList<Entry> m_entries;
    int m_current = -1;
    class QMenu *m_menu = nullptr;
};

} // namespace scrivet
