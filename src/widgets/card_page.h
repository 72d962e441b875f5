#pragma once
// A pushed screen whose body is one white card centred in a scrolling area; while the screen waits
// for the server the card gives way to a centred progress indicator.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "machinery/screen.h"
#include "widgets/app_bar.h"

class QFrame;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

class CardPage : public ScreenBase {
    Q_OBJECT
public:
    explicit CardPage(const QString& title, QWidget* parent = nullptr);

    QFrame* card() const { return m_card; } // named "card"
    QVBoxLayout* cardColumn() const { return m_column; }
    const AppBar& appBar() const { return m_appBar; }

    // The old way of the busy state: Loading while true, Ready after.
    void setLoading(bool loading) { setState(loading ? State::Loading : State::Ready); }
    bool isLoading() const { return isBusy(); }

protected:
    // The card gives way to the centred progress indicator.
    void showBusy(bool busy) override;

private:
    AppBar m_appBar;
    QStackedWidget* m_body;
    QFrame* m_card;
    QVBoxLayout* m_column;
};

// Capital accents ("É", "Ė") rise above the font's ascent, where a label one line high cuts them: gives the
// label room for the ink of its current text above and below the line.
void fitInk(QLabel* label);

// A page holding only a centred busy indicator (named "loadingIndicator") in the dark green.
QWidget* buildCentredProgress(QWidget* parent);

// Icons drawn with lines and shapes, so that they show on every system, with or without an emoji font.
// PublicBuilding stands in for a coat of arms or a town-hall logo that cannot be shown.
enum class DrawnIcon { Person, Lock, Shield, Save, PublicBuilding };
QIcon drawnIcon(DrawnIcon kind, const QColor& colour, int size = 16);
// The same drawing as an image of size x size device-independent pixels, for a label.
QPixmap drawnPixmap(DrawnIcon kind, const QColor& colour, int size);
