#include "editor/keep/keeprules.h"

#include "common/keep/keptcopy.h"

#include <algorithm>

namespace orv::editor::keep {

QString stateFolder(const QString& stateHome, const QString& home) {
    return orv::keep::stateHome(stateHome, home) + QStringLiteral("/kardo");
}

QString stateFolder() {
    return orv::keep::stateHome() + QStringLiteral("/kardo");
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

} // namespace orv::editor::keep
