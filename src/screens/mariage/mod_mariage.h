#pragma once
// The correction of a stored marriage act: the act is read from the server into the new act's tabs, sent back
// whole once per opening, and printed as it stands on the screen.

#include "screens/mariage/marriage_page.h"

class ModMariagePage : public MarriagePage {
    Q_OBJECT
public:
    explicit ModMariagePage(qint64 mariageId, QWidget* parent = nullptr);

    qint64 mariageId() const { return m_mariageId; }
    // The correction's body, read from the form now.
    Fields updateFields();

protected:
    QString documentId() const override { return QString::number(m_mariageId); }

private:
    QCoro::Task<void> _chargerDonnees();
    QCoro::Task<void> _sauvegarder();

    qint64 m_mariageId;
    FormKit::ActionButton* m_saveButton = nullptr;
};
