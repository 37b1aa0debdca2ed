#pragma once

#include "design/Sheet.h"
#include "model/project/Mode.h"
#include "model/voice/VoiceAxis.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QPlainTextEdit;
class QVBoxLayout;

namespace scrivet {

class VoiceLabCorrectionModel;
class VoiceLabText;
class WorkspaceStore;

// "Which reading is wrong?": the sheet over the portrait in which the writer
// says the write mark is wrong (bring pages), the reach is only admiration
// (move it back to the write mark), or the pair was wrong (their own sentence
// becomes the reach). 520 wide; it closes only through `onDone` or
// `onBringPages`, which its presenter gives it.
class VoiceLabCorrectionSheet final : public Sheet {
    Q_OBJECT

public:
    VoiceLabCorrectionSheet(WorkspaceStore &workspace, VoiceAxis axis, std::optional<Mode> mode,
                            std::function<void()> onBringPages, std::function<void()> onDone, QWidget *window);
    ~VoiceLabCorrectionSheet() override;

    VoiceLabCorrectionModel &model() const { return *m_model; }
    // The choice cards, in order; for tests.
    QList<QAbstractButton *> choices() const { return m_choices; }
    QPlainTextEdit *sentenceField() const;
    QAbstractButton *useButton() const { return m_use; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    void refresh();

    std::unique_ptr<VoiceLabCorrectionModel> m_model;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    bool m_shownComposing = false;
    QList<QAbstractButton *> m_choices;
    QPlainTextEdit *m_field = nullptr;
    QPointer<QAbstractButton> m_use;
    QPointer<VoiceLabText> m_unplaceable;
};

} // namespace scrivet
