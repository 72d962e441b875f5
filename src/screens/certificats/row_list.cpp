/*
 * Keeps one card per row, each card a frame holding its own form built from the shared spec. The
 * card list is the single source for order: reading back, validation and numbering all walk it,
 * and an index means a position in it. Adding and removing both end by renumbering the cards and
 * signalling the change, and replacing the rows goes through those same two paths. Rows that
 * follow the window's width are also tracked in a second list, which must lose its entries
 * whenever a card goes.
 */
#include "screens/certificats/row_list.h"

#include "machinery/navigator.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace Certificate {

// The object name is read from m_spec because the parameter has already been moved from.
RowList::RowList(RowListSpec spec, QWidget* parent) : QWidget(parent), m_spec(std::move(spec)) {
    setObjectName(m_spec.name);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(25);
}

void RowList::addRow(const CertificateRules::Values& values) {
    auto* widget = new QFrame(this);
    widget->setAttribute(Qt::WA_StyledBackground, true);
    widget->setStyleSheet(QStringLiteral(".QFrame{background:white;border:1px solid #E0E0E0;border-radius:6px;}"));
    auto* form = new FormKit::Form(widget, Theme::primary);
    form->setRequiredText(m_spec.validatorText);
    form->add(m_spec.fields);
    form->setValues(values);

    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(15, 15, 15, 15);
    column->setSpacing(15);
    auto* remove = new QPushButton(QStringLiteral("🗑"), widget);
    remove->setObjectName(QStringLiteral("removeRowButton"));
    remove->setToolTip(QStringLiteral("Supprimer"));
    remove->setFlat(true);
    remove->setStyleSheet(QStringLiteral("QPushButton{color:%1;font-size:20px;border:none;}").arg(Theme::error.name()));
    // The click handler holds the card itself and not its index, since indexes shift as other rows
    // are removed. The guarded pointer turns null once the card is destroyed, for instance when a
    // second queued click arrives late.
    QPointer<QWidget> card(widget);
    // Queued: the card goes away outside its own button's click. A filled card goes only once the agent
    // answered the question: what was typed in it would be lost.
    connect(
        remove, &QPushButton::clicked, this,
        [this, card] {
            if (!card) return;
            for (int i = 0; i < m_cards.size(); ++i) {
                if (m_cards.at(i).widget != card) continue;
                // An unfilled card goes without a question. The card is tested again after the
                // question because it may have been destroyed while the agent was answering.
                if (filled(i) && (!Navigator::askUnsaved(this) || !card)) return;
                // The position is searched afresh: rows may have been added or removed during the
                // question, so i can be stale.
                for (int j = 0; j < m_cards.size(); ++j)
                    if (m_cards.at(j).widget == card) removeRow(j);
                return;
            }
        },
        Qt::QueuedConnection);

    for (int l = 0; l < m_spec.lines.size(); ++l) {
        QList<QWidget*> children;
        for (const QString& key : m_spec.lines.at(l))
            children << form->widget(key);
        // The last line shares its layout with the remove button. When that line has no field, a
        // stretch takes its place and keeps the button at the far end.
        const bool last = l == m_spec.lines.size() - 1;
        QWidget* line = nullptr;
        if (children.size() > 1) {
            // A card added after setWide must start in the current state, hence !m_wide here.
            auto* row = m_spec.rowRule == RowRule::OwnWidth ? new OwnWidthRow(children)
                                                            : new FormKit::ResponsiveRow(children, !m_wide);
            if (m_spec.rowRule == RowRule::Window) m_windowRows << row;
            line = row;
        } else if (!children.isEmpty()) {
            line = children.first();
        }
        if (last) {
            auto* h = new QHBoxLayout;
            if (line)
                h->addWidget(line, 1);
            else
                h->addStretch(1);
            h->addWidget(remove, 0, Qt::AlignBottom);
            column->addLayout(h);
        } else if (line) {
            column->addWidget(line);
        }
    }
    m_cards.append({widget, form});
    m_layout->addWidget(widget);
    renumber();
    Q_EMIT rowsChanged();
}

// Compares trimmed texts, so added spaces alone do not count as filled. A tick with no declared
// default is compared with "false", the value of an unticked box.
bool RowList::filled(int index) const {
    const FormKit::Form* form = m_cards.at(index).form;
    for (const QString& key : form->keys()) {
        const FormKit::FieldSpec& spec = form->spec(key);
        const QString initial =
            spec.kind == FormKit::Kind::Tick && spec.initial.isEmpty() ? QStringLiteral("false") : spec.initial;
        if (form->value(key).trimmed() != initial.trimmed()) return true;
    }
    return false;
}

void RowList::removeRow(int index) {
    if (index < 0 || index >= m_cards.size()) return;
    const Card c = m_cards.takeAt(index);
    // These rows die with the card; left in the list, the next setWide would call into deleted
    // widgets.
    for (auto* row : c.widget->findChildren<FormKit::ResponsiveRow*>())
        m_windowRows.removeAll(row);
    c.widget->hide();
    c.widget->deleteLater();
    renumber();
    Q_EMIT rowsChanged();
}

// Removal runs from the end, so no remaining card changes position. rowsChanged fires once per row
// removed and once per row added: replacing three rows by two emits it five times.
void RowList::setRows(const QList<CertificateRules::Values>& rows) {
    while (!m_cards.isEmpty())
        removeRow(m_cards.size() - 1);
    for (const auto& values : rows)
        addRow(values);
}

QList<CertificateRules::Values> RowList::rows() const {
    QList<CertificateRules::Values> out;
    for (const Card& c : m_cards)
        out.append(c.form->values());
    return out;
}

bool RowList::validate() {
    bool ok = true;
    // validate() stands before ok on purpose: the other way round, the first failing card would
    // short-circuit the rest and their messages would not show.
    for (const Card& c : std::as_const(m_cards))
        ok = c.form->validate() && ok;
    return ok;
}

void RowList::setWide(bool wide) {
    m_wide = wide;
    for (FormKit::ResponsiveRow* r : std::as_const(m_windowRows))
        r->setNarrow(!wide);
}

QWidget* RowList::card(int index) const {
    return index >= 0 && index < m_cards.size() ? m_cards.at(index).widget : nullptr;
}

// Names count from 0 and labels from 1: the second card is named with "Card1" and its label ends
// in 2. The label is rebuilt from the spec's text each time, so numbers never pile up.
void RowList::renumber() {
    for (int i = 0; i < m_cards.size(); ++i) {
        const Card& c = m_cards.at(i);
        c.widget->setObjectName(m_spec.name + QStringLiteral("Card") + QString::number(i));
        if (m_spec.numberedKey.isEmpty()) continue;
        for (const FieldSpec& f : m_spec.fields)
            if (f.key == m_spec.numberedKey)
                if (auto* box = qobject_cast<FormKit::FieldBox*>(c.form->widget(f.key)))
                    box->label()->setText(f.label + QString::number(i + 1));
    }
}

} // namespace Certificate
