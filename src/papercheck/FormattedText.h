#pragma once

#include <QWidget>

class QTextDocument;

namespace scrivet {

// A text wrapped to the width it is given, as tall as its lines. With
// `inlineEmphasis` its emphasis, strong emphasis and code spans show as
// styling; nothing else is interpreted: links, images and HTML stay literal.
// With `none` it is shown verbatim.
class FormattedText final : public QWidget {
    Q_OBJECT

public:
    enum class Markup { inlineEmphasis, none };

    FormattedText(const QString &text, const QFont &font, const QColor &color, Markup markup,
                  QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // The text as shown, markers removed.
    QString displayedText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_text;
    QTextDocument *m_document;
};

} // namespace scrivet
