/*
 * Turns the exception of a failed call into a MaterialFitError by rethrowing it and catching it by
 * type, and describes it for the log.
 */
#include "material/core/MaterialFitError.h"

#include <QException>

namespace scrivet {

MaterialFitError MaterialFitError::fromFailure(std::exception_ptr failure)
{
    try {
        // Rethrowing needs a non-null pointer, so callers must pass a captured exception.
        std::rethrow_exception(failure);
    } catch (const MaterialFitError &error) {
        return error;
    } catch (const LLMError &error) {
        return transport(error);
    } catch (const std::exception &error) {
        return transport(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        return transport(QStringLiteral("unknown failure"));
    }
}

QString MaterialFitError::detail() const
{
    return QStringLiteral("transport: ") + (m_llmError ? m_llmError->detail() : m_otherFailure);
}

} // namespace scrivet
