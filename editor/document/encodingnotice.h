#pragma once

#include <QString>

namespace orv::editor::document {

// What the editor tells the user once when it has opened a file that seems to be UTF-8 (the
// file itself is read as code page 932, as every file is).
inline const QString kUtf8NoticeTitle = QStringLiteral("カルドリン");
inline const QString kUtf8Notice = QStringLiteral(
    "このファイルは UTF-8 で書かれているようです。\n\n"
    "カルドリンはファイルをコードページ 932（Shift_JIS）で読み書きするので、日本語などの文字が"
    "正しく表示されていません。ファイルはそのままで、何も変わっていません。\n\n"
    "このまま保存すると、コードページ 932 で書き込みます。表示されている文字は元のバイトに戻り"
    "ますが、改行は CR LF になり、最後に改行が 1 つ増え、入力した文字はコードページ 932 で書かれる"
    "ので、UTF-8 のファイルとしては正しく読めない部分ができます。UTF-8 のファイルは、UTF-8 を"
    "扱えるエディタで編集してください。");

// The notice for the file at the path (a path as the document path gives it), or the empty text
// when the file reads as code page 932 or cannot be read. Only the first 16 MiB are looked at,
// so a large file costs no second reading, and they are read in parts of 256 KiB, so that the
// look adds little to the memory of a large file just opened.
QString encodingNotice(const QString& path);

} // namespace orv::editor::document
