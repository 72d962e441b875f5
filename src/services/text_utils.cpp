#include "services/text_utils.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QStringList>

namespace TextUtils {

QString sha256Hex(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.trimmed().toUtf8(), QCryptographicHash::Sha256).toHex());
}

namespace {

// A later word of a name: its first letter in capitals, the rest in lower case; a hyphen starts a name part as
// a blank does ("Jean-Baptiste", "Marie-Claire").
QString capitalised(const QString& word) {
    QStringList parts = word.split(u'-');
    for (QString& p : parts)
        p = p.left(1).toUpper() + p.mid(1).toLower();
    return parts.join(u'-');
}

// The trimmed text cut at every single blank (a run of blanks gives empty words), the first word in capitals
// and the others capitalised; empty words are kept or dropped.
QStringList recasedWords(const QString& trimmed, bool keepEmpty) {
    const QStringList words = trimmed.split(u' ');
    QStringList out{words.first().toUpper()};
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString& w = words.at(i);
        if (!w.isEmpty())
            out << capitalised(w);
        else if (keepEmpty)
            out << w;
    }
    return out;
}

} // namespace

QString formatName(const QString& text) {
    const QString trimmed = text.trimmed();
    // Blanks only: nothing to re-case, the text stays as it is.
    if (trimmed.isEmpty()) return text;
    return recasedWords(trimmed, false).join(u' ');
}

QString formatNameKeepingBlanks(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return text;
    // Two blanks give an empty word, which stays, so joining by one blank restores the run.
    return recasedWords(trimmed, true).join(u' ');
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

QString withPdfSuffix(const QString& path) {
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) return path;
    return path + QStringLiteral(".pdf");
}

namespace {
bool isDirectionControl(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}
} // namespace

QString displayed(const QString& text) {
    if (std::none_of(text.cbegin(), text.cend(), isDirectionControl)) return text;
    QString shown = text;
    shown.removeIf(isDirectionControl);
    return shown;
}

QString toolTip(const QString& text) {
    const QString shown = displayed(text);
    // Without a "<" there is no tag to read: the text shows as it is.
    if (!shown.contains(u'<')) return shown;
    return QStringLiteral("<p style='white-space:pre-wrap'>") + shown.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace TextUtils
