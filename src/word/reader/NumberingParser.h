#pragma once

#include "word/reader/Numbering.h"
#include "word/reader/WordXmlParser.h"

#include <QStringList>

namespace scrivet {

// Reads "word/numbering.xml": the abstract numbering of each instance and
// the format of each abstract level. Overrides, start values and restarts
// are not read.
class NumberingParser final : public WordXmlHandler {
public:
    // The numbering of a part, or nothing when it does not parse.
    static std::optional<Numbering> parse(const QByteArray &bytes);

    void startElement(QStringView qualifiedName, const QXmlStreamAttributes &attributes) override;
    void endElement(QStringView qualifiedName) override;
    void characters(QStringView) override { }

private:
    QStringView parent() const
    {
        return m_stack.size() >= 2 ? QStringView(m_stack[m_stack.size() - 2]) : QStringView();
    }

    Numbering m_numbering;
    QStringList m_stack;
    std::optional<QString> m_abstractID;
    std::optional<int> m_level;
    std::optional<QString> m_numID;
};

} // namespace scrivet
