#include "widgets/register_save.h"

#include "services/json_read.h"
#include "widgets/form_kit.h"
#include "widgets/notices.h"
#include "widgets/theme.h"

#include <QPointer>
#include <QWidget>

namespace RegisterSave {

QCoro::Task<Outcome> run(QWidget* screen, Steps steps) {
    QPointer<QWidget> self(screen);
    Outcome out;
    const QJsonArray records = co_await steps.check();
    if (!self) co_return Outcome{Outcome::Kind::ScreenGone, {}, {}};
    if (!records.isEmpty()) {
        const bool saveAnyway = steps.confirm(records);
        if (!self) co_return Outcome{Outcome::Kind::ScreenGone, {}, {}};
        if (!saveAnyway) co_return Outcome{Outcome::Kind::Cancelled, {}, {}};
    }
    const HttpResult answer = co_await Api::postForm(Api::url(steps.script), steps.body());
    if (!self) co_return Outcome{Outcome::Kind::ScreenGone, {}, {}};
    const std::optional<QJsonObject> o = answer.answered() ? answer.jsonObject() : std::nullopt;
    if (o) out.answer = *o;
    if (o && Json::isSuccess(*o)) {
        out.kind = Outcome::Kind::Saved;
    } else {
        out.kind = Outcome::Kind::Failed;
        out.failure = o ? Json::message(*o, steps.refusalFallback) : answer.describe();
    }
    co_return out;
}

QCoro::Task<Outcome> saveNewAct(FormKit::FormPage* page, FormKit::ActionButton* button, Steps steps,
                                QString savedNotice) {
    QPointer<FormKit::FormPage> self(page);
    QPointer<FormKit::ActionButton> saveButton(button);
    page->setSaving(true);
    Outcome out = co_await run(page, std::move(steps));
    if (!self) co_return Outcome{Outcome::Kind::ScreenGone, {}, {}};
    if (out.kind == Outcome::Kind::Saved) {
        page->setSaved(true);
        if (saveButton)
            saveButton->setLook(QStringLiteral("ENREGISTRÉ"), QStringLiteral("✔"), QColor(0x9E, 0x9E, 0x9E));
        Notices::show(page, savedNotice, Theme::success, 4000);
    } else if (out.kind == Outcome::Kind::Failed) {
        Notices::show(page, QStringLiteral("❌ Erreur: ") + out.failure, Theme::error, 4000);
    }
    page->setSaving(false);
    co_return out;
}

} // namespace RegisterSave
