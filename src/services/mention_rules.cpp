/*
 * Supplies what the mention dialogs of three registers differ in, and writes the dated entries
 * they store. A dialog takes one of the fixed registers, formats the typed text with entry(), then
 * joins the result to the row's existing text with appended(). The day comes from today(), which
 * reads a replaceable clock shared by the whole process.
 */
#include "services/mention_rules.h"

namespace MentionRules {

namespace {
// Holds the clock in a function-local static and hands it out by reference, so that
// setClockForTests() can assign through it. An empty function means the system date.
std::function<QDate()>& clock() {
    static std::function<QDate()> c;
    return c;
}
} // namespace

const Register& births() {
    static const Register r{
        {{QStringLiteral("Mariage"), QStringLiteral("Mariage"), QStringLiteral("mention_mariage"),
          QStringLiteral("Mariage")},
         {QStringLiteral("Divorce"), QStringLiteral("Divorce"), QStringLiteral("mention_divorce"),
          QStringLiteral("Divorce")},
         {QStringLiteral("Décès"), QStringLiteral("Décès"), QStringLiteral("mention_deces"), QStringLiteral("Décès")},
         {QStringLiteral("Autres mentions"), QStringLiteral("Autre"), QStringLiteral("autres_mentions"),
          QStringLiteral("Autre")}},
        false,
        QStringLiteral("save_mention.php"),
        QStringLiteral("id_naissance")};
    return r;
}

const Register& deaths() {
    static const Register r{{{QStringLiteral("Rectification"), QStringLiteral("Rectification"),
                              QStringLiteral("mention_rectification"), QStringLiteral("Rectification")},
                             {QStringLiteral("Mort pour le Burkina Faso"), QStringLiteral("Mort pour le Burkina Faso"),
                              QStringLiteral("mention_mort_bf"), QStringLiteral("Mort pour le Burkina Faso")},
                             {QStringLiteral("Autre mention"), QStringLiteral("Autre"),
                              QStringLiteral("autres_mentions"), QStringLiteral("Autre")}},
                            false,
                            QStringLiteral("save_mention_deces.php"),
                            QStringLiteral("id_deces")};
    return r;
}

// All four kinds share one row member, so the type written inside the brackets is what tells them
// apart there; the captions stay empty.
const Register& marriages() {
    const QString member = QStringLiteral("mentions");
    static const Register r{{{QStringLiteral("Divorce"), QStringLiteral("Divorce"), member, QString()},
                             {QStringLiteral("Décès d'un époux"), QStringLiteral("Décès époux/se"), member, QString()},
                             {QStringLiteral("Rectification"), QStringLiteral("Rectification"), member, QString()},
                             {QStringLiteral("Autres mentions"), QStringLiteral("Autre"), member, QString()}},
                            true,
                            QStringLiteral("save_mention_mariage.php"),
                            QStringLiteral("id_mariage")};
    return r;
}

// The year is padded to four digits, so year 987 gives "0987". Type and text are joined with +
// rather than arg(), so a "%1" typed by the user stays as it is.
QString entry(const QDate& day, const QString& text, const QString& type) {
    QString date = QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year(), 4, 10, QChar(u'0'));
    if (!type.isEmpty()) date += QStringLiteral(" - ") + type;
    return u'[' + date + QStringLiteral("] : ") + text.trimmed();
}

// Only a truly empty old text skips the separator; one made of spaces counts as content.
QString appended(const QString& old, const QString& entry) {
    return old.isEmpty() ? entry : old + QStringLiteral("\n\n") + entry;
}

QDate today() {
    return clock() ? clock()() : QDate::currentDate();
}

void setClockForTests(std::function<QDate()> c) {
    clock() = std::move(c);
}

} // namespace MentionRules
