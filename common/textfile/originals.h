#pragma once

#include <QList>
#include <QString>

// The old bytes of a file that is written in place (WriteTextFile, when the file cannot be
// replaced by a new one) are kept in a folder of the program's state until the new bytes are on
// the disk. A write that never ended (a crash, a kill, a power cut) leaves its copy there, with
// a record of the file it belongs to.
namespace orv::textfile {

// Where in-place writes keep the old bytes. Each program sets its own at start; a write that
// has to go in place without one is refused, as is one whose folder belongs to another user or
// is open to others. The folder and its missing parents are made, only for the user.
void setOriginalsFolder(const QString& folder);
QString originalsFolder();

// A copy that an in-place write left: the copy (the old bytes) and the file it belongs to.
struct LeftOriginal {
    QString copy;
    QString file;
};

// The copies left in the folder by writes that did not end, oldest first. Each is given once:
// afterwards it is marked as told and stays for the user. The copy of a write going on in
// another program right now is not given.
QList<LeftOriginal> takeLeftOriginals(const QString& folder);

// The message that tells the user where those copies are (native separators), in Japanese.
QString leftOriginalsNotice(const QList<LeftOriginal>& left);
inline const QString kLeftOriginalsTitle = QStringLiteral("書き換え前の内容の控え");

} // namespace orv::textfile
