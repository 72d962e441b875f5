#pragma once

#include "screens/admin/admin_list_kit.h"

class QBoxLayout;
class QCheckBox;
class QLabel;

// The layout of printed extracts: one settings row (id 1) kept locally and mirrored with the server,
// pushed again whenever the network comes back while the screen is open.
class FormatExtraitsPage : public AdminPage {
    Q_OBJECT
public:
    explicit FormatExtraitsPage(QWidget* parent = nullptr);

    QCoro::Task<void> _chargerConfiguration();
    QCoro::Task<bool> _chargerDepuisServeur();
    void _remplirChamps(const Row& row);
    void _resetControllersToDefault();
    QCoro::Task<void> _enregistrerConfig();
    QCoro::Task<void> _synchroniserVersServeur();
    void _ecouterConnexion();

    // What the screen holds (tests): the choices, and the six number fields as typed.
    AdminRules::ExtractForm state() const;
    bool isSynced() const { return m_state.synced; }

protected:
    void applyWidth(int width) override;

private:
    QWidget* _buildFormSide();
    QWidget* _buildPreviewSide();
    FormKit::FieldBox* _buildDropdown(const QString& key, const QString& label, const QString& value,
                                      const QStringList& items, std::function<void(const QString&)> onChanged);
    QCheckBox* _buildToggle(const QString& key, const QString& label, bool value, std::function<void(bool)> onChanged);
    void setSynced(bool synced);
    void showPreview();
    void showChoices();

    AdminRules::ExtractForm m_state;
    FormKit::Form* m_form = nullptr;
    QLabel* m_indicator = nullptr;
    QLabel* m_preview = nullptr;
    QCheckBox* m_logo = nullptr;
    QCheckBox* m_timbre = nullptr;
    QWidget* m_alignementBox = nullptr;
    QBoxLayout* m_sides = nullptr;
    QList<FormKit::ResponsiveRow*> m_narrowRows;
    int m_previewHeight = 600;
};
