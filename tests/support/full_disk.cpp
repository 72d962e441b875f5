/*
 * Puts a byte quota between SQLite and the disk by registering a copy of the default VFS whose
 * files forward their calls to the real ones. Opening goes through quotaOpen, which gives the file
 * our method table; from then on quotaWrite charges growth against the room left. Room, refusal
 * count and VFS are globals shared by all files, so one FullDisk may live at a time.
 */
#include "full_disk.h"

#include <atomic>
#include <cstring>
#include <sqlite3.h>

namespace {

std::atomic<qint64> g_room{0};
std::atomic<int> g_refused{0};
sqlite3_vfs* g_disk = nullptr; // the real one
sqlite3_vfs g_quota;

// The file as the real disk opened it, just behind ours.
struct QuotaFile {
    // Must stay the first member: SQLite handles the file as a sqlite3_file*, and the casts rely
    // on both addresses being equal.
    sqlite3_file base;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<QuotaFile*>(f)->real();
}

// Only growth is charged. With a size of 4096, writing 4096 bytes at offset 4096 costs 4096, while
// rewriting offset 0 costs nothing and passes even with no room left. A refused write never
// reaches the real file.
int quotaWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    sqlite3_int64 size = 0;
    if (int rc = real(f)->pMethods->xFileSize(real(f), &size); rc != SQLITE_OK) return rc;
    const qint64 growth = qMax<qint64>(0, offset + amount - size);
    if (growth > g_room.load()) {
        ++g_refused;
        return SQLITE_FULL;
    }
    g_room -= growth;
    return real(f)->pMethods->xWrite(real(f), data, amount, offset);
}

// Version 1 tells SQLite to use no method past xDeviceCharacteristics, which is why the
// shared-memory and memory-mapping entries can be null.
const sqlite3_io_methods g_methods = {
    1,
    [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); },
    [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), b, n, o); },
    quotaWrite,
    [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
    [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
    [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
    [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
    [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
    [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
    [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
    [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int quotaOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* q = reinterpret_cast<QuotaFile*>(f);
    const int rc = g_disk->xOpen(g_disk, name, q->real(), flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open, so ours is set only
    // if the real file has methods to forward to.
    f->pMethods = q->real()->pMethods ? &g_methods : nullptr;
    return rc;
}

} // namespace

FullDisk::FullDisk(qint64 roomBytes) {
    // The default VFS is registered during initialization, so this must come before the lookup.
    sqlite3_initialize();
    g_disk = sqlite3_vfs_find(nullptr);
    g_quota = *g_disk;
    g_quota.iVersion = qMin(g_disk->iVersion, 3);
    g_quota.zName = "veltaro_full_disk";
    // SQLite allocates this many bytes per file; the real file's part lies right behind QuotaFile,
    // where real() looks for it.
    g_quota.szOsFile = int(sizeof(QuotaFile)) + g_disk->szOsFile;
    g_quota.xOpen = quotaOpen;
    g_quota.pNext = nullptr;
    g_room = roomBytes;
    g_refused = 0;
    sqlite3_vfs_register(&g_quota, 1);
}

// Makes the real disk the default again for later opens. Files already opened through the quota
// keep its method table.
FullDisk::~FullDisk() {
    sqlite3_vfs_unregister(&g_quota);
    sqlite3_vfs_register(g_disk, 1);
}

void FullDisk::setRoom(qint64 roomBytes) {
    g_room = roomBytes;
}

qint64 FullDisk::room() const {
    return g_room;
}

int FullDisk::refusedWrites() const {
    return g_refused;
}
