#pragma once
// The newest of a screen's fetches. Starting one stops the download of the one before, whose answer,
// should it still arrive, is then not current: the answer that counts is the last one asked for.

#include "services/api.h"

class LatestFetch {
public:
    struct Ticket {
        int generation = 0;
        AbortHandle abort; // hand it to the request
    };
    LatestFetch() = default;
    LatestFetch(const LatestFetch&) = delete;
    LatestFetch& operator=(const LatestFetch&) = delete;
    // A screen that goes stops its download too.
    ~LatestFetch() { m_current.abort.abort(); }

    Ticket start() {
        const Ticket previous = m_current;
        m_current = Ticket{previous.generation + 1, AbortHandle()};
        previous.abort.abort();
        return m_current;
    }
    bool isCurrent(const Ticket& ticket) const { return ticket.generation == m_current.generation; }

private:
    Ticket m_current;
};
