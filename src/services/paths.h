#pragma once

#include <QString>

namespace Paths {
// The user's documents folder, created when missing. VELTARO_PROFILE_DIR (a trial profile)
// moves the documents folder and the preference store below it.
QString documentsDir();
QString preferencesFile();
} // namespace Paths
