#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// File names as they are on disk. A Linux file name is bytes: names in valid UTF-8 are shown
// and passed around as their text, and a name that is not valid UTF-8 (copied from a system
// that writes names in code page 932) as its code page 932 text, decoded losslessly. Every
// file access turns such a path back into the bytes on disk with diskPath(), so the rest of
// the code passes QStrings.
namespace orv::textfile {

// The text of one name as read from the disk: UTF-8 when the bytes are valid UTF-8,
// otherwise code page 932.
QString nameFromDisk(QByteArrayView bytes);

// The bytes on disk for a path in Qt's "/" form. Each name on the path that exists in UTF-8 is
// taken as UTF-8; one that does not is looked up among the names of its folder that are not
// UTF-8, by their code page 932 text, and taken as the bytes found. A last name that exists in
// neither form is new: it is written in UTF-8, unless it extends the code page 932 name of a
// file beside it by ASCII characters ("quiz.orv" + ".txt", a grade report beside its quiz),
// which gives it that file's bytes followed by the ASCII ones. Where both forms of a name
// exist, the UTF-8 one is taken.
QByteArray diskPath(const QString& path);

// The text of a whole path as the system gives it in bytes (a command line's argument, a
// dropped file's URL): each name on it as nameFromDisk() gives it, so that diskPath() finds
// the same entries again. The separators stay as they are.
QString pathFromDisk(QByteArrayView bytes);

// Whether the path names an entry on the disk, and whether that is a folder (links followed),
// found as diskPath() finds it.
bool existsOnDisk(const QString& path);
bool isFolderOnDisk(const QString& path);

// The process's current folder in Qt's "/" form, each name as nameFromDisk() gives it.
QString currentFolder();

} // namespace orv::textfile
