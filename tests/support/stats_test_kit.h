#pragma once
// Reading the statistics screens in tests: the cells of a table, a named label, the panel.

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace StatsTestKit {
using Rows = QList<QStringList>;

// The cell texts of a table, row by row, in layout order.
inline Rows rowsOf(QWidget* table) {
    Rows rows;
    if (!table) return rows;
    for (int i = 0; i < table->layout()->count(); ++i) {
        QLayout* row = table->layout()->itemAt(i)->widget()->layout();
        QStringList cells;
        for (int j = 0; j < row->count(); ++j)
            cells << qobject_cast<QLabel*>(row->itemAt(j)->widget())->text();
        rows << cells;
    }
    return rows;
}

inline QString textOf(QWidget* root, const char* name) {
    auto* l = root->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<absent>");
}

// Presses "GÉNÉRER" and waits for the answer; false when it never came.
inline bool generate(QWidget* page, int timeoutMs = 15000) {
    QPushButton* g = page->findChild<QPushButton*>(QStringLiteral("genererButton"));
    g->click();
    return QTest::qWaitFor([g] { return g->isEnabled(); }, timeoutMs);
}

// Chooses the item holding `value` in the named drop-down; false when there is none.
inline bool choose(QWidget* page, const char* comboName, const QVariant& value) {
    auto* c = page->findChild<QComboBox*>(QString::fromLatin1(comboName));
    const int i = c ? c->findData(value) : -1;
    if (i < 0) return false;
    c->setCurrentIndex(i);
    return true;
}
} // namespace StatsTestKit
