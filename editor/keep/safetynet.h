#pragma once

#include "common/core/result.h"
#include "editor/keep/keeprules.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>

class QLockFile;

namespace orv::editor::keep {

// The editor's safety net. Before a changed document is discarded, it keeps a copy in the
// folder of discarded texts; while a changed document is open, it keeps it in an unsaved copy,
// written again shortly after edits, so that a crash loses at most the last moments. Copies
// hold the bytes that a Save would write. Nothing of this shows while it works. A copy of a text
// that a command would discard and that cannot be written stops the command
// (keepBeforeDiscarding); where nobody can be asked (the end of the session), and for the
// unsaved copy, it is reported on standard error.
//
// The unsaved copy is "unsaved.txt" in the editor's state folder; a second editor running at
// the same time uses "unsaved 2.txt", and so on (each held by a lock file). A copy that an
// editor left behind (a crash, a kill) is moved among the discarded texts when its place is
// taken again.
class SafetyNet : public QObject {
    Q_OBJECT
public:
    // The user's commands that discard the document. A command whose copy could not be kept
    // goes ahead when it is given again for the same text.
    enum class Discard {
        End, // F4, the close box
        New, // Delete, the New button
        ClearAll,
        Open,
        Replace, // the usage and support texts
    };

    // `text` gives the document as a Save would write it, `fileName` the file name box's text.
    SafetyNet(std::function<QString()> text, std::function<QString()> fileName,
              QObject* parent = nullptr);
    ~SafetyNet() override;

    // Where the unsaved copy takes the document from, when set: a snapshot of it that costs the
    // window next to nothing to take and is compared with the clean text and written on
    // another thread. Without it, the text function above gives it on the window's thread.
    // With snapshots, a discarded text is kept from one as well: compared and written on
    // another thread, while `wait` (set by setWaiting) holds the command until it has been.
    using Snapshot = std::shared_ptr<const textfile::TextPieces>;
    void setSnapshots(std::function<Snapshot()> snapshot);
    // How a command waits for work done on another thread before it goes on: the window keeps
    // answering meanwhile. By default the work is done here and now.
    using Wait = std::function<orv::core::Status(const std::function<orv::core::Status()>& work)>;
    void setWaiting(Wait wait);

    // The state folder (tests; default stateFolder()) and the clock that names the copies.
    void setFolder(const QString& folder);
    void setClock(std::function<QDateTime()> now);

    // Where discarded texts go: discarded/ in the state folder, or the folder that took its
    // place (once the net has written a copy).
    QString discardedFolder() const;
    // The unsaved copy's path: empty until this editor has taken its place.
    QString unsavedPath() const;
    bool unsavedWritePending() const { return m_timer.isActive(); }
    // Whether the document has been edited since it was last clean: only then can it differ.
    bool hasEdits() const { return m_baseline.hasEdits(); }

    // The document is now `text`, which needs no copy: just opened or saved, or put in by the
    // program. The unsaved copy goes.
    void setClean(const QString& text);
    // The same after a Save of `text`, which the net then knows by its digest only. A text
    // that the Save wrote with '?' for characters that the code page lacks is first kept among
    // the discarded texts with its exact text; until it is, it counts as changed.
    void setSaved(QStringView text);
    // The same, with the digest of the saved text taken where it was written.
    void setSaved(const TextDigest& digest);
    // The same for a snapshot of a saved text that the Save wrote with '?', kept among the
    // discarded texts as the waiting function runs work.
    void setSaved(const Snapshot& text, const TextDigest& digest);
    // The document was edited: the unsaved copy is written within unsavedDelayMs().
    void noteEdit();
    // The document `text` is about to be discarded: a copy is kept when it differs from the
    // clean text, and the unsaved copy goes (the kept copy now holds it). Afterwards `text`
    // counts as clean, so that a second call keeps nothing.
    void keepDiscarded(const QString& text);
    // The same with the current document (from a snapshot when there are snapshots; written
    // here and now, as nobody can be kept waiting: the session ends).
    void keepDiscarded();

    // Before the user's `command` discards the document `text`: keeps a copy as keepDiscarded
    // does and gives success when the command may go on. When the copy cannot be written the
    // failure comes back (what: the document is left as it is; path and reason: the copy's) and
    // the document stays as it was, its unsaved copy too; the same command given again for the
    // same text tries once more and then goes on without a copy.
    orv::core::Status keepBeforeDiscarding(Discard command, const QString& text);
    // The same for a snapshot of the document: compared and written as the waiting function
    // runs work, so that the window only takes the snapshot.
    orv::core::Status keepBeforeDiscarding(Discard command, const Snapshot& text);
    // The same with the current document, from a snapshot when there are snapshots.
    orv::core::Status keepBeforeDiscarding(Discard command);

    // At start: moves the unsaved copies that editors which did not end normally (a crash, a
    // kill) left in the state folder among the discarded texts, with their exact texts, and
    // gives where each of those texts is now (still where it was when it could not be moved).
    // A missing state folder, or one that is not the user's alone, is left as it is.
    QStringList moveLeftCopies();

    // Writes the unsaved copy now, or removes it when the document needs none. The text is
    // taken here; with snapshots, its comparison and its writing go on beside the event loop,
    // so that a large text does not stop the window. While an earlier copy is still being
    // written, the next is put off a little instead of waited for.
    void writeUnsaved();
    // Waits until an unsaved copy that is being written is on the disk, or has been removed
    // (a removal asked for while it was being written is done once it is written).
    void waitForWrites();

signals:
    // The state folder was passed over (another user's, or open to others): the text says why
    // and where the copies go instead. Once a process.
    void noticed(const QString& text);

private:
    void writeUnsavedSnapshot();
    // Runs the writing of the unsaved copy beside the event loop, or here and now where no
    // thread can be had.
    void startWriting(std::function<void()> write);
    // Makes the state folder and the folder of discarded texts, or the owner-only folders
    // that take their places.
    orv::core::Status makeFolders();
    // Takes a place for the unsaved copy; moves a copy left there by an ended editor aside.
    bool claimUnsavedPlace();
    void releaseUnsavedPlace(bool removeCopy);
    // Writes `text` as a new copy among the discarded texts, then prunes them.
    orv::core::Status writeDiscardedCopy(const QString& text, const QString& nameSource);
    // What keeping a snapshot among the discarded texts came to.
    struct SnapshotKept {
        bool differs = false;
        orv::core::Status kept = orv::core::success();
        TextDigest digest; // of a text that differs and could not be kept
    };
    // Compares the snapshot with the clean text and keeps it when it differs, as the waiting
    // function runs work.
    // With `compare` false, it is kept whatever the clean text.
    SnapshotKept keepSnapshot(const Snapshot& text, bool compare = true);
    // The same as discarded() for a snapshot.
    void discardedSnapshot(const Snapshot& text, bool copyKept);
    // The text is discarded now: it needs no copy any more, nor does the unsaved copy.
    void discarded(const QString& text, bool copyKept);
    // Moves the file at `path` among the discarded texts under a new name.
    orv::core::Result<QString> moveAmongDiscarded(const QString& path, const QDateTime& time,
                                                  const QString& nameSource);
    void prune();
    // Prunes the folder of discarded texts; on any thread.
    static void pruneFolder(const QString& folder);
    // Removes the unsaved copy, after the copy that is being written if one is.
    void removeUnsaved();
    static void warn(const QString& message);

    std::function<QString()> m_text;
    std::function<Snapshot()> m_snapshot;
    Wait m_wait;
    std::function<QString()> m_fileName;
    std::function<QDateTime()> m_now;
    // The wait before the next try while an unsaved copy is still being written.
    static constexpr int kBusyRetryMs = 250;
    QString m_folder;
    QString m_stateInUse;     // m_folder, or the folder that took its place
    QString m_discardedInUse; // its discarded/, or the folder that took its place
    Baseline m_baseline;
    QTimer m_timer;
    // The writing of the unsaved copy, and the removals that follow it.
    std::shared_future<void> m_writing;
    std::atomic<qint64> m_lastWriteMs = 0;
    std::unique_ptr<QLockFile> m_lock;
    QString m_unsavedPath;
    // The command that was stopped because its copy could not be kept, and the text it would
    // have discarded (by its length and digest).
    struct Refusal {
        Discard command;
        qsizetype size;
        quint64 digest;
    };
    std::optional<Refusal> m_refusal;
};

} // namespace orv::editor::keep
