// The users and centres screens against a fake server: lists, form dialogs, saves and deletions.
#include "admin_dialogs.h"
#include "faults.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "test_registry.h"
#include "waits.h"

#include "app/my_app.h"
#include "machinery/screen_factory.h"
#include "screens/admin/centre.h"
#include "screens/admin/gestion_utilisateurs.h"
#include "services/text_utils.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QTest>

using Texts = QHash<QString, QString>;

namespace {

// Row shared by the user tests. The id is a JSON number, yet the edit and deletion tests expect it
// posted as the text "12". Tests that need a variant change a copy.
const QJsonObject kAwaAgent{
    {"id", 12}, {"nom", "OUEDRAOGO Awa"}, {"identifiant", "awa"}, {"role", "Super-Utilisateur"}, {"code_user", "A01"}};

// Wraps the rows in the success envelope the users screen expects. The envelope says success even
// when a caller sends it with status 500, which lets a test set the HTTP status against the body.
QJsonObject usersAnswer(const QJsonArray& users) {
    return QJsonObject{{"status", "success"}, {"message", "ok"}, {"users", users}};
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a `_data` twin once per row of its
// table. Each test builds its own AdminWorld, scripts the fake server, opens a page and waits for
// the first load before acting, since the page fetches on opening. Dialog answers are queued
// before the click or call that opens the dialog, and what their handlers captured is compared
// afterwards. Later checks count requests, so an extra fetch or save fails a test just as a
// missing one does.
class TestAdminUsersCentres : public ScreenTestBase {
    Q_OBJECT

private Q_SLOTS:
    // ---------------------------------------------------------------- users

    void usersListOutcomes_data() {
        // `second` answers the refresh, after a first load that gave one row. A failure row
        // therefore expects 1: the list already on screen is kept.
        QTest::addColumn<FakeAnswer>("second");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QColor>("colour");
        // The second user has just an id and a name, so a row without login, role or code must
        // still be accepted. The empty notice stands for a silent success.
        QTest::newRow("new list") << FakeServer::json(usersAnswer({kAwaAgent, QJsonObject{{"id", 13}, {"nom", "B"}}}))
                                  << 2 << QString() << QColor();
        // The body alone would be a valid empty list. One row remaining shows that the HTTP status
        // is judged before the users are taken.
        QTest::newRow("http 500") << FakeServer::json(usersAnswer({}), 500) << 1 << "Erreur HTTP: 500" << Theme::error;
        QTest::newRow("refusal") << FakeServer::jsonText(R"({"status":"error","message":"Mairie inconnue"})") << 1
                                 << "Mairie inconnue" << Theme::warning;
        // With no message from the server, the screen supplies its own text but keeps the warning
        // colour of a refusal.
        QTest::newRow("refusal without message")
            << FakeServer::jsonText(R"({"status":"error"})") << 1 << "Erreur serveur" << Theme::warning;
        // A success without its list is treated as a failed request, with the same text and colour
        // as a timeout, and not as an empty list.
        QTest::newRow("users missing") << FakeServer::jsonText(R"({"status":"success"})") << 1
                                       << "Erreur : Serveur inaccessible ou délai dépassé" << Theme::error;
        // An object where an array is expected must not be read as zero users, which would clear
        // the screen.
        QTest::newRow("users not a list") << FakeServer::jsonText(R"({"status":"success","users":{}})") << 1
                                          << "Erreur : Serveur inaccessible ou délai dépassé" << Theme::error;
        QTest::newRow("not json") << FakeServer::jsonText("<b>Warning</b>") << 1
                                  << "Erreur : Serveur inaccessible ou délai dépassé" << Theme::error;
        // The late answer holds an empty list, so applying it after the timeout would drop the
        // count from 1 to 0.
        FakeAnswer late = FakeServer::json(usersAnswer({}));
        late.delayMs = 3000;
        QTest::newRow("timeout") << late << 1 << "Erreur : Serveur inaccessible ou délai dépassé" << Theme::error;
    }
    // Loads one agent without a notice, then refreshes with the row's answer and compares the
    // list, the notice and its colour.
    void usersListOutcomes() {
        QFETCH(FakeAnswer, second);
        QFETCH(int, rows);
        QFETCH(QString, notice);
        QFETCH(QColor, colour);
        AdminWorld w;
        // Answers are given out in request order: the first to the load made on opening, the
        // second to the click on refresh.
        w.server.setSequence("get_users.php", {FakeServer::json(usersAnswer({kAwaAgent})), second});
        auto* page = w.open<GestionUtilisateursPage>();
        // Loading is already on when `open` returns, so the wait below cannot pass before the
        // first fetch has begun.
        QVERIFY(page->isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(page->rows().size(), 1);
        QCOMPARE(w.server.last("get_users.php").fields, (Fields{{"mairie_id", "7"}}));
        // The detail line joins role and login. The code "A01" is not part of it.
        QCOMPARE(page->findChild<QLabel*>("userDetail")->text(), QString("Super-Utilisateur - ID: awa"));
        // An empty history here means that a notice found after the refresh comes from the
        // refresh.
        QVERIFY(Notices::history().isEmpty());

        // Placed after the first load has ended, so only the refresh can be affected.
        w.shortTimeoutsOnTimeoutRow();
        page->findChild<QAbstractButton*>("refreshButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // The count proves that the click sent a request. Without it, the failure rows could pass
        // on the list left from the first load.
        QTRY_COMPARE_WITH_TIMEOUT(w.server.count("get_users.php"), 2, 20000);
        QCOMPARE(page->rows().size(), rows);
        // A lower bound: extra cards would pass, so the exact number of agents rests on `rows()`
        // above.
        QCOMPARE(page->findChildren<QWidget*>("userCard").size() >= rows, true);
        // A silent row has a default QColor in its table, which is not compared because there is
        // no notice to compare it with.
        if (notice.isEmpty()) {
            QVERIFY(Notices::history().isEmpty());
        } else {
            QCOMPARE(lastNoticeText(), notice);
            QCOMPARE(Notices::last().color, colour);
        }
    }

    // An empty list is a valid result: the page shows a visible label in place of cards.
    void emptyListSaysSo() {
        AdminWorld w;
        w.server.setJson("get_users.php", usersAnswer({}));
        auto* page = w.open<GestionUtilisateursPage>();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        auto* empty = page->findChild<QLabel*>("emptyLabel");
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->text(), QString("Aucun agent trouvé pour cette mairie."));
    }

    // Follows a creation from the add button to the reload, with blanks around each typed value to
    // show what is trimmed before sending.
    void newAgentIsSentTrimmedWithDigest() {
        AdminWorld w;
        w.server.setJson("get_users.php", usersAnswer({}));
        w.server.setJson("create_user.php", QJsonObject{{"status", "success"}, {"message", "Créé"}});
        auto* page = w.open<GestionUtilisateursPage>();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // Shared with the handler, which collects field messages into it. The empty key list
        // passed below asks for none, as this save is expected to go through.
        auto errors = std::make_shared<QHash<QString, QString>>();
        // Queued before the click, because the title is checked as soon as the click returns.
        Dialogs::answerNext(AdminDialogs::fillAndSave({{"nom", "  KABORE Issa "},
                                                       {"identifiant", " issa "},
                                                       {"code_user", " K07 "},
                                                       {"password", " Secret+1 "},
                                                       {"confirm_password", " Secret+1 "}},
                                                      {{"role", "Administrateur"}}, errors, {}));
        page->findChild<QAbstractButton*>("addButton")->click();
        QCOMPARE(Dialogs::shownTitles().value(0), QString("Nouvel Agent"));
        QTRY_COMPARE_WITH_TIMEOUT(w.server.count("create_user.php"), 1, 20000);
        // The comparison covers the whole field list, so an extra field such as `confirm_password`
        // would fail it. The password is trimmed before hashing: " Secret+1 " goes out as the
        // digest of "Secret+1".
        QCOMPARE(w.server.last("create_user.php").fields, (Fields{{"mairie_id", "7"},
                                                                  {"nom", "KABORE Issa"},
                                                                  {"identifiant", "issa"},
                                                                  {"role", "Administrateur"},
                                                                  {"code_user", "K07"},
                                                                  {"password", TextUtils::sha256Hex("Secret+1")}}));
        // Success is green without a mark, and the list is read again.
        QTRY_COMPARE_WITH_TIMEOUT(w.server.count("get_users.php"), 2, 20000);
        // The reload must end before the test does, or its answer could arrive while the page is
        // being torn down.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // The first notice is the one about the save, whatever the reload might add after it.
        QCOMPARE(Notices::history().first().text, QString("Opération réussie"));
        QCOMPARE(Notices::history().first().color, Theme::success);
    }

    // An edit with the password left empty posts an empty string in place of a digest, and adds
    // `user_id` after the fields a creation sends.
    void editWithoutPasswordSendsEmpty() {
        AdminWorld w;
        w.server.setJson("get_users.php", usersAnswer({kAwaAgent}));
        w.server.setJson("update_user.php", QJsonObject{{"status", "success"}});
        auto* page = w.open<GestionUtilisateursPage>();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        auto errors = std::make_shared<QHash<QString, QString>>();
        // Something in the confirmation alone is not checked: no password is being changed.
        Dialogs::answerNext([errors](QDialog* d) {
            QCOMPARE(d->findChild<QLineEdit*>("nom")->text(), QString("OUEDRAOGO Awa"));
            QCOMPARE(d->findChild<QLineEdit*>("password")->echoMode(), QLineEdit::Password);
            QCOMPARE(d->findChild<FormKit::ChoiceBox*>("role")->currentText(), QString("Super-Utilisateur"));
            // The password field stays empty. The request counted below shows that the lone "zzz"
            // did not block the save.
            AdminDialogs::fillAndSave({{"confirm_password", "zzz"}}, {}, errors, {"confirm_password"})(d);
        });
        // The list holds one agent, so the first edit button found is Awa's.
        page->findChild<QAbstractButton*>("editButton")->click();
        QCOMPARE(Dialogs::shownTitles().value(0), QString("Modifier Agent"));
        QTRY_COMPARE_WITH_TIMEOUT(w.server.count("update_user.php"), 1, 20000);
        // Untouched fields are sent again with the values of the row, so the update carries the
        // full record and not just the changes.
        QCOMPARE(w.server.last("update_user.php").fields, (Fields{{"mairie_id", "7"},
                                                                  {"nom", "OUEDRAOGO Awa"},
                                                                  {"identifiant", "awa"},
                                                                  {"role", "Super-Utilisateur"},
                                                                  {"code_user", "A01"},
                                                                  {"password", ""},
                                                                  {"user_id", "12"}}));
        // As after a creation, the screen reads the list again instead of patching its own row.
        QTRY_COMPARE_WITH_TIMEOUT(w.server.count("get_users.php"), 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
    }

    void userFormChecks_data() {
        // A null value becomes `std::nullopt` in the test and opens the form for a new agent. An
        // object opens it for editing that row.
        QTest::addColumn<QJsonValue>("row"); // null: a new agent
        QTest::addColumn<Texts>("texts");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        // This set fills each text field with a valid value, so a table row can spoil one of them
        // and watch the message of that field.
        const QHash<QString, QString> full{
            {"nom", "A"}, {"identifiant", "a"}, {"code_user", "c"}, {"password", "pw"}, {"confirm_password", "pw"}};
        // Returns a changed copy: `insert` replaces the value of an existing key, and `full`
        // itself stays valid for the next row.
        auto with = [full](const QString& k, const QString& v) {
            auto t = full;
            t.insert(k, v);
            return t;
        };
        QTest::newRow("blank name") << QJsonValue() << with("nom", "   ") << "nom"
                                    << "Obligatoire";
        QTest::newRow("blank login") << QJsonValue() << with("identifiant", " ") << "identifiant"
                                     << "Obligatoire";
        QTest::newRow("blank code") << QJsonValue() << with("code_user", "  ") << "code_user"
                                    << "Obligatoire";
        // The confirmation still holds "pw", but the message watched is the one on the password
        // field, which must say the field is required.
        QTest::newRow("new without password") << QJsonValue() << with("password", "") << "password"
                                              << "Obligatoire";
        QTest::newRow("blank password") << QJsonValue() << with("password", "   ") << "password"
                                        << "Obligatoire";
        // On an edit an empty password means "unchanged", but blanks alone are refused. The
        // emptiness that allows the save is thus tested before trimming.
        QTest::newRow("blank password on edit") << QJsonValue(kAwaAgent) << with("password", "  ") << "password"
                                                << "Obligatoire";
        QTest::newRow("confirmation missing") << QJsonValue() << with("confirm_password", "") << "confirm_password"
                                              << "Obligatoire";
        // The two entries are compared as typed: "pw" and "pw " differ, although the password is
        // trimmed before it is sent.
        QTest::newRow("differ by a blank") << QJsonValue() << with("confirm_password", "pw ") << "confirm_password"
                                           << "Les mots de passe ne correspondent pas";
        // Changes a copy, so the shared agent keeps its role for the other tests.
        QJsonObject foreign = kAwaAgent;
        foreign.insert("role", "Chef de service");
        QTest::newRow("role outside the list") << QJsonValue(foreign) << full << "role"
                                               << "Obligatoire";
    }
    // Opens the form on the given row, tries to save, and checks both the field message and that
    // nothing was sent.
    void userFormChecks() {
        QFETCH(QJsonValue, row);
        QFETCH(Texts, texts);
        QFETCH(QString, key);
        QFETCH(QString, message);
        AdminWorld w;
        w.server.setJson("get_users.php", usersAnswer({}));
        auto* page = w.open<GestionUtilisateursPage>();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        auto errors = std::make_shared<QHash<QString, QString>>();
        QString shownRole;
        // Capturing by reference works because the dialog runs inside `_showUserForm`, so the
        // locals are still alive and are filled when that call returns.
        Dialogs::answerNext([&](QDialog* d) {
            // Read before the helper fills the form, so this is the role as the form first shows
            // it.
            shownRole = d->findChild<FormKit::ChoiceBox*>("role")->currentText();
            AdminDialogs::fillAndSave(texts, {}, errors, {key})(d);
        });
        // Called directly, as the edited row need not be in the page's list, which is empty here.
        page->_showUserForm(row.isObject() ? std::optional<QJsonObject>(row.toObject()) : std::nullopt);
        QCOMPARE(errors->value(key), message);
        if (key == "role") QCOMPARE(shownRole, QString("Chef de service")); // shown as held, never a wrong item
        // Leaves time for a request sent by mistake to reach the server. Without the pause a count
        // of zero could just mean it was too early.
        QTest::qWait(50);
        // Counts cannot be negative, so a sum of zero clears both scripts at once.
        QCOMPARE(w.server.count("create_user.php") + w.server.count("update_user.php"), 0);
    }

    // A password message shown by a refused save goes as soon as its field passes, whichever of the two fields
    // was then typed in; a field still failing shows what it fails on now.
    void agentPasswordMessagesFollowTheTyping_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        // The watched field and the field typed in can differ, because a change in the password
        // also decides whether the confirmation matches.
        QTest::addColumn<QString>("key"); // the field whose message is watched
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("changed"); // the field then typed in, emptied first
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        const QString required = "Obligatoire";
        const QString differ = "Les mots de passe ne correspondent pas";
        // Both fields start empty. Once "Secret+1" is typed, the password passes on its own and
        // its message goes, even though the confirmation is still empty.
        QTest::newRow("password typed") << ""
                                        << ""
                                        << "password" << required << "password"
                                        << "Secret+1"
                                        << "";
        QTest::newRow("matching confirmation typed") << "Secret+1"
                                                     << "Secret"
                                                     << "confirm_password" << differ << "confirm_password"
                                                     << "Secret+1"
                                                     << "";
        // The confirmation is not touched: changing the password from "Secret+1" to "Secret" makes
        // the two equal, and that must clear the message under the other field.
        QTest::newRow("password made like the confirmation") << "Secret+1"
                                                             << "Secret"
                                                             << "confirm_password" << differ << "password"
                                                             << "Secret"
                                                             << "";
        // The message changes instead of going away: the confirmation is no longer empty, so
        // "required" gives way to "do not match".
        QTest::newRow("confirmation typed but different") << "Secret+1"
                                                          << ""
                                                          << "confirm_password" << required << "confirm_password"
                                                          << "Secret" << differ;
    }
    // Saves once to raise the messages, types into one field while the form stays open, and
    // compares the watched message before and after.
    void agentPasswordMessagesFollowTheTyping() {
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, key);
        QFETCH(QString, before);
        QFETCH(QString, changed);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        AdminWorld w;
        w.server.setJson("get_users.php", usersAnswer({}));
        auto* page = w.open<GestionUtilisateursPage>();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QString shownBefore;
        QString shownAfter;
        // The whole sequence happens inside the handler, while the dialog is open. The strings it
        // captures are compared once the form has closed.
        Dialogs::answerNext([&](QDialog* d) {
            // These values are set by code. The field under test is typed with key events further
            // down, because Qt reports `textEdited` for typing but not for `setText`.
            for (const auto& [field, text] : {std::pair<QString, QString>{"nom", "KABORE Issa"},
                                              {"identifiant", "issa"},
                                              {"code_user", "K07"},
                                              {"password", password},
                                              {"confirm_password", confirm}})
                d->findChild<QLineEdit*>(field)->setText(text);
            clickButton(d, "ENREGISTRER");
            // The save was refused, so the form must still be open. A closed form would have no
            // messages to follow.
            QVERIFY(d->isVisible());
            shownBefore = fieldError(d, key);
            auto* edit = d->findChild<QLineEdit*>(changed);
            // Without clearing, the keys would be added to the old text: "Secret" followed by
            // "Secret+1" gives "SecretSecret+1", which matches nothing.
            edit->clear();
            QTest::keyClicks(edit, typed);
            shownAfter = fieldError(d, key);
            // Typed by the agent: the cancel asks first.
            QString asked;
            // The answer is queued before `reject`, since the question appears during that call.
            answerQuestion(&asked, "QUITTER");
            d->reject();
        });
        page->_showUserForm(std::nullopt);
        QCOMPARE(shownBefore, before);
        QCOMPARE(shownAfter, after);
        // Lets all traffic finish first, so the zero count below is final.
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(w.server.count("create_user.php"), 0);
    }

    // Typed work in a form is not lost without a question: after the agent typed or picked, ANNULER, Escape or a
    // click beside the card asks "Quitter sans enregistrer ?"; RESTER keeps the form and its text, QUITTER closes
    // it. Untouched (what the form was filled with included), it closes at once. Either way nothing is sent and
    // the screen holds no typing afterwards.
    void formAsksBeforeTypingIsLost_data() {
        QTest::addColumn<QString>("screen");
        // The name is used to look up either a text field or a choice box, so one column covers
        // typing and picking.
        QTest::addColumn<QString>("field"); // "" when nothing is typed
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("answer"); // "" when no question is expected
        QTest::newRow("agent, untouched, cancel") << "users"
                                                  << ""
                                                  << "cancel"
                                                  << "";
        QTest::newRow("agent, untouched, beside") << "users"
                                                  << ""
                                                  << "beside"
                                                  << "";
        // Staying is the one outcome that leaves the form open, and the test tells it from the
        // others by comparing `answer` with "RESTER".
        QTest::newRow("agent, name, cancel, stay") << "users"
                                                   << "nom"
                                                   << "cancel"
                                                   << "RESTER";
        QTest::newRow("agent, name, escape, quit") << "users"
                                                   << "nom"
                                                   << "escape"
                                                   << "QUITTER";
        QTest::newRow("agent, password, beside, stay") << "users"
                                                       << "password"
                                                       << "beside"
                                                       << "RESTER";
        // Picking from a choice box counts as typed work too, even though no key is pressed.
        QTest::newRow("agent, role picked, cancel, quit") << "users"
                                                          << "role"
                                                          << "cancel"
                                                          << "QUITTER";
        QTest::newRow("centre, untouched, escape") << "centres"
                                                   << ""
                                                   << "escape"
                                                   << "";
        QTest::newRow("centre, name, beside, quit") << "centres"
                                                    << "nom_centre"
                                                    << "beside"
                                                    << "QUITTER";
        QTest::newRow("centre, code, escape, stay") << "centres"
                                                    << "code_centre"
                                                    << "escape"
                                                    << "RESTER";
        QTest::newRow("centre, type picked, cancel, stay") << "centres"
                                                           << "type_centre"
                                                           << "cancel"
                                                           << "RESTER";
    }
    // Types or picks, leaves in the given way, and notes inside the handler whether the form
    // survived and with what text.
    void formAsksBeforeTypingIsLost() {
        QFETCH(QString, screen);
        QFETCH(QString, field);
        QFETCH(QString, way);
        QFETCH(QString, answer);
        const bool users = screen == "users";
        AdminWorld w;
        // Both lists are scripted, as the row decides which screen is opened.
        w.server.setJson("get_users.php", usersAnswer({}));
        w.server.setJsonText("get_centres.php", "[]");
        // The two branches need one common pointer type, hence the casts to the list page base
        // that the rest of the test works through.
        AdminListPage* page = users ? static_cast<AdminListPage*>(w.open<GestionUtilisateursPage>())
                                    : static_cast<AdminListPage*>(w.open<CentrePage>());
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        const QString title = users ? "Nouvel Agent" : "Nouveau Centre";
        bool open = false;
        QString text;
        QString asked;
        Dialogs::answerNext([&](QDialog* d) {
            auto* edit = d->findChild<QLineEdit*>(field);
            // The choice box is looked for first. A text field is typed into with real key events,
            // because filling it from code is not meant to count as typing.
            if (auto* choice = d->findChild<FormKit::ChoiceBox*>(field))
                choice->choose(users ? "Administrateur" : "CSPS");
            else if (edit)
                QTest::keyClicks(edit, "K7");
            // Queued only when a question is expected. For untouched forms the list of titles
            // below shows that none appeared.
            if (!answer.isEmpty()) answerQuestion(&asked, answer);
            if (way == "cancel") {
                clickButton(d, "ANNULER");
            } else if (way == "escape") {
                QTest::keyClick(d, Qt::Key_Escape);
            } else {
                // The dialog covers more than its card. The point (3, 3) is checked to be outside
                // the card, otherwise the click would land on the form and test nothing.
                auto* veiled = qobject_cast<Dialogs::VeiledDialog*>(d);
                QVERIFY(veiled && !veiled->card()->geometry().contains(QPoint(3, 3)));
                QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(3, 3));
            }
            // State and text are read before the forced close below, after which each form would
            // count as closed.
            open = d->isVisible();
            if (edit) text = edit->text();
            d->done(QDialog::Rejected); // past the question, whatever it was answered
        });
        page->findChild<QAbstractButton*>("addButton")->click();
        // The full list of titles is compared, so a question too many fails as surely as a missing
        // one.
        const QStringList titles =
            answer.isEmpty() ? QStringList{title} : QStringList{title, QStringLiteral("Quitter sans enregistrer ?")};
        QCOMPARE(Dialogs::shownTitles(), titles);
        if (!answer.isEmpty()) QCOMPARE(asked, QString("Les informations saisies seront perdues."));
        // Untouched forms have an empty answer, so they are expected closed, as are those answered
        // "QUITTER".
        QCOMPARE(open, answer == "RESTER");
        // The choice rows are left out because they have no typed text. The text survives even
        // under "QUITTER", since it is read before the dialog is destroyed.
        if (field == "nom" || field == "nom_centre" || field == "code_centre" || field == "password")
            QCOMPARE(text, QString("K7"));
        // The typing went with the form: leaving the screen now asks nothing.
        QVERIFY(!page->isModified());
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(w.server.count(users ? "create_user.php" : "create_centre.php"), 0);
    }

    // A row without any role opens on a default. This differs from a role outside the list, which
    // is shown as held and refused on saving.
    void agentWithoutRoleOpensAsUtilisateur() {
        AdminWorld w;
        w.server.setJson("get_users.php", usersAnswer({}));
        auto* page = w.open<GestionUtilisateursPage>();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // The key is removed, not set to an empty string, so the form has to deal with a missing
        // value.
        QJsonObject noRole = kAwaAgent;
        noRole.remove("role");
        QString shown;
        Dialogs::answerNext([&](QDialog* d) {
            shown = d->findChild<FormKit::ChoiceBox*>("role")->value();
            // Nothing was typed, so this closes the form without a question and no second answer
            // is queued.
            d->reject();
        });
        page->_showUserForm(noRole);
        QCOMPARE(shown, QString("Utilisateur"));
    }

    void userSaveOutcomes_data() {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QColor>("colour");
        // Only an accepted save reads the list again. After a failure the list on screen is left
        // as it is.
        QTest::addColumn<bool>("reloads");
        // The server's "x" is not shown: on this screen a successful save has a fixed text.
        QTest::newRow("success") << FakeServer::jsonText(R"({"status":"success","message":"x"})") << "Opération réussie"
                                 << Theme::success << true;
        QTest::newRow("refusal") << FakeServer::jsonText(R"({"status":"error","message":"Identifiant déjà utilisé"})")
                                 << "Identifiant déjà utilisé" << Theme::warning << false;
        // A save needs both a good HTTP status and a success in the body. With 500 the success is
        // refused, and as there is no message the default text is shown.
        QTest::newRow("success under 500")
            << FakeServer::jsonText(R"({"status":"success"})", 500) << "Erreur serveur" << Theme::warning << false;
        // An error status does not hide the JSON body: the server's own message is still read and
        // shown as a warning.
        QTest::newRow("json 409") << FakeServer::jsonText(R"({"status":"error","message":"Conflit"})", 409) << "Conflit"
                                  << Theme::warning << false;
        // A body that is not JSON is reported as a connection failure, in the error colour, rather
        // than as a refusal by the server.
        FakeAnswer html;
        html.status = 500;
        html.contentType = "text/html";
        html.body = "<html>Internal Server Error</html>";
        QTest::newRow("html page") << html << "Erreur de connexion" << Theme::error << false;
        // The late body would be a success. Reporting an error shows that the wait was given up
        // before it came.
        FakeAnswer late = FakeServer::jsonText(R"({"status":"success"})");
        late.delayMs = 3000;
        QTest::newRow("timeout") << late << "Erreur de connexion" << Theme::error << false;
    }
    // Calls the save directly with `false`, which posts to the creation script, so the outcome is
    // tested without going through the form.
    void userSaveOutcomes() {
        QFETCH(FakeAnswer, answer);
        QFETCH(QString, notice);
        QFETCH(QColor, colour);
        QFETCH(bool, reloads);
        AdminWorld w;
        w.server.setJson("get_users.php", usersAnswer({kAwaAgent}));
        w.server.setAnswer("create_user.php", answer);
        auto* page = w.open<GestionUtilisateursPage>();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // Comes after the first load, so that load cannot be the one that times out.
        w.shortTimeoutsOnTimeoutRow();
        page->_saveUserOnline({{"mairie_id", "7"}}, false);
        QVERIFY(page->isLoading());
        // Waits for a notice count of exactly one, so a save reported twice within the wait would
        // not pass unnoticed later on.
        QTRY_COMPARE_WITH_TIMEOUT(Notices::history().size(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(lastNoticeText(), notice);
        QCOMPARE(Notices::last().color, colour);
        // A reload started after the notice needs a moment to reach the server before it can be
        // counted.
        QTest::qWait(30);
        QCOMPARE(w.server.count("get_users.php"), reloads ? 2 : 1);
        // The fake list does not change, so one row is right whether the list was reloaded or
        // kept.
        QCOMPARE(page->rows().size(), 1);
    }

    void userDeletion_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("confirmed") << "OUI, SUPPRIMER" << FakeServer::jsonText(R"({"status":"success"})")
                                   << "Agent supprimé" << Theme::success;
        // Unlike a save, a deletion accepts a success in the body even under HTTP 500.
        QTest::newRow("judged on status alone")
            << "OUI, SUPPRIMER" << FakeServer::jsonText(R"({"status":"success"})", 500) << "Agent supprimé"
            << Theme::success;
        QTest::newRow("refused") << "OUI, SUPPRIMER" << FakeServer::jsonText(R"({"status":"error"})")
                                 << "Erreur suppression" << Theme::warning;
        QTest::newRow("not json") << "OUI, SUPPRIMER" << FakeServer::jsonText("oops") << "Erreur de connexion"
                                  << Theme::error;
        // The answer is a placeholder, because declining must send no request at all.
        QTest::newRow("declined") << "NON" << FakeAnswer{} << QString() << QColor();
    }
    // Answers the confirmation, then checks the request, the notice and whether the list was read
    // again.
    void userDeletion() {
        QFETCH(QString, button);
        QFETCH(FakeAnswer, answer);
        QFETCH(QString, notice);
        QFETCH(QColor, colour);
        AdminWorld w;
        w.server.setJson("get_users.php", usersAnswer({kAwaAgent}));
        w.server.setAnswer("delete_user.php", answer);
        auto* page = w.open<GestionUtilisateursPage>();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QString text;
        // Also records the text of the question, so the agent's name in it can be checked
        // whichever button is pressed.
        answerQuestion(&text, button);
        page->findChild<QAbstractButton*>("deleteButton")->click();
        QCOMPARE(Dialogs::shownTitles().value(0), QString("Confirmation"));
        QCOMPARE(text, QString("Voulez-vous vraiment supprimer l'agent OUEDRAOGO Awa ?"));
        // The declined row ends here: after a short pause for a stray request, the server must
        // have seen no deletion.
        if (notice.isEmpty()) {
            QTest::qWait(50);
            QCOMPARE(w.server.count("delete_user.php"), 0);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(Notices::history().size(), 1, 20000);
        // A deletion posts the agent's id alone, without the `mairie_id` that saves carry.
        QCOMPARE(w.server.last("delete_user.php").fields, (Fields{{"user_id", "12"}}));
        QCOMPARE(lastNoticeText(), notice);
        QCOMPARE(Notices::last().color, colour);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // The colour serves as the success flag: 2 requests mean the first load plus a reload, 1
        // means the list was left alone.
        QCOMPARE(w.server.count("get_users.php"), colour == Theme::success ? 2 : 1);
    }

    // The answer of a fetch overtaken by a later one is dropped.
    void supersededFetchIsIgnored() {
        AdminWorld w;
        // The two answers differ in length and names, one agent against two, so the list shown at
        // the end tells which answer was used.
        FakeAnswer slow = FakeServer::json(usersAnswer({kAwaAgent}));
        slow.delayMs = 400;
        w.server.setSequence("get_users.php",
                             {slow, FakeServer::json(usersAnswer({QJsonObject{{"id", 1}, {"nom", "Neuf"}},
                                                                  QJsonObject{{"id", 2}, {"nom", "Autre"}}}))});
        auto* page = w.open<GestionUtilisateursPage>();
        QVERIFY(w.server.waitForRequest("get_users.php", 1)); // the slow answer goes to the first fetch
        // Starts a second fetch while the first is still waiting for its 400 ms answer, so the
        // answers arrive in the opposite order to the requests.
        page->_fetchUsersFromServer();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QVERIFY(waitForNetworkIdle()); // the slow answer has come too
        // If the slow answer had been applied last, the list would hold one row, for Awa.
        QCOMPARE(page->rows().size(), 2);
        QCOMPARE(page->rows().first().value("nom").toString(), QString("Neuf"));
    }

    // ---------------------------------------------------------------- centres

    void centresListOutcomes_data() {
        // Two ways to set the second answer: a named fault applied to the server, or a ready
        // answer. When a fault is named, the `second` column is not used.
        QTest::addColumn<QString>("fault"); // "" = the answer below
        QTest::addColumn<FakeAnswer>("second");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QColor>("colour");
        // This script answers with a bare array, not with the envelope used for users.
        QTest::newRow("list") << QString() << FakeServer::jsonText(R"([{"id":1},{"id":2}])") << 2 << QString()
                              << QColor();
        // A body of white space alone is read as an empty list: the rows go away and no notice is
        // shown.
        QTest::newRow("empty body") << QString() << FakeServer::jsonText("  \n") << 0 << QString() << QColor();
        // An object in place of the array is read as a refusal, and its message is shown while the
        // old row stays.
        QTest::newRow("error answer") << QString()
                                      << FakeServer::jsonText(R"({"status":"error","message":"Base indisponible"})")
                                      << 1 << "Base indisponible" << Theme::warning;
        // The body is a valid empty list, but the status wins and the row is kept. Here an HTTP
        // error is a warning, while the users screen shows it in the error colour.
        QTest::newRow("http 500") << QString() << FakeServer::jsonText("[]", 500) << 1 << "Erreur serveur : 500"
                                  << Theme::warning;
        QTest::newRow("not json") << "not_json" << FakeAnswer{} << 1 << "Erreur de connexion" << Theme::error;
        QTest::newRow("timeout") << "timeout" << FakeAnswer{} << 1 << "Erreur de connexion" << Theme::error;
        QTest::newRow("unreachable") << "unreachable" << FakeAnswer{} << 1 << "Erreur de connexion" << Theme::error;
    }
    // Loads one centre, changes how the server answers, fetches again, and compares the rows, the
    // empty label and the notice.
    void centresListOutcomes() {
        QFETCH(QString, fault);
        QFETCH(FakeAnswer, second);
        QFETCH(int, rows);
        QFETCH(QString, notice);
        QFETCH(QColor, colour);
        AdminWorld w;
        w.server.setJsonText("get_centres.php", R"([{"id":5,"nom_centre":"Mairie centrale","type_centre":"Mairie",
                                                    "code_centre":"M01","localisation":"Secteur 4"}])");
        auto* page = w.open<CentrePage>();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(page->rows().size(), 1);
        // Centres are read with GET and the id in the query string, while the users list gets it
        // among the posted fields.
        QCOMPARE(w.server.last("get_centres.php").method, QString("GET"));
        QCOMPARE(w.server.last("get_centres.php").queryValue("mairie_id"), QString("7"));
        // Replaces the standing answer only after the first load was checked, so the fault can hit
        // nothing but the second fetch.
        if (fault.isEmpty())
            w.server.setAnswer("get_centres.php", second);
        else {
            if (fault == "unreachable") Api::resetNetwork();
            applyFault(w.server, "get_centres.php", fault);
        }
        w.shortTimeoutsOnTimeoutRow();
        page->_fetchCentresFromServer();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(page->rows().size(), rows);
        // The label depends on the rows held, not on the last answer: after a failed fetch the old
        // centre is still listed and the label stays hidden.
        QCOMPARE(page->findChild<QLabel*>("emptyLabel")->isVisible(), rows == 0);
        if (notice.isEmpty()) {
            QVERIFY(Notices::history().isEmpty());
        } else {
            QCOMPARE(lastNoticeText(), notice);
            QCOMPARE(Notices::last().color, colour);
        }
    }

    // Uses one full row and one without type or location, to show both the normal card and what
    // stands in for missing values.
    void centreCardsShowWhatTheRowHolds() {
        AdminWorld w;
        w.server.setJsonText("get_centres.php", R"([{"id":1,"nom_centre":"csps de Tanghin","type_centre":"CSPS",
                                                    "code_centre":"C01","localisation":"<b>Tanghin</b>"},
                                                   {"id":2,"nom_centre":"Sans type","code_centre":"X2"}])");
        auto* page = w.open<CentrePage>();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        const auto cards = page->findChildren<QWidget*>("centreCard");
        QCOMPARE(cards.size(), 2);
        // The name is shown in capitals: "csps de Tanghin" becomes "CSPS DE TANGHIN". The rows
        // still hold it as received.
        QCOMPARE(cards[0]->findChild<QLabel*>("centreName")->text(), QString("CSPS DE TANGHIN"));
        QCOMPARE(cards[0]->findChild<QLabel*>("centreType")->text(), QString("CSPS"));
        QCOMPARE(cards[0]->findChild<QLabel*>("centreIcon")->text(), CentrePage::_iconPourType(QString("CSPS")));
        auto* detail = cards[0]->findChild<AdminKit::ElidedLabel*>("centreDetail");
        // Checks the full text, as the label may show a shortened one. Plain text format makes Qt
        // show the tags as characters instead of formatting them.
        QCOMPARE(detail->fullText(), QString("C01 • <b>Tanghin</b>"));
        QCOMPARE(detail->textFormat(), Qt::PlainText);
        // Without a type the label is absent from the card, not just empty or hidden.
        QVERIFY(!cards[1]->findChild<QLabel*>("centreType"));
        QCOMPARE(cards[1]->findChild<QLabel*>("centreIcon")->text(), CentrePage::_iconPourType(std::nullopt));
        QCOMPARE(cards[1]->findChild<AdminKit::ElidedLabel*>("centreDetail")->fullText(), QString("X2 • Non définie"));
        // An unknown type gets the same icon as no type, so a new type from the server needs no
        // change here to be displayed.
        QCOMPARE(CentrePage::_iconPourType(QString("Clinique")), CentrePage::_iconPourType(std::nullopt));
    }

    void centreFormChecks_data() {
        QTest::addColumn<QJsonValue>("row");
        QTest::addColumn<Texts>("texts");
        // Kept apart from the texts because it is picked in a choice box, and "" means that the
        // form's own starting choice is left alone.
        QTest::addColumn<QString>("type"); // picked, "" = none
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        // Valid texts without a type. The type has no default here, so these alone are not enough
        // to save.
        const QHash<QString, QString> full{{"nom_centre", "Centre"}, {"code_centre", "C1"}};
        auto with = [full](const QString& k, const QString& v) {
            auto t = full;
            t.insert(k, v);
            return t;
        };
        QTest::newRow("no type") << QJsonValue() << full << ""
                                 << "type_centre"
                                 << "Type requis";
        QTest::newRow("edit without type")
            << QJsonValue(QJsonObject{{"id", 3}, {"nom_centre", "A"}, {"code_centre", "B"}}) << full << ""
            << "type_centre"
            << "Type requis";
        // "Dispensaire" is shown as held but does not count as a choice, so saving asks for a type
        // instead of replacing it silently.
        QTest::newRow("type outside the list")
            << QJsonValue(
                   QJsonObject{{"id", 3}, {"nom_centre", "A"}, {"type_centre", "Dispensaire"}, {"code_centre", "B"}})
            << full << ""
            << "type_centre"
            << "Type requis";
        // "CSPS" is picked so that the type passes and the blank name is what stops the save.
        QTest::newRow("blank name") << QJsonValue() << with("nom_centre", "  ") << "CSPS"
                                    << "nom_centre"
                                    << "Nom requis";
        QTest::newRow("blank code") << QJsonValue() << with("code_centre", " ") << "CSPS"
                                    << "code_centre"
                                    << "Code requis";
    }
    // Same course as the agent form checks: open on the row, note the first choice shown, try to
    // save, and expect a message and no request.
    void centreFormChecks() {
        QFETCH(QJsonValue, row);
        QFETCH(Texts, texts);
        QFETCH(QString, type);
        QFETCH(QString, key);
        QFETCH(QString, message);
        AdminWorld w;
        w.server.setJsonText("get_centres.php", "[]");
        auto* page = w.open<CentrePage>();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        auto errors = std::make_shared<QHash<QString, QString>>();
        QString shownType;
        Dialogs::answerNext([&](QDialog* d) {
            shownType = d->findChild<FormKit::ChoiceBox*>("type_centre")->currentText();
            QHash<QString, QString> choices;
            // Inserting an empty choice would ask the helper to pick an item with no name, so the
            // key is left out instead.
            if (!type.isEmpty()) choices.insert("type_centre", type);
            AdminDialogs::fillAndSave(texts, choices, errors, {key})(d);
        });
        page->_showCentreForm(row.isObject() ? std::optional<QJsonObject>(row.toObject()) : std::nullopt);
        QCOMPARE(errors->value(key), message);
        // A null row converts to an empty object, whose missing type reads as "". The same line
        // thus covers new centres, rows without a type and "Dispensaire".
        QCOMPARE(shownType, row.toObject().value("type_centre").toString());
        QTest::qWait(50);
        QCOMPARE(w.server.count("create_centre.php") + w.server.count("update_centre.php"), 0);
    }

    void centreSaveSendsTrimmedValues_data() {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("notice");
        // A centre save shows the server's message when there is one and a default text otherwise,
        // unlike an agent save, which ignores it.
        QTest::newRow("new, server message")
            << false << QByteArray(R"({"status":"success","message":"Centre créé"})") << "Centre créé";
        QTest::newRow("edit, no message") << true << QByteArray(R"({"status":"success"})") << "Opération réussie";
    }
    // Runs the same typing through creation and editing. The two differ in the script called, the
    // dialog title and the id sent.
    void centreSaveSendsTrimmedValues() {
        QFETCH(bool, edit);
        QFETCH(QByteArray, answer);
        QFETCH(QString, notice);
        AdminWorld w;
        // One centre is enough for both rows: the edit needs a card to click, and the creation
        // ignores it.
        w.server.setJsonText("get_centres.php", R"([{"id":9,"nom_centre":"Ancien","type_centre":"Mairie",
                                                   "code_centre":"M9","localisation":"Ici"}])");
        const QString script = edit ? "update_centre.php" : "create_centre.php";
        w.server.setJsonText(script, answer);
        auto* page = w.open<CentrePage>();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        auto errors = std::make_shared<QHash<QString, QString>>();
        // The location is blanks only. It is optional, so it must be trimmed to "" and sent, not
        // refused or dropped.
        Dialogs::answerNext(AdminDialogs::fillAndSave(
            {{"nom_centre", " CSPS de Tanghin "}, {"code_centre", " C-01 "}, {"localisation", "  "}},
            {{"type_centre", "CSPS"}}, errors, {}));
        if (edit)
            page->findChild<QAbstractButton*>("editButton")->click();
        else
            page->findChild<QAbstractButton*>("addButton")->click();
        QCOMPARE(Dialogs::shownTitles().value(0), edit ? QString("Modifier Centre") : QString("Nouveau Centre"));
        QTRY_COMPARE_WITH_TIMEOUT(w.server.count(script), 1, 20000);
        // The order of this list counts in the comparison, which is why an edit appends its id at
        // the end. The key is `id` here, where agents use `user_id`.
        Fields expected{{"mairie_id", "7"},
                        {"nom_centre", "CSPS de Tanghin"},
                        {"type_centre", "CSPS"},
                        {"code_centre", "C-01"},
                        {"localisation", ""}};
        if (edit) expected.append(qMakePair(QString("id"), QString("9")));
        QCOMPARE(w.server.last(script).fields, expected);
        // One request for the opening and one for the reload after the save.
        QTRY_COMPARE_WITH_TIMEOUT(w.server.count("get_centres.php"), 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(Notices::history().first().text, notice);
        QCOMPARE(Notices::history().first().color, Theme::success);
    }

    void centreChangeOutcomes_data() {
        QTest::addColumn<bool>("deletion");
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QColor>("colour");
        // One page that is not JSON serves both a save and a deletion, whose error texts differ.
        FakeAnswer html;
        html.status = 500;
        html.contentType = "text/html";
        html.body = "<html>Internal Server Error</html>";
        QTest::newRow("save refused") << false << FakeServer::jsonText(R"({"status":"error"})") << "Erreur"
                                      << Theme::warning;
        // As with agents, the JSON message is used in spite of the 409, and the result is a
        // warning rather than an error.
        QTest::newRow("save refused under 409")
            << false << FakeServer::jsonText(R"({"status":"error","message":"Le code existe déjà."})", 409)
            << "Le code existe déjà." << Theme::warning;
        QTest::newRow("save html") << false << html << "Erreur lors de l'enregistrement" << Theme::error;
        // A deletion has a fixed success text, so the server's "x" does not appear, although a
        // centre save would show its message.
        QTest::newRow("delete ok") << true << FakeServer::jsonText(R"({"status":"success","message":"x"})")
                                   << "Centre supprimé" << Theme::success;
        QTest::newRow("delete refused") << true << FakeServer::jsonText(R"({"status":"error"})") << "Erreur"
                                        << Theme::warning;
        QTest::newRow("delete html") << true << html << "Erreur de connexion" << Theme::error;
    }
    // Covers saves and deletions in one test, as both must give one notice and reload only on
    // success.
    void centreChangeOutcomes() {
        QFETCH(bool, deletion);
        QFETCH(FakeAnswer, answer);
        QFETCH(QString, notice);
        QFETCH(QColor, colour);
        AdminWorld w;
        w.server.setJsonText("get_centres.php", R"([{"id":9,"nom_centre":"Ancien","code_centre":"M9"}])");
        w.server.setAnswer(deletion ? "delete_centre.php" : "create_centre.php", answer);
        auto* page = w.open<CentrePage>();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        if (deletion) {
            QString text;
            answerQuestion(&text, "OUI, SUPPRIMER");
            page->findChild<QAbstractButton*>("deleteButton")->click();
            QCOMPARE(text, QString("Supprimer le centre 'Ancien' ?"));
        } else {
            // `false` selects the creation script scripted above. The fields do not matter, since
            // the fake answer does not depend on them.
            page->_saveCentreOnline({{"mairie_id", "7"}}, false);
        }
        QTRY_COMPARE_WITH_TIMEOUT(Notices::history().size(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // Saves skip this check because their fields are compared in the test of trimmed values.
        if (deletion) QCOMPARE(w.server.last("delete_centre.php").fields, (Fields{{"id", "9"}}));
        QCOMPARE(lastNoticeText(), notice);
        QCOMPARE(Notices::last().color, colour);
        // Checked after loading has ended. A success adds one reload to the first load, and a
        // failure leaves the count at 1.
        QCOMPARE(w.server.count("get_centres.php"), colour == Theme::success ? 2 : 1);
    }

    // ---------------------------------------------------------------- typing kept

    // A refusal (or a failed request) opens the form again with what was typed, passwords and choices
    // included, and the server's message; cancelling it then sends nothing more.
    void refusalReopensTheFormAsTyped_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("agent refused") << "agents"
                                       << FakeServer::jsonText(
                                              R"({"status":"error","message":"Cet identifiant est déjà utilisé."})")
                                       << "Cet identifiant est déjà utilisé." << Theme::warning;
        // The status is 200, so only the unreadable body makes this a failure. The form must come
        // back for failed requests as well as for refusals.
        QTest::newRow("agent, no answer")
            << "agents" << FakeAnswer{200, "<b>Fatal error</b>", "text/html"} << "Erreur de connexion" << Theme::error;
        QTest::newRow("centre refused") << "centres"
                                        << FakeServer::jsonText(
                                               R"({"status":"error","message":"Le code de centre CA existe déjà."})",
                                               409)
                                        << "Le code de centre CA existe déjà." << Theme::warning;
    }
    // Three dialogs follow each other: the form, the same form again after the failure, and the
    // question asked on leaving it.
    void refusalReopensTheFormAsTyped() {
        QFETCH(QString, screen);
        QFETCH(FakeAnswer, answer);
        QFETCH(QString, message);
        QFETCH(QColor, colour);
        const bool agents = screen == u"agents";
        AdminWorld w;
        const QString script = agents ? "create_user.php" : "create_centre.php";
        w.server.setJson("get_users.php", usersAnswer({}));
        w.server.setJsonText("get_centres.php", "[]");
        w.server.setAnswer(script, answer);
        QWidget* page = agents ? static_cast<QWidget*>(w.open<GestionUtilisateursPage>())
                               : static_cast<QWidget*>(w.open<CentrePage>());
        // `static_cast` does no check at run time. It holds because both pages opened here are
        // administration pages.
        auto* admin = static_cast<AdminPage*>(page);
        QTRY_VERIFY_WITH_TIMEOUT(!admin->isLoading(), 20000);
        // The blanks around the values matter: the form must return the text as typed, not the
        // trimmed form that was sent.
        const Texts typed = agents ? Texts{{"nom", "  KABORE Issa "},
                                           {"identifiant", " issa "},
                                           {"code_user", "K07"},
                                           {"password", " Secret+1"},
                                           {"confirm_password", " Secret+1"}}
                                   : Texts{{"nom_centre", " Centre A "}, {"code_centre", "CA"}, {"localisation", "Pô"}};
        const QString choiceKey = agents ? "role" : "type_centre";
        const QString choice = agents ? "Administrateur" : "CSPS";
        auto errors = std::make_shared<QHash<QString, QString>>();
        Dialogs::answerNext(AdminDialogs::fillAndSave(typed, {{choiceKey, choice}}, errors, {}));
        // Owned jointly with the second handler, which runs later, from the event loop, once the
        // server's answer has come back.
        auto again = std::make_shared<Texts>();
        // Queued second, so it meets the reopened form. It copies the fields, choice and message
        // out before the dialog goes away.
        Dialogs::answerNext([again, typed, choiceKey](QDialog* d) {
            for (auto it = typed.cbegin(); it != typed.cend(); ++it)
                again->insert(it.key(), d->findChild<QLineEdit*>(it.key())->text());
            again->insert(choiceKey, d->findChild<FormKit::ChoiceBox*>(choiceKey)->value());
            auto* shown = d->findChild<QLabel*>("formMessage");
            again->insert("message", shown ? shown->text() : QString("<none>"));
            again->insert("style", shown ? shown->styleSheet() : QString());
            // What fills it is the agent's typing: leaving it asks first.
            Dialogs::answerNextWithButton("QUITTER");
            d->reject();
        });
        page->findChild<QAbstractButton*>("addButton")->click();
        // Waits for all three titles, because the second and third dialogs open only after the
        // request has been answered.
        QTRY_COMPARE_WITH_TIMEOUT(Dialogs::shownTitles().size(), 3, 20000);
        // The form reopens under its first title, so it is still a creation and saving again would
        // not turn into an edit.
        QCOMPARE(Dialogs::shownTitles().value(1), Dialogs::shownTitles().value(0));
        QCOMPARE(Dialogs::shownTitles().value(2), QString("Quitter sans enregistrer ?"));
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            QCOMPARE(again->value(it.key()), it.value());
        QCOMPARE(again->value(choiceKey), choice);
        QCOMPARE(again->value("message"), message);
        // `QColor::name()` gives the colour as "#rrggbb", so the style sheet has to contain it in
        // that spelling.
        QVERIFY(again->value("style").contains(colour.name()));
        QTRY_VERIFY_WITH_TIMEOUT(!admin->isLoading(), 20000);
        // One request in total: neither reopening the form nor leaving it sends the data again.
        QCOMPARE(w.server.count(script), 1);
    }

    // ---------------------------------------------------------------- every administration screen

    void nonAdministratorsAreRefused_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("role");
        // Each of the five screens is tried with both roles, ten rows in all, so a new
        // administration screen needs its name added here.
        for (const char* name : {"GestionUtilisateursPage", "CentrePage", "ConfigMairePage", "GestionSignatairesPage",
                                 "FormatExtraitsPage"}) {
            QTest::newRow(QByteArray(name).append(" super").constData()) << name << "Super-Utilisateur";
            // The lower-case role must be refused too: the comparison with "Administrateur" takes
            // case into account.
            QTest::newRow(QByteArray(name).append(" lower case").constData()) << name << "administrateur";
        }
    }
    // Opens the screen by name as a user without the right role, and expects a visible refusal and
    // complete silence on the network.
    void nonAdministratorsAreRefused() {
        QFETCH(QString, screen);
        QFETCH(QString, role);
        AdminWorld w(7, role);
        // Going through the factory lets one test cover screens whose classes are not included
        // here. The check below catches a name the factory does not know.
        QWidget* page = ScreenFactory::create(screen);
        QVERIFY(page);
        w.nav.open(page);
        QCOMPARE(page->objectName(), screen);
        auto* refusal = page->findChild<QLabel*>("refusalLabel");
        QVERIFY(refusal && refusal->isVisible());
        QTest::qWait(50);
        // Looks at all requests, not one script, since each screen has its own. After the pause,
        // none may have been sent.
        QVERIFY(w.server.requests().isEmpty());
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is declared in this .cpp.
// Without it the meta-object code would be missing at link time.
VELTARO_TEST_MAIN(TestAdminUsersCentres)
#include "test_admin_users_centres.moc"
