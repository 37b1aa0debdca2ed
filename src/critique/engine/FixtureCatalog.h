#pragma once

#include "critique/engine/SampleFixture.h"

#include <QList>

namespace scrivet::FixtureCatalog {

class CatalogError {
public:
    enum class Kind { fixtureDecodeFailed, personaMismatch };
    Kind kind = Kind::fixtureDecodeFailed;
    QString path;
    // fixtureDecodeFailed: the decoder's description.
    QString message;
    // personaMismatch: the raw kinds the manifest and the file name.
    QString manifest;
    QString content;

    QString description() const;
    QString detail() const { return description(); }
    friend bool operator==(const CatalogError &, const CatalogError &) = default;
};

// Every listed sample, blank pages first, then drafts with questions, then
// polishing, each kind in manifest order. The first failure ends the load:
// throws FixtureLoader::LoadError or CatalogError, and no list.
QList<SampleFixture> load(const FixtureLoader &loader);

} // namespace scrivet::FixtureCatalog
