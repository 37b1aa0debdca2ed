#pragma once

// Small record types that exercise the kernel on its own.
#include "store/Context.h"

namespace scrivet::test {

class Shelf final : public store::Record {
    SCRIVET_RECORD(Shelf)

public:
    Shelf() = default;
    explicit Shelf(QString name) : store::Record(QUuid::createUuid()) { this->name.load(std::move(name)); }

    store::Field<QString> name{this};
    store::Field<QString> kindRaw{this, QStringLiteral("plain")};
    store::Field<bool> archived{this, false};
    store::Field<std::optional<QDateTime>> deletedAt{this};
    store::Field<std::optional<QByteArray>> notesJSON{this};

    store::ToMany<class Book> books{this, "shelf"};
    store::ManyToMany<class Label> labels{this, &Shelf::labelLinks};
    static const store::JoinRelation &labelLinks();
};

class Book final : public store::Record {
    SCRIVET_RECORD(Book)

public:
    Book() = default;
    Book(QString title, qint64 orderIndex) : store::Record(QUuid::createUuid())
    {
        this->title.load(std::move(title));
        this->orderIndex.load(orderIndex);
    }

    store::Field<QString> title{this};
    store::Field<qint64> orderIndex{this};
    store::Field<std::optional<double>> weight{this};
    store::Field<std::optional<QUuid>> sourceID{this};
    store::ToOne<Shelf> shelf{this};

    store::ToMany<class Page> pages{this, "book"};
};

class Page final : public store::Record {
    SCRIVET_RECORD(Page)

public:
    Page() = default;
    explicit Page(QString text) : store::Record(QUuid::createUuid()) { this->text.load(std::move(text)); }

    store::Field<QString> text{this};
    store::ToOne<Book> book{this};
};

// Points at a book without owning it: deleting the book clears the pointer.
class Bookmark final : public store::Record {
    SCRIVET_RECORD(Bookmark)

public:
    Bookmark() = default;
    store::Field<QString> note{this};
    store::ToOne<Book> book{this};
};

class Label final : public store::Record {
    SCRIVET_RECORD(Label)

public:
    Label() = default;
    explicit Label(QString name) : store::Record(QUuid::createUuid()) { this->name.load(std::move(name)); }

    store::Field<QString> name{this};
    store::ManyToMany<Shelf> shelves{this, &Shelf::labelLinks};
};

// A shelf "Old" with the books "Kept" and "Gone" on it, inserted and not yet
// saved: where the tests of unsaved changes start from.
struct ShelfWithTwoBooks {
    QUuid shelfID;
    QUuid keptBookID;
    QUuid goneBookID;
};
ShelfWithTwoBooks insertShelfWithTwoBooks(store::Context &context);

} // namespace scrivet::test
