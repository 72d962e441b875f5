/*
 * Declares a page where a sheet, a year and a month are picked, and which draws the matching sheet
 * from a JSON result. It plugs into its base page through two overrides: chosen() gives the
 * request, buildSheet() the widget.
 */
#pragma once

#include "screens/stats/stat_tables.h"

class QButtonGroup;
class QComboBox;

// The two monthly statistical sheets of the civil-status service, computed by the server.
class StatistiquesMensuellesPage : public StatistiquesPage {
    Q_OBJECT
public:
    explicit StatistiquesMensuellesPage(QWidget* parent = nullptr);

protected:
    Stats::Demande chosen() const override;
    QWidget* buildSheet(const QJsonObject& result, const Stats::Demande& d, bool wide) override;

private:
    QList<QWidget*> _buildSelectionPanel();
    QWidget* _buildFiche1(const QJsonObject& r, const Stats::Demande& d, bool wide);
    QWidget* _buildFiche2(const QJsonObject& r, const Stats::Demande& d, bool wide);
    QWidget* _buildEntete(const QJsonObject& mairie, int mois, int annee);
    QWidget* _buildTableNaissancesDeces(const QJsonObject& r);
    QWidget* _buildTableMariages(const QJsonObject& r);
    QWidget* _buildTableCentres(const QJsonObject& r);
    QWidget* _buildTableJugementsNaissance(const QJsonObject& r);
    QWidget* _buildTableJugementsDeces(const QJsonObject& r);

    // These pointers start null, so code that reads the selection must run after they are
    // assigned.
    QButtonGroup* m_ficheGroup = nullptr;
    QComboBox* m_annee = nullptr;
    QComboBox* m_mois = nullptr;
};
