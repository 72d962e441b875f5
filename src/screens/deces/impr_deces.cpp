/*
 * Shows a stored death act read only and prepares the values for its printed copy. The constructor
 * builds the widgets first and then starts the load. Reading the record only stores the mention
 * texts; showing the act then puts them into their boxes and hides whatever is empty. The mentions
 * live outside the form, in their own map, and join the form's values when the document body is
 * built.
 */
#include "screens/deces/impr_deces.h"

#include "machinery/screen_factory.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QVBoxLayout>

using FormKit::Mode;

namespace {
const QColor kMentionFill{0xFF, 0xF3, 0xE0};
const QColor kMentionOrange{0xEF, 0x6C, 0x00};

// The captions of the three mentions, in the order of DeathRules::mentionKeys().
const QStringList& mentionCaptions() {
    static const QStringList captions{QStringLiteral("Rectification"), QStringLiteral("Mort pour le Burkina Faso"),
                                      QStringLiteral("Autres mentions")};
    return captions;
}
} // namespace

// The form must be complete before the load begins, because showAct() reads the form and indexes
// the mention boxes.
ImprDecesPage::ImprDecesPage(QJsonObject decesData, QWidget* parent)
    : StoredDeathPage(std::move(decesData), Mode::Consultation, QStringLiteral("CONSULTATION ET IMPRESSION"),
                      Theme::darkBlueGrey, parent) {
    setObjectName(QStringLiteral("ImprDecesPage"));
    buildForm();
    _chargerDonneesCompletes();
}

void ImprDecesPage::buildForm() {
    using namespace FormKit;
    // Each mention in a box that grows with its text, on light orange.
    const auto mentions = [this](Form&) {
        // Called through custom() to fill the mentions section. Boxes and labels are appended
        // together, so index i designates the same mention in both lists, in the captions and in
        // mentionKeys(); showAct() depends on that.
        auto* column = new QWidget(this);
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < mentionCaptions().size(); ++i) {
            auto* text = new QLabel(column);
            text->setObjectName(DeathRules::mentionKeys().at(i));
            // Plain text keeps the mention as it was written: a "<" is shown and not read as
            // markup.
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
    addLines(*m_form, storedLines(custom(mentions)));
    addDocumentActions();
    // A first pass before any data: with no mention stored yet, all the boxes and their section
    // start hidden.
    showAct();
}

// What the loaded act decides: the judgment, the marriage row and the mentions that are not empty.
void ImprDecesPage::showAct() {
    showSection(QStringLiteral("jugement"), m_form->value(QStringLiteral("type_acte")) == QLatin1String("Jugement"));
    showMariage();
    // Stays false when all the mentions are empty, and the whole section is then hidden, heading
    // included.
    bool any = false;
    for (int i = 0; i < m_mentionTexts.size(); ++i) {
        const QString text = m_mentions.value(DeathRules::mentionKeys().at(i));
        m_mentionTexts.at(i)->setText(text);
        m_mentionBoxes.at(i)->setVisible(!text.isEmpty());
        any = any || !text.isEmpty();
    }
    showSection(QStringLiteral("mentions"), any);
}

// The row's mentions stand in only for an act that was read.
void ImprDecesPage::readRecord(const DeathRules::StoredAct& stored) {
    m_mentions = DeathRules::mentions(stored.act.record, m_decesData);
}

Fields ImprDecesPage::_buildPdfBody() {
    // Works on a copy of the values, so the form's ticks keep "true" and "false".
    DeathRules::Values act = m_form->values();
    // The copy prints the ticks as the screen shows them.
    for (const QString& key : {QStringLiteral("pere_decede"), QStringLiteral("mere_decedee")})
        act.insert(key, act.value(key) == QLatin1String("true") ? QStringLiteral("OUI") : QStringLiteral("NON"));
    return DeathDocuments::consultationBody(source(std::move(act)), m_mentions);
}

VELTARO_REGISTER_SCREEN(QStringLiteral("ImprDecesPage"), [](const ScreenArgs& a) {
    return new ImprDecesPage(a.value(QStringLiteral("decesData")).toJsonObject());
});
