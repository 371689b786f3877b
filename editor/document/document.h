#pragma once

#include "common/core/result.h"
#include "common/textfile/textfile.h"

#include <QString>

#include <functional>
#include <memory>

// The editor's document files: the document path, Open, Save and the window caption, as
// operations on the four values that the editor window holds.
namespace orv::editor::document {

inline const QString kAppTitle = QStringLiteral("カルドリン");
inline const QString kStartCaption = QStringLiteral("カルドリン - 文書1.txt");
inline const QString kReadingCaption = QStringLiteral("読み込み中");
inline const QString kWritingCaption = QStringLiteral("書き込み中");

// The caption after an Open or a Save: the title followed by the file name box's whole text.
QString captionFor(const QString& fileName);

// The four values that the operations read and change: the document (the document box's
// exact text, line ends as CR LF), the file name box, the directory list's folder and the
// window caption.
class LineScan;

class DocumentHost {
public:
    virtual ~DocumentHost() = default;

    virtual QString document() const = 0;
    // Replaces the whole document at once, as Open does. `kept` are the bytes that ReadTextFile
    // kept for the text, with which the lines left unedited are written back; `lines` found
    // the text's lines while it was read (LineBuffer::setText takes them from it).
    virtual void loadDocument(const QString& text, std::shared_ptr<const textfile::KeptBytes> kept,
                              LineScan* lines) = 0;
    // Writes the document to `path` as WriteTextFile writes its text. A host that keeps an
    // opened text's bytes writes its unedited lines as the bytes they were read from.
    virtual core::Status writeDocument(const QString& path) {
        return textfile::WriteTextFile(path, document());
    }
    // Replaces the whole document as an edit that the document box can undo.
    virtual void replaceDocument(const QString& text) = 0;
    // Empties the document but keeps the previous one aside, as it was (caret, undo history),
    // until restoreDocument() brings it back or the next loadDocument() lets it go.
    virtual void setDocumentAside() = 0;
    virtual void restoreDocument() = 0;

    virtual QString fileName() const = 0;
    virtual void setFileName(const QString& name) = 0;

    // Qt's "/" form; ends with a separator only at a root.
    virtual QString folder() const = 0;
    // Why nothing may be written into the folder now (it is gone, or its drive went away since
    // it was opened), or the empty text.
    virtual QString folderProblem() const { return QString(); }

    virtual QString caption() const = 0;
    virtual void setCaption(const QString& caption) = 0;
};

// The folder, joined by one separator unless it already ends with one, then the file name as
// it is: not trimmed, not checked, a folder part kept.
QString documentPath(const QString& folder, const QString& fileName);

enum class OpenForm {
    Button, // the previous document stays until the file has been read
    Menu,   // the document is emptied first
};

// Reads the file at the document path into the document and names it in the caption. On
// failure the document and the caption are what they were before, and the failure comes back.
// `beforeReplacing`, when given, runs once the file has been read, before the document is
// replaced; its failure stops the Open in the same way.
orv::core::Status openDocument(DocumentHost& host, OpenForm form,
                               const std::function<orv::core::Status()>& beforeReplacing = {});

// Writes the document to the document path and names it in the caption. On failure the
// caption is what it was before (the file is left whole by the writing) and the failure comes
// back. A folder with a problem is not written into at all.
orv::core::Status saveDocument(DocumentHost& host);

// New: the empty document, as an undoable edit; file name and caption unchanged.
void newDocument(DocumentHost& host);

// Clear all: the empty document (undoable), the empty file name, the start caption.
void clearAll(DocumentHost& host);

} // namespace orv::editor::document
