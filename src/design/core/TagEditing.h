#pragma once

#include "model/project/TagColor.h"

#include <QList>
#include <QString>

namespace scrivet {

class Project;
class Tag;

// The store's tag operations that the tag editor calls. Each change takes
// effect in the store at once; save errors are the store's to report.
class TagEditing {
public:
    virtual ~TagEditing() = default;

    // Every tag of the library, in the order the editor lists them.
    virtual QList<Tag *> allTags() const = 0;
    // The tag of that name, ignoring letter case, else a new one; none for a
    // name that is blank after trimming.
    virtual Tag *createTag(const QString &name, TagColor color) = 0;
    virtual void assignTag(Tag *tag, Project *project) = 0;
    virtual void removeTag(Tag *tag, Project *project) = 0;
};

} // namespace scrivet
