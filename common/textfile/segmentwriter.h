#pragma once

#include "common/core/result.h"
#include "common/textfile/fileio.h"
#include "common/textfile/textfile.h"

#include <optional>

namespace orv::textfile::detail {

#ifdef ORV_FILEIO_POSIX

// Writes a long text, followed by CR LF, into the new file that replaces the old one (not in
// place), encoded in segments on several threads: the same bytes as encodePieces() writes, in
// a fraction of the time. Nothing when the text is not written this way (too short for it, no
// second thread, no place to cut it within a long stretch, no memory for the segments'
// buffers): the caller writes it piece by piece, from the start of the file. `replaced` is set
// when a character was written as '?'.
std::optional<core::Status> writeInSegments(OutputFile& file, const TextPieces& text,
                                            bool* replaced);

#endif

} // namespace orv::textfile::detail
