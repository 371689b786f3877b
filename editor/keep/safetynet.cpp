#include "keep/safetynet.h"

#include "textfile/textfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>

#include <cstdio>

namespace kardo::keep {

namespace {

const QString kDiscarded = QStringLiteral("discarded");
constexpr int kUnsavedPlaces = 64;

QString unsavedName(int place) {
    return place == 1 ? QStringLiteral("unsaved.txt") : QStringLiteral("unsaved %1.txt").arg(place);
}

// A folder only its user may enter: the copies hold the user's texts.
bool makePrivateFolder(const QString& path) {
    if (QFileInfo(path).isDir())
        return true;
    return QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
           QFileInfo(path).isDir();
}

} // namespace

SafetyNet::SafetyNet(std::function<QString()> text, std::function<QString()> fileName,
                     QObject* parent)
    : QObject(parent), m_text(std::move(text)), m_fileName(std::move(fileName)),
      m_now([] { return QDateTime::currentDateTime(); }), m_folder(stateFolder()) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SafetyNet::writeUnsaved);
}

SafetyNet::~SafetyNet() = default;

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
    const orv::Status written = orv::WriteTextFile(m_unsavedPath, text);
    m_lastWriteMs = clock.elapsed();
    if (!written)
        warn(QStringLiteral("編集中の文書の控えを保存できませんでした: %1: %2")
                 .arg(QDir::toNativeSeparators(m_unsavedPath), written.failure().reason));
}

bool SafetyNet::makeFolders() {
    const QFileInfo state(m_folder);
    if (!QDir().mkpath(state.absolutePath()) || !makePrivateFolder(m_folder) ||
        !makePrivateFolder(discardedFolder())) {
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
    if (removeCopy)
        removeUnsaved();
    m_lock.reset();
    m_unsavedPath.clear();
}

void SafetyNet::removeUnsaved() {
    if (m_unsavedPath.isEmpty() || !QFileInfo::exists(m_unsavedPath))
        return;
    if (!QFile::remove(m_unsavedPath))
        warn(QStringLiteral("編集中の文書の控えを消せませんでした: %1")
                 .arg(QDir::toNativeSeparators(m_unsavedPath)));
}

bool SafetyNet::writeDiscardedCopy(const QString& text, const QString& nameSource) {
    if (!makeFolders())
        return false;
    // Written whole under a hidden name first, then given its name without replacing any
    // copy of the same name.
    const QString part =
        discardedFolder() +
        QStringLiteral("/.kardo-%1.part").arg(QRandomGenerator::global()->generate64(), 0, 36);
    const orv::Status written = orv::WriteTextFile(part, text);
    if (!written) {
        QFile::remove(part);
        warn(QStringLiteral("破棄した文書の控えを保存できませんでした: %1: %2")
                 .arg(QDir::toNativeSeparators(discardedFolder()), written.failure().reason));
        return false;
    }
    if (!moveAmongDiscarded(part, m_now(), nameSource)) {
        QFile::remove(part);
        return false;
    }
    prune();
    return true;
}

bool SafetyNet::moveAmongDiscarded(const QString& path, const QDateTime& time,
                                   const QString& nameSource) {
    for (int number = 1; number <= 1000; ++number) {
        const QString target =
            discardedFolder() + QLatin1Char('/') + discardedName(time, nameSource, number);
        if (QFileInfo::exists(target))
            continue;
        QFile file(path);
        // Refuses to replace a file of that name, so that a copy made at the same moment by
        // another editor stays.
        if (file.rename(target))
            return true;
        if (!QFileInfo::exists(target)) {
            warn(QStringLiteral("文書の控えを保存できませんでした: %1: %2")
                     .arg(QDir::toNativeSeparators(target), file.errorString()));
            return false;
        }
    }
    warn(QStringLiteral("文書の控えの名前が尽きました: %1")
             .arg(QDir::toNativeSeparators(discardedFolder())));
    return false;
}

void SafetyNet::prune() {
    QList<KeptCopy> copies;
    const QFileInfoList entries = QDir(discardedFolder()).entryInfoList(QDir::Files);
    for (const QFileInfo& entry : entries) {
        if (isDiscardedName(entry.fileName()))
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

} // namespace kardo::keep
