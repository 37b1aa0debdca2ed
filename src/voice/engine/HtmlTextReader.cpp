#include "voice/engine/HtmlTextReader.h"

#include "core/Text.h"

#include <QTextDocument>

namespace scrivet {

namespace {

// A sample's markup may name any local file as a style sheet or an image;
// none of them is read.
class DetachedDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

} // namespace

QString HtmlTextReader::read(const QString &html)
{
    DetachedDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

bool HtmlTextReader::looksLikeHtml(QStringView text)
{
    const QString opening = text::trimmed(text.left(1024)).left(14).toLower();
    return opening.startsWith(u"<!doctype html") || opening.startsWith(u"<html");
}

} // namespace scrivet
