#include "test_registry.h"

#include <QMap>

namespace TestRegistry {

namespace {
// Filled by the test files' static initialisers, before main: made on first use so that their order matters not.
QMap<QByteArray, Entry>& table() {
    static QMap<QByteArray, Entry> map;
    return map;
}
} // namespace

bool add(const char* name, const Entry& entry) {
    if (table().contains(name)) qFatal("two test classes named %s", name);
    table().insert(name, entry);
    return true;
}

const Entry* find(const QByteArray& name) {
    const auto it = table().constFind(name);
    return it == table().constEnd() ? nullptr : &*it;
}

QList<QByteArray> names() {
    return table().keys();
}

} // namespace TestRegistry
