#include "services/text_utils.h"

#include <QCryptographicHash>
#include <QStringList>

namespace TextUtils {

QString sha256Hex(const QString& text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.trimmed().toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString formatName(const QString& text)
{
    const QStringList words = text.simplified().split(u' ', Qt::SkipEmptyParts);
    QStringList out;
    for (int i = 0; i < words.size(); ++i) {
        const QString& w = words.at(i);
        if (i == 0) out << w.toUpper();
        else out << (w.left(1).toUpper() + w.mid(1).toLower());
    }
    return out.join(u' ');
}

} // namespace TextUtils
