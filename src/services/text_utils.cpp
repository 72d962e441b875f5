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

} // namespace TextUtils
