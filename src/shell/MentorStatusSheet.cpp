/*
 * Lays out a fixed-width card from a MentorStatusDigest by discarding its content and building it
 * afresh. setDigest is the way in: it ignores a digest equal to the one shown, otherwise stores it
 * and calls rebuild, which takes its content from m_digest. The constructor also calls rebuild, so
 * the card has content for a default digest before the first setDigest. Sections with nothing to
 * say are left out, and the height is fitted to what remains.
 */
#include "shell/MentorStatusSheet.h"

#include "design/StyledLabel.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "shell/core/MentorStatusText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace scrivet {

namespace {

// A filled circle of a fixed size; its colour is set once, so a new mode gets a new Dot from
// rebuild.
class Dot final : public QWidget {
public:
    Dot(const QColor &color, int size, QWidget *parent = nullptr) : QWidget(parent), m_color(color)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_color;
};

class Divider final : public QWidget {
public:
    Divider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Palette::shade()); }
};

// Shows the text in capitals but gives assistive technology the original spelling, "Last" rather
// than "LAST".
QLabel *sectionLabel(const QString &text)
{
    TextStyle style = TextStyles::sans(9, QFont::DemiBold);
    style.tracking = 1.1;
    QLabel *label = styledLabel(text.toUpper(), style, Palette::inkMuted());
    label->setAccessibleName(text);
    return label;
}

TextStyle bodyStyle()
{
    return TextStyles::sans(13, QFont::Normal, FontDesign::serif);
}

} // namespace

MentorStatusSheet::MentorStatusSheet(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mentorStatusSheet"));
    setFixedWidth(264);
    // Passing this installs the layout; rebuild fetches it again through layout() and relies on
    // its being a QVBoxLayout.
    new QVBoxLayout(this);
    rebuild();
}

void MentorStatusSheet::setDigest(const MentorStatusDigest &digest)
{
    if (m_built && m_digest == digest)
        return;
    m_digest = digest;
    rebuild();
}

void MentorStatusSheet::rebuild()
{
    m_built = true;
    auto *column = static_cast<QVBoxLayout *>(layout());
    // Taking an item out of a layout does not delete its widget, so both are deleted here. This is
    // immediate, so pointers to the card's labels do not outlive a rebuild.
    while (QLayoutItem *item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // A fresh container each time keeps nested layouts simple to discard.
    auto *body = new QWidget;
    auto *stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(body);

    auto *header = new QHBoxLayout;
    header->setSpacing(7);
    header->addWidget(new Dot(MentorStatusText::modeDotColor(m_digest.mode), 7), 0, Qt::AlignVCenter);
    header->addWidget(styledLabel(QStringLiteral("Scrivet"),
                                  {TextStyles::facultyGlyphic, 15, QFont::Normal, FontDesign::serif}, Palette::ink()),
                      0, Qt::AlignVCenter);
    TextStyle modeStyle = TextStyles::sans(10, QFont::DemiBold);
    modeStyle.tracking = 0.8;
    QLabel *mode = styledLabel(MentorStatusText::headerLine(m_digest), modeStyle, Palette::inkSecondary());
    mode->setObjectName(QStringLiteral("mentorStatusHeader"));
    header->addWidget(mode, 0, Qt::AlignVCenter);
    header->addStretch(1);
    stack->addLayout(header);

    // A fresh room gets the header and one line; the early return needs its own adjustSize.
    if (MentorStatusText::isFreshRoom(m_digest)) {
        QLabel *fresh = styledLabel(MentorStatusText::freshRoomLine, bodyStyle(), Palette::inkMuted(), true);
        fresh->setObjectName(QStringLiteral("freshRoom"));
        stack->addWidget(fresh);
        adjustSize();
        return;
    }
    stack->addWidget(new Divider);
    if (!m_digest.heldFacts.isEmpty()) {
        auto *facts = new QVBoxLayout;
        facts->setSpacing(5);
        facts->addWidget(sectionLabel(QStringLiteral("Holding on to")));
        for (const QString &fact : m_digest.heldFacts)
            facts->addWidget(styledLabel(QStringLiteral("•  ") + fact, bodyStyle(), Palette::ink(), true));
        // A count of 3 adds one line below the listed facts, a count of 0 none.
        if (m_digest.additionalFactCount > 0) {
            QLabel *more = styledLabel(MentorStatusText::moreFactsLine(m_digest.additionalFactCount),
                                       TextStyles::sans(10, QFont::DemiBold), Palette::inkMuted());
            more->setObjectName(QStringLiteral("moreFacts"));
            facts->addWidget(more);
        }
        stack->addLayout(facts);
    }
    if (m_digest.currentFocus)
        stack->addWidget(styledLabel(QStringLiteral("Focused on ") + *m_digest.currentFocus, bodyStyle(),
                                     Palette::inkSecondary(), true));
    if (m_digest.lastMentorTurn) {
        auto *last = new QVBoxLayout;
        last->setSpacing(3);
        last->addWidget(sectionLabel(QStringLiteral("Last")));
        // Made before the label because the text is measured in it: 264 - 32 = 232 is the card's
        // width less both margins of 16. The label starts out upright from bodyStyle and gets this
        // font afterwards, so that it wraps as measured.
        QFont italic = bodyStyle().font();
        italic.setItalic(true);
        // At most three lines, cut and closed with "…”" when longer.
        QLabel *turn = styledLabel(MentorStatusText::lastTurnShown(*m_digest.lastMentorTurn, italic, 264 - 32),
                                   bodyStyle(), Palette::inkSecondary(), true);
        turn->setFont(italic);
        turn->setObjectName(QStringLiteral("lastMentorTurn"));
        last->addWidget(turn);
        stack->addLayout(last);
    }
    // The width is fixed, so this fits the height to the sections built.
    adjustSize();
}

void MentorStatusSheet::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Palette::surface());
}

} // namespace scrivet
