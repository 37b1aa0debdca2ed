#include "composition/editor/EditorNoteMarks.h"

#include <QtTest>

using namespace scrivet;

class NoteAnchorMapTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() { QVERIFY(NoteAnchorMap::locations({}, QString()).empty()); }
};

QTEST_GUILESS_MAIN(NoteAnchorMapTest)
#include "tst_note_anchor_map.moc"
