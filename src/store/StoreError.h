#pragma once

#include <QMetaType>
#include <QString>

namespace scrivet::store {

// A failure of the store, with the sentence a screen shows and the technical
// detail that goes to the log.
struct StoreError {
    enum class Kind {
        openFailed,
        saveFailed,
        readFailed,
    };

    Kind kind = Kind::saveFailed;
    QString detail;

    QString message() const;
};

} // namespace scrivet::store

Q_DECLARE_METATYPE(scrivet::store::StoreError)
