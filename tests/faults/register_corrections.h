#pragma once
// The register corrections against the shared fault table. An update that fails says so in red and leaves the
// correction as typed, its update offered again and the list not told to reload; an odd success is a success.
// A load that fails, or answers "success" without the act, says so in red with saving and documents off. An update that never answers lets the agent
// leave, and its outcome is told on the window before the list hears of it; a load that never answers lets the
// agent leave at once, and its end changes nothing.
#include "fault_checks.h"

#include <QString>

namespace CorrectionFaults {

// For a _data() function: the columns "screen" and "fault", a row per case of the table for the update of
// `registre` ("birth", "marriage", "death") and, with `loads`, for the loads of its two screens; the successes
// without an act for these two loads; then the held case of each of these requests.
void addRows(const QString& registre, bool withLoads);

// Runs the row of addRows().
void run();

// The test class of one register's corrections: faults() runs the rows of addRows(registre, withLoads).
class CorrectionTests : public FaultTestBase {
    Q_OBJECT

public:
    CorrectionTests(QString registre, bool withLoads) : m_registre(std::move(registre)), m_withLoads(withLoads) {}

protected:
    // After each row: no notice left for the next.
    void cleanup() override;

private Q_SLOTS:
    void faults_data();
    void faults();

private:
    QString m_registre;
    bool m_withLoads;
};

} // namespace CorrectionFaults
