/*
 * Shows a town hall's centres as one card each and lets an administrator create, edit or delete
 * them on the server. The base class drives the cycle: it sends what listRequest describes, gets
 * its cards from buildRow and reaches the dialog through openForm. Creating, editing and deleting
 * all end in sendChange, which shows the outcome and reloads the list after a success, so nothing
 * here alters the displayed cards. The same keys name a value in the row read, the form field and
 * the typed values.
 */
#include "screens/admin/centre.h"

#include "machinery/screen_factory.h"
#include "services/app_config.h"
#include "services/json_read.h"
#include "widgets/theme.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

using FormKit::FieldSpec;
using FormKit::Kind;

CentrePage::CentrePage(QWidget* parent)
    : AdminListPage(QStringLiteral("CentrePage"), QStringLiteral("GESTION DES CENTRES"),
                    QStringLiteral("Aucun centre enregistré."), parent) {
    // The load needs listRequest and buildRow, which are pure virtual in the base: the base's
    // constructor could not reach this class's versions, so the call waits for this body.
    start();
}

// With no co_await of its own this is a plain function: awaiting its result awaits the base's load
// itself.
QCoro::Task<void> CentrePage::_fetchCentresFromServer() {
    return fetchList();
}

// The town hall's id is read again at each call, so a reload asks for the one configured at that
// moment.
Send::Request<AdminRules::ListAnswer> CentrePage::listRequest() const {
    Send::Request<AdminRules::ListAnswer> r;
    r.script = QStringLiteral("get_centres.php?mairie_id=%1").arg(AppConfig::mairieId());
    r.read = &AdminRules::readCentresList;
    return r;
}

// The match is exact, case and accents included: "Hôpital" finds its glyph, "hopital" gets the
// default one.
QString CentrePage::_iconPourType(const std::optional<QString>& type) {
    static const QHash<QString, QString> glyphs{{QStringLiteral("Mairie"), QStringLiteral("🏛")},
                                                {QStringLiteral("Hôpital"), QStringLiteral("🏥")},
                                                {QStringLiteral("CMA/CM"), QStringLiteral("⚕")},
                                                {QStringLiteral("CSPS"), QStringLiteral("🛡")},
                                                {QStringLiteral("Village/Secteur"), QStringLiteral("🏘")}};
    return type ? glyphs.value(*type, QStringLiteral("🏢")) : QStringLiteral("🏢");
}

// The card is made without a parent, so the caller must place or own it; the widgets built inside
// belong to the card and go with it.
QWidget* CentrePage::buildRow(const QJsonObject& row) {
    const auto type = Json::text(row.value(u"type_centre"));
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("centreCard"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    // The id selector keeps the background and border on the card: without it they would cascade
    // to the labels and buttons inside.
    card->setStyleSheet(QStringLiteral("#centreCard{background:white;border-bottom:1px solid #E0E0E0;}"));
    auto* h = new QHBoxLayout(card);
    auto* badge = AdminKit::plainLabel(_iconPourType(type), card);
    badge->setObjectName(QStringLiteral("centreIcon"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(40, 40);
    badge->setStyleSheet(QStringLiteral("QLabel{background:#E8F5E9;border-radius:20px;font-size:18px;}"));
    h->addWidget(badge);

    auto* texts = new QVBoxLayout;
    auto* name = AdminKit::plainLabel(Json::textOr(row.value(u"nom_centre")).toUpper(), card);
    name->setObjectName(QStringLiteral("centreName"));
    name->setStyleSheet(QStringLiteral("QLabel{font-weight:bold;}"));
    texts->addWidget(name);
    // A centre without a type gets no tag, since an empty one would still draw its border; its
    // badge shows the default glyph.
    if (type && !type->isEmpty()) {
        auto* tag = AdminKit::plainLabel(*type, card);
        tag->setObjectName(QStringLiteral("centreType"));
        tag->setStyleSheet(QStringLiteral("QLabel{border:1px solid %1;color:%1;border-radius:4px;padding:1px 6px;"
                                          "font-size:11px;}")
                               .arg(Theme::primary.name()));
        texts->addWidget(tag, 0, Qt::AlignLeft);
    }
    // A code "C12" without a place reads "C12 • Non définie".
    const QString place = Json::text(row.value(u"localisation")).value_or(QStringLiteral("Non définie"));
    auto* detail =
        new AdminKit::ElidedLabel(Json::textOr(row.value(u"code_centre")) + QStringLiteral(" • ") + place, card);
    detail->setObjectName(QStringLiteral("centreDetail"));
    texts->addWidget(detail);
    h->addLayout(texts, 1);
    // Both lambdas copy row: the parameter is a reference that may be gone when a button is
    // clicked.
    h->addWidget(AdminKit::rowButtons(
        card, [this, row] { _showCentreForm(row); }, [this, row] { _confirmDelete(row); }));
    return card;
}

void CentrePage::_showCentreForm(const std::optional<QJsonObject>& row) {
    // The form and the request are built outside any coroutine: g++ 12 mishandles the temporaries of braced
    // lists inside one.
    const AskForm ask = [this, row](const FormKit::Values& typed, const AdminRules::Outcome& refusal) {
        return askCentre(row, typed, refusal);
    };
    // The fields' id and the choice of script both depend on the same row, so an update goes out
    // with its centre's id and a creation passes none.
    const SaveForm save = [this, row](const FormKit::Values& values) {
        return _saveCentreOnline(requestFields(row, values), row.has_value());
    };
    // formUntilSaved takes both functions by value, so its coroutine still holds them after the
    // locals here are gone; for the same reason they capture row by value.
    formUntilSaved(ask, save);
}

std::optional<FormKit::Values> CentrePage::askCentre(const std::optional<QJsonObject>& row,
                                                     const FormKit::Values& typed, const AdminRules::Outcome& refusal) {
    const bool isEdit = row.has_value();
    // What the agent typed before a refusal comes back as typed; otherwise the row's values.
    const auto from = [&row, &typed](const char* key) {
        const QString k = QLatin1String(key);
        // Presence is tested, not emptiness: a name the agent cleared comes back empty after a
        // refusal instead of being refilled from the row.
        if (typed.contains(k)) return typed.value(k);
        return row ? Json::textOr(row->value(k)) : QString();
    };
    // The entries are positional, so empty braces hold the places before the initial value. The
    // last field stops at that value and gets no validator, which lets it stay empty.
    const QList<FieldSpec> fields{
        {QStringLiteral("nom_centre"),
         QStringLiteral("Nom du Centre"),
         Kind::Text,
         QStringLiteral("🏢"),
         {},
         {},
         from("nom_centre"),
         false,
         false,
         FormKit::required(QStringLiteral("Nom requis"))},
        {QStringLiteral("type_centre"),
         QStringLiteral("Type de Centre"),
         Kind::Choice,
         QStringLiteral("☰"),
         {},
         AdminRules::centreTypes(),
         from("type_centre"),
         false,
         false,
         AdminKit::listedChoice(AdminRules::centreTypes(), QStringLiteral("Type requis"))},
        {QStringLiteral("code_centre"),
         QStringLiteral("Code du Centre"),
         Kind::Text,
         QStringLiteral("#"),
         {},
         {},
         from("code_centre"),
         false,
         false,
         FormKit::required(QStringLiteral("Code requis"))},
        {QStringLiteral("localisation"),
         QStringLiteral("Localisation (Optionnel)"),
         Kind::Text,
         QStringLiteral("📍"),
         {},
         {},
         from("localisation")},
    };
    return AdminKit::runFormDialog(this, isEdit ? QStringLiteral("Modifier Centre") : QStringLiteral("Nouveau Centre"),
                                   fields, {}, {}, refusal);
}

// Neither id comes from the form: the town hall's is the configured one and the centre's is the
// row's, so typing cannot change which record is addressed.
Fields CentrePage::requestFields(const std::optional<QJsonObject>& row, const FormKit::Values& values) {
    const AdminRules::CentreForm form{
        values.value(QStringLiteral("nom_centre")), values.value(QStringLiteral("type_centre")),
        values.value(QStringLiteral("code_centre")), values.value(QStringLiteral("localisation"))};
    return AdminRules::centreFields(AppConfig::mairieId(), form,
                                    row ? std::optional<QString>(AdminRules::idText(*row)) : std::nullopt);
}

// The outcome goes back to formUntilSaved, which needs it to decide whether the form opens again.
QCoro::Task<std::optional<AdminRules::Outcome>> CentrePage::_saveCentreOnline(Fields values, bool isEdit) {
    return sendChange(isEdit ? QStringLiteral("update_centre.php") : QStringLiteral("create_centre.php"), values,
                      AdminRules::centreSaveRule());
}

void CentrePage::_confirmDelete(const QJsonObject& row) {
    const QString text =
        QStringLiteral("Supprimer le centre '") + Json::textOr(row.value(u"nom_centre")) + QStringLiteral("' ?");
    if (AdminKit::confirmDanger(this, text, QStringLiteral("OUI, SUPPRIMER"), QStringLiteral("NON")))
        _deleteCentreOnline(AdminRules::idText(row));
}

// The id is taken by value because the caller's temporary is gone once the coroutine suspends. The
// outcome is dropped: sendChange has already shown it and no form waits for it.
QCoro::Task<void> CentrePage::_deleteCentreOnline(QString centreId) {
    const Fields fields{{QStringLiteral("id"), centreId}};
    co_await sendChange(QStringLiteral("delete_centre.php"), fields, AdminRules::centreDeleteRule());
}

VELTARO_REGISTER_SCREEN(QStringLiteral("CentrePage"), [](const ScreenArgs&) { return new CentrePage; });
