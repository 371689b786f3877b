#pragma once

// What a session's resource limits do to the programs' file access.
namespace orv::textfile {

// A file size limit (ulimit -f) ends a process with SIGXFSZ at the write that crosses it,
// unless the signal is ignored; then that write fails with EFBIG and is reported as any failed
// write (the old file stays). Each program calls this first thing at start.
void ignoreFileSizeSignal();

} // namespace orv::textfile
