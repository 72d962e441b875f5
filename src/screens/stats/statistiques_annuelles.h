/*
 * Declares the annual variant of the statistics screen, which adds a year list to the shared frame
 * and splits the drawing of the report into one builder for each part.
 */
#pragma once

#include "screens/stats/stat_tables.h"

class QComboBox;

// The civil-status service's annual report, computed by the server.
class StatistiquesAnnuellesPage : public StatistiquesPage {
    Q_OBJECT
public:
    explicit StatistiquesAnnuellesPage(QWidget* parent = nullptr);

protected:
    Stats::Demande chosen() const override;
    QWidget* buildSheet(const QJsonObject& result, const Stats::Demande& d, bool wide) override;

private:
    QList<QWidget*> _buildSelectionPanel();
    QWidget* _buildRapport(const QJsonObject& r, int annee, bool wide);
    QWidget* _buildEntete(const QJsonObject& mairie);
    QWidget* _buildTableNaissances(const QJsonObject& r);
    QWidget* _buildTableDeces(const QJsonObject& r);
    QWidget* _buildTableMariages(const QJsonObject& r);
    QWidget* _buildAutresPieces(const QJsonObject& r);

    // Set during construction; each item's data is read as the year number.
    QComboBox* m_annee = nullptr;
};
