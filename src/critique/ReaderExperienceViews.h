#pragma once

#include "critique/core/CritiqueViewModel.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace scrivet {

class CritiqueResult;
class LongText;
class SelectableText;

// The closing letter: "THE LETTER", headings and paragraphs, the inline
// emphasis as character formats; links and other markup stay as written. A
// letter of `LongText::measureAsideFrom` characters or more is cut into
// paragraphs off the main thread and laid out by the page where it is seen.
// Either is selectable.
class ClosingLetter final : public QWidget {
    Q_OBJECT

public:
    explicit ClosingLetter(const QString &markdown, QWidget *parent = nullptr);
    // Whether it shows `markdown`, spaces around it aside: a letter built
    // while the reading streamed is the stored one's.
    bool shows(const QString &markdown) const;
    // The letter's text: one of the two, by its length.
    SelectableText *text() const { return m_text; }
    LongText *pagedText() const { return m_paged; }
    int blockCount() const { return m_blocks; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *shownText() const;

    QString m_markdown;
    SelectableText *m_text = nullptr;
    LongText *m_paged = nullptr;
    int m_blocks = 0;
};

// The paragraph link of the attention-drop row: "¶" and the number shown
// from 1; pressing it hands on the stored number.
class ParagraphLink final : public QWidget {
    Q_OBJECT

public:
    ParagraphLink(qint64 paragraph, bool streaming, std::function<void(int)> onSelect, QWidget *parent = nullptr);
    QAbstractButton *button() const { return m_button; }

private:
    QAbstractButton *m_button;
};

// How the reader goes through the draft while the reading streams.
class StreamingReaderExperience final : public QWidget {
    Q_OBJECT

public:
    StreamingReaderExperience(std::function<void(int)> onSelectParagraph, QWidget *parent = nullptr);
    void setState(const CritiqueAggregate &aggregate, const QSet<QString> &completed,
                  const std::optional<CritiqueViewModel::LiveSection> &live);
    QLabel *openingText() const { return m_opening; }
    QLabel *responseText() const { return m_response; }
    QWidget *attentionBlock() const { return m_attention; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void(int)> m_onSelect;
    QWidget *m_openingBlock;
    QLabel *m_opening;
    QWidget *m_attention;
    QVBoxLayout *m_attentionLayout;
    QWidget *m_attentionContent = nullptr;
    std::optional<std::pair<std::optional<qint64>, std::optional<QString>>> m_attentionShown;
    QWidget *m_responseBlock;
    QLabel *m_response;
};

// The reader's experience of a finished reading: the headline, the card,
// and the letter when there is one, built by the caller and placed here.
class ReaderExperienceSection final : public QWidget {
    Q_OBJECT

public:
    ReaderExperienceSection(const CritiqueResult &result, ClosingLetter *letter,
                            std::function<void(int)> onSelectParagraph, QWidget *parent = nullptr);
};

} // namespace scrivet
