/*
 * Keeps copies of an edited text on disk in two ways: an unsaved copy, written a while after an
 * edit, and a discarded copy, written when the text is about to be dropped. An edit marks the
 * baseline and starts a timer; the timer's write claims a place guarded by a lock file and hands
 * the writing to a thread held in m_writing. Saving or dropping the text sets a new baseline and
 * then removes the unsaved copy, or leaves it behind if no discarded copy could be written. Code
 * that touches the unsaved copy must first wait for, or queue behind, m_writing.
 */
#include "editor/keep/safetynet.h"

#include "common/codec/cp932.h"
#include "common/keep/keptcopy.h"
#include "common/keep/privatefolder.h"
#include "common/textfile/textfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>

#include <cstdio>
#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif
#include <system_error>
#include <utility>

namespace orv::editor::keep {

namespace {

const QString kDiscarded = QStringLiteral("discarded");
// The number of editors that can hold an unsaved copy in one folder at the same time.
constexpr int kUnsavedPlaces = 64;

// The unsaved copy is written beside the window, which it never keeps from a key: its thread
// runs after the window's whenever both want a core.
void lowerThisThreadsPriority() {
#ifdef Q_OS_LINUX
    // On Linux a nice value is each thread's own.
    setpriority(PRIO_PROCESS, id_t(gettid()), 10);
#endif
}

// Place 1 is "unsaved.txt" and place 3 is "unsaved 3.txt". Claiming a place and looking for left
// copies both go through these names, so a changed pattern would leave older copies unfound.
QString unsavedName(int place) {
    return place == 1 ? QStringLiteral("unsaved.txt") : QStringLiteral("unsaved %1.txt").arg(place);
}

} // namespace

SafetyNet::SafetyNet(std::function<QString()> text, std::function<QString()> fileName,
                     QObject* parent)
    : QObject(parent), m_text(std::move(text)), m_fileName(std::move(fileName)),
      m_now([] { return QDateTime::currentDateTime(); }) {
    setFolder(stateFolder());
    // One shot for each start: without a further edit no further copy is written.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SafetyNet::writeUnsaved);
}

SafetyNet::~SafetyNet() {
    // A running write uses this object to store its duration, so it must end before the members
    // go. Waiting here also keeps the lock until the file is complete. The unsaved copy itself is
    // not removed.
    waitForWrites();
}

// Once this is set, the timer's write and the discards that fetch the text themselves take a
// snapshot instead of calling m_text.
void SafetyNet::setSnapshots(std::function<Snapshot()> snapshot) {
    m_snapshot = std::move(snapshot);
}

// The function given here must have run the work to its end before it returns, because the work
// refers to local variables of keepSnapshot.
void SafetyNet::setWaiting(Wait wait) {
    m_wait = std::move(wait);
}

void SafetyNet::setFolder(const QString& folder) {
    // The place in the old folder is given up first, with its copy left there; the next write
    // claims a place in the new folder. Until makeFolders has run, the paths in use are simply the
    // wanted ones.
    releaseUnsavedPlace(false);
    m_folder = folder;
    m_stateInUse = folder;
    m_discardedInUse = folder + QLatin1Char('/') + kDiscarded;
}

void SafetyNet::setClock(std::function<QDateTime()> now) {
    m_now = std::move(now);
}

QString SafetyNet::discardedFolder() const {
    return m_discardedInUse;
}

QString SafetyNet::unsavedPath() const {
    return m_unsavedPath;
}

void SafetyNet::setClean(const QString& text) {
    // Stopped first, so that a write still due for the previous text does not run against the new
    // baseline.
    m_timer.stop();
    m_baseline.reset(text);
    removeUnsaved();
}

void SafetyNet::setSaved(QStringView text) {
    // The file holds '?' for what the code page lacks: the exact text is kept among the
    // discarded ones, so that it exists somewhere besides the window. Until it is, the text
    // counts as changed, and its unsaved copy stays.
    if (!orv::codec::encodesWhole(text)) {
        if (const orv::core::Status kept = writeDiscardedCopy(text.toString(), m_fileName());
            !kept) {
            warn(QStringLiteral("保存で「?」になった文字を含む文書の控えを保存できませんでした: "
                                "%1: %2")
                     .arg(QDir::toNativeSeparators(kept.failure().path), kept.failure().reason));
            return;
        }
    }
    m_timer.stop();
    m_baseline.resetToDigest(text);
    removeUnsaved();
}

void SafetyNet::setSaved(const Snapshot& text, const TextDigest& digest) {
    // Passing false skips the comparison with the clean text, so the exact characters are written
    // even if they equal the baseline. On failure the baseline, the timer and the unsaved copy
    // stay as they were.
    if (const SnapshotKept kept = keepSnapshot(text, false); !kept.kept) {
        warn(QStringLiteral("保存で「?」になった文字を含む文書の控えを保存できませんでした: "
                            "%1: %2")
                 .arg(QDir::toNativeSeparators(kept.kept.failure().path),
                      kept.kept.failure().reason));
        return;
    }
    setSaved(digest);
}

void SafetyNet::setSaved(const TextDigest& digest) {
    m_timer.stop();
    m_baseline.resetToDigest(digest);
    removeUnsaved();
}

void SafetyNet::noteEdit() {
    m_baseline.edited();
    // A running timer is not started again, so steady typing cannot put the copy off: the wait
    // counts from the first edit after the last timeout, not from the latest edit.
    if (!m_timer.isActive())
        m_timer.start(unsavedDelayMs(m_lastWriteMs));
}

void SafetyNet::keepDiscarded() {
    // Without an edit since the baseline was set there is nothing to lose, so the text is not even
    // fetched.
    if (!m_baseline.hasEdits()) {
        m_timer.stop();
        return;
    }
    if (!m_snapshot) {
        keepDiscarded(m_text());
        return;
    }
    m_refusal.reset();
    m_timer.stop();
    // With m_wait empty, keepSnapshot runs its work directly in this call; the function is put
    // back right afterwards.
    const Wait wait = std::exchange(m_wait, Wait()); // here and now
    const Snapshot text = m_snapshot();
    const SnapshotKept kept = keepSnapshot(text);
    m_wait = wait;
    if (!kept.kept)
        warn(QStringLiteral("破棄した文書の控えを保存できませんでした: %1: %2")
                 .arg(QDir::toNativeSeparators(kept.kept.failure().path),
                      kept.kept.failure().reason));
    // The text is dropped whether or not the copy succeeded; the flag only decides if the unsaved
    // copy goes as well.
    discardedSnapshot(text, kept.kept.ok());
}

void SafetyNet::keepDiscarded(const QString& text) {
    m_refusal.reset();
    // Edits that were undone by hand end here: the text equals the clean one, so no copy is
    // written and the unsaved one can go.
    if (!m_baseline.differs(text)) {
        discarded(text, true);
        return;
    }
    const orv::core::Status kept = writeDiscardedCopy(text, m_fileName());
    if (!kept)
        warn(QStringLiteral("破棄した文書の控えを保存できませんでした: %1: %2")
                 .arg(QDir::toNativeSeparators(kept.failure().path), kept.failure().reason));
    discarded(text, kept.ok());
}

orv::core::Status SafetyNet::keepBeforeDiscarding(Discard command) {
    if (m_baseline.hasEdits())
        return m_snapshot ? keepBeforeDiscarding(command, m_snapshot())
                          : keepBeforeDiscarding(command, m_text());
    // Nothing was edited, so an earlier refusal no longer applies and must not let a later discard
    // through.
    m_refusal.reset();
    m_timer.stop();
    return orv::core::success();
}

// Refuses a discard once when its copy cannot be written, and lets it through when the same
// command comes again for the same text. For example, a first failing call returns a Failure and
// remembers the command, size and digest; an identical second call, if the copy fails again, warns
// and succeeds. If a character was changed in between, the digest differs and the call is refused
// anew.
orv::core::Status SafetyNet::keepBeforeDiscarding(Discard command, const QString& text) {
    // Taken out at once, so that a refusal counts for the very next attempt only, however that one
    // ends.
    const std::optional<Refusal> refused = std::exchange(m_refusal, std::nullopt);
    if (!m_baseline.differs(text)) {
        discarded(text, true);
        return orv::core::success();
    }
    const orv::core::Status kept = writeDiscardedCopy(text, m_fileName());
    if (kept) {
        discarded(text, true);
        return kept;
    }
    const Refusal refusal{command, text.size(), TextDigest::of(text).value()};
    if (refused && refused->command == refusal.command && refused->size == refusal.size &&
        refused->digest == refusal.digest) {
        warn(QStringLiteral("文書の控えを保存しないまま破棄しました: %1: %2")
                 .arg(QDir::toNativeSeparators(kept.failure().path), kept.failure().reason));
        discarded(text, false);
        return orv::core::success();
    }
    m_refusal = refusal;
    return orv::core::Failure{
        QStringLiteral("文書の控えを保存できなかったため、文書を消さずにそのまま残しました。"),
        kept.failure().path, kept.failure().reason};
}

// Follows the same refuse-once rule as the overload for a string, but the comparison, the copy and
// the digest all come from keepSnapshot.
orv::core::Status SafetyNet::keepBeforeDiscarding(Discard command, const Snapshot& text) {
    const std::optional<Refusal> refused = std::exchange(m_refusal, std::nullopt);
    m_timer.stop();
    const SnapshotKept kept = keepSnapshot(text);
    if (kept.kept) {
        discardedSnapshot(text, true);
        return kept.kept;
    }
    // The digest is there because keepSnapshot computes it whenever keeping fails.
    const Refusal refusal{command, kept.digest.size(), kept.digest.value()};
    if (refused && refused->command == refusal.command && refused->size == refusal.size &&
        refused->digest == refusal.digest) {
        warn(QStringLiteral("文書の控えを保存しないまま破棄しました: %1: %2")
                 .arg(QDir::toNativeSeparators(kept.kept.failure().path),
                      kept.kept.failure().reason));
        discardedSnapshot(text, false);
        return orv::core::success();
    }
    m_refusal = refusal;
    return orv::core::Failure{
        QStringLiteral("文書の控えを保存できなかったため、文書を消さずにそのまま残しました。"),
        kept.kept.failure().path, kept.kept.failure().reason};
}

// Writes a discarded copy of the snapshot, unless compare is set and the text equals the clean
// one. The work reports through result, which it holds by reference, so this method must not
// return before the work has ended.
SafetyNet::SnapshotKept SafetyNet::keepSnapshot(const Snapshot& text, bool compare) {
    // The folders, the name and the time are the window's; the comparison and the writing
    // are the thread's, with a copy of the clean text (shared, not copied).
    const orv::core::Status made = makeFolders();
    SnapshotKept result;
    auto work = [&result, &made, &text, compare, baseline = m_baseline, folder = discardedFolder(),
                 time = m_now(), name = m_fileName()]() -> orv::core::Status {
        result.differs = !compare || baseline.differs(*text);
        if (!result.differs)
            return orv::core::success();
        // A failure to make the folders is passed on here and not earlier, so that an unchanged
        // text still counts as needing no copy.
        result.kept = made;
        if (result.kept) {
            const orv::core::Result<QString> copy =
                orv::keep::writeNewCopy(folder, time, name, *text);
            result.kept = copy ? orv::keep::keepExactText(copy.value(), *text)
                               : orv::core::Status(copy.failure());
            if (result.kept)
                pruneFolder(folder);
        }
        // Reading the whole text again is worth it only on failure, when keepBeforeDiscarding
        // needs the digest to recognise a second attempt.
        if (!result.kept)
            result.digest = TextDigest::of(*text);
        return result.kept;
    };
    // The outcome is the work's own, in `result`.
    if (m_wait)
        static_cast<void>(m_wait(work));
    else
        static_cast<void>(work());
    return result;
}

void SafetyNet::discardedSnapshot(const Snapshot& text, bool copyKept) {
    m_timer.stop();
    // The dropped text becomes the clean one even when no copy was kept, so the same text is not
    // offered for keeping again until another edit.
    m_baseline.reset(text);
    if (copyKept)
        removeUnsaved();
    else
        releaseUnsavedPlace(false);
}

void SafetyNet::discarded(const QString& text, bool copyKept) {
    m_timer.stop();
    m_baseline.reset(text);
    if (copyKept) {
        removeUnsaved();
    } else {
        // The unsaved copy may be the only other copy of the text: it stays as it is, as one
        // that an ended editor left, and this editor takes another place when it needs one.
        releaseUnsavedPlace(false);
    }
}

void SafetyNet::writeUnsaved() {
    m_timer.stop();
    if (m_snapshot) {
        writeUnsavedSnapshot();
        return;
    }
    // The whole of it counts: taking the text from the window, comparing and writing.
    QElapsedTimer clock;
    clock.start();
    const QString text = m_text();
    // The text was edited back to the clean one, so an unsaved copy from an earlier write is out
    // of date and goes.
    if (!m_baseline.differs(text)) {
        removeUnsaved();
        return;
    }
    if (!claimUnsavedPlace())
        return;
    // The earlier write goes to the same path, so it must end before the next one starts.
    waitForWrites();
    const qint64 taking = clock.elapsed();
    // The text is shared, not copied; the window goes on with its own.
    auto write = [this, path = m_unsavedPath, text, taking] {
        QElapsedTimer writing;
        writing.start();
        orv::core::Status written = orv::textfile::WriteTextFile(path, text);
        if (written)
            written = orv::keep::keepExactText(path, text);
        // This sets the next wait: 10 ms of taking and 290 ms of writing make 300 ms, and noteEdit
        // then waits 6 seconds.
        m_lastWriteMs = taking + writing.elapsed();
        if (!written)
            warn(QStringLiteral("編集中の文書の控えを保存できませんでした: %1: %2")
                     .arg(QDir::toNativeSeparators(path), written.failure().reason));
    };
    startWriting(std::move(write));
}

void SafetyNet::writeUnsavedSnapshot() {
    using namespace std::chrono_literals;
    // A slow write is not waited for, as that would hold up the window. The timer tries again
    // later, and the snapshot is taken only then, so it holds the newest text.
    if (m_writing.valid() && m_writing.wait_for(0s) != std::future_status::ready) {
        m_timer.start(kBusyRetryMs);
        return;
    }
    // The write has ended by now, so this does not block; it empties m_writing for the next one.
    waitForWrites();
    // Only the edit flag is looked at here; the comparison of the characters, which grows with the
    // text, is left to the thread.
    if (!m_baseline.hasEdits()) {
        removeUnsaved();
        return;
    }
    if (!claimUnsavedPlace())
        return;
    QElapsedTimer clock;
    clock.start();
    Snapshot text = m_snapshot();
    const qint64 taking = clock.elapsed();
    // The snapshot and a copy of the baseline are the thread's own; the window goes on with
    // the document and the net. Whatever touches the unsaved copy on the window's thread
    // waits for the thread first.
    auto write = [this, path = m_unsavedPath, text = std::move(text), baseline = m_baseline,
                  taking] {
        QElapsedTimer writing;
        writing.start();
        // The text turned out equal to the clean one. The copy and its exact text go, while the
        // lock and the place stay claimed for the next write.
        if (!baseline.differs(*text)) {
            for (const QString& file : {path, orv::keep::exactTextPath(path)}) {
                if (QFileInfo::exists(file) && !QFile::remove(file))
                    warn(QStringLiteral("編集中の文書の控えを消せませんでした: %1")
                             .arg(QDir::toNativeSeparators(file)));
            }
            return;
        }
        orv::core::Status written = orv::textfile::WriteTextFile(path, *text);
        if (written)
            written = orv::keep::keepExactText(path, *text);
        m_lastWriteMs = taking + writing.elapsed();
        if (!written)
            warn(QStringLiteral("編集中の文書の控えを保存できませんでした: %1: %2")
                     .arg(QDir::toNativeSeparators(path), written.failure().reason));
    };
    startWriting(std::move(write));
}

void SafetyNet::startWriting(std::function<void()> write) {
    // Shared between the thread and this call, so that the work is still at hand in the catch
    // branch when std::async throws.
    auto job = std::make_shared<std::function<void()>>(std::move(write));
    try {
        // Callers make sure that m_writing is empty or finished before this: replacing the last
        // future of a running std::async task would block until that task ends.
        m_writing = std::async(std::launch::async, [job] {
                        lowerThisThreadsPriority();
                        (*job)();
                        // What it holds (a snapshot's blocks) goes here, not on the window's
                        // thread.
                        *job = nullptr;
                    }).share();
    } catch (const std::system_error&) {
        // A limit on processes or memory refuses a thread: the copy is written here and now.
        (*job)();
    }
}

void SafetyNet::waitForWrites() {
    // Emptying m_writing first makes a second call return at once. get() also passes on an
    // exception that the work threw.
    if (m_writing.valid())
        std::exchange(m_writing, {}).get();
}

orv::core::Status SafetyNet::makeFolders() {
    // A folder that another user could read or change is never written into: a fresh one of
    // this user's own takes its place, and the user is told once.
    const orv::core::Result<orv::keep::UsableFolder> state =
        orv::keep::usablePrivateFolder(m_folder);
    if (!state)
        return state.failure();
    // The path in use can differ from m_folder, and the discarded folder is built beneath this
    // one, so both move together when a replacement is taken.
    m_stateInUse = state.value().path;
    const orv::core::Result<orv::keep::UsableFolder> discarded =
        orv::keep::usablePrivateFolder(m_stateInUse + QLatin1Char('/') + kDiscarded);
    if (!discarded)
        return discarded.failure();
    m_discardedInUse = discarded.value().path;
    for (const QString& notice : {state.value().notice, discarded.value().notice}) {
        if (!notice.isEmpty()) {
            warn(notice);
            emit noticed(notice);
        }
    }
    return orv::core::success();
}

bool SafetyNet::claimUnsavedPlace() {
    // The place is kept from one write to the next, so the folders and locks are gone through only
    // for the first copy after a release.
    if (m_lock)
        return true;
    if (const orv::core::Status made = makeFolders(); !made) {
        warn(QStringLiteral("編集中の文書の控えを保存できませんでした: %1: %2")
                 .arg(QDir::toNativeSeparators(made.failure().path), made.failure().reason));
        return false;
    }
    // The first free place wins: while another editor holds "unsaved.txt", this one takes "unsaved
    // 2.txt".
    for (int place = 1; place <= kUnsavedPlaces; ++place) {
        const QString path = m_stateInUse + QLatin1Char('/') + unsavedName(place);
        auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
        // Held as long as this editor runs; a lock whose editor has ended is taken over.
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0))
            continue;
        // The lock was free but a copy is there, so the editor that wrote it has ended or given it
        // up. It is moved away under its own modification time before this editor writes to the
        // same path.
        if (QFileInfo::exists(path)) {
            const QDateTime written = QFileInfo(path).lastModified();
            if (!moveAmongDiscarded(path, written, QStringLiteral("unsaved"))) {
                lock->unlock();
                continue; // it stays where it is
            }
            prune();
        }
        m_lock = std::move(lock);
        m_unsavedPath = path;
        return true;
    }
    warn(QStringLiteral("編集中の文書の控えの場所がありません: %1")
             .arg(QDir::toNativeSeparators(m_stateInUse)));
    return false;
}

// Moves the unsaved copies that no running editor holds among the discarded ones, and returns
// where each can now be found.
QStringList SafetyNet::moveLeftCopies() {
    if (!QFileInfo(m_folder).isDir() || !orv::keep::privateFolderProblem(m_folder).isEmpty())
        return {};
    QStringList found;
    bool moved = false;
    for (int place = 1; place <= kUnsavedPlaces; ++place) {
        const QString path = m_folder + QLatin1Char('/') + unsavedName(place);
        if (!QFileInfo::exists(path))
            continue;
        QLockFile lock(path + QStringLiteral(".lock"));
        // With a stale time of 0 no lock is taken over for its age alone, so an editor that has
        // run for days keeps its place.
        lock.setStaleLockTime(0);
        // The file is looked for again under the lock, since another editor may have moved it
        // after the first look.
        if (!lock.tryLock(0) || !QFileInfo::exists(path))
            continue; // its editor runs
        // Called only once a left copy is found, so that a start with nothing to move creates no
        // folders.
        const orv::core::Status made = makeFolders();
        const orv::core::Result<QString> there =
            made ? moveAmongDiscarded(path, QFileInfo(path).lastModified(),
                                      QStringLiteral("unsaved"))
                 : orv::core::Result<QString>(made.failure());
        // If the move failed, the copy is still at its old path, and that path is reported
        // instead.
        found << (there ? there.value() : path);
        moved = moved || there.ok();
    }
    // One pruning after the loop covers all the moved copies.
    if (moved)
        prune();
    return found;
}

void SafetyNet::releaseUnsavedPlace(bool removeCopy) {
    // The order matters: with the write ended, removeUnsaved deletes the files at once, and only
    // then does the lock go. Released earlier, the place could be claimed by another editor whose
    // copy would then be deleted.
    waitForWrites();
    if (removeCopy)
        removeUnsaved();
    m_lock.reset();
    // The path and the lock are set and cleared together; an empty path tells removeUnsaved that
    // no place is held.
    m_unsavedPath.clear();
}

void SafetyNet::removeUnsaved() {
    using namespace std::chrono_literals;
    if (m_unsavedPath.isEmpty()) {
        waitForWrites();
        return;
    }
    // Holds only its own copy of the path, so it does not depend on m_unsavedPath when it runs
    // later on a thread.
    auto remove = [path = m_unsavedPath] {
        for (const QString& file : {path, orv::keep::exactTextPath(path)}) {
            if (QFileInfo::exists(file) && !QFile::remove(file))
                warn(QStringLiteral("編集中の文書の控えを消せませんでした: %1")
                         .arg(QDir::toNativeSeparators(file)));
        }
    };
    // The new job takes over the running write's future and waits for it before deleting;
    // otherwise the write could put the file back after the removal. m_writing then stands for
    // both, so a later waitForWrites covers them together.
    if (m_writing.valid() && m_writing.wait_for(0s) != std::future_status::ready) {
        // Not waited for: the copy goes once the thread has written it.
        startWriting([before = std::exchange(m_writing, {}), remove] {
            before.wait();
            remove();
        });
        return;
    }
    waitForWrites();
    remove();
}

orv::core::Status SafetyNet::writeDiscardedCopy(const QString& text, const QString& nameSource) {
    if (const orv::core::Status made = makeFolders(); !made)
        return made;
    const orv::core::Result<QString> kept =
        orv::keep::writeNewCopy(discardedFolder(), m_now(), nameSource, text);
    if (!kept)
        return kept.failure();
    // A copy without its exact text counts as not kept: the failure reaches the caller, which then
    // holds on to the unsaved copy or refuses the discard.
    if (const orv::core::Status exact = orv::keep::keepExactText(kept.value(), text); !exact)
        return exact;
    // Runs after the new copy is complete, so that the limits take it into account.
    prune();
    return orv::core::success();
}

orv::core::Result<QString> SafetyNet::moveAmongDiscarded(const QString& path, const QDateTime& time,
                                                         const QString& nameSource) {
    const orv::core::Result<QString> moved =
        orv::keep::moveToNewCopy(path, discardedFolder(), time, nameSource);
    if (!moved) {
        warn(QStringLiteral("残っていた文書の控えを移せませんでした: %1: %2")
                 .arg(QDir::toNativeSeparators(moved.failure().path), moved.failure().reason));
        return moved;
    }
    // Its exact text goes with it.
    const QString exact = orv::keep::exactTextPath(path);
    // The new name is derived from the moved copy's name, because the two files are matched by
    // name alone. A failure here only warns, as the copy itself has already moved.
    if (QFileInfo::exists(exact) && !QFile::rename(exact, orv::keep::exactTextPath(moved.value())))
        warn(QStringLiteral("残っていた文書の控えを移せませんでした: %1")
                 .arg(QDir::toNativeSeparators(exact)));
    return moved;
}

void SafetyNet::prune() {
    pruneFolder(discardedFolder());
}

void SafetyNet::pruneFolder(const QString& folder) {
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files);
    // The sizes are gathered before the second pass, so a copy and its exact text find each other
    // in whatever order the folder lists them.
    QHash<QString, qint64> sizes;
    for (const QFileInfo& entry : entries)
        sizes.insert(entry.fileName(), entry.size());
    // A copy's exact text counts with it and goes with it; it is no copy of its own.
    const QString exactTail = orv::keep::exactTextPath(QString());
    QList<KeptCopy> copies;
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        // Files whose names are not those of copies are neither counted nor removed. An exact text
        // is passed over only while its copy is there; without one it can still count as a copy
        // itself.
        if (!orv::keep::isCopyName(name) ||
            (name.endsWith(exactTail) && sizes.contains(name.chopped(exactTail.size()))))
            continue;
        // A copy of 100 bytes with an exact text of 150 counts as 250 towards the limit.
        copies.append({name, entry.size() + sizes.value(orv::keep::exactTextPath(name), 0),
                       entry.lastModified()});
    }
    for (const QString& name : copiesToPrune(copies, kMaxCopies, kMaxBytes)) {
        const QString path = folder + QLatin1Char('/') + name;
        // The exact text goes with its copy; left behind, it would have nothing to belong to. A
        // file that cannot be removed is reported and the rest go on.
        for (const QString& file : {path, orv::keep::exactTextPath(path)}) {
            if (QFileInfo::exists(file) && !QFile::remove(file))
                warn(QStringLiteral("古い文書の控えを消せませんでした: %1").arg(file));
        }
    }
}

void SafetyNet::warn(const QString& message) {
    // The line is put together first and written with one call, so that messages from the writing
    // thread and the window's thread do not mix within a line.
    const QByteArray line = QStringLiteral("kardo: ").toLocal8Bit() + message.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace orv::editor::keep
