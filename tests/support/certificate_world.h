#pragma once
// What the certificate tests share: a private world per test function (HOME, configuration, letterhead
// values, notices, dialog answers, the captured debug log), the window with its navigator, the local
// town-hall row and signatories, and helpers that act on a screen's fields like the agent.

#include "app/my_app.h"
#include "service_world.h"
#include "widgets/dialogs.h"
#include "widgets/document_preview.h"
#include "widgets/form_kit.h"
#include "widgets/navigator.h"
#include "widgets/notices.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <memory>

using Pairs = QList<QPair<QString, QString>>;

class CertificateWorld : public ServiceWorld {
public:
    void begin() {
        ServiceWorld::begin();
        Notices::clearHistory();
        Dialogs::clearTestState();
        Dialogs::setRejectUnanswered(true);
    }
    void end() {
        window.reset();
        ServiceWorld::end();
    }

    // Stores the address and the town hall, then opens a wide window.
    void open(const QString& address, int mairieId) {
        if (!QCoro::waitFor(AppConfig::saveIP(address))) qFatal("address refused");
        QCoro::waitFor(AppConfig::saveConfig(mairieId, QStringLiteral("Mairie de Koudougou")));
        window = std::make_unique<MyApp>();
        window->resize(1200, 900);
        window->show();
    }
    Navigator* nav() const { return window->navigator(); }

    void addTownHallRow(int mairieId) {
        db()->insertOrReplace("mairie_config", {{"mairie_id", mairieId},
                                                {"nom_mairie", "Mairie de Koudougou"},
                                                {"region", "Centre-Ouest"},
                                                {"province", "Boulkiemdé"},
                                                {"departement", "Koudougou"},
                                                {"commune", "Koudougou"},
                                                {"code_registre", "KDG"}});
    }
    void addSignatory(const QString& nom, const QString& fonction) {
        db()->insertOrReplace("signataires", {{"nom", nom}, {"fonction", fonction}});
    }

    // ---- acting on a screen

    template <typename Page> static Page* waitLoaded(Page* page) {
        if (!QTest::qWaitFor([page] { return !page->isLoading(); }, 20000)) qFatal("screen still loading");
        return page;
    }
    static QLineEdit* edit(QWidget* page, const QString& key) {
        auto* e = page->findChild<QLineEdit*>(key);
        if (!e) qFatal("no field %s", qPrintable(key));
        return e;
    }
    static void type(QWidget* page, const QString& key, const QString& text) { edit(page, key)->setText(text); }
    static QString textOf(QWidget* page, const QString& key) { return edit(page, key)->text(); }
    static FormKit::ChoiceBox* choice(QWidget* page, const QString& key) {
        auto* box = page->findChild<FormKit::ChoiceBox*>(key);
        if (!box) qFatal("no drop-down %s", qPrintable(key));
        return box;
    }
    // The validation message shown under a field ("" when none).
    static QString errorUnder(QWidget* page, const QString& key) {
        auto* box = page->findChild<FormKit::FieldBox*>(key + "Box");
        if (!box) qFatal("no field box %s", qPrintable(key));
        for (QLabel* l : box->findChildren<QLabel*>())
            if (l != box->label() && !l->isHidden() && !l->text().isEmpty()) return l->text();
        return {};
    }
    static QPushButton* button(QWidget* page, const char* name) {
        auto* b = page->findChild<QPushButton*>(name);
        if (!b) qFatal("no button %s", name);
        return b;
    }
    // Clicks like the agent; the screens run their handlers from the event loop, so they are let run.
    static void tap(QAbstractButton* b) {
        if (!b) qFatal("no button to tap");
        b->click();
        QCoreApplication::processEvents();
    }
    static void press(QWidget* page, const char* name) { tap(button(page, name)); }
    static QString title(QWidget* page) { return page->findChild<QLabel*>("appBarTitle")->text(); }

    // Answers the next deletion question; the question's text lands in `question`.
    static void answerDeletion(QString* question, bool confirm) {
        Dialogs::answerNext([question, confirm](QDialog* d) {
            if (question) *question = d->findChild<QLabel*>("deletionQuestion")->text();
            if (!confirm) {
                d->reject();
                return;
            }
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->text() == "SUPPRIMER") b->click();
        });
    }
    // Closes the next preview once its document request has ended; its document lands in `shown`.
    static void closePreviewWhenLoaded(QByteArray* shown = nullptr) {
        Dialogs::answerNext([shown](QDialog* d) {
            auto* preview = qobject_cast<DocumentPreview*>(d);
            QVERIFY(preview);
            QVERIFY(QTest::qWaitFor([preview] { return !preview->isLoading(); }, 10000));
            if (shown) *shown = preview->documentBytes();
            d->reject();
        });
    }

    std::unique_ptr<MyApp> window;
};
