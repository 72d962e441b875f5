#pragma once
// The lists the benchmark measures: how each is made, its generated answer and the keystrokes typed.

#include "screens/registres/register_list_page.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace Bench {

struct Keystroke {
    QString label;
    QString text; // the filter's whole text after the keystroke
    bool reset = false;
};

struct ListCase {
    QString name;
    std::function<RegisterListPage*()> make;
    std::function<QByteArray(int acts)> answer;
    QString field; // the filter typed into
    QList<Keystroke> keystrokes;
};

QList<ListCase> lists();

// A name out of generated ones, with accents.
QString surname(int i);
QString givenNames(int i);

} // namespace Bench
