#include "keep/keeprules.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace kardo::keep {

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-ddTHH-mm-ss");
constexpr qsizetype kMaxNameBytes = 255;

bool unsafe(QChar c) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('/') ||
        c == QLatin1Char('\\'))
        return true;
#ifdef Q_OS_WIN
    if (QStringView(u"<>:\"|?*").contains(c))
        return true;
#endif
    return false;
}

// The box's name as one harmless part of a file name.
QString safePart(const QString& fileName) {
    QString part = fileName;
    for (QChar& c : part)
        if (unsafe(c))
            c = QLatin1Char('_');
    return part;
}

// Cuts `part` at a character boundary until `fixed` plus the part fit the limit.
QString shortened(const QString& part, qsizetype fixedBytes) {
    qsizetype bytes = fixedBytes;
    qsizetype end = 0;
    while (end < part.size()) {
        const qsizetype step = part.at(end).isHighSurrogate() && end + 1 < part.size() &&
                                       part.at(end + 1).isLowSurrogate()
                                   ? 2
                                   : 1;
        const qsizetype size = part.mid(end, step).toUtf8().size();
        if (bytes + size > kMaxNameBytes)
            break;
        bytes += size;
        end += step;
    }
    return part.left(end);
}

} // namespace

QString stateFolder(const QString& stateHome, const QString& home) {
    const QString base = !stateHome.isEmpty() && QDir::isAbsolutePath(stateHome)
                             ? stateHome
                             : home + QStringLiteral("/.local/state");
    return QDir::cleanPath(base + QStringLiteral("/kardo"));
}

QString stateFolder() {
    return stateFolder(qEnvironmentVariable("XDG_STATE_HOME"), QDir::homePath());
}

QString discardedName(const QDateTime& time, const QString& fileName, int number) {
    const QString stamp = time.toString(kTimeFormat);
    const QString tail =
        (number > 1 ? QStringLiteral(" (%1)").arg(number) : QString()) + QStringLiteral(".txt");
    const QString part = safePart(fileName);
    if (part.isEmpty())
        return stamp + tail;
    const QString head = stamp + QLatin1Char(' ');
    return head + shortened(part, head.toUtf8().size() + tail.toUtf8().size()) + tail;
}

bool isDiscardedName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d( .*)?\\.txt$"),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(name).hasMatch();
}

QStringList copiesToPrune(QList<KeptCopy> copies, int maxCount, qint64 maxBytes) {
    std::sort(copies.begin(), copies.end(), [](const KeptCopy& a, const KeptCopy& b) {
        if (a.modified != b.modified)
            return a.modified > b.modified;
        return a.name > b.name;
    });
    QStringList pruned;
    qint64 total = 0;
    for (qsizetype i = 0; i < copies.size(); ++i) {
        total += copies[i].size;
        if (i > 0 && (i >= maxCount || total > maxBytes))
            pruned << copies[i].name;
    }
    return pruned;
}

int unsavedDelayMs(qint64 lastWriteMs) {
    return int(std::clamp<qint64>(lastWriteMs * 20, kUnsavedDelayMs, 10 * 60 * 1000));
}

} // namespace kardo::keep
