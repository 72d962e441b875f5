/*
 * Issues certificates stating that a birth or a death is not in the registers, with one form for
 * both modes. The mode chosen at the top sets the labels of the date and place fields, the
 * register search, the save body and the preview body. Saving validates, takes a snapshot,
 * searches the registers for similar records and sends the certificate if the agent agrees to go
 * on. The page's current mode is shared by all these steps, so setMode() refuses to change it
 * during a save and after it. The form's fields, lines and search are free functions that do not
 * need this page.
 */
#include "screens/certificats/certificat_non_inscription.h"

#include "machinery/screen_factory.h"
#include "widgets/doublon_dialog.h"
#include "widgets/notices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Certificate;
using CertificateRules::NonInscription::Mode;
namespace Rules = CertificateRules::NonInscription;

namespace NonInscriptionForm {

// The date and place fields keep the same keys in both modes and start with the birth labels;
// applyMode() changes the labels alone. The parents' names and homes may stay empty.
QList<FieldSpec> fieldSpecs() {
    return QList<FieldSpec>{
               referenceField(),
               issueDateField(true),
               {.key = "sexe",
                .label = "Sexe",
                .kind = Kind::Choice,
                .icon = "⚥",
                .items = {"Masculin", "Féminin"},
                .required = true},
               holderNameField(),
               // No calendar: a bare year, or any text that is no d/m/y, is a date here.
               {.key = Rules::kDateField,
                .label = Rules::naissance().dateLabel,
                .icon = "📅",
                .hint = "JJ/MM/AAAA ou Année",
                .required = true,
                .entry = FrenchDates::Entry::DateOrYear},
               {.key = Rules::kPlaceField, .label = Rules::naissance().placeLabel, .icon = "📍", .required = true},
               {.key = "nom_pere", .label = "Nom du Père", .icon = "👨", .recase = true},
               {.key = "pere_decede", .label = "Décédé", .kind = Kind::Tick},
               {.key = "domicile_pere", .label = "Domicile du Père", .icon = "🏠"},
               {.key = "nom_mere", .label = "Nom de la Mère", .icon = "👩", .recase = true},
               {.key = "mere_decedee", .label = "Décédé", .kind = Kind::Tick},
               {.key = "domicile_mere", .label = "Domicile de la Mère", .icon = "🏠"},
               {.key = "temoin1_nom", .label = "Témoin 1", .icon = "👥", .recase = true, .required = true},
               {.key = "temoin2_nom", .label = "Témoin 2", .icon = "👥", .recase = true, .required = true},
           } +
           signatureFields("Signataire");
}

namespace {
// A parent's name with the "Décédé" box at its right.
Line parentRow(const QString& nameKey, const QString& tickKey) {
    // The builder runs later, when a form exists, so it captures the two keys by value. The name
    // takes all the spare width and the box keeps its natural size.
    Line l = FormKit::custom([nameKey, tickKey](FormKit::Form& f) -> QWidget* {
        auto* row = new QWidget;
        row->setObjectName(nameKey + QStringLiteral("Row"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(f.widget(nameKey), 1);
        h->addWidget(f.widget(tickKey), 0, Qt::AlignVCenter);
        return row;
    });
    // The builder is opaque to whoever receives the line, so the fields it places have to be named
    // here as well.
    l.keys = {nameKey, tickKey};
    return l;
}
} // namespace

// The creation and the correction differ in the title of the first section and in the flag given
// to referenceLines(); the rest of the layout is common to both.
QList<Line> lines(bool correction) {
    QList<Line> l =
        referenceLines(correction ? QStringLiteral("RÉFÉRENCES") : QStringLiteral("RÉFÉRENCES DE L'ACTE"), correction);
    l << section("IDENTITÉ DU TITULAIRE") << fields({"sexe"}) << fields({"nom_complet"})
      << fields({Rules::kDateField, Rules::kPlaceField}) << section("FILIATION") << parentRow("nom_pere", "pere_decede")
      << fields({"domicile_pere"}) << parentRow("nom_mere", "mere_decedee") << fields({"domicile_mere"})
      << section("TÉMOINS") << fields({"temoin1_nom", "temoin2_nom"}) << section("SIGNATURE")
      << fields({"officier_signataire", "qualite_signataire"});
    return l;
}

void applyMode(CertificateFrame& frame, const Mode& mode) {
    const auto label = [&frame](const QString& key, const QString& text) {
        // A key whose widget is absent or is not a FieldBox is skipped quietly, as the cast then
        // gives null. Working from a frame rather than from this page lets other certificate forms
        // use it.
        if (auto* box = qobject_cast<FormKit::FieldBox*>(frame.form().widget(key))) box->label()->setText(text);
    };
    label(Rules::kDateField, mode.dateLabel);
    label(Rules::kPlaceField, mode.placeLabel);
}

namespace {
Doublon::Layout radarLayout() {
    const QString blank = QStringLiteral(" ");
    // Three separators for four keys, one for each gap: 12, 03, 1990 and Bobo read "12 03 1990 —
    // Bobo".
    Doublon::Line date{{},
                       {"jour_naissance", "mois_naissance", "annee_naissance", "lieu_naissance"},
                       {blank, blank, QStringLiteral(" — ")}};
    // The death keys follow the same order as the birth keys above: day, month, year, place. Keep
    // the two lists aligned.
    date.fallbackKeys = {"jour_deces", "mois_deces", "annee_deces", "lieu_deces"};
    date.onlyWhenAny = {"jour_naissance", "mois_naissance", "annee_naissance"};
    // The opening bracket is the separator between the two keys and the closing one is the suffix,
    // which gives "Mairie : name (commune)".
    Doublon::Line mairie{QStringLiteral("Mairie : "),
                         {"nom_mairie", "commune"},
                         {QStringLiteral(" (")},
                         {},
                         Doublon::Line::Style::Detail};
    mairie.suffix = QStringLiteral(")");
    return {
        Doublon::Line{{}, {"nom_prenoms"}, {}, {}, Doublon::Line::Style::Title},
        date,
        mairie,
        Doublon::Line{QStringLiteral("N° "), {"identifiant_acte"}, {}, {}, Doublon::Line::Style::Detail},
    };
}

} // namespace

// Gathers what a register search needs. The mode supplies the script and one word of the text; the
// body and the layout are the same for births and deaths.
RegistrySearch radar(const Mode& mode) {
    RegistrySearch radar;
    radar.script = mode.radarScript;
    radar.body = Rules::radarBody();
    radar.layout = radarLayout();
    // The word is copied into the lambda, which can be called after the mode reference has ended.
    // A count of 3 gives the title "Radar : 3 acte(s) trouvé(s)".
    radar.texts = [word = mode.dialogWord](int count) {
        Doublon::Texts t;
        t.title = QStringLiteral("Radar : %1 acte(s) trouvé(s)").arg(count);
        t.titleGlyph = QStringLiteral("📡");
        t.intro = QStringLiteral("Des actes de ") + word + QStringLiteral(" similaires existent dans la base :");
        t.question = QStringLiteral("Voulez-vous tout de même émettre ce certificat de non-inscription ?");
        t.saveAnyway = QStringLiteral("CONFIRMER QUAND MÊME");
        t.listHeight = 300;
        return t;
    };
    radar.failedTitle = QStringLiteral("Radar");
    // A failed search does not forbid the certificate: the agent is asked whether to go on. The %1
    // stays open here, as the cause is not known until the search fails.
    radar.failedQuestion = QStringLiteral("Recherche dans les registres impossible : %1. Voulez-vous tout de même "
                                          "émettre ce certificat de non-inscription ?");
    radar.failedConfirm = QStringLiteral("CONFIRMER QUAND MÊME");
    radar.failedNotice = QStringLiteral("recherche dans les registres impossible (%1)");
    return radar;
}

} // namespace NonInscriptionForm

namespace {

// This runs before the page's base class is constructed, because its result is the base's
// argument. The pointer may be captured here for later use, but nothing may be called on it yet.
Config nonInscriptionConfig(CertificatNonInscriptionPage* page) {
    Config c;
    c.objectName = QStringLiteral("CertificatNonInscriptionPage");
    c.title = QStringLiteral("NON-INSCRIPTION");
    c.loadLogLabel = QStringLiteral("Erreur initialisation : ");
    c.fields = NonInscriptionForm::fieldSpecs();
    // The mode selector heads the form.
    c.lines =
        QList<Line>{FormKit::custom([page](FormKit::Form&) -> QWidget* {
            auto* box = new QWidget;
            box->setObjectName(QStringLiteral("modeSelector"));
            auto* h = new QHBoxLayout(box);
            h->setContentsMargins(0, 0, 0, 20);
            h->setSpacing(0);
            h->addStretch();
            auto* group = new QButtonGroup(box);
            for (const Mode* m : {&Rules::naissance(), &Rules::deces()}) {
                auto* b = new QPushButton(m->segmentLabel, box);
                // refreshActions() finds the buttons again by this name, "mode" followed by the
                // mode's value; change both places together.
                b->setObjectName(QStringLiteral("mode") + m->value);
                b->setCheckable(true);
                b->setChecked(m == &Rules::naissance());
                b->setStyleSheet(QStringLiteral("QPushButton{padding:8px 20px;border:1px solid %1;color:%1;"
                                                "background:white;}QPushButton:checked{background:%1;"
                                                "color:white;}")
                                     .arg(Theme::primary.name()));
                // A button group is exclusive by default, so checking one mode unchecks the other.
                group->addButton(b);
                // The signal arrives after the button has already checked itself, which is why
                // setMode() has to put the selector right when it refuses. Passing the page as
                // context ends the connection if the page is destroyed.
                QObject::connect(b, &QPushButton::clicked, page, [page, value = m->value] { page->setMode(value); });
                h->addWidget(b);
            }
            h->addStretch();
            return box;
        })} +
        NonInscriptionForm::lines(false);
    return c;
}

} // namespace

CertificatNonInscriptionPage::CertificatNonInscriptionPage(QWidget* parent)
    : CertificateEntry(nonInscriptionConfig(this), {.previewFrom = PreviewFrom::Saved, .asksToSave = true}, parent) {
    _initialiserPage();
}

void CertificatNonInscriptionPage::setMode(const QString& value) {
    if (isSaved() || isSaving()) {
        // Locked once saved, and while a request built for the mode runs: the selector shows it again.
        refreshActions();
        return;
    }
    const Mode& mode = Rules::modeOf(value);
    // Modes are compared by address, here and in refreshActions(), so m_mode must point to the
    // very objects that naissance() and deces() return, never to a copy. Clicking the mode already
    // active keeps the date and place typed.
    if (&mode != m_mode) {
        m_mode = &mode;
        // Both modes store under the same keys, so a birth date left here would be issued as a
        // date of death.
        form().setValue(Rules::kDateField, QString());
        form().setValue(Rules::kPlaceField, QString());
    }
    NonInscriptionForm::applyMode(*this, mode);
    redraw();
}

void CertificatNonInscriptionPage::refreshActions() {
    CertificateEntry::refreshActions();
    for (const Mode* m : {&Rules::naissance(), &Rules::deces()})
        if (auto* b = findChild<QPushButton*>(QStringLiteral("mode") + m->value)) {
            // setChecked() does not emit clicked, so this cannot call setMode() again. Qt ignores
            // unchecking the checked button of an exclusive group; the loop still ends right
            // because checking the current mode's button unchecks the other.
            b->setChecked(m == m_mode);
            b->setEnabled(!isSaved() && !isSaving());
        }
}

QCoro::Task<void> CertificatNonInscriptionPage::_sauvegarder() {
    // A second click during a save, or one after it, stops before validation. An invalid form
    // stops before any search.
    if (isSaving() || isSaved() || !validate()) co_return;
    // The search and the save go from one snapshot, with the mode it was taken in: the certificate issued is
    // the one searched. The screen stays frozen from here to the save's outcome, dialog included.
    const Mode mode = *m_mode;
    const CertificateRules::Values sent = snapshot();
    const RegistrySearch radar = NonInscriptionForm::radar(mode);
    // An empty result and a false one both end here with nothing saved; the test comes before the
    // page is used again.
    const std::optional<bool> goOn = co_await alive(searchBeforeSave(radar, sent));
    if (!goOn || !*goOn) co_return;
    const OutcomeNotice said = savedOrError(QStringLiteral("Enregistré avec succès"));
    // The same table and the same snapshot build the request and are handed to store(), so what is
    // recorded as saved matches what was sent even though the calls are separated by a wait.
    const CertificateRules::BodyTable body = Rules::saveBody(mode);
    // Refusals are worded here and every other outcome goes to the common notice: an error "Date
    // invalide" shows as "❌ Date invalide".
    const Send::Request<CertificateRules::Outcome> request = changeRequest(
        QStringLiteral("save_non_inscription.php"), CertificateRules::buildBody(body, {sent, {}}),
        SendOptions{.refusalFallback = QStringLiteral("Erreur")}, [said](const CertificateRules::Outcome& o) {
            // A refusal carries the server's message alone after the mark.
            if (o.kind == CertificateRules::Outcome::Kind::Refused)
                return std::optional<Notice>(Notice{QStringLiteral("❌ ") + o.error, Theme::error});
            return said(o);
        });
    co_await store(request, body, sent);
}

// Reads the current mode rather than a stored one. This agrees with the saved certificate because
// setMode() no longer changes the mode once saved.
Document CertificatNonInscriptionPage::previewDocument() const {
    return {QStringLiteral("Aperçu Attestation"), QStringLiteral("apercu_non_inscription_pdf.php"),
            Rules::previewBody(*m_mode), Rules::fallbacks()};
}

VELTARO_REGISTER_SCREEN(QStringLiteral("CertificatNonInscriptionPage"),
                        [](const ScreenArgs&) { return new CertificatNonInscriptionPage(); });
