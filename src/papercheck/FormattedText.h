#pragma once

#include <QWidget>

class QTextDocument;

namespace scrivet {

// A message that may hold emphasis, strong emphasis and code spans, shown
// styled and wrapped to the width it is given. Nothing else in the text is
// interpreted: links, images and HTML stay literal.
class FormattedText final : public QWidget {
    Q_OBJECT

public:
    FormattedText(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr);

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
