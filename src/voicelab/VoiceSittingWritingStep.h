#pragma once

#include "voicelab/VoiceSittingParts.h"

#include <QWidget>
#include <functional>
#include <memory>

class QAbstractButton;

namespace scrivet {

class VoiceLabColumns;

// What the sitting's writing steps share: two columns under a heading and a
// lede, an editor whose text follows the step's model, the keep action that
// gives way to the onward one once a version is kept, and the margin.
class VoiceSittingWritingStep : public QWidget {
public:
    explicit VoiceSittingWritingStep(QWidget *parent = nullptr);
    ~VoiceSittingWritingStep() override;

    VoiceSittingEditor *editor() const { return m_editor; }

protected:
    // Names the step and lays out its columns; the main column holds the
    // heading and the lede, 14 apart, and is where the step adds the rest.
    VoiceLabColumns *beginColumns(const QString &name, const QString &heading, const QString &lede);
    // Sets the margin up once the columns hold everything.
    void finishColumns(VoiceLabColumns *columns);

    // Hands the writer's edits in the editor to the model; the model's own
    // changes come back through setText() without being handed on again.
    template <typename Model, typename Text, typename SetText>
    void followEditor(Model *model, Text text, SetText setText)
    {
        connect(m_editor, &QTextEdit::textChanged, model, [this, model, text, setText] {
            if (m_editor->toPlainText() != std::invoke(text, model))
                std::invoke(setText, model, m_editor->toPlainText());
        });
    }

    // Onward in place of keep once a version is kept; keep only when allowed.
    void showKeepOrOnward(bool onward, bool canKeep);

    VoiceSittingEditor *m_editor = nullptr;
    QAbstractButton *m_onward = nullptr;
    QAbstractButton *m_keep = nullptr;
    std::unique_ptr<VoiceSittingMargin> m_margin;
};

} // namespace scrivet
