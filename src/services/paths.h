#pragma once

#include <QString>

namespace Paths {
// The workstation's own data folder, $XDG_DATA_HOME/VELTARO (~/.local/share/VELTARO), created when missing.
// VELTARO_PROFILE_DIR (a trial profile) moves it to share/VELTARO below the profile, and the preference store
// to the profile itself.
QString dataDir();
// The local database file `name` in the data folder. A file of that name left in the documents folder, where
// older versions kept it, is moved there first (with its journal and its set-aside copies) while the data
// folder holds none; when it cannot be moved it is used where it is.
QString databaseFile(const QString& name);
QString preferencesFile();
} // namespace Paths
