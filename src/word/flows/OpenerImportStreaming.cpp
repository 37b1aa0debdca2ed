/*
 * Adapts a stream of opener partials to the interface the Word import reads. The source's signals
 * are forwarded as they come, and the consumer then pulls with takeEvents, isFinished and error,
 * which all go to the source, so the wrapper holds no progress of its own.
 */
#include "word/flows/OpenerImportStreaming.h"

#include "discovery/OpenerGenerating.h"

namespace scrivet {

namespace {

// Owns the opener's partial stream: destroying this ends the request.
class OpenerImportStream final : public ImportOpenerStream {
public:
    explicit OpenerImportStream(std::unique_ptr<PartialStream<OpenerPartial>> source) : m_source(std::move(source))
    {
        connect(m_source.get(), &PartialStreamBase::partialsAvailable, this, &ImportOpenerStream::eventsAvailable);
        connect(m_source.get(), &PartialStreamBase::finished, this, &ImportOpenerStream::finished);
    }

    std::vector<ImportOpenerEvent> takeEvents() override
    {
        std::vector<ImportOpenerEvent> events;
        for (const OpenerPartial &partial : m_source->takePartials()) {
            // A partial that isn't a classification still yields an event, so the result matches
            // the partials taken in number and order.
            if (const auto *landed = std::get_if<OpenerPartial::ClassificationLanded>(&partial.value))
                events.push_back(ImportOpenerEvent::landed(
                    ImportClassification{landed->writingType, landed->mode, landed->modifiers}));
            else
                events.push_back(ImportOpenerEvent::other());
        }
        return events;
    }

    bool isFinished() const override { return m_source->isFinished(); }

    std::exception_ptr error() const override
    {
        // Wrapped as an exception_ptr, so a caller that rethrows it can catch LLMError; null means
        // the source reports no failure.
        if (const std::optional<LLMError> &failure = m_source->error())
            return std::make_exception_ptr(*failure);
        return nullptr;
    }

private:
    std::unique_ptr<PartialStream<OpenerPartial>> m_source;
};

} // namespace

std::unique_ptr<ImportOpenerStream> OpenerImportStreaming::streamTypedOpener(const QString &typedText)
{
    return std::make_unique<OpenerImportStream>(m_opener.streamOpener(OpenerInput::typed(typedText)));
}

} // namespace scrivet
