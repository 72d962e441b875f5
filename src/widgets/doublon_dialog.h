#pragma once
// "Acte similaire détecté": the records a server check found, and the override only a role containing
// "admin" is offered. The records' members and the texts are the caller's, so every register and the
// registry search show their own records through it.

#include <QColor>
#include <QJsonArray>
#include <QString>

#include "services/doublon_check.h"
#include "widgets/theme.h"

class QWidget;

namespace Doublon {

struct Texts {
    QString title = QStringLiteral("Acte similaire détecté");
    QString intro = QStringLiteral("Un acte similaire existe déjà dans votre mairie :");
    QString question = QStringLiteral("Voulez-vous quand même enregistrer ce nouvel acte ?");
    QString locked = QStringLiteral("Veuillez contacter l'administrateur pour la suite.");
    QString close = QStringLiteral("FERMER");
    QString saveAnyway = QStringLiteral("ENREGISTRER QUAND MÊME");
    QColor overrideColour = Theme::primary;
    QString titleGlyph = QStringLiteral("⚠");
    int listHeight = 250; // the list of cards scrolls beyond this height
};

// Shows the dialog (modal, through Dialogs::exec) and returns true only when the agent chose to save anyway.
// The override button is there only when Params::roleContainsAdmin(). A dialog that cannot be shown or is
// closed in any other way gives false.
bool show(QWidget* parent, const QJsonArray& records, const Layout& layout, const Texts& texts = Texts());

} // namespace Doublon
