#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "design/design_file.h"

namespace torvanel {

inline constexpr qint64 maxReadFileBytes = static_cast<qint64>(maxDesignBytes);

// The whole content of the regular file at `path`, or nothing with `reason` saying in German
// why not. A FIFO, device or folder is refused at once rather than read: a FIFO would block the
// window until some other program writes to it.
std::optional<QByteArray> ReadWholeFile(const QString& path, QString& reason);

// Writes `bytes` to `path` through the programs' one output writer (files/output_file.h): a
// regular file is replaced only once everything is on the disk and keeps its permissions, a
// link is followed, a device is written into. Returns false with `reason` saying in German why
// the write failed; an existing file is then as it was.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString& reason);

// Both names stand for one file (compared by device and inode, or for files still to be made by
// their canonical path). False if either is empty.
bool IsSameFile(const QString& first, const QString& second);

// Why an output onto the open design's own file is refused: it would replace the design.
QString DesignFileRefusal();

// A German phrase of the writer made a sentence of its own: capital first letter, full stop.
QString Sentence(const std::string& phrase);

}  // namespace torvanel
