#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace torvanel {

// Design files are a few kilobytes; anything this large is not one, and reading it whole
// would only tie up memory.
inline constexpr qint64 maxReadFileBytes = 64 * 1024 * 1024;

// The whole content of the file at `path`, or nothing with `reason` saying in German why not.
std::optional<QByteArray> ReadWholeFile(const QString& path, QString& reason);

// Writes `bytes` to `path` through a temporary file in the same folder that replaces the
// target only once everything is on disk (QSaveFile), so a failure leaves an existing file as
// it was. Returns false with `reason` saying in German why the write failed.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString& reason);

}  // namespace torvanel
