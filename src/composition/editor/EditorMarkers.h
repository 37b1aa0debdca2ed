#pragma once

#include "composition/editor/EditorNoteMarks.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace scrivet {

class Popover;

// The small views the editor places over its text, as children of its
// viewport: they scroll with the text.

// Above a paragraph the writer seems stuck on: "Stuck on this one?
// talk it through · see related material" on a paper capsule.
class RescueGutterMarker final : public QWidget {
    Q_OBJECT

public:
    // The capsule's padding above and below its text: 7 points, down to 2
    // where the room above the paragraph is a short blank line.
    static constexpr double fullPadding = 7, smallestPadding = 2;
    // Room below the capsule for its shadow.
    static constexpr int shadowRoom = 3;

    explicit RescueGutterMarker(QWidget *parent = nullptr);
    // Pads the capsule so that it takes at most `height`, within the bounds
    // above.
    void fitHeight(double height);
    QSize sizeHint() const override;

signals:
    void talkRequested();
    void materialRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    double m_padding = fullPadding;
};

// A 7-point amber dot with a paper ring in the margin of a paragraph pinned
// in Critique; tool tip "Pinned in Critique".
class FlaggedParagraphMarker final : public QWidget {
    Q_OBJECT

public:
    explicit FlaggedParagraphMarker(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {7, 7}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A 4-point amber dot at the upper right of a cited note label; clicks pass
// through to the text.
class NoteCitationDot final : public QWidget {
    Q_OBJECT

public:
    explicit NoteCitationDot(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {4, 4}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// An amber ring in the margin of a note's definition; a click opens a
// popover with the note's findings.
class NoteFindingMarker final : public QWidget {
    Q_OBJECT

public:
    explicit NoteFindingMarker(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {7, 7}; }

    int note() const { return m_note; }
    const QList<EditorNoteFinding> &findings() const { return m_findings; }
    void setContent(int note, const QList<EditorNoteFinding> &findings);
    bool isShowingDetail() const;
    // Opens the popover (a click does the same).
    void showDetail();
    // The popover's content, built afresh for every opening.
    QWidget *makeDetail() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_note = 0;
    QList<EditorNoteFinding> m_findings;
    QPointer<Popover> m_popover;
};

} // namespace scrivet
