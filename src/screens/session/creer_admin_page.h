#pragma once

#include "widgets/card_page.h"

#include <QCoro/QCoroTask>

class QIcon;

namespace FormKit {
class Form;
} // namespace FormKit

// Creates the first administrator account of a town hall, then returns to a fresh login screen.
class CreerAdminPage : public CardPage {
    Q_OBJECT
public:
    explicit CreerAdminPage(int mairieId, QWidget* parent = nullptr);

    QCoro::Task<void> _enregistrerAdmin();
    int mairieId() const { return m_mairieId; }

    static constexpr int timeoutMs = 15000;
    static constexpr int returnDelayMs = 2000;
    static constexpr int errorDurationMs = 10000;

private:
    void _buildField(const QString& key, const QString& label, const QIcon& icon, bool isPass = false);
    void _showError(const QString& message);

    const int m_mairieId;
    bool m_created = false;
    FormKit::Form* m_form;
};
