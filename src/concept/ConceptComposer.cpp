/*
 * Configures a MessageField for the writer's answer, passing its style and limits to the base; the
 * 72 minimum height is repeated in the header's minimumSizeHint, so the two must change together.
 */
#include "concept/ConceptComposer.h"

#include "design/core/TextStyles.h"

namespace scrivet {

ConceptComposer::ConceptComposer(QWidget *parent)
    : MessageField({.style = TextStyles::sans(15, QFont::Normal, FontDesign::serif),
                    .inset = {16, 14, 16, 14},
                    .minimumLines = 1,
                    .minimumHeight = 72,
                    .maximumHeight = 200,
                    .placeholder = QStringLiteral("Continue the conversation\u2026"),
                    .placeholderTop = 2},
                   parent)
{
    setObjectName(QStringLiteral("conceptComposer"));
    setAccessibleName(QStringLiteral("Your answer"));
}

} // namespace scrivet
