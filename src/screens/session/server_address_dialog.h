#pragma once
// "Configuration Serveur": the only place where the server address is typed. Enter saves; Escape and a click
// beside it close it like "Annuler".

#include "widgets/dialogs.h"

#include <QCoro/QCoroTask>

class QLineEdit;

class ServerAddressDialog : public Dialogs::VeiledDialog {
    Q_OBJECT
public:
    explicit ServerAddressDialog(QWidget* parent = nullptr);
    QCoro::Task<void> _enregistrer();
    // Escape, "Annuler" or a click beside: asks first when an address was typed and not saved.
    void reject() override;

private:
    QLineEdit* m_field;
    QWidget* m_opener;
    bool m_typed = false;
};

// Opens the dialog modally over the screen `from`.
void _showIPDialog(QWidget* from);
