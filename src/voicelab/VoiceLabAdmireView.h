#pragma once

#include "design/AlertSheet.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QAbstractButton;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace scrivet {

class VoiceLabAdmireModel;
class WorkspaceStore;

// Door III, "Show me who you admire": a passage and its author to add, the
// passages given so far, and a confirmed removal.
class VoiceLabAdmireView final : public QWidget {
    Q_OBJECT

public:
    VoiceLabAdmireView(WorkspaceStore &workspace, std::function<void()> onBack, QWidget *parent = nullptr);
    ~VoiceLabAdmireView() override;

    VoiceLabAdmireModel &model() const { return *m_model; }
    AlertSheet *removalSheet() const { return m_removal; }

private:
    void refreshList();
    void refreshFields();
    void showRemoval();

    std::unique_ptr<VoiceLabAdmireModel> m_model;
    QLineEdit *m_author;
    QPlainTextEdit *m_text;
    QAbstractButton *m_add;
    QVBoxLayout *m_list;
    QPointer<AlertSheet> m_removal;
};

} // namespace scrivet
