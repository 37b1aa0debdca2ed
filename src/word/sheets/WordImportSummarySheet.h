#pragma once

#include "design/Sheet.h"
#include "word/flows/PendingWordImport.h"
#include "word/flows/WordImportSummaryModel.h"

#include <optional>

namespace scrivet {

class CheckBox;
class PaintedButton;

// The confirmation sheet of a Word import: what came in, the word-limit
// standing, the headings found, what was set aside or changed and, when the
// file opens a piece, "This is an academic paper". It writes nothing: it
// hands back the writer's answer.
class WordImportSummarySheet final : public Sheet {
    Q_OBJECT

public:
    WordImportSummarySheet(const PendingWordImport &pending, std::optional<qint64> wordLimit, QWidget *window);

    bool asAcademicPaper() const { return m_model.asAcademicPaper(); }
    WordImportSummaryModel &model() { return m_model; }

protected:
    // Return confirms with the default button ("Open" or "Replace with this file").
    void keyPressEvent(QKeyEvent *event) override;

signals:
    // Treat the piece as an academic paper; add the assignment or rubric
    // next. Both false in update mode.
    void confirmed(bool asAcademicPaper, bool addBriefNext);
    void cancelled();

private:
    QWidget *header();
    QWidget *content(const ImportSummary &summary);
    QWidget *whatCameIn();
    QWidget *headingsDetected(const ImportSummary &summary);
    QWidget *setAside(const QStringList &items);
    QWidget *academicToggle();
    QWidget *buttonBar();
    PaintedButton *actionButton(WordImportSummaryModel::Action action, PaintedButton *button, const char *name);
    void answer(WordImportSummaryModel::Action action);

    WordImportSummaryModel m_model;
    PaintedButton *m_openWithBrief = nullptr;
    PaintedButton *m_default = nullptr;
};

} // namespace scrivet
