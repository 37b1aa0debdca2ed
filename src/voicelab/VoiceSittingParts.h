#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QTextEdit>
#include <QWidget>

class QLayout;
class QVBoxLayout;

namespace scrivet {

// Small pieces the sitting's steps share.

// A button whose checked state marks it as the selected element for
// assistive technology; a press never changes it, the owner sets it.
class VoiceSittingSelectable : public QAbstractButton {
    Q_OBJECT

public:
    explicit VoiceSittingSelectable(QWidget *parent = nullptr);

    void setSelected(bool selected) { setChecked(selected); }
    bool isSelected() const { return isChecked(); }

protected:
    void nextCheckState() override { }
};

// A card button drawn as the sitting draws a choice: the fill (white at
// 70 % when selected, else the card colour), a 2 pt accent outline when
// selected, else a 1 pt rule, and the whole at 60 % when dimmed. The focus
// ring runs along the edge, or inside the outline of a selected card. Its
// content is the layout given to it.
class VoiceSittingCard : public VoiceSittingSelectable {
    Q_OBJECT

public:
    explicit VoiceSittingCard(QWidget *parent = nullptr);

    void setDimmed(bool dimmed);
    bool isDimmed() const { return m_dimmed; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_dimmed = false;
};

// A multi-line plain-text editor set with extra space between its lines, on
// no background of its own.
class VoiceSittingEditor : public QTextEdit {
    Q_OBJECT

public:
    VoiceSittingEditor(double size, double lineSpacing, QWidget *parent = nullptr);

    // Sets the text when it differs, keeping the line spacing.
    void setText(const QString &text);
    // Lines exactly `pitch` apart, each line's text at the bottom of its
    // pitch (its descenders reach the next multiple), for ruled paper.
    void setRuledPitch(double pitch);

private:
    void applyLineSpacing();

    double m_lineSpacing;
    double m_pitch = 0;
};

// The standard divider: a 1 pt line of the rule colour, with the given
// padding above and below it.
class VoiceSittingDivider final : public QWidget {
public:
    explicit VoiceSittingDivider(int padding = 0);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_padding;
};

// The margin's content, built anew only when what it shows changes.
class VoiceSittingMargin final {
public:
    explicit VoiceSittingMargin(QVBoxLayout *margin) : m_margin(margin) { }

    // Whether content for `key` must be built (it differs from what is shown).
    bool needs(const QString &key) const { return !m_shown || key != m_key; }
    // A fresh stack, 14 apart, for the content; shown by show().
    QVBoxLayout *begin(const QString &key);
    void show();

private:
    QVBoxLayout *m_margin;
    QWidget *m_content = nullptr;
    QString m_key;
    bool m_shown = false;
};

// Keeps the keyboard inside a step while its controls are shown and hidden:
// when focus was inside on creation and has left it by destruction (a
// focused button was hidden), it goes to the fallback.
class VoiceSittingFocusKeeper final {
public:
    explicit VoiceSittingFocusKeeper(QWidget *step);
    ~VoiceSittingFocusKeeper();
    void setFallback(QWidget *fallback) { m_fallback = fallback; }
    bool hadFocus() const { return m_hadFocus; }

private:
    QWidget *m_step;
    QWidget *m_fallback = nullptr;
    bool m_hadFocus;
};

// Takes the page's scroll areas out of the Tab order, so the keyboard goes
// from control to control; keys the controls leave still scroll the page.
void skipVoiceSittingScrollers(QWidget *page);

} // namespace scrivet
