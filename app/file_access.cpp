#include "app/file_access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

namespace torvanel {
namespace {

QString Quoted(const QString& path) {
    return QStringLiteral("„%1“").arg(QDir::toNativeSeparators(path));
}

// The system's words are a last resort: they name the failed call's cause in general terms
// (and in English where the C library's translations are missing), so what the file system
// shows is put into plain German first.
QString WriteFailureReason(const QString& path, qint64 size, const QString& systemReason) {
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (!folder.exists())
        return QStringLiteral("Der Ordner %1 existiert nicht.").arg(Quoted(folder.filePath()));
    if (!folder.isDir())
        return QStringLiteral("%1 ist kein Ordner.").arg(Quoted(folder.filePath()));
    if (target.isDir()) return QStringLiteral("Unter diesem Namen steht ein Ordner.");
    if (target.exists() && !target.isWritable())
        return QStringLiteral("Die Datei ist schreibgeschützt.");
    if (!folder.isWritable())
        return QStringLiteral("Im Ordner %1 darf nicht geschrieben werden.")
            .arg(Quoted(folder.filePath()));
    const QStorageInfo storage(folder.absoluteFilePath());
    if (storage.isValid() && storage.bytesAvailable() < size)
        return QStringLiteral("Auf dem Datenträger ist nicht genug Platz.");
    return QStringLiteral("Das System meldet: %1").arg(systemReason);
}

}  // namespace

std::optional<QByteArray> ReadWholeFile(const QString& path, QString& reason) {
    const QFileInfo info(path);
    if (!info.exists()) {
        reason = QStringLiteral("Die Datei existiert nicht.");
        return std::nullopt;
    }
    if (info.isDir()) {
        reason = QStringLiteral("Das ist ein Ordner, keine Datei.");
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = info.isReadable() ? QStringLiteral("Das System meldet: %1").arg(file.errorString())
                                   : QStringLiteral("Die Datei darf nicht gelesen werden.");
        return std::nullopt;
    }
    if (file.size() > maxReadFileBytes) {
        reason = QStringLiteral("Die Datei ist mit %1 Bytes zu groß für einen Entwurf.")
                     .arg(file.size());
        return std::nullopt;
    }
    // Read up to one byte past the limit: a file that grows or claims no size (a pipe) is
    // caught as well.
    QByteArray bytes = file.read(maxReadFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        reason = QStringLiteral("Das System meldet: %1").arg(file.errorString());
        return std::nullopt;
    }
    if (bytes.size() > maxReadFileBytes) {
        reason = QStringLiteral("Die Datei ist zu groß für einen Entwurf.");
        return std::nullopt;
    }
    return bytes;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString& reason) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        reason = WriteFailureReason(path, bytes.size(), file.errorString());
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        reason = WriteFailureReason(path, bytes.size(), file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        reason = WriteFailureReason(path, bytes.size(), file.errorString());
        return false;
    }
    return true;
}

}  // namespace torvanel
