#pragma once
// The new marriage act on five tabs, or an old act copied from a paper register (archive entry): the checked
// save and the documents of the act as it stands.

#include "screens/mariage/marriage_page.h"

class NouveauMariagePage : public MarriagePage {
    Q_OBJECT
public:
    explicit NouveauMariagePage(bool isArchive, QWidget* parent = nullptr);

    bool isArchive() const { return m_isArchive; }
    qint64 idMariage() const { return m_idMariage; }
    // The save's body, read from the form now.
    Fields saveFields();

protected:
    QString documentId() const override { return QString::number(m_idMariage); }

private:
    QCoro::Task<void> _initialiserDonnees();
    QCoro::Task<void> _sauvegarder();

    bool m_isArchive;
    FormKit::ActionButton* m_saveButton = nullptr;
    qint64 m_idMariage = 0;
};
