#include "widgets/app_bar.h"

#include "machinery/navigator.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QToolButton>
#include <QWidget>

AppBar makeAppBar(QWidget* screen, const QString& title, const QColor& color, bool backArrow) {
    AppBar result;
    auto* bar = new QWidget(screen);
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(
        QStringLiteral(
            "#appBar{background:%1;} #appBar QLabel{color:white;font-weight:bold;font-size:16px;}"
            "#appBar QToolButton{color:white;background:transparent;border:none;font-size:18px;padding:4px;}")
            .arg(color.name()));
    bar->setMinimumHeight(52);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    if (backArrow) {
        auto* back = new QToolButton(bar);
        back->setObjectName(QStringLiteral("backButton"));
        back->setText(QStringLiteral("←"));
        back->setToolTip(QStringLiteral("Retour"));
        QPointer<QWidget> s(screen);
        // A screen that has something to hand back (a correction sent) holds it as its screenResult; leaving
        // asks first while an outcome is pending or typed work is not saved.
        const auto leave = [s] {
            if (s && Navigator::instance()) Navigator::instance()->leave(s);
        };
        QObject::connect(back, &QToolButton::clicked, bar, leave);
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), screen);
        escape->setObjectName(QStringLiteral("escapeShortcut"));
        // Wherever the focus is in the window; only the shown screen's arrow (a hidden screen's never fires).
        escape->setContext(Qt::WindowShortcut);
        QObject::connect(escape, &QShortcut::activated, bar, leave);
        row->addWidget(back);
    }
    auto* label = new QLabel(title, bar);
    label->setObjectName(QStringLiteral("appBarTitle"));
    label->setTextFormat(Qt::PlainText);
    row->addWidget(label, 1);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(4);
    row->addLayout(actions);
    result.bar = bar;
    result.actions = actions;
    return result;
}
