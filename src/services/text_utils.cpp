#include "services/text_utils.h"

#include <QCryptographicHash>
#include <QStringList>

namespace TextUtils {

QString sha256Hex(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.trimmed().toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString formatName(const QString& text) {
    const QString trimmed = text.trimmed();
    // Blanks only: nothing to re-case, the text stays as it is.
    if (trimmed.isEmpty()) return text;
    // Split at single blanks only: runs of blanks give empty words, which are dropped.
    const QStringList words = trimmed.split(u' ');
    QStringList out{words.first().toUpper()};
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString& w = words.at(i);
        if (w.isEmpty()) continue;
        // A hyphen starts a name part as a blank does: "Jean-Baptiste", "Marie-Claire".
        QStringList parts = w.split(u'-');
        for (QString& p : parts)
            p = p.left(1).toUpper() + p.mid(1).toLower();
        out << parts.join(u'-');
    }
    return out.join(u' ');
}

QString formatNameKeepingBlanks(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return text;
    // Each blank cuts: two blanks give an empty word, which stays, so joining by one blank restores the run.
    QStringList words = trimmed.split(u' ');
    words[0] = words.at(0).toUpper();
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString w = words.at(i);
        if (!w.isEmpty()) words[i] = w.left(1).toUpper() + w.mid(1).toLower();
    }
    return words.join(u' ');
}

std::optional<QString> recased(Recase mode, const QString& text) {
    switch (mode) {
    case Recase::None:
        return std::nullopt;
    case Recase::Name: {
        const QString out = formatName(text);
        if (out == text) return std::nullopt;
        return out;
    }
    case Recase::KeepBlanks:
        if (text.trimmed().isEmpty()) return std::nullopt;
        return formatNameKeepingBlanks(text);
    }
    return std::nullopt;
}

} // namespace TextUtils
