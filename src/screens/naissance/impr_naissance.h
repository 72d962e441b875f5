#pragma once
// The consultation of a stored birth act, opened from the births list's "Imprimer" with the row: every field
// read-only, and the act's copy and extract.

#include "screens/naissance/stored_birth_page.h"

class ImprNaissancePage : public StoredBirthPage {
    Q_OBJECT
public:
    explicit ImprNaissancePage(QJsonObject naissanceData, QWidget* parent = nullptr);

    void _afficherApercuPDF();
    QCoro::Task<void> _afficherExtraitPDF();
};
