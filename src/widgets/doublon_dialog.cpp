#include "widgets/doublon_dialog.h"

#include "services/autres_parametres.h"
#include "services/json_read.h"
#include "widgets/dialogs.h"
#include "widgets/form_kit.h"

#include <QDialog>
#include <algorithm>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Doublon {

Layout registerLayout(const QString& name, const QString& sex, const QString& day, const QString& month,
                      const QString& year, const QString& place, const QString& father, const QString& mother,
                      const QString& identifier) {
    const QString dash = QStringLiteral(" — ");
    const QString blank = QStringLiteral(" ");
    return {
        Line{{}, {name}, {}, {}, Line::Style::Title},
        Line{{}, {sex, day, month, year, place}, {dash, blank, blank, dash}, {}, Line::Style::Main},
        Line{QStringLiteral("Père : "), {father}, {}, father, Line::Style::Detail},
        Line{QStringLiteral("Mère : "), {mother}, {}, mother, Line::Style::Detail},
        Line{QStringLiteral("N° "), {identifier}, {}, {}, Line::Style::Detail},
    };
}

namespace {
// A member of the record, from its fallback when the record lacks it.
QString memberText(const QJsonObject& record, const QString& key, const QString& fallback) {
    const QJsonValue v = record.value(key);
    if ((v.isUndefined() || v.isNull()) && !fallback.isEmpty()) return Json::textOr(record.value(fallback));
    return Json::textOr(v);
}
QString lineMember(const QJsonObject& record, const Line& line, const QString& key) {
    return memberText(record, key, line.fallbackKeys.value(line.keys.indexOf(key)));
}
} // namespace

std::optional<QString> lineText(const QJsonObject& record, const Line& line) {
    if (!line.onlyWhenKey.isEmpty() && Json::textOr(record.value(line.onlyWhenKey)).isEmpty()) return std::nullopt;
    if (!line.onlyWhenAny.isEmpty() &&
        std::none_of(line.onlyWhenAny.cbegin(), line.onlyWhenAny.cend(),
                     [&](const QString& key) { return !lineMember(record, line, key).isEmpty(); }))
        return std::nullopt;
    QString text = line.prefix;
    for (qsizetype i = 0; i < line.keys.size(); ++i) {
        if (i > 0) text += line.separators.value(i - 1);
        text += memberText(record, line.keys.at(i), line.fallbackKeys.value(i));
    }
    return text;
}

QJsonArray recordsFound(const HttpResult& answer) {
    if (!answer.answered()) return {};
    const std::optional<QJsonObject> o = answer.jsonObject();
    if (!o || o->value(QStringLiteral("status")).toString() != QLatin1String("found")) return {};
    const QJsonValue records = o->value(QStringLiteral("records"));
    return records.isArray() ? records.toArray() : QJsonArray();
}

QCoro::Task<QJsonArray> check(QString url, Fields body) {
    const HttpResult answer = co_await Api::postForm(url, body);
    co_return recordsFound(answer);
}

Search searchOutcome(const HttpResult& answer) {
    Search s;
    if (!answer.answered()) {
        s.error = answer.describe();
        return s;
    }
    const std::optional<QJsonObject> o = answer.jsonObject();
    if (!o) {
        s.error = answer.describe();
        return s;
    }
    s.kind = Search::Kind::NoMatch;
    if (o->value(QStringLiteral("status")).toString() != QLatin1String("found")) return s;
    const QJsonValue records = o->value(QStringLiteral("records"));
    if (!records.isArray()) {
        s.kind = Search::Kind::Failed;
        s.error = QStringLiteral("réponse sans liste d'actes");
        return s;
    }
    s.records = records.toArray();
    if (!s.records.isEmpty()) s.kind = Search::Kind::Found;
    return s;
}

QCoro::Task<Search> search(QString url, Fields body) {
    const HttpResult answer = co_await Api::postForm(url, body);
    co_return searchOutcome(answer);
}

namespace {

QWidget* recordCard(const QJsonObject& record, const Layout& layout) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("doublonCard"));
    card->setStyleSheet(QStringLiteral("#doublonCard{background:#FFF3E0;border:1px solid #FFB74D;border-radius:6px;}"
                                       "#doublonCard QLabel{background:transparent;border:none;}"));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(10, 8, 10, 8);
    col->setSpacing(2);
    for (const Line& line : layout) {
        const std::optional<QString> text = lineText(record, line);
        if (!text) continue;
        auto* label = new QLabel(*text, card);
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
    if (!parent) return false;
    const bool mayOverride = Params::roleContainsAdmin();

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
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (i > 0) listCol->addWidget(FormKit::buildDivider());
        listCol->addWidget(recordCard(records.at(i).toObject(), layout));
    }
    auto* scroll = new QScrollArea(dialog);
    scroll->setObjectName(QStringLiteral("doublonScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    // As tall as the cards, up to the list's height.
    scroll->setMaximumHeight(texts.listHeight);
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
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(close);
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
    const bool saveAnyway = dialog && mayOverride && result == QDialog::Accepted;
    delete dialog.data();
    return saveAnyway;
}

} // namespace Doublon
