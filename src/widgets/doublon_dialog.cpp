/*
 * Warns the agent about existing records that resemble the one being saved and returns whether to
 * save anyway. show() builds one card per record through recordCard(), then lets the role decide
 * the rest: an administrator gets a question and a second button, others a locked notice and only
 * the button that closes. The dialog saves nothing itself; acting on the returned value is up to
 * the caller.
 */
#include "widgets/doublon_dialog.h"

#include "services/autres_parametres.h"
#include "services/json_read.h"
#include "widgets/dialogs.h"
#include "widgets/field_table.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Doublon {

namespace {

// Turns one record into a card whose lines follow the order of the layout. The card is created
// without a parent; the list's layout gives it one when it is added.
QWidget* recordCard(const QJsonObject& record, const Layout& layout) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("doublonCard"));
    // The selectors use the object name so that the border and background stay on the card and are
    // not inherited by its labels.
    card->setStyleSheet(QStringLiteral("#doublonCard{background:#FFF3E0;border:1px solid #FFB74D;border-radius:6px;}"
                                       "#doublonCard QLabel{background:transparent;border:none;}"));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(10, 8, 10, 8);
    col->setSpacing(2);
    for (const Line& line : layout) {
        const std::optional<QString> text = lineText(record, line);
        // A line for which lineText() gives no value takes no room in the card.
        if (!text) continue;
        auto* label = new QLabel(*text, card);
        // The text comes from the record, so any markup in it must be displayed as typed.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        switch (line.style) {
        case Line::Style::Title:
            label->setStyleSheet(QStringLiteral("font-weight:bold;font-size:13px;"));
            break;
        case Line::Style::Main:
            label->setStyleSheet(QStringLiteral("font-size:12px;"));
            break;
        case Line::Style::Detail:
            label->setStyleSheet(QStringLiteral("font-size:11px;color:#546E7A;"));
            break;
        }
        col->addWidget(label);
    }
    return card;
}

} // namespace

bool show(QWidget* parent, const QJsonArray& records, const Layout& layout, const Texts& texts) {
    // Without a parent nothing is shown and the answer is the cautious one: do not save.
    if (!parent) return false;
    // Read once, so that the notice, the buttons and the final result all follow the same right
    // even if the role changes while the dialog is open.
    const bool mayOverride = Params::roleContainsAdmin();

    // Guarded because the parent may be destroyed while the dialog runs, and the dialog with it.
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("doublonDialog"));
    dialog->setWindowTitle(texts.title);
    dialog->setModal(true);
    dialog->setMinimumWidth(420);
    auto* col = new QVBoxLayout(dialog);

    auto* titleRow = new QHBoxLayout;
    auto* icon = new QLabel(texts.titleGlyph, dialog);
    icon->setObjectName(QStringLiteral("doublonGlyph"));
    icon->setStyleSheet(QStringLiteral("color:%1;font-size:22px;").arg(Theme::warning.name()));
    titleRow->addWidget(icon);
    auto* title = new QLabel(texts.title, dialog);
    title->setObjectName(QStringLiteral("doublonTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-weight:bold;font-size:15px;"));
    titleRow->addWidget(title, 1);
    col->addLayout(titleRow);

    auto* intro = new QLabel(texts.intro, dialog);
    intro->setObjectName(QStringLiteral("doublonIntro"));
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    col->addWidget(intro);

    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("doublonList"));
    auto* listCol = new QVBoxLayout(list);
    listCol->setContentsMargins(0, 0, 0, 0);
    // Dividers go between cards only: three records give two dividers. An entry that is not an
    // object becomes an empty one and still gets its card.
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (i > 0) listCol->addWidget(FormKit::buildDivider());
        listCol->addWidget(recordCard(records.at(i).toObject(), layout));
    }
    auto* scroll = new QScrollArea(dialog);
    scroll->setObjectName(QStringLiteral("doublonScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the list, which was created without a parent.
    scroll->setWidget(list);
    // As tall as the cards, up to the list's height.
    scroll->setMaximumHeight(texts.listHeight);
    // Needs the cards in place, since it measures them. With a limit of 300, cards of 180 give a
    // minimum of 180 and no scrolling, while cards of 500 give 300 and a scroll bar.
    scroll->setMinimumHeight(qMin(texts.listHeight, list->sizeHint().height()));
    col->addWidget(scroll);

    if (mayOverride) {
        auto* question = new QLabel(texts.question, dialog);
        question->setObjectName(QStringLiteral("doublonQuestion"));
        question->setTextFormat(Qt::PlainText);
        question->setWordWrap(true);
        question->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;").arg(Theme::error.name()));
        col->addWidget(question);
    } else {
        auto* box = new QFrame(dialog);
        box->setObjectName(QStringLiteral("doublonLocked"));
        box->setStyleSheet(QStringLiteral("#doublonLocked{background:#FFEBEE;border-radius:6px;}"));
        auto* row = new QHBoxLayout(box);
        auto* lock = new QLabel(QStringLiteral("🔒"), box);
        row->addWidget(lock);
        auto* text = new QLabel(texts.locked, box);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("color:%1;").arg(Theme::error.name()));
        row->addWidget(text, 1);
        col->addWidget(box);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new QPushButton(texts.close, dialog);
    close->setObjectName(QStringLiteral("doublonClose"));
    close->setFlat(true);
    close->setStyleSheet(
        QStringLiteral("QPushButton{background:transparent;color:%1;font-weight:bold;}").arg(Theme::error.name()));
    // Closing by this button ends as a rejection, which show() returns as false.
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(close);
    // Without the right, the accepting button is not created at all, rather than being shown
    // disabled.
    if (mayOverride) {
        auto* save = new QPushButton(texts.saveAnyway, dialog);
        save->setObjectName(QStringLiteral("doublonSaveAnyway"));
        save->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;font-weight:bold;}")
                                .arg(texts.overrideColour.name()));
        QObject::connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
        buttons->addWidget(save);
    }
    col->addLayout(buttons);

    const int result = Dialogs::exec(dialog);
    // Saving needs all three: a dialog that still exists, the right to override and an accepted
    // result. The right is tested again here, so an acceptance that came by another way than the
    // button does not count without it.
    const bool saveAnyway = dialog && mayOverride && result == QDialog::Accepted;
    // Does nothing if the dialog has already gone with its parent.
    delete dialog.data();
    return saveAnyway;
}

} // namespace Doublon
