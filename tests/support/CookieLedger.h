#pragma once

#include <QList>

// Inhibitions handed out under the cookies 1, 2, 3, … as the older desktop interfaces do;
// each is marked `released` once its cookie comes back.
template <class Inhibitor>
class CookieLedger {
public:
    uint add(const Inhibitor& inhibitor)
    {
        entries.append(inhibitor);
        return uint(entries.size());
    }

    // False for a cookie never handed out or already given back.
    bool release(uint cookie)
    {
        if (cookie == 0 || cookie > uint(entries.size()) || entries[cookie - 1].released)
            return false;
        entries[cookie - 1].released = true;
        return true;
    }

    // Every inhibitor so far, in order.
    QList<Inhibitor> all() const { return entries; }

private:
    QList<Inhibitor> entries;
};
