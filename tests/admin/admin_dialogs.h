#pragma once
// The administration screens' form dialogs, answered like the agent.

#include "screen_world.h"

#include <QDialog>
#include <QHash>
#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <memory>

namespace AdminDialogs {

// Fills the open form dialog with key -> text (choices picked) and presses ENREGISTRER. A dialog a check kept
// open is rejected; with `errors`, the messages shown under the `keys` fields are kept there first, and the
// cancel of a dialog where something was picked (the agent's typing) is confirmed when it asks.
inline Dialogs::Answer fillAndSave(QHash<QString, QString> texts, QHash<QString, QString> choices,
                                   std::shared_ptr<QHash<QString, QString>> errors = {}, QStringList keys = {}) {
    return [=](QDialog* d) {
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            d->findChild<QLineEdit*>(it.key())->setText(it.value());
        for (auto it = choices.cbegin(); it != choices.cend(); ++it)
            d->findChild<FormKit::ChoiceBox*>(it.key())->choose(it.value());
        clickButton(d, "ENREGISTRER");
        if (!d->isVisible()) return;
        QString asked; // written while the dialog is rejected below
        if (errors) {
            for (const QString& key : keys)
                errors->insert(key, fieldError(d, key));
            if (!choices.isEmpty()) answerQuestion(&asked, "QUITTER");
        }
        d->reject();
    };
}

} // namespace AdminDialogs
