/*
 * Opens, saves and empties the editor's document through a DocumentHost, which holds all the
 * state; nothing is kept here between calls. Open and Save build the path from the host's folder
 * and file name, show a progress caption while they work, then set the final caption or put the
 * old one back.
 */
#include "editor/document/document.h"

#include "common/textfile/textfile.h"
#include "editor/document/linebuffer.h"

namespace orv::editor::document {

QString captionFor(const QString& fileName) {
    return kAppTitle + QStringLiteral(" - ") + fileName;
}

static bool endsWithSeparator(const QString& folder) {
    if (folder.endsWith(QLatin1Char('/')))
        return true;
#ifdef Q_OS_WIN
    if (folder.endsWith(QLatin1Char('\\')))
        return true;
#endif
    return false;
}

QString documentPath(const QString& folder, const QString& fileName) {
    // "/" and "a.txt" give "/a.txt"; "/home/u" and "a.txt" give "/home/u/a.txt". An empty folder
    // also gets the separator, so the path then starts at the root.
    if (endsWithSeparator(folder))
        return folder + fileName;
    return folder + QLatin1Char('/') + fileName;
}

orv::core::Status openDocument(DocumentHost& host, OpenForm form,
                               const std::function<orv::core::Status()>& beforeReplacing) {
    if (form == OpenForm::Menu)
        host.setDocumentAside();
    const QString path = documentPath(host.folder(), host.fileName());
    const QString previousCaption = host.caption();
    host.setCaption(kReadingCaption);

    auto kept = std::make_shared<orv::textfile::KeptBytes>();
    LineScan lines;
    orv::core::Result<QString> text = orv::textfile::ReadTextFile(path, kept.get(), &lines);
    // A refusal here is stored as the read's own failure, so both causes are undone by the one
    // branch below.
    if (text && beforeReplacing) {
        if (orv::core::Status ready = beforeReplacing(); !ready)
            text = ready.failure();
    }
    if (!text) {
        if (form == OpenForm::Menu)
            host.restoreDocument();
        host.setCaption(previousCaption);
        return text.failure();
    }
    // Null stands for a text without kept codes. `lines` is local, so the host must take what it
    // needs during this call.
    host.loadDocument(text.value(), kept->codes.empty() ? nullptr : std::move(kept), &lines);
    host.setCaption(captionFor(host.fileName()));
    return orv::core::success();
}

orv::core::Status saveDocument(DocumentHost& host) {
    const QString path = documentPath(host.folder(), host.fileName());
    // A drive that went away leaves its bare mount point, on another disk.
    if (const QString problem = host.folderProblem(); !problem.isEmpty())
        return orv::core::Failure{QStringLiteral("ファイルに書き込めませんでした。"), path,
                                  problem};
    // Taken after the folder check, whose early return therefore has no caption to restore.
    const QString previousCaption = host.caption();
    host.setCaption(kWritingCaption);

    const orv::core::Status written = host.writeDocument(path);
    if (!written) {
        host.setCaption(previousCaption);
        return written;
    }
    host.setCaption(captionFor(host.fileName()));
    return orv::core::success();
}

void newDocument(DocumentHost& host) {
    host.replaceDocument(QString());
}

void clearAll(DocumentHost& host) {
    host.replaceDocument(QString());
    host.setFileName(QString());
    host.setCaption(kStartCaption);
}

} // namespace orv::editor::document
