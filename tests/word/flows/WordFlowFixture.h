#pragma once

// A workspace over a real store file, a scripted file chooser, and a
// temporary folder of Word files written by Scrivet's own writer.

#include "ScriptedFileChooser.h"
#include "WorkspaceFixture.h"
#include "word/writer/DocxWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace scrivet::test {

class WordFlowFixture : public WorkspaceFixture {
public:
    WordFlowFixture() { workspace().setImportedOriginalsDirectory(importsFolder()); }

    ScriptedFileChooser &chooser() { return m_chooser; }
    QString filePath(const QString &name) const { return m_files.filePath(name); }
    QString importsFolder() const { return m_files.filePath(QStringLiteral("imports")); }

    // A .docx holding the draft text, written where the writer keeps files.
    QString writeDocx(const QString &name, const QString &markdown)
    {
        return writeBytes(name, DocxWriter::write(DocxWriter::blankPackage(), markdown).data);
    }

    QString writeBytes(const QString &name, const QByteArray &bytes)
    {
        const QString path = filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the test file %s", qPrintable(path));
        return path;
    }

    static QByteArray readBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_files;
    ScriptedFileChooser m_chooser;
};

} // namespace scrivet::test
