#pragma once

#include <QWidget>

#include "widgets/card_page.h"

#include <QCoro/QCoroTask>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace FormKit {
class FieldEdit;
class FieldBox;
} // namespace FormKit

// The home screen: an agent signs in; the settings button sets the server address and the
// workstation's town hall, and opens the first-administrator creation.
class LoginPage : public ScreenBase {
    Q_OBJECT
public:
    explicit LoginPage(QWidget* parent = nullptr);

    QCoro::Task<void> _connexion();
    bool isLoading() const { return isBusy(); }
    // Two panels (width 850 or more) or one scrolling column.
    bool isDesktopLayout() const { return m_desktop; }

    static constexpr int breakWidth = 850;

protected:
    void resizeEvent(QResizeEvent* e) override;
    // The form gives way to the loading page while the sign-in runs.
    void showBusy(bool busy) override;
    void showEvent(QShowEvent* e) override;

private:
    QWidget* _buildDesktopLayout();
    QWidget* _buildMobileLayout();
    QWidget* _buildFormContent();
    QWidget* _buildSettingsButton();
    // Small bold dark green capitals above a field.
    void _buildLabel(QLabel* label);
    FormKit::FieldBox* _buildTextField(FormKit::FieldEdit* edit, const QString& label, const QString& hint,
                                       DrawnIcon icon);
    QPushButton* _buildSubmitButton();
    void _showError(const QString& message);

    void applyWidth(int width);
    void refreshConfigStatus();
    // The orange notice of a damaged local file set aside and replaced, when there is one.
    void showSetAsideNotice();
    void openMairieIdDialog();
    void openCreerAdmin();

    bool m_desktop = false;
    bool m_formPlaced = false;
    QStackedWidget* m_pages;
    QWidget* m_desktopPage = nullptr; // built when first shown
    QWidget* m_mobilePage = nullptr;
    QWidget* m_loadingPage;
    QVBoxLayout* m_desktopFormSlot = nullptr;
    QVBoxLayout* m_mobileFormSlot = nullptr;
    QWidget* m_form;
    FormKit::FieldEdit* m_identifiant = nullptr;
    FormKit::FieldEdit* m_password = nullptr;
    QLabel* m_configStatus = nullptr;
};
