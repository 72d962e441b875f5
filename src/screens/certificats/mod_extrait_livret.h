#pragma once
// The correction of a family-booklet extract: the head of family from the list's row, the wives and children
// read from the server, then the same three steps as the extract, each sent again under the act's identifier.

#include <QJsonObject>
#include <optional>

#include "screens/certificats/certificate_frame.h"

class ModExtraitLivretPage : public Certificate::CertificateFrame {
    Q_OBJECT
public:
    explicit ModExtraitLivretPage(QJsonObject acteData, QWidget* parent = nullptr);

    // The row, the local data, then the wives and children: saving and the preview wait for all three.
    QCoro::Task<void> _chargerDonneesInitiales();
    // The main button: the current step sent, then the next one shown.
    QCoro::Task<void> _suivant();
    void _afficherApercuPDF();
    bool isLoadComplete() const { return m_complete; }

private:
    // The row's values: texts as stored, the three dates through the screen's own reading. The error when a
    // member could not be read.
    QString fillFromRow();
    QCoro::Task<bool> _fetchSousTableaux();
    QJsonObject m_acteData;
    bool m_complete = false;
};
