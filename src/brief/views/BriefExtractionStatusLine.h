#pragma once
#include "brief/engine/BriefExtractionCoordinator.h"
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace scrivet {
class BriefDocument;

// Where a brief document stands with its checklist extraction, in one line:
// being read, read (with a summary of what was found), not read yet, or
// failed. The full form offers "Read it now" or "Try again" when `onRetry`
// is given; the compact form (document rows) has no button and at most two
// lines.
class BriefExtractionStatusLine final : public QWidget {
    Q_OBJECT
public:
    BriefExtractionStatusLine(const BriefDocument &document,
                              const std::optional<BriefExtractionCoordinator::Status> &status, bool compact,
                              std::function<void()> onRetry = {}, QWidget *parent = nullptr);
    QString text() const;

private:
    QLabel *m_text;
};

} // namespace scrivet
