#pragma once

#include "screens/admin/admin_list_kit.h"

#include <optional>

class QLabel;
class QBoxLayout;
class QPushButton;

// The town hall's record: identity shown as the server holds it, registry code, logo and Mobile Money
// contacts edited and sent back; the local row follows every load and save.
class ConfigMairePage : public AdminPage {
    Q_OBJECT
public:
    explicit ConfigMairePage(QWidget* parent = nullptr);

    QCoro::Task<void> _loadConfig();
    void _applyDataToUI(const AdminRules::MairieRecord& record);
    void _pickImage();
    QCoro::Task<void> _updateConfig();

    // What the screen holds (tests).
    std::optional<qint64> recordId() const { return m_recordId; }
    std::optional<QString> logoAddress() const { return m_logoAddress; }
    std::optional<QString> logoFile() const { return m_logoFile; }
    bool isLoaded() const { return m_loaded; }

protected:
    void applyWidth(int width) override;

private:
    QWidget* _buildSectionHeader(const QString& title);
    FormKit::FieldSpec _buildTextField(const QString& key, const QString& label, const QString& icon,
                                       bool isRequired = true);
    QWidget* _buildLocalisationSection();
    QWidget* _buildLogoSection();
    void showLogo();
    QCoro::Task<void> fetchLogo(QString address);
    AdminRules::MairieRecord heldRecord() const;

    FormKit::Form* m_form = nullptr;
    std::optional<qint64> m_recordId;
    std::optional<QString> m_region, m_province;
    std::optional<QString> m_logoAddress;
    std::optional<QString> m_logoFile;
    bool m_loaded = false;
    int m_logoGeneration = 0;
    QLabel* m_logoFrame = nullptr;
    QLabel* m_loadError = nullptr;
    QPushButton* m_save = nullptr;
    QBoxLayout* m_topSections = nullptr;
    QList<FormKit::ResponsiveRow*> m_rows;
};
