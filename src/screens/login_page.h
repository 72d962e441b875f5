#pragma once

#include <QWidget>

// The home screen (completed by the sign-in work).
class LoginPage : public QWidget {
    Q_OBJECT
public:
    explicit LoginPage(QWidget* parent = nullptr);
};
