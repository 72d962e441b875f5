#pragma once
// The world of one administration-screen test: a private HOME, a fake server, an administrator signed in
// for town hall 7, a navigation stack on screen, dialogs that never block.

#include "fake_server.h"
#include "test_env.h"

#include "services/api.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/database_helper.h"
#include "widgets/dialogs.h"
#include "widgets/form_kit.h"
#include "widgets/navigator.h"
#include "widgets/notices.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTest>

#include <QCoro/QCoroTask>

struct AdminWorld {
    TestEnv env;
    FakeServer server;
    QStackedWidget stack;
    Navigator nav{&stack};

    explicit AdminWorld(int mairieId = 7, const QString& role = QStringLiteral("Administrateur")) {
        QCoro::waitFor(AppConfig::saveIP(server.address()));
        QCoro::waitFor(AppConfig::saveConfig(mairieId, QStringLiteral("Mairie de Test")));
        Params::resetAll();
        Params::userRole = role;
        Dialogs::clearTestState();
        Dialogs::setRejectUnanswered(true);
        Notices::clearHistory();
        Api::setTimeoutScale(1.0);
        stack.resize(1000, 700);
        stack.show();
    }
    ~AdminWorld() {
        // Screens go first, so that no answer resumes one against a stopped world.
        for (int i = stack.count() - 1; i >= 0; --i)
            delete stack.widget(i);
        Api::resetNetwork();
        server.stop();
        DatabaseHelper::instance().closeForTests();
        AppConfig::resetForTests();
        Params::resetAll();
        Dialogs::clearTestState();
        Api::setTimeoutScale(1.0);
    }

    // Rows that test a time-out shorten every time-out below the fault's delay; the others keep the program's
    // own, so that a loaded machine never turns an answer into a time-out.
    void shortTimeoutsOnTimeoutRow() {
        if (QByteArray(QTest::currentDataTag()).startsWith("timeout")) Api::setTimeoutScale(0.1);
    }

    template <typename Screen> Screen* open() {
        auto* screen = new Screen;
        nav.open(screen);
        return screen;
    }

    Database* db() { return QCoro::waitFor(DatabaseHelper::instance().database()); }
};

// The validation message under a form field ("" when none).
inline QString fieldError(QWidget* within, const QString& key) {
    auto* box = within->findChild<FormKit::FieldBox*>(key + QStringLiteral("Box"));
    if (!box) return QStringLiteral("<no field %1>").arg(key);
    const QList<QLabel*> labels = box->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    QLabel* error = labels.value(1);
    return error && !error->isHidden() ? error->text() : QString();
}

inline void clickButton(QWidget* within, const QString& text) {
    for (QAbstractButton* b : within->findChildren<QAbstractButton*>())
        if (b->text() == text && b->isVisible()) {
            b->click();
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no button %1").arg(text)));
}

// Answers the next question dialog with this button, keeping its text.
inline void answerQuestion(QString* text, const QString& button) {
    Dialogs::answerNext([text, button](QDialog* d) {
        if (auto* box = qobject_cast<QMessageBox*>(d)) *text = box->text();
        clickButton(d, button);
    });
}

// A small PNG image of one colour.
inline QByteArray pngBytes(const QColor& colour = Qt::green, int size = 8) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline QString lastNoticeText() {
    return Notices::last().text;
}
