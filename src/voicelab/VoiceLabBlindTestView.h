#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

class QAbstractButton;
class QTextEdit;
class QVBoxLayout;

namespace scrivet {

class VoiceLabBlindTestModel;
class WorkspaceStore;

// "Spot the Scrivet": the writer's sitting rewrite beside one Scrivet wrote
// from the voice brief, the pick, and what gave Scrivet away. The round
// lives in the workspace; the screen keeps only its giveaway form. The round
// part is rebuilt when the round changes shape; typing and chips only
// update the form in place.
class VoiceLabBlindTestView final : public QWidget {
    Q_OBJECT

public:
    VoiceLabBlindTestView(WorkspaceStore &workspace, std::function<void()> onBack, QWidget *parent = nullptr);
    ~VoiceLabBlindTestView() override;

    VoiceLabBlindTestModel &model() const { return *m_model; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // What decides which widgets the round part holds: the state, the
    // round, whether the giveaway was noted and whether the paragraph is open.
    using Shape = std::tuple<int, quint64, bool, bool>;
    Shape shape() const;
    void refresh();
    void rebuildRound();
    void refreshForm();
    void rebuildMargin();
    void addIntroduction(QVBoxLayout *stack);
    void addRound(QVBoxLayout *stack);
    QWidget *card(int index);
    QWidget *reveal();
    QWidget *leaveRow(const QString &again, const QString &againName);

    std::unique_ptr<VoiceLabBlindTestModel> m_model;
    bool m_appeared = false;
    QVBoxLayout *m_main = nullptr;
    QWidget *m_round = nullptr;
    QVBoxLayout *m_margin = nullptr;
    QWidget *m_marginContent = nullptr;
    // The tally line and giveaways the margin shows now.
    std::optional<QStringList> m_marginShown;
    std::optional<Shape> m_shape;
    QList<QAbstractButton *> m_chips;
    QTextEdit *m_note = nullptr;
    QAbstractButton *m_tell = nullptr;
};

} // namespace scrivet
