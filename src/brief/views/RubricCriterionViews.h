#pragma once
#include "brief/engine/RubricStanding.h"
#include <QWidget>
#include <functional>

class QLabel;

namespace scrivet {

// A criterion's descriptors: "TOP LEVEL · <best level>" and "EXPECTED
// LEVEL" with their texts, selectable.
class RubricDescriptorsOnly final : public QWidget {
    Q_OBJECT
public:
    RubricDescriptorsOnly(const BriefChecklist::RubricCriterion &criterion, const QStringList &levels,
                          QWidget *parent = nullptr);
};

// One criterion in full: its caption, weight and name (with `showsName`),
// the estimated level with the evidence and the next step, where it shows
// in the paper (with `onSelectParagraph`), and its descriptors. Used in the
// rubric strip's popover and the composition's rubric panel.
class RubricCriterionDetail final : public QWidget {
    Q_OBJECT
public:
    RubricCriterionDetail(const RubricStanding::Entry &entry, const RubricStanding &standing, bool showsName,
                          std::function<void(int)> onSelectParagraph = {}, QWidget *parent = nullptr);
};

// One criterion as a compact row for the margin: short name, weight and
// level chip, its name, evidence and next level, paragraph chips and a
// "Descriptors" toggle.
class RubricCriterionRow final : public QWidget {
    Q_OBJECT
public:
    RubricCriterionRow(const RubricStanding::Entry &entry, const RubricStanding &standing,
                       std::function<void(int)> onSelectParagraph = {}, QWidget *parent = nullptr);
    bool showsDescriptors() const { return m_showing; }
    void toggleDescriptors();

private:
    QWidget *m_descriptors = nullptr;
    bool m_showing = false;
    class LinkButton *m_toggle = nullptr;
};

} // namespace scrivet
