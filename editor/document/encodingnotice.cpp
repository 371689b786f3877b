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
    // Read in parts, so that the look adds little to the memory of a large file just opened.
    constexpr qint64 kPart = 256 * 1024;
    QByteArray part(qMin(file.size(), kPart), Qt::Uninitialized);
    codec::EncodingMeter meter;
    qint64 got = 0;
    while (got < kLookedAt) {
        const core::Result<qint64> read =
            file.read(part.data(), qMin<qint64>(part.size(), kLookedAt - got));
        if (!read)
            return {};
        if (read.value() == 0)
            break;
        meter.take(QByteArrayView(part.constData(), read.value()));
        got += read.value();
    }
    const bool cut = file.size() > got;
    return codec::seemsUtf8(meter.finish(cut)) ? kUtf8Notice : QString();
}

} // namespace orv::editor::document
