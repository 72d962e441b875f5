#pragma once
// A list of rows on a certificate screen (the children, the wives): one card per row in list order, added at
// the end, removed by the card's red button; the numbered label follows the card's position. The fields are
// declared like the frame's own, validated together and read back as one set of values per row.

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "screens/certificats/certificate_frame.h"
#include "services/certificate_rules.h"

class QVBoxLayout;

namespace Certificate {

class RowList : public QWidget {
    Q_OBJECT
public:
    explicit RowList(RowListSpec spec, QWidget* parent = nullptr);

    // Appends a row, its fields holding their initial values, then the given ones.
    void addRow(const CertificateRules::Values& values = {});
    void removeRow(int index);
    // Replaces every row (a step's read).
    void setRows(const QList<CertificateRules::Values>& rows);
    int rowCount() const { return m_cards.size(); }
    // Each row's fields by key (texts as typed, choices as held), in list order.
    QList<CertificateRules::Values> rows() const;
    // Runs every card's validators, shows the messages; true when all pass.
    bool validate();
    // The window rule's rows follow the screen's width.
    void setWide(bool wide);
    // The card of a row (tests and screens find its fields inside it).
    QWidget* card(int index) const;

Q_SIGNALS:
    void rowsChanged();

private:
    struct Card {
        QWidget* widget = nullptr;
        FormKit::Form* form = nullptr;
    };
    void renumber();
    // Some field of the card holds other than its field's default (typed or loaded).
    bool filled(int index) const;

    RowListSpec m_spec;
    QVBoxLayout* m_layout = nullptr;
    QList<Card> m_cards;
    QList<FormKit::ResponsiveRow*> m_windowRows;
    bool m_wide = true;
};

} // namespace Certificate
