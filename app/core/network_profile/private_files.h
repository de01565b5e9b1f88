#pragma once

#include <QByteArray>
#include <QString>

namespace sorvane::network {

// The network folder holds passwords, user ids and private keys: the folder is the user's alone
// (0700) and its files are created readable by the user only (0600) from the first byte, never
// widened by the umask and narrowed afterwards.

// Creates the folder (and its parents) and makes it 0700. False when it cannot be made.
bool ensurePrivateFolder(const QString& path);
// Replaces `path` with a new 0600 file holding `bytes`, flushed to disk. Refuses to follow a link
// left at that name. Returns the error text, empty on success.
QString writePrivateFile(const QString& path, const QByteArray& bytes);

}  // namespace sorvane::network
