// The file calls for systems without POSIX files, through Qt.
#include "common/textfile/fileio.h"

#include "common/textfile/systemreason.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace orv::textfile::detail {

InputFile::InputFile(const QString& path) : m_path(path) {}

InputFile::~InputFile() = default;

Status InputFile::open() {
    m_file = std::make_unique<QFile>(m_path);
    errno = 0;
    if (!m_file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Failure{whatFailed(FileAccess::Read), m_path,
                       systemReason(errno, *m_file, m_path, FileAccess::Read)};
    m_size = m_file->size();
    return success();
}

Result<qint64> InputFile::read(char* data, qint64 size) {
    errno = 0;
    const qint64 got = m_file->read(data, size);
    if (got < 0)
        return Failure{whatFailed(FileAccess::Read), m_path,
                       systemReason(errno, *m_file, m_path, FileAccess::Read)};
    return got;
}

OutputFile::OutputFile(const QString& path) : m_path(path) {}

// Without commit() QSaveFile removes the new file and the old file stays.
OutputFile::~OutputFile() = default;

Status OutputFile::open() {
    m_file = std::make_unique<QSaveFile>(m_path);
    // QSaveFile refuses an existing file that may not be written, as a plain write would.
    m_file->setDirectWriteFallback(true);
    errno = 0;
    // Unbuffered: every write reaches the system at once, so its failure is seen at once.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Failure{whatFailed(FileAccess::Write), m_path,
                       systemReason(errno, *m_file, m_path, FileAccess::Write)};
    return success();
}

Status OutputFile::reserve(qint64) {
    return success();
}

Status OutputFile::write(const char* data, qint64 size) {
    errno = 0;
    if (m_file->write(data, size) != size)
        return Failure{whatFailed(FileAccess::Write), m_path,
                       systemReason(errno, *m_file, m_path, FileAccess::Write)};
    return success();
}

Status OutputFile::commit() {
    errno = 0;
    if (!m_file->commit())
        return Failure{whatFailed(FileAccess::Write), m_path,
                       systemReason(errno, *m_file, m_path, FileAccess::Write)};
    return success();
}

} // namespace orv::textfile::detail
