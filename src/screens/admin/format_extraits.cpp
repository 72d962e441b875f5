/*
 * Lets an administrator set how printed extracts look. The constructor builds the widgets and then
 * loads them: the server's row is tried first, then the local SQLite row, then default numbers.
 * The dropdown and toggle choices live in m_state and are written there by each widget's callback,
 * while the six numbers live only in the form fields until state() joins the two. Saving checks
 * that joined state, stores it locally, and only then pushes to the server, so a save does not
 * depend on the network.
 */
#include "screens/admin/format_extraits.h"

#include "machinery/screen_factory.h"
#include "services/app_config.h"
#include "services/database_helper.h"
#include "services/startup.h"
#include "widgets/notices.h"
#include "widgets/theme.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDebug>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

using FormKit::FieldSpec;
using FormKit::Kind;

namespace {
// The texts in these three lists are both what a box shows and what its callback puts in m_state,
// so rewording one changes the value handed to extractRowFromForm.
const QStringList kFormats{QStringLiteral("A4"), QStringLiteral("A5")};
// Kept as a word rather than a bool, unlike the logo and stamp toggles.
const QStringList kSexe{QStringLiteral("Oui"), QStringLiteral("Non")};
const QStringList kAlignements{QStringLiteral("Gauche"), QStringLiteral("Centré"), QStringLiteral("Droite")};
} // namespace

FormatExtraitsPage::FormatExtraitsPage(QWidget* parent)
    : AdminPage(QStringLiteral("FormatExtraitsPage"), QStringLiteral("CONFIGURATION DES EXTRAITS"),
                Geometry{1200, 0, 10, 20}, parent) {
    // A refused page stops here: no widgets are built, no load starts and connectivity is not
    // followed.
    if (!isAllowed()) return;
    m_indicator = new QLabel(this);
    m_indicator->setObjectName(QStringLiteral("syncIndicator"));
    barActions()->addWidget(m_indicator);
    // Needs m_indicator to exist already. The page counts as not synchronised until a loaded row
    // or an accepted push says otherwise.
    setSynced(false);

    QList<FieldSpec> numbers;
    const QStringList keys = AdminRules::extractNumberKeys();
    const QStringList labels = AdminRules::extractNumberLabels();
    // Keys and labels are paired by position, so both lists must have the same order and labels
    // must not be shorter: at() does not tolerate an index past the end.
    for (int i = 0; i < keys.size(); ++i)
        numbers << FieldSpec{keys.at(i), labels.at(i),
                             Kind::Text, QStringLiteral("#"),
                             {},         {},
                             {},         false,
                             false,      &AdminRules::extractNumberError};
    m_form = new FormKit::Form(this, Theme::primary);
    // The fields must be in the form before _buildFormSide runs, because it asks the form for its
    // rows by key.
    m_form->add(numbers);

    auto* content = new QWidget(columnWidget());
    m_sides = new QBoxLayout(QBoxLayout::LeftToRight, content);
    m_sides->setContentsMargins(0, 0, 0, 0);
    m_sides->setSpacing(20);
    // The form and the preview share the width 3 to 2: of 1000 px, less the 20 px gap, about 588
    // go to the form and 392 to the preview.
    m_sides->addWidget(_buildFormSide(), 3);
    m_sides->addWidget(_buildPreviewSide(), 2);
    column()->addWidget(content);
    column()->addStretch(1);
    // Both sides must be built and attached by now, since the boxes are found by name among this
    // page's children and the preview label is drawn too.
    showChoices();
    watchTyping(content);

    // _chargerConfiguration only ends the loading state, so it has to be begun here. The task is
    // not awaited: the constructor returns while the load goes on.
    beginLoading();
    _chargerConfiguration();
    _ecouterConnexion();
}

FormKit::FieldBox* FormatExtraitsPage::_buildDropdown(const QString& key, const QString& label, const QString& value,
                                                      const QStringList& items,
                                                      std::function<void(const QString&)> onChanged) {
    auto* box = new FormKit::ChoiceBox(this);
    // showChoices finds the box again by this name, so the key must be spelled the same in both
    // places.
    box->setObjectName(key);
    box->setItems(items);
    box->setValue(value);
    // Connected after setValue, so the first value cannot reach onChanged. The model's callback
    // draws the preview, whose label does not exist yet while the form side is being built.
    connect(box, &FormKit::ChoiceBox::chosen, this, [onChanged](const QString& v) { onChanged(v); });
    return FormKit::buildDropdown(box, label, QString(), Theme::primary);
}

QCheckBox* FormatExtraitsPage::_buildToggle(const QString& key, const QString& label, bool value,
                                            std::function<void(bool)> onChanged) {
    auto* toggle = new QCheckBox(label, this);
    toggle->setObjectName(key);
    toggle->setChecked(value);
    toggle->setLayoutDirection(Qt::RightToLeft); // the label, then the switch
    toggle->setStyleSheet(
        QStringLiteral("QCheckBox{font-weight:bold;spacing:12px;}"
                       "QCheckBox::indicator{width:34px;height:18px;border-radius:9px;background:#B0BEC5;}"
                       "QCheckBox::indicator:checked{background:%1;}")
            .arg(Theme::primary.name()));
    // Connected after setChecked for the same reason as in _buildDropdown: the stamp's callback
    // uses m_alignementBox, which is created only after the toggle.
    connect(toggle, &QCheckBox::toggled, this, [onChanged](bool on) { onChanged(on); });
    return toggle;
}

QWidget* FormatExtraitsPage::_buildFormSide() {
    auto* side = new QWidget;
    auto* col = new QVBoxLayout(side);
    col->setContentsMargins(0, 0, 0, 0);

    auto* format = _buildDropdown(QStringLiteral("format_extrait"), QStringLiteral("Format de sortie"), m_state.format,
                                  kFormats, [this](const QString& v) { m_state.format = v; });
    auto* sexe = _buildDropdown(QStringLiteral("afficher_sexe"), QStringLiteral("Afficher le sexe"), m_state.sexe,
                                kSexe, [this](const QString& v) { m_state.sexe = v; });
    auto* modele = _buildDropdown(QStringLiteral("modele_selectionne"), QStringLiteral("Modèle visuel"), m_state.modele,
                                  AdminRules::extractModels(), [this](const QString& v) {
                                      m_state.modele = v;
                                      showPreview();
                                  });
    // The order of appending to m_narrowRows matters: index 0 is this row, and the third card
    // below picks up indexes 1 and 2 by number.
    m_narrowRows << new FormKit::ResponsiveRow({sexe, modele});
    col->addWidget(FormKit::buildHeader(QStringLiteral("1. OPTIONS GÉNÉRALES"), Theme::primary));
    col->addWidget(FormKit::buildCard({format, m_narrowRows.last()}));

    const QStringList keys = AdminRules::extractNumberKeys();
    col->addWidget(FormKit::buildHeader(QStringLiteral("2. MARGES D'IMPRESSION (mm)"), Theme::primary));
    // The first four number keys are the margins. Their rows are not put in m_narrowRows, so
    // applyWidth does not stack them on a narrow screen.
    col->addWidget(FormKit::buildCard({m_form->row({keys.at(0), keys.at(1)}), m_form->row({keys.at(2), keys.at(3)})}));

    m_logo = _buildToggle(QStringLiteral("afficher_logo"), QStringLiteral("Afficher Logo"), m_state.logo,
                          [this](bool on) { m_state.logo = on; });
    m_timbre = _buildToggle(QStringLiteral("afficher_timbre"), QStringLiteral("Afficher Timbre"), m_state.timbre,
                            [this](bool on) {
                                m_state.timbre = on;
                                // The position only matters with a stamp, so its box is hidden
                                // without one. The chosen position stays in m_state and is back
                                // when the stamp is switched on again.
                                m_alignementBox->setVisible(on);
                            });
    m_alignementBox =
        _buildDropdown(QStringLiteral("alignement_timbre"), QStringLiteral("Position du Timbre"), m_state.alignement,
                       kAlignements, [this](const QString& v) { m_state.alignement = v; });
    m_narrowRows << m_form->row({keys.at(4), keys.at(5)}) << new FormKit::ResponsiveRow({m_logo, m_timbre});
    col->addWidget(FormKit::buildHeader(QStringLiteral("3. STYLE ET CONTENU"), Theme::primary));
    col->addWidget(
        FormKit::buildCard({m_narrowRows.at(1), FormKit::buildDivider(), m_narrowRows.at(2), m_alignementBox}));

    auto* save = new QPushButton(QStringLiteral("ENREGISTRER LA CONFIGURATION"), side);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setMinimumHeight(48);
    connect(save, &QPushButton::clicked, this, [this] { _enregistrerConfig(); });
    col->addSpacing(15);
    col->addWidget(save);
    col->addStretch(1);
    return side;
}

QWidget* FormatExtraitsPage::_buildPreviewSide() {
    auto* side = new QWidget;
    auto* col = new QVBoxLayout(side);
    col->setContentsMargins(0, 0, 0, 0);
    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("previewImage"));
    m_preview->setAlignment(Qt::AlignCenter);
    col->addWidget(FormKit::buildHeader(QStringLiteral("APERÇU DU MODÈLE"), Theme::primary));
    col->addWidget(FormKit::buildCard({m_preview}));
    col->addStretch(1);
    return side;
}

void FormatExtraitsPage::applyWidth(int width) {
    // Three separate thresholds apply here. At 700 px, for instance, the preview sits under the
    // form, the paired fields stay side by side, and the preview keeps its full height of 600.
    m_sides->setDirection(width >= 950 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    for (FormKit::ResponsiveRow* row : std::as_const(m_narrowRows))
        row->setNarrow(width < 500);
    const int height = width >= 600 ? 600 : 400;
    // The image is rescaled only when the height step changes or nothing has been drawn yet: going
    // from 700 to 650 px redraws nothing, going on to 590 px drops the height from 600 to 400 and
    // redraws.
    if (height != m_previewHeight || m_preview->pixmap().isNull()) {
        m_previewHeight = height;
        showPreview();
    }
}

void FormatExtraitsPage::showPreview() {
    const QPixmap image(AdminRules::previewResource(m_state.modele));
    m_preview->setFixedHeight(m_previewHeight);
    // A model without a readable image gets a placeholder glyph, and previewOf is emptied so that
    // it does not go on naming the previous model.
    if (image.isNull()) {
        m_preview->setPixmap(FormKit::glyphIcon(QStringLiteral("🖼"), Qt::gray, 48).pixmap(96, 96));
        m_preview->setProperty("previewOf", QString());
        return;
    }
    // The image is 24 px shorter than its label, so 576 in 600 or 376 in 400, and its width
    // follows in proportion.
    m_preview->setPixmap(image.scaledToHeight(m_previewHeight - 24, Qt::SmoothTransformation));
    m_preview->setProperty("previewOf", AdminRules::_getImagePath(m_state.modele));
}

void FormatExtraitsPage::showChoices() {
    findChild<FormKit::ChoiceBox*>(QStringLiteral("format_extrait"))->setValue(m_state.format);
    findChild<FormKit::ChoiceBox*>(QStringLiteral("afficher_sexe"))->setValue(m_state.sexe);
    findChild<FormKit::ChoiceBox*>(QStringLiteral("modele_selectionne"))->setValue(m_state.modele);
    findChild<FormKit::ChoiceBox*>(QStringLiteral("alignement_timbre"))->setValue(m_state.alignement);
    {
        // Blocked signals keep the toggles' callbacks from running while m_state is being copied
        // to the screen. The stamp's callback would also have shown or hidden the position box, so
        // that is done by hand below.
        const QSignalBlocker a(m_logo), b(m_timbre);
        m_logo->setChecked(m_state.logo);
        m_timbre->setChecked(m_state.timbre);
    }
    m_alignementBox->setVisible(m_state.timbre);
    showPreview();
}

void FormatExtraitsPage::setSynced(bool synced) {
    // The flag is kept in m_state as well as shown, so isSynced() and state() agree with the icon
    // as long as changes go through here.
    m_state.synced = synced;
    m_indicator->setPixmap(FormKit::glyphIcon(synced ? QStringLiteral("☁✓") : QStringLiteral("☁✗"),
                                              synced ? QColor(0x69, 0xF0, 0xAE) : QColor(0xFF, 0xB7, 0x4D), 18)
                               .pixmap(36, 24));
    m_indicator->setToolTip(synced ? QStringLiteral("Synchronisé avec le serveur")
                                   : QStringLiteral("Non synchronisé avec le serveur"));
    m_indicator->setProperty("synced", synced);
}

AdminRules::ExtractForm FormatExtraitsPage::state() const {
    AdminRules::ExtractForm f = m_state;
    // The numbers in m_state date from the last load, so they are dropped and read again as typed,
    // in key order, with no check yet.
    f.numbers.clear();
    for (const QString& key : AdminRules::extractNumberKeys())
        f.numbers << m_form->value(key);
    return f;
}

QCoro::Task<void> FormatExtraitsPage::_chargerConfiguration() {
    qDebug().noquote() << QStringLiteral("🌐 Tentative de chargement Online...");
    const std::optional<bool> online = co_await alive(_chargerDepuisServeur());
    // An empty result means the wait was abandoned, not that the server refused: the coroutine
    // stops without touching the page. A refusal comes back as false and leads to the local row.
    if (!online) co_return;
    if (!*online) {
        qDebug().noquote() << QStringLiteral("⚠️ Serveur injoignable, passage en mode Offline (SQLite)...");
        try {
            const std::optional<Database*> db = co_await alive(DatabaseHelper::instance().database());
            if (!db) co_return;
            const QList<Row> rows = (*db)->select(QStringLiteral("SELECT * FROM extrait_config WHERE mairie_id = ?"),
                                                  {AppConfig::mairieId()});
            if (!rows.isEmpty()) {
                _remplirChamps(rows.first());
                qDebug().noquote() << QStringLiteral("✅ Données chargées depuis SQLite");
            } else {
                qDebug().noquote() << QStringLiteral(
                    "ℹ️ Aucune donnée trouvée en local. Utilisation des défauts.");
                _resetControllersToDefault();
            }
        } catch (const DatabaseError& e) {
            qWarning().noquote() << QStringLiteral("🚨 Erreur SQLite : ") + e.message();
            // A database error ends like an empty table, with usable default numbers and no
            // message on screen, only in the log.
            _resetControllersToDefault();
        }
    }
    endLoading();
}

QCoro::Task<bool> FormatExtraitsPage::_chargerDepuisServeur() {
    // The outer optional is empty when the wait was abandoned, the inner one when no row was
    // obtained. Either way nothing has been filled in and the caller gets false.
    const std::optional<std::optional<Row>> row = co_await alive(AdminRules::fetchExtractConfig(AppConfig::mairieId()));
    if (!row || !*row) co_return false;
    _remplirChamps(**row);
    // Must follow _remplirChamps, which sets the indicator from the row's own flag: a row that has
    // just come from the server counts as synchronised whatever that flag says.
    setSynced(true);
    co_return true;
}

void FormatExtraitsPage::_remplirChamps(const Row& row) {
    const AdminRules::ExtractForm f = AdminRules::extractFormFromRow(row);
    m_state = f;
    const QStringList keys = AdminRules::extractNumberKeys();
    // value(i) gives an empty text when the row supplied fewer numbers than there are keys, so a
    // short list clears the remaining fields.
    for (int i = 0; i < keys.size(); ++i)
        m_form->setValue(keys.at(i), f.numbers.value(i));
    showChoices();
    setSynced(f.synced);
}

// Resets the number fields only: the dropdowns, the toggles and the indicator keep what m_state
// already held.
void FormatExtraitsPage::_resetControllersToDefault() {
    const QStringList keys = AdminRules::extractNumberKeys();
    const QStringList defaults = AdminRules::defaultNumberTexts();
    for (int i = 0; i < keys.size(); ++i)
        m_form->setValue(keys.at(i), defaults.at(i));
}

QCoro::Task<void> FormatExtraitsPage::_enregistrerConfig() {
    m_form->validate(); // each refused number says so under its field too
    // Gives either a refusal text or the row to store. This result, not that of validate(),
    // decides whether the save goes on.
    const auto parsed = AdminRules::extractRowFromForm(state(), AppConfig::mairieId());
    if (const QString* refusal = std::get_if<QString>(&parsed)) {
        // A number that cannot be read is said, never saved as a default.
        Notices::error(this, *refusal);
        co_return;
    }
    const Row row = std::get<Row>(parsed);
    beginLoading();
    try {
        // The settings apply once stored, even when the screen is gone meanwhile.
        const auto store = [row]() -> QCoro::Task<void> {
            co_await DatabaseHelper::instance().insert(QStringLiteral("extrait_config"), row);
            // A DatabaseError from the insert leaves before this line, so settings that were not
            // stored are not applied.
            Startup::applyExtractSelection(row);
        };
        const auto stored = co_await alive(store());
        if (!stored) co_return;
        setModified(false);
        Notices::success(this, QStringLiteral("Configuration enregistrée"));
        // Not awaited: the loading state ends once the local save is done, however long the server
        // takes to answer.
        _synchroniserVersServeur();
    } catch (const DatabaseError& e) {
        // setModified(false) was skipped, so the edits still count as unsaved.
        Notices::error(this, e.message());
    }
    endLoading();
}

QCoro::Task<void> FormatExtraitsPage::_synchroniserVersServeur() {
    // One push at a time; only the newest decides the indicator, and a refused one leaves it as it is.
    Send::Request<bool> request;
    request.kind = Pending::Kind::Outcome;
    request.order = Send::Order::Queued;
    request.series = QStringLiteral("push");
    request.run = [] { return AdminRules::pushExtractConfig(AppConfig::mairieId()); };
    const std::optional<bool> accepted = co_await send(request);
    if (accepted && *accepted) setSynced(true);
}

void FormatExtraitsPage::_ecouterConnexion() {
    // Tied to the screen: once it is closed, a change of connectivity pushes nothing.
    connect(ConnectivityEvents::instance(), &ConnectivityEvents::changed, this, [this](bool anyConnection) {
        // Losing the network changes nothing, and the indicator keeps its last state. A change
        // that leaves a connection pushes even when the page already reads as synchronised.
        if (anyConnection) _synchroniserVersServeur();
    });
}

VELTARO_REGISTER_SCREEN(QStringLiteral("FormatExtraitsPage"), [](const ScreenArgs&) { return new FormatExtraitsPage; });
