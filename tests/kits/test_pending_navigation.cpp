// Leaving a screen and closing the window while a request is in flight or typed work is not saved: the
// questions asked, what each answer does, and a left screen that lives on, hidden, until its answer.
#include "machinery/pending.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "test_registry.h"
#include "widgets/app_bar.h"

#include <QVBoxLayout>

namespace {
// A pushed screen with a back arrow and a field to type in.
class PlainScreen : public QWidget {
public:
    PlainScreen() {
        setObjectName(QStringLiteral("plainScreen"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(makeAppBar(this, QStringLiteral("Écran")).bar);
        field = new QLineEdit(this);
        layout->addWidget(field);
    }
    QLineEdit* field;
};

const QString kPending = QStringLiteral("Enregistrement en cours");
const QString kUnsaved = QStringLiteral("Quitter sans enregistrer ?");
} // namespace

class TestPendingNavigation : public WorldTestBase<ScreenWorld> {
    Q_OBJECT

    // The screen pushed over the login screen; `resumed` and `result` tell what the push handed back.
    PlainScreen* pushScreen() {
        auto* screen = new PlainScreen;
        resumed = false;
        result = QVariant();
        awaitPush(screen);
        screen->field->setFocus();
        return screen;
    }
    // A member, not a lambda: the coroutine outlives the call that starts it.
    QCoro::Task<void> awaitPush(QWidget* s) {
        result = co_await nav()->push(s);
        resumed = true;
    }
    void leaveBy(PlainScreen* screen, const QString& trigger) {
        if (trigger == "escape")
            QTest::keyClick(screen->field, Qt::Key_Escape);
        else
            screen->findChild<QToolButton*>("backButton")->click();
    }
    // The screen in the state a row names: a check or an outcome in flight, typed work.
    void putIn(QWidget* screen, const QString& state, std::vector<Pending::Token>& tokens) {
        if (state.contains("check")) tokens.emplace_back(screen, Pending::Kind::Check);
        if (state.contains("outcome")) tokens.emplace_back(screen, Pending::Kind::Outcome);
        if (state.contains("typed")) Pending::setUnsaved(screen, true);
    }

    bool resumed = false;
    QVariant result;
    QString asked; // the text of a question answered in passing

private Q_SLOTS:
    void init() override {
        WorldTestBase::init();
        QVERIFY(openWindow(QString(), 0, QStringLiteral("Mairie de Pô")));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    void cleanup() override {
        MyApp::setProcessEnd(nullptr);
        WorldTestBase::cleanup();
    }

    void leaving_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("answer");   // the button chosen, "" when no question comes
        QTest::addColumn<QString>("question"); // the title asked, "" for none
        QTest::addColumn<bool>("leaves");
        QTest::newRow("consulted, back") << ""
                                         << "back"
                                         << ""
                                         << "" << true;
        QTest::newRow("consulted, escape") << ""
                                           << "escape"
                                           << ""
                                           << "" << true;
        QTest::newRow("check only, back") << "check"
                                          << "back"
                                          << ""
                                          << "" << true;
        QTest::newRow("check only, escape") << "check"
                                            << "escape"
                                            << ""
                                            << "" << true;
        QTest::newRow("outcome, wait") << "outcome"
                                       << "back"
                                       << "ATTENDRE" << kPending << false;
        QTest::newRow("outcome, escape, wait") << "outcome"
                                               << "escape"
                                               << "ATTENDRE" << kPending << false;
        QTest::newRow("outcome, quit") << "outcome"
                                       << "back"
                                       << "QUITTER" << kPending << true;
        QTest::newRow("outcome and check, quit") << "check outcome"
                                                 << "escape"
                                                 << "QUITTER" << kPending << true;
        QTest::newRow("typed, stay") << "typed"
                                     << "back"
                                     << "RESTER" << kUnsaved << false;
        QTest::newRow("typed, escape, stay") << "typed"
                                             << "escape"
                                             << "RESTER" << kUnsaved << false;
        QTest::newRow("typed, quit") << "typed"
                                     << "back"
                                     << "QUITTER" << kUnsaved << true;
        QTest::newRow("typed check, quit") << "typed check"
                                           << "back"
                                           << "QUITTER" << kUnsaved << true;
        QTest::newRow("typed and outcome: the outcome is asked") << "typed outcome"
                                                                 << "back"
                                                                 << "ATTENDRE" << kPending << false;
    }
    void leaving() {
        QFETCH(QString, state);
        QFETCH(QString, trigger);
        QFETCH(QString, answer);
        QFETCH(QString, question);
        QFETCH(bool, leaves);
        QWidget* home = nav()->current();
        QPointer<PlainScreen> screen = pushScreen();
        screen->field->setText(QStringLiteral("KABORÉ"));
        std::vector<Pending::Token> tokens;
        tokens.reserve(2);
        putIn(screen, state, tokens);
        QString text;
        if (!answer.isEmpty()) answerQuestion(&text, answer);

        leaveBy(screen, trigger);
        QCOMPARE(Dialogs::shownTitles(), question.isEmpty() ? QStringList() : QStringList{question});
        QCOMPARE(Dialogs::pendingAnswers(), 0);
        if (question == kPending)
            QCOMPARE(text, "Le serveur n'a pas encore répondu. Si vous quittez cet écran, le résultat s'affichera à "
                           "son arrivée.");
        if (question == kUnsaved) QCOMPARE(text, "Les informations saisies seront perdues.");

        if (!leaves) {
            QCOMPARE(nav()->current(), screen.data());
            QVERIFY(screen->isVisible());
            QCOMPARE(screen->field->text(), "KABORÉ");
            QCOMPARE(Pending::unsaved(screen), state.contains("typed"));
            QVERIFY(!Pending::left(screen));
            tokens.clear();
            QVERIFY(!resumed);
            return;
        }
        QCOMPARE(nav()->current(), home);
        QVERIFY(screen && !screen->isVisible());
        // A flow that resumes on it sees it was left.
        QVERIFY(Pending::left(screen));
        if (state.contains("outcome")) {
            // Kept until its answer: whoever opened it has not resumed yet.
            QTest::qWait(0);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(screen);
            QVERIFY(!resumed);
            tokens.clear();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!screen, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(resumed, 20000);
    }

    // QUITTER while the save is in flight: the list that opened the screen resumes only after the answer, with
    // what the flow handed back, and the answer's notice is shown on the window over the screen then shown.
    void leftScreenHandsBackAfterItsAnswer() {
        QWidget* home = nav()->current();
        QPointer<PlainScreen> screen = pushScreen();
        auto save = std::make_unique<Pending::Token>(screen, Pending::Kind::Outcome);
        answerQuestion(&asked, "QUITTER");
        screen->findChild<QToolButton*>("backButton")->click();
        QCOMPARE(nav()->current(), home);
        QCOMPARE(nav()->depth(), 1);
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(screen && !resumed);

        // A second screen opened meanwhile is not disturbed by the first one's answer.
        QPointer<PlainScreen> other = new PlainScreen;
        nav()->open(other);
        QVERIFY(screen->parentWidget() != nullptr);
        screen->setProperty("screenResult", true);
        Notices::success(screen, "Acte mis à jour");
        save.reset();
        QCOMPARE(Notices::last().text, "✅ Acte mis à jour");
        QTRY_VERIFY_WITH_TIMEOUT(!screen, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(resumed, 20000);
        QCOMPARE(result, QVariant(true));
        QCOMPARE(nav()->current(), other.data());
        QVERIFY(other->isVisible());
    }

    // A flow that closes its left screen with a result (a certificate's close after success) hands that back.
    void leftScreenClosedByItsFlow() {
        QPointer<PlainScreen> screen = pushScreen();
        auto save = std::make_unique<Pending::Token>(screen, Pending::Kind::Outcome);
        answerQuestion(&asked, "QUITTER");
        screen->findChild<QToolButton*>("backButton")->click();
        nav()->popWhenNoPreview(screen, QStringLiteral("fermé"));
        save.reset();
        QTRY_VERIFY_WITH_TIMEOUT(resumed, 20000);
        QCOMPARE(result, QVariant(QStringLiteral("fermé")));
    }

    // A close after a success waits while a preview of the screen is open.
    void closeWaitsForThePreview() {
        QPointer<PlainScreen> screen = pushScreen();
        bool stillThere = false;
        Dialogs::answerNext([&](QDialog* d) {
            nav()->popWhenNoPreview(screen, true);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            stillThere = screen && nav()->current() == screen;
            d->reject();
        });
        DocumentPreview::open(screen->field, {"Aperçu", Qt::black, "apercu.php", DocumentRequest::fixed({}), true, {}});
        QVERIFY(stillThere);
        QTRY_VERIFY_WITH_TIMEOUT(!screen, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(resumed, 20000);
        QCOMPARE(result, QVariant(true));

        // Without a preview it closes at once.
        screen = pushScreen();
        nav()->popWhenNoPreview(screen, false);
        QVERIFY(nav()->current() != screen.data());
    }

    void windowClose_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("leftFirst"); // the screen was left (QUITTER) before the window's close
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("closes");
        QTest::newRow("nothing pending") << "" << false << ""
                                         << "" << true;
        QTest::newRow("check only") << "check" << false << ""
                                    << "" << true;
        QTest::newRow("outcome, wait") << "outcome" << false << "ATTENDRE" << kPending << false;
        QTest::newRow("outcome, quit") << "outcome" << false << "QUITTER" << kPending << true;
        QTest::newRow("left screen's outcome, quit") << "outcome" << true << "QUITTER" << kPending << true;
        QTest::newRow("left screen's outcome, wait") << "outcome" << true << "ATTENDRE" << kPending << false;
        QTest::newRow("typed, stay") << "typed" << false << "RESTER" << kUnsaved << false;
        QTest::newRow("typed, quit") << "typed" << false << "QUITTER" << kUnsaved << true;
    }
    void windowClose() {
        QFETCH(QString, state);
        QFETCH(bool, leftFirst);
        QFETCH(QString, answer);
        QFETCH(QString, question);
        QFETCH(bool, closes);
        int ended = 0;
        MyApp::setProcessEnd([&ended] { ++ended; });
        QPointer<PlainScreen> screen = pushScreen();
        std::vector<Pending::Token> tokens;
        tokens.reserve(2);
        putIn(screen, state, tokens);
        if (leftFirst) {
            answerQuestion(&asked, "QUITTER");
            QVERIFY(nav()->leave(screen));
            Dialogs::clearTestState();
            Dialogs::setRejectUnanswered(true);
        }
        QString text;
        if (!answer.isEmpty()) answerQuestion(&text, answer);
        QCOMPARE(window->close(), closes);
        QCOMPARE(Dialogs::shownTitles(), question.isEmpty() ? QStringList() : QStringList{question});
        if (question == kPending)
            QCOMPARE(text, "Le serveur n'a pas encore répondu. Si vous fermez l'application, vous ne saurez pas si "
                           "l'opération a abouti.");
        QCOMPARE(window->isVisible(), !closes);
        // The process ends only after the agent chose to quit despite the question.
        QCOMPARE(ended, closes && !question.isEmpty() ? 1 : 0);
        tokens.clear();
    }
};

VELTARO_TEST_MAIN(TestPendingNavigation)
#include "test_pending_navigation.moc"
