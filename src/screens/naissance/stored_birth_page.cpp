/*
 * Builds the birth form in correction or consultation mode, loads the stored act and the local
 * reference data into it, and gathers both for the documents. The load runs in two waits, the act
 * first and the local tables second, and opens the gate only if neither reports an error. Derived
 * pages start it at the end of their constructors and test isLoaded() before using storedAct().
 */
#include "screens/naissance/stored_birth_page.h"

#include "screens/naissance/birth_form.h"
#include "services/birth_rules.h"

#include <QDebug>

StoredBirthPage::StoredBirthPage(QJsonObject naissanceData, FormKit::Mode mode, const QString& title,
                                 const QColor& colour, QWidget* parent)
    : FormKit::FormPage(title, colour, 700, parent, Actions::FixedBar), m_naissanceData(std::move(naissanceData)) {
    m_form = new FormKit::Form(this, colour, mode);
    m_form->add(BirthForm::fields(mode));
    addLines(*m_form, BirthForm::lines(mode));
    // Sets the judgment section from the form's initial type, before any act is loaded.
    setTypeActe(m_form->value(QStringLiteral("type_acte")));
    // The consultation is read-only, so its type changes only through the load, which updates the
    // section itself.
    if (mode != FormKit::Mode::Consultation)
        m_form->onChosen(QStringLiteral("type_acte"), [this](const QString& type) { setTypeActe(type); });
    // The gate is closed from construction, so a button pressed before the load ends does nothing.
    setLoadPending();
}

void StoredBirthPage::setTypeActe(const QString& type) {
    // Only an act of type exactly "Jugement" shows its judgment; its fields are sent whatever the type.
    showSection(QStringLiteral("jugement"), type == QLatin1String("Jugement"));
}

BirthDocuments::StoredAct StoredBirthPage::storedAct() {
    BirthDocuments::StoredAct act;
    act.values = m_form->snapshot();
    // The id and the mentions are kept beside the form, so a snapshot alone would lack them.
    act.values.insert(QStringLiteral("id_sql"), m_idSql);
    act.values.insert(m_mentions);
    act.mairie = m_refs.mairie;
    act.signataires = m_refs.signataires;
    act.extrait = m_refs.extrait;
    return act;
}

QCoro::Task<void> StoredBirthPage::_chargerDonneesCompletes() {
    const bool correction = m_form->mode() == FormKit::Mode::Correction;
    // Closes the gate again if the load is run a second time.
    setLoadPending();
    Send::Request<BirthRules::ActLoad> load;
    load.script = QStringLiteral("sync_naissance.php");
    load.query = {{QStringLiteral("action"), QStringLiteral("get")},
                  {QStringLiteral("id_naissance"), BirthRules::actId(m_naissanceData)}};
    // Captures only the flag, so reading the answer does not depend on the page.
    load.read = [correction](const HttpResult& answer) { return BirthRules::readAct(answer, correction); };
    const std::optional<BirthRules::ActLoad> read = co_await send(load);
    // Without a result the load ends here and the gate stays pending.
    if (!read) co_return;
    // Refers into "read", which lives in the coroutine's frame and so stays valid across the
    // second wait.
    const BirthRules::ActLoad& act = *read;
    // What could be read is shown; the gate below keeps a partial act from being saved or printed.
    m_form->setValues(act.values);
    m_idSql = act.values.value(QStringLiteral("id_sql"));
    // Needs both the loaded record and the list's row, which is why the row is kept in a member.
    m_mentions = BirthRules::mentions(act.record, m_naissanceData);
    // Repeated because the loaded type may differ from the initial one: a loaded "Jugement" shows
    // the section, any other spelling hides it.
    setTypeActe(m_form->value(QStringLiteral("type_acte")));

    const std::optional<LocalRefs::Refs> refs = co_await alive(LocalRefs::read(LocalRefs::Extrait::OwnTownHall));
    if (!refs) co_return;
    m_refs = *refs;
    m_form->setItemsFrom(QStringLiteral("signataires"), m_refs.officerNames());
    m_form->setItemsFrom(QStringLiteral("centres"), m_refs.centreNames());

    // The act's failure comes first: if both reads fail, only its cause is logged and shown.
    const QString cause = !act.ok ? act.cause : m_refs.error;
    if (cause.isEmpty()) {
        setLoadSucceeded();
    } else {
        qDebug().noquote() << (correction ? QStringLiteral("Erreur Mod Naissance: ")
                                          : QStringLiteral("Erreur ImprNaissance: ")) +
                                  cause;
        setLoadFailed(cause, correction ? QStringLiteral("Enregistrement et documents désactivés.")
                                        : QStringLiteral("Documents désactivés."));
    }
}
