#pragma once

#include "word/reader/ImportClassification.h"

#include <QObject>
#include <QString>
#include <exception>
#include <memory>
#include <vector>

namespace scrivet {

// One event of the opener's streamed reply as the import reads it: the
// classification block once it is complete, or anything else (opener text,
// sentence completion, the final response), which the import ignores.
struct ImportOpenerEvent {
    enum class Kind { classificationLanded, other };
    Kind kind = Kind::other;
    ImportClassification classification;

    static ImportOpenerEvent landed(ImportClassification classification)
    {
        return {Kind::classificationLanded, std::move(classification)};
    }
    static ImportOpenerEvent other() { return {}; }
};

// The opener's reply to one typed-input request, seen through what the
// import needs of it. The request is under way from the moment the stream
// exists; events wait here without bound until taken; destroying the stream
// ends the request. Signals arrive from the event loop.
class ImportOpenerStream : public QObject {
    Q_OBJECT

public:
    // Every event delivered so far and not yet taken, in order.
    virtual std::vector<ImportOpenerEvent> takeEvents() = 0;
    virtual bool isFinished() const = 0;
    // What the stream ended with when it failed (a transport or parse
    // failure); null while running and after a normal end.
    virtual std::exception_ptr error() const = 0;

signals:
    void eventsAvailable();
    void finished();
};

// Starts the opener's typed-input request, the same one the desk sends for
// a piece typed by the writer (model, token limit, system prompt and user
// message are the opener's own).
class ImportOpenerStreaming {
public:
    virtual ~ImportOpenerStreaming() = default;
    virtual std::unique_ptr<ImportOpenerStream> streamTypedOpener(const QString &typedText) = 0;
};

} // namespace scrivet
