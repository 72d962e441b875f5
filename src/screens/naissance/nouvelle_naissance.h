#pragma once
// Registering a birth act: a new declaration or judgment, or (isArchive) an act copied from the paper
// registers. Five sections, the date check while the date is typed, the duplicate check before the save.

#include <QJsonArray>
#include <QList>
#include <QString>
#include <optional>

#include <QCoro/QCoroTask>

#include "services/api.h"
#include "services/database_helper.h"
#include "widgets/form_kit.h"

class QLineEdit;

class NouvelleNaissancePage : public FormKit::FormPage {
    Q_OBJECT
public:
    explicit NouvelleNaissancePage(bool isArchive, QWidget* parent = nullptr);

    bool isArchive() const { return m_isArchive; }
    FormKit::Form* form() const { return m_form; }
    // The save's 36 fields as the form holds them now.
    Fields saveFields() const;

private:
    void buildForm();
    QCoro::Task<void> _initialiserPage();
    void _majQualiteDepuisSignataire(const QString& name);
    void _formatName(QLineEdit* field);
    void _verifierCoherenceDate();
    void _alerteDate(const QString& message);
    QCoro::Task<QJsonArray> _verifierDoublon();
    bool _afficherDialogDoublon(const QJsonArray& records);
    QCoro::Task<void> _sauvegarderActe();
    void _afficherApercuPDF();
    void _afficherExtraitPDF();
    void setTypeActe(const QString& type);

    const bool m_isArchive;
    FormKit::Form* m_form = nullptr;
    FormKit::FormPage::Section m_declarant;
    FormKit::FormPage::Section m_jugement;
    FormKit::ActionButton* m_saveButton = nullptr;
    QList<Row> m_signataires;
    std::optional<Row> m_mairie;
    std::optional<Row> m_extrait;
};
