#pragma once

#include "model/voice/VoiceSittingContent.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace scrivet {

class VoiceLabText;
class VoiceSittingCard;
class VoiceSittingMargin;
class VoiceSittingPairsModel;
class WorkspaceStore;

// One round of sentence pairs: two sentence cards to choose between, the
// writer's own sentence, the actions, and a margin that answers each choice
// and lists what has been marked so far. Used for the main round and the
// reserve round.
class VoiceSittingPairsStep final : public QWidget {
    Q_OBJECT

public:
    VoiceSittingPairsStep(WorkspaceStore &workspace, std::vector<VoiceSittingContent::Pair> pairs, bool isReserve,
                          std::function<void()> onDone, QWidget *parent = nullptr);
    ~VoiceSittingPairsStep() override;

    VoiceSittingPairsModel &model() const { return *m_model; }

private:
    void refresh();
    void refreshMargin();

    std::unique_ptr<VoiceSittingPairsModel> m_model;
    QLabel *m_position = nullptr;
    VoiceSittingCard *m_cards[2] = {nullptr, nullptr};
    QLabel *m_letters[2] = {nullptr, nullptr};
    VoiceLabText *m_sentences[2] = {nullptr, nullptr};
    QWidget *m_own = nullptr;
    VoiceLabText *m_ownSentence = nullptr;
    QWidget *m_composer = nullptr;
    VoiceLabText *m_gist = nullptr;
    QPlainTextEdit *m_draft = nullptr;
    QAbstractButton *m_useMine = nullptr;
    QAbstractButton *m_previous = nullptr;
    QAbstractButton *m_pass = nullptr;
    QAbstractButton *m_forward = nullptr;
    std::unique_ptr<VoiceSittingMargin> m_margin;
    int m_shownIndex = -1;
};

} // namespace scrivet
