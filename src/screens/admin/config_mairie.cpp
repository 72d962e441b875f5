/*
 * Shows the identity, register code, mobile money contacts and logo of one town hall, and sends
 * the record back to the server. Loading reads the local table for the id, asks the server for
 * that record and falls back on the local row; either way _applyDataToUI fills the form and
 * decides whether saving is possible. Saving rebuilds a record from the form and from two values
 * kept beside it. The logo comes from a picked file or from a server address, and a counter shared
 * by showLogo and fetchLogo discards a download that a later redraw has overtaken.
 */
#include "screens/admin/config_mairie.h"

#include "machinery/pending.h"
#include "machinery/screen_factory.h"
#include "services/app_config.h"
#include "services/database_helper.h"
#include "services/json_read.h"
#include "widgets/dialogs.h"
#include "widgets/notices.h"
#include "widgets/tab_order.h"
#include "widgets/theme.h"
#include "widgets/theme_looks.h"

#include <QBoxLayout>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

using FormKit::FieldSpec;
using FormKit::Kind;

namespace {
// This list drives both the locked look set in the constructor and the absence of a check in
// _buildTextField. The two must agree: a required field the agent cannot edit would block every
// save when the server leaves it blank.
const QStringList kReadOnly{QStringLiteral("region"), QStringLiteral("province"), QStringLiteral("departement"),
                            QStringLiteral("commune"), QStringLiteral("nom_mairie")};
}

ConfigMairePage::ConfigMairePage(QWidget* parent)
    : AdminPage(QStringLiteral("ConfigMairePage"), QStringLiteral("CONFIGURATION DE LA MAIRIE"),
                Geometry{950, 750, 10, 20}, parent) {
    // Returning here keeps a refused screen from reaching _loadConfig; the form and the widgets
    // below do not exist on it.
    if (!isAllowed()) return;
    auto* band = AdminKit::plainLabel(QStringLiteral("Identité administrative (Source: MySQL Online)"));
    band->setObjectName(QStringLiteral("sourceBand"));
    band->setAlignment(Qt::AlignCenter);
    band->setStyleSheet(
        QStringLiteral("QLabel{background:%1;color:white;padding:8px;font-weight:bold;}").arg(Theme::primary.name()));
    setTopBand(band);

    m_form = new FormKit::Form(this, Theme::primary);
    // The fields must be in the form before the sections are built, because the section builders
    // and the contacts row fetch their widgets from it by key.
    m_form->add({
        _buildTextField(QStringLiteral("region"), QStringLiteral("Région"), QStringLiteral("🗺")),
        _buildTextField(QStringLiteral("province"), QStringLiteral("Province"), QStringLiteral("🏙")),
        _buildTextField(QStringLiteral("departement"), QStringLiteral("Département"), QStringLiteral("📍")),
        _buildTextField(QStringLiteral("commune"), QStringLiteral("Commune"), QStringLiteral("📍")),
        _buildTextField(QStringLiteral("nom_mairie"), QStringLiteral("Mairie (Nom complet)"), QStringLiteral("🏛")),
        _buildTextField(QStringLiteral("code_registre"), QStringLiteral("Code registre"), QStringLiteral("</>")),
        _buildTextField(QStringLiteral("contact_orange"), QStringLiteral("Orange BF"), QStringLiteral("☎"), false),
        _buildTextField(QStringLiteral("contact_moov"), QStringLiteral("Moov BF"), QStringLiteral("☎"), false),
        _buildTextField(QStringLiteral("contact_telecel"), QStringLiteral("Telecel Faso"), QStringLiteral("☎"), false),
    });
    for (const QString& key : kReadOnly) {
        FormKit::FieldEdit* edit = m_form->text(key);
        edit->setReadOnly(true);
        // This stylesheet stands for the kit's look, not beside it.
        Theme::setLook(edit, "");
        edit->setStyleSheet(QStringLiteral("QLineEdit{background:#EEEEEE;color:#616161;font-weight:bold;}"));
    }
    // The look is emptied here for the same reason as above, but the field stays editable.
    Theme::setLook(m_form->text(QStringLiteral("code_registre")), "");
    m_form->text(QStringLiteral("code_registre"))
        ->setStyleSheet(QStringLiteral("QLineEdit{color:%1;font-weight:bold;}").arg(Theme::info.name()));

    auto* panel = new QFrame(columnWidget());
    panel->setObjectName(QStringLiteral("configPanel"));
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setStyleSheet(QStringLiteral("#configPanel{background:white;border-radius:8px;}"));
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(20, 20, 20, 20);

    m_loadError = AdminKit::plainLabel(
        QStringLiteral("❌ Erreur : la configuration de la mairie n'a pas pu être chargée."), panel);
    m_loadError->setObjectName(QStringLiteral("loadError"));
    m_loadError->setStyleSheet(QStringLiteral("QLabel{color:%1;font-weight:bold;}").arg(Theme::error.name()));
    // Hidden until a load ends without a usable record; _applyDataToUI and the end of _loadConfig
    // both set it from m_loaded.
    m_loadError->hide();
    col->addWidget(m_loadError);

    auto* top = new QWidget(panel);
    // Narrow: bottom-to-top puts the logo above the localisation; wide: localisation 3/4, logo 1/4.
    m_topSections = new QBoxLayout(QBoxLayout::LeftToRight, top);
    m_topSections->setContentsMargins(0, 0, 0, 0);
    m_topSections->addWidget(_buildLocalisationSection(), 3);
    m_topSections->addWidget(_buildLogoSection(), 1);
    col->addWidget(top);

    col->addWidget(_buildSectionHeader(QStringLiteral("PARAMÈTRES DES REGISTRES & SÉCURITÉ")));
    col->addWidget(m_form->widget(QStringLiteral("code_registre")));
    col->addWidget(_buildSectionHeader(QStringLiteral("CONTACTS MOBILE MONEY")));
    // This is the third row kept in m_rows, after the two of _buildLocalisationSection. A row left
    // out of the list would not follow applyWidth when the window narrows.
    m_rows << m_form->row(
        {QStringLiteral("contact_orange"), QStringLiteral("contact_moov"), QStringLiteral("contact_telecel")});
    col->addWidget(m_rows.last());

    m_save = new QPushButton(QStringLiteral("SYNCHRONISER LES MODIFICATIONS"), panel);
    m_save->setObjectName(QStringLiteral("saveButton"));
    // Off until a record with a nonzero id is applied, so blank fields cannot be sent over the
    // server's record while the load runs or after it failed.
    m_save->setEnabled(false);
    connect(m_save, &QPushButton::clicked, this, [this] { _updateConfig(); });
    col->addSpacing(10);
    col->addWidget(m_save, 0, Qt::AlignCenter);
    column()->addWidget(panel);
    column()->addStretch(1);
    // The sections are put together before they join the screen: Tab follows the screen.
    TabOrder::followLayout(panel);
    watchTyping(panel);
    showLogo();
    // This comes last because the coroutine starts at once, inside the constructor, and works on
    // the form, the button and the error label.
    _loadConfig();
}

// The spec sets four members and leaves the others at their defaults, so a field starts without a
// validator. The three contacts pass false and can therefore be saved blank.
FieldSpec ConfigMairePage::_buildTextField(const QString& key, const QString& label, const QString& icon,
                                           bool isRequired) {
    FieldSpec field{key, label, Kind::Text, icon};
    // Read-only fields are the server's and carry no check.
    if (isRequired && !kReadOnly.contains(key)) field.validator = FormKit::required(QStringLiteral("Requis"));
    return field;
}

QWidget* ConfigMairePage::_buildSectionHeader(const QString& title) {
    auto* header = AdminKit::plainLabel(title.toUpper());
    header->setObjectName(QStringLiteral("sectionHeader"));
    header->setStyleSheet(
        QStringLiteral("QLabel{background:#ECEFF1;color:#37474F;font-weight:bold;padding:8px;margin-top:10px;}"));
    return header;
}

// The section and its header are made without a parent; the layouts they are added to give them
// one, and with it an owner.
QWidget* ConfigMairePage::_buildLocalisationSection() {
    auto* section = new QWidget;
    auto* col = new QVBoxLayout(section);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(_buildSectionHeader(QStringLiteral("LOCALISATION ADMINISTRATIVE")));
    m_rows << m_form->row({QStringLiteral("region"), QStringLiteral("province")});
    col->addWidget(m_rows.last());
    m_rows << m_form->row({QStringLiteral("departement"), QStringLiteral("commune")});
    col->addWidget(m_rows.last());
    col->addWidget(m_form->widget(QStringLiteral("nom_mairie")));
    col->addStretch(1);
    return section;
}

QWidget* ConfigMairePage::_buildLogoSection() {
    auto* section = new QWidget;
    auto* col = new QVBoxLayout(section);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(_buildSectionHeader(QStringLiteral("LOGO")));
    m_logoFrame = new QLabel(section);
    m_logoFrame->setObjectName(QStringLiteral("logoFrame"));
    // The frame's size is fixed so that the page does not move when a glyph gives way to a
    // picture. Pictures are scaled to 146: 150 less a 1 px border on each side leaves 148, hence a
    // gap of 1 px around a square one.
    m_logoFrame->setFixedSize(150, 150);
    m_logoFrame->setAlignment(Qt::AlignCenter);
    m_logoFrame->setStyleSheet(
        QStringLiteral("QLabel{border:1px solid #CFD8DC;border-radius:6px;background:#FAFAFA;}"));
    col->addWidget(m_logoFrame, 0, Qt::AlignHCenter);
    auto* pick = new QPushButton(QStringLiteral("CHOISIR LOGO"), section);
    pick->setObjectName(QStringLiteral("pickLogoButton"));
    connect(pick, &QPushButton::clicked, this, [this] { _pickImage(); });
    col->addWidget(pick, 0, Qt::AlignHCenter);
    col->addStretch(1);
    return section;
}

void ConfigMairePage::applyWidth(int width) {
    // The bound repeats the breakWidth given to Geometry in the constructor: 749 is narrow, 750 is
    // wide. Change both together, or the sections would turn at another width than the rest of the
    // page.
    const bool narrow = width < 750;
    m_topSections->setDirection(narrow ? QBoxLayout::BottomToTop : QBoxLayout::LeftToRight);
    for (FormKit::ResponsiveRow* row : std::as_const(m_rows))
        row->setNarrow(narrow);
}

// The order matters: the local row comes first because it names the town hall to ask for, then the
// server's answer, and the local row's values only if that answer could not be applied.
QCoro::Task<void> ConfigMairePage::_loadConfig() {
    beginLoading();
    std::optional<Row> localRow;
    try {
        const std::optional<QList<Row>> rows =
            co_await alive(DatabaseHelper::instance().readAll(QStringLiteral("mairie_config")));
        // Nullopt ends the load here, whereas an empty table goes on to the server with the
        // workstation's id.
        if (!rows) co_return;
        if (!rows->isEmpty()) localRow = rows->first();
    } catch (const DatabaseError& e) {
        // A failed local read does not stop the load: it continues as with an empty table.
        qWarning().noquote() << QStringLiteral("Erreur chargement: ") + e.message();
    }
    // The town hall held locally is the one asked for; the workstation's own only when the table is empty.
    const std::optional<qint64> id =
        localRow ? Json::integer(QJsonValue::fromVariant(localRow->value(QStringLiteral("mairie_id"))))
                 : std::optional<qint64>(AppConfig::mairieId());
    m_recordId = id;
    bool applied = false;
    // A local row whose id is zero or not an integer is not replaced by the workstation's id: no
    // request goes out and that row is all the load has left.
    if (id && *id != 0) {
        Send::Request<HttpResult> request;
        request.script = QStringLiteral("get_mairie_infos.php?mairie_id=%1").arg(*id);
        request.timeoutMs = 7000;
        // The answer is passed through unread, because the tests below need its HTTP status as
        // well as its body.
        request.read = [](const HttpResult& answer) { return answer; };
        const std::optional<HttpResult> sent = co_await send(request);
        if (!sent) co_return;
        const HttpResult& r = *sent;
        const auto o = r.jsonObject();
        // Only an explicit "error" status refuses the object; one that carries no status still
        // goes on to be read.
        if (r.http200() && o && Json::textOr(o->value(u"status")) != u"error") {
            const auto record = AdminRules::readMairieRecord(*o);
            if (!record) {
                qWarning().noquote() << QStringLiteral("Erreur chargement: champ de forme inattendue");
            } else if (record->mairieId != id) {
                // Another town hall's record (or none named) must not become this one's row.
                qWarning().noquote() << QStringLiteral("Erreur chargement: réponse sans la mairie %1").arg(*id);
            } else {
                // The screen is filled before the local table is written, so a database error
                // costs the local copy and not the display.
                _applyDataToUI(*record);
                applied = true;
                try {
                    const std::optional<Database*> db = co_await alive(DatabaseHelper::instance().database());
                    if (!db) co_return;
                    // The row is written under the id that was asked for, which the test above has
                    // shown to be the record's own.
                    AdminRules::saveMairieRow(*db, *id, *record);
                } catch (const DatabaseError& e) {
                    qWarning().noquote() << QStringLiteral("Erreur chargement: ") + e.message();
                }
            }
        } else if (!r.answered() || (r.status == 200 && !r.json())) {
            // Logged here are a missing answer and a 200 whose body is not JSON. A well-formed
            // refusal leaves no line in the log, and both kinds go on to the local row.
            qWarning().noquote() << QStringLiteral("Erreur chargement: ") + r.describe();
        }
    }
    // The local row passes through the same _applyDataToUI, so with a nonzero id it opens saving
    // just as the server's record does.
    if (!applied && localRow) {
        if (const auto record = AdminRules::readMairieRecord(*localRow)) {
            _applyDataToUI(*record);
            applied = true;
        }
    }
    // When nothing was applied, _applyDataToUI has not run and the error would still be hidden.
    // The test is m_loaded, not applied, so a record without a usable id counts as a failure too.
    m_loadError->setVisible(!m_loaded);
    endLoading();
}

void ConfigMairePage::_applyDataToUI(const AdminRules::MairieRecord& record) {
    m_recordId = record.mairieId;
    // Region and province are also kept as optionals, because the form shows a missing value and
    // an empty one alike; heldRecord sends these back unchanged.
    m_region = record.region;
    m_province = record.province;
    m_form->setValue(QStringLiteral("region"), record.region.value_or(QString()));
    m_form->setValue(QStringLiteral("province"), record.province.value_or(QString()));
    m_form->setValue(QStringLiteral("departement"), record.departement);
    m_form->setValue(QStringLiteral("commune"), record.commune);
    m_form->setValue(QStringLiteral("nom_mairie"), record.nomMairie);
    m_form->setValue(QStringLiteral("code_registre"), record.codeRegistre);
    m_form->setValue(QStringLiteral("contact_orange"), record.contactOrange);
    m_form->setValue(QStringLiteral("contact_moov"), record.contactMoov);
    m_form->setValue(QStringLiteral("contact_telecel"), record.contactTelecel);
    // A record without a logo path leaves the address as it was.
    if (record.logoPath) m_logoAddress = AdminRules::logoAddress(*record.logoPath);
    // An id of 0 counts as none: m_loaded promises _updateConfig that m_recordId holds a nonzero
    // value.
    m_loaded = m_recordId.has_value() && *m_recordId != 0;
    m_save->setEnabled(m_loaded);
    m_loadError->setVisible(!m_loaded);
    // Called after the address is set so that its download starts; a file the agent has already
    // picked still takes precedence.
    showLogo();
}

void ConfigMairePage::_pickImage() {
    const QString path = Dialogs::openFile(this, QStringLiteral("Choisir le logo"),
                                           QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    // A cancelled choice leaves the current logo as it is.
    if (path.isEmpty()) return;
    m_logoFile = path;
    m_logoAddress.reset();
    showLogo();
}

void ConfigMairePage::showLogo() {
    // Raised on each redraw, before any branch, so that a download still running cannot paint over
    // what is drawn now. If a load started one at generation 2 and the agent picks a file, the
    // count becomes 3 and the late answer is dropped.
    ++m_logoGeneration;
    const auto sign = [this](const QString& glyph, const QColor& colour, const char* state) {
        m_logoFrame->setPixmap(FormKit::glyphIcon(glyph, colour, 40).pixmap(64, 64));
        m_logoFrame->setProperty("logoState", QString::fromLatin1(state));
    };
    if (m_logoFile) {
        const QPixmap image(*m_logoFile);
        if (image.isNull()) return sign(QStringLiteral("✖"), Theme::error, "broken");
        m_logoFrame->setPixmap(image.scaled(146, 146, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_logoFrame->setProperty("logoState", QStringLiteral("file"));
    } else if (m_logoAddress) {
        // The waiting sign is drawn before the fetch starts, so that the picture or the failure
        // sign replaces it and not the reverse.
        sign(QStringLiteral("🖼"), Qt::gray, "loading");
        fetchLogo(*m_logoAddress);
    } else {
        sign(QStringLiteral("🖼"), Qt::gray, "none");
    }
}

QCoro::Task<void> ConfigMairePage::fetchLogo(QString address) {
    // Copied before the wait: compared afterwards with the member, it tells whether another redraw
    // took place meanwhile.
    const int generation = m_logoGeneration;
    Send::Request<HttpResult> request;
    request.script = address;
    request.timeoutMs = 10000;
    request.read = [](const HttpResult& answer) { return answer; };
    const std::optional<HttpResult> r = co_await send(request);
    if (!r || generation != m_logoGeneration) co_return;
    QPixmap image;
    // A 200 is not enough: a body that does not decode as an image, such as an HTML page, ends in
    // the same broken sign as a failed request.
    if (r->http200() && image.loadFromData(r->body)) {
        m_logoFrame->setPixmap(image.scaled(146, 146, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_logoFrame->setProperty("logoState", QStringLiteral("url"));
        co_return;
    }
    m_logoFrame->setPixmap(FormKit::glyphIcon(QStringLiteral("✖"), Theme::error, 40).pixmap(64, 64));
    m_logoFrame->setProperty("logoState", QStringLiteral("broken"));
}

// The record leaves logoPath unset: a new logo travels beside it as a file part.
AdminRules::MairieRecord ConfigMairePage::heldRecord() const {
    AdminRules::MairieRecord r;
    r.mairieId = m_recordId;
    r.region = m_region;
    r.province = m_province;
    r.departement = m_form->value(QStringLiteral("departement"));
    r.commune = m_form->value(QStringLiteral("commune"));
    r.nomMairie = m_form->value(QStringLiteral("nom_mairie"));
    r.codeRegistre = m_form->value(QStringLiteral("code_registre"));
    r.contactOrange = m_form->value(QStringLiteral("contact_orange"));
    r.contactMoov = m_form->value(QStringLiteral("contact_moov"));
    r.contactTelecel = m_form->value(QStringLiteral("contact_telecel"));
    return r;
}

QCoro::Task<void> ConfigMairePage::_updateConfig() {
    // Besides refusing an unloaded screen, the first test is what allows *m_recordId to be
    // dereferenced further down.
    if (!m_loaded || !m_form->validate()) co_return;
    std::optional<FilePart> logo;
    // Without a newly picked file the logo part stays empty, even when a server logo is displayed.
    if (m_logoFile) {
        QFile file(*m_logoFile);
        // An unreadable file gives up the whole save before anything is sent, so the other changes
        // do not go out without the logo.
        if (!file.open(QIODevice::ReadOnly)) {
            Notices::show(this, QStringLiteral("❌ Impossible de lire le fichier logo : ") + file.errorString(),
                          Theme::error);
            co_return;
        }
        // The bytes are read into the part now, so sending needs neither the open file nor its
        // path.
        logo = FilePart{QStringLiteral("logo"), QFileInfo(*m_logoFile).fileName(), file.readAll()};
    }
    // Leaving while the record is on its way asks first; the notice still comes once the screen is left.
    Send::Request<AdminRules::MairieSaveAnswer> request;
    request.kind = Pending::Kind::Outcome;
    // The captures are evaluated here, once: the request carries the form as it stood at the click
    // and needs nothing from the screen while it runs.
    request.run = [held = heldRecord(), id = *m_recordId, logo] {
        return AdminRules::sendMairieRecord(held, id, logo);
    };
    // It captures nothing, so it can still produce the notice after the screen is gone.
    request.notice = [](const AdminRules::MairieSaveAnswer& a) -> std::optional<Notice> {
        return Notices::of(a.notice);
    };
    // The body gives way to the progress indicator, which keeps the agent from editing or saving
    // again until the answer is in.
    beginLoading();
    const std::optional<AdminRules::MairieSaveAnswer> answer = co_await send(request);
    if (!answer) co_return;
    // Cleared on success only: after a refusal the fields keep what was typed and still count as
    // unsaved.
    if (answer->ok) setModified(false);
    endLoading();
}

// The arguments are ignored because the page finds its town hall by itself, in the local table or
// the configuration.
VELTARO_REGISTER_SCREEN(QStringLiteral("ConfigMairePage"), [](const ScreenArgs&) { return new ConfigMairePage; });
