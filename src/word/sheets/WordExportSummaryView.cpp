/*
 * Lays out an export report as a column of labels: a failure on its own, or else the saved name,
 * the summary's lines and its warnings. The report is read only during construction, so showing
 * another one takes a new view. The callback decides whether the view can be closed from within:
 * with one it draws a Done button and answers Return and Enter, without one it does neither.
 */
#include "word/sheets/WordExportSummaryView.h"

#include "design/PrimaryButton.h"
#include "design/core/Palette.h"
#include "word/sheets/SheetParts_p.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

WordExportSummaryView::WordExportSummaryView(const WordExportReport &report, std::function<void()> onDone,
                                             QWidget *parent)
    : QWidget(parent)
    , m_onDone(std::move(onDone))
{
    setObjectName(QStringLiteral("wordExportSummary"));
    const QColor &inkMuted = Palette::inkSecondary();
    const QColor &inkFaint = Palette::inkMuted();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    column->addWidget(sheetLabel(report.failure ? QStringLiteral("EXPORT TO WORD") : QStringLiteral("EXPORTED TO WORD"),
                                 sans(10, QFont::DemiBold, 0.8), inkFaint, false));
    // A failure takes precedence, and a summary that came with it is not shown. A report with
    // neither leaves just the heading, and the Done button if there is a callback.
    if (report.failure) {
        auto *failure = sheetLabel(*report.failure, sans(13), Palette::ink());
        failure->setObjectName(QStringLiteral("wordExportFailure"));
        column->addWidget(failure);
    } else if (report.summary) {
        // The name is optional apart from the summary; without it the column goes straight on to
        // the lines below.
        if (report.filename) {
            auto *saved = sheetLabel(QStringLiteral("Saved \u201C") + *report.filename + QStringLiteral("\u201D."),
                                     sans(17, QFont::Normal, 0, FontDesign::serif), Palette::ink());
            saved->setObjectName(QStringLiteral("wordExportSaved"));
            column->addWidget(saved);
        }
        // Left out for a fresh export, since the sentence speaks of an original file that content
        // was copied from.
        if (!report.summary->isFresh)
            column->addWidget(sheetLabel(QStringLiteral("Your original file is unchanged. Everything Scrivet didn't "
                                                        "change, including the cover page and page setup, is copied "
                                                        "from it as it was."),
                                         sans(12), inkMuted));
        auto *lines = new QVBoxLayout;
        lines->setSpacing(5);
        for (const QString &line : report.summary->text())
            lines->addWidget(sheetLabel(line, sans(12.5), Palette::ink()));
        column->addLayout(lines);
        // The heading is created inside this branch, so a summary without warnings does not end in
        // an empty section.
        if (!report.summary->warnings.isEmpty()) {
            auto *warnings = new QVBoxLayout;
            warnings->setSpacing(6);
            warnings->addWidget(
                sheetLabel(QStringLiteral("CHECK IN WORD"), sans(9.5, QFont::DemiBold, 0.8), inkFaint, false));
            for (const QString &warning : report.summary->warnings) {
                auto *row = new QHBoxLayout;
                row->setSpacing(8);
                // The dot keeps its natural width while the warning takes the stretch, so wrapped
                // lines stay clear of the dot. Aligning both to the top keeps the dot beside the
                // first line.
                row->addWidget(sheetLabel(QStringLiteral("\u00B7"), sans(12), inkFaint, false), 0, Qt::AlignTop);
                row->addWidget(sheetLabel(warning, sans(12), inkMuted), 1, Qt::AlignTop);
                warnings->addLayout(row);
            }
            column->addLayout(warnings);
        }
    }
    if (m_onDone) {
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        auto *done = new PrimaryButton(QStringLiteral("Done"));
        done->setObjectName(QStringLiteral("wordExportDone"));
        done->setAccessibleName(done->text());
        connect(done, &QAbstractButton::clicked, this, [this] { m_onDone(); });
        row->addWidget(done);
        column->addLayout(row);
        // A plain widget accepts no keyboard focus by default. With a callback the view needs it,
        // so that Return works even when the button itself is not focused.
        setFocusPolicy(Qt::StrongFocus);
    }
}

void WordExportSummaryView::keyPressEvent(QKeyEvent *event)
{
    if (m_onDone && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        m_onDone();
        return;
    }
    // The base class ignores the key, so it travels on to the parent; this is how Return reaches a
    // surrounding sheet when there is no callback.
    QWidget::keyPressEvent(event);
}

} // namespace scrivet
