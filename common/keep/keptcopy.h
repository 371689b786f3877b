#pragma once

#include "common/core/result.h"
#include "common/textfile/textfile.h"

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
// The same for a text in pieces, written as WriteTextFile writes pieces (a read text's
// characters as the bytes they were read from).
core::Result<QString> writeNewCopy(const QString& folder, const QDateTime& time,
                                   const QString& name, const textfile::TextPieces& text);

// The name of the file beside a copy that holds its exact text: the copy's name followed by
// ".utf8.txt".
QString exactTextPath(const QString& copyPath);

// When the copy at `copyPath` turned characters into '?' (encoding the text in code page 932
// lost them), writes the exact text beside it as UTF-8 (exactTextPath), whole or not at all;
// otherwise removes such a file left there by an earlier text.
core::Status keepExactText(const QString& copyPath, QStringView text);
// The same for a text in pieces.
core::Status keepExactText(const QString& copyPath, const textfile::TextPieces& text);

// Whether WriteTextFile writes every character of the pieces as a character of the code page.
bool encodesWhole(const textfile::TextPieces& text);

// Moves the file at `path` into the folder as a new copy, as writeNewCopy names it.
core::Result<QString> moveToNewCopy(const QString& path, const QString& folder,
                                    const QDateTime& time, const QString& name);

} // namespace orv::keep
