/*
 * Keeps the list of officers who sign documents, with one form above the list serving both to add
 * and to edit. m_editingId decides which: empty means a new row, a value means an update of that
 * row. Each change goes to the local table first, then _refreshData reads the table again into
 * m_rows and rebuilds the cards, so the list shows what is stored rather than what was typed. A
 * save is then pushed to the server, and a download brings the server's rows into the same cycle.
 * Pushes are queued and downloads are kept from overlapping.
 */
#include "screens/admin/gestion_signataires.h"

#include "machinery/screen_factory.h"
#include "services/app_config.h"
#include "services/database_helper.h"
#include "widgets/notices.h"
#include "widgets/theme.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using FormKit::FieldSpec;
using FormKit::Kind;

namespace {
const QColor kPink{0xD8, 0x1B, 0x60};
}

GestionSignatairesPage::GestionSignatairesPage(QWidget* parent)
    : AdminPage(QStringLiteral("GestionSignatairesPage"), QStringLiteral("GESTION DES SIGNATAIRES"),
                Geometry{900, 700, 10, 25}, parent) {
    // A refused page stays empty: neither the form nor the list is built, and no download starts.
    if (!isAllowed()) return;
    auto* download = AdminKit::glyphButton(QStringLiteral("⬇"), Qt::white, QStringLiteral("Télécharger du serveur"),
                                           QStringLiteral("downloadButton"), this);
    connect(download, &QToolButton::clicked, this, [this] { _telechargerDuServeur(); });
    barActions()->addWidget(download);

    m_form = new FormKit::Form(this, Theme::primary);
    // One check shared by the name and the function. The distinction gets none, so it may stay
    // empty, and buildCard then leaves it out.
    const auto required = FormKit::required(QStringLiteral("Champ requis"));
    m_form->add({
        // Re-cased as an act's names are: the documents print the officer by this name.
        FieldSpec{QStringLiteral("nom"),
                  QStringLiteral("Nom et Prénom *"),
                  Kind::Text,
                  QStringLiteral("👤"),
                  {},
                  {},
                  {},
                  true,
                  false,
                  required},
        FieldSpec{QStringLiteral("fonction"),
                  QStringLiteral("Fonction (ex: Maire Adjoint) *"),
                  Kind::Text,
                  QStringLiteral("💼"),
                  {},
                  {},
                  {},
                  false,
                  false,
                  required},
        FieldSpec{QStringLiteral("distinction"), QStringLiteral("Distinction (ex: Chevalier)"), Kind::Text,
                  QStringLiteral("🏅")},
    });

    auto* card = new QFrame(columnWidget());
    card->setObjectName(QStringLiteral("signataireForm"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(QStringLiteral("#signataireForm{background:white;border-radius:8px;}"));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(16, 16, 16, 16);
    // Hands back the title label so that showMode can switch its text between adding and editing.
    // The list's header below keeps a fixed title and passes nothing.
    col->addWidget(_buildSectionHeader(QStringLiteral("NOUVEAU SIGNATAIRE"), &m_formTitle));
    auto* nameRow = new FormKit::ResponsiveRow({m_form->widget(QStringLiteral("nom")), _buildSexePicker()});
    // The cast is unchecked and relies on ResponsiveRow being laid out by a QBoxLayout.
    static_cast<QBoxLayout*>(nameRow->layout())->setStretch(0, 2); // the name takes two thirds
    m_rowsLayout << nameRow << m_form->row({QStringLiteral("fonction"), QStringLiteral("distinction")});
    col->addWidget(nameRow);
    col->addWidget(m_rowsLayout.last());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("ANNULER"), card);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setStyleSheet(
        QStringLiteral("QPushButton{background:white;color:%1;border:1px solid %1;}").arg(Theme::primary.name()));
    connect(m_cancel, &QPushButton::clicked, this, [this] { _resetForm(); });
    m_save = FormKit::actionButton(
        QStringLiteral("ENREGISTRER LE SIGNATAIRE"), QStringLiteral("+"), Theme::success, [this] { _enregistrer(); },
        false);
    m_save->setParent(card);
    m_save->setObjectName(QStringLiteral("saveButton"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    buttons->addStretch();
    col->addLayout(buttons);
    column()->addWidget(card);
    watchTyping(card);

    column()->addSpacing(16);
    column()->addWidget(_buildSectionHeader(QStringLiteral("LISTE DES SIGNATAIRES ENREGISTRÉS")));
    m_list = new QWidget(columnWidget());
    m_list->setObjectName(QStringLiteral("signataireList"));
    auto* listBox = new QVBoxLayout(m_list);
    listBox->setContentsMargins(0, 0, 0, 0);
    listBox->setSpacing(8);
    column()->addWidget(m_list);
    column()->addStretch(1);
    // showMode needs the title and both buttons, and the first refresh needs m_list, so these two
    // calls come after everything is built. The second is not awaited and carries on after the
    // constructor.
    showMode();
    _initialisation();
}

QWidget* GestionSignatairesPage::_buildSectionHeader(const QString& title, QLabel** titleLabel) {
    auto* header = new QWidget;
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(0, 4, 0, 8);
    auto* bar = new QFrame(header);
    bar->setFixedSize(4, 20);
    bar->setStyleSheet(QStringLiteral("background:%1;").arg(Theme::primary.name()));
    auto* label = AdminKit::plainLabel(title, header);
    label->setStyleSheet(QStringLiteral("QLabel{font-weight:bold;font-size:14px;}"));
    h->addWidget(bar);
    h->addWidget(label, 1);
    // Asking for the label also gives it the object name formTitle, so only one header on the page
    // should pass a pointer.
    if (titleLabel) {
        label->setObjectName(QStringLiteral("formTitle"));
        *titleLabel = label;
    }
    return header;
}

QWidget* GestionSignatairesPage::_buildSexePicker() {
    auto* picker = new QWidget;
    auto* h = new QHBoxLayout(picker);
    h->setContentsMargins(0, 18, 0, 0);
    h->addWidget(AdminKit::plainLabel(QStringLiteral("Sexe: "), picker));
    m_male = new QRadioButton(QStringLiteral("M"), picker);
    m_male->setObjectName(QStringLiteral("sexeM"));
    m_female = new QRadioButton(QStringLiteral("F"), picker);
    m_female->setObjectName(QStringLiteral("sexeF"));
    auto* group = new QButtonGroup(picker);
    group->addButton(m_male);
    group->addButton(m_female);
    // A switch from M to F emits two signals, M going off and F going on. Only the one going on
    // writes m_sexe, so their order does not matter.
    connect(m_male, &QRadioButton::toggled, this, [this](bool on) {
        if (on) m_sexe = QStringLiteral("M");
    });
    connect(m_female, &QRadioButton::toggled, this, [this](bool on) {
        if (on) m_sexe = QStringLiteral("F");
    });
    h->addWidget(m_male);
    h->addWidget(m_female);
    h->addStretch();
    // Checks the button that matches m_sexe, so the picker never appears with neither one chosen.
    setSexe(m_sexe);
    return picker;
}

// Only an exact "F" selects F; an empty text, "f" or anything else becomes M. The comparison is
// finished before m_sexe is assigned, so m_sexe itself may be passed in, as _buildSexePicker does.
// The button group unchecks the other button.
void GestionSignatairesPage::setSexe(const QString& sexe) {
    m_sexe = sexe == u"F" ? QStringLiteral("F") : QStringLiteral("M");
    (m_sexe == u"F" ? m_female : m_male)->setChecked(true);
}

// The width handed in is not used: the call is just the moment to ask isNarrow() again.
void GestionSignatairesPage::applyWidth(int width) {
    Q_UNUSED(width);
    for (FormKit::ResponsiveRow* row : std::as_const(m_rowsLayout))
        row->setNarrow(isNarrow());
}

QCoro::Task<void> GestionSignatairesPage::_initialisation() {
    beginLoading();
    // The local rows are shown before the server is contacted, so the list is there even when the
    // download is slow or fails. The download then begins and ends its own loading state.
    const auto shown = co_await alive(_refreshData());
    if (!shown) co_return;
    endLoading();
    _telechargerDuServeur();
}

QCoro::Task<void> GestionSignatairesPage::_refreshData() {
    std::optional<QList<Row>> rows;
    try {
        rows = co_await alive(DatabaseHelper::instance().readAll(QStringLiteral("signataires")));
    } catch (const DatabaseError& e) {
        // The error is reported here and not passed on, so callers carry on to their endLoading().
        // The previous rows and cards stay in place.
        Notices::error(this, e.message());
        co_return;
    }
    if (!rows) co_return;
    m_rows = *rows;
    showRows();
}

QCoro::Task<void> GestionSignatairesPage::_enregistrer() {
    if (!m_form->validate()) co_return;
    beginLoading();
    const FormKit::Values typed = m_form->snapshot();
    // Outer spaces are removed from all three texts before they are stored.
    Row row{{QStringLiteral("nom"), typed.value(QStringLiteral("nom")).trimmed()},
            {QStringLiteral("sexe"), m_sexe},
            {QStringLiteral("fonction"), typed.value(QStringLiteral("fonction")).trimmed()},
            {QStringLiteral("distinction"), typed.value(QStringLiteral("distinction")).trimmed()},
            {QStringLiteral("is_active"), 1},
            {QStringLiteral("is_synced"), 0}}; // an edit too waits for the server to take it
    // The presence of an id is what makes the store step below update a row instead of inserting
    // one.
    if (m_editingId) row.insert(QStringLiteral("id"), *m_editingId);
    // The row is stored even when the screen is gone meanwhile; what went wrong, "" when nothing did.
    const auto store = [row]() -> QCoro::Task<QString> {
        try {
            if (!row.contains(QStringLiteral("id"))) {
                co_await DatabaseHelper::instance().insert(QStringLiteral("signataires"), row);
            } else {
                const int changed = co_await DatabaseHelper::instance().update(row);
                // No changed row means the edited officer has been removed in the meantime. It is
                // treated as a failure, otherwise the form would be cleared as if the edit had
                // been kept.
                if (changed == 0) co_return QStringLiteral("le signataire modifié n'existe plus");
            }
        } catch (const DatabaseError& e) {
            co_return e.message();
        }
        co_return QString();
    };
    const std::optional<QString> stored = co_await alive(store());
    if (!stored) co_return;
    const QString failure = *stored;
    // Success clears the form and leaves edit mode. After a failure the typed texts and
    // m_editingId stay, so the same save can be tried again.
    if (failure.isEmpty())
        _resetForm();
    else
        Notices::error(this, failure);
    // The list is read again after a failure too, so a row that no longer exists disappears from
    // the screen.
    const auto shown = co_await alive(_refreshData());
    if (!shown) co_return;
    endLoading();
    // Nothing new was stored, so there is nothing to push, and the push's success notice would
    // contradict the error just shown.
    if (!failure.isEmpty()) co_return;

    // The list is back at once; the notice waits for the push, so "synchronisée" is never said too early.
    co_await _synchroniserVersServeur();
}

QCoro::Task<std::optional<AdminRules::SyncResult>> GestionSignatairesPage::_synchroniserVersServeur() {
    // One push at a time; only the newest is said: an older one accepted late must not cover a newer one's
    // refusal.
    Send::Request<AdminRules::SyncResult> request;
    request.kind = Pending::Kind::Outcome;
    request.order = Send::Order::Queued;
    request.series = QStringLiteral("push");
    // The town hall's id is read when the queued push actually runs, not when it is asked for.
    request.run = [] { return AdminRules::pushSignataires(AppConfig::mairieId()); };
    request.notice = [](const AdminRules::SyncResult& r) -> std::optional<Notice> {
        if (r.ok) return Notice{QStringLiteral("✅ Opération réussie et synchronisée"), Theme::success};
        // The local save came before the push, so a refusal is worded as a warning that the entry
        // is kept on this machine, with the server's error after it.
        return Notice{
            QStringLiteral("⚠️ Enregistré sur ce poste, mais la synchronisation avec le serveur a échoué : ") +
                r.error,
            Theme::warning};
    };
    return send(request);
}

QCoro::Task<void> GestionSignatairesPage::_telechargerDuServeur() {
    // Two downloads never interleave their check-then-insert steps: a request during one runs after it.
    if (m_downloading) {
        // A flag, not a count: three requests made while one download is waiting lead to one more
        // pass, not three. Leaving before beginLoading() also keeps the loading calls paired, one
        // begin and one end for the whole run.
        m_downloadAgain = true;
        co_return;
    }
    m_downloading = true;
    beginLoading();
    do {
        // Cleared before the wait, not after it, so a request that arrives during this pass is
        // still seen by the loop's condition.
        m_downloadAgain = false;
        const std::optional<AdminRules::SyncResult> r =
            co_await alive(AdminRules::downloadSignataires(AppConfig::mairieId()));
        if (!r) co_return;
        // A failed pass is reported but does not end the run: a requested repeat still happens,
        // and the list is read again afterwards.
        if (!r->ok)
            Notices::error(this, QStringLiteral("téléchargement des signataires impossible (") + r->error + u')');
    } while (m_downloadAgain);
    const auto shown = co_await alive(_refreshData());
    if (!shown) co_return;
    m_downloading = false;
    endLoading();
}

void GestionSignatairesPage::_resetForm() {
    for (const QString& key : {QStringLiteral("nom"), QStringLiteral("fonction"), QStringLiteral("distinction")}) {
        m_form->setValue(key, QString());
        // Emptying a required field must not leave an error under it. The cast gives null for a
        // widget that is not a FieldBox, and that one is skipped.
        if (auto* box = qobject_cast<FormKit::FieldBox*>(m_form->widget(key))) box->setError(QString());
    }
    setSexe(QStringLiteral("M"));
    // Must come before showMode, which reads it to choose the title and buttons.
    m_editingId.reset();
    showMode();
    // Comes last, so that the fields emptied above do not count as unsaved typing.
    setModified(false);
}

void GestionSignatairesPage::_editer(const Row& row) {
    // From here on a save updates this row instead of adding one. Set before showMode, which turns
    // the title and buttons to editing because of it.
    m_editingId = row.value(QStringLiteral("id")).toLongLong();
    m_form->setValue(QStringLiteral("nom"), row.value(QStringLiteral("nom")).toString());
    setSexe(row.value(QStringLiteral("sexe")).toString());
    m_form->setValue(QStringLiteral("fonction"), row.value(QStringLiteral("fonction")).toString());
    m_form->setValue(QStringLiteral("distinction"), row.value(QStringLiteral("distinction")).toString());
    showMode();
}

// The row is taken by value because the list can be rebuilt while the question is open or the
// delete is pending, and the card that held the original goes with it.
QCoro::Task<void> GestionSignatairesPage::_confirmerSuppression(Row row) {
    const QString text = QStringLiteral("Supprimer le signataire ") + row.value(QStringLiteral("nom")).toString() +
                         QStringLiteral(" ?\n\nLe serveur n'en est pas informé : s'il y figure encore, ce signataire "
                                        "reviendra au prochain téléchargement.");
    if (!AdminKit::confirmDanger(this, text, QStringLiteral("SUPPRIMER"), QStringLiteral("ANNULER"))) co_return;
    const qint64 id = row.value(QStringLiteral("id")).toLongLong();
    try {
        const auto removed = co_await alive(DatabaseHelper::instance().remove(id));
        if (!removed) co_return;
    } catch (const DatabaseError& e) {
        Notices::error(this, e.message());
        co_return;
    }
    // If the deleted officer is the one in the form, the form goes back to adding; otherwise the
    // next save would try to update a row that is gone and be refused. With no edit under way the
    // optional is empty and equals no id.
    if (m_editingId == id) _resetForm();
    _refreshData();
}

// Brings the title, the cancel button and the save button in line with m_editingId, so it has to
// be called after each change of it. Only the look of the save button changes: its click still
// goes to _enregistrer, which makes the same distinction itself.
void GestionSignatairesPage::showMode() {
    const bool editing = m_editingId.has_value();
    m_formTitle->setText(editing ? QStringLiteral("MODIFICATION") : QStringLiteral("NOUVEAU SIGNATAIRE"));
    m_cancel->setVisible(editing);
    if (editing)
        m_save->setLook(QStringLiteral("METTRE À JOUR"), QStringLiteral("💾"), Theme::info);
    else
        m_save->setLook(QStringLiteral("ENREGISTRER LE SIGNATAIRE"), QStringLiteral("+"), Theme::success);
}

QWidget* GestionSignatairesPage::buildCard(const Row& row) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("signataireCard"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(
        QStringLiteral("#signataireCard{background:white;border-radius:8px;border:1px solid #E0E0E0;}"));
    auto* h = new QHBoxLayout(card);
    const bool male = row.value(QStringLiteral("sexe")).toString() == u"M";
    auto* badge = new QLabel(card);
    badge->setObjectName(QStringLiteral("sexeBadge"));
    badge->setProperty("sexe", male ? QStringLiteral("M") : QStringLiteral("F"));
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(
        FormKit::glyphIcon(male ? QStringLiteral("♂") : QStringLiteral("♀"), Qt::white, 18).pixmap(24, 24));
    // The radius is half of the 40 px side, which makes the square badge a circle.
    badge->setStyleSheet(
        QStringLiteral("QLabel{background:%1;border-radius:20px;}").arg((male ? Theme::info : kPink).name()));
    h->addWidget(badge);
    auto* texts = new QVBoxLayout;
    // Upper case is for display only: the row passed to the buttons keeps the name as stored, and
    // that is what _editer puts in the form.
    auto* name = AdminKit::plainLabel(row.value(QStringLiteral("nom")).toString().toUpper(), card);
    name->setObjectName(QStringLiteral("signataireNom"));
    name->setStyleSheet(QStringLiteral("QLabel{font-weight:bold;}"));
    const QString distinction = row.value(QStringLiteral("distinction")).toString();
    // The distinction goes in brackets on a second line: "Maire Adjoint" with "Chevalier" reads
    // "Maire Adjoint" and below it "(Chevalier)". Without one, no empty brackets appear.
    QString subtitle = row.value(QStringLiteral("fonction")).toString() + u' ';
    if (!distinction.isEmpty()) subtitle += QStringLiteral("\n(") + distinction + u')';
    auto* detail = AdminKit::plainLabel(subtitle, card);
    detail->setObjectName(QStringLiteral("signataireDetail"));
    texts->addWidget(name);
    texts->addWidget(detail);
    h->addLayout(texts, 1);
    // Each button holds its own copy of the row as it was when the card was built. Cards are
    // rebuilt at each refresh, so the copies follow the table from there.
    h->addWidget(AdminKit::rowButtons(
        card, [this, row] { _editer(row); }, [this, row] { _confirmerSuppression(row); }));
    return card;
}

void GestionSignatairesPage::showRows() {
    auto* listBox = m_list->layout();
    // Old cards go first, otherwise each refresh would add the list again: three officers would
    // show as six cards after the second one. With no rows the list is simply left empty.
    AdminKit::clearLayout(listBox);
    for (const Row& row : std::as_const(m_rows))
        listBox->addWidget(buildCard(row));
}

VELTARO_REGISTER_SCREEN(QStringLiteral("GestionSignatairesPage"),
                        [](const ScreenArgs&) { return new GestionSignatairesPage; });
