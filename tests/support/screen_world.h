#pragma once
// The one world of the screen tests: a private HOME and configuration per test, process-wide values reset
// before and after, the captured debug log, the window (or a bare navigation stack) on screen, and helpers
// that act on a screen's fields like the agent. Every flavour below differs only in how it starts.

#include "app/my_app.h"
#include "faults.h"
#include "machinery/navigator.h"
#include "machinery/pending.h"
#include "machinery/screen.h"
#include "machinery/screen_factory.h"
#include "screen_test_base.h"
#include "screens/certificats/row_list.h"
#include "screens/menu/menu_overlay.h"
#include "screens/menu/menu_principal.h"
#include "screens/registres/form_page.h"
#include "screens/registres/mention_dialog.h"
#include "screens/registres/register_list_page.h"
#include "service_world.h"
#include "services/mention_rules.h"
#include "services/text_utils.h"
#include "trial_server_process.h"
#include "waits.h"
#include "widgets/dialogs.h"
#include "widgets/document_preview.h"
#include "widgets/notices.h"
#include "widgets/theme.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringList>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

using Pairs = QList<QPair<QString, QString>>;

// Ends the calling test when a shared check it called has failed it.
#define RETURN_IF_FAILED()                                                                                             \
    do {                                                                                                               \
        if (QTest::currentTestFailed()) return;                                                                        \
    } while (false)

namespace ProcessState {
// The process-wide values every test starts from.
inline void reset() {
    ServiceState::reset();
    Notices::clearHistory();
    Dialogs::clearTestState();
    Dialogs::setRejectUnanswered(true);
}
// After the screens are gone: no connection, database or value outlives the test.
inline void release() {
    ServiceState::release();
    Dialogs::clearTestState();
}
inline Database* db() {
    return ServiceState::db();
}
} // namespace ProcessState

// Helpers that act on a screen like the agent; a test class may inherit them to call them unqualified.
struct ScreenKit {
    static QLineEdit* edit(QWidget* page, const QString& key) {
        auto* e = page->findChild<QLineEdit*>(key);
        if (!e) qFatal("no field %s", qPrintable(key));
        return e;
    }
    static void type(QWidget* page, const QString& key, const QString& text) { edit(page, key)->setText(text); }
    // Types over the field's text as the agent does (the field tells an edit of its own), any character
    // included ("é", which QTest::keyClicks refuses); an empty text erases it.
    static void typeOver(QWidget* page, const QString& key, const QString& text) {
        QLineEdit* e = edit(page, key);
        e->selectAll();
        QKeyEvent press(QEvent::KeyPress, text.isEmpty() ? Qt::Key_Delete : Qt::Key_unknown, Qt::NoModifier, text);
        QCoreApplication::sendEvent(e, &press);
    }
    // Fills a form from a table of key and value, as the agent would, by the kind of each field: a text is
    // typed in whole, a drop-down's entry picked, a tick or a radio button ("true"/"false") set by a click when
    // it differs, a date ("dd/MM/yyyy") set. A key with no such field ends the test.
    static void fill(QWidget* page, const Pairs& values) {
        for (const auto& [key, value] : values) {
            // Each kind is looked for as choice() and edit() look for it, a drop-down first.
            if (auto* box = page->findChild<FormKit::ChoiceBox*>(key)) {
                if (!box->items().contains(value)) qFatal("no entry %s in %s", qPrintable(value), qPrintable(key));
                box->choose(value);
            } else if (auto* line = page->findChild<QLineEdit*>(key)) {
                line->setText(value);
            } else if (auto* date = page->findChild<QDateEdit*>(key)) {
                date->setDate(QDate::fromString(value, QStringLiteral("dd/MM/yyyy")));
            } else if (auto* tick = page->findChild<QAbstractButton*>(key); tick && tick->isCheckable()) {
                if (tick->isChecked() != (value == QLatin1String("true"))) tick->click();
            } else {
                qFatal("no field to fill for %s", qPrintable(key));
            }
        }
    }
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

    // Clicks a list row's action where its glyph is painted; the list handles it from the event loop.
    static void clickRowAction(RegisterListPage* list, int shownRow, const char* action) {
        const QRect rect = list->actionRect(shownRow, QString::fromLatin1(action));
        if (rect.isEmpty()) qFatal("no action %s in row %d", action, shownRow);
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, rect.center());
        QCoreApplication::processEvents();
    }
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
    // Closes the next preview once its document request has ended; its document lands in `shown`, its title
    // in `title`.
    static void closePreviewWhenLoaded(QByteArray* shown = nullptr, QString* title = nullptr) {
        Dialogs::answerNext([shown, title](QDialog* d) {
            auto* preview = qobject_cast<DocumentPreview*>(d);
            QVERIFY(preview);
            QVERIFY(QTest::qWaitFor([preview] { return !preview->isLoading(); }, 10000));
            if (shown) *shown = preview->documentBytes();
            if (title) *title = preview->windowTitle();
            d->reject();
        });
    }
    template <typename Page> static Page* waitLoaded(Page* page) {
        if (!QTest::qWaitFor([page] { return !page->isLoading(); }, 20000)) qFatal("screen still loading");
        return page;
    }
};

// The validation message under a form field ("" when none, a marker when the field is absent).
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
        if (auto* box = qobject_cast<QMessageBox*>(d))
            *text = box->text();
        else if (auto* question = d->findChild<QLabel*>(QStringLiteral("confirmText")))
            *text = question->text();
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

// Whether a label's text touches its first or last row of pixels (glyphs cut at the edge), judged against
// the label's own background at the left end of each row.
inline bool inkOnAnEdgeRow(QLabel* label) {
    const QImage image = label->grab().toImage();
    for (int y : {0, image.height() - 1}) {
        const QColor ground = image.pixelColor(0, y);
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - ground.red()) + qAbs(c.green() - ground.green()) + qAbs(c.blue() - ground.blue()) > 90)
                return true;
        }
    }
    return false;
}

inline QString lastNoticeText() {
    return Notices::last().text;
}

// Helpers that act on a register list and its mention dialog like the agent.
struct RegisterListKit {
    // The members `key` of the shown rows, in their order.
    static QStringList idsShown(RegisterListPage* page, const QString& key = QStringLiteral("id")) {
        QStringList out;
        for (int i = 0; i < page->model()->rowCount(); ++i)
            out << page->model()->member(i, key);
        return out;
    }
    static int rowOf(RegisterListPage* page, const QString& id) { return int(idsShown(page).indexOf(id)); }
    static void act(RegisterListPage* page, const QString& id, const char* action) {
        ScreenKit::clickRowAction(page, rowOf(page, id), action);
    }
    // "table", the empty text, or "loading".
    static QString cardShows(RegisterListPage* page) {
        auto* card = page->findChild<QStackedWidget*>(page->descriptor().cardObjectName);
        if (card->currentWidget() == page->view()) return QStringLiteral("table");
        if (auto* label = qobject_cast<QLabel*>(card->currentWidget())) return label->text();
        return QStringLiteral("loading");
    }
    static MentionDialog* mentionDialog(QWidget* page) { return page->window()->findChild<MentionDialog*>(); }
    // The captions and mention texts the dialog shows, top to bottom.
    static QStringList mentionsShown(MentionDialog* d) {
        QStringList out;
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->objectName() == QLatin1String("mentionCaption") || l->objectName() == QLatin1String("mentionText"))
                out << l->text();
        return out;
    }
    static void writeMention(MentionDialog* d, const QString& item, const QString& text) {
        auto* type = d->findChild<QComboBox*>(QStringLiteral("mentionType"));
        type->setCurrentIndex(type->findText(item));
        d->findChild<QPlainTextEdit*>(QStringLiteral("mentionDetail"))->setPlainText(text);
        d->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
    }
};

// The step pages and the lists of rows (wives, children) of a certificate screen, found like the agent sees them.
struct RowListKit {
    static Certificate::RowList* rows(QWidget* page, const char* name) {
        auto* list = page->findChild<Certificate::RowList*>(QString::fromLatin1(name));
        if (!list) qFatal("no list %s", name);
        return list;
    }
    static QWidget* card(QWidget* page, const char* list, int index) { return rows(page, list)->card(index); }
    // A step's page: fields of different steps (and cards) may share a key.
    static QWidget* stepPage(QWidget* page, int step) {
        auto* w = page->findChild<QWidget*>(QStringLiteral("step%1").arg(step));
        if (!w) qFatal("no step %d", step);
        return w;
    }
    static QString labelOf(QWidget* within, const char* key) {
        return within->findChild<FormKit::FieldBox*>(QString::fromLatin1(key) + QStringLiteral("Box"))->label()->text();
    }
    static bool visible(QWidget* page, const char* name) {
        auto* w = page->findChild<QWidget*>(QString::fromLatin1(name));
        return w && w->isVisible();
    }
};

// A test class's world, begun and ended by its init() and cleanup(): the captured log and the whole window.
class ScreenWorld : public ServiceWorld, public ScreenKit {
public:
    void begin() {
        ServiceWorld::begin();
        ProcessState::reset();
    }
    void end() {
        qInstallMessageHandler(nullptr);
        window.reset();
        ProcessState::release();
        ServiceWorld::end();
    }

    // Stores the address (when one is given) and the town hall (when above 0), then opens the window on
    // its login screen, at `size` (1200 x 800 when none is given). False when the window did not show.
    bool openWindow(const QString& address, int mairieId, const QString& nomMairie, QSize size = {}) {
        if (!address.isEmpty() && !QCoro::waitFor(AppConfig::saveIP(address))) return false;
        if (mairieId > 0) QCoro::waitFor(AppConfig::saveConfig(mairieId, nomMairie));
        window = std::make_unique<MyApp>();
        // The window fits itself to the offscreen screen (800 x 600); the screen tests are laid out for 1200 x 800.
        window->resize(size.isValid() ? size : QSize(1200, 800));
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }
    Navigator* nav() const { return window->navigator(); }

    std::unique_ptr<MyApp> window;
};

// The sign-in tests: the window on its login screen.
class SignInWorld : public ScreenWorld {
public:
    bool open(const QString& address, int mairieId) {
        return openWindow(address, mairieId, QStringLiteral("Mairie de Pô"));
    }
};

// The certificate tests: a wide window, the local town-hall row and signatories.
class CertificateWorld : public ScreenWorld {
public:
    void open(const QString& address, int mairieId) {
        if (!QCoro::waitFor(AppConfig::saveIP(address))) qFatal("address refused");
        openWindow(QString(), mairieId, QStringLiteral("Mairie de Koudougou"), QSize(1200, 900));
    }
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

    // The window of town hall 42 against `server`: its town-hall row (unless `withMairie` is false) and these
    // signatories (name, function).
    void openForTownHall42(Server& server, const Pairs& signatories, bool withMairie = true) {
        open(server.address(), 42);
        if (withMairie) addTownHallRow(42);
        for (const auto& [nom, fonction] : signatories)
            addSignatory(nom, fonction);
    }
    // The save pressed and refused: `notice` in red.
    static void checkSaveRefused(QWidget* page, const QString& notice) {
        ScreenKit::press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, notice, 20000);
        QCOMPARE(Notices::last().color, Theme::error);
    }

    // For a _data() function: the columns of a step's refusals (the step, the fault, the notice).
    static void addStepRefusalColumns() {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("notice");
    }
    // For a _data() function: the refusals every two-step save shares, with their notices.
    static void addStepRefusalRows() {
        addStepRefusalColumns();
        QTest::newRow("step 1 refused") << 0 << "message"
                                        << "❌ Erreur : Numéro déjà utilisé";
        QTest::newRow("step 1 without identifier") << 0 << "no_id"
                                                   << "❌ Erreur : réponse du serveur sans identifiant d'acte";
        QTest::newRow("step 1 not json") << 0 << "not_json"
                                         << "❌ Erreur : Réponse invalide du serveur";
        QTest::newRow("step 2 refused") << 1 << "message"
                                        << "❌ Erreur : Numéro déjà utilisé";
        QTest::newRow("step 2 unreachable") << 1 << "unreachable"
                                            << "❌ Erreur : Connexion refusée par le serveur";
    }
    // The script answers as `fault` says: "message" (and "refused_500", with status 500) refuses with
    // "Numéro déjà utilisé", "no_id" succeeds without an act id, any other is a shared fault.
    static void answerSaveWith(FakeServer& server, const QString& script, const QString& fault) {
        const QJsonObject refusal{{"status", "error"}, {"message", "Numéro déjà utilisé"}};
        if (fault == "message")
            server.setJson(script, refusal);
        else if (fault == "refused_500")
            server.setJson(script, refusal, 500);
        else if (fault == "no_id")
            server.setJson(script, QJsonObject{{"status", "success"}});
        else
            applyFault(server, script, fault);
    }
    // The save pressed on `step` and refused: `notice` in red, the screen unsaved on its step, the save offered
    // again.
    template <typename Page> static void checkStepRefused(Page* page, int step, const QString& notice) {
        checkSaveRefused(page, notice);
        RETURN_IF_FAILED();
        QCOMPARE(page->step(), step);
        QVERIFY(!page->isSaved());
        QTRY_VERIFY_WITH_TIMEOUT(ScreenKit::button(page, "saveButton")->isEnabled(), 20000);
    }
};

// The register-list tests: the certificate world's window with a signed-in role, one list open, and a
// screen that stands in for those the list opens.
class RegisterListWorld : public CertificateWorld, public RegisterListKit {
public:
    // Keeps what the list opened it with; the test closes it with the result it wants.
    class StandInScreen : public QWidget {
    public:
        explicit StandInScreen(const ScreenArgs& a) : args(a) { setObjectName(QStringLiteral("standInScreen")); }
        ScreenArgs args;
    };
    static void standIn(const QString& screen) {
        ScreenFactory::registerScreen(screen, [](const ScreenArgs& a) { return new StandInScreen(a); });
    }
    StandInScreen* standInShown() { return dynamic_cast<StandInScreen*>(nav()->current()); }
    // The stand-in that the row's action opened (null when none came).
    StandInScreen* standInOpenedBy(RegisterListPage* page, const QString& id, const char* action) {
        act(page, id, action);
        // The caller checks what came.
        static_cast<void>(QTest::qWaitFor([this] { return standInShown() != nullptr; }, 20000));
        return standInShown();
    }

    // The list `make` builds once the town hall and the role are set, on screen after its first fetch.
    template <typename Make> auto showRegisterList(Server& server, const QString& role, Make make) {
        open(server.address(), 42);
        Params::userRole = role;
        auto* page = make();
        nav()->open(page);
        if (!QTest::qWaitFor([page] { return !page->isLoading(); }, 20000)) qFatal("list still loading");
        return page;
    }
    // Opens the list for town hall 42 as `role` and waits for its first fetch.
    template <typename Page> Page* openRegisterList(Server& server, const QString& role) {
        return showRegisterList(server, role, [] { return new Page; });
    }
    // The same for the list registered under `screen`.
    RegisterListPage* openRegisterListNamed(Server& server, const QString& screen,
                                            const QString& role = QStringLiteral("Administrateur")) {
        return showRegisterList(server, role, [&screen] {
            auto* page = qobject_cast<RegisterListPage*>(ScreenFactory::create(screen));
            if (!page) qFatal("no list %s", qPrintable(screen));
            return page;
        });
    }

    // A list script's answer holding these rows.
    static QJsonObject listAnswer(const QJsonArray& rows) { return {{"status", "success"}, {"data", rows}}; }

    // For a _data() function: columns "fault" and "notice", a row per shared fault, then the refusal whose
    // message is `refusal`, as fault "message".
    static void addFetchFaultRows(const QString& refusal) {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("notice");
        const QString connection = QStringLiteral("Erreur de connexion au serveur");
        for (const FaultCase& c : faultCases())
            QTest::newRow(qPrintable(c.name))
                << c.name << (c.name.startsWith("http500") ? QStringLiteral("Erreur serveur : 500") : connection);
        QTest::newRow("refused with a message") << "message" << refusal;
    }
    // Presses the list's refresh; true once a notice came and the fetch has ended.
    static bool refreshUntilNotice(RegisterListPage* page) {
        Notices::clearHistory();
        page->findChild<QToolButton*>(QStringLiteral("refreshButton"))->click();
        return QTest::qWaitFor([] { return !Notices::history().isEmpty(); }, 20000) &&
               QTest::qWaitFor([page] { return !page->isLoading(); }, 20000);
    }
    // The last notice says `notice` in red.
    static void checkErrorNotice(const QString& notice) {
        QCOMPARE(Notices::last().text, notice);
        QCOMPARE(Notices::last().color, Theme::error);
    }

    // For a _data() function: the roles and the row actions each is shown.
    static void addActionRoleRows() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("actions");
        const QStringList all{"Imprimer", "Modifier", "Mention", "Supprimer"};
        QTest::newRow("Administrateur") << "Administrateur" << all;
        QTest::newRow("Super-Utilisateur") << "Super-Utilisateur" << all;
        QTest::newRow("Utilisateur") << "Utilisateur" << QStringList{"Imprimer"};
    }

    // For a _data() function: what a correction closes with, and whether the list reads itself again.
    static void addCloseResultRows() {
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("nothing") << QVariant() << false;
        QTest::newRow("the text true") << QVariant("true") << false;
    }
    // The stand-in closes with `result`; the list is back on top and has fetched again only when `reloads`.
    void checkReloadAfterClose(Server& server, const QString& listScript, RegisterListPage* page, QWidget* stub,
                               const QVariant& result, bool reloads) {
        nav()->pop(stub, result);
        QTRY_COMPARE_WITH_TIMEOUT(nav()->current(), page, 20000);
        if (reloads) QVERIFY(server.waitForRequest(listScript, 2));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(server.count(listScript), reloads ? 2 : 1);
    }

    // The consultation closes, whatever it answers: the list is back on top and fetches nothing.
    void checkNoFetchAfterConsultation(Server& server, const QString& listScript, RegisterListPage* page,
                                       QWidget* stub) {
        nav()->pop(stub, true);
        QTRY_COMPARE_WITH_TIMEOUT(nav()->current(), page, 20000);
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(server.count(listScript), 1);
    }

    // One register's deletion: its script, the row deleted, the question asked and the fields sent.
    struct Deletion {
        QString script;
        QString listScript;
        QString id;
        QString question;
        Pairs sent;
    };
    // For a _data() function: columns "outcome", "notice" and "reloads"; "message" is a refusal saying
    // `refusal`, the other outcomes but "success" are faults.
    static void addDeletionRows(const QString& refusal) {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("success") << "success"
                                 << "Acte supprimé" << true;
        QTest::newRow("refused with message") << "message" << refusal << false;
        QTest::newRow("refused without message") << "status_error_no_message"
                                                 << "Erreur suppression" << false;
    }
    static void addDeletionFailureRows() {
        QTest::newRow("not json") << "not_json"
                                  << "Erreur de connexion" << false;
        QTest::newRow("unreachable") << "unreachable"
                                     << "Erreur de connexion" << false;
    }
    // Deletes the row, confirming the question, with the delete script answering as `outcome` says; the
    // list reads itself again only after a deletion that succeeded.
    void checkDeletion(Server& server, RegisterListPage* page, const Deletion& d, const QString& outcome,
                       const QString& notice, bool reloads) {
        if (outcome == "success")
            server.setJson(d.script, QJsonObject{{"status", "success"}, {"message", "ok"}});
        else if (outcome == "message")
            server.setJson(d.script, QJsonObject{{"status", "error"}, {"message", notice}});
        else
            applyFault(server, d.script, outcome);
        QString question;
        answerQuestion(&question, "SUPPRIMER");
        act(page, d.id, "deleteButton");
        QCOMPARE(question, d.question);
        QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty(), 20000);
        QCOMPARE(Notices::history().first().text, notice);
        QCOMPARE(Notices::history().first().color, reloads ? Theme::success : Theme::error);
        if (outcome != "unreachable") {
            QCOMPARE(server.last(d.script).fields, d.sent);
            QVERIFY(server.last(d.script).contentType.startsWith("application/x-www-form-urlencoded"));
        }
        if (reloads) QVERIFY(server.waitForRequest(d.listScript, 2));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(idsShown(page).contains(d.id), !reloads);
    }

    // What a row without a usable server id says when an action would need it.
    static QString noServerIdSaid() {
        return QStringLiteral("❌ Erreur : cet acte n'a pas d'identifiant sur le serveur ; actualisez la liste.");
    }
    // Opens the row's mention dialog and writes a mention of kind `item`; false when no dialog opened.
    static bool writeMentionOnRow(RegisterListPage* page, int shownRow, const QString& item, const QString& text) {
        ScreenKit::clickRowAction(page, shownRow, "mentionButton");
        if (!QTest::qWaitFor([page] { return mentionDialog(page) != nullptr; }, 20000)) return false;
        writeMention(mentionDialog(page), item, text);
        return true;
    }
};

// The world of one administration-screen test, alive for one scope: a fake server, a signed-in role of town
// hall `mairieId`, a navigation stack on screen, dialogs that never block.
struct AdminWorld {
    TestEnv env;
    FakeServer server;
    QStackedWidget stack;
    Navigator nav{&stack};

    explicit AdminWorld(int mairieId = 7, const QString& role = QStringLiteral("Administrateur")) {
        ProcessState::reset();
        QCoro::waitFor(AppConfig::saveIP(server.address()));
        QCoro::waitFor(AppConfig::saveConfig(mairieId, QStringLiteral("Mairie de Test")));
        Params::userRole = role;
        stack.resize(1000, 700);
        stack.show();
    }
    ~AdminWorld() {
        // Screens go first, so that no answer resumes one against a stopped world.
        for (int i = stack.count() - 1; i >= 0; --i)
            delete stack.widget(i);
        Api::resetNetwork();
        server.stop();
        ProcessState::release();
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

    Database* db() { return ProcessState::db(); }
};

// What a road test saw of a document preview, and what printing it into a file gave.
struct PrintedDocument {
    QString title;
    bool shown = false;
    QString error;
    QString text; // the words of the PDF's first page
    int printedPages = 0;
};

// A preview's answer: waits for the document, reads it, prints it into `printFile`, closes the preview.
inline Dialogs::Answer readAndPrint(PrintedDocument& out, QString printFile) {
    return [&out, printFile](QDialog* d) {
        out.title = d->windowTitle();
        auto* p = qobject_cast<DocumentPreview*>(d);
        if (p && QTest::qWaitFor([p] { return !p->isLoading(); }, 20000)) {
            out.shown = p->hasDocument();
            out.error = p->errorText();
        }
        if (out.shown) {
            // The words come from the server's document; the printed file is drawn from it.
            QBuffer buffer;
            buffer.setData(p->documentBytes());
            buffer.open(QIODevice::ReadOnly);
            QPdfDocument shown;
            shown.load(&buffer);
            if (shown.pageCount() > 0) out.text = shown.getAllText(0).text();
            QFile::remove(printFile);
            DocumentPreview::setTestPrintFile(printFile);
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("printButton")), Qt::LeftButton);
            DocumentPreview::setTestPrintFile(QString());
            QPdfDocument printed;
            if (printed.load(printFile) == QPdfDocument::Error::None) out.printedPages = printed.pageCount();
        }
        d->reject();
    };
}

// Presses a screen's document button: what its preview showed, and what printing it into `printFile` gave.
inline PrintedDocument printFrom(QWidget* page, const char* button, const QString& printFile) {
    PrintedDocument out;
    Dialogs::answerNext(readAndPrint(out, printFile));
    QTest::mouseClick(page->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    if (!QTest::qWaitFor([&out] { return !out.title.isEmpty(); }, 20000)) qWarning("no preview opened");
    return out;
}

// Leaves a screen by its back arrow; true once the screen is gone.
inline bool leaveByBackArrow(QWidget* page) {
    QPointer<QWidget> p(page);
    QTest::mouseClick(page->findChild<QWidget*>(QStringLiteral("backButton")), Qt::LeftButton);
    return QTest::qWaitFor([&p] { return p.isNull(); }, 20000);
}

// The shared "never_answers" case: `script` holds its answer while `press` sends the request, the agent leaves
// the screen by its back arrow (answering "QUITTER" when asked), then the server stops. The screen leaves the
// stack at once and is gone once the stopped server ended its request; `asked` tells whether the agent was.
inline void leaveWhileHeld(FakeServer& server, const QString& script, QWidget* page, const std::function<void()>& press,
                           bool* asked = nullptr) {
    QPointer<QWidget> p(page);
    heldFaultCase().apply(server, script);
    press();
    QVERIFY(server.waitForHeld(script));
    Dialogs::clearTestState();
    Dialogs::answerNextWithButton(QStringLiteral("QUITTER"));
    QTest::mouseClick(page->findChild<QWidget*>(QStringLiteral("backButton")), Qt::LeftButton);
    const bool questioned = Dialogs::shownTitles().contains(QStringLiteral("Enregistrement en cours"));
    if (asked) *asked = questioned;
    if (!questioned) Dialogs::clearTestState();
    QTRY_VERIFY_WITH_TIMEOUT(!p || !p->isVisible(), 20000);
    server.stop();
    QTRY_VERIFY_WITH_TIMEOUT(p.isNull(), 20000);
}

// The register lists' test classes: the list world, and today fixed at 5 March 2025 for the mention rules, so
// that what a mention may say about a date is the same whatever the day the tests run.
class RegisterListTestBase : public WorldTestBase<RegisterListWorld> {
protected:
    void init() override {
        WorldTestBase::init();
        MentionRules::setClockForTests([] { return QDate(2025, 3, 5); });
    }
    void cleanup() override {
        MentionRules::setClockForTests({});
        WorldTestBase::cleanup();
    }
};

// A road test against the trial server: the server on a free port with an administrator ("admin" / "Secret 1")
// and an agent ("agent" / "Agent 1") of town hall 1, and the window on its login screen.
class TrialRoadWorld {
public:
    // False (with the server's own words in `why`) when the server or an account could not be set up.
    // `seedActs` acts of each register are on the server from the start.
    bool begin(QString* why = nullptr, int seedActs = 0, int startTimeoutMs = TrialServerProcess::kReadyTimeoutMs) {
        env = std::make_unique<TestEnv>();
        serverDir = std::make_unique<QTemporaryDir>();
        server = std::make_unique<TrialServerProcess>(serverDir->path(), seedActs, startTimeoutMs);
        if (!server->isRunning()) {
            if (why) *why = server->errorOutput();
            return false;
        }
        ProcessState::reset();
        if (!QCoro::waitFor(AppConfig::saveIP(server->address()))) return false;
        QCoro::waitFor(AppConfig::saveConfig(1, QStringLiteral("Ziniaré")));
        if (!post("create_admin.php",
                  {{"mairie_id", "1"}, {"nom", "KABORÉ Admin"}, {"identifiant", "admin"}, {"password", "Secret 1"}},
                  why))
            return false;
        if (!post("create_user.php",
                  {{"mairie_id", "1"},
                   {"nom", "ZONGO Agent"},
                   {"identifiant", "agent"},
                   {"role", "Utilisateur"},
                   {"code_user", "AG1"},
                   {"password", TextUtils::sha256Hex("Agent 1")}},
                  why))
            return false;
        window = std::make_unique<MyApp>();
        window->resize(1100, 800);
        window->show();
        return true;
    }

    void end() {
        window.reset();
        Api::resetNetwork();
        server.reset();
        serverDir.reset();
        ProcessState::release();
        env.reset();
    }

    bool post(const char* script, const Fields& fields, QString* why = nullptr) {
        const HttpResult r = QCoro::waitFor(Api::postForm(Api::url(QString::fromLatin1(script)), fields, 10000));
        if (!r.http200() && why) *why = r.describe() + QStringLiteral(" ") + r.text();
        return r.http200();
    }

    // The screen of that type once it is on top (fatal when it does not come within 20 s).
    template <typename T> T* current() {
        T* page = nullptr;
        if (!QTest::qWaitFor([&] { return (page = qobject_cast<T*>(nav()->current())) != nullptr; }, 20000))
            qFatal("the expected screen did not open");
        return page;
    }
    // Clicks the menu's drawer entry "drawer" + id, unfolding its group first; false when it is missing or off.
    bool openFromDrawer(const QString& id) {
        auto* menu = current<MenuPrincipal>();
        menu->openDrawer();
        auto* entry = menu->drawer()->findChild<QPushButton*>(QStringLiteral("drawer") + id);
        if (!entry) return false;
        const QString group = entry->parentWidget()->objectName().mid(QStringLiteral("groupEntries").size());
        if (!group.isEmpty()) menu->drawer()->findChild<QPushButton*>(QStringLiteral("groupHeader") + group)->click();
        if (!entry->isEnabled()) return false;
        entry->click();
        return true;
    }

    // Signs in from the login screen; true once the menu shows.
    bool signIn(const QString& identifiant, const QString& password) {
        QWidget* login = nav()->current();
        if (!login || login->objectName() != QLatin1String("LoginPage")) return false;
        login->findChild<QLineEdit*>(QStringLiteral("identifiantField"))->setText(identifiant);
        login->findChild<QLineEdit*>(QStringLiteral("passwordField"))->setText(password);
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("loginButton")), Qt::LeftButton);
        return QTest::qWaitFor(
            [this] { return nav()->current() && nav()->current()->objectName() == QLatin1String("MenuPrincipal"); },
            15000);
    }

    // Logs out from the menu; true once the login screen shows.
    bool signOut() {
        QWidget* menu = nav()->current();
        auto* logout = menu ? menu->findChild<QAbstractButton*>(QStringLiteral("logoutButton")) : nullptr;
        if (!logout) return false;
        logout->click();
        return QTest::qWaitFor(
            [this] { return nav()->current() && nav()->current()->objectName() == QLatin1String("LoginPage"); }, 10000);
    }

    Navigator* nav() const { return window->navigator(); }

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<QTemporaryDir> serverDir;
    std::unique_ptr<TrialServerProcess> server;
    std::unique_ptr<MyApp> window;
};

// Reading the statistics screens: the cells of a table, a named label, the panel.
namespace StatsTestKit {
using Rows = QList<QStringList>;

// The cell texts of a table, row by row, in layout order.
inline Rows rowsOf(QWidget* table) {
    Rows rows;
    if (!table) return rows;
    for (int i = 0; i < table->layout()->count(); ++i) {
        QLayout* row = table->layout()->itemAt(i)->widget()->layout();
        QStringList cells;
        for (int j = 0; j < row->count(); ++j)
            cells << qobject_cast<QLabel*>(row->itemAt(j)->widget())->text();
        rows << cells;
    }
    return rows;
}

inline QString textOf(QWidget* root, const char* name) {
    auto* l = root->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<absent>");
}

// Presses "GÉNÉRER" and waits for the answer; false when it never came.
inline bool generate(QWidget* page, int timeoutMs = 15000) {
    QPushButton* g = page->findChild<QPushButton*>(QStringLiteral("genererButton"));
    g->click();
    return QTest::qWaitFor([g] { return g->isEnabled(); }, timeoutMs);
}

// Chooses the item holding `value` in the named drop-down; false when there is none.
inline bool choose(QWidget* page, const char* comboName, const QVariant& value) {
    auto* c = page->findChild<QComboBox*>(QString::fromLatin1(comboName));
    const int i = c ? c->findData(value) : -1;
    if (i < 0) return false;
    c->setCurrentIndex(i);
    return true;
}
} // namespace StatsTestKit

// The certificates' roads against the trial server: the reference data a login leaves, acts that another
// workstation registered, the list of miscellaneous acts found by act number, and the previews read as text.
class CertificateRoadWorld : public CertificateWorld {
public:
    // False (with the server's own words in `why`) when the trial server did not start.
    bool beginRoad(QString* why) {
        begin();
        m_serverDir = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<TrialServerProcess>(m_serverDir->path());
        if (!m_server->isRunning()) {
            *why = m_server->errorOutput();
            return false;
        }
        open(m_server->address(), 1);
        addTownHallRow(1);
        addSignatory(QStringLiteral("KABORÉ Issa"), QStringLiteral("Officier de l'Etat Civil"));
        addSignatory(QStringLiteral("ZONGO Marc"), QStringLiteral("Maire"));
        return true;
    }
    void endRoad() {
        Api::resetNetwork();
        m_server.reset();
        m_serverDir.reset();
        end();
    }
    // A form posted straight to a script; true when it answered 200.
    static bool post(const char* script, const Fields& fields) {
        return QCoro::waitFor(Api::postForm(Api::url(QString::fromLatin1(script)), fields, 10000)).http200();
    }

    template <typename Page> Page* openPage() {
        auto* page = new Page;
        nav()->open(page);
        return waitLoaded(page);
    }
    // Leaves the screen; typed work not saved (a certificate refused) is left on purpose.
    void back(QWidget* page) {
        QPointer<QWidget> p(page);
        if (Pending::unsaved(page)) Dialogs::answerNextWithButton(QStringLiteral("QUITTER"));
        page->findChild<QAbstractButton*>(QStringLiteral("backButton"))->click();
        if (!QTest::qWaitFor([this, p] { return !p || nav()->current() != p; }, 20000)) qFatal("screen still open");
    }
    // The document that the button's preview shows (empty when none came).
    static QByteArray previewDocument(QWidget* page, const char* button = "previewButton") {
        QByteArray document;
        closePreviewWhenLoaded(&document);
        press(page, button);
        // The caller checks what came.
        static_cast<void>(QTest::qWaitFor([&document] { return !document.isEmpty(); }, 20000));
        return document;
    }
    // The words of a PDF's first page ("" when it does not read as one).
    static QString pdfText(const QByteArray& document) {
        QBuffer buffer;
        buffer.setData(document);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument pdf;
        pdf.load(&buffer);
        if (pdf.status() != QPdfDocument::Status::Ready || pdf.pageCount() < 1) return {};
        return pdf.getAllText(0).text();
    }
    // The words of the first page of the document that the button's preview shows ("" when none).
    static QString previewText(QWidget* page, const char* button = "previewButton") {
        return pdfText(previewDocument(page, button));
    }

    RegisterListPage* openActesList() {
        auto* list = qobject_cast<RegisterListPage*>(ScreenFactory::create(QStringLiteral("ListeActesDiversPage")));
        if (!list) qFatal("the list of miscellaneous acts is not registered");
        nav()->open(list);
        if (!QTest::qWaitFor([list] { return !list->isLoading(); }, 20000)) qFatal("list still loading");
        return list;
    }
    static int rowOf(RegisterListPage* list, const QString& numero) {
        for (int i = 0; i < list->model()->rowCount(); ++i)
            if (list->model()->member(i, QStringLiteral("numero_identifiant")) == numero) return i;
        return -1;
    }
    static QString member(RegisterListPage* list, const QString& numero, const QString& key) {
        const int row = rowOf(list, numero);
        return row < 0 ? QString() : list->model()->member(row, key);
    }
    // Opens the row's correction from its "Modifier" action, once loaded.
    template <typename Page> Page* openCorrection(RegisterListPage* list, const QString& numero) {
        // A screen just closed keeps its act busy until the list has taken its result (and read itself again).
        int row = -1;
        const bool ready = QTest::qWaitFor(
            [&] {
                row = rowOf(list, numero);
                return !list->isLoading() && row >= 0 && !list->model()->isBusyRow(row);
            },
            20000);
        if (!ready) qFatal("act %s not listed, or still busy", qPrintable(numero));
        clickRowAction(list, row, "editButton");
        Page* page = nullptr;
        if (!QTest::qWaitFor([&] { return (page = qobject_cast<Page*>(nav()->current())) != nullptr; }, 20000))
            qFatal("no correction screen for %s", qPrintable(numero));
        return waitLoaded(page);
    }
    // Waits until the list, back on top, has reloaded into the expected state.
    // No act is busy any more either: the screen that closed has been taken back by the list.
    bool listBackUntil(RegisterListPage* list, const std::function<bool()>& check) {
        const auto noneBusy = [list] {
            for (int i = 0; i < list->model()->rowCount(); ++i)
                if (list->model()->isBusyRow(i)) return false;
            return true;
        };
        return QTest::qWaitFor([&] { return nav()->current() == list && !list->isLoading() && noneBusy() && check(); },
                               20000);
    }

private:
    std::unique_ptr<QTemporaryDir> m_serverDir;
    std::unique_ptr<TrialServerProcess> m_server;
};

// The certificates' road test classes: the road world begun against a fresh trial server before each test.
class CertificateRoadTestBase : public ScreenTestBase, public CertificateRoadWorld {
protected:
    void init() override {
        ScreenTestBase::init();
        QString why;
        QVERIFY2(beginRoad(&why), qPrintable(why));
    }
    void cleanup() override {
        endRoad();
        ScreenTestBase::cleanup();
    }
};
