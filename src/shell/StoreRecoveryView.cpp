#include "shell/StoreRecoveryView.h"

#include "design/PrimaryButton.h"
#include "design/SecondaryButton.h"
#include "design/StyledLabel.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "shell/ClampedText.h"
#include "startup/FileManagerReveal.h"
#include "startup/StoreRecoveryViewModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace scrivet {

namespace {

// The error's well: a rounded panel behind its text.
class ErrorWell final : public QWidget {
public:
    explicit ErrorWell(QWidget *content)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(14, 14, 14, 14);
        layout->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(path, Palette::panel());
    }
};

} // namespace

StoreRecoveryView::StoreRecoveryView(StoreRecoveryViewModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("storeRecovery"));
    setFocusPolicy(Qt::StrongFocus);

    auto *column = new QWidget(this);
    column->setMinimumWidth(560);
    column->setMaximumWidth(720);
    column->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(48, 48, 48, 48);
    stack->setSpacing(20);

    auto *title = styledLabel(StoreRecoveryViewModel::title(),
                              {TextStyles::facultyGlyphic, 28, QFont::Normal, FontDesign::serif}, Palette::ink(), true);
    title->setObjectName(QStringLiteral("recoveryTitle"));
    title->setAccessibleName(title->text());
    stack->addWidget(title);

    auto *explanation = styledLabel(m_model.explanation(), TextStyles::sans(15, QFont::Normal, FontDesign::serif),
                                    Palette::inkSecondary(), true);
    explanation->setObjectName(QStringLiteral("recoveryExplanation"));
    stack->addWidget(explanation);

    auto *paths = new QVBoxLayout;
    paths->setSpacing(8);
    paths->addWidget(pathRow(QStringLiteral("Store"), m_model.storePath(), QStringLiteral("storeRow")));
    if (const auto backups = m_model.backupsPath())
        paths->addWidget(pathRow(QStringLiteral("Backups"), *backups, QStringLiteral("backupsRow")));
    stack->addLayout(paths);

    auto *error = new ClampedText(m_model.errorText(), monospacedFont(11, QFont::Medium), Palette::inkSecondary(), 8);
    error->setObjectName(QStringLiteral("recoveryError"));
    stack->addWidget(new ErrorWell(error));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(14);
    auto *copy = new SecondaryButton(QStringLiteral("Copy details"));
    copy->setObjectName(QStringLiteral("copyDetails"));
    copy->setAccessibleName(copy->text());
    connect(copy, &QAbstractButton::clicked, this, [this] {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(m_model.details());
    });
    auto *quit = new PrimaryButton(QStringLiteral("Quit Scrivet"));
    quit->setObjectName(QStringLiteral("quitScrivet"));
    quit->setAccessibleName(quit->text());
    connect(quit, &QAbstractButton::clicked, this, &StoreRecoveryView::quitRequested);
    buttons->addWidget(copy);
    buttons->addStretch(1);
    buttons->addWidget(quit);
    stack->addLayout(buttons);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(column, 8);
    row->addStretch(1);
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    column->resize(640, column->sizeHint().height());
}

QWidget *StoreRecoveryView::pathRow(const QString &label, const QString &path, const QString &objectName)
{
    auto *row = new QWidget;
    row->setObjectName(objectName);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *name = styledLabel(label, TextStyles::sans(11, QFont::DemiBold), Palette::inkMuted());
    name->setFixedWidth(64);
    auto *value = new ClampedText(path, monospacedFont(11, QFont::Medium), Palette::ink(), 2);
    value->setObjectName(objectName + QStringLiteral("Path"));
    auto *reveal = new SecondaryButton(QStringLiteral("Show in File Manager"));
    QFont revealFont = TextStyles::sans(11.5, QFont::Medium).font();
    reveal->setFont(revealFont);
    reveal->setObjectName(objectName + QStringLiteral("Reveal"));
    reveal->setAccessibleName(QStringLiteral("Show %1 in File Manager").arg(label));
    connect(reveal, &QAbstractButton::clicked, this, [path] { revealInFileManager(path); });
    layout->addWidget(name, 0, Qt::AlignTop);
    layout->addWidget(value, 1, Qt::AlignTop);
    layout->addWidget(reveal, 0, Qt::AlignTop);
    return row;
}

void StoreRecoveryView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Palette::paper());
}

void StoreRecoveryView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit quitRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace scrivet
