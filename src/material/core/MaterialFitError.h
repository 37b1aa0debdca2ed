#pragma once

#include "llm/LLMError.h"

#include <QString>
#include <exception>
#include <optional>

namespace scrivet {

// Why a scoring run gave no fits: the model call failed. It has no sentence of
// its own; the material map words it.
class MaterialFitError {
public:
    enum class Kind { transport };

    // The client's error, unchanged.
    static MaterialFitError transport(LLMError error) { return MaterialFitError(std::move(error), {}); }
    // Any other failure of the call, described for the log.
    static MaterialFitError transport(QString otherFailure)
    {
        return MaterialFitError(std::nullopt, std::move(otherFailure));
    }
    // The failure of a scoreFits future as this error: an LLMError or any
    // other failure becomes `transport`, this error stays itself.
    static MaterialFitError fromFailure(std::exception_ptr failure);

    Kind kind() const { return Kind::transport; }
    // The client's error inside, when it was one.
    const std::optional<LLMError> &llmError() const { return m_llmError; }

    // For the log: "transport: " and what the call failed with.
    QString detail() const;

    friend bool operator==(const MaterialFitError &, const MaterialFitError &) = default;

private:
    MaterialFitError(std::optional<LLMError> llmError, QString otherFailure)
        : m_llmError(std::move(llmError))
        , m_otherFailure(std::move(otherFailure))
    {
    }

    std::optional<LLMError> m_llmError;
    QString m_otherFailure;
};

} // namespace scrivet
