#include "document/document.h"

#include "textfile/textfile.h"

namespace kardo {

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
    if (endsWithSeparator(folder))
        return folder + fileName;
    return folder + QLatin1Char('/') + fileName;
}

orv::Status openDocument(DocumentHost& host, OpenForm form) {
    if (form == OpenForm::Menu)
        host.setDocumentAside();
    const QString path = documentPath(host.folder(), host.fileName());
    const QString previousCaption = host.caption();
    host.setCaption(kReadingCaption);

    orv::Result<QString> text = orv::ReadTextFile(path);
    if (!text) {
        if (form == OpenForm::Menu)
            host.restoreDocument();
        host.setCaption(previousCaption);
        return text.failure();
    }
    host.loadDocument(text.value());
    host.setCaption(captionFor(host.fileName()));
    return orv::success();
}

orv::Status saveDocument(DocumentHost& host) {
    const QString path = documentPath(host.folder(), host.fileName());
    // A drive that went away leaves its bare mount point, on another disk.
    if (const QString problem = host.folderProblem(); !problem.isEmpty())
        return orv::Failure{QStringLiteral("ファイルに書き込めませんでした。"), path, problem};
    const QString previousCaption = host.caption();
    host.setCaption(kWritingCaption);

    const orv::Status written = orv::WriteTextFile(path, host.document());
    if (!written) {
        host.setCaption(previousCaption);
        return written;
    }
    host.setCaption(captionFor(host.fileName()));
    return orv::success();
}

void newDocument(DocumentHost& host) {
    host.replaceDocument(QString());
}

void clearAll(DocumentHost& host) {
    host.replaceDocument(QString());
    host.setFileName(QString());
    host.setCaption(kStartCaption);
}

} // namespace kardo
