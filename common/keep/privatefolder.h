#pragma once

#include "common/core/result.h"

#include <QString>

// The folders that hold the user's copies (discarded texts, unsaved texts, grade reports, the
// old bytes of a file written in place): a copy goes only where no other user can read it or
// put something in its place.
namespace orv::keep {

// Why the folder at `path` may not hold the user's copies, or the empty text when it may. It
// may when it is a folder that belongs to the user and that nobody else may enter, read or
// change (no permission bit for the group or others), and every folder on the way to it
// belongs to the user or root and only they can change it (a sticky folder such as /tmp, where
// nobody can move another's entries, counts as theirs). A symbolic link on the way is followed
// only when it belongs to the user or root. The folders are opened one by one
// (O_NOFOLLOW, O_DIRECTORY) and judged by what was opened (fstat), so that nothing can be put
// in their place between the check and its result. With `create`, missing folders are made,
// owner-only (0700). A missing folder, a file in the way or a system error give their reason
// as well.
QString privateFolderProblem(const QString& path, bool create = false);

// The folder to keep copies in, for a program's folder `path` (such as
// $XDG_STATE_HOME/kardo), made if missing.
struct UsableFolder {
    QString path;
    // Set once in the process for each `path` that is not used: the Japanese sentences that
    // say which folder was passed over, why, and where the copies go instead. The caller shows
    // it to the user.
    QString notice;
};

// `path` itself when privateFolderProblem(path, true) finds nothing. When the folder exists
// but belongs to another user, is open to others, or is a link of another user, a fresh
// owner-only folder beside it ("kardo.<uid>.XXXXXX", made by mkdtemp) takes its place, for
// the rest of the process; the folder itself is never written into. Fails (what:
// "控えを保存できませんでした。") when neither can be had: a file in the way, a folder on the way
// that others can change, a full disk.
core::Result<UsableFolder> usablePrivateFolder(const QString& path);

} // namespace orv::keep
