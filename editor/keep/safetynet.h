#pragma once

#include "editor/keep/keeprules.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <future>
#include <memory>

class QLockFile;

namespace orv::editor::keep {

// The editor's safety net. Before a changed document is discarded, it keeps a copy in the
// folder of discarded texts; while a changed document is open, it keeps it in an unsaved copy,
// written again shortly after edits, so that a crash loses at most the last moments. Copies
// hold the bytes that a Save would write. Nothing of this shows: a copy that cannot be written
// is reported on standard error, and the command goes on.
//
// The unsaved copy is "unsaved.txt" in the editor's state folder; a second editor running at
// the same time uses "unsaved 2.txt", and so on (each held by a lock file). A copy that an
// editor left behind (a crash, a kill) is moved among the discarded texts when its place is
// taken again.
class SafetyNet : public QObject {
    Q_OBJECT
public:
    // `text` gives the document as a Save would write it, `fileName` the file name box's text.
    SafetyNet(std::function<QString()> text, std::function<QString()> fileName,
              QObject* parent = nullptr);
    ~SafetyNet() override;

    // The state folder (tests; default stateFolder()) and the clock that names the copies.
    void setFolder(const QString& folder);
    void setClock(std::function<QDateTime()> now);

    QString discardedFolder() const;
    // The unsaved copy's path: empty until this editor has taken its place.
    QString unsavedPath() const;
    bool unsavedWritePending() const { return m_timer.isActive(); }
    // Whether the document has been edited since it was last clean: only then can it differ.
    bool hasEdits() const { return m_baseline.hasEdits(); }

    // The document is now `text`, which needs no copy: just opened or saved, or put in by the
    // program. The unsaved copy goes.
    void setClean(const QString& text);
    // The same after a Save of `text`, which the net then knows by its digest only.
    void setSaved(QStringView text);
    // The document was edited: the unsaved copy is written within unsavedDelayMs().
    void noteEdit();
    // The document `text` is about to be discarded: a copy is kept when it differs from the
    // clean text, and the unsaved copy goes (the kept copy now holds it). Afterwards `text`
    // counts as clean, so that a second call keeps nothing.
    void keepDiscarded(const QString& text);
    // The same with the current document.
    void keepDiscarded();

    // Writes the unsaved copy now, or removes it when the document needs none. The text is
    // taken and compared here; its writing goes on beside the event loop, so that a large
    // text does not stop the window.
    void writeUnsaved();
    // Waits until an unsaved copy that is being written is on the disk.
    void waitForWrites();

private:
    bool makeFolders();
    // Takes a place for the unsaved copy; moves a copy left there by an ended editor aside.
    bool claimUnsavedPlace();
    void releaseUnsavedPlace(bool removeCopy);
    // Writes `text` as a new copy among the discarded texts, then prunes them.
    bool writeDiscardedCopy(const QString& text, const QString& nameSource);
    // Moves the file at `path` among the discarded texts under a new name.
    bool moveAmongDiscarded(const QString& path, const QDateTime& time, const QString& nameSource);
    void prune();
    void removeUnsaved();
    static void warn(const QString& message);

    std::function<QString()> m_text;
    std::function<QString()> m_fileName;
    std::function<QDateTime()> m_now;
    QString m_folder;
    Baseline m_baseline;
    QTimer m_timer;
    std::future<void> m_writing;
    std::atomic<qint64> m_lastWriteMs = 0;
    std::unique_ptr<QLockFile> m_lock;
    QString m_unsavedPath;
};

} // namespace orv::editor::keep
