/*
 * Connects the window's QString paths and German messages to the file routines that work on
 * std::string names and error codes. Paths go through QFile::encodeName on the way down, and
 * failures come back as a sentence in `reason`, which is left untouched on success.
 */
#include "app/file_access.h"

#include <QFile>
#include <cerrno>
#include <cstring>

#include "files/file_identity.h"
#include "files/input_file.h"
#include "files/output_file.h"

namespace torvanel {

QString Sentence(const std::string& phrase) {
    QString sentence = QString::fromStdString(phrase);
    // The check keeps the index valid for an empty phrase, which becomes a lone full stop. The
    // phrase should bring no full stop of its own: "kein Platz" gives "Kein Platz."
    if (!sentence.isEmpty()) sentence[0] = sentence[0].toUpper();
    return sentence + QLatin1Char('.');
}

std::optional<QByteArray> ReadWholeFile(const QString& path, QString& reason) {
    // The size limit and the demand for a regular file are passed to the reader, so the refusals
    // below come from its status.
    const InputText input = ReadInputFile(QFile::encodeName(path).toStdString(), maxDesignBytes,
                                          InputKind::RegularOnly);
    switch (input.status) {
        case ReadStatus::Ok:
            return QByteArray::fromStdString(input.text);
        case ReadStatus::IsFolder:
            reason = QStringLiteral("Das ist ein Ordner, keine Datei.");
            break;
        case ReadStatus::NotRegular:
            reason = QStringLiteral(
                "Das ist keine gewöhnliche Datei (sondern etwa eine Pipe oder ein Gerät); "
                "Entwürfe werden nur aus gewöhnlichen Dateien gelesen.");
            break;
        case ReadStatus::TooLarge:
            reason = QStringLiteral("Die Datei ist größer als %1 MB und damit kein Entwurf.")
                         .arg(maxDesignBytes / (1024 * 1024));
            break;
        case ReadStatus::SystemError:
            // Two common errors get wording of their own; others show the system's text, which
            // strerror delivers in the local 8-bit encoding.
            if (input.error == ENOENT) {
                reason = QStringLiteral("Die Datei existiert nicht.");
            } else if (input.error == EACCES) {
                reason = QStringLiteral("Die Datei darf nicht gelesen werden.");
            } else {
                reason = QStringLiteral("Das System meldet: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(input.error)));
            }
            break;
    }
    return std::nullopt;
}

bool IsSameFile(const QString& first, const QString& second) {
    // Without this test two designs that have no file yet could count as the same file.
    if (first.isEmpty() || second.isEmpty()) return false;
    return FileIdentity::Of(QFile::encodeName(first).toStdString())
        .SameAs(FileIdentity::Of(QFile::encodeName(second).toStdString()));
}

QString DesignFileRefusal() {
    return QStringLiteral(
        "Unter diesem Namen ist der geöffnete Entwurf gespeichert; er ginge "
        "verloren. Bitte einen anderen Namen wählen.");
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString& reason) {
    const std::string name = QFile::encodeName(path).toStdString();
    int error = 0;
    // The size is passed explicitly, so zero bytes within the data do not cut the output short.
    if (WriteOutputFile(name, std::string_view(bytes.constData(), std::size_t(bytes.size())),
                        error)) {
        return true;
    }
    reason = Sentence(WriteFailureReason(name, error));
    return false;
}

}  // namespace torvanel
