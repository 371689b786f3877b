#pragma once

#include "common/core/result.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

// Copies that the programs keep for the user in their state folder (a discarded text, a grade
// report that could not be written): where they go, how they are named, and writing them so
// that a copy is whole or not there, and never replaces another.
namespace orv::keep {

// The user's folder for such state: $XDG_STATE_HOME when that is an absolute path, otherwise
// ~/.local/state. `stateHome` and `home` are the variables' values.
QString stateHome(const QString& stateHome, const QString& home);
// The same from the process's environment.
QString stateHome();

// The name of a copy: the time, then the name it belongs to, then ".txt":
// "2026-12-20T13-05-07 quiz.orv.txt". `number` > 1 tells copies of the same second apart:
// "2026-12-20T13-05-07 quiz.orv (2).txt". The name never leads out of its folder: separators and
// control characters become "_", an empty name gives "2026-12-20T13-05-07.txt", and a long name
// is shortened so that the whole stays within 255 bytes in UTF-8.
QString copyName(const QDateTime& time, const QString& name, int number = 1);

// Whether a file name is one that copyName() gives.
bool isCopyName(const QString& fileName);

// Makes the folder and its missing parents; the folder itself only its user may enter.
bool makePrivateFolder(const QString& path);

// Writes the text as a new copy in the folder (made if missing), with the bytes that
// WriteTextFile writes, under copyName(time, name, n) for the first free n. Gives the copy's
// path, or the failure (what: "控えを保存できませんでした。").
core::Result<QString> writeNewCopy(const QString& folder, const QDateTime& time,
                                   const QString& name, QStringView text);

// Moves the file at `path` into the folder as a new copy, as writeNewCopy names it.
core::Result<QString> moveToNewCopy(const QString& path, const QString& folder,
                                    const QDateTime& time, const QString& name);

} // namespace orv::keep
