#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace scrivet {

class LinkButton;
class Project;
class Tag;
class TagEditing;

// The content of the tag popover for one project: every library tag with a
// mark showing whether the project carries it (a click toggles it), and a
// field that creates a tag and assigns it at once. Changes go through the
// store's tag operations; the list is rebuilt after each one.
class TagEditorPopover final : public QWidget {
    Q_OBJECT

public:
    TagEditorPopover(Project *project, TagEditing &workspace, QWidget *parent = nullptr);

    // Rebuilds the list from the store (after a change made elsewhere).
    void reload();

    bool isAssigned(const Tag &tag) const;
    void toggle(Tag *tag);
    void createFromField();

    QLineEdit *newTagField() const { return m_field; }

private:
    Project *m_project;
    TagEditing &m_workspace;
    QScrollArea *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_rows;
    QLabel *m_empty;
    QLineEdit *m_field;
    QWidget *m_add;
};

} // namespace scrivet
