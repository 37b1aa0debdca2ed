#pragma once

#include "model/voice/VoiceAxis.h"
#include "model/voice/VoiceEvidenceItem.h"

#include <QWidget>
#include <functional>
#include <vector>

class QVBoxLayout;

namespace scrivet {

class VoiceAxisGuideHeader;

// Opens and shuts the explanation of one voice axis: a header ("About plain
// to ornate") over a panel with what the axis is and does, its two ends,
// good practice, the writer's own two furthest lines and how the axis is
// measured. Whether it is open belongs to the owner: the view reads it
// through `isExpanded` and asks for the change through `setExpanded`.
class VoiceAxisGuideView final : public QWidget {
    Q_OBJECT

public:
    struct Binding {
        std::function<bool()> get;
        std::function<void(bool)> set;
    };

    VoiceAxisGuideView(VoiceAxis axis, std::vector<VoiceEvidenceItem> readings, Binding isExpanded,
                       QWidget *parent = nullptr);

    bool isExpanded() const;
    // Reads the binding again and shows or hides the panel to match.
    void refresh();

    // "About plain to ornate".
    static QString headerText(VoiceAxis axis);
    // "A line from the passage that read most plain · Draft · Narrative · 63".
    static QString readingCaption(const VoiceEvidenceItem &reading, const QString &pole);

private:
    void toggle();
    QWidget *buildPanel() const;

    VoiceAxis m_axis;
    std::vector<VoiceEvidenceItem> m_readings;
    Binding m_binding;
    VoiceAxisGuideHeader *m_header;
    QWidget *m_panel = nullptr;
    QVBoxLayout *m_layout;
};

} // namespace scrivet
