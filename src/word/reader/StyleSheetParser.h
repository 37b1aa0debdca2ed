#pragma once

#include "word/reader/DocxStyleSheet.h"
#include "word/reader/WordXmlParser.h"

#include <QStringList>

namespace scrivet {

// Reads "word/styles.xml": each style's name, type, "based on" link, bold
// and italic run properties, and the numbering of its paragraph properties.
// Everything else in the part is ignored.
class StyleSheetParser final : public WordXmlHandler {
public:
    // The styles of a part, or nothing when it does not parse.
    static std::optional<QHash<QString, DocxStyleSheet::Style>> parse(const QByteArray &bytes);

    void startElement(QStringView qualifiedName, const QXmlStreamAttributes &attributes) override;
    void endElement(QStringView qualifiedName) override;
    void characters(QStringView) override { }

private:
    bool under(std::initializer_list<QStringView> ancestors) const;

    QHash<QString, DocxStyleSheet::Style> m_styles;
    QStringList m_stack;
    std::optional<QString> m_currentID;
    DocxStyleSheet::Style m_current;
};

} // namespace scrivet
