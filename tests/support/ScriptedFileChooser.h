#pragma once

#include "word/flows/FileChooser.h"

#include <QList>
#include <QStringList>
#include <deque>

namespace scrivet::test {

// Answers each panel with the next scripted answer (a path, several paths, or
// nothing for Cancel) and records what each panel was asked. A panel with no
// answer left is a test failure: it records the request and cancels. Header
// only: a test that uses it links the Word flows library.
class ScriptedFileChooser final : public FileChooser {
public:
    void answerOpen(std::optional<QString> path) { m_openAnswers.push_back(std::move(path)); }
    void answerSave(std::optional<QString> path) { m_saveAnswers.push_back(std::move(path)); }
    // Several paths for the next panel that opens several files; none cancels.
    void answerOpenSeveral(QStringList paths) { m_severalAnswers.push_back(std::move(paths)); }

    std::optional<QString> chooseFileToOpen(const OpenRequest &request) override
    {
        openRequests << request;
        return next(m_openAnswers);
    }

    QStringList chooseFilesToOpen(const OpenRequest &request) override
    {
        openSeveralRequests << request;
        if (m_severalAnswers.empty()) {
            ++unanswered;
            return {};
        }
        QStringList answer = std::move(m_severalAnswers.front());
        m_severalAnswers.pop_front();
        return answer;
    }

    std::optional<QString> chooseSaveLocation(const SaveRequest &request) override
    {
        saveRequests << request;
        return next(m_saveAnswers);
    }

    QList<OpenRequest> openRequests;
    QList<OpenRequest> openSeveralRequests;
    QList<SaveRequest> saveRequests;
    int unanswered = 0;

private:
    std::optional<QString> next(std::deque<std::optional<QString>> &answers)
    {
        if (answers.empty()) {
            ++unanswered;
            return std::nullopt;
        }
        std::optional<QString> answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }

    std::deque<std::optional<QString>> m_openAnswers;
    std::deque<std::optional<QString>> m_saveAnswers;
    std::deque<QStringList> m_severalAnswers;
};

} // namespace scrivet::test
