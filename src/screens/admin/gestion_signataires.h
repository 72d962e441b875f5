#pragma once

#include "screens/admin/admin_list_kit.h"

#include <optional>

class QLabel;
class QRadioButton;
class QPushButton;
class QVBoxLayout;

// The persons who sign the town hall's documents: kept in the local table first, pushed to the server
// after each save, completed from the server's list.
class GestionSignatairesPage : public AdminPage {
    Q_OBJECT
public:
    explicit GestionSignatairesPage(QWidget* parent = nullptr);

    QCoro::Task<void> _initialisation();
    QCoro::Task<void> _refreshData();
    QCoro::Task<void> _enregistrer();
    // Pushes every local row after the pushes asked before; nothing when a later push was asked meanwhile.
    QCoro::Task<std::optional<AdminRules::SyncResult>> _synchroniserVersServeur();
    QCoro::Task<void> _telechargerDuServeur();
    void _resetForm();
    QCoro::Task<void> _confirmerSuppression(Row row);
    void _editer(const Row& row);

    QList<Row> rows() const { return m_rows; }
    QString sexe() const { return m_sexe; }
    std::optional<qint64> editingId() const { return m_editingId; }

protected:
    void applyWidth(int width) override;

private:
    QWidget* _buildSectionHeader(const QString& title, QLabel** titleLabel = nullptr);
    QWidget* _buildSexePicker();
    QWidget* buildCard(const Row& row);
    void setSexe(const QString& sexe);
    void showMode();
    void showRows();

    FormKit::Form* m_form = nullptr;
    QString m_sexe = QStringLiteral("M");
    std::optional<qint64> m_editingId;
    QList<Row> m_rows;
    bool m_downloading = false;
    bool m_downloadAgain = false;
    QLabel* m_formTitle = nullptr;
    QRadioButton* m_male = nullptr;
    QRadioButton* m_female = nullptr;
    QPushButton* m_cancel = nullptr;
    FormKit::ActionButton* m_save = nullptr;
    QWidget* m_list = nullptr;
    QList<FormKit::ResponsiveRow*> m_rowsLayout;
};
