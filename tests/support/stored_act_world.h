#pragma once
// The world of the screens that show or correct a stored act (a consultation, a correction): the server answers
// the act's load and renders its documents, and the screen is opened on its arguments and waited for.

#include "screen_world.h"

#include "machinery/screen_factory.h"

#include <QJsonDocument>
#include <QJsonObject>

// The load's answer carrying the stored act.
inline QByteArray storedActAnswer(const QJsonObject& data) {
    return QJsonDocument(QJsonObject{{"status", "success"}, {"data", data}}).toJson();
}

struct StoredActWorld : AdminWorld {
    // Each test gives the answers.
    StoredActWorld() : AdminWorld(7) {}
    // `load` answers `act`; `copy` renders the copy.
    StoredActWorld(const QString& load, const QJsonObject& act, const QString& copy) : AdminWorld(7) {
        server.setJsonText(load, storedActAnswer(act));
        server.setAnswer(copy, FakeAnswer{200, "%PDF-1.4 copie", "application/pdf"});
    }

    void rendersExtract(const QString& script) {
        server.setAnswer(script, FakeAnswer{200, "%PDF-1.4 extrait", "application/pdf"});
    }

    // The screen `name` opened on `args`, once loaded.
    template <typename Page> Page* openLoaded(const QString& name, const ScreenArgs& args) {
        auto* page = qobject_cast<Page*>(ScreenFactory::create(name, args));
        if (!page) qFatal("%s is not registered", qPrintable(name));
        nav.open(page);
        return ScreenKit::waitLoaded(page);
    }
};
