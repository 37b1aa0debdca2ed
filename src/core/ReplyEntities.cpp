#include "core/ReplyEntities.h"

#include <array>

namespace scrivet::text {

QString decodedEntities(QStringView text)
{
    static constexpr std::array<std::pair<QStringView, QChar>, 6> entities{{
        {u"&lt;", u'<'},
        {u"&gt;", u'>'},
        {u"&quot;", u'"'},
        {u"&apos;", u'\''},
        {u"&#39;", u'\''},
        {u"&amp;", u'&'},
    }};
    // Every entity ends with ";", so one can only be completed by the
    // character just added; a decoded "&" may begin the next one.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        out.append(c);
        if (c != u';')
            continue;
        for (const auto &[entity, character] : entities) {
            if (QStringView(out).endsWith(entity)) {
                out.chop(entity.size());
                out.append(character);
                break;
            }
        }
    }
    return out;
}

} // namespace scrivet::text
