#pragma once

#include "model/project/FormClassifier.h"

#include <QObject>
#include <QString>
#include <vector>

namespace scrivet {

class WorkspaceStore;

// The new-draft desk's decisions: the line the writer types, starting a
// discovery piece from it or from a form chip. Every start makes the new
// piece active and moves the window to the workshop. Main thread only.
class EmptyDeskModel final : public QObject {
    Q_OBJECT

public:
    struct Chip {
        FormClassifier form;
        QString label;
        QString accessibleName; // "Form: essay"
    };

    explicit EmptyDeskModel(WorkspaceStore &workspace, QObject *parent = nullptr);

    // The six chips in their order: essay, speech, letter, note, poem and
    // "something else".
    static const std::vector<Chip> &chips();

    const QString &typedInput() const { return m_typedInput; }
    void setTypedInput(const QString &text);

    // Starts a piece seeded with the trimmed line and empties the field; a
    // blank line starts nothing and is left as typed. Gives whether a piece
    // was started.
    bool submitTypedInput();
    // Starts an unseeded discovery piece of the form ("something else"
    // starts one of the form other, titled "Untitled").
    void startFromForm(FormClassifier form);

signals:
    void typedInputChanged();

private:
    WorkspaceStore &m_workspace;
    QString m_typedInput;
};

} // namespace scrivet
