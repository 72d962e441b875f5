#pragma once
// Screens register themselves by name; the menu opens them through here and disables
// the entries of screens that are not in the program yet.

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class QWidget;

using ScreenArgs = QVariantMap;
using ScreenMaker = std::function<QWidget*(const ScreenArgs&)>;

namespace ScreenFactory {
bool registerScreen(const QString& name, ScreenMaker maker);
bool has(const QString& name);
// nullptr when the screen is not registered.
QWidget* create(const QString& name, const ScreenArgs& args = {});
// Every registered name, sorted.
QStringList names();

// The correction screens of miscellaneous acts also register under the act types (`type_acte`) they
// correct; the list opens a row's screen by its type, compared exactly, with ScreenArgs {"acteData": row}.
bool registerTypeCodes(const QString& name, const QStringList& typeCodes);
// The screen registered under a type code, "" when none.
QString screenForType(const QString& typeCode);
} // namespace ScreenFactory

#define VELTARO_CONCAT_INNER(a, b) a##b
#define VELTARO_CONCAT(a, b) VELTARO_CONCAT_INNER(a, b)
// In a screen's .cpp: VELTARO_REGISTER_SCREEN("NouvelleNaissancePage", [](const ScreenArgs& a) { return new ...; });
#define VELTARO_REGISTER_SCREEN(name, maker)                                                                           \
    static const bool VELTARO_CONCAT(veltaroScreenRegistered_, __COUNTER__) = ScreenFactory::registerScreen(name, maker)

// After the screen's own registration: VELTARO_REGISTER_TYPE_CODES("ModCelibatPage", "CELIBAT");
#define VELTARO_REGISTER_TYPE_CODES(name, ...)                                                                         \
    static const bool VELTARO_CONCAT(veltaroTypeCodesRegistered_, __COUNTER__) =                                       \
        ScreenFactory::registerTypeCodes(name, QStringList{__VA_ARGS__})
