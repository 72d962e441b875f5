#pragma once

#include "widgets/card_page.h"

#include <QCoro/QCoroTask>

namespace FormKit {
class Form;
} // namespace FormKit

// The signed-in user changes their own password; the screen closes once the server accepts it.
class ChangerMotDePassePage : public CardPage {
    Q_OBJECT
public:
    explicit ChangerMotDePassePage(QWidget* parent = nullptr);

    QCoro::Task<void> _changerMotDePasse();

    static constexpr int timeoutMs = 10000;
    static constexpr int minimumLength = 4;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    static QString _hash(const QString& text);

    FormKit::Form* m_form;
};
