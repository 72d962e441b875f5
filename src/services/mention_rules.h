#pragma once
// Marginal mentions as data: the kinds a register offers, how a dated entry is written and how it joins the
// mentions a row already holds. The birth, death and marriage dialogs differ only in these values.

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace MentionRules {

struct Kind {
    QString item;    // the drop-down's text
    QString value;   // what is sent as `type`, and written in the entry where the register writes it
    QString member;  // the row member that holds the mentions of this kind
    QString caption; // over the mentions of this kind
};

struct Register {
    QList<Kind> kinds;        // in the order shown; the first is chosen when the dialog opens
    bool typeInEntry = false; // "[d/m/yyyy - type] : text" rather than "[d/m/yyyy] : text"
    QString script;           // "" when the mentions stay in the list's memory
    QString idField;          // sent first with the row's server id, then mairie_id, type and texte
    int timeoutMs = 10000;
};

// The birth register: Mariage, Divorce, Décès, and "Autres mentions" sent as "Autre".
const Register& births();
// The death register: Rectification, Mort pour le Burkina Faso, and "Autre mention" sent as "Autre".
const Register& deaths();
// The marriage register: one `mentions` member, the type inside the brackets.
const Register& marriages();

// "[5/3/2025] : text" (day and month without leading zeros), the text trimmed; with the type
// "[5/3/2025 - Divorce] : text".
QString entry(const QDate& day, const QString& text, const QString& type = QString());
// The mentions of a member after one more: the entry alone, or after an empty line.
QString appended(const QString& old, const QString& entry);

// Today as the workstation's clock has it; tests set another clock.
QDate today();
void setClockForTests(std::function<QDate()> clock);

} // namespace MentionRules
