#include "editor/keep/safetynet.h"

#include "common/keep/keptcopy.h"
#include "common/textfile/textfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cstdio>

namespace orv::editor::keep {

namespace {

const QString kDiscarded = QStringLiteral("discarded");
constexpr int kUnsavedPlaces = 64;

QString unsavedName(int place) {
    return place == 1 ? QStringLiteral("unsaved.txt") : QStringLiteral("unsaved %1.txt").arg(place);
}

} // namespace

SafetyNet::SafetyNet(std::function<QString()> text, std::function<QString()> fileName,
                     QObject* parent)
    : QObject(parent), m_text(std::move(text)), m_fileName(std::move(fileName)),
      m_now([] { return QDateTime::currentDateTime(); }), m_folder(stateFolder()) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SafetyNet::writeUnsaved);
}

SafetyNet::~SafetyNet() {
    waitForWrites();
}

void SafetyNet::setFolder(const QString& folder) {
    releaseUnsavedPlace(false);
    m_folder = folder;
}

void SafetyNet::setClock(std::function<QDateTime()> now) {
    m_now = std::move(now);
}

QString SafetyNet::discardedFolder() const {
    return m_folder + QLatin1Char('/') + kDiscarded;
}

QString SafetyNet::unsavedPath() const {
    return m_unsavedPath;
}

void SafetyNet::setClean(const QString& text) {
    m_timer.stop();
    m_baseline.reset(text);
    removeUnsaved();
}

void SafetyNet::setSaved(QStringView text) {
    m_timer.stop();
    m_baseline.resetToDigest(text);
    removeUnsaved();
}

void SafetyNet::noteEdit() {
    m_baseline.edited();
    if (!m_timer.isActive())
        m_timer.start(unsavedDelayMs(m_lastWriteMs));
}

void SafetyNet::keepDiscarded() {
    if (m_baseline.hasEdits())
        keepDiscarded(m_text());
    else
        m_timer.stop();
}

void SafetyNet::keepDiscarded(const QString& text) {
    m_timer.stop();
    if (!m_baseline.differs(text)) {
        m_baseline.reset(text);
        removeUnsaved();
        return;
    }
    m_baseline.reset(text);
    if (writeDiscardedCopy(text, m_fileName())) {
        removeUnsaved();
    } else {
        // The unsaved copy may be the only other copy of the text: it stays as it is, as one
        // that an ended editor left, and this editor takes another place when it needs one.
        releaseUnsavedPlace(false);
    }
}

void SafetyNet::writeUnsaved() {
    m_timer.stop();
    // The whole of it counts: taking the text from the window, comparing and writing.
    QElapsedTimer clock;
    clock.start();
    const QString text = m_text();
    if (!m_baseline.differs(text)) {
        removeUnsaved();
        return;
    }
    if (!claimUnsavedPlace())
        return;
    waitForWrites();
    const qint64 taking = clock.elapsed();
    // The text is shared, not copied; the window goes on with its own.
    m_writing = std::async(std::launch::async, [this, path = m_unsavedPath, text, taking] {
        QElapsedTimer writing;
        writing.start();
        const orv::core::Status written = orv::textfile::WriteTextFile(path, text);
        m_lastWriteMs = taking + writing.elapsed();
        if (!written)
            warn(QStringLiteral("編集中の文書の控えを保存できませんでした: %1: %2")
                     .arg(QDir::toNativeSeparators(path), written.failure().reason));
    });
}

void SafetyNet::waitForWrites() {
    if (m_writing.valid())
        m_writing.get();
}

bool SafetyNet::makeFolders() {
    if (!orv::keep::makePrivateFolder(m_folder) ||
        !orv::keep::makePrivateFolder(discardedFolder())) {
        warn(QStringLiteral("文書の控えのフォルダーを作れませんでした: %1")
                 .arg(QDir::toNativeSeparators(discardedFolder())));
        return false;
    }
    return true;
}

bool SafetyNet::claimUnsavedPlace() {
    if (m_lock)
        return true;
    if (!makeFolders())
        return false;
    for (int place = 1; place <= kUnsavedPlaces; ++place) {
        const QString path = m_folder + QLatin1Char('/') + unsavedName(place);
        auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
        // Held as long as this editor runs; a lock whose editor has ended is taken over.
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0))
            continue;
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
             .arg(QDir::toNativeSeparators(m_folder)));
    return false;
}

void SafetyNet::releaseUnsavedPlace(bool removeCopy) {
    waitForWrites();
    if (removeCopy)
        removeUnsaved();
    m_lock.reset();
    m_unsavedPath.clear();
}

void SafetyNet::removeUnsaved() {
    waitForWrites();
    if (m_unsavedPath.isEmpty() || !QFileInfo::exists(m_unsavedPath))
        return;
    if (!QFile::remove(m_unsavedPath))
        warn(QStringLiteral("編集中の文書の控えを消せませんでした: %1")
                 .arg(QDir::toNativeSeparators(m_unsavedPath)));
}

bool SafetyNet::writeDiscardedCopy(const QString& text, const QString& nameSource) {
    if (!makeFolders())
        return false;
    const orv::core::Result<QString> kept =
        orv::keep::writeNewCopy(discardedFolder(), m_now(), nameSource, text);
    if (!kept) {
        warn(QStringLiteral("破棄した文書の控えを保存できませんでした: %1: %2")
                 .arg(QDir::toNativeSeparators(kept.failure().path), kept.failure().reason));
        return false;
    }
    prune();
    return true;
}

bool SafetyNet::moveAmongDiscarded(const QString& path, const QDateTime& time,
                                   const QString& nameSource) {
    const orv::core::Result<QString> moved =
        orv::keep::moveToNewCopy(path, discardedFolder(), time, nameSource);
    if (!moved)
        warn(QStringLiteral("残っていた文書の控えを移せませんでした: %1: %2")
                 .arg(QDir::toNativeSeparators(moved.failure().path), moved.failure().reason));
    return moved.ok();
}

void SafetyNet::prune() {
    QList<KeptCopy> copies;
    const QFileInfoList entries = QDir(discardedFolder()).entryInfoList(QDir::Files);
    for (const QFileInfo& entry : entries) {
        if (orv::keep::isCopyName(entry.fileName()))
            copies.append({entry.fileName(), entry.size(), entry.lastModified()});
    }
    for (const QString& name : copiesToPrune(copies, kMaxCopies, kMaxBytes)) {
        if (!QFile::remove(discardedFolder() + QLatin1Char('/') + name))
            warn(QStringLiteral("古い文書の控えを消せませんでした: %1").arg(name));
    }
}

void SafetyNet::warn(const QString& message) {
    const QByteArray line = QStringLiteral("kardo: ").toLocal8Bit() + message.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace orv::editor::keep
