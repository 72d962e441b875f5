#pragma once
// The correction of a stored birth act, opened from the births list's "Modifier" with the row: the act is
// reloaded from the server, corrected, sent back with sync_naissance.php and printed with the form's values.

#include "screens/naissance/stored_birth_page.h"

class ModNaissancePage : public StoredBirthPage {
    Q_OBJECT
public:
    explicit ModNaissancePage(QJsonObject naissanceData, bool isArchive = false, QWidget* parent = nullptr);

    // The update's 38 keys as the form holds them now.
    Fields updateFields();

    QCoro::Task<void> _sauvegarderModification();
    void _afficherApercuPDF();
    QCoro::Task<void> _afficherExtraitPDF();

private:
    void _verifierCoherenceDate();
    void _alerteDate(const QString& message);

    FormKit::ActionButton* m_saveButton = nullptr;
};
