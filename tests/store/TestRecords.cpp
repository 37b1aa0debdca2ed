/*
 * Builds the schema descriptions that let the store read and write the small record types of the
 * tests, and offers a helper that fills a context with sample data. Each staticEntity() builds its
 * description in a function-local static, so the work happens on the first call and later calls
 * return the same object. The names given to field() and ownedBy() are the ones that filters, sort
 * orders and ToMany members use, so both sides must change together.
 */
#include "TestRecords.h"

namespace scrivet::test {

const store::Entity &Shelf::staticEntity()
{
    // The two fields marked schemaDefault may be left out by plain SQL: a row inserted with only
    // id and name reads back with kindRaw "plain" and archived false.
    static const store::Entity entity = store::EntityBuilder<Shelf>(QStringLiteral("Shelf"))
                                            .field("name", &Shelf::name)
                                            .field("kindRaw", &Shelf::kindRaw, store::schemaDefault)
                                            .field("archived", &Shelf::archived, store::schemaDefault)
                                            .field("deletedAt", &Shelf::deletedAt)
                                            .field("notesJSON", &Shelf::notesJSON)
                                            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(Shelf)

const store::JoinRelation &Shelf::labelLinks()
{
    // Takes the addresses of the two functions, and both Shelf::labels and Label::shelves name
    // labelLinks, so the two sides share one relation.
    static const store::JoinRelation relation{QStringLiteral("Shelf_labels"), &Shelf::staticEntity,
                                              &Label::staticEntity};
    return relation;
}
SCRIVET_REGISTER_JOIN(Shelf::labelLinks, ShelfLabels)

const store::Entity &Book::staticEntity()
{
    // Owned through "shelf", the name Shelf::books is declared with; removing a shelf therefore
    // removes its books, and their pages in turn.
    static const store::Entity entity = store::EntityBuilder<Book>(QStringLiteral("Book"))
                                            .field("title", &Book::title)
                                            .field("orderIndex", &Book::orderIndex)
                                            .field("weight", &Book::weight)
                                            .field("sourceID", &Book::sourceID)
                                            .ownedBy("shelf", &Book::shelf)
                                            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(Book)

const store::Entity &Page::staticEntity()
{
    static const store::Entity entity = store::EntityBuilder<Page>(QStringLiteral("Page"))
                                            .field("text", &Page::text)
                                            .ownedBy("book", &Page::book)
                                            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(Page)

const store::Entity &Bookmark::staticEntity()
{
    static const store::Entity entity = store::EntityBuilder<Bookmark>(QStringLiteral("Bookmark"))
                                            .field("note", &Bookmark::note)
                                            .toOne("book", &Bookmark::book, store::DeleteRule::nullify)
                                            .build();
    return entity;
}
SCRIVET_REGISTER_RECORD(Bookmark)

const store::Entity &Label::staticEntity()
{
    static const store::Entity entity =
        store::EntityBuilder<Label>(QStringLiteral("Label")).field("name", &Label::name).build();
    return entity;
}
SCRIVET_REGISTER_RECORD(Label)

ShelfWithTwoBooks insertShelfWithTwoBooks(store::Context &context)
{
    auto *shelf = context.insert(std::make_unique<Shelf>(QStringLiteral("Old")));
    auto *kept = context.insert(std::make_unique<Book>(QStringLiteral("Kept"), 0));
    kept->shelf.set(shelf);
    auto *gone = context.insert(std::make_unique<Book>(QStringLiteral("Gone"), 1));
    gone->shelf.set(shelf);
    // The ids exist before a save, because the constructors used here create them.
    return {shelf->id(), kept->id(), gone->id()};
}

} // namespace scrivet::test
