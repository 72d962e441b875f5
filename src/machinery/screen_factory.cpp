/*
 * Keeps two tables, screen name to maker and type code to screen name, which registrations fill
 * and lookups read to open a screen by either key.
 */
#include "machinery/screen_factory.h"

#include <QHash>

namespace {
// A function-local table is built on the first call, so static registrations in other source files
// can fill it whatever their initialisation order.
QHash<QString, ScreenMaker>& registry() {
    static QHash<QString, ScreenMaker> makers;
    return makers;
}
QHash<QString, QString>& typeCodes() {
    static QHash<QString, QString> screens;
    return screens;
}
} // namespace

namespace ScreenFactory {

bool registerScreen(const QString& name, ScreenMaker maker) {
    registry().insert(name, std::move(maker));
    return true;
}

bool has(const QString& name) {
    return registry().contains(name);
}

QWidget* create(const QString& name, const ScreenArgs& args) {
    const auto it = registry().constFind(name);
    return it == registry().constEnd() ? nullptr : (*it)(args);
}

QStringList names() {
    QStringList all = registry().keys();
    all.sort();
    return all;
}

bool registerTypeCodes(const QString& name, const QStringList& codes) {
    for (const QString& code : codes)
        typeCodes().insert(code, name);
    return true;
}

QString screenForType(const QString& typeCode) {
    return typeCodes().value(typeCode);
}

} // namespace ScreenFactory
