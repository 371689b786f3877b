#pragma once

#include "common/codec/cp932.h"
#include "common/core/result.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

namespace orv::textfile {

// Reads a whole code page 932 file. Every line (ended by CR LF, a lone CR or the end of the
// file) is followed by CR LF in the text; a lone LF stays inside its line. An empty file
// gives the empty text. Only a regular file (or a link to one) is read: a folder, a named pipe,
// a device or a socket fails at once. The file is closed before the call returns.
//
// On failure: what is "ファイルを読み込めませんでした。", path the path as given, reason a
// Japanese sentence for the cause (no file, a folder, no permission, too large for the memory
// that is available: see memory.h…).
core::Result<QString> ReadTextFile(const QString& path);

// Where a text that ReadTextFile gave would not be written back as the bytes it was read from:
// each character that encoding would give other bytes (one of the several codes of a
// character, a lead byte without its trail byte and what follows it), with the bytes it was
// read from, by its position in the text. Everything else encodes back to its own bytes.
struct KeptBytes {
    std::vector<codec::KeptCode> codes; // by position
};

// ReadTextFile that also gives, in `kept`, what a writer needs to write the text's characters
// back as the bytes they were read from.
core::Result<QString> ReadTextFile(const QString& path, KeptBytes* kept);

// Told of a text's runs while ReadTextFile makes it, on the threads that make them, so that
// what looks at each character of the text (finding its lines) can do it while they are at
// hand. A large file's text is made in runs that follow one another, each ending right after
// an LF (alone or after its CR) or at the text's end; a smaller file's text is made whole and
// tells nothing.
class TextRuns {
public:
    virtual ~TextRuns() = default;
    // The text is made afresh at `text` in at most `count` runs; nothing told before holds.
    virtual void start(const QChar* text, size_t count) = 0;
    // Run `index` of the text is in place: `characters` are the text's characters from
    // position `at` on. Called on any thread, in any order, at most once for each index, never
    // for a run without characters. Every non-empty run is told before ReadTextFile returns.
    virtual void run(size_t index, QStringView characters, qsizetype at) = 0;
    // Nothing told since start() holds: the text is made another way.
    virtual void discard() = 0;
};

// ReadTextFile that also tells `runs` (when given) of the text's runs as they are made.
core::Result<QString> ReadTextFile(const QString& path, KeptBytes* kept, TextRuns* runs);

// Creates or replaces the file with the text encoded in code page 932, followed by CR LF.
// Success means that all of it is on the disk. A failed write leaves an existing file as it
// was: the new text replaces it only once written whole. A file that cannot be replaced without
// losing something (in a folder that refuses new files, with other hard links, of an owner that
// a new file could not be given) is written in place, after its room is reserved and its old
// bytes are kept in the originals folder (originals.h); a failure after that writes them back,
// and only when that fails too is it left damaged, the reason then saying where the old bytes
// are. An
// existing file keeps its owner, group, permissions and extended attributes; a link is
// followed to its file. Only regular files are written.
//
// On failure: what is "ファイルに書き込めませんでした。", path and reason as for ReadTextFile.
core::Status WriteTextFile(const QString& path, QStringView text);

// A text to write, handed over in pieces. A piece may be characters of a text that
// ReadTextFile gave with its kept bytes: those characters are written as the bytes they were
// read from, the others encoded as WriteTextFile encodes them.
class TextPieces {
public:
    // A piece's characters, and the position of its first character in the read text whose
    // kept bytes kept() gives, or -1 when they are no characters of it. Returns false to stop.
    using Piece = std::function<bool(QStringView characters, qsizetype origin)>;
    virtual ~TextPieces() = default;
    // Calls piece for each piece in order, until it returns false. Called once or twice for
    // one write, always with the same pieces.
    virtual void forEachPiece(const Piece& piece) const = 0;
    virtual const KeptBytes* kept() const = 0;
};

// How WriteTextFile of pieces goes about it.
struct WriteOptions {
    // A long text is encoded on several threads at once: for a write that the user waits for
    // (a Save), not for one in the background, which would take the cores from the window.
    bool threads = false;
    // When given, a write that succeeds sets it to whether every character was written as a
    // character of the code page (false when one became '?', as codec::encodesWhole tells).
    bool* whole = nullptr;
};

// WriteTextFile of the pieces' text, followed by CR LF, as WriteTextFile writes a text.
core::Status WriteTextFile(const QString& path, const TextPieces& text, WriteOptions options = {});

} // namespace orv::textfile
