#pragma once

#include <QString>
#include <map>

// What this process holds, as each system tells it: from /proc/self on Linux
// (process_holdings_unix.cpp); on Windows its handles and threads (process_holdings_win.cpp).
struct Holdings {
    // By what they point at: socket, pipe, file... on Linux; Windows gives a count of handles
    // only, one kind.
    std::map<QString, int> descriptors;
    std::map<QString, int> threads; // by name
    int count(const std::map<QString, int>& kinds) const {
        int n = 0;
        for (const auto& [kind, number] : kinds)
            n += number;
        return n;
    }
};

Holdings holdings();
double residentMb();
