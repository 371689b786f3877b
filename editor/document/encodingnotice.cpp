#include "editor/document/encodingnotice.h"

#include "common/codec/utf8check.h"
#include "common/textfile/fileio.h"

#include <QByteArray>

namespace orv::editor::document {

namespace {

constexpr qint64 kLookedAt = 16 * 1024 * 1024;

} // namespace

QString encodingNotice(const QString& path) {
    textfile::detail::InputFile file(path);
    if (!file.open())
        return {};
    QByteArray bytes(qMin(file.size(), kLookedAt), Qt::Uninitialized);
    qint64 got = 0;
    while (got < bytes.size()) {
        const core::Result<qint64> read = file.read(bytes.data() + got, bytes.size() - got);
        if (!read)
            return {};
        if (read.value() == 0)
            break;
        got += read.value();
    }
    bytes.truncate(got);
    const bool cut = file.size() > got;
    return codec::seemsUtf8(codec::measureEncoding(bytes, cut)) ? kUtf8Notice : QString();
}

} // namespace orv::editor::document
