#include "screens/deces/impr_deces.h"

#include "screens/deces/death_fields.h"
#include "services/app_config.h"
#include "services/death_documents.h"
#include "services/death_rules.h"
#include "services/local_refs.h"
#include "widgets/document_openers.h"
#include "widgets/screen_factory.h"
#include "widgets/theme.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using FormKit::Mode;

namespace {
const QColor kBlueGrey800{0x37, 0x47, 0x4F};
const QColor kMentionFill{0xFF, 0xF3, 0xE0};
const QColor kMentionOrange{0xEF, 0x6C, 0x00};

// The captions of the three mentions, in the order of DeathRules::mentionKeys().
const QStringList& mentionCaptions() {
    static const QStringList captions{QStringLiteral("Rectification"), QStringLiteral("Mort pour le Burkina Faso"),
                                      QStringLiteral("Autres mentions")};
    return captions;
}
} // namespace

ImprDecesPage::ImprDecesPage(QJsonObject decesData, QWidget* parent)
    : FormKit::FormPage(QStringLiteral("CONSULTATION ET IMPRESSION"), Theme::darkBlueGrey, 700, parent,
                        FormKit::FormPage::Actions::FixedBar),
      m_decesData(std::move(decesData)) {
    setObjectName(QStringLiteral("ImprDecesPage"));
    buildForm();
    setLoading(true);
    _chargerDonneesCompletes();
}

void ImprDecesPage::buildForm() {
    using namespace FormKit;
    m_form = new Form(this, Theme::darkBlueGrey, Mode::Consultation);
    m_form->add(DeathFields::fields(Mode::Consultation));
    const auto mariage = [this](Form& f) {
        m_mariageRow = f.row({"date_mariage", "nom_epoux_se"});
        return m_mariageRow;
    };
    // Each mention in a box that grows with its text, on light orange.
    const auto mentions = [this](Form&) {
        auto* column = new QWidget(this);
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < mentionCaptions().size(); ++i) {
            auto* text = new QLabel(column);
            text->setObjectName(DeathRules::mentionKeys().at(i));
            text->setTextFormat(Qt::PlainText);
            text->setWordWrap(true);
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            text->setStyleSheet(QStringLiteral("QLabel{background:%1;border:1px solid %2;border-radius:4px;"
                                               "padding:8px;font-weight:bold;}")
                                    .arg(kMentionFill.name(), kMentionOrange.name()));
            auto* box = new FieldBox(QStringLiteral("✎ ") + mentionCaptions().at(i), text, column);
            box->setObjectName(DeathRules::mentionKeys().at(i) + QStringLiteral("Box"));
            layout->addWidget(box);
            m_mentionBoxes << box;
            m_mentionTexts << text;
        }
        return column;
    };
    addLines(*m_form, {FormKit::section(QStringLiteral("1. RÉFÉRENCES DE L'ACTE")),
                       fields({"type_acte", "identifiant_acte"}),
                       fields({"date_acte", "num_registre", "centre_etat_civil"}),
                       FormKit::section(QStringLiteral("2. LE DÉFUNT")),
                       fields({"nom_prenoms"}),
                       fields({"sexe", "date_naissance_defunt", "lieu_naissance_defunt"}),
                       caption(QStringLiteral("DATE DÉCÈS"), Theme::error),
                       fields({"jour_deces", "mois_deces", "annee_deces"}),
                       fields({"heure_deces", "lieu_deces"}),
                       fields({"profession_defunt", "domicile_defunt"}),
                       fields({"situation_matrimoniale"}),
                       custom(mariage),
                       FormKit::section(QStringLiteral("3. LES PARENTS")),
                       parentHeader(QStringLiteral("LE PÈRE"), "pere_decede"),
                       fields({"nom_pere"}),
                       fields({"date_naissance_pere", "lieu_naissance_pere"}),
                       fields({"profession_pere", "domicile_pere"}),
                       divider(),
                       parentHeader(QStringLiteral("LA MÈRE"), "mere_decedee"),
                       fields({"nom_mere"}),
                       fields({"date_naissance_mere", "lieu_naissance_mere"}),
                       fields({"profession_mere", "domicile_mere"}),
                       FormKit::section(QStringLiteral("4. JUGEMENT"), QStringLiteral("jugement")),
                       fields({"jugement_num", "jugement_date"}),
                       fields({"jugement_tribunal"}),
                       FormKit::section(QStringLiteral("4. DÉCLARANT")),
                       fields({"declarant_nom_prenoms"}),
                       fields({"declarant_lien_parente"}),
                       FormKit::section(QStringLiteral("5. SIGNATURE")),
                       fields({"officier_nom", "officier_qualite"}),
                       FormKit::section(QStringLiteral("6. MENTIONS MARGINALES"), QStringLiteral("mentions")),
                       custom(mentions)});

    addAction(
        QStringLiteral("EXTRAIT"), QStringLiteral("🖨"), kBlueGrey800, [this] { _afficherExtraitPDF(); }, true)
        ->setObjectName(QStringLiteral("extraitButton"));
    addAction(
        QStringLiteral("COPIE INTÉGRALE"), QStringLiteral("▤"), Theme::darkRed, [this] { _afficherCopiePDF(); }, true)
        ->setObjectName(QStringLiteral("copieButton"));
    showLoaded();
}

// What the loaded act decides: the judgment, the marriage row and the mentions that are not empty.
void ImprDecesPage::showLoaded() {
    showSection(QStringLiteral("jugement"), m_form->value(QStringLiteral("type_acte")) == QLatin1String("Jugement"));
    m_mariageRow->setVisible(DeathRules::isMarried(m_form->value(QStringLiteral("situation_matrimoniale"))));
    bool any = false;
    for (int i = 0; i < m_mentionTexts.size(); ++i) {
        const QString text = m_mentions.value(DeathRules::mentionKeys().at(i));
        m_mentionTexts.at(i)->setText(text);
        m_mentionBoxes.at(i)->setVisible(!text.isEmpty());
        any = any || !text.isEmpty();
    }
    showSection(QStringLiteral("mentions"), any);
}

QCoro::Task<void> ImprDecesPage::_chargerDonneesCompletes() {
    QPointer<ImprDecesPage> self(this);
    setLoading(true);
    const DeathRules::StoredAct stored = co_await DeathRules::readStored(m_decesData, false);
    if (!self) co_return;
    m_form->setValues(stored.act.values);
    m_idDeces = stored.act.values.value(DeathRules::kIdDeces);
    // The row's mentions stand in only for an act that was read.
    if (stored.act.ok) m_mentions = DeathRules::mentions(stored.act.record, m_decesData);
    m_signataires = stored.refs.signataires;
    m_mairie = stored.refs.mairie;
    m_layout = stored.refs.extrait;
    const QString cause = stored.cause;
    showLoaded();
    if (cause.isEmpty()) {
        setLoadSucceeded();
    } else {
        qDebug().noquote() << QStringLiteral("Erreur ImprDeces: ") + cause;
        setLoadFailed(cause, QStringLiteral("Documents désactivés."));
    }
    setLoading(false);
}

Fields ImprDecesPage::_buildPdfBody() const {
    DeathDocuments::Source source;
    source.act = m_form->values();
    // The copy prints the ticks as the screen shows them.
    for (const QString& key : {QStringLiteral("pere_decede"), QStringLiteral("mere_decedee")})
        source.act.insert(key, source.act.value(key) == QLatin1String("true") ? QStringLiteral("OUI")
                                                                              : QStringLiteral("NON"));
    source.idDecesSql = m_idDeces;
    source.mairie = m_mairie;
    source.layout = m_layout;
    source.signataires = m_signataires;
    return DeathDocuments::consultationBody(source, m_mentions);
}

void ImprDecesPage::_afficherCopiePDF() {
    if (!isLoaded()) return;
    QPointer<ImprDecesPage> self(this);
    DeathDocuments::_afficherCopiePDF(this, DeathDocuments::plainTitles(),
                                      [self] { return self ? self->_buildPdfBody() : Fields(); });
}

void ImprDecesPage::_afficherExtraitPDF() {
    if (!isLoaded()) return;
    QPointer<ImprDecesPage> self(this);
    // The extract's template row becomes the layout row of the later copies too.
    DeathDocuments::_afficherExtraitPDF(
        this, DeathDocuments::plainTitles(),
        [self](const Row& row) {
            if (self) self->m_layout = row;
        },
        [self] { return self ? self->_buildPdfBody() : Fields(); });
}

VELTARO_REGISTER_SCREEN(QStringLiteral("ImprDecesPage"), [](const ScreenArgs& a) {
    return new ImprDecesPage(a.value(QStringLiteral("decesData")).toJsonObject());
});
