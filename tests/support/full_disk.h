#pragma once

#include <QtGlobal>

// A disk that takes only so many more bytes: while one lives, every SQLite file opened is written through it,
// and a write that would grow the files past the room left fails as a full disk does (SQLITE_FULL). Files
// opened before keep their own way to the disk.
class FullDisk {
public:
    explicit FullDisk(qint64 roomBytes = 0);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    void setRoom(qint64 roomBytes);
    qint64 room() const;
    // Writes refused since the disk was made.
    int refusedWrites() const;
};
