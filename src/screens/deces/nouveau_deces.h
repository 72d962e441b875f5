#pragma once
// Registering a death act: a new declaration or judgment, or (isArchive) an act copied from the paper
// registers. Five sections, the date check while the date is typed, the duplicate check before the save,
// and the full copy and the extract before and after it.

#include <QJsonArray>
#include <QList>
#include <QString>
#include <optional>

#include <QCoro/QCoroTask>

#include "services/api.h"
#include "services/database_helper.h"
#include "services/death_rules.h"
#include "widgets/form_kit.h"

class NouveauDecesPage : public FormKit::FormPage {
    Q_OBJECT
public:
    explicit NouveauDecesPage(bool isArchive, QWidget* parent = nullptr);

    bool isArchive() const { return m_isArchive; }
    qint64 savedId() const { return m_savedId; }
    FormKit::Form* form() const { return m_form; }
    const std::optional<Row>& layoutRow() const { return m_layout; }
    // The save's 40 fields as the form holds them now.
    Fields saveFields() const;
    // The documents' 54 fields as the form holds them now.
    Fields _buildPdfBody() const;

private:
    void buildForm();
    QCoro::Task<void> _initialiserDonnees();
    void _majQualiteDepuisSignataire(const QString& name);
    void onDateEvent(DeathRules::DateEvent event);
    void _alerteDate(const QString& message);
    QCoro::Task<QJsonArray> _verifierDoublon();
    bool _afficherDialogDoublon(const QJsonArray& records);
    QCoro::Task<void> _sauvegarderActe();
    void _afficherCopiePDF();
    void _afficherExtraitPDF();
    void setTypeActe(const QString& type);
    void setSituation(const QString& situation);

    const bool m_isArchive;
    qint64 m_savedId = 0;
    FormKit::Form* m_form = nullptr;
    FormKit::FormPage::Section m_declarant;
    FormKit::FormPage::Section m_jugement;
    QWidget* m_mariageRow = nullptr;
    FormKit::ActionButton* m_saveButton = nullptr;
    QList<Row> m_signataires;
    std::optional<Row> m_mairie;
    std::optional<Row> m_layout;
};
